// The renumbering of the cross references (tools/crossrefs): the rules held to the King
// James verse counts and this text's verse maps, well-known places landing by meaning (the
// verse reached holds the words the place is known by), every row of the data mapped, and
// rules that do not fit refused with the line named.
#include "BookTexts.h"
#include "Reference.h"
#include "Renumbering.h"
#include "TableBuilder.h"
#include "VerseMap.h"

#include <QFile>
#include <QTest>

#include <stdexcept>

namespace {

// A file that cannot be opened stops the whole test program through qFatal, so callers get no
// error to handle and a missing data file is not mistaken for an empty one.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(path));
    return file.readAll();
}

// The rules are parsed on the first call and kept in a function-local static, so the tests share
// one object and the returned reference stays good until the program ends.
const Renumbering &rules()
{
    static const Renumbering r = Renumbering::parse(
        QString::fromUtf8(readFile(QStringLiteral(TARVEL_SOURCE_DIR "/tools/crossrefs/kjv-to-synodal.txt"))));
    return r;
}

// Kept like the rules above, but read from the folder of the cross reference data, not from the
// source tree.
const KjvCounts &kjvCounts()
{
    static const KjvCounts counts = KjvCounts::parse(
        readFile(QStringLiteral(TARVEL_CROSSREFS_FOLDER "/kjv-verse-counts.tsv")));
    return counts;
}

// The range test comes first, so VerseMap is asked only about books 1 to 77. Any other book has 0
// verses, which lets this serve directly as the callback of Renumbering::check.
int synodalVerses(int book, int chapter)
{
    return book >= 1 && book <= 77 ? VerseMap::forBook(book).verseCount(chapter) : 0;
}

// "Ps 23:1" -> the short reference of what it becomes here.
QString mapped(const QString &kjv, SynodalVerses *out = nullptr)
{
    // "1Sam 24:1" splits into the book "1Sam" and "24:1", then into 24 and 1. The book is what
    // stands before the first blank, so its short name must hold none. A missing chapter or verse
    // turns into 0 through value() and toInt().
    const QStringList parts = kjv.split(u' ');
    const QStringList cv = parts.value(1).split(u':');
    const SynodalVerses s = rules().map(parts[0], cv.value(0).toInt(), cv.value(1).toInt());
    if (out)
        *out = s;
    // The chapter is given for both ends, since a result lies within one chapter. Where one verse
    // becomes two, the text shows a range, as in 3 Ин 1:14–15.
    return FormatReference({s.book, s.chapter, s.verseFrom, s.chapter, s.verseTo});
}

}  // namespace

class TestRenumbering : public QObject
{
    Q_OBJECT
private slots:
    // Every King James verse of the 66 books lands on verses this text has, and two land on
    // one only where the two numberings really join them: these rules, and no others.
    void everyKingJamesVerseLandsHere()
    {
        // The counts say which verses to walk, and synodalVerses says how far each chapter goes
        // here.
        const Renumbering::Check check = rules().check(kjvCounts(), synodalVerses);
        QVERIFY2(check.errors.isEmpty(), qPrintable(check.errors.join(u'\n')));
        QCOMPARE(kjvCounts().books.size(), 66);
        // The verses walked and the sum of the count table are held to the number separately, so a
        // skipped verse and a damaged table each show up.
        QCOMPARE(check.verses, 31102);
        QCOMPARE(kjvCounts().total(), 31102);
        // The list is compared whole and in order, so a rule that joins two more verses needs its
        // line here. In Ps 13:5-6 = Пс 12:6, both 13:5 and 13:6 land on 12:6.
        QCOMPARE(check.joins, QStringList({
                                  u"Lev 14:55-56 = Лев 14:55"_qs,
                                  u"Ps 13:5-6 = Пс 12:6"_qs,
                                  u"Ps 87:1-2 = Пс 86:2"_qs,
                                  u"Ps 90:5-6 = Пс 89:6"_qs,
                                  u"Song 1:1-2 = Песн 1:1"_qs,
                                  u"Isa 3:19-20 = Ис 3:19"_qs,
                                  u"Acts 19:40-41 = Деян 19:40"_qs,
                                  u"2Cor 11:32-33 = 2 Кор 11:32"_qs,
                                  u"2Cor 13:12-13 = 2 Кор 13:12"_qs,
                              }));
        // The opposite case: one King James verse that covers two verses here.
        QCOMPARE(check.splits, QStringList({u"1Sam 20:42 = 1 Цар 20:42-43"_qs, u"3John 1:14 = 3 Ин 1:14-15"_qs}));
    }

