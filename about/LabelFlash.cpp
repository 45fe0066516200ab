// The link label's answers to the pointer and to a click, and the state all link labels share.
#include "LabelFlash.h"

#include <QDesktopServices>
#include <QMouseEvent>
#include <QUrl>

#include <utility>

namespace LabelFlash {
bool LinkClicked = false;
QColor SavedColor = QColor(0, 0, 0);
std::function<void(const QString &target)> OpenTarget = openWithDesktop;

void openWithDesktop(const QString &target)
{
    // Nothing is reported when no program takes the address: the label looks clicked anyway.
    QDesktopServices::openUrl(QUrl(target));
}
} // namespace LabelFlash

using namespace LabelFlash;

TLabelFlash::TLabelFlash(QWidget *parent) : QLabel(parent)
{
    // An address is shown as it is, never read as markup.
    setTextFormat(Qt::PlainText);
    LinkClicked = false;
}

QString TLabelFlash::target() const
{
    return (KindOfAddr == Site ? QStringLiteral("http://www.") : QStringLiteral("mailto:")) + text();
}

void TLabelFlash::enterEvent(QEnterEvent *event)
{
    QLabel::enterEvent(event);
    // Recorded on every entry, also by a label that does not act as a link.
    SavedColor = textColor();
    if (!AllowExecute)
        return;
    setTextColor(LinkClicked ? ColorAfterFlash : ColorFlash);
    setBold(true);
    setCursor(Qt::PointingHandCursor);
}

void TLabelFlash::leaveEvent(QEvent *event)
{
    QLabel::leaveEvent(event);
    if (!AllowExecute)
        return;
    setBold(false);
    // Once any link was clicked the label keeps its clicked colour and the hand cursor.
    if (LinkClicked)
        return;
    setTextColor(SavedColor);
    unsetCursor();
}

void TLabelFlash::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QLabel::mousePressEvent(event);
    m_leftPressed = true;
    event->accept();
}

void TLabelFlash::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QLabel::mouseReleaseEvent(event);
    event->accept();
    const bool wasPressed = std::exchange(m_leftPressed, false);
    if (wasPressed && rect().contains(event->position().toPoint()))
        click();
}

void TLabelFlash::click()
{
    if (!AllowExecute)
        return;
    LinkClicked = true;
    setTextColor(ColorAfterFlash);
    const QString address = target();
    emit clicked();
    if (OpenTarget)
        OpenTarget(address);
}

QColor TLabelFlash::textColor() const
{
    return palette().color(foregroundRole());
}

void TLabelFlash::setTextColor(const QColor &color)
{
    QPalette p = palette();
    p.setColor(foregroundRole(), color);
    setPalette(p);
}

void TLabelFlash::setBold(bool bold)
{
    QFont f = font();
    f.setWeight(bold ? QFont::Bold : QFont::Normal);
    f.setItalic(false);
    f.setUnderline(false);
    f.setStrikeOut(false);
    setFont(f);
    // The label keeps its left edge and fits its caption, so the wider bold text is not clipped.
    adjustSize();
}
