// The rich text view: a read-only QTextEdit that shows one RtfReader document at a time
// and speaks of places in the text in cursor positions, which are also the indices of
// the document's raw text.
#include "RichView.h"

#include "Errors.h"
#include "ParallelLayout.h"
#include "RtfReader.h"
#include "SlavonicText.h"
#include "TextFinder.h"
#include "TextZoom.h"
#include "VerseMap.h"
#include "ZoomBadge.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QBuffer>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QToolTip>
#include <QPointer>
#include <QRawFont>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextTable>
#include <QTimer>
#include <QVarLengthArray>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {
// How long a place just shown waits before the paragraphs left out before it come back.
constexpr int RevealDelayMs = 50;
// The rows of the two columns made before a book is first shown; the rest follow soon after.
constexpr int ParallelFirstRows = 60;

// A character the user typed, as opposed to a navigation key or a shortcut.
bool isTypedCharacter(const QKeyEvent *event)
{
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Backspace)
        return true;
    const QString text = event->text();
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return c.isPrint(); });
}

// A book's document is thousands of small allocations, freed all at once when the next
// book replaces it. glibc keeps such freed pages resident, so without this the program
// would stay at the high-water mark of all the books shown so far, well above what the
// book on display needs. Runs once the load is over, when the program is idle.
void releaseFreedMemorySoon()
{
#ifdef __GLIBC__
    static bool pending = false;
    if (pending)
        return;
    pending = true;
    QTimer::singleShot(0, [] {
        pending = false;
        malloc_trim(0);
    });
#endif
}
} // namespace

RichView::RichView(QWidget *parent) : QTextEdit(parent)
{
    setReadOnly(true);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setTabChangesFocus(true);
    setUndoRedoEnabled(false);
    // A right press belongs to the owner's pop-up menu; the editor's own menu never opens.
    setContextMenuPolicy(Qt::NoContextMenu);
    m_zoomBadge = new ZoomBadge(viewport(), this);
    m_zoomTimer = new QTimer(this);
    m_zoomTimer->setSingleShot(true);
    m_zoomTimer->setInterval(0);
    connect(m_zoomTimer, &QTimer::timeout, this, &RichView::applyZoom);
    hideInactiveSelection();
    // The room above the text, left for a selection near the start of the text that a
    // window would cover, goes when the reader scrolls.
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        if (!m_placingSelection)
            setRoomAbove(0);
    });
    connect(this, &QTextEdit::textChanged, this, [this] { m_rawTextValid = false; });
    connect(this, &QTextEdit::selectionChanged, this, &RichView::updateSelectionShown);
    connect(qApp, &QApplication::focusChanged, this, &RichView::updateSelectionShown);
    qApp->installEventFilter(this);
    // In two columns a screen reader hears which one the caret is in.
    connect(this, &QTextEdit::cursorPositionChanged, this, &RichView::describeColumn);
    connect(this, &QTextEdit::cursorPositionChanged, this, &RichView::keepCaretParagraphShaped);
    m_parallelBuild = new QTimer(this);
    m_parallelBuild->setInterval(0);
    m_parallelBuild->setSingleShot(true);
    connect(m_parallelBuild, &QTimer::timeout, this, [this] {
        if (m_parallel)
            m_parallel->finish();
    });
    m_letGo = new QTimer(this);
    m_letGo->setSingleShot(true);
    connect(m_letGo, &QTimer::timeout, this, [this] { hold(false); });
    m_reveal = new QTimer(this);
    m_reveal->setSingleShot(true);
    connect(m_reveal, &QTimer::timeout, this, [this] { revealStep(); });
}

RichView::~RichView() = default;

void RichView::hideInactiveSelection()
{
    // As a rich edit control does, the view draws its selection only while it has the
    // focus. The editor draws the selection of a view without the focus in the inactive
    // colours; with no brushes there, it draws nothing and the text stays as it is. The
    // palette is set once: a palette set anew on every change of focus would be a new
    // palette each time, and the style would cache its pixmaps afresh for each.
    QPalette p = palette();
    if (p.brush(QPalette::Inactive, QPalette::Highlight).style() == Qt::NoBrush
        && p.brush(QPalette::Inactive, QPalette::HighlightedText).style() == Qt::NoBrush)
        return;
    p.setBrush(QPalette::Inactive, QPalette::Highlight, QBrush());
    p.setBrush(QPalette::Inactive, QPalette::HighlightedText, QBrush());
    m_settingPalette = true;
    setPalette(p);
    m_settingPalette = false;
    // The scroll bars keep the colours they were made with.
    for (QScrollBar *bar : {horizontalScrollBar(), verticalScrollBar()})
        bar->setPalette(QApplication::palette(bar));
}

bool RichView::shownForAnotherWindow() const
{
    // While another window of the program is open beside the view's own and that one is
    // not active (the find dialog after a hit, where the window system does not let the
    // main window be activated; a search window), a hit in the view must still be seen.
    if (hasFocus() || window()->isActiveWindow())
        return false;
    const QWidgetList windows = QApplication::topLevelWidgets();
    return std::any_of(windows.begin(), windows.end(), [this](const QWidget *other) {
        return other != window() && other->isVisible() && !other->isMinimized() && isOtherWindow(other);
    });
}

bool RichView::isOtherWindow(const QWidget *widget)
{
    // Windows and dialogs; tooltips, menus and the like come and go over everything.
    return widget->isWindow() && (widget->windowType() == Qt::Window || widget->windowType() == Qt::Dialog);
}

bool RichView::eventFilter(QObject *watched, QEvent *event)
{
    // A window of the program shown or hidden (not a tooltip or a menu); once hidden, it
    // covers nothing.
    if ((event->type() == QEvent::Show || event->type() == QEvent::Hide) && watched->isWidgetType()
        && watched != window() && isOtherWindow(static_cast<QWidget *>(watched))) {
        updateSelectionShown();
        if (event->type() == QEvent::Hide)
            setRoomAbove(0);
    }
    return QTextEdit::eventFilter(watched, event);
}

void RichView::updateSelectionShown()
{
    const bool shown = textCursor().hasSelection() && shownForAnotherWindow();
    if (!shown && !m_selectionDrawnForOther)
        return;
    m_selectionDrawnForOther = shown;
    applyExtraSelections();
}

