// The notebook's commands, drawing, file handling and place keeping.
#include "NotebookSession.h"

#include "Catalogue.h"
#include "LookSwitcher.h"
#include "ParallelLayout.h"
#include "ReadingFontDialog.h"
#include "ReadingState.h"
#include "Reference.h"
#include "RichView.h"
#include "SlavonicText.h"
#include "TForm1.h"
#include "VerseMap.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <limits>

namespace {
// Turns the reader's place or selection in the text into marks of the notebook, draws them over
// the book shown and keeps them in a file. Commands take their verses from currentRange, build
// marks with makeMark and end in marksChanged, which redraws and then writes the file or notes
// that something is unsaved. Marks read from a file are compared with the text book by book, when
// a book is first needed, and all at once before a write. While a notebook is being opened,
// m_opening keeps the changes made to the window from being written back.
constexpr MarkKind Colours[] = {MarkKind::Yellow, MarkKind::Green, MarkKind::Blue, MarkKind::Pink, MarkKind::Lilac};
// The place is written at most this often while the reader moves.
constexpr int PlaceDelayMs = 1000;

QDateTime now()
{
    // Whole seconds of UTC: 12:00:05.678 becomes 12:00:05.000.
    const QDateTime t = QDateTime::currentDateTimeUtc();
    return t.addMSecs(-t.time().msec());
}

// The one file dialog of the run. Qt's file dialog writes its history and last folder into
// the user's settings when it is destroyed; this one is kept until the process ends (and
// held by this pointer, so it is no leak), so nothing of it is written.
QFileDialog *fileDialog()
{
    static QFileDialog *dialog = nullptr;
    if (!dialog) {
        dialog = new QFileDialog;
        dialog->setOption(QFileDialog::DontUseNativeDialog);
        dialog->setNameFilters({QStringLiteral("Тетрадь Тарвеля (*.tarvel)"), QStringLiteral("Все файлы (*)")});
        dialog->setDefaultSuffix(QStringLiteral("tarvel"));
        dialog->setWindowModality(Qt::ApplicationModal);
    }
    return dialog;
}

QString chooseFile(QWidget *parent, bool saving)
{
    QFileDialog *dialog = fileDialog();
    // The dialog is shared by opening and saving, so title, accept mode and file mode are set
    // again on every call.
    dialog->setWindowTitle(saving ? QStringLiteral("Сохранить тетрадь") : QStringLiteral("Открыть тетрадь"));
    dialog->setAcceptMode(saving ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog->setFileMode(saving ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // Makes Qt create the native window now; before that windowHandle() is null and no transient
    // parent could be set.
    dialog->winId();
    if (dialog->windowHandle() && parent && parent->windowHandle())
        dialog->windowHandle()->setTransientParent(parent->windowHandle());
    if (dialog->exec() != QDialog::Accepted)
        return {};
    // An empty string means that nothing was chosen; the callers take it as a cancel.
    return dialog->selectedFiles().value(0);
}

// The small editor of a note: plain text of several lines.
bool editNoteText(QWidget *parent, const QString &where, QString &text)
{
    // The dialog lives on the stack and owns its children, so the widgets made with new below go
    // with it.
    QDialog dialog(parent);
    dialog.setWindowTitle(QStringLiteral("Заметка — %1").arg(where));
    auto *edit = new QPlainTextEdit(&dialog);
    edit->setPlainText(text);
    edit->setAccessibleName(QStringLiteral("Текст заметки"));
    // Tab moves on to the buttons instead of putting a tab character into the note.
    edit->setTabChangesFocus(true);
    auto *hint = new QLabel(QStringLiteral("Пустая заметка удаляется."), &dialog);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Сохранить"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Отмена"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    auto *layout = new QVBoxLayout(&dialog);
    layout->addWidget(edit, 1);
    layout->addWidget(hint);
    layout->addWidget(buttons);
    dialog.resize(420, 240);
    edit->moveCursor(QTextCursor::End);
    // On cancel `text` is left as it came, and the caller drops the whole edit.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    text = edit->toPlainText();
    return true;
}

QString fileName(const QString &path)
{
    return QFileInfo(path).fileName();
}
}  // namespace

// The background for a colour mark under the application's present palette; an invalid QColor for
// a kind that is no colour. Colours, Designed and shown go by the same index, so a colour added or
// moved in one has to be added or moved in the others: Yellow is index 0 and takes 0xFFF09E.
QColor NotebookSession::colourOf(MarkKind kind)
{
    // Calm, light colours: the text of the light looks reads on all of them; under light
    // text they are drawn in a dark shade of the same hue, worked out once per palette.
    static constexpr QRgb Designed[] = {0xFFF09E, 0xCFEEC4, 0xCCE4F8, 0xF8D3DE, 0xE2D6F3};
    static qint64 shownFor = 0;
    static std::array<QColor, 5> shown;
    const auto at = std::find(std::begin(Colours), std::end(Colours), kind);
    if (at == std::end(Colours))
        return {};
    const QPalette palette = QApplication::palette();
    // The cache key differs once the palette has changed, so the five shades are worked out again
    // only then and drawing thousands of marks stays cheap.
    if (palette.cacheKey() != shownFor) {
        for (size_t i = 0; i < shown.size(); ++i)
            shown[i] = LookPalette::markBackground(QColor(Designed[i]), palette);
        shownFor = palette.cacheKey();
    }
    return shown[size_t(at - std::begin(Colours))];
}

// These are the keys under which values lie in the notebook; a value kept under another spelling
// would no longer be found.
const QString NotebookSession::LookSetting = QStringLiteral("вид");
const QString NotebookSession::FontSetting = QStringLiteral("шрифт");
const QString NotebookSession::FontSizeSetting = QStringLiteral("размер шрифта");

// Works without a window too: with a null form the actions are still made, but there is no menu,
// no drawing and no place to keep.
NotebookSession::NotebookSession(TForm1 *form, QObject *parent)
    : QObject(parent),
      m_form(form),
      m_placeTimer(new QTimer(this))
{
    // The questions to the reader go through these two callables, so they can be replaced; the
    // callers also check that they are set.
    askFile = [this](bool saving) { return chooseFile(m_form, saving); };
    askNote = [this](const QString &where, QString &text) { return editNoteText(m_form, where, text); };

    // Makes one command owned by the session. The handler takes no arguments, so the checked flag
    // of triggered is dropped.
    const auto make = [this](const QString &text, QKeySequence keys, auto handler) {
        auto *action = new QAction(text, this);
        action->setShortcut(keys);
        action->setShortcutContext(Qt::WindowShortcut);
        // As the menu's other commands, it runs once the press that opened the menu is done.
        connect(action, &QAction::triggered, this, handler, Qt::QueuedConnection);
        return action;
    };
    bookmarkAction = make(QStringLiteral("Закладка"), QKeySequence(Qt::CTRL | Qt::Key_D), [this] { toggleBookmark(); });
    // Key_1 to Key_5 follow one another, so the colours get Ctrl+1 to Ctrl+5 in the order of
    // Colours. Each handler holds its own copy of the kind.
    for (int i = 0; i < 5; ++i) {
        const MarkKind kind = Colours[i];
        QString name = markKindName(kind);
        name[0] = name[0].toUpper();
        colourActions[size_t(i)] = make(name, QKeySequence(Qt::CTRL | (Qt::Key_1 + i)),
                                        [this, kind] { setColour(kind); });
    }
    clearColourAction = make(QStringLiteral("Снять цвет"), QKeySequence(Qt::CTRL | Qt::Key_6),
                             [this] { clearColour(); });
    noteAction = make(QStringLiteral("Заметка…"), QKeySequence(Qt::CTRL | Qt::Key_M), [this] { editNote(); });
    windowAction = make(QStringLiteral("Тетрадь"), QKeySequence(Qt::CTRL | Qt::Key_B),
                        [this] { emit windowRequested(); });
    saveAction = make(QStringLiteral("Сохранить тетрадь"), QKeySequence(Qt::CTRL | Qt::Key_S), [this] { save(); });
    saveAsAction = make(QStringLiteral("Сохранить тетрадь как…"), QKeySequence(), [this] { saveAs(); });
    openAction = make(QStringLiteral("Открыть тетрадь…"), QKeySequence(Qt::CTRL | Qt::Key_O),
                      [this] { openWithDialog(); });
    newAction = make(QStringLiteral("Новая тетрадь"), QKeySequence(), [this] { newNotebook(); });

    if (m_form) {
        QMenu *menu = m_form->PopupMenu1;
        menu->addSeparator();
        menu->addAction(bookmarkAction);
        QMenu *colours = menu->addMenu(QStringLiteral("Цвет"));
        colours->setFont(menu->font());
        for (QAction *action : colourActions)
            colours->addAction(action);
        menu->addAction(clearColourAction);
        menu->addAction(noteAction);
        menu->addAction(windowAction);
        menu->addSeparator();
        menu->addAction(saveAction);
        menu->addAction(saveAsAction);
        menu->addAction(openAction);
        menu->addAction(newAction);
        // A window shortcut works only for an action that belongs to a widget of that window, so
        // the actions are added to the form as well as to the menu.
        m_form->addActions(actions());

        // The window takes the new book's number after the load; the load was asked for by
        // its code.
        connect(m_form->r, &RichView::documentReplaced, this, [this] {
            redraw(FindBookByCode(ReadingState.CurrentCode));
            schedulePlace();
        });
        // In two columns the marks past the first chapters are drawn once those are made.
        connect(m_form->r, &RichView::columnsCompleted, this,
                [this] { redraw(FindBookByCode(ReadingState.CurrentCode)); });
        connect(m_form->r->verticalScrollBar(), &QScrollBar::valueChanged, this, &NotebookSession::schedulePlace);
        connect(m_form->r, &RichView::readingFontChanged, this, [this] { keepSettings(fontSettings()); });
        connect(m_form, &TForm1::closing, this, &NotebookSession::writePlace);
        // The form asks this before it closes. It is a plain callable that holds `this`, not a
        // connection, so the destructor has to take it back.
        m_form->MayClose = [this] { return mayClose(); };
        // A notebook dropped on the window opens.
        m_form->setAcceptDrops(true);
        // The viewport lies over the form and gets the drag events of the text area itself, so
        // both are watched.
        for (QWidget *target : {static_cast<QWidget *>(m_form), m_form->r->viewport()})
            target->installEventFilter(this);
    }
    // Single shot: after a write the timer rests until schedulePlace starts it again at the next
    // move.
    m_placeTimer->setSingleShot(true);
    m_placeTimer->setInterval(PlaceDelayMs);
    connect(m_placeTimer, &QTimer::timeout, this, &NotebookSession::writePlace);
    // Gives the colour commands their first swatches; later calls come from the event filter.
    paletteChanged();
}

// Takes the look switcher whose choices the notebook keeps. Null is accepted and means that looks
// are neither kept nor applied.
void NotebookSession::keepLooks(LookSwitcher *looks)
{
    m_looks = looks;
    if (looks)
        connect(looks, &LookSwitcher::lookChanged, this, [this] { keepSettings(lookSettings()); });
}

// The look shown, as the notebook keeps it (nothing without the looks).
QList<std::pair<QString, QString>> NotebookSession::lookSettings() const
{
    if (!m_looks)
        return {};
    return {{LookSetting, LookPalette::keptName(m_looks->look())}};
}

// The reading font's face and size; empty values for the books' own.
QList<std::pair<QString, QString>> NotebookSession::fontSettings() const
{
    if (!m_form)
        return {};
    const double size = m_form->r->readingPointSize();
    // A size of 0 is kept as an empty string, not as "0"; applySettings reads the empty string
    // back as 0, the books' own size. QString::number writes a decimal point whatever the locale:
    // "12.5".
    return {{FontSetting, m_form->r->readingFamily()}, {FontSizeSetting, size > 0 ? QString::number(size) : QString()}};
}

// A change the reader made: kept in the notebook, and written where it has a file.
void NotebookSession::keepSettings(const QList<std::pair<QString, QString>> &changed)
{
    // Opening a notebook sets look and font through the same objects that report changes here;
    // without this test the settings being read would be written straight back.
    if (m_opening)
        return;
    bool any = false;
    for (const auto &[key, value] : changed) {
        // A key the notebook lacks gives a null string, which equals an empty one. So the books'
        // own font is not recorded as a change in a notebook that says nothing of the font.
        if (m_notebook.setting(key) == value)
            continue;
        m_notebook.setSetting(key, value);
        any = true;
    }
    // Without a writable file the values stay in the notebook in memory and go out with its first
    // write. m_unsaved is not set, so a change of look or font alone brings no question on
    // closing.
    if (any && m_file.isOpen() && !m_file.readOnly())
        writeFile();
}

// What the notebook holds, where this program can show it; anything else is left alone.
void NotebookSession::applySettings()
{
    Look look = Look::System;
    if (m_looks && LookPalette::fromKeptName(m_notebook.setting(LookSetting), look))
        m_looks->setLook(look);
    if (!m_form)
        return;
    RichView *view = m_form->r;
    // Starts from what is shown, so a setting that is missing or unusable leaves its part as it
    // is.
    QString family = view->readingFamily();
    double size = view->readingPointSize();
    const QString face = m_notebook.setting(FontSetting);
    // Null means the notebook has no such setting, empty means the books' own face. A named face
    // is taken only if it has Cyrillic letters.
    if (!face.isNull() && (face.isEmpty() || ReadingFontDialog::hasCyrillic(face)))
        family = face;
    const QString points = m_notebook.setting(FontSizeSetting).trimmed();
    if (!m_notebook.setting(FontSizeSetting).isNull()) {
        bool ok = false;
        // Read with a decimal point, after a comma is turned into one: "12,5" gives 12.5. Text
        // that is no number, or a size outside the dialog's limits, changes nothing.
        const double value = QLocale::c().toDouble(QString(points).replace(u',', u'.'), &ok);
        if (points.isEmpty())
            size = 0;
        else if (ok && value >= ReadingFontDialog::MinPointSize && value <= ReadingFontDialog::MaxPointSize)
            size = value;
    }
    // Face and size go in together, so the view is set once even when both differ.
    view->setReadingFont(family, size);
}

// The marks' colours follow the look: the view's backgrounds and the commands' swatches.
void NotebookSession::paletteChanged()
{
    for (int i = 0; i < 5; ++i) {
        QPixmap swatch(12, 12);
        swatch.fill(colourOf(Colours[i]));
        colourActions[size_t(i)]->setIcon(QIcon(swatch));
    }
    // The view holds finished colours, not kinds, so marks already drawn have to be handed over
    // again.
    redraw();
}

NotebookSession::~NotebookSession()
{
    // The callable holds `this` and the form may outlive the session. Signal connections need no
    // such step, as QObject drops them.
    if (m_form)
        m_form->MayClose = nullptr;
}

// The commands in the order of the menu; the constructor uses the same list to give the window
// their shortcuts.
QList<QAction *> NotebookSession::actions() const
{
    QList<QAction *> all{bookmarkAction};
    for (QAction *action : colourActions)
        all.append(action);
    all << clearColourAction << noteAction << windowAction << saveAction << saveAsAction << openAction << newAction;
    return all;
}

// Works out what a command acts on: the selection cut to its verses, or the whole verse at the
// cursor when nothing is selected. On success first and last are valid verse indexes with first <=
// last, and [start, end) is a half-open range of text positions. On false `range` may be partly
// filled and must not be used.
bool NotebookSession::currentRange(Range &range) const
{
    if (!m_form || m_form->ShownBook() < 1 || m_form->r->textLength() == 0)
        return false;
    range.book = m_form->ShownBook();
    const VerseMap &map = VerseMap::forBook(range.book);
    if (map.size() == 0)
        return false;
    // The commands skip marks that are notFound, so the book's marks must have been compared with
    // the text before any of them looks.
    checkBook(range.book);
    const QTextCursor cursor = m_form->r->textCursor();
    if (m_form->r->parallelLayout()) {
        // Positions of the Synodal text: in the second column, its verses' (the same places).
        range.start = m_form->r->selStart();
        range.end = range.start + m_form->r->selLength();
        range.selected = cursor.hasSelection() && range.end > range.start;
    } else {
        range.start = cursor.selectionStart();
        range.end = cursor.selectionEnd();
        range.selected = range.end > range.start;
    }
    range.first = map.indexAt(range.start);
    // `end` is exclusive, so the last verse is that of the character before it. With a verse
    // starting at 150, a selection [100, 150) ends at 149 and does not take that verse in.
    range.last = range.selected ? map.indexAt(range.end - 1) : range.first;
    if (range.first < 0 || range.last < range.first)
        return false;
    if (range.selected) {
        // Only what lies inside verses; a selection of a heading alone is its verse's.
        range.start = std::max(range.start, map.at(range.first).start);
        // The last verse's end cuts off whatever follows it. If nothing of the selection is left
        // after both cuts, the whole verses are taken.
        range.end = std::min(range.end, map.at(range.last).end);
        if (range.end <= range.start) {
            range.start = map.at(range.first).start;
            range.end = map.at(range.last).end;
        }
    } else {
        range.start = map.at(range.first).start;
        range.end = map.at(range.first).end;
    }
    return true;
}

// Builds a mark for [start, end) of the book, anchored by chapter, verse and offset rather than by
// text position. The caller gives a valid book and positions inside its verses; the mark is not
// added to the notebook here.
Mark NotebookSession::makeMark(int book, MarkKind kind, int start, int end) const
{
    const VerseMap &map = VerseMap::forBook(book);
    Mark mark;
    mark.book = book;
    mark.kind = kind;
    mark.made = mark.changed = now();
    anchorAt(map, start, mark.chapterFrom, mark.verseFrom, mark.offsetFrom);
    int lastOffset = 0;
    // Anchored by the last character, so an end on a verse boundary stays with the verse before
    // it; the 1 added afterwards makes offsetTo exclusive again. For a verse at [100, 150) and the
    // range [110, 120) the offsets are 10 and, from character 119, 19 + 1 = 20.
    anchorAt(map, std::max(start, end - 1), mark.chapterTo, mark.verseTo, lastOffset);
    mark.offsetTo = end > start ? lastOffset + 1 : lastOffset;
    const int first = map.find(mark.chapterFrom, mark.verseFrom), last = map.find(mark.chapterTo, mark.verseTo);
    // A range that covers its first and last verse whole is kept as 0 and -1, whole verses,
    // instead of counted offsets.
    if (first >= 0 && last >= 0 && start <= map.at(first).start && end >= map.at(last).end) {
        mark.offsetFrom = 0;
        mark.offsetTo = -1;
    }
    // checkText later compares these words with the text to tell whether the mark still stands on
    // the same verse.
    mark.firstWords = verseFirstWords(book, mark.chapterFrom, mark.verseFrom);
    return mark;
}

// Bookmarks are one per verse. If any verse of the range lacks one, the missing ones are added;
// only when all have one are they removed. With verses 3 to 5 selected and a bookmark on 4, the
// first press adds 3 and 5, the second removes all three.
void NotebookSession::toggleBookmark()
{
    Range range;
    if (!currentRange(range))
        return;
    const VerseMap &map = VerseMap::forBook(range.book);
    QList<int> missing;  // verses without a bookmark
    QList<qsizetype> present;
    for (int i = range.first; i <= range.last; ++i) {
        const VerseSpan v = map.at(i);
        // A bookmark is known by its first verse alone; offsets and end do not matter. Marks not
        // found in the text do not count.
        const auto found = std::find_if(m_notebook.marks.begin(), m_notebook.marks.end(), [&](const Mark &m) {
            return m.kind == MarkKind::Bookmark && !m.notFound && m.book == range.book && m.chapterFrom == v.chapter
                   && m.verseFrom == v.verse;
        });
        if (found == m_notebook.marks.end())
            missing.append(i);
        else
            present.append(found - m_notebook.marks.begin());
    }
    if (missing.isEmpty()) {
        // Removed from the highest index down, so the indexes still to come stay right: of 2 and
        // 5, removing 2 first would move the other to 4.
        std::sort(present.begin(), present.end(), std::greater<>());
        for (qsizetype i : present)
            m_notebook.marks.removeAt(i);
    } else {
        for (int i : missing)
            m_notebook.marks.append(makeMark(range.book, MarkKind::Bookmark, map.at(i).start, map.at(i).end));
    }
    marksChanged();
}

// Takes colour off [start, end) of the book: marks there are cut, what lies outside kept.
void NotebookSession::removeColour(int book, int start, int end)
{
    // Only changes the list; redrawing and writing are left to the caller.
    const VerseMap &map = VerseMap::forBook(book);
    QList<Mark> kept;
    for (const Mark &mark : std::as_const(m_notebook.marks)) {
        int s = 0, e = 0;
        // Both ranges are half-open, so a mark that merely touches the cleared range is kept
        // whole.
        if (!isColour(mark.kind) || mark.book != book || mark.notFound || !markPositions(mark, map, s, e) || e <= start
            || s >= end) {
            kept.append(mark);
            continue;
        }
        // The remainders before and after the cleared range. Clearing [120, 150) from a mark at
        // [100, 200) leaves [100, 120) and [150, 200); a mark wholly inside leaves nothing, as
        // both pairs are empty.
        for (const auto &[from, to] : {std::pair(s, start), std::pair(end, e)}) {
            if (to <= from)
                continue;
            // Built anew, since each remainder needs its own anchors and first words. Its time of
            // change is now, but the time it was made is carried over from the mark that was cut.
            Mark piece = makeMark(book, mark.kind, from, to);
            piece.made = mark.made;
            kept.append(piece);
        }
    }
    m_notebook.marks = kept;
}

void NotebookSession::setColour(MarkKind colour)
{
    Range range;
    if (!currentRange(range))
        return;
    // The old colour goes first, so the new one replaces it there instead of lying over it.
    removeColour(range.book, range.start, range.end);
    m_notebook.marks.append(makeMark(range.book, colour, range.start, range.end));
    marksChanged();
}

void NotebookSession::clearColour()
{
    Range range;
    if (!currentRange(range))
        return;
    const qsizetype before = m_notebook.marks.size();
    // A shared copy, cheap to take. The count alone does not show every change: a mark cut at one
    // end is replaced by one piece, and the size stays the same.
    const QList<Mark> old = m_notebook.marks;
    removeColour(range.book, range.start, range.end);
    // When no colour was there, nothing is redrawn or written.
    if (m_notebook.marks.size() != before || m_notebook.marks != old)
        marksChanged();
}

// Edits the note of the range, or starts a new one. Emptying an existing note removes it, and
// leaving a new one empty adds nothing.
void NotebookSession::editNote()
{
    Range range;
    if (!currentRange(range))
        return;
    const VerseMap &map = VerseMap::forBook(range.book);
    const VerseSpan first = map.at(range.first), last = map.at(range.last);
    // The note on exactly these verses, or with nothing selected one that covers the verse.
    qsizetype index = -1;
    for (qsizetype i = 0; i < m_notebook.marks.size() && index < 0; ++i) {
        const Mark &m = m_notebook.marks[i];
        if (m.kind != MarkKind::Note || m.book != range.book || m.notFound)
            continue;
        // Verses alone decide, not offsets, so selecting a few words of a verse finds the note on
        // that verse.
        const bool exact = m.chapterFrom == first.chapter && m.verseFrom == first.verse && m.chapterTo == last.chapter
                           && m.verseTo == last.verse;
        // Pairs compare by chapter, then by verse: a note on 3:16 to 4:2 covers 4:1, since (3, 16)
        // <= (4, 1) <= (4, 2).
        const bool covers = !range.selected
                            && std::pair(m.chapterFrom, m.verseFrom) <= std::pair(first.chapter, first.verse)
                            && std::pair(first.chapter, first.verse) <= std::pair(m.chapterTo, m.verseTo);
        if (exact || covers)
            index = i;
    }
    // A copy, so the notebook is untouched until the reader accepts. A new note spans whole
    // verses, from the start of the first to the end of the last, even if only some words were
    // selected.
    Mark mark = index >= 0 ? m_notebook.marks[index] : makeMark(range.book, MarkKind::Note, first.start, last.end);
    // Taken from the mark, not from the range: a note found by the verse at the cursor may cover
    // more verses than that one.
    const QString where = FormatReference({mark.book, mark.chapterFrom, mark.verseFrom, mark.chapterTo, mark.verseTo});
    QString text = mark.note;
    if (!askNote || !askNote(where, text))
        return;
    // An existing note accepted without a change keeps its place and its time of change.
    if (text == mark.note && index >= 0)
        return;
    // The edited note is taken out and appended below, so it moves to the end of the notebook's
    // order.
    if (index >= 0)
        m_notebook.marks.removeAt(index);
    if (!text.trimmed().isEmpty()) {
        mark.note = text;
        mark.changed = now();
        // The line the mark was read from no longer matches its content, so it is dropped, as
        // checkText does when it fills in the first words.
        mark.fileLine.clear();
        m_notebook.marks.append(mark);
    } else if (index < 0) {
        // A new note left empty: nothing has changed, so nothing is redrawn or written. An
        // existing one emptied goes on to marksChanged as a removal.
        return;
    }
    marksChanged();
}

// Decides whether a mark stands on the text, and sets notFound accordingly. The last verse must
// exist; the first is tested through its opening words.
void NotebookSession::checkText(Mark &mark) const
{
    // The book number is tested first, because it may come from a file and forBook is to be asked
    // only for a book in range.
    const bool lastThere = mark.book >= 1 && mark.book <= BookCount
                           && VerseMap::forBook(mark.book).find(mark.chapterTo, mark.verseTo) >= 0;
    if (!lastThere) {
        mark.notFound = true;
    } else if (mark.firstWords.isEmpty()) {
        // A line written by hand.
        const QString words = verseFirstWords(mark.book, mark.chapterFrom, mark.verseFrom);
        if (words.isEmpty()) {
            mark.notFound = true;
        } else {
            // A mark without first words takes them from the verse it names, so later checks can
            // compare them.
            mark.firstWords = words;
            mark.fileLine.clear();
        }
    } else {
        // Compared where they stand: a notebook has thousands.
        mark.notFound = !verseHasFirstWords(mark.book, mark.chapterFrom, mark.verseFrom, mark.firstWords);
    }
}

// Compares the marks of one book with the text, once after a notebook is opened. It is const for
// the sake of callers such as currentRange, though it updates the marks. Numbers outside 1 to
// BookCount are ignored, so redraw may pass on what it has.
void NotebookSession::checkBook(int book) const
{
    if (book < 1 || book > BookCount || !m_unchecked[size_t(book)])
        return;
    m_unchecked[size_t(book)] = false;
    for (Mark &mark : m_notebook.marks)
        if (mark.book == book)
            checkText(mark);
}

void NotebookSession::checkAllBooks() const
{
    // Usually all has been checked already, and the walk over the marks is spared.
    if (std::find(m_unchecked.begin(), m_unchecked.end(), true) == m_unchecked.end())
        return;
    // One pass for all books; calling checkBook for each would walk the whole list once per book.
    // Marks with a book number out of range are passed over, as open() has dealt with them.
    for (Mark &mark : m_notebook.marks)
        if (mark.book >= 1 && mark.book <= BookCount && m_unchecked[size_t(mark.book)])
            checkText(mark);
    m_unchecked.fill(false);
}

// The common end of every command that changes marks. A notebook with a writable file is written
// at once; otherwise m_unsaved makes askToSave ask later. The signal comes last, when drawing and
// file are up to date.
void NotebookSession::marksChanged()
{
    redraw();
    if (m_file.isOpen() && !m_file.readOnly())
        writeFile();
    else
        m_unsaved = true;
    emit changed();
}

// Writes the notebook with the present place to the bound file. Returns true also when the file
// had been changed meanwhile and both versions were merged. On failure the marks stay in memory,
// marked as unsaved.
bool NotebookSession::writeFile()
{
    // Checking may fill in first words and drop old lines, so it has to be done before the marks
    // go to the file.
    checkAllBooks();
    // With no book shown there is no present place, and the one kept before stays.
    m_notebook.place = currentPlace().book > 0 ? currentPlace() : m_notebook.place;
    // A notebook first written here takes the look and the font shown.
    for (const auto &[key, value] : lookSettings() + fontSettings())
        if (m_notebook.setting(key).isNull())
            m_notebook.setSetting(key, value);
    QString error;
    int added = 0;
    const NotebookFile::Outcome outcome = m_file.write(m_notebook, error, &added);
    if (outcome == NotebookFile::Outcome::Failed) {
        m_unsaved = true;
        // Every change tries to write again, so the failure is told once and not again until a
        // write has succeeded.
        if (!m_failureTold) {
            m_failureTold = true;
            showMessage(QStringLiteral("Тетрадь «%1» не записана: %2.\nПометки остаются в программе и будут записаны "
                                       "при следующем изменении.")
                            .arg(fileName(m_file.path()), error),
                        true);
        }
        return false;
    }
    m_failureTold = false;
    m_unsaved = false;
    if (outcome == NotebookFile::Outcome::Merged) {
        // The marks may now include some from the file that were not compared with the text.
        // m_unchecked is already clear, so checkAllBooks would pass them over.
        for (Mark &mark : m_notebook.marks)
            checkText(mark);
        redraw();
        emit changed();
        // Told once; open() resets the flag for the next notebook.
        if (!m_conflictTold) {
            m_conflictTold = true;
            showMessage(QStringLiteral("Файл тетради «%1» изменила другая программа. Пометки обоих вариантов "
                                       "сохранены вместе (добавлено из файла: %2).")
                            .arg(fileName(m_file.path()))
                            .arg(added),
                        false);
        }
    }
    return true;
}

// Hands the view the marks of one book; a negative number stands for the book shown. A caller that
// knows the new book before the window does, as after a load, passes its number.
void NotebookSession::redraw(int book)
{
    if (!m_form)
        return;
    RichView *view = m_form->r;
    if (book < 0)
        book = m_form->ShownBook();
    // Fills in notFound for this book before the loops below rely on it.
    checkBook(book);
    QList<RichView::MarkBackground> backgrounds;
    QList<RichView::MarkSign> signs;
    if (const ParallelLayout *columns = view->parallelLayout()) {
        if (book >= 1 && view->textLength() > 0)
            drawInColumns(*columns, book, backgrounds, signs);
    } else if (book >= 1 && view->textLength() > 0) {
        const VerseMap &map = VerseMap::forBook(book);
        for (const Mark &mark : std::as_const(m_notebook.marks)) {
            int start = 0, end = 0;
            if (mark.book != book || mark.notFound || !markPositions(mark, map, start, end))
                continue;
            if (isColour(mark.kind)) {
                backgrounds.append({start, end, colourOf(mark.kind)});
            } else {
                // A sign stands at the start of the verse where the mark begins, even if the
                // mark's offsets begin later.
                const int verseStart = map.at(map.find(mark.chapterFrom, mark.verseFrom)).start;
                signs.append({verseStart,
                              mark.kind == MarkKind::Note ? RichView::MarkSign::Note : RichView::MarkSign::Bookmark,
                              mark.kind == MarkKind::Note ? mark.note : QString()});
            }
        }
    }
    // Called even with empty lists, which takes away the marks drawn before.
    view->setMarks(std::move(backgrounds), std::move(signs));
}

// The marks in two columns: in the Synodal column as in the single view, verse by verse; in
// the second column a bookmark's and a note's sign on each verse, and a colour on the verses
// it covers whole (words coloured stay the Synodal text's). Those past the part made so far
// wait until the rest is made.
void NotebookSession::drawInColumns(const ParallelLayout &columns, int book,
                                    QList<RichView::MarkBackground> &backgrounds,
                                    QList<RichView::MarkSign> &signs) const
{
    const VerseMap &map = VerseMap::forBook(book);
    const bool secondColumn = columns.slavonic() && columns.slavonic()->hasText();
    // The part of the text made so far ends here; once complete, the largest int lets every mark
    // pass the test below.
    const int made = columns.isComplete() ? std::numeric_limits<int>::max() : columns.madeTo();
    // A negative start means there is no cell to draw in, and an empty range draws nothing.
    const auto addBackground = [&](int from, int to, MarkKind kind) {
        if (from < 0 || to <= from)
            return;
        backgrounds.append({from, to, colourOf(kind)});
    };
    for (const Mark &mark : std::as_const(m_notebook.marks)) {
        int start = 0, end = 0;
        if (mark.book != book || mark.notFound || !markPositions(mark, map, start, end) || end >= made)
            continue;
        // As in currentRange, the last verse is that of the last character, since `end` is
        // exclusive.
        const int first = map.indexAt(start), last = map.indexAt(std::max(start, end - 1));
        if (first < 0 || last < first)
            continue;
        if (isColour(mark.kind)) {
            for (int i = first; i <= last; ++i) {
                const VerseSpan verse = map.at(i);
                // The part of the mark inside this verse. With verses at [100, 150), [150, 200)
                // and [200, 260), a mark on [110, 230) gives [110, 150), [150, 200) and [200,
                // 230); only the middle verse is covered whole, so only it is coloured in the
                // second column.
                const int from = std::max(start, verse.start), to = std::min(end, verse.end);
                if (from < to)
                    addBackground(columns.toParallel(from), columns.toParallel(to), mark.kind);
                if (secondColumn && start <= verse.start && end >= verse.end) {
                    const auto [cellStart, cellEnd] = columns.slavonicCellOf(i);
                    addBackground(cellStart, cellEnd, mark.kind);
                }
            }
        } else {
            const int i = map.find(mark.chapterFrom, mark.verseFrom);
            if (i < 0)
                continue;
            const RichView::MarkSign::Kind kind = mark.kind == MarkKind::Note ? RichView::MarkSign::Note
                                                                              : RichView::MarkSign::Bookmark;
            const QString tip = mark.kind == MarkKind::Note ? mark.note : QString();
            signs.append({columns.toParallel(map.at(i).start), kind, tip});
            // A verse may have no cell in the second column; its sign then stands in the Synodal
            // column alone.
            if (secondColumn)
                if (const int cell = columns.slavonicCellOf(i).first; cell >= 0)
                    signs.append({cell, kind, tip});
        }
    }
}

// The verse at the top of the view and the text size. The book is filled in only after the verse
// was found, so the callers test the book number to see whether there is a place.
NotebookPlace NotebookSession::currentPlace() const
{
    NotebookPlace place;
    if (!m_form || m_form->ShownBook() < 1 || m_form->r->textLength() == 0)
        return place;
    const int top = m_form->r->topPosition();
    int offset = 0;
    // An empty place is returned here, as anchorAt may already have written into this one.
    if (!anchorAt(VerseMap::forBook(m_form->ShownBook()), top, place.chapter, place.verse, offset))
        return {};
    place.book = m_form->ShownBook();
    place.zoom = m_form->r->zoomPercent();
    return place;
}

void NotebookSession::schedulePlace()
{
    // A running timer is not started again: restarting it at each scroll step would put the write
    // off until the reader stops, while this way it comes every PlaceDelayMs.
    if (!m_opening && m_file.isOpen() && !m_file.readOnly() && !m_placeTimer->isActive())
        m_placeTimer->start();
}

// Reached from the timer, from the closing of the form and from mayClose, so a pending timer is
// stopped first.
void NotebookSession::writePlace()
{
    m_placeTimer->stop();
    if (m_opening || !m_file.isOpen() || m_file.readOnly())
        return;
    const NotebookPlace place = currentPlace();
    // The same verse at the same text size costs no write.
    if (place.book < 1 || place == m_notebook.place)
        return;
    writeFile();
}

// A notebook without a file, or one opened read-only, goes to a file the reader chooses.
bool NotebookSession::save()
{
    if (m_file.isOpen() && !m_file.readOnly())
        return writeFile();
    return saveAs();
}

bool NotebookSession::saveAs()
{
    QString path = askFile ? askFile(true) : QString();
    if (path.isEmpty())
        return false;
    // The path may come from a replaced askFile, so the suffix is seen to here too: "заметки"
    // becomes "заметки.tarvel", while a suffix of the reader's own is kept.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".tarvel");
    // writeFile works on m_file, so the new path must be bound before the write; if that fails,
    // the notebook goes back to the file it had.
    const NotebookFile previous = m_file;
    m_file.bind(path);
    if (!writeFile()) {
        m_file = previous;
        return false;
    }
    // The marks are the same, but the file name shown from filePath() may be new.
    emit changed();
    return true;
}

// "Сохранить пометки в тетрадь?" for marks made without a file; false: "Отмена", or the
// save did not happen.
bool NotebookSession::askToSave()
{
    // A notebook without marks is let go without a question. m_unsaved is also set after a failed
    // write, so a notebook with a file may be asked about too.
    if (!m_unsaved || m_notebook.marks.isEmpty())
        return true;
    QMessageBox box(QMessageBox::Question, QStringLiteral("Тетрадь"), QStringLiteral("Сохранить пометки в тетрадь?"),
                    QMessageBox::NoButton, m_form);
    QPushButton *saveButton = box.addButton(QStringLiteral("Сохранить…"), QMessageBox::AcceptRole);
    QPushButton *discard = box.addButton(QStringLiteral("Не сохранять"), QMessageBox::DestructiveRole);
    QPushButton *cancel = box.addButton(QStringLiteral("Отмена"), QMessageBox::RejectRole);
    box.setDefaultButton(saveButton);
    // Escape and the closing of the box count as cancel, so marks are not lost by dismissing the
    // question.
    box.setEscapeButton(cancel);
    box.exec();
    if (box.clickedButton() == discard)
        return true;
    // If the reader cancels the choice of a file, or the write fails, this is false and the
    // closing or opening stops.
    if (box.clickedButton() == saveButton)
        return save();
    return false;
}

bool NotebookSession::mayClose()
{
    // The place first: this write can also bring pending marks into the file, and then no question
    // is needed.
    writePlace();
    return askToSave();
}

bool NotebookSession::openWithDialog()
{
    const QString path = askFile ? askFile(false) : QString();
    return !path.isEmpty() && open(path);
}

// Replaces the notebook by the one in the file. False leaves the present one in use, whether the
// reader cancelled or the file could not be opened.
bool NotebookSession::open(const QString &path)
{
    if (!askToSave())
        return false;
    // Read into locals, so a failure leaves the file and the marks in use untouched.
    NotebookFile file;
    NotebookRead read;
    QString error;
    if (!file.open(path, read, error)) {
        showMessage(QStringLiteral("Тетрадь «%1» не открыта: %2.").arg(fileName(path), error), true);
        return false;
    }
    // A pending write was meant for the place in the old notebook and must not run against the new
    // one.
    m_placeTimer->stop();
    m_file = file;
    m_notebook = std::move(read.notebook);
    m_unsaved = false;
    m_conflictTold = m_failureTold = false;
    // Checked against the text book by book, as they are needed: the book shown first.
    m_unchecked.fill(true);
    // The flags go by book number, which starts at 1; leaving entry 0 set would keep checkAllBooks
    // from ever seeing that nothing is left to check.
    m_unchecked[0] = false;
    // No later check reaches a mark whose book number is out of range, so it is marked as not
    // found now.
    for (Mark &mark : m_notebook.marks)
        if (mark.book < 1 || mark.book > BookCount)
            checkText(mark);
    // Back to the look and the font, then the place: the text size first, then the verse
    // at the top.
    m_opening = true;
    // Must run with m_opening set: look and font report their changes to keepSettings.
    applySettings();
    const NotebookPlace place = m_notebook.place;
    if (m_form && place.book >= 1 && place.book <= BookCount) {
        RichView *view = m_form->r;
        // The view offers only steps, so it is stepped to the kept size. The limits end the loops
        // when the file holds a size the view cannot reach.
        while (view->zoomPercent() < place.zoom && view->zoomPercent() < RichView::MaxZoomPercent)
            view->zoomIn();
        while (view->zoomPercent() > place.zoom && view->zoomPercent() > RichView::MinZoomPercent)
            view->zoomOut();
        int start = 0, end = 0;
        // If the kept verse is not in the text, the reader stays where he is, with the look, font
        // and size already applied.
        if (ReferencePositions({place.book, place.chapter, place.verse, place.chapter, place.verse}, start, end)) {
            try {
                m_form->OpenPlace(place.book, start, start);
            } catch (...) {
                // The book cannot be loaded: the notebook opens where the reader is.
            }
        }
    }
    // Cleared before the message below, so that moves of the reader are kept again from here on.
    m_opening = false;
    // Also checks the marks of the book now shown, as redraw calls checkBook.
    redraw();
    emit changed();
    // The notebook is open all the same and its marks are shown; the writing paths test
    // readOnly(), and save() asks for another file.
    if (!read.ok())
        showMessage(QStringLiteral("%1 «%2» открыт только для чтения: в него ничего не записывается.\n%3")
                        .arg(read.foreign ? QStringLiteral("Файл не похож на тетрадь Тарвеля. Файл")
                                          : QStringLiteral("Тетрадь повреждена. Файл"),
                             fileName(path), read.message()),
                    true);
    return true;
}

// Starts an empty notebook without a file, after the offer to save the old one. Look and font stay
// as shown, and writeFile records them when the notebook first gets a file.
void NotebookSession::newNotebook()
{
    if (!askToSave())
        return;
    m_placeTimer->stop();
    m_file.close();
    m_notebook = Notebook();
    // There are no marks left to compare with the text.
    m_unchecked.fill(false);
    m_unsaved = false;
    redraw();
    emit changed();
}

// Takes out the marks at the given indexes and returns them in their former order, ready for
// restoreMarks. The indexes may come unsorted, repeated or out of range.
QList<Mark> NotebookSession::removeMarks(QList<int> indexes)
{
    checkAllBooks();
    // From the highest down, so a removal does not shift the indexes still to come. Sorting also
    // puts repeats side by side for std::unique; with 4 given twice, the second removal would take
    // the neighbour that moved into its place.
    std::sort(indexes.begin(), indexes.end(), std::greater<>());
    indexes.erase(std::unique(indexes.begin(), indexes.end()), indexes.end());
    QList<Mark> removed;
    for (int i : indexes) {
        if (i < 0 || i >= m_notebook.marks.size())
            continue;
        // The walk goes downwards, so prepending gives the removed marks back in ascending order.
        removed.prepend(m_notebook.marks.takeAt(i));
    }
    if (!removed.isEmpty())
        marksChanged();
    return removed;
}

void NotebookSession::restoreMarks(const QList<Mark> &marks)
{
    if (marks.isEmpty())
        return;
    // The marks come back at the end of the list, not at the places they were taken from.
    m_notebook.marks.append(marks);
    marksChanged();
}

// Goes to the mark in the text and selects what it covers. An index or a mark that leads nowhere
// is passed over without a message.
void NotebookSession::openMark(int index)
{
    checkAllBooks();
    if (!m_form || index < 0 || index >= m_notebook.marks.size())
        return;
    const Mark &mark = m_notebook.marks[index];
    if (mark.book < 1 || mark.book > BookCount)
        return;
    const VerseMap &map = VerseMap::forBook(mark.book);
    int start = 0, end = 0;
    if (!markPositions(mark, map, start, end))
        return;
    // A bookmark is only a place, so the cursor is put at its start with nothing selected.
    if (mark.kind == MarkKind::Bookmark)
        end = start;
    m_form->OpenPlace(mark.book, start, end);
}

void NotebookSession::showMessage(const QString &text, bool warning)
{
    QMessageBox box(warning ? QMessageBox::Warning : QMessageBox::Information, QStringLiteral("Тетрадь"), text,
                    QMessageBox::Ok, m_form);
    box.exec();
}

// Sees the events of the form and of the text's viewport before they do: palette changes recolour
// the marks, and a dropped file is opened.
bool NotebookSession::eventFilter(QObject *watched, QEvent *event)
{
    // Only the form's own event counts, so one change of palette is not handled again for the
    // viewport. The event is not consumed; the form still gets it.
    if (watched == m_form
        && (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange))
        paletteChanged();
    // The path of a drag that carries exactly one local file, otherwise an empty string. The
    // suffix is not looked at; open() finds out what the file is.
    const auto notebookOf = [](const QMimeData *data) {
        if (!data || !data->hasUrls())
            return QString();
        const QList<QUrl> urls = data->urls();
        if (urls.size() != 1 || !urls.first().isLocalFile())
            return QString();
        return urls.first().toLocalFile();
    };
    if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
        // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both events.
        auto *drag = static_cast<QDragMoveEvent *>(event);
        if (!notebookOf(drag->mimeData()).isEmpty()) {
            drag->acceptProposedAction();
            return true;
        }
    } else if (event->type() == QEvent::Drop) {
        auto *drop = static_cast<QDropEvent *>(event);
        const QString path = notebookOf(drop->mimeData());
        if (!path.isEmpty()) {
            drop->acceptProposedAction();
            // Opened once the drop is over: the file's boxes are not shown inside the drag.
            QMetaObject::invokeMethod(
                this, [this, path] { open(path); }, Qt::QueuedConnection);
            return true;
        }
    }
    // Anything else, including drags of text or of several files, takes its usual course.
    return QObject::eventFilter(watched, event);
}
