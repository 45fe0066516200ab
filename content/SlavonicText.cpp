// The Church Slavonic text of a book: stored by the build under /slavonic (zlib through
// qCompress), unpacked once per book and run.
//
// Unpacked form, host byte order: ints magic, text length L, mark count M, map size S;
// then L UTF-16 code units, M marks of three ints (kind, start, end), S bytes of the verse
// map's stored form (VerseMap::store).
#include "SlavonicText.h"

#include "Catalogue.h"

#include <QResource>

#include <array>
#include <cstring>
#include <optional>

namespace {

// Packs a book's text, marks and verse map into one compressed block and reads such a block back.
// store writes the parts in the order in which fromStored reads them, so the two must change
// together. fromStored answers with an empty book when a size or range check fails, and verseText
// relies on those checks when it cuts a verse out of the text. forBook loads a book at its first
// request and keeps the result. Apart from this, codeOfEditionBook translates the edition's book
// names into codes.
constexpr int Magic = 0x564C'5343;  // "CSLV" in a little-endian file
// With four-byte ints this is 16, which the fixed offsets 0, 4, 8 and 12 in fromStored also
// assume.
constexpr qsizetype HeaderBytes = 4 * sizeof(int);

// Not inlined: GCC's bounds warnings (with the sanitizers) would follow an empty array's
// one-byte buffer into reads that the size checks before them rule out.
[[gnu::noinline]] int intAt(const QByteArray &bytes, qsizetype offset)
{
    int value;
    // Copied, not read through an int pointer, because the offset may be unaligned: after a text
    // of 3 units the marks begin at 16 + 6 = 22. The caller makes sure that the bytes are there.
    std::memcpy(&value, bytes.constData() + offset, sizeof value);
    return value;
}

void append(QByteArray &bytes, int value)
{
    bytes.append(reinterpret_cast<const char *>(&value), sizeof value);
}

// The edition's names of its books and the catalogue's codes. The Prayer of Manasses goes
// on 2 Paralipomenon after its last chapter.
const std::pair<const char *, const char *> EditionBooks[] = {
    {"Genesis", "bit"},
    {"Exodus", "ish"},
    {"Leviticus", "lev"},
    {"Numbers", "chi"},
    {"Deuteronomy", "vto"},
    {"Joshua", "nav"},
    {"Judges", "sud"},
    {"Ruth", "ruf"},
    {"I Samuel", "1ca"},
    {"II Samuel", "2ca"},
    {"I Kings", "3ca"},
    {"II Kings", "4ca"},
    {"I Chronicles", "1pa"},
    {"II Chronicles", "2pa"},
    {"Prayer of Manasses", "2pa"},
    {"Ezra", "1ez"},
    {"Nehemiah", "nee"},
    {"I Esdras", "2ez"},
    {"Tobit", "tov"},
    {"Judith", "iud"},
    {"Esther", "esf"},
    {"Job", "iov"},
    {"Psalms", "psa"},
    {"Proverbs", "pri"},
    {"Ecclesiastes", "ekk"},
    {"Song of Solomon", "pes"},
    {"Wisdom", "pre"},
    {"Sirach", "sir"},
    {"Isaiah", "isa"},
    {"Jeremiah", "ier"},
    {"Lamentations", "pla"},
    {"Epistle of Jeremiah", "pos"},
    {"Baruch", "var"},
    {"Ezekiel", "iez"},
    {"Daniel", "dan"},
    {"Hosea", "osi"},
    {"Joel", "ioi"},
    {"Amos", "amo"},
    {"Obadiah", "avd"},
    {"Jonah", "ion"},
    {"Micah", "mih"},
    {"Nahum", "nau"},
    {"Habakkuk", "avv"},
    {"Zephaniah", "sof"},
    {"Haggai", "agg"},
    {"Zechariah", "zah"},
    {"Malachi", "mal"},
    {"I Maccabees", "1ma"},
    {"II Maccabees", "2ma"},
    {"III Maccabees", "3ma"},
    {"II Esdras", "3ez"},
    {"Matthew", "Mat"},
    {"Mark", "Mark"},
    {"Luke", "Luka"},
    {"John", "Ioan"},
    {"Acts", "Dean"},
    {"James", "Iak"},
    {"I Peter", "1Petr"},
    {"II Peter", "2Petr"},
    {"I John", "1ioan"},
    {"II John", "2Ioan"},
    {"III John", "3Ioan"},
    {"Jude", "Iuda"},
    {"Romans", "Rim"},
    {"I Corinthians", "1Kor"},
    {"II Corinthians", "2Kor"},
    {"Galatians", "Gal"},
    {"Ephesians", "Efes"},
    {"Philippians", "Filip"},
    {"Colossians", "Kol"},
    {"I Thessalonians", "1Fes"},
    {"II Thessalonians", "2Fes"},
    {"I Timothy", "1Tim"},
    {"II Timothy", "2Tim"},
    {"Titus", "Tit"},
    {"Philemon", "Filim"},
    {"Hebrews", "Evr"},
    {"Revelation of John", "Apok"},
};

}  // namespace

