// Painting a concordance row.
#include "ConcordanceDelegate.h"

#include "ConcordanceModel.h"

#include <QApplication>
#include <QPainter>
#include <QPoint>
#include <QTextLayout>

namespace {
constexpr int Margin = 4;
}  // namespace

QSize ConcordanceDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    return QSize(option.fontMetrics.averageCharWidth() * 60, option.fontMetrics.height() + Margin);
}

QColor ConcordanceDelegate::textColour(const QStyleOptionViewItem &option, const QStyle *style)
{
    // The colours of the window's state: a view in a window in the background, or one
    // without the focus, is drawn as the style draws such a view.
    const QPalette::ColorGroup group = !(option.state & QStyle::State_Enabled) ? QPalette::Disabled
                                       : (option.state & QStyle::State_Active) ? QPalette::Active
                                                                               : QPalette::Inactive;
    if (!(option.state & QStyle::State_Selected))
        return option.palette.color(group, QPalette::Text);
    // The Windows Vista style paints a selected row of a list pale, under the text's own
    // colour, whatever the palette's highlight: its rows are drawn the same way.
    if (style && style->inherits("QWindowsVistaStyle"))
        return option.palette.color(QPalette::Active, QPalette::Text);
    return option.palette.color(group, QPalette::HighlightedText);
}

void ConcordanceDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem background = option;
    initStyleOption(&background, index);
    background.text.clear();
    const QWidget *widget = option.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &background, painter, widget);

    painter->save();
    painter->setPen(textColour(option, style));
    const QRect area = option.rect.adjusted(Margin, 0, -Margin, 0);
    painter->setClipRect(area);

    const QString reference = index.data(ConcordanceModel::ReferenceRole).toString();
    const QFontMetrics metrics(option.font);
    const int referenceWidth = std::max(metrics.horizontalAdvance(reference),
                                        metrics.horizontalAdvance(QStringLiteral("2 Пар 36:23 ")));
    painter->setFont(option.font);
    painter->drawText(QRect(area.left(), area.top(), referenceWidth, area.height()), Qt::AlignVCenter | Qt::AlignLeft,
                      reference);

    QString text = index.data(ConcordanceModel::VerseTextRole).toString();
    const QList<QPoint> matches = index.data(ConcordanceModel::MatchesRole).value<QList<QPoint>>();
    const int textLeft = area.left() + referenceWidth + 2 * Margin;
    const int width = area.right() - textLeft;
    const QString ellipsis(QChar(0x2026));
    const int ellipsisWidth = metrics.horizontalAdvance(ellipsis);
    // Where the first match would end beyond the row, the text is shown from a little
    // before it (a quarter of the row), from the start of a word, after an ellipsis.
    int from = 0;
    if (!matches.isEmpty() && metrics.horizontalAdvance(text.left(matches.first().y())) > width - ellipsisWidth) {
        const int match = matches.first().x();
        int start = match;
        while (start > 0 && metrics.horizontalAdvance(text.mid(start - 1, match - start + 1)) < width / 4)
            --start;
        while (start < match && start > 0 && !text[start - 1].isSpace())
            ++start;
        text = ellipsis + text.mid(start);
        from = start - 1;  // the ellipsis stands for what is left out
    }
    QTextLayout layout(text, option.font);
    QList<QTextLayout::FormatRange> bold;
    for (const QPoint &m : matches) {
        QTextLayout::FormatRange range;
        range.start = m.x() - from;
        range.length = m.y() - m.x();
        if (range.start < 0 || range.length <= 0)
            continue;
        range.format.setFontWeight(QFont::Bold);
        bold.append(range);
    }
    layout.setFormats(bold);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (line.isValid())
        line.setLineWidth(std::max(0, width - ellipsisWidth));
    layout.endLayout();
    if (line.isValid()) {
        const int y = area.top() + (area.height() - int(line.height())) / 2;
        layout.draw(painter, QPointF(textLeft, y));
        if (line.textLength() < text.size())
            painter->drawText(QPointF(textLeft + line.naturalTextWidth(), y + line.ascent()), ellipsis);
    }
    painter->restore();
}
