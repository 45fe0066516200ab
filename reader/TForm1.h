// TForm1: the main window — contents tree, splitter, the book's text view and the
// pop-up menu of the text view. Its design lives in resources/TForm1.ui.
#pragma once

#include <QList>
#include <QWidget>

#include <functional>
#include <memory>

class ContentsTree;
class QAction;
class QMenu;
class QSplitter;
class RichView;

namespace Ui {
class TForm1;
}

class TForm1 : public QWidget
{
    Q_OBJECT
public:
    explicit TForm1(QWidget *parent = nullptr);
    ~TForm1() override;

    // Controls of the design, under their design names.
    ContentsTree *T;
    RichView *r;
    QSplitter *Sp;
    QMenu *PopupMenu1;
    QAction *N1;
    QAction *N2;
    QAction *N3;  // "Перейти к месту…", Ctrl+L
    QAction *N4;  // "Копировать со ссылкой", Ctrl+Shift+C

    // The window "Перейти к месту", which the start-up creates and hands over; shown by N3.
    QWidget *PlaceForm = nullptr;

    // Handlers, named after the control and the event.
    void TDblClick(QObject *sender);
    void rKeyPress(QObject *sender, QChar &key);
    void N1Click(QObject *sender);
    void ReadMat();
    void TKeyDown(QObject *sender, int &key, Qt::KeyboardModifiers shift);
    void rMouseDown(QObject *sender, Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    void rContextPopup(QObject *sender, int x, int y);
    void FormCreate(QObject *sender);
    void N2Click(QObject *sender);
    void N3Click(QObject *sender);
    void N4Click(QObject *sender);

    // A place the reader was at: a book, its selection (start == end: the caret) and the
    // text position at the view's top edge.
    struct Place
    {
        int book = 0;  // 0: no book shown
        int start = 0;
        int end = 0;
        int top = 0;

        friend bool operator==(const Place &, const Place &) = default;
    };

    // Opens book n as the tree does (caption, reading state, the search starting there),
    // selects [start, end) or puts the caret at start when start == end, scrolls the place
    // near the top of the view where no other window covers it, and focuses the view.
    // The place before goes into the history (back and forward). Throws as a load does.
    void OpenPlace(int book, int start, int end);

    // The book shown and the place in it; what the history records.
    int ShownBook() const { return m_shownBook; }
    Place CurrentPlace() const;
    // Records a place left by a jump of another window's making (a search hit): Back goes
    // there. Nothing is recorded for an empty view or the place on top of the history.
    void RememberPlace(const Place &left);
    // Back to the place before the last jump, and forward again; false when there is none.
    bool GoBack();
    bool GoForward();

    // Asked before the window closes; false keeps it open (the notebook asks whether to
    // save marks made before any save).
    std::function<bool()> MayClose;

    // True once the window has been closed: the program is ending.
    bool isClosing() const { return m_closing; }

signals:
    // The window is closing and the program with it.
    void closing();
    // A book (or a group node's reload of the book on display) has been opened from the
    // contents tree.
    void bookOpenedFromTree();
    // F3 in this window: the find dialog's "Найти", while the dialog is shown.
    void findAgainPressed();

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void recordSearchStart();
    void runChosenCommand(QAction *chosen);
    void findFromKeyboard();
    void showPlace(const Place &place, bool restoreTop);
    int coveredTop() const;
    bool goInHistory(QList<Place> &from, QList<Place> &to);

    std::unique_ptr<Ui::TForm1> ui;
    bool m_closing = false;
    int m_shownBook = 0;  // the book in the view after the last load
    QList<Place> m_back;
    QList<Place> m_forward;
};
