// Placeholder implementation, replaced by the real view.
#include "RichView.h"

#include "Errors.h"
#include "RtfReader.h"
#include "TextFinder.h"

#include <QIODevice>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTextCursor>

RichView::RichView(QWidget *parent) : QTextEdit(parent)
{
    setReadOnly(true);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
}

RichView::~RichView() = default;

void RichView::loadFromStream(QIODevice &stream)
{
    auto doc = RtfReader::read(stream.readAll());
    QTextDocument *old = document();
    doc->setParent(this);
    setDocument(doc.release());
    if (old && old->parent() == this)
        delete old;
    m_rawTextValid = false;
}

int RichView::selStart() const { return textCursor().selectionStart(); }

void RichView::setSelStart(int position)
{
    QTextCursor c = textCursor();
    c.setPosition(position);
    setTextCursor(c);
}

int RichView::selLength() const { return textCursor().selectionEnd() - textCursor().selectionStart(); }

void RichView::setSelLength(int count)
{
    QTextCursor c = textCursor();
    c.setPosition(selStart());
    c.setPosition(selStart() + count, QTextCursor::KeepAnchor);
    setTextCursor(c);
}

QString RichView::selText() const { return textCursor().selectedText(); }

int RichView::textLength() const { return document()->characterCount() - 1; }

int RichView::findText(const QString &text, int start, int length, FindOptions options)
{
    if (!m_rawTextValid) {
        m_rawText = document()->toRawText();
        m_rawTextValid = true;
    }
    return ::findText(m_rawText, text, start, length,
                      {options.testFlag(MatchCase), options.testFlag(WholeWord)});
}

void RichView::keyPressEvent(QKeyEvent *event) { QTextEdit::keyPressEvent(event); }

void RichView::mousePressEvent(QMouseEvent *event)
{
    QTextEdit::mousePressEvent(event);
    if (OnMouseDown)
        OnMouseDown(this, event->button(), event->modifiers(), event->position().toPoint().x(),
                    event->position().toPoint().y());
}

void RichView::mouseDoubleClickEvent(QMouseEvent *event)
{
    QTextEdit::mouseDoubleClickEvent(event);
    if (OnMouseDown)
        OnMouseDown(this, event->button(), event->modifiers(), event->position().toPoint().x(),
                    event->position().toPoint().y());
}
