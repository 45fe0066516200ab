// The table of parallel places read in place (CrossReferences.h).
#include "CrossReferences.h"

#include "BookTexts.h"
#include "Catalogue.h"
#include "VerseMap.h"

#include <QResource>
#include <QtEndian>

#include <algorithm>
#include <cstring>

namespace {

// Answers which parallel places a verse has by reading a packed table straight from the program's
// resources. Table checks the resource once, on first use, and afterwards computes numbers from
// byte offsets on demand. Verses are numbered through all the books, so base() and bookOf()
// convert between that running number and a book with its own index. forVerse() tests the verse's
// coverage bit, then turns its slice of entries into references; referenceText() later fetches
// their words from the book's text. Check valid() before any other accessor: they read without
// bounds checks.
class Table
{
public:
    static const Table &instance()
    {
        static const Table table;
        return table;
    }

    bool valid() const { return m_valid; }
    // Also valid for BookCount + 1, whose entry is the total number of verses; fits() needs it to
    // size the last book.
    quint32 base(int book) const { return u32(m_bases + 4 * qsizetype(book - 1)); }
    // Lowest bit first: verse 10 is bit 2 of byte 1.
    bool reached(quint32 verse) const { return (uchar(m_data[m_bits + verse / 8]) >> (verse % 8)) & 1; }
    quint32 entriesBegin(quint32 verse) const { return u32(m_offsets + 4 * qsizetype(verse)); }
    std::pair<quint32, quint32> entry(quint32 i) const
    {
        const qsizetype at = m_entries + 4 * qsizetype(i);
        return {qFromLittleEndian<quint16>(m_data + at), qFromLittleEndian<quint16>(m_data + at + 2)};
    }
    // The book (1..77) a verse of the table is in.
    int bookOf(quint32 verse) const
    {
        int lo = 1, hi = BookCount;
        while (lo < hi) {
            // Rounded up so that lo = mid always advances: with lo 1 and hi 2, rounding down would
            // give 1 and loop forever.
            const int mid = (lo + hi + 1) / 2;
            if (base(mid) <= verse)
                lo = mid;
            else
                hi = mid - 1;
        }
        return lo;
    }
    // True when book's verse map has as many verses as the table gives it.
    bool fits(int book) const { return int(base(book + 1) - base(book)) == VerseMap::forBook(book).size(); }

private:
    Table()
    {
        const QResource stored(QStringLiteral(":/crossrefs/table"));
        // Compressed bytes could not be read in place, and 20 bytes is the fixed header that the
        // next checks read.
        if (!stored.isValid() || stored.compressionAlgorithm() != QResource::NoCompression || stored.size() < 20)
            return;
        m_data = reinterpret_cast<const char *>(stored.data());
        const qsizetype size = qsizetype(stored.size());
        if (std::memcmp(m_data, "TXRF", 4) != 0 || u32(4) != 1 || u32(8) != quint32(BookCount))
            return;
        m_verses = u32(12);
        m_entryCount = u32(16);
        m_bases = 20;
        m_bits = m_bases + 4 * qsizetype(BookCount + 1);
        m_offsets = m_bits + (qsizetype(m_verses) + 7) / 8;
        // Offsets start at a multiple of 4: with 77 books and 10 verses the bits begin at 332 and
        // take 2 bytes, so 334 becomes 336.
        m_offsets = (m_offsets + 3) / 4 * 4;
        m_entries = m_offsets + 4 * (qsizetype(m_verses) + 1);
        // The size is compared first, so the two reads after it stay inside the data.
        m_valid = m_entries + 4 * qsizetype(m_entryCount) == size && u32(m_bases + 4 * BookCount) == m_verses
                  && entriesBegin(m_verses) == m_entryCount;
    }

    quint32 u32(qsizetype at) const { return qFromLittleEndian<quint32>(m_data + at); }

