// The main window's handlers: tree activation, book loading, the text view's key and
// mouse handling and the two commands of the pop-up menu.
#include "TForm1.h"

#include "BookStream.h"
#include "Catalogue.h"
#include "ContentsTree.h"
#include "FontFallback.h"
#include "Forms.h"
#include "ReadingState.h"
#include "RichView.h"
#include "WindowRole.h"
#include "ui_TForm1.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QShortcut>
#include <QSplitter>
#include <QWindow>

TForm1::TForm1(QWidget *parent) : QWidget(parent), ui(std::make_unique<Ui::TForm1>())
{
    FontFallback::install();  // the design names "MS Sans Serif"
    WindowRole::set(staticMetaObject.className(), QAccessible::Window);  // a frame
    ui->setupUi(this);
    T = ui->T;
    r = ui->r;
    Sp = ui->Sp;
    PopupMenu1 = ui->PopupMenu1;
    N1 = ui->N1;
    N2 = ui->N2;
    // A pop-up is a window of its own and would take the application's font; it is drawn
    // in the main window's.
    PopupMenu1->setFont(font());
    // uic applies only the size of a top-level design; its screen position is carried
    // as a property of the design.
    move(property("designedPosition").toPoint());

    // The splitter keeps the tree's width when the window is resized; only the view grows.
    Sp->setStretchFactor(0, 0);
    Sp->setStretchFactor(1, 1);
    Sp->setSizes({153, width() - 153 - Sp->handleWidth()});
    Sp->handle(1)->setCursor(Qt::SplitHCursor);
    // Long titles are shown whole, with a horizontal scroll bar, rather than cut short.
    T->setTextElideMode(Qt::ElideNone);
    T->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    T->header()->setStretchLastSection(false);

    T->OnDblClick = [this](QObject *sender) { TDblClick(sender); };
    T->OnKeyDown = [this](QObject *sender, int &key, Qt::KeyboardModifiers shift) { TKeyDown(sender, key, shift); };
    r->OnKeyPress = [this](QObject *sender, QChar &key) { rKeyPress(sender, key); };
    r->OnMouseDown = [this](QObject *sender, Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) {
        rMouseDown(sender, button, shift, x, y);
    };
    r->OnContextPopup = [this](QObject *sender, int x, int y) { rContextPopup(sender, x, y); };

    // Ctrl+F is "Найти текст" at the caret, F3 the find dialog's "Найти"; the zoom keys act
    // from the tree too.
    auto *find = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F), this);
    connect(find, &QShortcut::activated, this, [this] { findFromKeyboard(); });
    auto *findAgain = new QShortcut(QKeySequence(Qt::Key_F3), this);
    connect(findAgain, &QShortcut::activated, this, &TForm1::findAgainPressed);
    T->installEventFilter(this);

    FormCreate(this);
}

TForm1::~TForm1() = default;

void TForm1::FormCreate(QObject *)
{
    FillBookTitles();
}

void TForm1::TDblClick(QObject *)
{
    const QList<QTreeWidgetItem *> selected = T->selectedItems();
    if (selected.isEmpty())
        return;
    const QTreeWidgetItem *node = selected.first();
    ReadingState.ChosenNodeText = node->text(0);
    try {
        if (const int n = FindBookByTitle(ReadingState.ChosenNodeText))
            ReadingState.CurrentCode = QString::fromLatin1(BookCodes[n - 1]);
        ReadMat();
        // The search goes on from the book the user opened, not from wherever it was
        // before: the next find starts at the book's beginning, a whole-Bible search
        // goes on after it, and one running now ends here.
        if (const int shown = FindBookByCode(ReadingState.CurrentCode))
            ReadingState.CurrentBook = shown;
        ReadingState.SearchStart = 0;
        emit bookOpenedFromTree();
    } catch (...) {
        // A failed activation is silent by design: the caption and the view stay as they were.
    }
}

void TForm1::TKeyDown(QObject *sender, int &key, Qt::KeyboardModifiers)
{
    if (key == Qt::Key_Return || key == Qt::Key_Enter)
        TDblClick(sender);
}