void RichView::visibleText(int &first, int &last) const
{
    const QAbstractTextDocumentLayout *layout = document()->documentLayout();
    const QScrollBar *h = horizontalScrollBar();
    const QPointF offset(isRightToLeft() ? h->maximum() - h->value() : h->value(), verticalScrollBar()->value());
    if (m_parallel) {
        // The columns' cells: the positions cursorForPosition() gives for the corners,
        // without the cursors (a cursor placed at a position measures its line).
        first = std::max(0, layout->hitTest(offset, Qt::FuzzyHit));
        last = std::max(0, layout->hitTest(QPointF(viewport()->width(), viewport()->height()) + offset, Qt::FuzzyHit));
        return;
    }
    // The paragraphs on screen, whole, from those of the paint before: found by their
    // places alone, nothing of their text is measured. The layout runs from the start, so
    // every paragraph before one laid out is laid out too; one not laid out is not shown.
    const qreal top = offset.y(), bottom = top + viewport()->height();
    const auto laidOut = [](const QTextBlock &b) {
        return !b.isVisible() || (b.layout() && b.layout()->lineCount() > 0);  // the first ones left out
    };
    QTextBlock block = document()->findBlockByNumber(m_firstShownBlock);
    if (!block.isValid())
        block = document()->begin();
    while (block.previous().isValid() && (!laidOut(block) || layout->blockBoundingRect(block).top() > top))
        block = block.previous();
    while (block.next().isValid() && laidOut(block.next()) && layout->blockBoundingRect(block).bottom() <= top)
        block = block.next();
    m_firstShownBlock = block.blockNumber();
    first = block.position();
    while (block.next().isValid() && laidOut(block.next()) && layout->blockBoundingRect(block.next()).top() < bottom)
        block = block.next();
    last = block.position() + block.length() - 1;
}

void RichView::applyExtraSelections()
{
    // The selection drawn for another window goes as an extra selection in the colours of
    // the focused view (only the editor's own selection is hidden by the palette). The
    // marks' backgrounds are painted under the text by paintEvent, not given to the view:
    // it would draw the text of each one a second time.
    QList<ExtraSelection> extra;
    if (m_selectionDrawnForOther) {
        ExtraSelection selection;
        selection.cursor = textCursor();
        selection.format.setBackground(palette().brush(QPalette::Active, QPalette::Highlight));
        selection.format.setForeground(palette().brush(QPalette::Active, QPalette::HighlightedText));
        extra.append(selection);
    }
    setExtraSelections(extra);
}

void RichView::setMarks(QList<MarkBackground> backgrounds, QList<MarkSign> signs)
{
    std::stable_sort(signs.begin(), signs.end(),
                     [](const MarkSign &a, const MarkSign &b) { return a.position < b.position; });
    const bool hadMarks = !m_markSigns.isEmpty() || !m_markSpans.isEmpty();
    // In text order; they never overlap, so their ends are in order too.
    std::stable_sort(backgrounds.begin(), backgrounds.end(),
                     [](const MarkBackground &a, const MarkBackground &b) { return a.start < b.start; });
    m_markSpans = std::move(backgrounds);
    m_markBackgrounds.clear();
    m_markBackgroundsMade = m_markSpans.isEmpty();
    m_markSigns = std::move(signs);
    if (hadMarks || !m_markSigns.isEmpty() || !m_markSpans.isEmpty())
        viewport()->update();
}

void RichView::setMarks(const QList<ExtraSelection> &backgrounds, QList<MarkSign> signs)
{
    QList<MarkBackground> spans;
    spans.reserve(backgrounds.size());
    for (const ExtraSelection &selection : backgrounds)
        spans.append({selection.cursor.selectionStart(), selection.cursor.selectionEnd(),
                      selection.format.background().color()});
    setMarks(std::move(spans), std::move(signs));
}

const QList<QTextEdit::ExtraSelection> &RichView::markBackgrounds() const
{
    if (!m_markBackgroundsMade) {
        m_markBackgroundsMade = true;
        for (const MarkBackground &span : m_markSpans) {
            ExtraSelection selection;
            selection.cursor = QTextCursor(document());
            selection.cursor.setPosition(span.start);
            selection.cursor.setPosition(span.end, QTextCursor::KeepAnchor);
            selection.format.setBackground(span.colour);
            m_markBackgrounds.append(selection);
        }
    }
    return m_markBackgrounds;
}

namespace {
// Whether the caret at a line's start stands at the line's own x: in left-aligned
// left-to-right text nothing moves the line's text from there.
bool startsAtLineX(const QTextLayout *layout)
{
    const QTextOption &option = layout->textOption();
    return option.textDirection() == Qt::LeftToRight
           && !(option.alignment() & (Qt::AlignRight | Qt::AlignHCenter | Qt::AlignJustify));
}

// Where the caret would stand at `from` and at `to` of one line (positions in the block,
// from < to, both within the line), as QTextLine::cursorToX() puts it, taken from the
// line's glyph runs instead: cursorToX() first builds the whole paragraph's character
// attributes (grapheme and line breaks), which drawing the text never needs. The runs of
// the characters asked for, in one call (each call walks the line's items from its start),
// span exactly their advances, from the first character's left edge to the last one's
// right edge (several runs where fonts change within them). Spaces at the end of a line
// are never drawn and have no run: each adds the advance of a space in the font of the
// line's last character (a line break ends a line as a character of its own). Where the
// runs cannot say exactly (no run, a split ligature or right-to-left text, a combining
// mark or a tab at an end, other white space at the line's end), the answer is false and
// the caller asks cursorToX().
bool spanX(const QTextLayout *layout, const QString &text, const QTextLine &line, int from, int to, qreal &left,
           qreal &right)
{
    const int lineEnd = line.textStart() + line.textLength();
    int drawnEnd = lineEnd;
    while (drawnEnd > line.textStart() && text.at(drawnEnd - 1).isSpace()
           && text.at(drawnEnd - 1) != QChar::LineSeparator) {
        if (text.at(drawnEnd - 1) != QLatin1Char(' '))
            return false;
        --drawnEnd;
    }
    const auto plain = [&](int p) {
        if (p >= text.size())
            return true;
        const QChar c = text.at(p);
        return !c.isMark() && !c.isSurrogate() && c != QLatin1Char('\t') && c != QChar::ObjectReplacementCharacter;
    };
    const int last = std::min(to, drawnEnd);  // the end of the characters drawn
    if (from >= drawnEnd || !plain(from) || !plain(last) || !plain(last - 1))
        return false;
    const QList<QGlyphRun> runs = line.glyphRuns(from, last - from);
    if (runs.isEmpty())
        return false;
    qreal runsLeft = std::numeric_limits<qreal>::max();
    right = std::numeric_limits<qreal>::lowest();
    for (const QGlyphRun &run : runs) {
        if (run.flags() & (QGlyphRun::SplitLigature | QGlyphRun::RightToLeft))
            return false;
        const QRectF r = run.boundingRect();
        runsLeft = std::min(runsLeft, r.left());
        right = std::max(right, r.right());
    }
    // A line of left-aligned text starts at the line's own x.
    left = from == line.textStart() && startsAtLineX(layout) ? line.x() : runsLeft;
    if (to > drawnEnd) {
        const QRawFont font = runs.constLast().rawFont();
        const QList<quint32> space = font.glyphIndexesForString(QStringLiteral(" "));
        if (space.size() != 1)
            return false;
        const QList<QPointF> advance = font.advancesForGlyphIndexes(space);
        if (advance.size() != 1)
            return false;
        right += advance.first().x() * (to - drawnEnd);
    }
    // As cursorToX(): a wrapped line's spaces stop at the line's width.
    if (layout->textOption().wrapMode() != QTextOption::NoWrap) {
        const qreal edge = line.x() + line.width();
        left = std::min(left, edge);
        right = std::min(right, edge);
    }
    return true;
}
}  // namespace

