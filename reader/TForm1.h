// TForm1: the main window — contents tree, splitter, the book's text view and the
// pop-up menu of the text view. Its design lives in resources/TForm1.ui.
#pragma once

#include <QWidget>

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

private:
    void recordSearchStart();
    void runChosenCommand(QAction *chosen);
    void findFromKeyboard();

    std::unique_ptr<Ui::TForm1> ui;
    bool m_closing = false;
};
