// The verse maps: made from the reader's document by the build, stored under /versemaps
// (host byte order, uncompressed, named like the documents) and read in place.
//
// Stored form, all ints: a magic number, the chapter count C, the verse count N, C chapter
// starts, C + 1 first-verse indexes (the last being N), then N VerseSpan records.
#include "VerseMap.h"

#include "BookStream.h"
#include "Catalogue.h"
#include "RtfReader.h"

#include <QFont>
#include <QResource>
#include <QTextBlock>
#include <QTextDocument>

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <vector>

namespace {

constexpr int Magic = 0x5041'4D56;  // "VMAP" in a little-endian file
constexpr int HeaderInts = 3;

static_assert(sizeof(VerseSpan) == 4 * sizeof(int), "a stored record is four ints");

bool isBreak(QChar c)
{
    return c == QChar::LineSeparator || c == QChar::ParagraphSeparator || c == u'\n' || c == u'\r';
}

bool isBlankOrBreak(QChar c)
{
    return c == u' ' || c == u'\t' || c == QChar::Nbsp || isBreak(c);
}

// A number of decimal digits (at most 4), or -1.
int numberOf(QStringView text)
{
    if (text.isEmpty() || text.size() > 4)
        return -1;
    int value = 0;
    for (QChar c : text) {
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + (c.unicode() - u'0');
    }
    return value;
}

// A run of text in one of the kinds the map looks at, within one block.
struct Run
{
    enum Kind { Other, Raised, Bold } kind = Other;
    int position = 0;
    QString text;
};

std::vector<Run> runsOf(const QTextDocument &document)
{
    std::vector<Run> runs;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        bool open = false;
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid())
                continue;
            const QTextCharFormat format = fragment.charFormat();
            Run::Kind kind = Run::Other;
            if (format.verticalAlignment() == QTextCharFormat::AlignSuperScript)
                kind = Run::Raised;
            else if (format.fontWeight() >= QFont::Bold)
                kind = Run::Bold;
            if (open && runs.back().kind == kind
                && runs.back().position + runs.back().text.size() == fragment.position()) {
                runs.back().text += fragment.text();
            } else {
                runs.push_back({kind, fragment.position(), fragment.text()});
                open = true;
            }
        }
    }
    return runs;
}

[[noreturn]] void fail(int position, const QString &what)
{
    throw std::runtime_error(QStringLiteral("text position %1: %2").arg(position).arg(what).toStdString());
}

// The chapter a bold run heads, or -1: its number, "Псалом N", or 0 for "Предисловие".
int headedChapter(const Run &run, int &numberPosition)
{
    qsizetype lead = 0;
    while (lead < run.text.size() && isBlankOrBreak(run.text[lead]))
        ++lead;
    numberPosition = run.position + int(lead);
    const QStringView text = QStringView(run.text).trimmed();
    if (text == u"Предисловие")
        return 0;
    if (text.startsWith(u"Псалом "))
        return numberOf(text.mid(7).trimmed());
    return numberOf(text);
}

}  // namespace

QByteArray VerseMap::build(const QTextDocument &document)
{
    const QString text = document.toRawText();
    std::vector<int> chapterStarts;
    std::vector<int> chapterFirst;
    std::vector<VerseSpan> verses;
    std::vector<int> textStarts;  // where each verse's text begins, behind its number
    int chapter = -1;             // -1 before the first heading, 0 in a prologue
    int lastVerse = 0;
    std::vector<int> bounds;  // verse numbers and headings: a verse's text ends before the next

    for (const Run &run : runsOf(document)) {
        if (run.kind == Run::Bold) {
            int at = 0;
            const int headed = headedChapter(run, at);
            if (headed < 0)
                continue;  // bold text that is no heading: Esther's passage
            if (headed != (chapter < 0 ? (headed == 0 ? 0 : 1) : chapter + 1))
                fail(at, QStringLiteral("chapter %1 follows chapter %2").arg(headed).arg(chapter));
            chapter = headed;
            lastVerse = 0;
            bounds.push_back(at);
            if (chapter > 0) {
                chapterStarts.push_back(at);
                chapterFirst.push_back(int(verses.size()));
            }
            continue;
        }
        if (run.kind != Run::Raised)
            continue;
        const QStringView raised = QStringView(run.text);
        const QStringView digits = raised.trimmed();
        const int verse = numberOf(digits);
        if (verse < 1)
            fail(run.position, QStringLiteral("raised text \"%1\" is no verse number").arg(digits.left(20)));
        if (chapter <= 0)
            fail(run.position, QStringLiteral("verse %1 stands before chapter 1").arg(verse));
        if (verse == 1 && lastVerse > 0) {
            // Numbers that start again without a heading: the next chapter, which begins where
            // the text goes on after the verse before.
            ++chapter;
            int from = verses.back().end;
            while (from < text.size() && isBlankOrBreak(text[from]))
                ++from;
            chapterStarts.push_back(from);
            chapterFirst.push_back(int(verses.size()));
        } else if (verse != lastVerse + 1) {
            fail(run.position,
                 QStringLiteral("verse %1:%2 follows verse %1:%3").arg(chapter).arg(verse).arg(lastVerse));
        }
        const int start = run.position + int(raised.indexOf(digits));
        const int textStart = run.position + int(run.text.size());
        bounds.push_back(start);
        // The verse ends at the first break or before the next number or heading, whichever
        // comes first, without the blanks before it; the break is found here, the rest below.
        int end = textStart;
        while (end < text.size() && !isBreak(text[end]))
            ++end;
        verses.push_back({chapter, verse, start, end});
        textStarts.push_back(textStart);
        lastVerse = verse;
    }
    std::sort(bounds.begin(), bounds.end());
    for (size_t i = 0; i < verses.size(); ++i) {
        VerseSpan &span = verses[i];
        const auto next = std::upper_bound(bounds.begin(), bounds.end(), span.start);
        if (next != bounds.end())
            span.end = std::min(span.end, *next);
        while (span.end > textStarts[i] && isBlankOrBreak(text[span.end - 1]))
            --span.end;
    }
    if (verses.empty())
        fail(0, QStringLiteral("the document holds no numbered verse"));
    for (size_t c = 0; c < chapterStarts.size(); ++c) {
        const int first = chapterFirst[c];
        const int last = c + 1 < chapterFirst.size() ? chapterFirst[c + 1] : int(verses.size());
        if (first == last)
            fail(chapterStarts[c], QStringLiteral("chapter %1 holds no verse").arg(c + 1));
    }
    return store(chapterStarts, chapterFirst, verses);
}

