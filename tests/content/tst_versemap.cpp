// The verse maps against the source text: every numbered verse of the 78 source files is
// found by its chapter and verse, and the view's text at the map's span is that verse
// (its number, a blank, its words, markup aside). Also where positions between verses go.
#include "BookStream.h"
#include "BookTable.h"
#include "BookTexts.h"
#include "Catalogue.h"
#include "RtfReader.h"
#include "VerseMap.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

#include <map>
#include <vector>

namespace {

// A source line's words as the documents write them: no markup, plain quotes and hyphens,
// single blanks.
QString plainWords(QString text)
{
    text.remove(QStringLiteral("<i>"));
    text.remove(QStringLiteral("</i>"));
    text.replace(QStringLiteral("&mdash;"), QStringLiteral(" - "));
    text.replace(QStringLiteral("&nbsp;"), QStringLiteral(" "));
    text.remove(QStringLiteral("&#769;"));
    text.remove(QChar(0x0301));
    text.replace(QChar(0x00A0), u' ');
    text.replace(u'«', u'"');
    text.replace(u'»', u'"');
    text.replace(QChar(0x2010), u'-');
    return text.simplified();
}

// chapter -> verse -> words, of one source file.
using SourceVerses = std::map<int, std::map<int, QString>>;

SourceVerses readSource(const QString &file)
{
    QFile source(QDir(QStringLiteral(TARVEL_SCRIPTURE_DIR)).filePath(file));
    if (!source.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(source.fileName()));
    SourceVerses verses;
    static const QRegularExpression mark(QStringLiteral("^#(\\d+):(\\d+)#(.*)$"));
    for (const QString &line : QString::fromUtf8(source.readAll()).split(u'\n')) {
        const QRegularExpressionMatch m = mark.match(line.trimmed());
        if (!m.hasMatch() || m.captured(2).toInt() == 0)
            continue;
        QString &words = verses[m.captured(1).toInt()][m.captured(2).toInt()];
        words = plainWords(words + u' ' + m.captured(3));  // a verse in two paragraphs is one
    }
    return verses;
}

}  // namespace

class TestVerseMap : public QObject
{
    Q_OBJECT
private slots:
    void everyVerseOfTheSourceIsWhereTheMapSays()
    {
        int checked = 0;
        for (int book = 1; book <= BookCount; ++book) {
            const BookEntry &entry = BookTable[book - 1];
            const VerseMap &map = VerseMap::forBook(book);
            QVERIFY2(map.isStored(), BookCodes[book - 1]);  // read in place, not made at run time
            const QString &text = BookTexts::text(book);
            SourceVerses source = readSource(QString::fromLatin1(entry.sourceFile));
            if (entry.appendixFile) {
                // The Prayer of Manasseh: the chapter after the book's last.
                const SourceVerses appendix = readSource(QString::fromLatin1(entry.appendixFile));
                QCOMPARE(appendix.size(), size_t(1));
                source[source.rbegin()->first + 1] = appendix.begin()->second;
            }
            QCOMPARE(map.chapterCount(), int(source.size()));
            int index = 0;
            for (const auto &[chapter, verses] : source) {
                QCOMPARE(map.verseCount(chapter), int(verses.size()));
                for (const auto &[verse, words] : verses) {
                    const int i = map.find(chapter, verse);
                    // In text order, verse after verse.
                    QCOMPARE(i, index++);
                    const VerseSpan &span = map.at(i);
                    QCOMPARE(span.chapter, chapter);
                    QCOMPARE(span.verse, verse);
                    const QString shown = text.mid(span.start, span.end - span.start);
                    const QString expected = QString::number(verse) + u' ' + words;
                    if (shown != expected)
                        QFAIL(qPrintable(QStringLiteral("%1 %2:%3 shows \"%4\", the source has \"%5\"")
                                             .arg(QLatin1String(BookCodes[book - 1]))
                                             .arg(chapter)
                                             .arg(verse)
                                             .arg(shown.left(200), expected.left(200))));
                    QCOMPARE(map.indexAt(span.start), i);
                    QCOMPARE(map.indexAt(span.end - 1), i);
                    ++checked;
                }
            }
            QCOMPARE(map.size(), index);
            QCOMPARE(map.find(0, 1), -1);
            QCOMPARE(map.find(1, 0), -1);
            QCOMPARE(map.find(map.chapterCount() + 1, 1), -1);
            QCOMPARE(map.find(1, map.verseCount(1) + 1), -1);
        }
        QCOMPARE(checked, 37102);
    }

    // The map the build stored is the one the reader makes from the document now.
    void theStoredMapIsTheReadersMap()
    {
        for (int book : {1, 20, 22, 27, 54, 77}) {
            const VerseMap &stored = VerseMap::forBook(book);
            const QByteArray made = VerseMap::build(
                *RtfReader::read(BookStream(QLatin1String(BookCodes[book - 1])).bytes()));
            const VerseMap fresh = VerseMap::fromStored(made);
            QCOMPARE(fresh.size(), stored.size());
            for (int i = 0; i < stored.size(); ++i) {
                QCOMPARE(fresh.at(i).start, stored.at(i).start);
                QCOMPARE(fresh.at(i).end, stored.at(i).end);
            }
        }
    }