void RichView::see(ShownBlock &seen, const QTextBlock &block) const
{
    if (block.blockNumber() == seen.number)
        return;
    seen.number = block.blockNumber();
    seen.at = document()->documentLayout()->blockBoundingRect(block).topLeft();
    seen.text.clear();
}

QRect RichView::caretRect(const QTextBlock &block, const ShownBlock &seen, const QTextLine &line, int position) const
{
    // What cursorRect() measures, without a cursor: a cursor placed at a position measures
    // its line there and then, and the paint would measure it again.
    qreal x = 0, right = 0;
    const int at = position - block.position();
    if (at == line.textStart() && startsAtLineX(block.layout()))
        x = line.x();
    else if (at >= line.textStart() + line.textLength()
             || !spanX(block.layout(), seen.text, line, at, at + 1, x, right))
        x = line.cursorToX(at);
    const QRectF caret(seen.at.x() + x, seen.at.y() + line.y(), cursorWidth(), line.height());
    return caret.toRect().translated(-scrollOffset());
}

QPoint RichView::scrollOffset() const
{
    const QScrollBar *h = horizontalScrollBar();
    return QPoint(isRightToLeft() ? h->maximum() - h->value() : h->value(), verticalScrollBar()->value());
}

namespace {
// The line of a laid-out block holding a position of it (counted from the block's start),
// found by the lines' starts alone: nothing of the block is shaped for it.
QTextLine lineAt(const QTextLayout *layout, int position)
{
    int low = 0, high = layout->lineCount() - 1;
    if (high < 0)
        return {};
    while (low < high) {
        const int middle = (low + high + 1) / 2;
        if (layout->lineAt(middle).textStart() <= position)
            low = middle;
        else
            high = middle - 1;
    }
    return layout->lineAt(low);
}
}  // namespace

QRect RichView::signRect(int index, const QRect &caret) const
{
    const MarkSign &sign = m_markSigns[index];
    // A narrow flag before the number, as tall as half the line; a bookmark and a note on
    // one verse stand side by side.
    const int h = std::max(6, caret.height() * 3 / 5);
    const int w = std::max(4, h * 9 / 20);
    int x = caret.left() - w - 1;
    if (sign.kind == MarkSign::Note && index > 0 && m_markSigns[index - 1].position == sign.position)
        x -= w + 1;
    return QRect(std::max(0, x), caret.top(), w, h);
}

QRect RichView::markSignRect(int index) const
{
    if (index < 0 || index >= m_markSigns.size())
        return {};
    const MarkSign &sign = m_markSigns[index];
    if (sign.position < 0 || sign.position >= document()->characterCount())
        return {};
    QTextCursor at(document());
    at.setPosition(sign.position);
    return signRect(index, cursorRect(at));
}

// Fills [start, end) of the text line by line, in viewport coordinates; only the lines that
// meet the clip are measured, found from the line holding `start`.
void RichView::paintBackground(QPainter &painter, int start, int end, const QColor &colour, const QRect &clip,
                               ShownBlock &seen) const
{
    const QPoint scrolled = scrollOffset();
    for (QTextBlock block = document()->findBlock(start); block.isValid() && block.position() < end;
         block = block.next()) {
        QTextLayout *layout = block.layout();
        if (!block.isVisible() || !layout)
            continue;
        const int at = block.position();
        see(seen, block);
        const QPointF blockAt = seen.at;
        if (blockAt.y() - scrolled.y() > clip.bottom() + 1)
            break;
        const QString &text = seen.textOf(block);
        const QTextLine firstLine = lineAt(layout, std::max(start - at, 0));
        for (int l = firstLine.isValid() ? firstLine.lineNumber() : 0; l < layout->lineCount(); ++l) {
            const QTextLine line = layout->lineAt(l);
            if (at + line.textStart() >= end)
                break;
            const int from = std::max(start, at + line.textStart());
            const int to = std::min(end, at + line.textStart() + line.textLength());
            const qreal y = blockAt.y() + line.y() - scrolled.y();
            if (y > clip.bottom() + 1)
                break;
            if (from >= to || y + line.height() < clip.top() - 1)
                continue;
            // Where the caret would stand at `from` (cursorRect()), and the width to `to`.
            qreal x = 0, right = 0;
            if (!spanX(layout, text, line, from - at, to - at, x, right)) {
                x = line.cursorToX(from - at);
                right = line.cursorToX(to - at);
            }
            const QRect origin = QRectF(blockAt.x() + x, blockAt.y() + line.y(), cursorWidth(), line.height())
                                     .toRect()
                                     .translated(-scrolled);
            const qreal width = right - x;
            painter.fillRect(QRectF(origin.left(), origin.top(), width, line.height()), colour);
        }
    }
}

