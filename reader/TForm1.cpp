// The main window's handlers: tree activation, book loading, the text view's key and
// mouse handling, the commands of the pop-up menu, going to a place and the history.
#include "TForm1.h"

#include "BookStream.h"
#include "Citation.h"
#include "Catalogue.h"
#include "ContentsTree.h"
#include "CrossRefPane.h"
#include "FontFallback.h"
#include "Forms.h"
#include "ParallelLayout.h"
#include "ReadingState.h"
#include "Reference.h"
#include "RichView.h"
#include "SlavonicText.h"
#include "VerseMap.h"
#include "WindowRole.h"
#include "ui_TForm1.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QScopeGuard>
#include <QScrollBar>
#include <QShortcut>
#include <QSplitter>
#include <QTreeWidgetItemIterator>
#include <QWindow>

#include <algorithm>

namespace {
// The history keeps this many places each way; older ones are forgotten.
constexpr qsizetype HistoryLength = 100;
// A chapter's heading and title are shown above its first verse when they are this near.
constexpr int HeadingReach = 600;
// How long a place shown waits for the focus before it is painted anyway.
constexpr int FocusWaitMs = 100;
} // namespace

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
    N3 = ui->N3;
    N4 = ui->N4;
    // A pop-up is a window of its own and would take the application's font; it is drawn
    // in the main window's.
    PopupMenu1->setFont(font());
    // uic applies only the size of a top-level design; its screen position is carried
    // as a property of the design.
    move(property("designedPosition").toPoint());

    // The tree comes before the text among the splitter's children, as on the screen and
    // for Tab: screen readers list them in that order.
    T->stackUnder(r);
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
    auto *find = new QShortcut(N1->shortcut(), this);
    connect(find, &QShortcut::activated, this, [this] { findFromKeyboard(); });
    auto *findAgain = new QShortcut(QKeySequence(Qt::Key_F3), this);
    connect(findAgain, &QShortcut::activated, this, &TForm1::findAgainPressed);
    // The menu shows the keys of its commands (Ctrl+F above too); they act from the whole window.
    // (A key chosen while the menu is open is the menu's choice, as a click would be.)
    const auto shortcut = [this](QKeySequence keys, auto handler) {
        connect(new QShortcut(keys, this), &QShortcut::activated, this, handler);
    };
    shortcut(N3->shortcut(), [this] { N3Click(N3); });
    shortcut(N4->shortcut(), [this] { N4Click(N4); });
    // The two columns, in a block of the menu's own after its other commands.
    PopupMenu1->addSeparator();
    N5 = PopupMenu1->addAction(QStringLiteral("Параллельно: церковнославянский"));
    N5->setObjectName(QStringLiteral("N5"));
    N5->setCheckable(true);
    N5->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P));
    shortcut(N5->shortcut(), [this] { N5Click(N5); });
    shortcut(QKeySequence(Qt::ALT | Qt::Key_Left), [this] { GoBack(); });
    shortcut(QKeySequence(Qt::ALT | Qt::Key_Right), [this] { GoForward(); });
    T->installEventFilter(this);
    // The mouse's back and forward buttons, over the text and the tree as well.
    r->viewport()->installEventFilter(this);
    T->viewport()->installEventFilter(this);

    setUpCrossRefs();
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
    // The node activated now is the one opened, also when the opening waits for a load.
    m_moves.request(MoveQueue::Kind::Open, [this, text = selected.first()->text(0)] { openFromTree(text); });
}

void TForm1::openFromTree(const QString &nodeText)
{
    const Place left = CurrentPlace();
    ReadingState.ChosenNodeText = nodeText;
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
        RememberPlace(left);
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
    ++m_loads;
    const auto loaded = qScopeGuard([this] { --m_loads; });
    const int book = FindBookByCode(ReadingState.CurrentCode);
    r->loadFromStream(bookStream, book);
    m_shownBook = book;
    setWindowTitle(ReadingState.ChosenNodeText);
    showBookInTree(m_shownBook);
    // Lets the new book and caption paint; handlers may run in here. A move they ask for
    // waits for the end of the one under way (moves()); a load called here directly runs.
    QCoreApplication::processEvents();
    r->setSelStart(0);
    r->setFocus();
    crossRefsFollowCaret();
}

