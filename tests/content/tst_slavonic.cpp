// The Church Slavonic text as the build stores it: every numbered verse of the edition's
// export found at its place through the stored verse map with the export's text, every
// verse of both texts held against the other's map (and the ones one text lacks listed),
// the markup shown as the reader shows it, and damaged stored forms refused.
#include "Catalogue.h"
#include "ConcordanceQuery.h"
#include "SlavonicCorpus.h"
#include "SlavonicText.h"
#include "VerseMap.h"

#include <QFile>
#include <QRegularExpression>
#include <QTest>
#include <QTextDocument>

namespace {

QString withoutBlanks(QString text)
{
    text.remove(QRegularExpression(QStringLiteral("\\s+")));
    return text;
}

struct SourceVerse
{
    int book;
    int chapter;
    int verse;
    QString text;  // without markup, titles and blanks
};

// The numbered entries of the export, read here on their own terms.
std::vector<SourceVerse> sourceVerses()
{
    QFile file(QStringLiteral(TARVEL_SLAVONIC_SOURCE_DIR "/CSlElizabeth.imp"));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(file.fileName()));
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    static const QRegularExpression key(QStringLiteral("^\\$\\$\\$(.+) (\\d+):(\\d+)$"));
    static const QRegularExpression title(QStringLiteral("<title[^>]*>.*?</title>"));
    static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
    std::vector<SourceVerse> verses;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QRegularExpressionMatch match = key.match(lines[i]);
        if (!match.hasMatch() || match.captured(3).toInt() == 0)
            continue;
        QString text;
        for (qsizetype j = i + 1; j < lines.size() && !lines[j].startsWith(u"$$$"); ++j)
            text += lines[j];
        const QString name = match.captured(1);
        const int book = FindBookByCode(SlavonicText::codeOfEditionBook(name));
        if (book < 1)
            qFatal("a book of the export the catalogue lacks: %s", qPrintable(name));
        int chapter = match.captured(2).toInt();
        if (name == u"Prayer of Manasses")
            chapter += 36;
        text.remove(title).remove(tag);
        verses.push_back({book, chapter, match.captured(3).toInt(), withoutBlanks(text)});
    }
    return verses;
}

QString place(int book, int chapter, int verse)
{
    return QStringLiteral("%1 %2:%3").arg(QString::fromLatin1(BookCodes[book - 1])).arg(chapter).arg(verse);
}

}  // namespace

class TestSlavonic : public QObject
{
    Q_OBJECT

private slots:
    // Every numbered entry of the export is at its place in its book's map, with its text.
    void everyVerseOfTheSourceIsInTheMap()
    {
        const std::vector<SourceVerse> verses = sourceVerses();
        QCOMPARE(int(verses.size()), 37099);
        int empty = 0;
        for (const SourceVerse &source : verses) {
            const SlavonicText &book = SlavonicText::forBook(source.book);
            const int i = book.map().find(source.chapter, source.verse);
            QVERIFY2(i >= 0, qPrintable(place(source.book, source.chapter, source.verse)));
            const VerseSpan span = book.map().at(i);
            QCOMPARE(span.chapter, source.chapter);
            QCOMPARE(span.verse, source.verse);
            QCOMPARE(withoutBlanks(book.verseText(i).toString()), source.text);
            empty += source.text.isEmpty();
        }
        QCOMPARE(empty, 1099);
        // And the maps hold nothing more than the export.
        int mapped = 0;
        for (int n = 1; n <= BookCount; ++n)
            mapped += SlavonicText::forBook(n).map().size();
        QCOMPARE(mapped, int(verses.size()));
    }