void RichView::paintWithMarks(QPaintEvent *event)
{
    if (m_markSpans.isEmpty() && m_markSigns.isEmpty()) {
        QTextEdit::paintEvent(event);
        return;
    }
    // Everything of the marks is measured before the text is drawn: the lines measured are
    // then shaped already when the text is drawn, and the drawing lets go of them after.
    const QRect clip = event->rect();
    int first = 0, last = 0;
    visibleText(first, last);
    if (!m_markSpans.isEmpty()) {
        // Under the text: the viewport's background is filled already, and the document
        // paints none of its own over it.
        QPainter under(viewport());
        under.setClipRect(clip);
        auto from = std::lower_bound(m_markSpans.begin(), m_markSpans.end(), first,
                                     [](const MarkBackground &s, int p) { return s.end < p; });
        ShownBlock seen;
        for (auto i = from; i != m_markSpans.end() && i->start <= last; ++i)
            paintBackground(under, i->start, i->end, i->colour, clip, seen);
    }
    // Only the signs of the text on screen, found by position, from the top edge's.
    QVarLengthArray<std::pair<QRect, MarkSign::Kind>, 32> signs;
    if (!m_markSigns.isEmpty()) {
        auto from = std::lower_bound(m_markSigns.begin(), m_markSigns.end(), first,
                                     [](const MarkSign &s, int p) { return s.position < p; });
        // A sign of the line at the top edge may stand before its position there.
        if (from != m_markSigns.begin())
            --from;
        const int dy = verticalScrollBar()->value();
        const int length = textLength();
        ShownBlock seen;  // the block of the sign before
        for (auto i = from; i != m_markSigns.end() && i->position <= last; ++i) {
            if (i->position < 0 || i->position > length)
                continue;
            const QTextBlock block = document()->findBlock(i->position);
            if (!block.isValid() || !block.isVisible() || !block.layout())
                continue;
            const QTextLine line = lineAt(block.layout(), i->position - block.position());
            if (!line.isValid())
                continue;
            see(seen, block);
            const qreal top = seen.at.y() - dy + line.y();
            if (top > clip.bottom() + 1 || top + line.height() < clip.top() - 1)
                continue;
            seen.textOf(block);
            const QRect rect = signRect(int(i - m_markSigns.begin()), caretRect(block, seen, line, i->position));
            if (!rect.isEmpty() && clip.intersects(rect))
                signs.append({rect, i->kind});
        }
    }
    QTextEdit::paintEvent(event);
    if (signs.isEmpty())
        return;
    QPainter painter(viewport());
    painter.setRenderHint(QPainter::Antialiasing);
    for (const auto &[rect, kind] : signs) {
        if (kind == MarkSign::Bookmark) {
            // A ribbon with a notch at its foot.
            QPolygon ribbon;
            ribbon << rect.topLeft() << rect.topRight() + QPoint(1, 0) << rect.bottomRight() + QPoint(1, 1)
                   << QPoint(rect.center().x(), rect.bottom() - rect.width() / 2) << rect.bottomLeft() + QPoint(0, 1);
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(0xB2, 0x22, 0x22));
            painter.drawPolygon(ribbon);
        } else {
            painter.setPen(QPen(QColor(0x2B, 0x5C, 0x9E), 1));
            painter.setBrush(QColor(0xDD, 0xE8, 0xF6));
            painter.drawRect(rect.adjusted(0, 0, 0, -1));
            painter.drawLine(rect.left() + 1, rect.top() + rect.height() / 3, rect.right() - 1,
                             rect.top() + rect.height() / 3);
            painter.drawLine(rect.left() + 1, rect.top() + 2 * rect.height() / 3, rect.right() - 1,
                             rect.top() + 2 * rect.height() / 3);
        }
    }
}

bool RichView::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::ToolTip && !m_markSigns.isEmpty()) {
        const auto *help = static_cast<QHelpEvent *>(event);
        const int here = cursorForPosition(help->pos()).position();
        // The signs near the pointer's text, and the note whose sign it is over.
        auto from = std::lower_bound(m_markSigns.begin(), m_markSigns.end(), here - 400,
                                     [](const MarkSign &s, int p) { return s.position < p; });
        for (auto i = from; i != m_markSigns.end() && i->position <= here + 400; ++i) {
            if (i->tip.isEmpty())
                continue;
            if (markSignRect(int(i - m_markSigns.begin())).adjusted(-3, -3, 3, 3).contains(help->pos())) {
                QToolTip::showText(help->globalPos(), i->tip, viewport());
                return true;
            }
        }
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    return QTextEdit::viewportEvent(event);
}

bool RichView::isSelectionDrawn() const
{
    return textCursor().hasSelection() && (hasFocus() || m_selectionDrawnForOther);
}

void RichView::focusInEvent(QFocusEvent *event)
{
    QTextEdit::focusInEvent(event);
    if (m_letGo->isActive())
        hold(false);
    updateSelectionShown();
}

void RichView::focusOutEvent(QFocusEvent *event)
{
    QTextEdit::focusOutEvent(event);
    updateSelectionShown();
}

void RichView::changeEvent(QEvent *event)
{
    QTextEdit::changeEvent(event);
    if (event->type() == QEvent::ReadOnlyChange && isReadOnly()) {
        // setReadOnly (the window design sets it too) leaves only mouse selection; the
        // caret and keyboard selection must stay.
        setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    } else if (event->type() == QEvent::PaletteChange && !m_settingPalette) {
        // Another palette (a design's, the desktop's): its inactive selection hidden again.
        hideInactiveSelection();
    }
}

void RichView::loadFromStream(QIODevice &stream)
{
    loadFromStream(stream, 0);
}

void RichView::loadFromStream(QIODevice &stream, int book)
{
    if (!stream.isReadable())
        throw StreamLoadError();
    revealAll();
    std::unique_ptr<QTextDocument> doc;
    if (auto *buffer = qobject_cast<QBuffer *>(&stream)) {
        // A buffer (a book's stream among them) is read in place, without a copy.
        const QByteArray &data = buffer->data();
        const qsizetype from = qBound<qint64>(0, buffer->pos(), qint64(data.size()));
        doc = RtfReader::read(QByteArrayView(data).sliced(from));
        buffer->seek(data.size());
    } else {
        doc = RtfReader::read(stream.readAll());
    }
    std::unique_ptr<ParallelLayout> parallel;
    if (m_parallelWanted && book > 0) {
        // The Synodal document is the source of its column, kept until the two columns are
        // made. The first chapters are shown at once, the rest is made once they have been
        // painted (or when a place past them is asked for); in the reader's text size, which
        // the parts made later copy.
        if (m_targetZoomStep != 0)
            TextZoom::scaleDocument(*doc, zoomPercent());
        parallel = std::make_unique<ParallelLayout>();
        doc = parallel->start(std::move(doc), VerseMap::forBook(book), SlavonicText::forBook(book), ParallelFirstRows);
    }
    m_parallelBuild->stop();
    // Told once control is back in the event loop: those who draw on the text make cursors
    // in it, which lay it out down to them, and the rest may be made in the middle of going
    // to a place, before the paragraphs above it are left out of the layout.
    if (parallel)
        parallel->whenComplete = [this] {
            QMetaObject::invokeMethod(
                this, [this] { emit columnsCompleted(); }, Qt::QueuedConnection);
        };
    m_parallel = std::move(parallel);
    adoptDocument(std::move(doc));
    describeColumn();
}

void RichView::describeColumn()
{
    QString column;
    if (m_parallel)
        column = m_parallel->columnAt(textCursor().position()) == ParallelLayout::SlavonicColumn
                     ? QStringLiteral("Церковнославянский текст")
                     : QStringLiteral("Синодальный перевод");
    if (column != accessibleDescription())
        setAccessibleDescription(column);
}

void RichView::keepCaretParagraphShaped()
{
    // The paragraph with the caret keeps its shaped text from one paint to the next. Qt's
    // layout drops a paragraph's shaped text after each drawing, and drawing the caret then
    // takes the whole paragraph apart again (a chapter, or a psalm) to find the caret's
    // place: every move of the caret and every blink paid for it. The paragraph the caret
    // leaves drops its shaped text at its next drawing, as every other paragraph does.
    const QTextBlock block = textCursor().block();
    QTextDocument *doc = document();
    if (doc == m_shapedIn && block.blockNumber() == m_shapedBlock)
        return;
    if (m_shapedIn == doc && m_shapedBlock >= 0) {
        const QTextBlock left = doc->findBlockByNumber(m_shapedBlock);
        if (left.isValid() && left.layout())
            left.layout()->setCacheEnabled(false);
    }
    m_shapedIn = doc;
    m_shapedBlock = block.isValid() && block.layout() ? block.blockNumber() : -1;
    if (m_shapedBlock >= 0)
        block.layout()->setCacheEnabled(true);
}

