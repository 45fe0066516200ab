// The catalogue's tables and its two exact, full-pass lookups; the Russian forms of numbers.
#include "Catalogue.h"
#include "RussianText.h"

#include <QSet>
#include <QTest>

// Checks the fixed tables of codes and titles, the two look-ups that turn a title or a code into a
// book number, and the helpers that cut strings and write Russian numbers. The titles live in a
// global table that initTestCase() fills once; Qt Test runs that slot before the others, and
// tables() and findByTitle() depend on it. A slot with a _data() partner runs once for each row
// there. A look-up answers with a number counted from 1, or with 0 when nothing matches.
class TestCatalogue : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(BookTitles[0].isEmpty());  // nothing fills the titles but the creation handler
        FillBookTitles();
    }

    void tables()
    {
        QSet<QString> codes, titles;
        int marked = 0;
        for (int i = 0; i < BookCount; ++i) {
            const QString code = QString::fromLatin1(BookCodes[i]);
            QVERIFY(code.size() >= 3 && code.size() <= 5);
            codes.insert(code.toLower());
            titles.insert(BookTitles[i]);
            // The lower bound is reached by the first title, Бытие, with its 5 letters.
            QVERIFY(BookTitles[i].size() >= 5 && BookTitles[i].size() <= 45);
            // The look-up compares whole strings, so a blank at either end of a stored title would
            // have to be typed as well.
            QCOMPARE(BookTitles[i].trimmed(), BookTitles[i]);
            if (BookTitles[i].endsWith(QStringLiteral(" *"))) {
                ++marked;
                // The list holds book numbers from 1 while i counts from 0. Its 11 numbers and the
                // count of 11 below together prove that all of these titles carry the mark, not
                // just that no other does.
                QVERIFY2(QList<int>({17, 18, 19, 26, 27, 31, 32, 47, 48, 49, 50}).contains(i + 1),
                         qPrintable(BookTitles[i]));
            }
        }
        QCOMPARE(codes.size(), BookCount);  // distinct also without regard to case
        QCOMPARE(titles.size(), BookCount);
        QCOMPARE(marked, 11);
    }

    void findByTitle_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("book");
        QTest::newRow("first") << u"Бытие"_qs << 1;
        QTest::newRow("last") << u"Откровение Иоанна Богослова (Апокалипсис)"_qs << 77;
        QTest::newRow("bound 50") << u"Третья книга Ездры *"_qs << 50;
        QTest::newRow("bound 51") << u"Евангелие от Матфея"_qs << 51;
        QTest::newRow("with mark") << u"Вторая книга Ездры *"_qs << 17;
        QTest::newRow("mark missing") << u"Вторая книга Ездры"_qs << 0;
        QTest::newRow("no blank after comma") << u"Книга Екклезиаста,или Проповедника"_qs << 24;
        QTest::newRow("blank after comma") << u"Книга Екклезиаста, или Проповедника"_qs << 0;
        QTest::newRow("yo") << u"Четвёртая книга Царств"_qs << 12;
        QTest::newRow("ye for yo") << u"Четвертая книга Царств"_qs << 0;
        QTest::newRow("case") << u"бытие"_qs << 0;
        QTest::newRow("trailing blank") << u"Бытие "_qs << 0;
        QTest::newRow("prefix") << u"Быти"_qs << 0;
        QTest::newRow("group node") << u"Ветхий Завет"_qs << 0;
        QTest::newRow("group node 2") << u"Послания апостола Павла"_qs << 0;
        QTest::newRow("empty") << QString() << 0;
        // 305 characters; cut to 255 they would be Бытие and 250 x, which is no title either.
        QTest::newRow("cut to 255") << (u"Бытие"_qs + QString(300, u'x')) << 0;
    }
    void findByTitle()
    {
        QFETCH(QString, text);
        QFETCH(int, book);
        QCOMPARE(FindBookByTitle(text), book);
    }

    void findByCode_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("book");
        QTest::newRow("bit") << u"bit"_qs << 1;
        QTest::newRow("Apok") << u"Apok"_qs << 77;
        QTest::newRow("3ez") << u"3ez"_qs << 50;
        QTest::newRow("Mat") << u"Mat"_qs << 51;
        QTest::newRow("1ioan") << u"1ioan"_qs << 59;
        QTest::newRow("1Ioan case differs") << u"1Ioan"_qs << 0;
        QTest::newRow("2Ioan") << u"2Ioan"_qs << 60;
        QTest::newRow("3Ioan") << u"3Ioan"_qs << 61;
        QTest::newRow("upper") << u"BIT"_qs << 0;
        QTest::newRow("empty") << QString() << 0;
        // bit and 260 blanks: a cut to 255 leaves 252 blanks, and they are not trimmed off to find
        // book 1.
        QTest::newRow("long, cut but still no code") << (u"bit"_qs + QString(260, u' ')) << 0;
    }
    void findByCode()
    {
        QFETCH(QString, text);
        QFETCH(int, book);
        QCOMPARE(FindBookByCode(text), book);
    }

    // The limit counts QChars, not UTF-8 bytes: я takes two bytes there, yet 255 of them fit.
    void shortStringCutsAt255()
    {
        ShortString s = QString(300, u'я');
        QCOMPARE(s.size(), 255);
        const QString exact(255, u'я');
        QCOMPARE(ShortString(exact + u"tail"_qs).str(), exact);
    }

    // Numbers and counted nouns as every message writes them.
    void russianNumbers_data()
    {
        QTest::addColumn<qint64>("n");
        QTest::addColumn<QString>("counted");
        const QString nb(QChar(RussianText::NoBreakSpace));
        // The casts matter: Qt Test wants each value in a row to have exactly its column's type.
        QTest::newRow("1") << qint64(1) << u"1 глава"_qs;
        QTest::newRow("2") << qint64(2) << u"2 главы"_qs;
        QTest::newRow("5") << qint64(5) << u"5 глав"_qs;
        // 11 to 14 take the third form in spite of their last digit, and so does 112, whose last
        // two digits are 12.
        QTest::newRow("11") << qint64(11) << u"11 глав"_qs;
        QTest::newRow("14") << qint64(14) << u"14 глав"_qs;
        QTest::newRow("21") << qint64(21) << u"21 глава"_qs;
        QTest::newRow("112") << qint64(112) << u"112 глав"_qs;
        QTest::newRow("0") << qint64(0) << u"0 глав"_qs;
        QTest::newRow("four digits stay whole") << qint64(1001) << u"1001 глава"_qs;
        QTest::newRow("five digits grouped") << qint64(28070) << u"28"_qs + nb + u"070 глав"_qs;
        QTest::newRow("32 767") << qint64(32767) << u"32"_qs + nb + u"767 глав"_qs;
        QTest::newRow("millions") << qint64(1234567) << u"1"_qs + nb + u"234"_qs + nb + u"567 глав"_qs;
    }
    void russianNumbers()
    {
        QFETCH(qint64, n);
        QFETCH(QString, counted);
        QCOMPARE(RussianText::count(n, u"глава", u"главы", u"глав"), counted);
    }

    void unbrokenUnits()
    {
        QCOMPARE(RussianText::unbroken(u"1 Кор 13:4"_qs), u"1\u00a0Кор\u00a013:4"_qs);
        QCOMPARE(RussianText::unbroken(u"Ин"_qs), u"Ин"_qs);
    }
};

// No application object is created; nothing here needs an event loop.
QTEST_APPLESS_MAIN(TestCatalogue)
#include "tst_catalogue.moc"