    void wellKnownPlacesLandByMeaning_data()
    {
        // The column names must match those that QFETCH asks for in the test function.
        QTest::addColumn<QString>("kjv");
        QTest::addColumn<QString>("synodal");
        QTest::addColumn<QString>("words");  // words the verse reached here holds
        // The King James reference doubles as the name of the row, so a failure names the place at
        // once.
        const auto row = [](const char *kjv, const char *synodal, const char *words) {
            QTest::newRow(kjv) << QString::fromUtf8(kjv) << QString::fromUtf8(synodal) << QString::fromUtf8(words);
        };
        row("Gen 1:1", "Быт 1:1", "В начале сотворил Бог");
        row("Exod 20:3", "Исх 20:3", "других богов");
        row("Lev 14:57", "Лев 14:56", "закон о проказе");
        row("Num 6:24", "Чис 6:24", "Да благословит тебя Господь");
        row("Num 13:1", "Чис 13:2", "И сказал Господь Моисею");
        row("Num 30:2", "Чис 30:3", "обет");
        row("Deut 6:4", "Втор 6:4", "Слушай, Израиль");
        // The chapter border moves here: 6:1 closes chapter 5 as verse 16, and the rest of chapter
        // 6 counts one less, so 6:20 becomes 6:19.
        row("Josh 6:1", "Нав 5:16", "Иерихон заперся");
        row("Josh 6:20", "Нав 6:19", "стена");
        row("1Sam 24:1", "1 Цар 24:2", "Давид в пустыне Ен");
        row("1Kgs 19:12", "3 Цар 19:12", "веяние тихого ветра");
        row("Job 38:1", "Иов 38:1", "Господь отвечал Иову из бури");
        // Chapter 40 is cut in two: 40:4 falls in chapter 39, while 40:15 stays in 40 with 5 taken
        // off, and 41:1 goes on in chapter 40.
        row("Job 40:4", "Иов 39:34", "я ничтожен");
        row("Job 40:15", "Иов 40:10", "бегемот");
        row("Job 41:1", "Иов 40:20", "левиафана");
        row("Ps 1:1", "Пс 1:1", "Блажен муж");
        row("Ps 9:1", "Пс 9:2", "всем сердцем моим");
        // Psalms 9 and 10 are one psalm here, so the psalm numbers after them run one behind,
        // until the two parts of Psalm 147 become 146 and 147 and the numbers meet again. In
        // between, 114 and 115 join into 113, and 116 divides into 114 and 115.
        row("Ps 10:1", "Пс 9:22", "стоишь вдали");
        row("Ps 13:5", "Пс 12:6", "уповаю на милость Твою");
        row("Ps 14:1", "Пс 13:1", "Сказал безумец");
        row("Ps 19:1", "Пс 18:2", "Небеса проповедуют славу Божию");
        row("Ps 22:1", "Пс 21:2", "Боже мой! Боже мой!");
        row("Ps 23:1", "Пс 22:1", "Пастырь мой");
        row("Ps 42:1", "Пс 41:2", "Как лань желает к потокам воды");
        row("Ps 46:1", "Пс 45:2", "Бог нам прибежище и сила");
        // The shift within a psalm differs from psalm to psalm: none for Ps 23:1, one verse for Ps
        // 22:1, two for this one.
        row("Ps 51:1", "Пс 50:3", "Помилуй меня, Боже");
        row("Ps 53:1", "Пс 52:2", "Сказал безумец");
        row("Ps 87:1", "Пс 86:2", "Основание его на горах святых");
        row("Ps 90:1", "Пс 89:2", "Ты нам прибежище в род и род");
        // The shift of one seen at 90:1 is used up by the join of 90:5-6 into 89:6, so from there
        // on the verse numbers agree again.
        row("Ps 90:10", "Пс 89:10", "семьдесят лет");
        row("Ps 91:1", "Пс 90:1", "Живущий под кровом Всевышнего");
        row("Ps 110:1", "Пс 109:1", "Сказал Господь Господу моему");
        row("Ps 114:1", "Пс 113:1", "Когда вышел Израиль из Египта");
        row("Ps 115:1", "Пс 113:9", "Не нам, Господи, не нам");
        row("Ps 116:1", "Пс 114:1", "Господь услышал голос мой");
        row("Ps 116:10", "Пс 115:1", "Я веровал");
        row("Ps 117:1", "Пс 116:1", "Хвалите Господа, все народы");
        row("Ps 119:105", "Пс 118:105", "светильник ноге моей");
        row("Ps 147:1", "Пс 146:1", "благо петь Богу нашему");
        row("Ps 147:12", "Пс 147:1", "Хвали, Иерусалим, Господа");
        row("Ps 150:6", "Пс 150:6", "Все дышащее да хвалит Господа");
        row("Prov 3:5", "Притч 3:5", "Надейся на Господа всем сердцем");
        row("Prov 13:24", "Притч 13:25", "Кто жалеет розги своей");
        row("Prov 18:24", "Притч 18:25", "друзей");
        row("Eccl 5:1", "Еккл 4:17", "Наблюдай за ногою твоею");
        row("Eccl 12:13", "Еккл 12:13", "бойся Бога");
        row("Song 1:2", "Песн 1:1", "Да лобзает он меня");
        row("Song 6:13", "Песн 7:1", "Оглянись, оглянись, Суламита");
        // The join of 3:19-20 leaves the later verses of the chapter one lower.
        row("Isa 3:24", "Ис 3:23", "вместо благовония зловоние");
        row("Isa 7:14", "Ис 7:14", "Дева во чреве приимет");
        row("Isa 9:6", "Ис 9:6", "младенец родился нам");
        row("Isa 53:5", "Ис 53:5", "изъязвлен был за грехи наши");
        // Chapter 3 is longer here by 67 verses, so 3:25 becomes 3:92. The opening of chapter 4
        // still belongs to chapter 3, and 4:4 becomes 4:1.
        row("Dan 3:25", "Дан 3:92", "четырех мужей");
        row("Dan 4:1", "Дан 3:98", "Навуходоносор царь всем народам");
        row("Dan 4:4", "Дан 4:1", "Я, Навуходоносор, спокоен был");
        row("Hos 11:1", "Ос 11:1", "из Египта вызвал сына Моего");
        row("Hos 13:16", "Ос 14:1", "Опустошена будет Самария");
        row("Hos 14:1", "Ос 14:2", "Обратись, Израиль");
        row("Joel 2:28", "Иоил 2:28", "излию от Духа Моего");
        row("Jonah 1:17", "Ион 2:1", "большому киту");
        row("Jonah 2:1", "Ион 2:2", "помолился Иона");
        row("Mal 4:5", "Мал 4:5", "Я пошлю к вам Илию пророка");
        row("John 3:16", "Ин 3:16", "так возлюбил Бог мир");
        row("Acts 19:41", "Деян 19:40", "распустил собрание");
        row("Rom 16:24", "Рим 16:24", "Благодать Господа нашего");
        // Only the closing verses move, to the end of chapter 14; 16:24 above keeps its number.
        row("Rom 16:25", "Рим 14:24", "Могущему же утвердить вас");
        row("Rom 16:27", "Рим 14:26", "Единому Премудрому Богу");
        row("2Cor 11:33", "2 Кор 11:32", "в корзине");
        row("2Cor 13:14", "2 Кор 13:13", "общение Святого Духа");
        row("3John 1:14", "3 Ин 1:14–15", "Мир тебе");
        row("Rev 22:21", "Откр 22:21", "Благодать Господа нашего");
    }
    void wellKnownPlacesLandByMeaning()
    {
        QFETCH(QString, kjv);
        QFETCH(QString, synodal);
        QFETCH(QString, words);
        SynodalVerses s;
        // QCOMPARE leaves the function when it fails, so the lookups below run only with the
        // expected place in s.
        QCOMPARE(mapped(kjv, &s), synodal);
        const VerseMap &map = VerseMap::forBook(s.book);
        const int first = map.find(s.chapter, s.verseFrom), last = map.find(s.chapter, s.verseTo);
        // A negative index means that the map has no such verse; at() must not be reached with
        // one.
        QVERIFY(first >= 0 && last >= first);
        // The offsets count in the raw text, so the piece is cut out first and its whitespace
        // simplified after. The expected words then match even across a line break, and for a
        // range they may stand in either verse.
        const QString text =
            BookTexts::text(s.book).mid(map.at(first).start, map.at(last).end - map.at(first).start).simplified();
        QVERIFY2(text.contains(words), qPrintable(text));
    }