QByteArray VerseMap::store(const std::vector<int> &chapterStarts, std::vector<int> chapterFirst,
                           const std::vector<VerseSpan> &verses)
{
    chapterFirst.push_back(int(verses.size()));
    std::vector<int> stored;
    stored.reserve(HeaderInts + chapterStarts.size() * 2 + 1 + verses.size() * 4);
    stored.push_back(Magic);
    stored.push_back(int(chapterStarts.size()));
    stored.push_back(int(verses.size()));
    stored.insert(stored.end(), chapterStarts.begin(), chapterStarts.end());
    stored.insert(stored.end(), chapterFirst.begin(), chapterFirst.end());
    for (const VerseSpan &span : verses)
        stored.insert(stored.end(), {span.chapter, span.verse, span.start, span.end});
    return QByteArray(reinterpret_cast<const char *>(stored.data()), qsizetype(stored.size() * sizeof(int)));
}

int VerseMap::intAt(qsizetype index) const
{
    int value;
    std::memcpy(&value, m_data + index * qsizetype(sizeof(int)), sizeof value);
    return value;
}

VerseSpan VerseMap::at(int i) const
{
    Q_ASSERT(i >= 0 && i < m_verseCount);
    VerseSpan span;
    std::memcpy(&span, m_data + (m_verses + qsizetype(i) * 4) * qsizetype(sizeof(int)), sizeof span);
    return span;
}

VerseMap VerseMap::fromStored(QByteArrayView stored)
{
    VerseMap map;
    const qsizetype count = stored.size() / qsizetype(sizeof(int));
    if (stored.size() % qsizetype(sizeof(int)) != 0 || count < HeaderInts)
        return map;
    map.m_data = stored.data();
    const qsizetype chapters = map.intAt(1), verses = map.intAt(2);
    if (map.intAt(0) != Magic || chapters < 1 || verses < chapters
        || count != HeaderInts + chapters * 2 + 1 + verses * 4)
        return VerseMap();
    map.m_chapterCount = int(chapters);
    map.m_verseCount = int(verses);
    map.m_chapterStarts = HeaderInts;
    map.m_chapterFirst = HeaderInts + chapters;
    map.m_verses = HeaderInts + chapters * 2 + 1;
    return map;
}

VerseMap VerseMap::made(const QTextDocument &document)
{
    const QByteArray stored = build(document);
    VerseMap map = fromStored(stored);
    map.m_owned = stored;  // shares the bytes map.m_data points into
    return map;
}

const VerseMap &VerseMap::forBook(int book)
{
    Q_ASSERT(book >= 1 && book <= BookCount);
    static std::array<std::optional<VerseMap>, BookCount> kept;
    std::optional<VerseMap> &slot = kept[std::size_t(book - 1)];
    if (!slot) {
        const QString code = QString::fromLatin1(BookCodes[book - 1]);
        const QResource stored(QStringLiteral(":/versemaps/") + code.toUpper());
        VerseMap map;
        if (stored.isValid() && stored.compressionAlgorithm() == QResource::NoCompression)
            map = fromStored(QByteArrayView(reinterpret_cast<const char *>(stored.data()), stored.size()));
        if (map.m_verseCount == 0) {
            // The same stored bytes and the same reader as the build's map.
            const BookStream stream(code);
            map = made(*RtfReader::read(stream.bytes()));
        }
        slot = std::move(map);
    }
    return *slot;
}

int VerseMap::find(int chapter, int verse) const
{
    if (chapter < 1 || chapter > m_chapterCount || verse < 1 || verse > verseCount(chapter))
        return -1;
    return intAt(m_chapterFirst + chapter - 1) + verse - 1;
}

int VerseMap::verseCount(int chapter) const
{
    if (chapter < 1 || chapter > m_chapterCount)
        return 0;
    return intAt(m_chapterFirst + chapter) - intAt(m_chapterFirst + chapter - 1);
}

int VerseMap::chapterStart(int chapter) const
{
    if (chapter < 1 || chapter > m_chapterCount)
        return -1;
    return intAt(m_chapterStarts + chapter - 1);
}

int VerseMap::indexAt(int position) const
{
    if (position < 0 || m_verseCount == 0)
        return -1;
    // The first verse that starts after the position.
    int low = 0, high = m_verseCount;
    while (low < high) {
        const int middle = low + (high - low) / 2;
        if (at(middle).start <= position)
            low = middle + 1;
        else
            high = middle;
    }
    if (low == 0)
        return 0;  // before the first verse: a prologue, a passage, the first heading
    const int i = low - 1;
    const VerseSpan span = at(i);
    if (position < span.end || low == m_verseCount)
        return i;
    // Between two verses: what opens the next chapter belongs to its first verse.
    const VerseSpan next = at(low);
    if (next.chapter != span.chapter && position >= chapterStart(next.chapter))
        return low;
    return i;
}