void TForm1::ReadMat()
{
    BookStream bookStream(ReadingState.CurrentCode);  // released on every path out
    r->loadFromStream(bookStream);
    setWindowTitle(ReadingState.ChosenNodeText);
    // Lets the new book and caption paint; handlers may run, and even load, in here.
    QCoreApplication::processEvents();
    r->setSelStart(0);
    r->setFocus();
}

void TForm1::rKeyPress(QObject *, QChar &key)
{
    key = QChar(0);
}

void TForm1::rMouseDown(QObject *, Qt::MouseButton button, Qt::KeyboardModifiers, int x, int y)
{
    QAction *chosen = nullptr;
    if (button == Qt::RightButton && !(windowState() & Qt::WindowMinimized)) {
        const int treeWidth = T->width();
        const QPoint at = (windowState() & Qt::WindowMaximized)
                              ? QPoint(treeWidth + x + 10, y)
                              : QPoint(frameGeometry().left() + treeWidth + x + 10, frameGeometry().top() + y);
        chosen = PopupMenu1->exec(at);
    }
    recordSearchStart();
    runChosenCommand(chosen);
}

// The pop-up menu from the keyboard, as a right press at the caret: the menu opens there,
// the values are recorded once it has closed, and then the chosen command runs.
void TForm1::rContextPopup(QObject *, int x, int y)
{
    QAction *const chosen = PopupMenu1->exec(r->viewport()->mapToGlobal(QPoint(x, y)));
    recordSearchStart();
    runChosenCommand(chosen);
}

void TForm1::runChosenCommand(QAction *chosen)
{
    // The chosen command runs once the handler that opened the menu has returned, as menu
    // commands do.
    if (chosen == N1)
        QMetaObject::invokeMethod(this, [this] { N1Click(N1); }, Qt::QueuedConnection);
    else if (chosen == N2)
        QMetaObject::invokeMethod(this, [this] { N2Click(N2); }, Qt::QueuedConnection);
}

// What every press in the view records: where a search starts and what it looks for.
void TForm1::recordSearchStart()
{
    ReadingState.SearchStart = r->selStart();
    ReadingState.SearchText = r->selText();
    if (const int n = FindBookByCode(ReadingState.CurrentCode))
        ReadingState.CurrentBook = n;
    ReadingState.SearchStopped = false;
}

// As a press at the caret followed by "Найти текст" from the menu.
void TForm1::findFromKeyboard()
{
    recordSearchStart();
    N1Click(N1);
}

bool TForm1::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == T && event->type() == QEvent::KeyPress && r->zoomByKey(static_cast<QKeyEvent *>(event)))
        return true;
    return QWidget::eventFilter(watched, event);
}

void TForm1::N1Click(QObject *)
{
    ReadingState.SearchStart = r->selStart();
    if (Form2) {
        // Wayland has no windows on top of all others and no raising on request; tied to
        // the main window, the dialog stays above it, also when the main window is
        // activated. The tie is made before the dialog's first showing.
        if (!Form2->windowHandle() && QGuiApplication::platformName().startsWith(u"wayland")) {
            Form2->winId();
            Form2->windowHandle()->setTransientParent(windowHandle());
        }
        // A minimised dialog comes back as it was.
        if (Form2->isMinimized())
            Form2->setWindowState(Form2->windowState() & ~Qt::WindowMinimized);
        Form2->show();
        Form2->raise();
        Form2->activateWindow();
    }
}

void TForm1::N2Click(QObject *)
{
    if (Form3) {
        // Tied to the main window, the box goes and comes back with it and never hides
        // behind it.
        Form3->winId();
        if (QWindow *box = Form3->windowHandle())
            box->setTransientParent(windowHandle());
        Form3->exec();
    }
}

void TForm1::closeEvent(QCloseEvent *event)
{
    // A whole-Bible search may be running in a nested event loop; it must not keep a
    // closed program alive, so it is told to stop at its next change of book.
    m_closing = true;
    ReadingState.SearchStopped = true;
    emit closing();
    QWidget::closeEvent(event);
}