void RichView::adoptDocument(std::unique_ptr<QTextDocument> doc)
{
    // The text size the reader chose holds for every book; the document gets it before it
    // is laid out at all.
    if (m_targetZoomStep != 0 || !m_readingFamily.isEmpty() || m_readingPointSize > 0)
        TextZoom::scaleDocument(*doc, textFactor(m_targetZoomStep), m_readingFamily);
    m_zoomStep = m_targetZoomStep;
    m_zoomTimer->stop();
    if (!doc->isLayoutEnabled())
        doc->setLayoutEnabled(true);
    doc->setUndoRedoEnabled(false);
    doc->setParent(this);
    const QPointer<QTextDocument> old = document();
    // The view lays the new document out lazily, as far as it paints; nothing here may
    // ask for the whole document's size. setDocument makes the layout, sets the text
    // option and then the page width, and each of these starts the layout afresh, at
    // least the whole first paragraph (a whole book, in the Gospels). With no page size
    // the first two return at once and only the page width lays out.
    doc->setPageSize(QSizeF(0, 0));
    // The marks belong to the old document.
    m_markSpans.clear();
    m_markBackgrounds.clear();
    m_markBackgroundsMade = true;
    m_markSigns.clear();
    m_firstShownBlock = 0;
    m_selectionDrawnForOther = false;
    setExtraSelections({});
    setDocument(doc.release());
    if (old && old->parent() == this) {
        delete old;
        releaseFreedMemorySoon();
    }
    m_rawText.clear();
    m_rawTextValid = false;
    setRoomAbove(0);
    horizontalScrollBar()->setValue(0);
    verticalScrollBar()->setValue(0);
    emit documentReplaced();
}

int RichView::selStart() const
{
    if (m_parallel)
        return m_parallel->toSynodal(shownSelection().first);
    return textCursor().selectionStart();
}

std::pair<int, int> RichView::shownSelection() const
{
    const QTextCursor c = textCursor();
    if (c.hasComplexSelection() && c.currentTable()) {
        // Over rows of one column the selection is one of table cells: the cells whole.
        int firstRow, rows, firstColumn, columns;
        c.selectedTableCells(&firstRow, &rows, &firstColumn, &columns);
        QTextTable *table = c.currentTable();
        return {table->cellAt(firstRow, firstColumn).firstPosition(),
                table->cellAt(firstRow + rows - 1, firstColumn + columns - 1).lastPosition()};
    }
    return {c.selectionStart(), c.selectionEnd()};
}

void RichView::selectShown(int from, int to)
{
    revealAll();
    QTextCursor c = textCursor();
    c.setPosition(from);
    c.setPosition(to, QTextCursor::KeepAnchor);
    setTextCursor(c);
    keepSelectionClearOfOtherWindows();
}

int RichView::shownPosition(int position) const
{
    return m_parallel ? m_parallel->toParallel(position) : position;
}

int RichView::topPosition() const
{
    const int top = cursorForPosition(QPoint(0, 0)).position();
    return m_parallel ? m_parallel->toSynodal(top) : top;
}

void RichView::setSelStart(int position)
{
    revealAll();
    QTextCursor c = textCursor();
    c.setPosition(shownPosition(qBound(0, position, textLength())));
    setCursorKeepingScroll(c);
}

void RichView::setCursorKeepingScroll(const QTextCursor &cursor)
{
    // setTextCursor scrolls the caret into view; the scroll bars put the view back before
    // anything is painted.
    const int h = horizontalScrollBar()->value();
    const int v = verticalScrollBar()->value();
    setTextCursor(cursor);
    horizontalScrollBar()->setValue(h);
    verticalScrollBar()->setValue(v);
}

int RichView::selLength() const
{
    const QTextCursor c = textCursor();
    if (m_parallel)
        return std::max(0, m_parallel->toSynodal(shownSelection().second, true) - selStart());
    return c.selectionEnd() - c.selectionStart();
}

void RichView::setSelLength(int count)
{
    revealAll();
    const int start = selStart();
    QTextCursor c = textCursor();
    const int end = int(qBound<qint64>(0, qint64(start) + count, qint64(textLength())));
    c.setPosition(shownPosition(start));
    c.setPosition(shownPosition(end), QTextCursor::KeepAnchor);
    setTextCursor(c);  // scrolls the caret, at the far end, into view
    keepSelectionClearOfOtherWindows();
}

QList<QRect> RichView::coveringWindows() const
{
    // Where other windows stand is known to the program on X11 and Windows, not on
    // Wayland, where a window's place is the compositor's alone.
    QList<QRect> covering;
    if (QGuiApplication::platformName().startsWith(u"wayland"))
        return covering;
    const QRect shown(mapToGlobal(viewport()->geometry().topLeft()), viewport()->geometry().size());
    for (const QWidget *other : QApplication::topLevelWidgets()) {
        if (other == window() || !other->isVisible() || other->isMinimized() || !isOtherWindow(other))
            continue;
        const QRect frame = other->frameGeometry().intersected(shown);
        if (!frame.isEmpty())
            covering << frame.translated(-shown.topLeft());
    }
    return covering;
}

void RichView::keepSelectionClearOfOtherWindows()
{
    const QTextCursor selection = textCursor();
    if (!selection.hasSelection() && m_roomAbove == 0)
        return;
    const QList<QRect> covering = coveringWindows();
    if (covering.isEmpty() && m_roomAbove == 0)
        return;

    // The selection's lines, as the view shows them now.
    QTextCursor end = selection;
    end.setPosition(selection.selectionStart());
    QRect hit = cursorRect(end);
    end.setPosition(selection.selectionEnd());
    hit = hit.united(cursorRect(end));
    if (hit.height() > cursorRect(end).height()) {  // over more than one line
        hit.setLeft(0);
        hit.setRight(viewport()->width() - 1);
    }
    const int height = viewport()->height() + m_roomAbove;  // the room counts as the view's
    hit.translate(0, m_roomAbove);

    // The bands of the view that no window covers where the selection is.
    QList<std::pair<int, int>> covered;  // top, bottom (exclusive)
    for (const QRect &window : covering)
        if (window.left() <= hit.right() && window.right() >= hit.left())
            covered.append({window.top() + m_roomAbove, window.bottom() + 1 + m_roomAbove});
    std::sort(covered.begin(), covered.end());
    QList<std::pair<int, int>> free;
    int from = 0;
    for (const auto &[top, bottom] : covered) {
        if (top > from)
            free.append({from, top});
        from = std::max(from, bottom);
    }
    if (from < height)
        free.append({from, height});

    // The smallest move that puts the selection wholly into a free band. The view may go
    // past the start of the text by leaving room above it, never past its end.
    const int value = verticalScrollBar()->value() - m_roomAbove;  // negative: the room
    const int maximum = verticalScrollBar()->maximum();
    std::optional<int> best;
    for (const auto &[top, bottom] : free) {
        if (bottom - top < hit.height())
            continue;
        const int target = std::clamp(hit.top(), top, bottom - hit.height());
        const int moved = std::min(value + hit.top() - target, maximum);
        if (hit.top() - (moved - value) < top)
            continue;  // the end of the text comes first
        if (!best || std::abs(moved - value) < std::abs(*best - value))
            best = moved;
    }
    if (!best)
        best = std::max(value, 0);  // no room anywhere: as the view would show it anyway
    m_placingSelection = true;
    setRoomAbove(std::max(0, -*best));
    verticalScrollBar()->setValue(std::max(0, *best));
    m_placingSelection = false;
}