    // Every row of the data lands on verses here, none dropped; rows with votes of 0 or
    // less are left out of the table, which stays within its size.
    void everyRowOfTheDataMaps()
    {
        std::vector<SynodalBook> books;
        for (int b = 1; b <= 77; ++b) {
            // The lambdas copy this pointer, because the variable itself ends with each turn of
            // the loop. They rely on the map behind forBook() staying in place until the table is
            // built.
            const VerseMap *map = &VerseMap::forBook(b);
            books.push_back({map->size(), [map](int c, int v) { return map->find(c, v); },
                             [map](int c) { return map->verseCount(c); }});
        }
        const CrossRefBuild build = BuildCrossRefTable(
            rules(), kjvCounts(), readFile(QStringLiteral(TARVEL_CROSSREFS_FOLDER "/cross_references.txt")), books);
        QCOMPARE(build.rows, 344789);
        QVERIFY2(build.droppedCount() == 0, qPrintable(build.report({})));
        // Rows left out for their votes still count as mapped: 344789 rows, of which 341950 are
        // kept and 2839 left out.
        QCOMPARE(build.mapped, 344789);
        QCOMPARE(build.leftOut, 344789 - 341950);
        QVERIFY(build.entries > 341950);
        QVERIFY2(build.table.size() <= 3 * 1024 * 1024, qPrintable(QString::number(build.table.size())));
        // The build embeds this very table.
        QCOMPARE(build.table, readFile(QStringLiteral(TARVEL_BINARY_DIR "/crossrefs/table")));
    }