    const char *m_data = nullptr;
    quint32 m_verses = 0, m_entryCount = 0;
    qsizetype m_bases = 0, m_bits = 0, m_offsets = 0, m_entries = 0;
    bool m_valid = false;
};

Reference referenceOf(const Table &table, quint32 first, quint32 last)
{
    const int book = table.bookOf(first);
    const VerseMap &map = VerseMap::forBook(book);
    const VerseSpan a = map.at(int(first - table.base(book)));
    const int lastBook = table.bookOf(last);
    // A Reference has room for one book only, so a range ending in another book is reduced to its
    // first verse.
    const VerseSpan b = lastBook == book ? map.at(int(last - table.base(book))) : a;
    return {book, a.chapter, a.verse, b.chapter, b.verse};
}

}  // namespace

CrossReferences::Lookup CrossReferences::forVerse(int book, int index)
{
    Lookup lookup;
    const Table &table = Table::instance();
    // valid() must come first, since fits() reads the table. Failing here or on the index leaves
    // the default NoTable.
    if (!table.valid() || book < 1 || book > BookCount || !table.fits(book))
        return lookup;
    const VerseMap &map = VerseMap::forBook(book);
    if (index < 0 || index >= map.size())
        return lookup;
    const quint32 verse = table.base(book) + quint32(index);
    if (!table.reached(verse)) {
        // A verse the data does not reach: in a chapter it reaches elsewhere, a verse the
        // King James numbering has not; else a part (or a book) the data leaves out.
        const int chapter = map.at(index).chapter;
        // A negative index, when the chapter has no verse 1, skips the loop and leaves NotCovered.
        const int first = map.find(chapter, 1);
        lookup.coverage = Coverage::NotCovered;
        for (int i = first; i >= 0 && i < map.size() && map.at(i).chapter == chapter; ++i) {
            if (table.reached(table.base(book) + quint32(i))) {
                lookup.coverage = Coverage::VerseNotNumbered;
                break;
            }
        }
        return lookup;
    }
    lookup.coverage = Coverage::Covered;
    // A verse's entries end where the next verse's begin: 40 and 43 give entries 40 to 42, equal
    // numbers an empty list that still counts as Covered.
    const quint32 begin = table.entriesBegin(verse), end = table.entriesBegin(verse + 1);
    lookup.references.reserve(qsizetype(end - begin));
    for (quint32 i = begin; i < end; ++i) {
        const auto [first, last] = table.entry(i);
        const int target = table.bookOf(first);
        // Indexes into a book whose verse map differs would name wrong verses, so such references
        // are dropped.
        if (!table.fits(target))
            continue;
        lookup.references.append(referenceOf(table, first, last));
    }
    return lookup;
}

QString CrossReferences::referenceText(const Reference &r, int limit)
{
    if (r.book < 1 || r.book > BookCount)
        return {};
    const VerseMap &map = VerseMap::forBook(r.book);
    const int first = map.find(r.chapterFrom, r.verseFrom);
    const int last = map.find(r.chapterTo, r.verseTo);
    if (first < 0 || last < first)
        return {};
    const QString &all = BookTexts::text(r.book);
    QString text;
    for (int i = first; i <= last && text.size() < limit; ++i) {
        const VerseSpan v = map.at(i);
        int p = v.start;
        // Skips the verse number at the head of the verse; the blank after it goes with trimmed().
        while (p < v.end && all[p].isDigit())
            ++p;
        if (!text.isEmpty())
            text += u' ';
        text += QStringView(all).sliced(p, v.end - p).trimmed();
    }
    for (QChar &c : text) {
        if (c == u'\n' || c == u'\r' || c == QChar::ParagraphSeparator || c == QChar::LineSeparator || c == u'\t')
            c = u' ';
    }
    text = text.simplified();
    // Measured after the blanks are collapsed. The ellipsis comes on top, so a limit of 400 gives
    // at most 401 characters.
    if (text.size() > limit) {
        text.truncate(limit);
        text += u'…';
    }
    return text;
}

QString CrossReferences::notCoveredLine(Coverage coverage)
{
    switch (coverage) {
    case Coverage::NotCovered:
        return QStringLiteral("Данные о параллельных местах не охватывают неканонические книги и Молитву Манассии.");
    case Coverage::VerseNotNumbered:
        return QStringLiteral("Этого стиха нет в нумерации данных о параллельных местах.");
    case Coverage::NoTable:
        return QStringLiteral("Параллельных мест в программе нет.");
    case Coverage::Covered:
        break;
    }
    return {};
}