void RichView::setRoomAbove(int room)
{
    if (room == m_roomAbove)
        return;
    m_roomAbove = room;
    // The room is drawn as the empty page; the text keeps its width, so nothing is laid
    // out anew.
    setViewportMargins(0, room, 0, 0);
}

void RichView::hold(bool held)
{
    m_letGo->stop();
    if (held == m_held)
        return;
    m_held = held;
    // Held, a part of the text area that another window uncovers (the window
    // "Перейти к месту" closing) keeps the pixels it had: no background is filled in and
    // nothing painted over them. Let go, the whole text area is painted anew.
    if (held)
        m_opaqueBeforeHeld = viewport()->testAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent, held || m_opaqueBeforeHeld);
    viewport()->setUpdatesEnabled(!held);
}

void RichView::letGoWhenFocused(int waitMs)
{
    if (!m_held)
        return;
    if (waitMs <= 0 || (window()->isActiveWindow() && hasFocus())) {
        hold(false);
        return;
    }
    m_letGo->start(waitMs);
}

void RichView::paintEvent(QPaintEvent *event)
{
    if (m_held)
        return;
    paintWithMarks(event);
    // The rest of the two columns is made once their start has been painted.
    if (m_parallel && !m_parallel->isComplete() && !m_parallelBuild->isActive())
        m_parallelBuild->start(RevealDelayMs);
}

void RichView::scrollContentsBy(int dx, int dy)
{
    // Scrolling moves the pixels shown, and paints what it uncovers (the zoom badge, a child
    // of the text area, lets it scroll even with its updates off).
    if (!m_held)
        QTextEdit::scrollContentsBy(dx, dy);
}

void RichView::showPlace(int anchor, int start, int end, int margin)
{
    revealAll();
    QTextDocument *doc = document();
    int length = textLength();
    anchor = qBound(0, anchor, length);
    if (m_parallel) {
        // Positions of the Synodal text, shown in its column; the two columns are laid out
        // whole up to the place.
        anchor = m_parallel->toParallel(anchor);
        const int from = qBound(0, start, length), to = qBound(0, std::max(start, end), length);
        start = m_parallel->toParallel(from);
        end = m_parallel->toParallel(to);
        length = doc->characterCount() - 1;
    }
    const QTextBlock first = doc->findBlock(anchor);
    // A cursor put into a paragraph lays the text out down to it: none is made there before
    // the paragraphs above are left out.
    const auto anchorCursor = [doc, anchor] {
        QTextCursor at(doc);
        at.setPosition(anchor);
        return at;
    };
    // Laid out in order: when the anchor's paragraph has its lines, so has all before it.
    if (first.isValid() && first.blockNumber() > 0 && first.layout() && first.layout()->lineCount() == 0) {
        // The paragraphs just above the place stay, as far as the view shows them above it:
        // the place is painted once as it stays, and what comes back is out of sight.
        constexpr int KeptCharacters = 1000;
        QTextBlock kept = first;
        for (int round = 1; kept.blockNumber() > 0; ++round) {
            for (int characters = 0; kept.blockNumber() > 0 && characters < round * KeptCharacters;)
                characters += (kept = kept.previous()).length();
            kept = rowStart(kept);
        for (QTextBlock block = doc->begin(); block.isValid() && block != first; block = block.next())
                block.setVisible(block.blockNumber() >= kept.blockNumber());
        // The whole text is marked: a change marked before the place alone leaves the
        // paragraphs after it, not laid out yet, without their lines for good.
        doc->markContentsDirty(0, doc->characterCount());
            const qreal above = cursorRect(anchorCursor()).top() + verticalScrollBar()->value()
                                - doc->documentLayout()->blockBoundingRect(kept).top();
            if (above >= margin)
                break;
        }
        m_hiddenBlocks = kept.blockNumber();
        m_hiddenIn = doc;
        m_revealRemainder = 0;
        // The place is painted first; then the rest comes back, a step per turn of the loop.
        if (m_hiddenBlocks > 0)
        m_reveal->start(RevealDelayMs);
    }
    QTextCursor c(doc);
    c.setPosition(qBound(0, start, length));
    c.setPosition(qBound(0, std::max(start, end), length), QTextCursor::KeepAnchor);
    setTextCursor(c);
    verticalScrollBar()->setValue(verticalScrollBar()->value() + cursorRect(anchorCursor()).top() - margin);
    // Wherever another window still covers it, the selection moves clear of it.
    keepSelectionClearOfOtherWindows();
    showTopLineWhole(anchor);
}

// In two columns paragraphs are left out of the layout and brought back with their whole
// rows: a row is as high as its taller cell, so one cell alone would change the row's
// height later, moving the text below it. The paragraph that begins the row of `block`
// (its first cell's first), or the paragraph itself outside the tables.
QTextBlock RichView::rowStart(const QTextBlock &block) const
{
    // (Found by position: a cursor made in a cell would lay the document out down to it.)
    if (!m_parallel || !block.isValid())
        return block;
    const int row = m_parallel->rowStartAt(block.position());
    return row >= 0 ? document()->findBlock(row) : block;
}

// The line at the view's top edge is shown whole, not cut through: the view scrolls back
// by the part of it above the edge.
void RichView::showTopLineWhole(int anchor)
{
    if (m_parallel) {
        // Looked for among the paragraphs above the place, which are laid out: a hit test
        // would lay out the rest of the book after the place first (it goes past the tables
        // not laid out yet). Of the two columns' lines at the edge, the higher is shown whole.
        std::optional<int> cut;
        QTextBlock block = document()->findBlock(anchor);
        for (int seen = 0; block.isValid() && block.isVisible() && seen < 64; block = block.previous(), ++seen) {
            const QTextLayout *layout = block.layout();
            for (int l = 0; layout && l < layout->lineCount(); ++l) {
                QTextCursor at(document());
                at.setPosition(block.position() + layout->lineAt(l).textStart());
                const QRect line = cursorRect(at);
                if (line.top() < 0 && line.bottom() >= 0 && (!cut || line.top() < *cut))
                    cut = line.top();
            }
        }
        if (cut)
            verticalScrollBar()->setValue(verticalScrollBar()->value() + *cut);
        return;
    }
    const QRect line = cursorRect(cursorForPosition(QPoint(0, 0)));
    if (line.top() < 0 && line.bottom() >= 0)
        verticalScrollBar()->setValue(verticalScrollBar()->value() + line.top());
}

