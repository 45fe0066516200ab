// The forward finder over plain text: case, whole words, Cyrillic ё/Ё and the range.
#include "TextFinder.h"

#include <QTest>

// Checks findText() against plain strings, each result being the index of the first match or -1
// for none. Qt Test calls find_data() before find() and then runs find() once for each row of the
// table, so adding a case means adding a row. largeText() stands apart and builds its own long
// text, as its expected index depends on the length reached. The tests share no state, and each
// search gets its text, range and options as arguments.
class TestTextFinder : public QObject
{
    Q_OBJECT
private slots:
    void find_data()
    {
        // The column names and types must agree with the QFETCH lines in find(), and each row
        // streams its values in this order.
        QTest::addColumn<QString>("haystack");
        QTest::addColumn<QString>("needle");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("matchCase");
        QTest::addColumn<bool>("wholeWord");
        QTest::addColumn<int>("expected");

        const QString latin = u"Cat scatter cat, CAT_cat"_qs;
        QTest::newRow("ignore case finds the first") << latin << u"cat"_qs << 0 << 100 << false << false << 0;
        QTest::newRow("match case skips Cat") << latin << u"cat"_qs << 0 << 100 << true << false << 5;
        // Starting at 1 leaves out "Cat" at 0; the "cat" at 5 lies inside "scatter", so 12 is the
        // first whole word.
        QTest::newRow("whole word skips scatter") << latin << u"cat"_qs << 1 << 100 << false << true << 12;
        QTest::newRow("underscore is no word character") << latin << u"CAT"_qs << 0 << 100 << true << true << 17;
        QTest::newRow("word at the very end") << latin << u"cat"_qs << 18 << 100 << true << true << 21;
        QTest::newRow("word at the very start") << latin << u"Cat"_qs << 0 << 3 << true << true << 0;
        // A candidate that is no whole word may overlap the one that is.
        QTest::newRow("overlapping whole-word candidates")
            << u"ba a a"_qs << u"a a"_qs << 0 << 100 << false << true << 3;

        const QString cyr = u"Ёж ёжик, ЕЖ ежи. Ёлка"_qs;
        QTest::newRow("ё finds Ё without case") << cyr << u"ёж"_qs << 0 << 100 << false << false << 0;
        QTest::newRow("Ё finds ё without case") << cyr << u"ЁЖИК"_qs << 0 << 100 << false << false << 3;
        QTest::newRow("ё with case skips Ё") << cyr << u"ёж"_qs << 0 << 100 << true << false << 3;
        QTest::newRow("е skips Ё and ё") << cyr << u"еж"_qs << 0 << 100 << false << false << 9;
        // Only "ёжик" at 3 could match, and only if the two letters were folded together.
        QTest::newRow("е is not ё") << cyr << u"ежик"_qs << 0 << 100 << false << false << -1;
        QTest::newRow("ё is not е") << cyr << u"ёжи."_qs << 0 << 100 << false << false << -1;
        // "Ёж" at 0 lies before the start, and the match at 3 runs on into "ёжик".
        QTest::newRow("Cyrillic whole word") << cyr << u"ёж"_qs << 1 << 100 << false << true << -1;
        QTest::newRow("Cyrillic whole word ignoring case") << cyr << u"еж"_qs << 0 << 100 << false << true << 9;
        QTest::newRow("Cyrillic ignore case last word") << cyr << u"ЁЛКА"_qs << 0 << 100 << false << true << 17;
        // A combining stress mark belongs to its letter: it ends no word.
        QTest::newRow("stress mark inside a word") << u"ми\u0301р"_qs << u"ми"_qs << 0 << 100 << false << true << -1;
        QTest::newRow("stressed word found whole") << u"ми\u0301р мир"_qs << u"ми\u0301р"_qs << 0 << 100 << false << true << 0;

        const QString range = u"abc abc abc"_qs;
        QTest::newRow("match inside the range") << range << u"abc"_qs << 1 << 10 << false << false << 4;
        // The range end is exclusive: 1 + 6 = 7, just past the "abc" at 4 to 6. One character
        // less, in the next row, loses it.
        QTest::newRow("match ending at the range end") << range << u"abc"_qs << 1 << 6 << false << false << 4;
        QTest::newRow("match crossing the range end") << range << u"abc"_qs << 1 << 5 << false << false << -1;
        // The range still runs forward from 1 to 7, not backward from the start.
        QTest::newRow("negative length counts as its size") << range << u"abc"_qs << 1 << -6 << false << false << 4;
        QTest::newRow("length past the end is clamped") << range << u"abc"_qs << 5 << 1000 << false << false << 8;
        // The size of INT_MIN does not fit in an int, so this row guards against overflow when the
        // sign is dropped.
        QTest::newRow("huge negative length") << range << u"abc"_qs << 5 << INT_MIN << false << false << 8;
        QTest::newRow("zero length") << range << u"abc"_qs << 0 << 0 << false << false << -1;
        QTest::newRow("start at the end") << range << u"abc"_qs << 11 << 10 << false << false << -1;
        QTest::newRow("start beyond the end") << range << u"abc"_qs << 12 << 10 << false << false << -1;
        // The length is kept whole when the start is raised to 0; a range of -3 to 2 would be too
        // short for "abc".
        QTest::newRow("negative start counts from 0") << range << u"abc"_qs << -3 << 5 << false << false << 0;
        QTest::newRow("never wraps") << range << u"abc"_qs << 9 << 100 << false << false << -1;
        // The word boundary is looked for outside the range as well.
        QTest::newRow("whole word beyond the range end") << u"abcd abc"_qs << u"abc"_qs << 0 << 3 << false << true << -1;
        // "bcd" fits the range exactly, but the "a" at 0, outside it, makes it part of a longer
        // word.
        QTest::newRow("whole word before the range start") << u"abcd abc"_qs << u"bcd"_qs << 1 << 7 << false << true << -1;
        QTest::newRow("empty needle") << range << QString() << 0 << 11 << false << false << -1;
        QTest::newRow("empty haystack") << QString() << u"a"_qs << 0 << 1 << false << false << -1;
        QTest::newRow("needle longer than text") << u"ab"_qs << u"abc"_qs << 0 << 10 << false << false << -1;
    }

    void find()
    {
        QFETCH(QString, haystack);
        QFETCH(QString, needle);
        QFETCH(int, start);
        QFETCH(int, length);
        QFETCH(bool, matchCase);
        QFETCH(bool, wholeWord);
        QFETCH(int, expected);
        // The braces fill the options by position, so swapping the two bools would still compile.
        QCOMPARE(findText(haystack, needle, start, length, {matchCase, wholeWord}), expected);
    }

    // A text of a large book's size: a miss scans all of it, and a word standing last
    // is found only as a whole word, not inside a longer one before it.
    void largeText()
    {
        QString text;
        const QString line = u"Ёлка ели ежа и мыла раму, Cat scatter. Жёлудьями "_qs;
        while (text.size() < 200'000)
            text += line;
        QCOMPARE(findText(text, u"Жёлудь"_qs, 0, int(text.size()), {false, true}), -1);
        const int last = int(text.size());
        // The blank takes index last, which puts the word at last + 1; the full stop ends it.
        text += u" жёлудь."_qs;
        QCOMPARE(findText(text, u"Жёлудь"_qs, 0, int(text.size()), {false, true}), last + 1);
    }
};

QTEST_APPLESS_MAIN(TestTextFinder)
#include "tst_textfinder.moc"
