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
};
