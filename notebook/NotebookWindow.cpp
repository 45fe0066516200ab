// The notebook's window: the list of marks, its filters and keys.
#include "NotebookWindow.h"

#include "RussianText.h"

#include "BibleCorpus.h"
#include "BookNames.h"
#include "BookTexts.h"
#include "Concordance.h"
#include "FontFallback.h"
#include "Forms.h"
#include "NotebookSearch.h"
#include "NotebookSession.h"
#include "Reference.h"
#include "TForm1.h"
#include "VerseMap.h"
#include "WindowRole.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSplitter>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <map>

namespace {
// The order here is shared with the colour box: item 0 there means every colour, and the colour at
// position i sits at item i + 1. refresh() and changeEvent() both count on that offset, so a
// colour added here appears in the box and its filter without further work.
constexpr MarkKind ColourKinds[] = {MarkKind::Yellow, MarkKind::Green, MarkKind::Blue, MarkKind::Pink, MarkKind::Lilac};

QString reference(const Mark &m)
{
    return FormatReference({m.book, m.chapterFrom, m.verseFrom, m.chapterTo, m.verseTo});
}

// A note's text on one line, as the list shows it.
QString oneLine(const QString &text)
{
    // Each break or tab becomes exactly one space, so a note of several lines still fits a single
    // row, and in copySelected() a tab inside a note can't pass for a field separator.
    QString line = text;
    line.replace(u'\n', u' ').replace(u'\t', u' ').replace(u'\r', u' ');
    return line;
}

// "1 пометка", "3 пометки", "5 пометок".
QString markCount(int n)
{
    return RussianText::count(n, u"пометка", u"пометки", u"пометок");
}

// Both lists of the window come from here and are filled by the same loop in refresh(), which
// passes four texts in this column order and puts the swatch on column 1 and the tooltip on column
// 3.
QTreeWidget *makeList(QWidget *parent, const QString &name)
{
    auto *list = new QTreeWidget(parent);
    list->setColumnCount(4);
    list->setHeaderLabels(
        {QStringLiteral("Место"), QStringLiteral("Пометка"), QStringLiteral("Стих"), QStringLiteral("Заметка")});
    list->setRootIsDecorated(false);
    // Lets the view measure one row instead of all of them. It holds only while the rows are
    // equally tall, which is why notes go through oneLine().
    list->setUniformRowHeights(true);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->setAccessibleName(name);
    list->header()->setStretchLastSection(true);
    return list;
}
}  // namespace

