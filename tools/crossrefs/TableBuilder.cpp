// The table of cross references built from the data (TableBuilder.h).
#include "TableBuilder.h"

#include "BookNames.h"

#include <QtEndian>

#include <algorithm>
#include <map>
#include <stdexcept>
#include <vector>

namespace {

// The book is a view, so the string it was cut from must outlive the Verse; the row loop keeps
// fromText and toText alive for that.
struct Verse
{
    QStringView book;
    int chapter = 0, verse = 0;
};

// Cuts at the first two dots: "Gen.1.3" gives Gen, 1, 3. A third dot stays in the verse part and
// makes toInt fail. An empty book or a number below 1 is refused too; v may be half filled on
// false.
bool parseVerse(QStringView text, Verse &v)
{
    const qsizetype a = text.indexOf(u'.');
    const qsizetype b = a < 0 ? -1 : text.indexOf(u'.', a + 1);
    if (a <= 0 || b < 0)
        return false;
    bool okC = false, okV = false;
    v.book = text.first(a);
    v.chapter = text.sliced(a + 1, b - a - 1).toInt(&okC);
    v.verse = text.sliced(b + 1).toInt(&okV);
    return okC && okV && v.chapter > 0 && v.verse > 0;
}

// Writes the low byte first whatever the host's byte order, so the same input gives the same table
// on each machine.
void appendU32(QByteArray &out, quint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

void appendU16(QByteArray &out, quint16 value)
{
    char bytes[2];
    qToLittleEndian(value, bytes);
    out.append(bytes, 2);
}

}  // namespace

// Each dropped row is tallied under one reason, so the sum is a number of rows.
int CrossRefBuild::droppedCount() const
{
    int n = 0;
    for (const int count : dropped)
        n += count;
    return n;
}

QString CrossRefBuild::report(const Renumbering::Check &check) const
{
    QString text;
    text += QStringLiteral("King James verses checked: %1\n").arg(check.verses);
    text += QStringLiteral("rows: %1\nmapped: %2\nleft out (votes <= 0): %3\nranges cut: %4\ndropped: %5\n")
                .arg(rows)
                .arg(mapped)
                .arg(leftOut)
                .arg(cut)
                .arg(droppedCount());
    // QMap iterates in key order, which keeps the reasons in the same order from build to build.
    for (auto it = dropped.cbegin(); it != dropped.cend(); ++it)
        text += QStringLiteral("  dropped, %1: %2\n").arg(it.key()).arg(it.value());
    for (const QString &row : droppedRows)
        text += QStringLiteral("  for example: %1\n").arg(row);
    text += QStringLiteral("entries: %1 (both directions, merged)\n").arg(entries);
    text += QStringLiteral("verses this text joins: %1\n").arg(check.joins.join(QStringLiteral("; ")));
    text += QStringLiteral("verses this text splits: %1\n").arg(check.splits.join(QStringLiteral("; ")));
    return text;
}

CrossRefBuild BuildCrossRefTable(const Renumbering &renumbering, const KjvCounts &counts, const QByteArray &data,
                                 const std::vector<SynodalBook> &books)
{
    CrossRefBuild build;
    // Running sums: books of 3 and 5 verses give 0, 3, 8. A verse's global index is its book's
    // base plus its index in the book, and the last element is the total.
    std::vector<quint32> base(books.size() + 1, 0);
    for (std::size_t b = 0; b < books.size(); ++b)
        base[b + 1] = base[b] + quint32(books[b].verses);
    const quint32 total = base.back();
    // The entries store global indices in 16 bits; this limit is what keeps the quint16 casts at
    // the end lossless.
    if (total >= 0xFFFF)
        throw std::runtime_error("the books have more verses than the table addresses");

    // The global index of the first and last verse of this text a King James verse is;
    // false (with the reason) when there is none.
    const auto place = [&](const Verse &v, quint32 &from, quint32 &to, QString &why) {
        const SynodalVerses s = renumbering.map(v.book, v.chapter, v.verse);
        if (s.book == 0) {
            why = QStringLiteral("a book the rules do not name");
            return false;
        }
        // Book numbers start at 1 and the vector at 0. The rules must not name a book beyond the
        // end of `books`, as the index is not checked here.
        const SynodalBook &book = books[std::size_t(s.book - 1)];
        const int first = book.find(s.chapter, s.verseFrom), last = book.find(s.chapter, s.verseTo);
        if (first < 0 || last < 0) {
            why = QStringLiteral("a verse this text has not");
            return false;
        }
        from = base[std::size_t(s.book - 1)] + quint32(first);
        to = base[std::size_t(s.book - 1)] + quint32(last);
        return true;
    };

    // entries[verse][(start, end)] = votes, the larger where both directions are given.
    std::vector<std::map<std::pair<quint32, quint32>, int>> entries(total);
    // A new key starts at 0, so the first positive vote count replaces it. The same pair given
    // with 5 votes one way and 3 the other keeps 5.
    const auto add = [&](quint32 at, quint32 start, quint32 end, int votes) {
        int &kept = entries[at][{start, end}];
        kept = std::max(kept, votes);
    };
    const auto drop = [&](const QString &why, const QByteArray &row) {
        ++build.dropped[why];
        if (build.droppedRows.size() < 20)
            build.droppedRows << QString::fromUtf8(row);
    };

    const QList<QByteArray> lines = data.split('\n');
    // Starts at 1 to pass over the header line.
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray row = lines[i].trimmed();
        if (row.isEmpty())
            continue;
        ++build.rows;
        const QList<QByteArray> cells = row.split('\t');
        bool votesOk = false;
        // With fewer than three cells votesOk stays false, and the row is dropped below as
        // malformed.
        const int votes = cells.size() >= 3 ? cells[2].toInt(&votesOk) : 0;
        const QString fromText = cells.value(0).isEmpty() ? QString() : QString::fromLatin1(cells[0]);
        const QString toText = cells.size() >= 2 ? QString::fromLatin1(cells[1]) : QString();
        const qsizetype dash = toText.indexOf(u'-');
        Verse from, toStart, toEnd;
        // Without a dash the whole text is parsed twice, so a single verse becomes a range whose
        // start and end are equal.
        if (!votesOk || !parseVerse(fromText, from)
            || !parseVerse(QStringView(toText).first(dash < 0 ? toText.size() : dash), toStart)
            || !parseVerse(dash < 0 ? QStringView(toText) : QStringView(toText).sliced(dash + 1), toEnd)) {
            drop(QStringLiteral("a row not of the form \"Book.C.V<TAB>Book.C.V[-Book.C.V]<TAB>votes\""), row);
            continue;
        }
        // A range into the next book ends, here, where its first book ends: the books'
        // order differs.
        if (toEnd.book != toStart.book) {
            const auto chapters = counts.verses.constFind(toStart.book.toString());
            if (chapters == counts.verses.constEnd()) {
                drop(QStringLiteral("a book the rules do not name"), row);
                continue;
            }
            // Still in King James numbering, so it must come before place(): a range from Genesis
            // into Exodus now ends at Gen 50:26.
            toEnd = {toStart.book, int(chapters->size()), chapters->back()};
            ++build.cut;
        }
        quint32 a1 = 0, a2 = 0, b1 = 0, b2 = 0, e1 = 0, e2 = 0;
        QString why;
        if (!place(from, a1, a2, why) || !place(toStart, b1, b2, why) || !place(toEnd, e1, e2, why)) {
            drop(why, row);
            continue;
        }
        // One King James verse may be several here, so the range runs from the first verse of its
        // start (b1) to the last verse of its end (e2).
        quint32 end = e2;
        if (end < b1) {
            // The range's end stands before its start here (Romans 16:25-27 as 14:24-26):
            // it ends with the last verse of its first chapter.
            const SynodalVerses s = renumbering.map(toStart.book, toStart.chapter, toStart.verse);
            const SynodalBook &book = books[std::size_t(s.book - 1)];
            end = base[std::size_t(s.book - 1)] + quint32(book.find(s.chapter, book.chapterVerses(s.chapter)));
            ++build.cut;
        }
        // A verse whose reference is itself alone here (two verses this text joins).
        if (a1 == b1 && a2 == end) {
            drop(QStringLiteral("a reference to itself here (verses this text joins)"), row);
            continue;
        }
        // Each row counted in `rows` ends either here or in drop(), so rows = mapped + dropped;
        // leftOut is a part of mapped.
        ++build.mapped;
        if (votes <= 0) {
            ++build.leftOut;
            continue;
        }
        // Shown at the verse, and back at the first verse of the place it names, unless
        // that lies inside the verse (a passage that holds the verse itself).
        for (quint32 a = a1; a <= a2; ++a)
            add(a, b1, end, votes);
        if (b1 < a1 || b1 > a2)
            add(b1, a1, a2, votes);
    }

