// ConcordanceDelegate: paints a concordance row on one line: the short reference, then
// the verse's text with the matching words in bold, from a little before the first match
// when the verse is long.
#pragma once

#include <QStyledItemDelegate>

class ConcordanceDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // The colour a row's text is drawn in: the style's own for a selected row in the
    // window's state (active, inactive, disabled).
    static QColor textColour(const QStyleOptionViewItem &option, const QStyle *style);
};
