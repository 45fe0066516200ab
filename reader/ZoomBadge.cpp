// The zoom figure over the view: placing, drawing and fading.
#include "ZoomBadge.h"

#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

namespace {
// Draws a short-lived label over the top right corner of another widget. Each new figure sets the
// text, places the badge and restarts one animation, whose value becomes the painting opacity and
// whose end hides the widget.
constexpr int ShownMs = 1200;  // of which the last third fades
constexpr int Margin = 8;
}  // namespace

ZoomBadge::ZoomBadge(QWidget *area, QWidget *parent)
    : QWidget(parent),
      m_area(area),
      m_fade(new QVariantAnimation(this))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    QFont larger = font();
    larger.setPointSizeF(larger.pointSizeF() * 1.5);
    larger.setBold(true);
    setFont(larger);
    m_fade->setDuration(ShownMs);
    m_fade->setStartValue(1.0);
    // Opacity stays at 1 for the first 800 of the 1200 ms, then falls to 0.
    m_fade->setKeyValueAt(2.0 / 3, 1.0);
    m_fade->setEndValue(0.0);
    connect(m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_opacity = value.toReal();
        update();
    });
    connect(m_fade, &QVariantAnimation::finished, this, &QWidget::hide);
    hide();
}

void ZoomBadge::showPercent(int percent)
{
    m_text = QStringLiteral("%1\u00a0%").arg(percent);
    setAccessibleName(m_text);
    // The text must be set before this, as the width is measured from it.
    place();
    m_opacity = 1;
    show();
    raise();
    update();
    // Starting a running animation does nothing, so it is stopped first; stopping it midway does
    // not emit finished, so the badge stays visible.
    m_fade->stop();
    m_fade->start();
}

void ZoomBadge::place()
{
    const QFontMetrics metrics(font());
    const QSize size(metrics.horizontalAdvance(m_text) + 2 * metrics.height() / 2, metrics.height() * 3 / 2);
    const QRect area = m_area->geometry();
    // QRect::right() is the last pixel inside, hence the + 1: with right 399 and width 60 the
    // badge covers 332 to 391, leaving 8 pixels free.
    setGeometry(QRect(QPoint(area.right() - Margin - size.width() + 1, area.top() + Margin), size));
}

void ZoomBadge::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(m_opacity);
    QPainterPath shape;
    const qreal radius = height() / 4.0;
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    QColor back = palette().color(QPalette::ToolTipBase);
    painter.fillPath(shape, back);
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawPath(shape);
    painter.setPen(palette().color(QPalette::ToolTipText));
    painter.drawText(rect(), Qt::AlignCenter, m_text);
}