// Brings back some of the paragraphs left out before a place, at most a few thousand
// characters, and moves the scroll bar by what they add above, so the text stays still.
void RichView::revealStep()
{
    QTextDocument *doc = document();
    if (m_hiddenBlocks <= 0 || m_hiddenIn != doc) {
        m_hiddenBlocks = 0;
        return;
    }
    constexpr int StepCharacters = 8000;
    const QTextBlock shown = doc->findBlockByNumber(m_hiddenBlocks);
    QTextBlock from = shown;
    int characters = 0;
    while (from.blockNumber() > 0 && (characters < StepCharacters || from == shown)) {
        from = from.previous();
        characters += from.length();
    }
    from = rowStart(from);
    QAbstractTextDocumentLayout *layout = doc->documentLayout();
    const qreal before = layout->blockBoundingRect(shown).top();
    for (QTextBlock block = from; block.isValid() && block != shown; block = block.next())
        block.setVisible(true);
    doc->markContentsDirty(from.position(), shown.position() - from.position());
    qreal shift = layout->blockBoundingRect(shown).top() - before;
    // The scroll bar moves in whole pixels, and text moved by part of one is drawn anew a
    // pixel off: a paragraph brought back takes the rest of a pixel more room above it, so
    // that the text after it moves by whole pixels and looks as it did. The layout scales
    // margins to the screen's dots per inch, and gives the document's first paragraph none
    // and a paragraph after another the larger of the two margins between them: it is tried
    // on the paragraphs of the step in turn until one takes it.
    const qreal scale = viewport()->logicalDpiY() / 96.0;
    for (QTextBlock block = from.blockNumber() == 0 ? from.next() : from;
         block.isValid() && block.blockNumber() <= shown.blockNumber() && std::ceil(shift) - shift > 0;
         block = block.next()) {
        // (A table's rows are whole pixels high; a paragraph in a cell would lay out its
        // whole table again and move nothing below it.)
        if (m_parallel && m_parallel->rowStartAt(block.position()) >= 0)
            continue;
        QTextBlockFormat format = block.blockFormat();
        format.setTopMargin(format.topMargin() + (std::ceil(shift) - shift) / scale);
        QTextCursor(block).setBlockFormat(format);
        shift = layout->blockBoundingRect(shown).top() - before;
    }
    // Should it not be whole yet, what is left over goes into the next step.
    shift += m_revealRemainder;
    const int pixels = qRound(shift);
    m_revealRemainder = shift - pixels;
    verticalScrollBar()->setValue(verticalScrollBar()->value() + pixels);
    m_hiddenBlocks = from.blockNumber();
    if (m_hiddenBlocks > 0) {
        m_reveal->start(0);
        return;
    }
    // All is shown again. The layout, interrupted at the place, never goes on by itself to
    // the paragraphs after it that it had not reached: they get their lines now.
    QTextBlock unlaid = shown;
    while (unlaid.isValid() && unlaid.layout() && unlaid.layout()->lineCount() > 0)
        unlaid = unlaid.next();
    if (unlaid.isValid())
        doc->markContentsDirty(unlaid.position(), doc->characterCount() - unlaid.position());
}

void RichView::revealAll()
{
    m_reveal->stop();
    while (m_hiddenBlocks > 0 && m_hiddenIn == document())
        revealStep();
    m_reveal->stop();
    m_hiddenBlocks = 0;
}

QString RichView::selText() const
{
    if (m_parallel) {
        const QTextCursor c = textCursor();
        if (!c.hasSelection())
            return QString();
        // Within the second column, its own text; else the Synodal text selected.
        const auto [first, last] = shownSelection();
        if (m_parallel->columnAt(first) == ParallelLayout::SlavonicColumn
            && m_parallel->columnAt(last) == ParallelLayout::SlavonicColumn && m_parallel->slavonic()) {
            const int from = m_parallel->toSlavonic(first), to = m_parallel->toSlavonic(last, true);
            return from >= 0 && to > from ? m_parallel->slavonic()->text().mid(from, to - from) : QString();
        }
        return m_parallel->synodalText().mid(selStart(), selLength());
    }
    return textCursor().selectedText();
}

int RichView::textLength() const
{
    if (m_parallel)
        return m_parallel->synodalLength();
    return document()->characterCount() - 1;
}

int RichView::findInColumns(const QString &text, int from, FindOptions options, bool inSynodal, bool inSlavonic)
{
    if (!m_parallel)
        return -1;
    const auto [start, end] = m_parallel->find(text, from, {options.testFlag(MatchCase), options.testFlag(WholeWord)},
                                               inSynodal, inSlavonic);
    if (start >= 0)
        selectShown(start, end);
    return start;
}

int RichView::findText(const QString &text, int start, int length, FindOptions options)
{
    if (m_parallel) {
        const int at = ::findText(m_parallel->synodalText(), text, start, length,
                                  {options.testFlag(MatchCase), options.testFlag(WholeWord)});
        if (at >= 0 && options.testFlag(SelectFoundText)) {
            QTextCursor c = textCursor();
            c.setPosition(m_parallel->toParallel(at));
            c.setPosition(m_parallel->toParallel(at + int(text.size())), QTextCursor::KeepAnchor);
            setTextCursor(c);
        }
        return at;
    }
    if (!m_rawTextValid || m_rawTextDocument != document()) {
        m_rawText = document()->toRawText();
        m_rawTextDocument = document();
        m_rawTextValid = true;
    }
    const int at = ::findText(m_rawText, text, start, length,
                              {options.testFlag(MatchCase), options.testFlag(WholeWord)});
    if (at >= 0 && options.testFlag(SelectFoundText)) {
        QTextCursor c = textCursor();
        c.setPosition(at);
        c.setPosition(at + int(text.size()), QTextCursor::KeepAnchor);
        setTextCursor(c);
    }
    return at;
}

void RichView::keyPressEvent(QKeyEvent *event)
{
    // Ctrl+Home and the like go through the whole text, all of it laid out.
    revealAll();
    if (zoomByKey(event) || raiseContextPopup(event)) {
        event->accept();
        return;
    }
    if (!isTypedCharacter(event) || !OnKeyPress) {
        QTextEdit::keyPressEvent(event);
        return;
    }
    const QString typed = event->key() == Qt::Key_Backspace                                   ? u"\b"_qs
                          : (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) ? u"\r"_qs
                                                                                              : event->text();
    QString kept;
    for (QChar key : typed) {
        OnKeyPress(this, key);
        if (!key.isNull())
            kept += key;
    }
    if (kept.isEmpty()) {
        event->accept();
        return;
    }
    if (kept == typed) {
        QTextEdit::keyPressEvent(event);
        return;
    }
    // The handler changed the character: the view acts on the new one.
    QKeyEvent changed(event->type(), event->key(), event->modifiers(), kept, event->isAutoRepeat(),
                      ushort(event->count()));
    QTextEdit::keyPressEvent(&changed);
    event->setAccepted(changed.isAccepted());
}