QString SlavonicText::codeOfEditionBook(QStringView name)
{
    // The match is exact, case included, and an unlisted name gives a null string. Codes are not
    // unique: "II Chronicles" and "Prayer of Manasses" both give "2pa", so the table cannot simply
    // be read backwards.
    for (const auto &[edition, code] : EditionBooks)
        if (name == QLatin1String(edition))
            return QString::fromLatin1(code);
    return QString();
}

SlavonicText &SlavonicText::operator=(const SlavonicText &other)
{
    if (this == &other)
        return *this;
    m_mapBytes = other.m_mapBytes;
    m_text = other.m_text;
    m_marks = other.m_marks;
    m_hasText = other.m_hasText;
    // Rebuilt from this object's own m_mapBytes instead of being copied from other, so the bytes
    // have to be assigned first.
    m_map = VerseMap::fromStored(m_mapBytes);
    return *this;
}

QByteArray SlavonicText::store(const QString &text, const QList<Mark> &marks, const std::vector<int> &chapterStarts,
                               const std::vector<int> &chapterFirst, const std::vector<VerseSpan> &verses)
{
    const QByteArray map = VerseMap::store(chapterStarts, chapterFirst, verses);
    QByteArray raw;
    append(raw, Magic);
    append(raw, int(text.size()));
    append(raw, int(marks.size()));
    append(raw, int(map.size()));
    // The header counts UTF-16 units, while append takes bytes, hence the factor of two here and
    // again in fromStored.
    raw.append(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    // Ranges are written as given; one that lies outside the text makes fromStored reject the
    // whole book later.
    for (const Mark &mark : marks) {
        append(raw, mark.kind);
        append(raw, mark.start);
        append(raw, mark.end);
    }
    raw.append(map);
    return qCompress(raw, 9);
}

SlavonicText SlavonicText::fromStored(const QByteArray &stored)
{
    SlavonicText book;
    const QByteArray raw = qUncompress(stored);
    // Data that cannot be unpacked arrives as an empty array and fails the size test, which has to
    // stand before the first intAt.
    if (raw.size() < HeaderBytes || intAt(raw, 0) != Magic)
        return book;
    const qsizetype length = intAt(raw, 4), marks = intAt(raw, 8), mapSize = intAt(raw, 12);
    // The size must match exactly: 3 units, 1 mark and a map of 40 bytes need 16 + 6 + 12 + 40 =
    // 74. The copying below depends on this and checks no bounds itself.
    if (length < 0 || marks < 0 || mapSize < 0 || raw.size() != HeaderBytes + length * 2 + marks * 12 + mapSize)
        return book;
    qsizetype at = HeaderBytes;
    book.m_text.resize(length);
    std::memcpy(book.m_text.data(), raw.constData() + at, size_t(length) * 2);
    at += length * 2;
    for (qsizetype i = 0; i < marks; ++i, at += 12) {
        const Mark mark{intAt(raw, at), intAt(raw, at + 4), intAt(raw, at + 8)};
        // A mark may be empty or end exactly at the text's end; a single one out of range discards
        // the book.
        if (mark.start < 0 || mark.end < mark.start || mark.end > length)
            return SlavonicText();
        book.m_marks.append(mark);
    }
    // What follows the last mark is exactly the mapSize bytes counted above.
    book.m_mapBytes = raw.sliced(at);
    book.m_map = VerseMap::fromStored(book.m_mapBytes);
    for (int i = 0; i < book.m_map.size(); ++i) {
        const VerseSpan span = book.m_map.at(i);
        // Needed by verseText, since sliced requires a range inside the text.
        if (span.start < 0 || span.end < span.start || span.end > length)
            return SlavonicText();
        // A span whose start equals its end is a verse without text and does not count.
        if (span.end > span.start)
            book.m_hasText = true;
    }
    return book;
}

QStringView SlavonicText::verseText(int i) const
{
    if (i < 0 || i >= m_map.size())
        return {};
    const VerseSpan span = m_map.at(i);
    return QStringView(m_text).sliced(span.start, span.end - span.start);
}

const SlavonicText &SlavonicText::forBook(int book)
{
    Q_ASSERT(book >= 1 && book <= BookCount);
    static std::array<std::optional<SlavonicText>, BookCount> kept;
    std::optional<SlavonicText> &slot = kept[std::size_t(book - 1)];
    if (!slot) {
        const QResource stored(QStringLiteral(":/slavonic/") + QString::fromLatin1(BookCodes[book - 1]).toUpper());
        // Filled before the resource is looked at, so a missing one leaves an empty book that is
        // kept and not sought again.
        slot.emplace();
        // data() gives the stored bytes as they are only when the resource system has not
        // compressed them itself. fromRawData does not copy them, which suffices because
        // fromStored unpacks them into its own array during the call.
        if (stored.isValid() && stored.compressionAlgorithm() == QResource::NoCompression)
            *slot = fromStored(QByteArray::fromRawData(reinterpret_cast<const char *>(stored.data()), stored.size()));
    }
    return *slot;
}