NotebookWindow::NotebookWindow(NotebookSession *session, QWidget *parent)
    : QWidget(parent, Qt::Window),
      m_session(session),
      m_textDelay(new QTimer(this))
{
    FontFallback::install();
    WindowRole::set(staticMetaObject.className(), QAccessible::Dialog);
    setWindowTitle(QStringLiteral("Тетрадь"));
    setAccessibleName(windowTitle());

    filterText = new QLineEdit(this);
    filterText->setAccessibleName(QStringLiteral("Искать в тетради"));
    filterText->setPlaceholderText(QStringLiteral("Слова в заметках и стихах"));
    filterText->setClearButtonEnabled(true);
    kindFilter = new QComboBox(this);
    // The position of an item is its meaning: refresh() compares the index with Bookmarks, Colours
    // and Notes, and any other index lets each kind through. Reordering these texts means changing
    // those constants too.
    kindFilter->addItems({QStringLiteral("Все пометки"), QStringLiteral("Закладки"), QStringLiteral("Цвета"),
                          QStringLiteral("Заметки")});
    kindFilter->setAccessibleName(QStringLiteral("Вид пометок"));
    colourFilter = new QComboBox(this);
    colourFilter->addItem(QStringLiteral("Все цвета"));
    for (MarkKind colour : ColourKinds) {
        QPixmap swatch(12, 12);
        swatch.fill(NotebookSession::colourOf(colour));
        colourFilter->addItem(QIcon(swatch), markKindName(colour));
    }
    colourFilter->setAccessibleName(QStringLiteral("Цвет"));
    summary = new QLabel(this);
    summary->setTextFormat(Qt::PlainText);
    summary->setAccessibleName(QStringLiteral("Итог"));
    list = makeList(this, QStringLiteral("Пометки"));
    books = new QListWidget(this);
    books->setAccessibleName(QStringLiteral("Книги"));
    missingTitle = new QLabel(QStringLiteral("Не найдено в тексте"), this);
    missing = makeList(this, QStringLiteral("Не найдено в тексте"));
    missing->setMaximumHeight(120);

    auto *top = new QHBoxLayout;
    top->addWidget(filterText, 1);
    top->addWidget(kindFilter);
    top->addWidget(colourFilter);
    auto *splitter = new QSplitter(this);
    splitter->addWidget(list);
    splitter->addWidget(books);
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 0);
    // Neither pane can be dragged down to nothing, so the book list can't vanish while it still
    // filters the marks.
    splitter->setChildrenCollapsible(false);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(summary);
    layout->addWidget(splitter, 1);
    layout->addWidget(missingTitle);
    layout->addWidget(missing);
    resize(720, 440);
    splitter->setSizes({560, 160});
    for (QTreeWidget *view : {list, missing}) {
        view->setColumnWidth(0, 110);
        view->setColumnWidth(1, 90);
        view->setColumnWidth(2, 200);
    }

    // A text line is searched once typing pauses.
    m_textDelay->setSingleShot(true);
    m_textDelay->setInterval(250);
    connect(m_textDelay, &QTimer::timeout, this, &NotebookWindow::refresh);
    // Every change of the text restarts the single-shot timer, so five letters typed with gaps
    // under 250 ms cost one search, not five. Return skips the wait.
    connect(filterText, &QLineEdit::textChanged, m_textDelay, qOverload<>(&QTimer::start));
    connect(filterText, &QLineEdit::returnPressed, this, &NotebookWindow::refresh);
    connect(kindFilter, &QComboBox::currentIndexChanged, this, &NotebookWindow::refresh);
    connect(colourFilter, &QComboBox::currentIndexChanged, this, &NotebookWindow::refresh);
    // Row 0, "Все книги", carries no UserRole data, so it reads as book 0, as does a row of -1
    // with no item. The comparison avoids rebuilding the lists when the book is the one already
    // shown.
    connect(books, &QListWidget::currentRowChanged, this, [this](int row) {
        const QListWidgetItem *item = books->item(row);
        const int book = item ? item->data(Qt::UserRole).toInt() : 0;
        if (book != m_bookShown) {
            m_bookShown = book;
            refresh();
        }
    });
    for (QTreeWidget *view : {list, missing}) {
        connect(view, &QTreeWidget::itemActivated, this, [this] { openCurrent(); });
        view->installEventFilter(this);
    }
    // A hidden window skips the work, since present() refreshes before it shows the window again.
    connect(session, &NotebookSession::changed, this, [this] {
        if (isVisible())
            refresh();
    });
    connect(session, &NotebookSession::windowRequested, this, &NotebookWindow::present);
    // The notebook's keys work here as in the main window.
    addActions(session->actions());
}

void NotebookWindow::present()
{
    // The window is put beside the main one only the first time, so a place the reader gives it
    // later is kept. With the main frame's right edge at 999 and top at 100 it goes to 1007, 140.
    // Without a main window the flag stays unset and the next call tries again.
    if (!m_placed && Form1) {
        m_placed = true;
        const QRect main = Form1->frameGeometry();
        move(main.right() + 8, main.top() + 40);
    }
    refresh();
    // Only the minimized bit is cleared, so a window that was also maximized comes back maximized.
    if (isMinimized())
        setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
    list->setFocus();
    if (!list->currentItem() && list->topLevelItemCount() > 0)
        list->setCurrentItem(list->topLevelItem(0));
}