void RichView::mousePressEvent(QMouseEvent *event)
{
    // A plain left press puts the caret under the pointer, also inside a selection (where
    // the editor would wait for a drag and move the caret only on release).
    if (event->button() == Qt::LeftButton && !(event->modifiers() & Qt::ShiftModifier) && textCursor().hasSelection()) {
        QTextCursor c = textCursor();
        c.clearSelection();
        setCursorKeepingScroll(c);
    }
    QTextEdit::mousePressEvent(event);
    raiseMouseDown(event);
}

void RichView::mouseDoubleClickEvent(QMouseEvent *event)
{
    QTextEdit::mouseDoubleClickEvent(event);
    raiseMouseDown(event);
}

void RichView::raiseMouseDown(QMouseEvent *event)
{
    // The press is the view's: it goes no further up to the window.
    event->accept();
    if (OnMouseDown) {
        const QPoint at = event->position().toPoint();
        OnMouseDown(this, event->button(), event->modifiers(), at.x(), at.y());
    }
}

bool RichView::raiseContextPopup(const QKeyEvent *event)
{
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    const bool menuKey = (event->key() == Qt::Key_Menu && modifiers == Qt::NoModifier)
                         || (event->key() == Qt::Key_F10 && modifiers == Qt::ShiftModifier);
    if (!menuKey || !OnContextPopup)
        return false;
    // Where the caret stands, or the nearest point of the view when it is scrolled away.
    const QRect inside = viewport()->rect().adjusted(0, 0, -1, -1);
    const QPoint caret = cursorRect().bottomLeft();
    const QPoint at(std::clamp(caret.x(), inside.left(), inside.right()),
                    std::clamp(caret.y(), inside.top(), inside.bottom()));
    OnContextPopup(this, at.x(), at.y());
    return true;
}

int RichView::zoomPercent() const
{
    return TextZoom::percentOfStep(m_targetZoomStep);
}

void RichView::zoomIn()
{
    setZoomStep(m_targetZoomStep + 1);
}

void RichView::zoomOut()
{
    setZoomStep(m_targetZoomStep - 1);
}

void RichView::resetZoom()
{
    setZoomStep(0);
}

void RichView::setZoomStep(int step)
{
    requestZoomStep(step);
    applyZoom();
}

void RichView::requestZoomStep(int step)
{
    step = std::clamp(step, TextZoom::MinStep, TextZoom::MaxStep);
    if (step == m_targetZoomStep)
        return;
    m_targetZoomStep = step;
    m_zoomBadge->showPercent(zoomPercent());
    // Steps asked for while a size is being laid out (a burst of wheel notches, a held
    // key) wait in the queue meanwhile; they all come before the timer, so the document
    // changes once, to the last size asked for.
    m_zoomTimer->start();
}

bool RichView::zoomPending() const
{
    return m_zoomStep != m_targetZoomStep;
}

void RichView::applyZoom()
{
    m_zoomTimer->stop();
    if (m_zoomStep == m_targetZoomStep)
        return;
    // What the reader looks at stays where it was: the start of the selection (or the
    // caret) where it is shown, at the same height in the view, else the line at the top.
    const QRect shown = viewport()->rect();
    const int selectionStart = textCursor().selectionStart();
    QTextCursor at(document());
    at.setPosition(selectionStart);
    int anchor = -1, offset = 0;
    if (shown.intersects(cursorRect(at))) {
        anchor = selectionStart;
        offset = cursorRect(at).top();
    } else if (shown.intersects(cursorRect())) {
        anchor = textCursor().position();
        offset = cursorRect().top();
    } else {
        anchor = cursorForPosition(QPoint(0, 0)).position();
    }
    m_zoomStep = m_targetZoomStep;
    if (m_parallel)
        m_parallel->finish();  // all of it in the new size
    TextZoom::scaleDocument(*document(), textFactor(m_zoomStep), m_readingFamily);
    at.setPosition(anchor);
    verticalScrollBar()->setValue(verticalScrollBar()->value() + cursorRect(at).top() - offset);
}

double RichView::textFactor(int zoomStep) const
{
    const double font = m_readingPointSize > 0 ? m_readingPointSize / BooksPointSize : 1.0;
    return TextZoom::percentOfStep(zoomStep) / 100.0 * font;
}

void RichView::setReadingFont(const QString &family, double pointSize)
{
    if (family == m_readingFamily && pointSize == m_readingPointSize)
        return;
    m_readingFamily = family;
    m_readingPointSize = std::max(0.0, pointSize);
    revealAll();
    // Laid out anew, the caret or the top line kept in view as a zoom keeps it.
    const bool caretShown = viewport()->rect().intersects(cursorRect());
    const int top = cursorForPosition(QPoint(0, 0)).position();
    m_zoomTimer->stop();
    m_zoomStep = m_targetZoomStep;
    TextZoom::scaleDocument(*document(), textFactor(m_zoomStep), m_readingFamily);
    if (caretShown) {
        ensureCursorVisible();
    } else {
        QTextCursor at(document());
        at.setPosition(qBound(0, top, textLength()));
        verticalScrollBar()->setValue(verticalScrollBar()->value() + cursorRect(at).top());
    }
    emit readingFontChanged();
}

bool RichView::zoomByKey(const QKeyEvent *event)
{
    if (event->type() != QEvent::KeyPress || !(event->modifiers() & Qt::ControlModifier)
        || (event->modifiers() & (Qt::AltModifier | Qt::MetaModifier)))
        return false;
    switch (event->key()) {
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        requestZoomStep(m_targetZoomStep + 1);
        return true;
    case Qt::Key_Minus:
        requestZoomStep(m_targetZoomStep - 1);
        return true;
    case Qt::Key_0:
        requestZoomStep(0);
        return true;
    default:
        return false;
    }
}

void RichView::wheelEvent(QWheelEvent *event)
{
    if (!(event->modifiers() & Qt::ControlModifier)) {
        QTextEdit::wheelEvent(event);
        return;
    }
    // One notch is one step; finer wheels and touch pads add up to notches.
    m_wheelZoomDelta += event->angleDelta().y();
    const int notches = m_wheelZoomDelta / QWheelEvent::DefaultDeltasPerStep;
    m_wheelZoomDelta -= notches * QWheelEvent::DefaultDeltasPerStep;
    if (notches != 0)
        requestZoomStep(m_targetZoomStep + notches);
    event->accept();
}
