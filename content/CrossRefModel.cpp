// The rows of the pane "Параллельные места" (CrossRefModel.h).
#include "CrossRefModel.h"

#include "VerseMap.h"

#include <algorithm>

// Serves one verse's parallel references as a flat list whose strings are made only when asked
// for. setVerse looks the references up and sizes two caches with null strings; textOf and
// referenceOf fill a slot on first use, and data and copyText read through them. The caches share
// the row numbers of m_lookup.references, so all three are replaced within one model reset.
CrossRefModel::CrossRefModel(QObject *parent) : QAbstractListModel(parent) {}

void CrossRefModel::setVerse(int book, int index)
{
    if (book == m_book && index == m_index)
        return;
    beginResetModel();
    m_book = book;
    m_index = index;
    m_lookup = {};
    m_verse.clear();
    if (book > 0 && index >= 0) {
        m_lookup = CrossReferences::forVerse(book, index);
        const VerseSpan v = VerseMap::forBook(book).at(index);
        m_verse = FormatReference({book, v.chapter, v.verse, v.chapter, v.verse});
    }
    m_texts.assign(std::size_t(m_lookup.references.size()), QString());
    m_references.assign(m_texts.size(), QString());
    endResetModel();
}

void CrossRefModel::setShownLength(int characters)
{
    // At least 16 characters are kept, so a width of 0 or less never reaches the cut in data.
    characters = std::max(characters, 16);
    if (characters == m_shownLength)
        return;
    m_shownLength = characters;
    // The cached texts are whole, so a new length leaves them valid and only the two roles that
    // show the cut text change. An empty list has no last row to name.
    if (rowCount() > 0)
        emit dataChanged(index(0), index(rowCount() - 1), {Qt::DisplayRole, ShownTextRole});
}

QString CrossRefModel::header() const
{
    if (m_book == 0)
        return QStringLiteral("Параллельные места");
    if (m_lookup.coverage != CrossReferences::Coverage::Covered)
        return QStringLiteral("Параллельные места к %1").arg(m_verse);
    return QStringLiteral("Параллельные места к %1 \u2014 %2").arg(m_verse).arg(m_lookup.references.size());
}

const QString &CrossRefModel::textOf(int row) const
{
    QString &text = m_texts[std::size_t(row)];
    // Null marks a text not made yet. The reference returned holds only until setVerse refills the
    // vector.
    if (text.isNull())
        text = CrossReferences::referenceText(m_lookup.references[row]);
    return text;
}

const QString &CrossRefModel::referenceOf(int row) const
{
    // A row is drawn, spoken and sized from its reference: formatted once.
    QString &reference = m_references[std::size_t(row)];
    if (reference.isNull())
        reference = FormatReference(m_lookup.references[row]);
    return reference;
}

QString CrossRefModel::copyText(const QList<int> &rows) const
{
    QString text;
    for (const int row : rows) {
        if (row < 0 || row >= rowCount())
            continue;
        text += referenceOf(row) + u'\t' + textOf(row) + u'\n';
    }
    return text;
}

int CrossRefModel::rowCount(const QModelIndex &parent) const
{
    // The list is flat: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : int(m_lookup.references.size());
}

QVariant CrossRefModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const int row = index.row();
    switch (role) {
    case ReferenceRole:
        return referenceOf(row);
    case VerseTextRole:
        return textOf(row);
    case ShownTextRole: {
        // The start of the text: a row shows no more than the pane holds, and laying out a
        // long text only to cut it would slow every move of the caret.
        const QString &text = textOf(row);
        // With a length of 80, a text of 80 characters is shown whole and one of 81 as its first
        // 80 and the ellipsis.
        return text.size() > m_shownLength ? text.first(m_shownLength) + u'…' : text;
    }
    case Qt::DisplayRole:
        return referenceOf(row) + u' ' + data(index, ShownTextRole).toString();
    case Qt::AccessibleTextRole:
    case Qt::ToolTipRole:
        return referenceOf(row) + u' ' + textOf(row);
    default:
        return {};
    }
}
