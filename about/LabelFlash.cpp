// The link label's answers to the pointer and to a click, and the state all link labels share.
#include "LabelFlash.h"

#include <QAccessibleWidget>
#include <QDesktopServices>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionFocusRect>
#include <QStylePainter>
#include <QUrl>

#include <utility>

namespace LabelFlash {
bool LinkClicked = false;
QColor SavedColor = QColor(0, 0, 0);
std::function<void(const QString &target)> OpenTarget = openWithDesktop;
std::function<QColor(const QColor &text, const QColor &background)> ShownColor;

void openWithDesktop(const QString &target)
{
    // Nothing is reported when no program takes the address: the label looks clicked anyway.
    QDesktopServices::openUrl(QUrl(target));
}
} // namespace LabelFlash

using namespace LabelFlash;

// What screen readers see of a link label: a link named by its accessible name (or its
// caption), the address it opens as its description, and a press action that clicks it.
// A label that may not open its address is plain text.
class LabelFlashAccessible : public QAccessibleWidget
{
public:
    explicit LabelFlashAccessible(TLabelFlash *label) : QAccessibleWidget(label, QAccessible::Link) {}

    QAccessible::Role role() const override
    {
        return label()->AllowExecute ? QAccessible::Link : QAccessible::StaticText;
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.linked = label()->AllowExecute;
        state.traversed = label()->AllowExecute && LinkClicked;
        return state;
    }

    QString text(QAccessible::Text t) const override
    {
        switch (t) {
        case QAccessible::Name:
            return label()->accessibleName().isEmpty() ? label()->text() : label()->accessibleName();
        case QAccessible::Description:
            return label()->AllowExecute ? label()->target() : QString();
        default:
            return QAccessibleWidget::text(t);
        }
    }

    QStringList actionNames() const override
    {
        QStringList names = QAccessibleWidget::actionNames();
        if (label()->AllowExecute)
            names.prepend(pressAction());
        return names;
    }

    void doAction(const QString &actionName) override
    {
        if (actionName == pressAction())
            label()->click();
        else
            QAccessibleWidget::doAction(actionName);
    }

    QStringList keyBindingsForAction(const QString &actionName) const override
    {
        if (actionName == pressAction())
            return {QStringLiteral("Return"), QStringLiteral("Space")};
        return QAccessibleWidget::keyBindingsForAction(actionName);
    }

private:
    TLabelFlash *label() const { return static_cast<TLabelFlash *>(widget()); }
};

namespace {
QAccessibleInterface *labelFlashAccessible(const QString &className, QObject *object)
{
    if (className == u"TLabelFlash")
        if (auto *label = qobject_cast<TLabelFlash *>(object))
            return new LabelFlashAccessible(label);
    return nullptr;
}
} // namespace

TLabelFlash::TLabelFlash(QWidget *parent) : QLabel(parent)
{
    [[maybe_unused]] static const bool accessibleInstalled = [] {
        QAccessible::installFactory(labelFlashAccessible);
        return true;
    }();
    // An address is shown as it is, never read as markup.
    setTextFormat(Qt::PlainText);
    // Reached with Tab and opened with Enter or Space, as links are.
    setFocusPolicy(Qt::TabFocus);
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

void TLabelFlash::keyPressEvent(QKeyEvent *event)
{
    const bool press = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space;
    if (press && AllowExecute && !(event->modifiers() & ~Qt::KeypadModifier)) {
        event->accept();
        click();
        return;
    }
    QLabel::keyPressEvent(event);
}

void TLabelFlash::focusInEvent(QFocusEvent *event)
{
    QLabel::focusInEvent(event);
    // A label that does not act as a link is no stop for Tab.
    if (!AllowExecute && (event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason))
        focusNextPrevChild(event->reason() == Qt::TabFocusReason);
}

void TLabelFlash::paintEvent(QPaintEvent *event)
{
    const QColor designed = palette().color(foregroundRole());
    const QColor shown = ShownColor ? ShownColor(designed, palette().color(backgroundRole())) : designed;
    if (shown == designed) {
        QLabel::paintEvent(event);
    } else {
        // The caption as the label draws it (plain text, no frame), in the shown colour.
        QPainter painter(this);
        QPalette mapped = palette();
        mapped.setColor(foregroundRole(), shown);
        style()->drawItemText(&painter, contentsRect(), int(QStyle::visualAlignment(layoutDirection(), alignment())),
                              mapped, isEnabled(), text(), foregroundRole());
    }
    if (!hasFocus())
        return;
    // The focused link shows the style's focus frame around its caption.
    QStylePainter painter(this);
    QStyleOptionFocusRect option;
    option.initFrom(this);
    option.backgroundColor = palette().color(backgroundRole());
    painter.drawPrimitive(QStyle::PE_FrameFocusRect, option);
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
