// The pane "Параллельные места" (CrossRefPane.h).
#include "CrossRefPane.h"

#include "TextShaping.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// A row as one line: the reference in bold, then the start of the text, cut at the row's
// end. Drawn directly: the standard delegate lays each row's text out twice to elide it,
// which is most of what a move of the caret costs. The rows' fonts are made once for the
// list's font, and a row without combining marks is drawn without the font's shaping
// rules: laying out its text is then a look-up of each character's glyph.
class RowDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // The view's option as it is: the model gives no fonts, colours, icons or checks,
        // and the text is drawn below (asking the model for every role costs as much as a
        // row's drawing).
        QStyleOptionViewItem opt = option;
        opt.index = index;
        opt.features |= QStyleOptionViewItem::HasDisplay;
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
        const QString reference = index.data(CrossRefModel::ReferenceRole).toString();
        QString text = index.data(CrossRefModel::ShownTextRole).toString();
        const Fonts &fonts = fontsFor(opt.font);
        const int way = TextShaping::needsShaping(reference) || TextShaping::needsShaping(text) ? 1 : 0;
        const QFontMetrics &metrics = fonts.boldMetrics[way];
        const int baseline = area.top() + (area.height() - metrics.height()) / 2 + metrics.ascent();
        painter->setFont(fonts.bold[way]);
        painter->drawText(QPoint(area.left(), baseline), reference);
        const int x = area.left() + metrics.horizontalAdvance(reference) + metrics.averageCharWidth();
        if (way == 0)
            text.truncate(fonts.visibleLength(text, area.right() + 1 - x));
        painter->setFont(fonts.plain[way]);
        painter->drawText(QPoint(x, baseline), text);
        painter->restore();
    }

private:
    // The list's font as the rows draw it, plain and bold, without ([0]) and with ([1])
    // the font's shaping rules.
    struct Fonts
    {
        QFont base;
        QFont plain[2], bold[2];
        QFontMetrics boldMetrics[2] = {QFontMetrics(QFont()), QFontMetrics(QFont())};
        QFontMetrics plainMetrics = QFontMetrics(QFont());  // of plain[0]
        mutable std::vector<int> advances;                  // of plain[0]'s characters, -1 unknown

        // How much of a text drawn in plain[0] reaches into `width` pixels, with two
        // characters more for the kerning: each glyph is its character's own, so the
        // part drawn is the same as the whole text's start, and the clip cuts the rest.
        qsizetype visibleLength(const QString &text, int width) const
        {
            int used = 0;
            for (qsizetype i = 0; i < text.size(); ++i) {
                if (used > width)
                    return std::min(text.size(), i + 2);
                const char16_t c = text[i].unicode();
                if (c >= advances.size() || text[i].isSurrogate())
                    return text.size();  // beyond the common letters: drawn whole
                if (advances[c] < 0)
                    advances[c] = plainMetrics.horizontalAdvance(text[i]);
                used += advances[c];
            }
            return text.size();
        }
    };

    const Fonts &fontsFor(const QFont &font) const
    {
        if (!m_fonts || !(m_fonts->base == font) || m_fonts->base.resolveMask() != font.resolveMask()) {
            auto fonts = std::make_unique<Fonts>();
            fonts->base = font;
            fonts->plain[1] = font;
            fonts->plain[0] = TextShaping::withoutShaping(font);
            for (int way = 0; way < 2; ++way) {
                fonts->bold[way] = fonts->plain[way];
                fonts->bold[way].setBold(true);
                fonts->boldMetrics[way] = QFontMetrics(fonts->bold[way]);
            }
            fonts->plainMetrics = QFontMetrics(fonts->plain[0]);
            fonts->advances.assign(0x0530, -1);  // Latin, Greek and Cyrillic
            m_fonts = std::move(fonts);
        }
        return *m_fonts;
    }

    mutable std::unique_ptr<Fonts> m_fonts;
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