    // Rules that do not fit are refused, naming the line or the verses.
    void badRulesAreRefused_data()
    {
        QTest::addColumn<QString>("rules");
        QTest::addColumn<QString>("message");
        const QString books = u"Gen = Быт\nPs = Пс\n"_qs;
        QTest::newRow("no form") << books + u"Ps 23 Пс 22"_qs << u"line 3: not of the form"_qs;
        QTest::newRow("unknown book here") << u"Gen = Бытиё"_qs << u"line 1: 'Бытиё' is no short name"_qs;
        // Verses 1-8 are 8 verses, while 2-5 are only 4.
        QTest::newRow("unequal verses") << books + u"Ps 3:1-8 = Пс 3:2-5"_qs << u"line 3: 8 verses cannot become 4"_qs;
        QTest::newRow("unequal chapters")
            << books + u"Ps 11-13 = Пс 10-11"_qs << u"line 3: chapter ranges of unequal length"_qs;
        QTest::newRow("chapter to verse") << books + u"Ps 23 = Пс 22:1"_qs << u"chapters go to chapters"_qs;
        QTest::newRow("no book line") << u"Ps 23 = Пс 22"_qs << u"line 1: the book Ps has no line of its own"_qs;
        QTest::newRow("beyond the chapter") << books + u"Ps 3:1-9 = Пс 3:2-10"_qs << u"line 3: Ps 3:9 is no verse"_qs;
        // Verse 3:8 is covered twice. Both rules send it to 3:9, yet the overlap alone is refused.
        QTest::newRow("overlap") << books + u"Ps 3:1-8 = Пс 3:2-9\nPs 3:8 = Пс 3:9"_qs
                                 << u"lines 3 and 4 cover the same verses"_qs;
        // Ps 3:2 has no rule and keeps its number, so it meets 3:1, which is moved onto it.
        QTest::newRow("two onto one") << books + u"Ps 3:1 = Пс 3:2"_qs << u"Ps 3:1 and Ps 3:2 both become Пс 3:2"_qs;
        // Psalm 23 has 6 verses in the counts below, and psalm 150 has 5 on this side, so verse 6
        // has nowhere to go.
        QTest::newRow("past the end here") << books + u"Ps 23 = Пс 150"_qs << u"Ps 23:6 becomes Пс 150:6"_qs;
        QTest::newRow("a book missing") << u"Gen = Быт"_qs << u"no rule names the King James book Ps"_qs;
    }
    void badRulesAreRefused()
    {
        // This local hides the function rules(), so the test works on the text of its row and not
        // on the real rules.
        QFETCH(QString, rules);
        QFETCH(QString, message);
        QString found;
        // A bad rule may show in two ways: parse() throws, or check() returns errors. Both end up
        // in found, so a row need not say which one it expects.
        try {
            const Renumbering r = Renumbering::parse(rules);
            KjvCounts counts;
            counts.books = {u"Gen"_qs, u"Ps"_qs};
            counts.verses[u"Gen"_qs] = {31};
            counts.verses[u"Ps"_qs] = std::vector<int>(150, 6);
            // The index counts from 0, so this is psalm 3 with 8 verses; the other psalms keep 6.
            counts.verses[u"Ps"_qs][2] = 8;
            // Book 22 is the Psalter here. Its psalm 3 has 9 verses, one more than the King James
            // 8, so a shift by one fits exactly.
            found = r.check(counts, [](int book, int chapter) {
                         return book == 22                  ? (chapter == 3     ? 9
                                                               : chapter <= 151 ? 5
                                                                                : 0)
                                : book == 1 && chapter == 1 ? 31
                                                            : 0;
                     }).errors.join(u'\n');
        } catch (const std::runtime_error &e) {
            found = QString::fromUtf8(e.what());
        }
        // The message is looked for within the text, since other errors may stand beside it:
        // psalms of 6 verses do not fit the 5 given here. Rules accepted without any error leave
        // found empty and fail the row.
        QVERIFY2(found.contains(message), qPrintable(found));
    }
};

// The guiless main starts no GUI application, so the tests run without a display. The moc include
// after it is needed because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestRenumbering)
#include "tst_renumbering.moc"