    // Both texts against each other, verse by verse: every Synodal verse has its place in the
    // Church Slavonic map and the reverse, but for the ones listed here.
    void theTwoTextsVerseByVerse()
    {
        QStringList slavonicLacks, synodalLacks;
        int synodalVerses = 0;
        for (int n = 1; n <= BookCount; ++n) {
            const VerseMap &synodal = VerseMap::forBook(n);
            const SlavonicText &slavonic = SlavonicText::forBook(n);
            synodalVerses += synodal.size();
            for (int i = 0; i < synodal.size(); ++i) {
                const VerseSpan verse = synodal.at(i);
                const int j = slavonic.map().find(verse.chapter, verse.verse);
                if (j < 0 || slavonic.verseText(j).isEmpty())
                    slavonicLacks << place(n, verse.chapter, verse.verse);
            }
            for (int j = 0; j < slavonic.map().size(); ++j) {
                const VerseSpan verse = slavonic.map().at(j);
                if (synodal.find(verse.chapter, verse.verse) < 0)
                    synodalLacks << place(n, verse.chapter, verse.verse);
            }
        }
        QCOMPARE(synodalVerses, 37102);
        qInfo("The Church Slavonic text lacks %d verses of the Synodal text (3 Ezra and 3 Maccabees "
              "whole): %s",
              int(slavonicLacks.size()),
              qPrintable(slavonicLacks.filter(QRegularExpression(QStringLiteral("^(?!3ez |3ma )"))).join(u", ")));
        qInfo("The Synodal text lacks %d verses of the Church Slavonic text: %s", int(synodalLacks.size()),
              qPrintable(synodalLacks.join(u", ")));
        QVERIFY(synodalLacks.isEmpty());
        QCOMPARE(slavonicLacks.filter(QRegularExpression(QStringLiteral("^3ez "))).size(),
                 VerseMap::forBook(FindBookByCode(u"3ez"_qs)).size());
        QCOMPARE(slavonicLacks.filter(QRegularExpression(QStringLiteral("^3ma "))).size(),
                 VerseMap::forBook(FindBookByCode(u"3ma"_qs)).size());
        QCOMPARE(slavonicLacks.filter(QRegularExpression(QStringLiteral("^ish "))).size(), 32);
        QVERIFY(slavonicLacks.contains(u"2pa 37:15"_qs));
        QCOMPARE(slavonicLacks.size(), 1102);
    }

    // What the export marks up: titles, raised numbers, the book the edition does not hold.
    void markupAsTheReaderShowsIt()
    {
        const SlavonicText &psalter = SlavonicText::forBook(FindBookByCode(u"psa"_qs));
        const auto titleOf = [](const SlavonicText &book, const QString &text) {
            for (const SlavonicText::Mark &mark : book.marks())
                if (mark.kind == SlavonicText::Mark::Title
                    && book.text().mid(mark.start, mark.end - mark.start) == text)
                    return mark.start;
            return -1;
        };
        // The book's title opens it; the title of psalm 151, which the export gives in 150:6,
        // opens psalm 151 and is no part of 150:6.
        QCOMPARE(titleOf(psalter, u"Псалтирь"_qs), 0);
        const int i = psalter.map().find(150, 6);
        QVERIFY(i >= 0);
        QVERIFY(psalter.verseText(i).endsWith(u"Господа."));
        const int titled = int(psalter.text().indexOf(u"Псалом особь писан"));
        QVERIFY(titled > psalter.map().at(i).end);
        QVERIFY(titled < psalter.map().at(i + 1).start);
        QCOMPARE(psalter.map().chapterStart(151), titled);

        // The Prayer of Manasses: chapter 37 of 2 Paralipomenon, its title before verse 1.
        const SlavonicText &chronicles = SlavonicText::forBook(FindBookByCode(u"2pa"_qs));
        QCOMPARE(chronicles.map().chapterCount(), 37);
        QCOMPARE(chronicles.map().verseCount(37), 12);
        QVERIFY(titleOf(chronicles, u"Молитва Манассии царя Иудейска, егда пленен держашеся во Вавилоне"_qs)
                == chronicles.map().chapterStart(37));

        // The numbers the export raises (the additions of 3 Kings 2:35) are raised.
        const SlavonicText &kings = SlavonicText::forBook(FindBookByCode(u"3ca"_qs));
        const VerseSpan verse = kings.map().at(kings.map().find(2, 35));
        int raised = 0;
        for (const SlavonicText::Mark &mark : kings.marks())
            if (mark.kind == SlavonicText::Mark::Raised && mark.start >= verse.start && mark.end <= verse.end)
                ++raised;
        QCOMPARE(raised, 10);
        QVERIFY(!kings.text().contains(u'<'));

        QVERIFY(!SlavonicText::forBook(FindBookByCode(u"3ez"_qs)).hasText());
        QVERIFY(!SlavonicText::forBook(FindBookByCode(u"3ma"_qs)).hasText());
        QVERIFY(SlavonicText::forBook(FindBookByCode(u"ish"_qs)).hasText());
    }

