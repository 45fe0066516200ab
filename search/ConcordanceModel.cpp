// The concordance's result rows.
#include "ConcordanceModel.h"

#include "Citation.h"

#include <QPoint>

#include <algorithm>

namespace {
// A verse's text on one line: its line and paragraph breaks as blanks.
QString oneLine(QStringView text)
{
    QString line = text.toString();
    // One character replaces one character, so the length is unchanged and match positions still
    // fit the text.
    for (QChar &c : line)
        if (c == QChar(0x2028) || c == QChar(0x2029) || c == u'\n' || c == u'\r' || c == u'\t')
            c = u' ';
    return line;
}
}  // namespace

ConcordanceModel::ConcordanceModel(QObject *parent) : QAbstractListModel(parent) {}

void ConcordanceModel::setResult(const ConcordanceCorpus *corpus, ConcordanceResult result)
{
    beginResetModel();
    m_corpus = corpus;
    m_result = std::move(result);
    // A new result drops the book filter, so every verse is shown at first.
    m_book = 0;
    m_first = 0;
    m_count = int(m_result.verses.size());
    endResetModel();
}

void ConcordanceModel::setBookFilter(int book)
{
    beginResetModel();
    m_book = book;
    const auto &verses = m_result.verses;
    if (book == 0) {
        m_first = 0;
        m_count = int(verses.size());
    } else {
        // The verses are in the order of the books: one book's rows are one run.
        const auto from = std::lower_bound(verses.begin(), verses.end(), book,
                                           [](const ConcordanceHit &h, int b) { return h.book < b; });
        // For books 1, 1, 4, 4, 4, 9 and filter 4, the first row is 2 and the count 3. A book
        // without hits gives an empty run and no rows.
        const auto to = std::upper_bound(from, verses.end(), book,
                                         [](int b, const ConcordanceHit &h) { return b < h.book; });
        m_first = int(from - verses.begin());
        m_count = int(to - from);
    }
    endResetModel();
}

const ConcordanceHit &ConcordanceModel::hit(int row) const
{
    // Rows count from the start of the shown run, so m_first shifts them into the full result. The
    // row must be below m_count; it is not checked here.
    return m_result.verses[std::size_t(m_first + row)];
}

std::pair<int, int> ConcordanceModel::matchSpan(int row) const
{
    const ConcordanceHit &h = hit(row);
    // A hit's matches lie side by side in the shared list, so its last one is at firstMatch +
    // matchCount - 1; this needs at least one match.
    return {m_result.matches[std::size_t(h.firstMatch)].first,
            m_result.matches[std::size_t(h.firstMatch + h.matchCount - 1)].second};
}

int ConcordanceModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_count;
}

QVariant ConcordanceModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_count || !m_corpus)
        return {};
    const ConcordanceHit &h = hit(index.row());
    const auto reference = [&] {
        const ConcordanceVerse v = m_corpus->verse(h.book, h.verse);
        // Without a formatter the reference is bare numbers, such as "43 3:16".
        return m_reference ? m_reference(h.book, v.chapter, v.verse)
                           : QStringLiteral("%1 %2:%3").arg(h.book).arg(v.chapter).arg(v.verse);
    };
    switch (role) {
    case ReferenceRole:
        return reference();
    case VerseTextRole:
        return oneLine(m_corpus->verseText(h.book, h.verse));
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
    case Qt::ToolTipRole:
        return reference() + u' ' + oneLine(m_corpus->verseText(h.book, h.verse));
    case MatchesRole: {
        const QStringView all = m_corpus->text(h.book);
        const QStringView shown = m_corpus->verseText(h.book, h.verse);
        // The verse's start within the book, taken as a pointer difference: both views must look
        // into the same buffer.
        const int offset = int(shown.data() - all.data());
        QList<QPoint> matches;
        for (int i = 0; i < h.matchCount; ++i) {
            const auto &[start, end] = m_result.matches[std::size_t(h.firstMatch + i)];
            // Book positions become verse positions, cut to the verse. With a verse of 40
            // characters starting at 500, a match at 510 to 516 becomes 10 to 16, and one ending
            // at 545 ends at 40.
            matches.append(QPoint(std::max(0, start - offset), std::min(int(shown.size()), end - offset)));
        }
        return QVariant::fromValue(matches);
    }
    case BookRole:
        return h.book;
    default:
        return {};
    }
}

QString ConcordanceModel::copyText(const QList<int> &rows) const
{
    QString text;
    for (const int row : rows) {
        if (row < 0 || row >= m_count)
            continue;
        const QModelIndex i = index(row);
        const ConcordanceHit &h = hit(row);
        // The reference comes through data(), so it reads as it does in the list, while the verse
        // is passed on with its own line breaks.
        text += Citation::withReference(m_corpus->verseText(h.book, h.verse), i.data(ReferenceRole).toString()) + u'\n';
    }
    return text;
}