    // Each verse's entries, most voted first, then in the order of the text.
    QByteArray out;
    // The order of all that follows is the table's layout: header fields, book bases, reached
    // bits, offsets, entries. A change here must be matched where the table is read.
    out.append("TXRF", 4);
    appendU32(out, 1);
    appendU32(out, quint32(books.size()));
    appendU32(out, total);
    std::size_t entryCount = 0;
    for (const auto &e : entries)
        entryCount += e.size();
    appendU32(out, quint32(entryCount));
    for (const quint32 b : base)
        appendU32(out, b);
    // Which verses the data reaches at all (a bit per verse).
    QByteArray reached((total + 7) / 8, '\0');
    for (const QString &kjv : renumbering.kjvBooks()) {
        const auto chapters = counts.verses.constFind(kjv);
        if (chapters == counts.verses.constEnd())
            continue;
        for (int c = 1; c <= int(chapters->size()); ++c) {
            for (int v = 1; v <= (*chapters)[std::size_t(c - 1)]; ++v) {
                quint32 f = 0, t = 0;
                QString why;
                if (place({kjv, c, v}, f, t, why)) {
                    for (quint32 g = f; g <= t; ++g)
                        reached[g / 8] = char(uchar(reached[g / 8]) | (1u << (g % 8)));
                }
            }
        }
    }
    out += reached;
    // What precedes the bits is a multiple of four bytes long; the zeros bring the offsets back to
    // a four-byte boundary.
    while (out.size() % 4)
        out.append('\0');
    // Offsets count entries, not bytes. Verses with 2, 0 and 3 entries give 0, 2, 2, 5: a verse's
    // entries run up to the next offset, equal offsets mean none, and the extra last one closes
    // the final verse.
    quint32 offset = 0;
    for (const auto &e : entries) {
        appendU32(out, offset);
        offset += quint32(e.size());
    }
    appendU32(out, offset);
    for (const auto &e : entries) {
        std::vector<std::pair<int, std::pair<quint32, quint32>>> sorted;
        // Votes are negated so that the ascending sort puts the largest first (9 before 5 as -9,
        // -5), and ties fall to the start, then the end. The votes themselves are not written.
        for (const auto &[target, votes] : e)
            sorted.push_back({-votes, target});
        std::sort(sorted.begin(), sorted.end());
        for (const auto &[votes, target] : sorted) {
            appendU16(out, quint16(target.first));
            appendU16(out, quint16(target.second));
        }
    }
    build.entries = int(entryCount);
    build.table = out;
    return build;
}