    // Search in the Church Slavonic text: ё is е, case as asked, and word forms as far as the
    // Russian analysis of the Synodal text carries: printed for 30 words of the text, each
    // with the verses that hold it as written and with all its forms.
    void searchAndItsWordForms()
    {
        const SlavonicCorpus &corpus = SlavonicCorpus::slavonic();
        const auto count = [&](const QString &query, bool allForms, bool matchCase = false) {
            ConcordanceOptions options;
            options.allForms = allForms;
            options.matchCase = matchCase;
            return int(findVerses(corpus, ConcordanceQuery::parse(query), options).verses.size());
        };
        QVERIFY(count(u"Единороднаго"_qs, false) > 0);
        QCOMPARE(count(u"всё"_qs, false), count(u"все"_qs, false));
        QCOMPARE(count(u"ВСЕ"_qs, false), count(u"все"_qs, false));
        QVERIFY(count(u"ВСЕ"_qs, false, true) < count(u"все"_qs, false));

        const QStringList words = {u"глагола"_qs, u"рече"_qs,    u"бысть"_qs,     u"сотвори"_qs, u"возлюби"_qs,
                                   u"Господь"_qs, u"земли"_qs,   u"нощь"_qs,      u"сына"_qs,    u"отца"_qs,
                                   u"царя"_qs,    u"людие"_qs,   u"глаголаше"_qs, u"видеша"_qs,  u"приидоша"_qs,
                                   u"сердце"_qs,  u"душу"_qs,    u"словеса"_qs,   u"пророка"_qs, u"воды"_qs,
                                   u"рука"_qs,    u"очи"_qs,     u"небесе"_qs,    u"дни"_qs,     u"града"_qs,
                                   u"святаго"_qs, u"милость"_qs, u"веру"_qs,      u"хлеб"_qs,    u"храм"_qs};
        int widened = 0, asWritten = 0, withForms = 0;
        QStringList lines;
        for (const QString &word : words) {
            const int exact = count(word, false), all = count(word, true);
            QVERIFY2(exact > 0, qPrintable(word));
            QVERIFY(all >= exact);
            asWritten += exact;
            withForms += all;
            widened += all > exact;
            lines << QStringLiteral("%1 %2/%3").arg(word).arg(exact).arg(all);
        }
        qInfo("Word forms in the Church Slavonic text, verses as written/with all forms: %s",
              qPrintable(lines.join(u", ")));
        qInfo("%d of the 30 words gain verses through their forms; %d verses as written, %d with all forms", widened,
              asWritten, withForms);
    }

    void damagedStoredFormsAreRefused_data()
    {
        QTest::addColumn<QByteArray>("stored");
        const QByteArray good = SlavonicText::store(u"а\u2029б"_qs, {{SlavonicText::Mark::Title, 0, 1}}, {2}, {0},
                                                    {{1, 1, 2, 3}});
        QTest::newRow("good") << good;
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("not compressed") << QByteArray("CSLV and more");
        QByteArray raw = qUncompress(good);
        QTest::newRow("cut short") << qCompress(raw.left(raw.size() - 4));
        raw[4] = char(100);  // a text longer than the bytes
        QTest::newRow("wrong length") << qCompress(raw);
        raw = qUncompress(good);
        raw[26] = char(9);  // the first mark starting past the end of the text
        QTest::newRow("mark past the end") << qCompress(raw);
    }

    void damagedStoredFormsAreRefused()
    {
        QFETCH(QByteArray, stored);
        const SlavonicText text = SlavonicText::fromStored(stored);
        if (QByteArrayView(QTest::currentDataTag()) == "good") {
            QVERIFY(text.hasText());
            QCOMPARE(text.verseText(0).toString(), u"б"_qs);
            QCOMPARE(text.map().chapterStart(1), 2);
        } else {
            QVERIFY(!text.hasText());
            QCOMPARE(text.map().size(), 0);
        }
    }
};

QTEST_MAIN(TestSlavonic)
#include "tst_slavonic.moc"
