// The rich text view: a read-only QTextEdit that shows one RtfReader document at a time
// and speaks of places in the text in cursor positions, which are also the indices of
// the document's raw text.
#include "RichView.h"

#include "Errors.h"
#include "RtfReader.h"
#include "TextFinder.h"
#include "TextZoom.h"

#include <QBuffer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>
#include <QAbstractTextDocumentLayout>
#include <QTextDocument>
#include <QTimer>
#include <QWheelEvent>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {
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
    rememberSelectionColours();
    showSelection(false);
    connect(this, &QTextEdit::textChanged, this, [this] { m_rawTextValid = false; });
}

RichView::~RichView() = default;

void RichView::rememberSelectionColours()
{
    // While the selection is hidden the palette holds the hiding colours; those are not
    // the ones to bring back.
    const QPalette p = palette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        if (p.brush(group, QPalette::Highlight) == p.brush(group, QPalette::Base))
            continue;
        m_highlight[group] = p.brush(group, QPalette::Highlight);
        m_highlightedText[group] = p.brush(group, QPalette::HighlightedText);
    }
}

void RichView::showSelection(bool shown)
{
    // As a rich edit control does, the view draws its selection only while it has the
    // focus: without it, the selection takes the colours of unselected text.
    QPalette p = palette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        p.setBrush(group, QPalette::Highlight, shown ? m_highlight[group] : p.brush(group, QPalette::Base));
        p.setBrush(group, QPalette::HighlightedText, shown ? m_highlightedText[group] : p.brush(group, QPalette::Text));
    }
    if (p == palette())
        return;
    m_settingPalette = true;
    setPalette(p);
    m_settingPalette = false;
}

void RichView::focusInEvent(QFocusEvent *event)
{
    showSelection(true);
    QTextEdit::focusInEvent(event);
}

void RichView::focusOutEvent(QFocusEvent *event)
{
    showSelection(false);
    QTextEdit::focusOutEvent(event);
}

void RichView::changeEvent(QEvent *event)
{
    QTextEdit::changeEvent(event);
    if (event->type() == QEvent::ReadOnlyChange && isReadOnly()) {
        // setReadOnly (the window design sets it too) leaves only mouse selection; the
        // caret and keyboard selection must stay.
        setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    } else if (event->type() == QEvent::PaletteChange && !m_settingPalette) {
        rememberSelectionColours();
        showSelection(hasFocus());
    }
}

void RichView::loadFromStream(QIODevice &stream)
{
    if (!stream.isReadable())
        throw StreamLoadError();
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

    // The text size the reader chose holds for every book; the document gets it before it
    // is laid out at all.
    if (m_zoomStep != 0)
        TextZoom::scaleDocument(*doc, zoomPercent());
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
    setDocument(doc.release());
    if (old && old->parent() == this) {
        delete old;
        releaseFreedMemorySoon();
    }
    m_rawText.clear();
    m_rawTextValid = false;
    horizontalScrollBar()->setValue(0);
    verticalScrollBar()->setValue(0);
}

int RichView::selStart() const
{
    return textCursor().selectionStart();
}

void RichView::setSelStart(int position)
{
    QTextCursor c = textCursor();
    c.setPosition(qBound(0, position, textLength()));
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
    return c.selectionEnd() - c.selectionStart();
}

void RichView::setSelLength(int count)
{
    const int start = selStart();
    QTextCursor c = textCursor();
    c.setPosition(start);
    c.setPosition(int(qBound<qint64>(0, qint64(start) + count, qint64(textLength()))), QTextCursor::KeepAnchor);
    setTextCursor(c);  // scrolls the caret, at the far end, into view
}

QString RichView::selText() const
{
    return textCursor().selectedText();
}

int RichView::textLength() const
{
    return document()->characterCount() - 1;
}

int RichView::findText(const QString &text, int start, int length, FindOptions options)
{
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
    return TextZoom::percentOfStep(m_zoomStep);
}

void RichView::zoomIn()
{
    setZoomStep(m_zoomStep + 1);
}

void RichView::zoomOut()
{
    setZoomStep(m_zoomStep - 1);
}

void RichView::resetZoom()
{
    setZoomStep(0);
}

void RichView::setZoomStep(int step)
{
    step = std::clamp(step, TextZoom::MinStep, TextZoom::MaxStep);
    if (step == m_zoomStep)
        return;
    // What the reader looks at stays in view: the caret when it is shown, else the line
    // at the top of the view.
    const bool caretShown = viewport()->rect().intersects(cursorRect());
    const int top = cursorForPosition(QPoint(0, 0)).position();
    m_zoomStep = step;
    TextZoom::scaleDocument(*document(), zoomPercent());
    if (caretShown) {
        ensureCursorVisible();
        return;
    }
    const QTextBlock block = document()->findBlock(top);
    const QRectF blockRect = document()->documentLayout()->blockBoundingRect(block);
    qreal y = blockRect.top();
    if (const QTextLayout *layout = block.layout(); layout && layout->lineCount() > 0)
        y += layout->lineForTextPosition(top - block.position()).y();
    verticalScrollBar()->setValue(int(y));
}

bool RichView::zoomByKey(const QKeyEvent *event)
{
    if (event->type() != QEvent::KeyPress || !(event->modifiers() & Qt::ControlModifier)
        || (event->modifiers() & (Qt::AltModifier | Qt::MetaModifier)))
        return false;
    switch (event->key()) {
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        zoomIn();
        return true;
    case Qt::Key_Minus:
        zoomOut();
        return true;
    case Qt::Key_0:
        resetZoom();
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
    for (; m_wheelZoomDelta >= QWheelEvent::DefaultDeltasPerStep; m_wheelZoomDelta -= QWheelEvent::DefaultDeltasPerStep)
        zoomIn();
    for (; m_wheelZoomDelta <= -QWheelEvent::DefaultDeltasPerStep; m_wheelZoomDelta += QWheelEvent::DefaultDeltasPerStep)
        zoomOut();
    event->accept();
}