// Rebuilds both lists, the book list and the summary from the notebook and the current filters.
// Each row keeps its mark's index in UserRole, and the other methods act through that index, so
// rows must be rebuilt whenever the marks change.
void NotebookWindow::refresh()
{
    // A search still waiting for the pause would only repeat this one, for example after Return.
    m_textDelay->stop();
    // notebook() first checks every book's marks against the text, so notFound and firstWords are
    // settled before they are read below.
    const QList<Mark> &marks = m_session->notebook().marks;
    const std::vector<bool> textFound = marksMatching(m_session->notebook(), BibleCorpus::instance(),
                                                      filterText->text());
    const int kind = kindFilter->currentIndex();
    const int colour = colourFilter->currentIndex();
    const auto kindFits = [&](const Mark &m) {
        switch (kind) {
        case Bookmarks:
            return m.kind == MarkKind::Bookmark;
        case Colours:
            return isColour(m.kind);
        case Notes:
            return m.kind == MarkKind::Note;
        default:
            return true;
        }
    };
    // Marks in file order, each kept with its index in the notebook.
    QList<int> order;
    for (int i = 0; i < marks.size(); ++i)
        order.append(i);
    // Only the indexes are sorted; the notebook's own order stays as it is. Marks that compare
    // equal keep their notebook order.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return marks[a] < marks[b]; });

    std::map<int, int> perBook;
    int shown = 0, total = 0;
    // Must be read before clear(), which deletes the items.
    const int keepMark = list->currentItem() ? list->currentItem()->data(0, Qt::UserRole).toInt() : -1;
    list->setUpdatesEnabled(false);
    list->clear();
    missing->clear();
    QList<QTreeWidgetItem *> rows, lost;
    QTreeWidgetItem *current = nullptr;
    for (int i : order) {
        const Mark &m = marks[i];
        ++total;
        // Colour item 2 means ColourKinds[1], green. Choosing a colour therefore also drops
        // bookmarks and notes, whose kind can't equal it. textFound is looked up by the mark's
        // notebook index, not by its place in the sorted order.
        const bool fits = kindFits(m) && (colour == 0 || m.kind == ColourKinds[colour - 1]) && textFound[size_t(i)];
        if (!fits)
            continue;
        // Counted before the book filter, so the book list still offers the other books and their
        // counts while one book is chosen.
        if (!m.notFound)
            ++perBook[m.book];
        // Marks not found in the text pass whichever book is chosen; they go to the lower list.
        if (!m.notFound && m_bookShown != 0 && m.book != m_bookShown)
            continue;
        auto *item = new QTreeWidgetItem({reference(m), markKindName(m.kind), m.firstWords, oneLine(m.note)});
        item->setData(0, Qt::UserRole, i);
        if (isColour(m.kind)) {
            QPixmap swatch(12, 12);
            swatch.fill(NotebookSession::colourOf(m.kind));
            item->setIcon(1, QIcon(swatch));
        }
        // The row shows the note with its line breaks flattened; the tooltip keeps them.
        if (!m.note.isEmpty())
            item->setToolTip(3, m.note);
        if (i == keepMark)
            current = item;
        (m.notFound ? lost : rows).append(item);
        shown += !m.notFound;
    }
    list->addTopLevelItems(rows);
    missing->addTopLevelItems(lost);
    list->setUpdatesEnabled(true);
    missingTitle->setVisible(!lost.isEmpty());
    missing->setVisible(!lost.isEmpty());
    if (current)
        list->setCurrentItem(current);
    else if (!rows.isEmpty())
        list->setCurrentItem(rows.first());

    // The books with marks that pass the other filters, with their counts.
    {
        // Without the blocker, clear() would report row -1, which the handler reads as book 0: the
        // chosen book would be lost and refresh() would run inside itself.
        const QSignalBlocker blocker(books);
        books->clear();
        int all = 0;
        for (const auto &[book, count] : perBook)
            all += count;
        books->addItem(QStringLiteral("Все книги — %1").arg(all));
        int row = 0;
        for (const auto &[book, count] : perBook) {
            auto *item = new QListWidgetItem(QStringLiteral("%1 — %2").arg(ShortName(book)).arg(count), books);
            item->setData(Qt::UserRole, book);
            // The item was appended by its constructor, so the last row is its own.
            if (book == m_bookShown)
                row = books->count() - 1;
        }
        if (row == 0)
            m_bookShown = 0;
        books->setCurrentRow(row);
    }

    QString line = QStringLiteral("В тетради: %1").arg(markCount(total));
    // With 10 marks, 2 of them not found and no filter, shown is 8 and equals 10 - 2, so nothing
    // is added. A filter leaving 3 found marks and no lost ones gives 3 against 10, and "показано
    // 3" appears.
    if (shown != total - int(lost.size()) || m_bookShown != 0)
        line += QStringLiteral(", показано %1").arg(shown);
    if (!lost.isEmpty())
        line += QStringLiteral(", не найдено в тексте %1").arg(lost.size());
    const QString path = m_session->filePath();
    if (path.isEmpty())
        line += m_session->notebook().marks.isEmpty() ? QString() : QStringLiteral(" (не сохранена)");
    else if (m_session->isReadOnly())
        line += QStringLiteral(" (только для чтения)");
    summary->setText(line);
    summary->setAccessibleDescription(line);
}

// Falls back to the current row when nothing is selected, so the keys work on a row that merely
// has the focus frame. The indexes hold only until the notebook's marks change.
QList<int> NotebookWindow::selectedMarks(QTreeWidget *from) const
{
    QList<int> indexes;
    for (const QTreeWidgetItem *item : from->selectedItems())
        indexes.append(item->data(0, Qt::UserRole).toInt());
    if (indexes.isEmpty() && from->currentItem())
        indexes.append(from->currentItem()->data(0, Qt::UserRole).toInt());
    return indexes;
}

// The lower list is meant only when it has the focus; in every other case the upper one is used.
// removeSelected() and copySelected() choose the same way.
void NotebookWindow::openCurrent()
{
    QTreeWidget *from = missing->hasFocus() ? missing : list;
    if (const QTreeWidgetItem *item = from->currentItem())
        m_session->openMark(item->data(0, Qt::UserRole).toInt());
}