    // A map made at run time (for a book the build stored none of) keeps its own bytes:
    // after the bytes it was made from are gone and their memory used again, it still
    // reads as the stored one.
    void aMapMadeNowKeepsItsBytes()
    {
        for (int book : {22, 62}) {
            const VerseMap &stored = VerseMap::forBook(book);
            const VerseMap made = VerseMap::made(
                *RtfReader::read(BookStream(QLatin1String(BookCodes[book - 1])).bytes()));
            QVERIFY(!made.isStored());
            // Memory of the size of the freed form, filled with other bytes.
            std::vector<QByteArray> churn;
            for (int i = 0; i < 64; ++i)
                churn.emplace_back(qsizetype(16 + 16 * stored.size()) + i, char(0x5a + i));
            QCOMPARE(made.size(), stored.size());
            QCOMPARE(made.chapterCount(), stored.chapterCount());
            for (int i = 0; i < stored.size(); ++i) {
                QCOMPARE(made.at(i).chapter, stored.at(i).chapter);
                QCOMPARE(made.at(i).verse, stored.at(i).verse);
                QCOMPARE(made.at(i).start, stored.at(i).start);
            }
        }
    }

    // Chapters begin at their headings; what stands between verses goes with a verse.
    void headingsTitlesAndPassages()
    {
        const QString &psalms = BookTexts::text(22);
        const VerseMap &psalter = VerseMap::forBook(22);
        QCOMPARE(psalter.chapterCount(), 151);
        QVERIFY(psalms.mid(psalter.chapterStart(10)).startsWith(u"Псалом 10"));
        // Psalm 10's unnumbered title, between its heading and verse 1, goes with verse 1, and
        // so does its heading.
        const int title = psalter.chapterStart(10) + 12;
        QVERIFY(title < psalter.at(psalter.find(10, 1)).start);
        QCOMPARE(psalter.indexAt(title), psalter.find(10, 1));
        QCOMPARE(psalter.indexAt(psalter.chapterStart(10)), psalter.find(10, 1));
        // The blank and break after a verse go with it.
        const VerseSpan &verse2 = psalter.at(psalter.find(10, 2));
        QCOMPARE(psalter.indexAt(verse2.end), psalter.find(10, 2));
        // Psalm 151 has no heading: it begins with its bracketed title after psalm 150.
        QCOMPARE(psalms.at(psalter.chapterStart(151)), u'[');
        QVERIFY(psalter.chapterStart(151) > psalter.at(psalter.find(150, 6)).end);
        QCOMPARE(psalter.indexAt(psalter.chapterStart(151)), psalter.find(151, 1));

        // The Prayer of Manasseh: chapter 37 of 2 Paralipomenon, from its title on.
        const VerseMap &chronicles = VerseMap::forBook(14);
        QCOMPARE(chronicles.chapterCount(), 37);
        QVERIFY(BookTexts::text(14).mid(chronicles.chapterStart(37)).startsWith(u"Молитва Манассии"));
        QCOMPARE(chronicles.verseCount(37), 15);

        // Esther's passage and Sirach's prologue, before chapter 1, go with 1:1.
        QCOMPARE(VerseMap::forBook(20).indexAt(0), 0);
        QCOMPARE(VerseMap::forBook(27).indexAt(0), 0);
        QVERIFY(BookTexts::text(27).mid(VerseMap::forBook(27).chapterStart(1)).startsWith(u"1"));
        QVERIFY(VerseMap::forBook(20).chapterStart(1) > 100);

        // Inline chapters: "3" on a line of its own before 3:1 of John.
        const VerseMap &john = VerseMap::forBook(54);
        QVERIFY(BookTexts::text(54).mid(john.chapterStart(3)).startsWith(u"3"_qs + QChar::LineSeparator));
        QCOMPARE(john.indexAt(-1), -1);
        QCOMPARE(john.indexAt(int(BookTexts::text(54).size()) + 10), john.size() - 1);
    }

    // A map made from a document whose numbers skip, or that has no verse, is refused.
    void brokenNumberingIsRefused()
    {
        const auto build = [](const char *body) {
            const QByteArray rtf = QByteArray("{\\rtf1\\ansi ") + body + "}";
            return VerseMap::build(*RtfReader::read(rtf));
        };
        QVERIFY(!build("{\\b 1}\\line {\\super 1 }a {\\super 2 }b\\par").isEmpty());
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, build("{\\b 1}\\line {\\super 1 }a {\\super 3 }b\\par"));
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, build("{\\b 1}\\line {\\b 3}\\line {\\super 1 }a\\par"));
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, build("{\\super 1 }a\\par"));
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, build("text only\\par"));
        // A stored form that is no map gives an empty map.
        QCOMPARE(VerseMap::fromStored(QByteArrayView("nonsense")).size(), 0);
    }
};

QTEST_MAIN(TestVerseMap)
#include "tst_versemap.moc"