// The contents tree's current node follows the book on display, whatever opened it, so
// that Tab and Enter in the tree open that book, not the one opened before. A node opened
// from the tree stays current (a group node reloads the book on display).
void TForm1::showBookInTree(int book)
{
    QTreeWidgetItem *current = T->currentItem();
    if (book < 1 || (current && current->text(0) == ReadingState.ChosenNodeText.str()))
        return;
    for (QTreeWidgetItemIterator it(T); *it; ++it) {
        if (FindBookByTitle((*it)->text(0)) != book)
            continue;
        for (QTreeWidgetItem *group = (*it)->parent(); group; group = group->parent())
            group->setExpanded(true);
        T->setCurrentItem(*it);
        T->scrollToItem(*it);
        return;
    }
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
        QMetaObject::invokeMethod(
            this, [this] { N1Click(N1); }, Qt::QueuedConnection);
    else if (chosen == N2)
        QMetaObject::invokeMethod(
            this, [this] { N2Click(N2); }, Qt::QueuedConnection);
    else if (chosen == N3)
        QMetaObject::invokeMethod(
            this, [this] { N3Click(N3); }, Qt::QueuedConnection);
    else if (chosen == N4)
        QMetaObject::invokeMethod(this, [this] { N4Click(N4); }, Qt::QueuedConnection);
    else if (chosen == N5)
        QMetaObject::invokeMethod(
            this, [this] { N5Click(N5); }, Qt::QueuedConnection);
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
    if ((watched == r->viewport() || watched == T->viewport())
        && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)) {
        const Qt::MouseButton button = static_cast<QMouseEvent *>(event)->button();
        if (button == Qt::BackButton || button == Qt::ForwardButton) {
            if (event->type() == QEvent::MouseButtonPress)
                button == Qt::BackButton ? GoBack() : GoForward();
            return true;
        }
    }
    // A window made smaller keeps the pane within it, at the width kept where there is room.
    if (watched == Sp && event->type() == QEvent::Resize && CrossRefs && CrossRefs->isVisible())
        QMetaObject::invokeMethod(this, [this] { fitCrossRefs(); }, Qt::QueuedConnection);
    return QWidget::eventFilter(watched, event);
}

void TForm1::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::BackButton || event->button() == Qt::ForwardButton) {
        event->button() == Qt::BackButton ? GoBack() : GoForward();
        return;
    }
    QWidget::mousePressEvent(event);
}

