// The whole-Bible search's steps on a made-up Bible of 77 short texts: which following
// book is loaded, which are passed, where the walk ends, and that one press is bounded
// however the book number is moved under it.
#include "BibleSearch.h"
#include "Catalogue.h"

#include <QTest>

namespace {
// Book n reads "книга n"; a few books hold more.
QStringList madeUpBible()
{
    QStringList books;
    for (int n = 1; n <= BookCount; ++n)
        books << QStringLiteral("книга %1").arg(n);
    books[40 - 1] += u" Моисеев закон"_qs;
    books[42 - 1] += u" и Моисей сказал"_qs;
    return books;
}

// The steps of one press from `from`, as "S41 L42": Skip, Load, Past the end, Out of steps.
QString walk(const QStringList &bible, int from, const QString &text, TextFindOptions options, bool stopped = false,
             bool alwaysBackTo = false)
{
    BibleSearch search(from, [&bible](int book) { return QStringView(bible[book - 1]); });
    QStringList steps;
    int current = from;
    for (;;) {
        const BibleSearch::Step step = search.next(current, text, options, stopped);
        steps << QStringLiteral("%1%2").arg(QChar(u"SLPO"[step.kind])).arg(step.book);
        if (step.kind != BibleSearch::Step::Skip)
            return steps.join(u' ');
        current = alwaysBackTo ? from : step.book;
    }
}
} // namespace

class TestBibleSearch : public QObject
{
    Q_OBJECT
private slots:
    void steps_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("matchCase");
        QTest::addColumn<bool>("wholeWord");
        QTest::addColumn<QString>("expected");
        // Books after `from` passed, up to and including the last book, which is loaded.
        const auto toTheEnd = [](int from) {
            QStringList steps;
            for (int book = from + 1; book < BookCount; ++book)
                steps << QStringLiteral("S%1").arg(book);
            return (steps << QStringLiteral("L%1").arg(BookCount)).join(u' ');
        };
        QTest::newRow("next holder loaded") << 38 << u"моисе"_qs << false << false << u"S39 L40"_qs;
        QTest::newRow("case passes the holders") << 38 << u"моисе"_qs << true << false << toTheEnd(38);
        QTest::newRow("whole word passes one") << 38 << u"Моисей"_qs << false << true << u"S39 S40 S41 L42"_qs;
        QTest::newRow("miss ends on the last book") << 74 << u"щъщ"_qs << false << false << u"S75 S76 L77"_qs;
        QTest::newRow("the last book is loaded") << 76 << u"щъщ"_qs << false << false << u"L77"_qs;
        QTest::newRow("past the last book") << 77 << u"щъщ"_qs << false << false << u"P78"_qs;
        QTest::newRow("further past it") << 78 << u"щъщ"_qs << false << false << u"P79"_qs;
        QTest::newRow("before any book") << 0 << u"книга 1"_qs << true << true << u"L1"_qs;
        QTest::newRow("empty text finds nothing") << 75 << QString() << false << false << u"S76 L77"_qs;
    }
    void steps()
    {
        QFETCH(int, from);
        QFETCH(QString, text);
        QFETCH(bool, matchCase);
        QFETCH(bool, wholeWord);
        QFETCH(QString, expected);
        QCOMPARE(walk(madeUpBible(), from, text, {matchCase, wholeWord}), expected);
    }

    void aStoppedSearchEndsOnTheNextBook()
    {
        QCOMPARE(walk(madeUpBible(), 10, u"щъщ"_qs, {}, true), u"L11"_qs);
    }

    void onePressTakesNoMoreStepsThanBooksLeft()
    {
        // The book number put back to where the press began after every step: the walk
        // still ends, after one step per book that was left and the step past the last.
        const QStringList bible = madeUpBible();
        for (const int from : {0, 1, 50, 75}) {
            const QStringList steps = walk(bible, from, u"щъщ"_qs, {}, false, true).split(u' ');
            QCOMPARE(steps.size(), BookCount - from + 1 + 1);
            QCOMPARE(steps.last(), QStringLiteral("O%1").arg(from));
        }
    }
};

QTEST_GUILESS_MAIN(TestBibleSearch)
#include "tst_biblesearch.moc"