void NotebookWindow::removeSelected()
{
    QTreeWidget *from = missing->hasFocus() ? missing : list;
    const QList<int> indexes = selectedMarks(from);
    if (indexes.isEmpty())
        return;
    // The row after the removed ones becomes current.
    const int row = from->indexOfTopLevelItem(from->currentItem());
    // The marks removed together are kept as one batch for undoRemove(). An empty result is not
    // kept, so no undo step is spent on nothing.
    const QList<Mark> removed = m_session->removeMarks(indexes);
    if (!removed.isEmpty())
        m_removed.append(removed);
    refresh();
    // With one row removed, its old number now belongs to the row that followed it. Removing row 4
    // of 5 leaves rows 0 to 3, and the clamp picks 3; a row of -1 becomes 0.
    if (from->topLevelItemCount() > 0)
        from->setCurrentItem(from->topLevelItem(std::clamp(row, 0, from->topLevelItemCount() - 1)));
}

// Batches come back last first: after removing three marks and then one, the first undo restores
// the one and the second the three.
void NotebookWindow::undoRemove()
{
    if (m_removed.isEmpty())
        return;
    m_session->restoreMarks(m_removed.takeLast());
    refresh();
}

// Puts one line per mark on the clipboard: the reference, the text and the note, separated by
// tabs.
void NotebookWindow::copySelected()
{
    QTreeWidget *from = missing->hasFocus() ? missing : list;
    QList<int> indexes = selectedMarks(from);
    const QList<Mark> &marks = m_session->notebook().marks;
    std::sort(indexes.begin(), indexes.end(), [&](int a, int b) { return marks[a] < marks[b]; });
    QStringList lines;
    for (int i : indexes) {
        if (i < 0 || i >= marks.size())
            continue;
        const Mark &m = marks[i];
        // The marked words, or the verses of a bookmark or note, as the view holds them.
        QString text;
        int start = 0, end = 0;
        // When the mark's place in the text can't be worked out, the first words stored with the
        // mark stand in for the passage.
        if (!m.notFound && m.book >= 1 && markPositions(m, VerseMap::forBook(m.book), start, end)) {
            text = BookTexts::text(m.book).mid(start, end - start);
            if (m.wholeVerses() || m.offsetFrom == 0) {
                // Without the verse number it starts with.
                qsizetype p = 0;
                // A passage taken from a verse's start, such as "16 Ибо", loses its digits here
                // and the space left over in simplified() below. Only the first verse number goes;
                // those inside a longer passage stay.
                while (p < text.size() && text[p].isDigit())
                    ++p;
                text = text.mid(p);
            }
        } else {
            text = m.firstWords;
        }
        lines.append(reference(m) + u'\t' + oneLine(text).simplified() + u'\t' + oneLine(m.note));
    }
    if (!lines.isEmpty())
        QApplication::clipboard()->setText(lines.join(u'\n') + u'\n');
}

// colourOf() depends on the palette, so swatches already painted would keep the old shades. The
// box's icons are replaced in place, which leaves the chosen colour alone, and refresh() repaints
// the rows; a hidden window gets that from present().
void NotebookWindow::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() != QEvent::PaletteChange)
        return;
    for (int i = 0; i < int(std::size(ColourKinds)) && i + 1 < colourFilter->count(); ++i) {
        QPixmap swatch(12, 12);
        swatch.fill(NotebookSession::colourOf(ColourKinds[i]));
        colourFilter->setItemIcon(i + 1, QIcon(swatch));
    }
    if (isVisible())
        refresh();
}

// A key arrives here only if the focused child did not accept it, so undo while typing in the
// search line changes that text and not the marks.
void NotebookWindow::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    if (event->matches(QKeySequence::Undo)) {
        undoRemove();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Sees the keys of both lists before the lists do, and returning true keeps them from going
// further. Otherwise the view's own copy would take just the current cell, and Return could open
// the mark a second time through itemActivated.
bool NotebookWindow::eventFilter(QObject *watched, QEvent *event)
{
    if ((watched == list || watched == missing) && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->matches(QKeySequence::Copy)) {
            copySelected();
            return true;
        }
        if (key->matches(QKeySequence::Undo)) {
            undoRemove();
            return true;
        }
        // Delete counts only without modifiers, unlike Return and Enter below, which open the mark
        // with any.
        if (key->key() == Qt::Key_Delete && key->modifiers() == Qt::NoModifier) {
            removeSelected();
            return true;
        }
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            openCurrent();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