void TForm1::N1Click(QObject *)
{
    ReadingState.SearchStart = r->selStart();
    if (Form2) {
        // Tied to the main window, the dialog stays above it, also when the main window is
        // activated, and the program's other windows can come in front of it (Wayland has
        // no windows on top of all others anyway). On Windows, where the dialog stays on top
        // of all windows instead, the tie makes it an owned window, which has no task bar
        // button of its own. The tie is made before the dialog's first showing.
        if (!Form2->windowHandle()
            && (!(Form2->windowFlags() & Qt::WindowStaysOnTopHint) || QGuiApplication::platformName() == u"windows")) {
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

void TForm1::N3Click(QObject *)
{
    if (!PlaceForm)
        return;
    if (!PlaceForm->isVisible()) {
        // Over the top of the text, in the middle; the screen fit keeps it on the screen.
        PlaceForm->winId();
        if (QWindow *window = PlaceForm->windowHandle())
            window->setTransientParent(windowHandle());
        const QRect frame = PlaceForm->frameGeometry();
        const QPoint top = r->mapToGlobal(QPoint((r->width() - frame.width()) / 2, r->fontMetrics().height() * 2));
        PlaceForm->move(top);
    }
    if (PlaceForm->isMinimized())
        PlaceForm->setWindowState(PlaceForm->windowState() & ~Qt::WindowMinimized);
    PlaceForm->show();
    PlaceForm->raise();
    PlaceForm->activateWindow();
}

// The selected text followed by its reference in the short form: "… жизнь вечную.
// (Ин 3:16)", the verses without their numbers (Citation). With nothing selected, the verse
// at the caret.
void TForm1::N4Click(QObject *)
{
    if (m_shownBook < 1)
        return;
    if (r->parallelLayout()) {
        if (copySlavonicWithReference())
            return;
        // In the Synodal column: its own text, as the single view copies it.
        int start = r->selStart(), end = start + r->selLength();
        if (start == end) {
            const VerseMap &map = VerseMap::forBook(m_shownBook);
            const int i = map.indexAt(start);
            if (i < 0)
                return;
            start = map.at(i).start;
            end = map.at(i).end;
        }
        QString text = r->parallelLayout()->synodalText().mid(start, end - start);
        text.replace(QChar::ParagraphSeparator, u'\n').replace(QChar::LineSeparator, u'\n').replace(QChar::Nbsp, u' ');
        while (!text.isEmpty() && text.back().isSpace())
            text.chop(1);
        const QString reference = FormatReference(ReferenceForSelection(m_shownBook, start, end));
        QApplication::clipboard()->setText(text + QStringLiteral(" (%1)").arg(reference));
        return;
    }
    const QTextCursor cursor = r->textCursor();
    int start = cursor.selectionStart(), end = cursor.selectionEnd();
    if (start == end) {
        const VerseMap &map = VerseMap::forBook(m_shownBook);
        const int i = map.indexAt(start);
        if (i < 0)
            return;
        start = map.at(i).start;
        end = map.at(i).end;
    }
    QApplication::clipboard()->setText(Citation::of(m_shownBook, start, end));
}

// Copy with the reference where the caret or the selection is in the Church Slavonic
// column: its text and "(Ин 3:16, ц.-сл.)". False elsewhere.
bool TForm1::copySlavonicWithReference()
{
    const ParallelLayout *layout = r->parallelLayout();
    const QTextCursor cursor = r->textCursor();
    const auto [first, last] = r->shownSelection();
    if (!layout || !layout->slavonic() || layout->columnAt(first) != ParallelLayout::SlavonicColumn)
        return false;
    const SlavonicText &slavonic = *layout->slavonic();
    QString text;
    int from = layout->toSynodal(first), to = layout->toSynodal(last, true);
    if (cursor.hasSelection()) {
        const int a = layout->toSlavonic(first), b = layout->toSlavonic(last, true);
        if (a >= 0 && b > a)
            text = slavonic.text().mid(a, b - a);
    } else {
        const int i = layout->slavonicVerseAt(cursor.position());
        if (i < 0)
            return true;  // a row of the Synodal text's lines alone: nothing to copy
        text = slavonic.verseText(i).toString();
        const int synodal = layout->synodalVerseAt(cursor.position());
        if (synodal >= 0) {
            const VerseSpan verse = VerseMap::forBook(m_shownBook).at(synodal);
            from = verse.start;
            to = verse.end;
        }
    }
    text.replace(QChar::ParagraphSeparator, u'\n');
    text = text.trimmed();
    if (text.isEmpty())
        return true;
    const QString reference = FormatReference(ReferenceForSelection(m_shownBook, from, to));
    QApplication::clipboard()->setText(text + QStringLiteral(" (%1, ц.-сл.)").arg(reference));
    return true;
}

// Two columns on or off: for the books opened next, and for the book shown, kept at its
// place.
void TForm1::N5Click(QObject *)
{
    const bool on = !r->parallelWanted();
    r->setParallelWanted(on);
    N5->setChecked(on);
    // The book shown is laid out anew as a move, so never inside another move's load.
    m_moves.request(MoveQueue::Kind::Open, [this] {
        if (m_shownBook < 1 || r->textLength() == 0 || r->parallelWanted() == bool(r->parallelLayout()))
            return;
        const Place here = CurrentPlace();
        try {
            BookStream bookStream(ReadingState.CurrentCode);
            r->loadFromStream(bookStream, m_shownBook);
        } catch (...) {
            return;  // as a failed load: the view keeps what it showed
        }
        r->showPlace(here.top, here.start, here.end, 0);
        r->setFocus();
    });
}

TForm1::Place TForm1::CurrentPlace() const
{
    Place place;
    if (m_shownBook < 1 || r->textLength() == 0)
        return place;
    if (r->parallelLayout()) {
        place.book = m_shownBook;
        place.start = r->selStart();
        place.end = place.start + r->selLength();
        place.top = r->topPosition();
        return place;
    }
    const QTextCursor cursor = r->textCursor();
    place.book = m_shownBook;
    place.start = cursor.selectionStart();
    place.end = cursor.selectionEnd();
    place.top = r->cursorForPosition(QPoint(0, 0)).position();
    return place;
}

void TForm1::RememberPlace(const Place &left)
{
    if (left.book < 1 || (!m_back.isEmpty() && m_back.back() == left))
        return;
    m_back.append(left);
    if (m_back.size() > HistoryLength)
        m_back.removeFirst();
    m_forward.clear();
}

bool TForm1::GoBack()
{
    return step(MoveQueue::Kind::Back);
}

bool TForm1::GoForward()
{
    return step(MoveQueue::Kind::Forward);
}

bool TForm1::step(MoveQueue::Kind kind)
{
    const auto go = [this, kind] {
        return kind == MoveQueue::Kind::Back ? goInHistory(m_back, m_forward) : goInHistory(m_forward, m_back);
    };
    // A step that waits is taken from wherever the moves before it have left the reader.
    if (m_moves.isBusy())
        return m_moves.request(kind, go);
    bool stepped = false;
    m_moves.request(kind, [&] { stepped = go(); });
    return stepped;
}

bool TForm1::goInHistory(QList<Place> &from, QList<Place> &to)
{
    if (from.isEmpty())
        return false;
    const Place here = CurrentPlace();
    const Place there = from.takeLast();
    if (here.book > 0) {
        to.append(here);
        if (to.size() > HistoryLength)
            to.removeFirst();
    }
    showPlace(there, true);
    return true;
}

void TForm1::OpenPlace(int book, int start, int end)
{
    if (book < 1 || book > BookCount)
        return;
    m_moves.request(MoveQueue::Kind::Open, [this, book, start, end] {
    RememberPlace(CurrentPlace());
    showPlace({book, start, std::max(start, end), -1}, false);
    });
}

void TForm1::OpenSlavonicPlace(int book, int start, int end)
{
    if (book < 1 || book > BookCount)
        return;
    const SlavonicText &slavonic = SlavonicText::forBook(book);
    const int i = slavonic.map().indexAt(start);
    if (i < 0)
        return;
    const VerseSpan verse = slavonic.map().at(i);
    const VerseMap &map = VerseMap::forBook(book);
    const int synodal = map.find(verse.chapter, verse.verse);
    const VerseSpan place = synodal >= 0 ? map.at(synodal) : VerseSpan{verse.chapter, verse.verse, 0, 0};
    // A move as OpenPlace's: never inside another's load.
    m_moves.request(MoveQueue::Kind::Open, [this, book, start, end, place] {
        RememberPlace(CurrentPlace());
        if (!r->parallelWanted()) {
            r->setParallelWanted(true);
            N5->setChecked(true);
        }
        if (!r->parallelLayout())
            m_shownBook = 0;  // the book shown alone is loaded again in two columns
        showPlace({book, place.start, place.start, -1}, false);
        if (const ParallelLayout *layout = r->parallelLayout()) {
            layout->finish();
            r->selectShown(layout->slavonicToParallel(start), layout->slavonicToParallel(std::max(start, end)));
        }
    });
}

void TForm1::showPlace(const Place &place, bool restoreTop)
{
    const QString title = BookTitles[place.book - 1];
    // The text is painted once, at the place: not first at the start of the book the load
    // shows while it lets events through, nor without its selection until the window is
    // active again (after the window "Перейти к месту" has closed).
    r->hold(true);
    auto failed = qScopeGuard([this] { r->hold(false); });
    if (place.book != m_shownBook || r->textLength() == 0) {
        ReadingState.ChosenNodeText = title;
        ReadingState.CurrentCode = QString::fromLatin1(BookCodes[place.book - 1]);
        ReadMat();
    } else {
        ReadingState.ChosenNodeText = title;
        setWindowTitle(title);
    }
    // The search goes on from here, as after an opening from the tree; one running now ends.
    ReadingState.CurrentBook = place.book;
    ReadingState.SearchStart = place.start;
    emit bookOpenedFromTree();

    // The place near the top, below what covers the view; a first verse with its chapter's
    // heading and title (a few lines above it). Going back, the view as it was.
    int anchor = place.top;
    int margin = 0;
    if (!restoreTop) {
        anchor = place.start;
        const VerseMap &map = VerseMap::forBook(place.book);
        if (const int i = map.indexAt(place.start); i >= 0) {
            const VerseSpan verse = map.at(i);
            const int heading = map.chapterStart(verse.chapter);
            if (verse.start == place.start && verse.verse == 1 && place.start - heading < HeadingReach)
                anchor = heading;
        }
        margin = r->fontMetrics().height() + coveredTop();
    }
    r->showPlace(anchor, place.start, place.end, margin);
    failed.dismiss();
    if (!isClosing()) {
        activateWindow();
        r->setFocus();
    }
    // Wayland activates no window on request: there the place is painted at once.
    const bool waits = !isClosing() && !QGuiApplication::platformName().startsWith(u"wayland");
    r->letGoWhenFocused(waits ? FocusWaitMs : 0);
}

// How far down from the view's top edge a window that stays above this one (the search
// dialog, a dialog of this window) covers the text, where it covers the top of it.
int TForm1::coveredTop() const
{
    QWidget *viewport = r->viewport();
    const QRect view(viewport->mapToGlobal(QPoint(0, 0)), viewport->size());
    int covered = 0;
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window == this || !window->isVisible() || window->isMinimized() || qobject_cast<QMenu *>(window))
            continue;
        const bool above = (window->windowFlags() & Qt::WindowStaysOnTopHint)
                           || (window->windowHandle() && window->windowHandle()->transientParent() == windowHandle());
        const QRect frame = window->frameGeometry();
        if (!above || !frame.intersects(view) || frame.top() > view.top() + view.height() / 3)
            continue;
        covered = std::max(covered, frame.bottom() + 1 - view.top());
    }
    // A window over most of the text leaves the place at the top, where it is at least found.
    return covered < view.height() / 2 ? covered : 0;
}

void TForm1::closeEvent(QCloseEvent *event)
{
    if (!m_closing && MayClose && !MayClose()) {
        event->ignore();
        return;
    }
    // A whole-Bible search may be running in a nested event loop; it must not keep a
    // closed program alive, so it is told to stop at its next change of book.
    m_closing = true;
    ReadingState.SearchStopped = true;
    m_moves.clear();
    emit closing();
    QWidget::closeEvent(event);
}

// ---- The pane "Параллельные места": the third part of the splitter, after the text.

void TForm1::setUpCrossRefs()
{
    CrossRefs = new CrossRefPane(Sp);
    Sp->addWidget(CrossRefs);
    Sp->setStretchFactor(2, 0);
    Sp->setCollapsible(2, false);
    Sp->installEventFilter(this);
    CrossRefs->hide();
    CrossRefsCommand = new QAction(QStringLiteral("Параллельные места"), this);
    CrossRefsCommand->setCheckable(true);
    CrossRefsCommand->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
    CrossRefsCommand->setShortcutContext(Qt::WindowShortcut);
    // The key acts from the whole window, the menu's choice once the menu has closed.
    addAction(CrossRefsCommand);
    connect(CrossRefsCommand, &QAction::triggered, this, [this](bool checked) { SetCrossRefsShown(checked); },
            Qt::QueuedConnection);
    connect(r, &QTextEdit::cursorPositionChanged, this, [this] { crossRefsFollowCaret(); });
    connect(CrossRefs, &CrossRefPane::openRequested, this, [this](const Reference &reference) {
        int start = 0, end = 0;
        if (ReferencePositions(reference, start, end))
            OpenPlace(reference.book, start, end);
    });
    connect(Sp, &QSplitter::splitterMoved, this, [this] {
        if (CrossRefs->isVisible())
            m_crossRefsWidth = CrossRefs->width();
    });
}

void TForm1::AddCrossRefsCommand()
{
    if (PopupMenu1->actions().contains(CrossRefsCommand))
        return;
    PopupMenu1->addSeparator();
    PopupMenu1->addAction(CrossRefsCommand);
}

void TForm1::SetCrossRefsShown(bool shown)
{
    CrossRefsCommand->setChecked(shown);
    if (shown == CrossRefs->isVisible())
        return;
    if (!shown) {
        m_crossRefsWidth = CrossRefs->width();
        const QList<int> sizes = Sp->sizes();
        // Hidden from its own list, the pane hands the focus back to the text.
        const bool hadFocus = CrossRefs->isAncestorOf(QApplication::focusWidget());
        CrossRefs->hide();
        if (hadFocus)
            r->setFocus();
        // The text takes the room back; the tree keeps its width.
        Sp->setSizes({sizes.value(0), sizes.value(1) + sizes.value(2), 0});
    } else {
        CrossRefs->show();
        fitCrossRefs();
        crossRefsFollowCaret();
    }
    // The text, laid out anew at its new width, keeps the caret's place in sight.
    QMetaObject::invokeMethod(this, [this] { r->ensureCursorVisible(); }, Qt::QueuedConnection);
}

// The pane takes its kept width (half of the text's room the first time), never so much
// that the text is left narrower than the pane, so that at any scale and on a small screen
// all three parts stay within the window.
void TForm1::fitCrossRefs()
{
    const QList<int> sizes = Sp->sizes();
    const int room = sizes.value(1) + sizes.value(2);
    int width = m_crossRefsWidth > 0 ? m_crossRefsWidth : room / 2;
    width = std::clamp(width, 0, room / 2);
    Sp->setSizes({sizes.value(0), room - width, width});
    if (m_crossRefsWidth <= 0)
        m_crossRefsWidth = width;
}

void TForm1::crossRefsFollowCaret()
{
    if (!CrossRefs || !CrossRefs->isVisibleTo(this))
        return;
    const int book = m_shownBook;
    if (book < 1 || book > BookCount || r->textLength() == 0) {
        CrossRefs->showVerse(0, -1);
        return;
    }
    int index = -1;
    try {
        index = VerseMap::forBook(book).indexAt(r->selStart());
    } catch (...) {
        index = -1;  // a book without a map shows no verse
    }
    CrossRefs->showVerse(index >= 0 ? book : 0, index);
}
