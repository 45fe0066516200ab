// The pane "Параллельные места" (CrossRefPane.h).
#include "CrossRefPane.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// A row as one line: the reference in bold, then the start of the text, cut at the row's
// end. Drawn directly: the standard delegate lays each row's text out twice to elide it,
// which is most of what a move of the caret costs.
class RowDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        opt.text.clear();
        QStyle *style = opt.widget ? opt.widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);
        const QRect area = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, opt.widget).adjusted(2, 0, -2, 0);
        const bool selected = opt.state & QStyle::State_Selected;
        painter->save();
        painter->setClipRect(area);
        painter->setPen(opt.palette.color(opt.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled,
                                          selected ? QPalette::HighlightedText : QPalette::Text));
        // Single runs at a baseline: no line breaking to work out, the clip cuts the end.
        QFont bold = opt.font;
        bold.setBold(true);
        const QString reference = index.data(CrossRefModel::ReferenceRole).toString();
        const QFontMetrics metrics(bold);
        const int baseline = area.top() + (area.height() - metrics.height()) / 2 + metrics.ascent();
        painter->setFont(bold);
        painter->drawText(QPoint(area.left(), baseline), reference);
        const int x = area.left() + metrics.horizontalAdvance(reference) + metrics.averageCharWidth();
        painter->setFont(opt.font);
        painter->drawText(QPoint(x, baseline), index.data(CrossRefModel::ShownTextRole).toString());
        painter->restore();
    }
};

}  // namespace

CrossRefPane::CrossRefPane(QWidget *parent)
    : QWidget(parent),
      m_header(new QLabel(this)),
      m_note(new QLabel(this)),
      m_list(new QListView(this))
{
    setObjectName(QStringLiteral("CrossRefPane"));
    setAccessibleName(QStringLiteral("Параллельные места"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 2, 2, 2);
    layout->setSpacing(2);
    m_header->setWordWrap(true);
    m_header->setTextFormat(Qt::PlainText);
    m_note->setWordWrap(true);
    m_note->setTextFormat(Qt::PlainText);
    m_note->hide();
    m_list->setModel(&m_model);
    m_list->setItemDelegate(new RowDelegate(m_list));
    m_list->setUniformItemSizes(true);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setTextElideMode(Qt::ElideRight);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setWordWrap(false);
    m_list->setFocusPolicy(Qt::StrongFocus);
    m_header->setBuddy(m_list);
    layout->addWidget(m_header);
    layout->addWidget(m_note);
    layout->addWidget(m_list, 1);
    // The pane is narrow by nature: no minimum that could push it out of a small window.
    setMinimumWidth(0);
    m_list->setMinimumWidth(0);
    m_header->setMinimumWidth(0);
    m_list->installEventFilter(this);
    connect(m_list, &QListView::doubleClicked, this, [this](const QModelIndex &i) { openRow(i.row()); });
    showVerse(0, -1);
}

void CrossRefPane::showVerse(int book, int index)
{
    if (book == m_model.book() && index == m_model.verseIndex() && !m_header->text().isEmpty())
        return;
    m_model.setVerse(book, index);
    const QString header = m_model.header();
    m_header->setText(header);
    m_list->setAccessibleName(header);
    const QString note = book > 0 ? CrossReferences::notCoveredLine(m_model.coverage()) : QString();
    m_note->setText(note);
    m_note->setVisible(!note.isEmpty());
    if (m_model.rowCount() > 0)
        m_list->setCurrentIndex(m_model.index(0));
}

QString CrossRefPane::selectedText() const
{
    QList<int> rows;
    for (const QModelIndex &i : m_list->selectionModel()->selectedIndexes())
        rows << i.row();
    if (rows.isEmpty() && m_list->currentIndex().isValid())
        rows << m_list->currentIndex().row();
    std::sort(rows.begin(), rows.end());
    return m_model.copyText(rows);
}

void CrossRefPane::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // What a row's line holds, and a little more for narrow letters.
    const int average = std::max(1, m_list->fontMetrics().averageCharWidth());
    m_model.setShownLength(m_list->viewport()->width() / average * 5 / 4 + 4);
}

void CrossRefPane::openRow(int row)
{
    if (row >= 0 && row < m_model.rowCount())
        emit openRequested(m_model.reference(row));
}

bool CrossRefPane::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            openRow(m_list->currentIndex().row());
            return true;
        }
        if (key->matches(QKeySequence::Copy)) {
            const QString text = selectedText();
            if (!text.isEmpty())
                QApplication::clipboard()->setText(text);
            return true;
        }
    }
    if (watched == m_list && event->type() == QEvent::ShortcutOverride) {
        // Ctrl+C and Enter belong to the list while it has the focus, not to the window's keys.
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->matches(QKeySequence::Copy) || key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            event->accept();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
