// TForm1: the main window — contents tree, splitter, the book's text view and the
// pop-up menu of the text view. Its design lives in resources/TForm1.ui.
#pragma once

#include "MoveQueue.h"

#include <QList>
#include <QWidget>

#include <functional>
#include <memory>

class ContentsTree;
class CrossRefPane;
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
    QAction *N5;  // "Параллельно: церковнославянский", Ctrl+Shift+P, checked while on

    // The window "Перейти к месту", which the start-up creates and hands over; shown by N3.
    QWidget *PlaceForm = nullptr;

    // The pane "Параллельные места" beside the text, hidden until Ctrl+R (or its menu
    // command) shows it; it follows the verse at the caret.
    CrossRefPane *CrossRefs = nullptr;
    QAction *CrossRefsCommand = nullptr;  // "Параллельные места", Ctrl+R, checkable
    // Puts the pane's command into the pop-up menu after the other commands, in a block of
    // its own; the start-up calls it once every window has added its commands.
    void AddCrossRefsCommand();
    // Shows or hides the pane, which keeps its width for the run.
    void SetCrossRefsShown(bool shown);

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
    void N5Click(QObject *sender);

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
    // Asked for while a book loads, it waits for the move under way (moves()).
    void OpenPlace(int book, int start, int end);
    // The same for [start, end) of the Church Slavonic text of book n (SlavonicText): the
    // two columns are turned on, the Synodal verse becomes the place (reading state,
    // history), and the text is selected in the second column.
    void OpenSlavonicPlace(int book, int start, int end);

    // The book shown and the place in it; what the history records.
    int ShownBook() const { return m_shownBook; }
    Place CurrentPlace() const;
    // Records a place left by a jump of another window's making (a search hit): Back goes
    // there. Nothing is recorded for an empty view or the place on top of the history.
    void RememberPlace(const Place &left);
    // Back to the place before the last jump, and forward again; false when there is none.
    // Asked for while a book loads, the step waits its turn (true, unless too many wait).
    bool GoBack();
    bool GoForward();

    // Every move that loads a book goes through here, the tree's, the history's and those
    // of the other windows (through OpenPlace, and the find dialog's press), one at a time.
    MoveQueue &moves() { return m_moves; }
    // Loads under way: 1 while a book loads and its pending events are let through; more
    // would be a load run inside another's.
    int loadsUnderWay() const { return m_loads; }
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
    void showBookInTree(int book);
    void recordSearchStart();
    void runChosenCommand(QAction *chosen);
    void findFromKeyboard();
    void openFromTree(const QString &nodeText);
    bool step(MoveQueue::Kind kind);
    void showPlace(const Place &place, bool restoreTop);
    int coveredTop() const;
    bool goInHistory(QList<Place> &from, QList<Place> &to);
    void setUpCrossRefs();
    void crossRefsFollowCaret();
    void fitCrossRefs();
    bool copySlavonicWithReference();

    std::unique_ptr<Ui::TForm1> ui;
    bool m_closing = false;
    int m_shownBook = 0;  // the book in the view after the last load
    QList<Place> m_back;
    QList<Place> m_forward;
    int m_crossRefsWidth = 0;  // the pane's width while shown, kept for the run
    MoveQueue m_moves;
    int m_loads = 0;
};
