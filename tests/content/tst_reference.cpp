// The reference parser on the forms readers write, every book's names, the ambiguous short
// names and the errors; the short form written back; references as text positions.
#include "BookNames.h"
#include "BookTexts.h"
#include "Catalogue.h"
#include "Reference.h"
#include "SearchScope.h"
#include "VerseMap.h"

#include <QTest>

// Lets Reference be stored in a QVariant, which the test tables need for a column of that type.
// The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(Reference)

namespace {
// Short way to write an expected place. An end left out repeats the start: ref(54, 3, 16) is 3:16
// to 3:16. Zero can't mark a missing end because it has a meaning of its own, "no chapter" or "no
// verse": ref(22, 22) is a whole chapter and ref(21) a whole book. So -1 does.
Reference ref(int book, int chapterFrom = 0, int verseFrom = 0, int chapterTo = -1, int verseTo = -1)
{
    return {book, chapterFrom, verseFrom, chapterTo < 0 ? chapterFrom : chapterTo, verseTo < 0 ? verseFrom : verseTo};
}

// Puts all five numbers into one string, "54 3:16-3:16" for ref(54, 3, 16). Comparing these
// strings makes a failed test print both places in readable form.
QString describe(const Reference &r)
{
    return QStringLiteral("%1 %2:%3-%4:%5")
        .arg(r.book)
        .arg(r.chapterFrom)
        .arg(r.verseFrom)
        .arg(r.chapterTo)
        .arg(r.verseTo);
}
}  // namespace

// The slots ending in _data hold the tables for the tests of the same name. Books are given by
// number, from 1 to BookCount, and the other tests lean on those numbers matching the names
// checked in everyBooksNames.
class TestReference : public QObject
{
    Q_OBJECT
private slots:
    void forms_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<Reference>("expected");
        const Reference john316 = ref(54, 3, 16);
        QTest::newRow("colon") << u"Ин 3:16"_qs << john316;
        QTest::newRow("comma of Orthodox usage") << u"Ин. 3, 16"_qs << john316;
        QTest::newRow("dot") << u"Ин 3.16"_qs << john316;
        QTest::newRow("blanks anywhere") << u"  Ин  3 :  16 "_qs << john316;
        QTest::newRow("no blank before the chapter") << u"Ин3:16"_qs << john316;
        QTest::newRow("case") << u"ИН 3:16"_qs << john316;
        // Words before and after the reference are skipped here. The search scope, by contrast,
        // refuses the same kind of text.
        QTest::newRow("inside a pasted line") << u"см. Ин 3:16 и далее"_qs << john316;
        // The year and the comma after it look like the start of a reference, but no book stands
        // before them, so the search must go on to the real one.
        QTest::newRow("after a year") << u"В 1876 году, Ин 3:16"_qs << john316;
        QTest::newRow("bracketed") << u"(Ин 3:16)"_qs << john316;
        QTest::newRow("hyphen range") << u"Быт 1:1-5"_qs << ref(1, 1, 1, 1, 5);
        QTest::newRow("en dash range") << u"Быт 1:1–5"_qs << ref(1, 1, 1, 1, 5);
        QTest::newRow("em dash range") << u"Быт 1:1 — 5"_qs << ref(1, 1, 1, 1, 5);
        QTest::newRow("across chapters") << u"Быт 1:31–2:3"_qs << ref(1, 1, 31, 2, 3);
        // A range of chapters keeps verse 0 at both ends, meaning whole chapters: 1:0 to 3:0.
        QTest::newRow("chapter range") << u"Быт 1-3"_qs << ref(1, 1, 0, 3, 0);
        // The end names a verse and the start doesn't, so the start becomes verse 1 of its chapter
        // rather than 0.
        QTest::newRow("chapter to a verse") << u"Быт 1–2:3"_qs << ref(1, 1, 1, 2, 3);
        QTest::newRow("psalm") << u"Пс 22"_qs << ref(22, 22);
        QTest::newRow("chapter") << u"Ин 3"_qs << ref(54, 3);
        QTest::newRow("whole book") << u"Иов"_qs << ref(21);
        QTest::newRow("whole book by title") << u"Послание к Римлянам"_qs << ref(63);
        // In a book of one chapter a lone number is a verse: 3 gives 1:3, while the same form in a
        // longer book, as in the row for John, gives chapter 3.
        QTest::newRow("one-chapter book by verse") << u"Иуд 3"_qs << ref(62, 1, 3);
        // Both numbers of the range are verses here, 1:3 to 1:5, where "Быт 1-3" gives chapters.
        QTest::newRow("one-chapter book, verses") << u"Иуд 3-5"_qs << ref(62, 1, 3, 1, 5);
        QTest::newRow("Philemon by verse") << u"Флм 10"_qs << ref(75, 1, 10);
        QTest::newRow("one-chapter book with chapter") << u"Иуд 1:3"_qs << ref(62, 1, 3);
        QTest::newRow("final dot") << u"Быт. 1:1"_qs << ref(1, 1, 1);
        QTest::newRow("digit without blank") << u"1Кор 13:4"_qs << ref(64, 13, 4);
        QTest::newRow("digit with blank") << u"1 Кор 13:4"_qs << ref(64, 13, 4);
        QTest::newRow("1-е") << u"1-е Кор 13:4"_qs << ref(64, 13, 4);
        QTest::newRow("Roman I") << u"I Кор 13:4"_qs << ref(64, 13, 4);
        QTest::newRow("Roman II") << u"II Кор. 5:17"_qs << ref(65, 5, 17);
        // The four books of Kingdoms share one name, so the number alone picks the book: the first
        // is 9, the third 11 and the fourth 12.
        QTest::newRow("Roman III") << u"III Цар 1:1"_qs << ref(11, 1, 1);
        QTest::newRow("Roman IV") << u"IV Цар 2"_qs << ref(12, 2);
        QTest::newRow("1-я Цар") << u"1-я Цар 3:1"_qs << ref(9, 3, 1);
        QTest::newRow("ordinal word") << u"Первое послание к Коринфянам 13:4"_qs << ref(64, 13, 4);
        QTest::newRow("ё") << u"Четвёртая книга Царств 2:11"_qs << ref(12, 2, 11);
        // Readers often type е for ё, so both spellings must find the same book.
        QTest::newRow("е for ё") << u"Четвертая книга Царств 2:11"_qs << ref(12, 2, 11);
        QTest::newRow("Коринфянам") << u"2 Коринфянам 5:17"_qs << ref(65, 5, 17);
        QTest::newRow("Мт") << u"Мт 5:3"_qs << ref(51, 5, 3);
        QTest::newRow("Матф") << u"Матф. 5:3"_qs << ref(51, 5, 3);
        QTest::newRow("Мр") << u"Мр 1:1"_qs << ref(52, 1, 1);
        QTest::newRow("Лук") << u"Лук 2:1"_qs << ref(53, 2, 1);
        QTest::newRow("Иоан") << u"Иоан 1:1"_qs << ref(54, 1, 1);
        QTest::newRow("От Иоанна") << u"От Иоанна 1:1"_qs << ref(54, 1, 1);
        QTest::newRow("Евангелие от Иоанна") << u"Евангелие от Иоанна 1:1"_qs << ref(54, 1, 1);
        QTest::newRow("Деяния") << u"Деяния 2:1"_qs << ref(55, 2, 1);
        QTest::newRow("Апок") << u"Апок 1:1"_qs << ref(77, 1, 1);
        QTest::newRow("Откровение") << u"Откровение 21:1"_qs << ref(77, 21, 1);
        // This abbreviation is settled as Philippians, although Philemon begins with the same
        // letters. The shorter "Фл" stays ambiguous, as the errors below show.
        QTest::newRow("Фил is Флп") << u"Фил 4:13"_qs << ref(68, 4, 13);
        QTest::newRow("Филим") << u"Филим 1"_qs << ref(75, 1, 1);
        QTest::newRow("Второзак") << u"Второзак 6:4"_qs << ref(5, 6, 4);
        QTest::newRow("Книга Иова") << u"Книга Иова 1:1"_qs << ref(21, 1, 1);
        QTest::newRow("Иова") << u"Иова 1:1"_qs << ref(21, 1, 1);
        QTest::newRow("prefix") << u"Иса 53:5"_qs << ref(28, 53, 5);
        QTest::newRow("prefix of a long name") << u"Откровен 1:1"_qs << ref(77, 1, 1);
        // Each word is cut short on its own, so the name can't be matched as one prefix of the
        // whole title. The book has one chapter, so 5 is its verse.
        QTest::newRow("prefixes of two words") << u"Посл. Иерем. 5"_qs << ref(31, 1, 5);
        QTest::newRow("each word a prefix") << u"Посл. Иерем. 1:1"_qs << ref(31, 1, 1);
        QTest::newRow("each word a prefix, two") << u"Прем. Солом. 1:1"_qs << ref(26, 1, 1);
        QTest::newRow("each word a prefix, three") << u"Откр. Иоан. 1:1"_qs << ref(77, 1, 1);
        // The comma here belongs to the title, though a comma also parts chapter from verse. The
        // blank after it is missing too.
        QTest::newRow("title with a comma") << u"Книга Екклезиаста,или Проповедника 1:2"_qs << ref(24, 1, 2);
        QTest::newRow("title with brackets")
            << u"Первое послание к Фессалоникийцам (Солунянам) 5:17"_qs << ref(70, 5, 17);
        QTest::newRow("Ин, not Ион") << u"Ин 1:1"_qs << ref(54, 1, 1);
        QTest::newRow("Ион") << u"Ион 1:1"_qs << ref(39, 1, 1);
        QTest::newRow("Иоил") << u"Иоил 1:1"_qs << ref(36, 1, 1);
        // A full short name wins over a longer name that begins with it; otherwise this would be
        // ambiguous with Иудиф. The same holds for Ис and Исх.
        QTest::newRow("Иуд, not Иудиф") << u"Иуд 5"_qs << ref(62, 1, 5);
        QTest::newRow("Иудиф") << u"Иудиф 1:1"_qs << ref(19, 1, 1);
        QTest::newRow("Ис, not Исх") << u"Ис 1:1"_qs << ref(28, 1, 1);
        QTest::newRow("Исх") << u"Исх 1:1"_qs << ref(2, 1, 1);
        QTest::newRow("Флп") << u"Флп 1:1"_qs << ref(68, 1, 1);
        QTest::newRow("Флм") << u"Флм 5"_qs << ref(75, 1, 5);
        QTest::newRow("Psalm 151") << u"Пс 151:1"_qs << ref(22, 151, 1);
        QTest::newRow("Psalm 118:105") << u"Пс 118:105"_qs << ref(22, 118, 105);
        // The Prayer of Manasseh has no book number of its own: it is chapter 37 of book 14. Typed
        // by name it behaves like a book of one chapter, so 5 is a verse: 14, 37:5.
        QTest::newRow("Prayer of Manasseh by name") << u"Мол. Ман. 5"_qs << ref(14, 37, 5);
        // Without a number the Prayer is chapter 37 as a whole, not book 14 as a whole.
        QTest::newRow("Prayer of Manasseh whole") << u"Молитва Манассии"_qs << ref(14, 37);
        QTest::newRow("Prayer as chapter 37") << u"2 Пар 37:1"_qs << ref(14, 37, 1);
        QTest::newRow("last verse of 2 Chronicles") << u"2 Пар 36:23"_qs << ref(14, 36, 23);
        QTest::newRow("Sirach") << u"Сир 1:1"_qs << ref(27, 1, 1);
        // Three books carry this name in their titles. Standing alone it means the prophet's book,
        // 29, not the Lamentations (30) or the Epistle (31).
        QTest::newRow("Иеремии is Jeremiah") << u"Иеремии 1:1"_qs << ref(29, 1, 1);
        QTest::newRow("Книга пророка Иеремии") << u"Книга пророка Иеремии 52:34"_qs << ref(29, 52, 34);
        // A hundred thousand blanks before the reference, and as many letters straight after its
        // last digit. Neither may hide the reference or change the verse number.
        QTest::newRow("long pasted line") << QString(100000, u' ') + u"Ин 3:16"_qs + QString(100000, u'x') << john316;
    }
    void forms()
    {
        QFETCH(QString, text);
        QFETCH(Reference, expected);
        const ReferenceParse parsed = ParseReference(text);
        QVERIFY2(parsed.ok(), qPrintable(parsed.error));
        QCOMPARE(describe(parsed.reference), describe(expected));
    }

    // Here the whole message is compared, so the wording, the Russian plural after each count and
    // the no-break spaces are all part of what is tested.
    void errors_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::newRow("no such chapter") << u"Ин 22"_qs << u"В книге «Евангелие от Иоанна» 21 глава."_qs;
        // Zero is what Reference uses for "no chapter", so a typed 0 must be refused as out of
        // range and not read as the whole book.
        QTest::newRow("chapter 0") << u"Ин 0:1"_qs << u"В книге «Евангелие от Иоанна» 21 глава."_qs;
        QTest::newRow("no such verse") << u"Ин 3:37"_qs << u"В главе 3 книги «Евангелие от Иоанна» 36 стихов."_qs;
        // The rows with 31, 34 and 36 verses cover the three Russian forms: стих after 31, стиха
        // after 34, стихов after 36.
        QTest::newRow("verse 0") << u"Быт 1:0"_qs << u"В главе 1 книги «Бытие» 31 стих."_qs;
        // The start is checked even when an end follows it. A verse 0 let through here would turn
        // into a range from the whole chapter.
        QTest::newRow("verse 0 before a range's end") << u"Быт 1:0-2:3"_qs << u"В главе 1 книги «Бытие» 31 стих."_qs;
        QTest::newRow("4 chapters") << u"Руф 5"_qs << u"В книге Руфи 4 главы."_qs;
        QTest::newRow("24 chapters") << u"Нав 25"_qs << u"В книге Иисуса Навина 24 главы."_qs;
        QTest::newRow("34 chapters") << u"Втор 35"_qs << u"В книге «Второзаконие» 34 главы."_qs;
        QTest::newRow("34 verses") << u"Быт 25:35"_qs << u"В главе 25 книги «Бытие» 34 стиха."_qs;
        // The start, 50:1, exists, so the message has to come from a check of the end on its own.
        QTest::newRow("end out of the book") << u"Быт 50:1-51:1"_qs << u"В книге «Бытие» 50 глав."_qs;
        QTest::newRow("psalms") << u"Пс 152"_qs << u"В Псалтыри 151 псалом."_qs;
        QTest::newRow("psalm's verses") << u"Пс 22:33"_qs << u"В псалме 22 — 6 стихов."_qs;
        // The number was taken as a verse, so the message says that the book has one chapter and
        // then counts its verses.
        QTest::newRow("one-chapter book") << u"Иуд 26"_qs << u"В книге «Послание Иуды» одна глава, 25 стихов."_qs;
        QTest::newRow("one-chapter book's verse 0")
            << u"3 Ин 0"_qs << u"В книге «Третье послание Иоанна» одна глава, 15 стихов."_qs;
        QTest::newRow("one-chapter book's range to 0")
            << u"Иуд 3-0"_qs << u"В книге «Послание Иуды» одна глава, 25 стихов."_qs;
        // With a colon the first number is a chapter even in a book of one chapter, so this time
        // the chapters are counted.
        QTest::newRow("one-chapter book's chapter 2") << u"Иуд 2:1"_qs << u"В книге «Послание Иуды» 1 глава."_qs;
        // Chapter 37 is accepted for this book, though the book proper has 36. The message
        // therefore names the Prayer along with the count, and the first number refused is 38.
        QTest::newRow("2 Chronicles")
            << u"2 Пар 38"_qs << u"Во второй книге Паралипоменон 36 глав и Молитва Манассии (2\u00a0Пар\u00a037)."_qs;
        // Never "книга" twice; the catalogue's misspelt titles mended.
        QTest::newRow("a book whose title opens with Книга") << u"Иона 5"_qs << u"В книге пророка Ионы 4 главы."_qs;
        QTest::newRow("its verses") << u"Иона 1:20"_qs << u"В главе 1 книги пророка Ионы 16 стихов."_qs;
        QTest::newRow("книга inside the title") << u"1 Цар 40"_qs << u"В первой книге Царств 31 глава."_qs;
        QTest::newRow("and declined") << u"2 Мак 1:99"_qs << u"В главе 1 второй книги Маккавейской 36 стихов."_qs;
        QTest::newRow("Ecclesiastes mended") << u"Еккл 13"_qs << u"В книге Екклесиаста, или Проповедника 12 глав."_qs;
        QTest::newRow("Philippians mended") << u"Флп 5"_qs << u"В книге «Послание к Филиппийцам» 4 главы."_qs;
        QTest::newRow("Colossians mended") << u"Кол 5"_qs << u"В книге «Послание к Колоссянам» 4 главы."_qs;
        // Verses of chapter 37 are reported under the Prayer's own name, not as a chapter of the
        // second Chronicles.
        QTest::newRow("the Prayer's verses") << u"Мол Ман 16"_qs << u"Молитва Манассии — 15 стихов."_qs;
        // The number doesn't fit into 32 bits. It must come out as too large a chapter, not wrap
        // round to some small one that exists.
        QTest::newRow("huge number") << u"Ин 99999999999999:1"_qs << u"В книге «Евангелие от Иоанна» 21 глава."_qs;
        QTest::newRow("backwards") << u"Быт 1:5-3"_qs
                                   << u"Конец отрывка (Быт\u00a01:3) стоит раньше его начала (Быт\u00a01:5)."_qs;
        // The message gives both ends in the form they were typed in: chapters alone, with no
        // verse 0 or 1 added.
        QTest::newRow("backwards chapters")
            << u"Быт 3-1"_qs << u"Конец отрывка (Быт\u00a01) стоит раньше его начала (Быт\u00a03)."_qs;
        QTest::newRow("no book")
            << u"3:16"_qs << u"В ссылке нет названия книги: напишите его перед главой, например «Ин\u00a03:16»."_qs;
        QTest::newRow("empty") << u"  "_qs
                               << u"Напишите место: книгу, главу и стих, например «Ин\u00a03:16» или «Пс\u00a022»."_qs;
        // For a name close to real ones the message offers the nearest books with their titles;
        // the next row, with nothing near, gets general advice instead.
        QTest::newRow("unknown name")
            << u"Иоаг 3:16"_qs
            << u"Нет книги «Иоаг». Похожие: Ин (Евангелие от Иоанна), Иов (Книга Иова), Ис (Книга пророка Исайи)."_qs;
        QTest::newRow("nothing near")
            << u"Щщщщщщ 1"_qs
            << u"Нет книги «Щщщщщщ». Напишите название, как в оглавлении, или сокращение: Быт, Пс, Мф, Ин, 1\u00a0Кор."_qs;
        // Six books are listed and the rest are summed up as "и другим". When just two fit, as in
        // the next row, both are named and nothing is added.
        QTest::newRow("many books")
            << u"Посл 1"_qs
            << u"Название «Посл» подходит к нескольким книгам: Посл\u00a0Иер, Иак, Иуд, Рим, Гал, Еф и другим. Напишите его полнее."_qs;
        QTest::newRow("ambiguous") << u"Фл 1:1"_qs
                                   << u"Название «Фл» подходит к нескольким книгам: Флп, Флм. Напишите его полнее."_qs;
        // The name quoted in the message is cut to 30 letters and an ellipsis, so a huge paste
        // can't produce a huge message.
        QTest::newRow("long text without a reference")
            << QString(200000, u'а')
            << u"Нет книги «"_qs + QString(30, u'а')
                   + u"…». Напишите название, как в оглавлении, или сокращение: Быт, Пс, Мф, Ин, 1\u00a0Кор."_qs;
    }
    void errors()
    {
        QFETCH(QString, text);
        QFETCH(QString, message);
        const ReferenceParse parsed = ParseReference(text);
        // If the text is read after all, the failure prints the place it was taken for.
        QVERIFY2(!parsed.ok(), qPrintable(describe(parsed.reference)));
        QCOMPARE(parsed.error, message);
    }

    // The names in the cases references use, and names not wholly recognised: each reads as
    // its own book, or is refused naming the nearest books, never as a book of one of its words.
    void caseForms_data()
    {
        QTest::addColumn<QString>("text");
        // For a refused name this column holds an empty Reference that the test never looks at.
        QTest::addColumn<Reference>("expected");
        // An empty string here means that the name must be accepted; the test chooses its branch
        // by this column.
        QTest::addColumn<QString>("refusal");  // the start of the message, for a refused name
        // Two spellings of the prophet's name are in use, with и and with й, and both must reach
        // book 28.
        QTest::newRow("Исаии 53:5") << u"Исаии 53:5"_qs << ref(28, 53, 5) << QString();
        QTest::newRow("Исайи 53:5") << u"Исайи 53:5"_qs << ref(28, 53, 5) << QString();
        QTest::newRow("Книга пророка Исаии 53:5") << u"Книга пророка Исаии 53:5"_qs << ref(28, 53, 5) << QString();
        // The preposition and the word for prophet go with the name without being part of it, so
        // they must not stop the match.
        QTest::newRow("у пророка Исаии 53:5") << u"у пророка Исаии 53:5"_qs << ref(28, 53, 5) << QString();
        QTest::newRow("Псалтири 22:1") << u"Псалтири 22:1"_qs << ref(22, 22, 1) << QString();
        QTest::newRow("Псалтыри 22:1") << u"Псалтыри 22:1"_qs << ref(22, 22, 1) << QString();
        QTest::newRow("Псалом 22") << u"Псалом 22"_qs << ref(22, 22, 0) << QString();
        QTest::newRow("Второзакония 6:4") << u"Второзакония 6:4"_qs << ref(5, 6, 4) << QString();
        QTest::newRow("Деяний 2:1") << u"Деяний 2:1"_qs << ref(55, 2, 1) << QString();
        QTest::newRow("Деяний святых апостолов 2:1") << u"Деяний святых апостолов 2:1"_qs << ref(55, 2, 1) << QString();
        QTest::newRow("в Деяниях апостолов 2:1") << u"в Деяниях апостолов 2:1"_qs << ref(55, 2, 1) << QString();
        QTest::newRow("Притчей 3:5") << u"Притчей 3:5"_qs << ref(23, 3, 5) << QString();
        QTest::newRow("Притчей Соломоновых 3:5") << u"Притчей Соломоновых 3:5"_qs << ref(23, 3, 5) << QString();
        QTest::newRow("Откровения 21:1") << u"Откровения 21:1"_qs << ref(77, 21, 1) << QString();
        QTest::newRow("Откровения Иоанна 1:3") << u"Откровения Иоанна 1:3"_qs << ref(77, 1, 3) << QString();
        QTest::newRow("в Откровении Иоанна 1:3") << u"в Откровении Иоанна 1:3"_qs << ref(77, 1, 3) << QString();
        QTest::newRow("Откровение Иоанна Богослова 1:1")
            << u"Откровение Иоанна Богослова 1:1"_qs << ref(77, 1, 1) << QString();
        QTest::newRow("Откр. Иоанна 1:1") << u"Откр. Иоанна 1:1"_qs << ref(77, 1, 1) << QString();
        QTest::newRow("Апокалипсис 1:1") << u"Апокалипсис 1:1"_qs << ref(77, 1, 1) << QString();
        QTest::newRow("Апокалипсис Иоанна 1:1") << u"Апокалипсис Иоанна 1:1"_qs << ref(77, 1, 1) << QString();
        QTest::newRow("Апокалипсиса 22:21") << u"Апокалипсиса 22:21"_qs << ref(77, 22, 21) << QString();
        QTest::newRow("Песни песней 1:1") << u"Песни песней 1:1"_qs << ref(25, 1, 1) << QString();
        QTest::newRow("Песнь песней Соломона 2:1") << u"Песнь песней Соломона 2:1"_qs << ref(25, 2, 1) << QString();
        // The word in front decides: with Плач the name means book 30, with Послание book 31, and
        // alone book 29. Matching the last word by itself would give the wrong book.
        QTest::newRow("Плача Иеремии 3:22") << u"Плача Иеремии 3:22"_qs << ref(30, 3, 22) << QString();
        QTest::newRow("в Плаче Иеремии 3:22") << u"в Плаче Иеремии 3:22"_qs << ref(30, 3, 22) << QString();
        QTest::newRow("Послания Иеремии 1:1") << u"Послания Иеремии 1:1"_qs << ref(31, 1, 1) << QString();
        QTest::newRow("в Послании Иеремии 5") << u"в Послании Иеремии 5"_qs << ref(31, 1, 5) << QString();
        QTest::newRow("1 Маккавейской 1:1") << u"1 Маккавейской 1:1"_qs << ref(47, 1, 1) << QString();
        QTest::newRow("2 Маккавейской 7:1") << u"2 Маккавейской 7:1"_qs << ref(48, 7, 1) << QString();
        QTest::newRow("Третьей книги Маккавейской 1:1")
            << u"Третьей книги Маккавейской 1:1"_qs << ref(49, 1, 1) << QString();
        QTest::newRow("Второй книги Маккавейской 7:1")
            << u"Второй книги Маккавейской 7:1"_qs << ref(48, 7, 1) << QString();
        // "Соборное" stands between the ordinal and the rest of the name, yet the ordinal must
        // still pick the book: 59 for John's first epistle, 57 for Peter's.
        QTest::newRow("Первое соборное послание Иоанна 4:8")
            << u"Первое соборное послание Иоанна 4:8"_qs << ref(59, 4, 8) << QString();
        QTest::newRow("в Первом послании Иоанна 4:8")
            << u"в Первом послании Иоанна 4:8"_qs << ref(59, 4, 8) << QString();
        QTest::newRow("Первого послания Иоанна 4:8") << u"Первого послания Иоанна 4:8"_qs << ref(59, 4, 8) << QString();
        QTest::newRow("во Втором послании Петра 3:8")
            << u"во Втором послании Петра 3:8"_qs << ref(58, 3, 8) << QString();
        QTest::newRow("Первое соборное послание Петра 1:3")
            << u"Первое соборное послание Петра 1:3"_qs << ref(57, 1, 3) << QString();
        // The ordinal leads to book 61, which has one chapter, so 4 is a verse and the place is
        // 1:4.
        QTest::newRow("Третьего послания Иоанна 4") << u"Третьего послания Иоанна 4"_qs << ref(61, 1, 4) << QString();
        QTest::newRow("Соборное послание Иакова 1:5")
            << u"Соборное послание Иакова 1:5"_qs << ref(56, 1, 5) << QString();
        QTest::newRow("Послания Иакова 1:5") << u"Послания Иакова 1:5"_qs << ref(56, 1, 5) << QString();
        QTest::newRow("Иакова 1:5") << u"Иакова 1:5"_qs << ref(56, 1, 5) << QString();
        QTest::newRow("Послание святого апостола Павла к Римлянам 8:28")
            << u"Послание святого апостола Павла к Римлянам 8:28"_qs << ref(63, 8, 28) << QString();
        QTest::newRow("в Послании к Римлянам 8:28") << u"в Послании к Римлянам 8:28"_qs << ref(63, 8, 28) << QString();
        QTest::newRow("Первого послания к Коринфянам 13:4")
            << u"Первого послания к Коринфянам 13:4"_qs << ref(64, 13, 4) << QString();
        QTest::newRow("во Втором послании к Коринфянам 5:17")
            << u"во Втором послании к Коринфянам 5:17"_qs << ref(65, 5, 17) << QString();
        QTest::newRow("Евангелия от Матфея 5:3") << u"Евангелия от Матфея 5:3"_qs << ref(51, 5, 3) << QString();
        QTest::newRow("в Евангелии от Иоанна 3:16") << u"в Евангелии от Иоанна 3:16"_qs << ref(54, 3, 16) << QString();
        QTest::newRow("от Луки 2:1") << u"от Луки 2:1"_qs << ref(53, 2, 1) << QString();
        // The bare name means the gospel, although three epistles and Revelation carry it too.
        // This is why a misspelt word in front of it, as in the refusals below, must not simply be
        // dropped.
        QTest::newRow("Иоанна 3:16") << u"Иоанна 3:16"_qs << ref(54, 3, 16) << QString();
        // A general word can stand before a short name as well as before a full title.
        QTest::newRow("Книга Ин 3:16") << u"Книга Ин 3:16"_qs << ref(54, 3, 16) << QString();
        QTest::newRow("Книги Бытия 1:1") << u"Книги Бытия 1:1"_qs << ref(1, 1, 1) << QString();
        QTest::newRow("Бытия 1:1") << u"Бытия 1:1"_qs << ref(1, 1, 1) << QString();
        QTest::newRow("в Книге Иова 1:1") << u"в Книге Иова 1:1"_qs << ref(21, 1, 1) << QString();
        QTest::newRow("Первой книги Царств 3:1") << u"Первой книги Царств 3:1"_qs << ref(9, 3, 1) << QString();
        QTest::newRow("в Четвёртой книге Царств 2:11")
            << u"в Четвёртой книге Царств 2:11"_qs << ref(12, 2, 11) << QString();
        QTest::newRow("Второй книги Паралипоменон 7:14")
            << u"Второй книги Паралипоменон 7:14"_qs << ref(14, 7, 14) << QString();
        QTest::newRow("Книги Премудрости Соломона 1:1")
            << u"Книги Премудрости Соломона 1:1"_qs << ref(26, 1, 1) << QString();
        QTest::newRow("Премудрости Иисуса сына Сирахова 1:1")
            << u"Премудрости Иисуса сына Сирахова 1:1"_qs << ref(27, 1, 1) << QString();
        QTest::newRow("Книги пророка Иеремии 1:1") << u"Книги пророка Иеремии 1:1"_qs << ref(29, 1, 1) << QString();
        QTest::newRow("Иезекииля 37:1") << u"Иезекииля 37:1"_qs << ref(33, 37, 1) << QString();
        QTest::newRow("Книги Есфири 1:1") << u"Книги Есфири 1:1"_qs << ref(20, 1, 1) << QString();
        QTest::newRow("Первой книги Ездры 1:1") << u"Первой книги Ездры 1:1"_qs << ref(15, 1, 1) << QString();
        QTest::newRow("Книга Судей израилевых 2:1") << u"Книга Судей израилевых 2:1"_qs << ref(7, 2, 1) << QString();
        QTest::newRow("Левита 19:18") << u"Левита 19:18"_qs << ref(3, 19, 18) << QString();
        QTest::newRow("Молитвы Манассии 5") << u"Молитвы Манассии 5"_qs << ref(14, 37, 5) << QString();
        // Abbreviated carried words and title words, as printed Bibles write them.
        QTest::newRow("Деян. св. апост. 2:1") << u"Деян. св. апост. 2:1"_qs << ref(55, 2, 1) << QString();
        QTest::newRow("Деяния свв. апп. 2:1") << u"Деяния свв. апп. 2:1"_qs << ref(55, 2, 1) << QString();
        QTest::newRow("Деян. ап. 2:1") << u"Деян. ап. 2:1"_qs << ref(55, 2, 1) << QString();
        QTest::newRow("Откр. Иоан. Богосл. 1:1") << u"Откр. Иоан. Богосл. 1:1"_qs << ref(77, 1, 1) << QString();
        QTest::newRow("Откр. св. Иоан. Богосл. 1:1") << u"Откр. св. Иоан. Богосл. 1:1"_qs << ref(77, 1, 1) << QString();
        QTest::newRow("Откровение св. Иоанна Богослова 1:1")
            << u"Откровение св. Иоанна Богослова 1:1"_qs << ref(77, 1, 1) << QString();
        QTest::newRow("Ев. от Иоан. 3:16") << u"Ев. от Иоан. 3:16"_qs << ref(54, 3, 16) << QString();
        // Both abbreviated words before the short name are skipped, the preposition too, leaving
        // Мф to name the book.
        QTest::newRow("Св. Ев. от Мф. 5:3") << u"Св. Ев. от Мф. 5:3"_qs << ref(51, 5, 3) << QString();
        QTest::newRow("Еванг. от Луки 2:1") << u"Еванг. от Луки 2:1"_qs << ref(53, 2, 1) << QString();
        QTest::newRow("Ев. Марка 1:1") << u"Ев. Марка 1:1"_qs << ref(52, 1, 1) << QString();
        QTest::newRow("Посл. к Рим. 8:28") << u"Посл. к Рим. 8:28"_qs << ref(63, 8, 28) << QString();
        QTest::newRow("Посл. св. ап. Павла к Рим. 8:28")
            << u"Посл. св. ап. Павла к Рим. 8:28"_qs << ref(63, 8, 28) << QString();
        QTest::newRow("Посл. к Евр. 11:1") << u"Посл. к Евр. 11:1"_qs << ref(76, 11, 1) << QString();
        // The number stands before the word for epistle and not beside the name, but it still has
        // to join the name: 1 and Петра give book 57.
        QTest::newRow("1 Посл. Петра 1:3") << u"1 Посл. Петра 1:3"_qs << ref(57, 1, 3) << QString();
        QTest::newRow("2-е посл. Петра 3:8") << u"2-е посл. Петра 3:8"_qs << ref(58, 3, 8) << QString();
        QTest::newRow("1 Посл. Иоан. 4:8") << u"1 Посл. Иоан. 4:8"_qs << ref(59, 4, 8) << QString();
        QTest::newRow("2 Посл. к Кор. 5:17") << u"2 Посл. к Кор. 5:17"_qs << ref(65, 5, 17) << QString();
        QTest::newRow("1 Соб. посл. св. Иоанна Богослова 4:8")
            << u"1 Соб. посл. св. Иоанна Богослова 4:8"_qs << ref(59, 4, 8) << QString();
        QTest::newRow("Соб. посл. Иак. 1:5") << u"Соб. посл. Иак. 1:5"_qs << ref(56, 1, 5) << QString();
        QTest::newRow("Посл. Иуды 3") << u"Посл. Иуды 3"_qs << ref(62, 1, 3) << QString();
        // The abbreviated word for epistle has to be kept in mind here: without it Иер would be
        // the prophet's book, 29.
        QTest::newRow("Посл. Иер. 5") << u"Посл. Иер. 5"_qs << ref(31, 1, 5) << QString();
        QTest::newRow("Кн. прор. Исаии 53:5") << u"Кн. прор. Исаии 53:5"_qs << ref(28, 53, 5) << QString();
        QTest::newRow("Кн. Бытия 1:1") << u"Кн. Бытия 1:1"_qs << ref(1, 1, 1) << QString();
        QTest::newRow("см. Деян. св. апост. 2:1") << u"см. Деян. св. апост. 2:1"_qs << ref(55, 2, 1) << QString();
        // One wrong letter in the first word. "Иоанна 1:3" is a good reference by itself, so
        // skipping the unknown word would quietly open the gospel instead of Revelation.
        QTest::newRow("Откравения Иоанна 1:3")
            << u"Откравения Иоанна 1:3"_qs << Reference() << u"Нет книги «Откравения Иоанна»."_qs;
        QTest::newRow("Плачь Иеремии 3:22")
            << u"Плачь Иеремии 3:22"_qs << Reference() << u"Нет книги «Плачь Иеремии»."_qs;
        QTest::newRow("Посланье Иеремии 1:1")
            << u"Посланье Иеремии 1:1"_qs << Reference() << u"Нет книги «Посланье Иеремии»."_qs;
        QTest::newRow("Первое посланье Иоанна 4:8")
            << u"Первое посланье Иоанна 4:8"_qs << Reference() << u"Нет книги «Первое посланье Иоанна»."_qs;
        // The name exists but not with this number. Dropping the digit would open the gospel, so
        // the two are refused together.
        QTest::newRow("4 Ин 1:1") << u"4 Ин 1:1"_qs << Reference() << u"Нет книги «4 Ин»."_qs;
        // There are three such books and no number to tell them apart, so the name is refused;
        // with a number, as above, it is accepted.
        QTest::newRow("Маккавейской 1:1") << u"Маккавейской 1:1"_qs << Reference() << u"Нет книги «Маккавейской»."_qs;
        QTest::newRow("Апокалипсец Иоанна 1:1")
            << u"Апокалипсец Иоанна 1:1"_qs << Reference() << u"Нет книги «Апокалипсец Иоанна»."_qs;
        // The words for gospel and "from" were understood, so the message quotes just the part
        // that wasn't.
        QTest::newRow("Евангелие от Иоана 1:1")
            << u"Евангелие от Иоана 1:1"_qs << Reference() << u"Нет книги «Иоана»."_qs;
        QTest::newRow("Деянья Иоанна 1:1")
            << u"Деянья Иоанна 1:1"_qs << Reference() << u"Нет книги «Деянья Иоанна»."_qs;
        // An abbreviation that leaves the book open, or a gospel's word before an epistle's
        // name and back, names no book.
        QTest::newRow("Посл. Иоан. 4:8")
            << u"Посл. Иоан. 4:8"_qs << Reference()
            << u"Нет книги «Посл. Иоан.». Похожие: 1\u00a0Ин (Первое послание Иоанна), 2\u00a0Ин (Второе послание Иоанна), 3\u00a0Ин"_qs;
        // The full word for epistle rules out the gospel, and no number says which epistle is
        // meant. The suggestions are therefore the three epistles, without the gospel.
        QTest::newRow("Послание Иоанна 4:8")
            << u"Послание Иоанна 4:8"_qs << Reference()
            << u"Нет книги «Послание Иоанна». Похожие: 1\u00a0Ин (Первое послание Иоанна), 2\u00a0Ин (Второе послание Иоанна), 3\u00a0Ин"_qs;
        QTest::newRow("Посл. Петра 1:3")
            << u"Посл. Петра 1:3"_qs << Reference()
            << u"Нет книги «Петра». Похожие: 1\u00a0Пет (Первое послание Петра), 2\u00a0Пет"_qs;
        QTest::newRow("Посл. к Кор. 1:1")
            << u"Посл. к Кор. 1:1"_qs << Reference()
            << u"Нет книги «Кор.». Похожие: 1\u00a0Кор (Первое послание к Коринфянам), 2\u00a0Кор"_qs;
        // Both words are known, but no gospel bears this name, so the pair is refused and not read
        // as the epistle.
        QTest::newRow("Ев. Иакова 1:1") << u"Ев. Иакова 1:1"_qs << Reference() << u"Нет книги «Ев. Иакова»."_qs;
        QTest::newRow("Посл. от Луки 1:1")
            << u"Посл. от Луки 1:1"_qs << Reference() << u"Нет книги «Посл. от Луки»."_qs;
        // A general word with no name after it fits several books. It is reported as ambiguous,
        // not as an unknown name.
        QTest::newRow("Ев. 1:1") << u"Ев. 1:1"_qs << Reference() << u"Название «Ев.» подходит к нескольким книгам"_qs;
        QTest::newRow("Посл. 1:1") << u"Посл. 1:1"_qs << Reference()
                                   << u"Название «Посл.» подходит к нескольким книгам"_qs;
    }
    void caseForms()
    {
        QFETCH(QString, text);
        QFETCH(Reference, expected);
        QFETCH(QString, refusal);
        const ReferenceParse parsed = ParseReference(text);
        if (refusal.isEmpty()) {
            QVERIFY2(parsed.ok(), qPrintable(parsed.error));
            QCOMPARE(describe(parsed.reference), describe(expected));
        } else {
            QVERIFY2(!parsed.ok(), qPrintable(describe(parsed.reference)));
            // Just the start of the message is compared, so a row can leave out the list of
            // similar books that may follow.
            QVERIFY2(parsed.error.startsWith(refusal), qPrintable(parsed.error));
        }
    }

    // The scope of "Поиск по Библии" typed as places are: books, ranges of books, chapters and
    // verses, several at once; or the message of what is wrong.
    void searchScope_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("places");  // "book chapter:verse-chapter:verse", or the message's start
        // A whole book has zeros for chapter and verse at both ends.
        QTest::newRow("a book") << u"Пс"_qs << u"22 0:0-0:0"_qs;
        // A range of books becomes one place for each book in it, both ends included: 51 to 54
        // gives four places.
        QTest::newRow("books") << u"Мф–Ин"_qs << u"51 0:0-0:0|52 0:0-0:0|53 0:0-0:0|54 0:0-0:0"_qs;
        QTest::newRow("books by hyphen") << u"Бытие - Исход"_qs << u"1 0:0-0:0|2 0:0-0:0"_qs;
        QTest::newRow("chapters") << u"Рим 1–8"_qs << u"63 1:0-8:0"_qs;
        QTest::newRow("verses") << u"Ин 3:16-21"_qs << u"54 3:16-3:21"_qs;
        QTest::newRow("comma of a verse") << u"Ин 3, 16"_qs << u"54 3:16-3:16"_qs;
        // A comma parts places as well as a semicolon does, while in the row above it parts
        // chapter from verse. What follows decides: a number continues the reference, a book's
        // name starts a new place. The places keep the order they were typed in, so 77 comes
        // before 22.
        QTest::newRow("several") << u"Мф–Мк; Откр, Пс 22"_qs << u"51 0:0-0:0|52 0:0-0:0|77 0:0-0:0|22 22:0-22:0"_qs;
        QTest::newRow("backwards") << u"Ин–Мф"_qs << u"Где искать: не понято «Ин–Мф»."_qs;
        QTest::newRow("no such book") << u"Щщщ"_qs << u"Где искать: не понято «Щщщ». Нет книги"_qs;
        // The reference parser's own message is put after the scope's opening words, so a change
        // to that message shows here too.
        QTest::newRow("no such chapter")
            << u"Ин 22"_qs << u"Где искать: не понято «Ин 22». В книге «Евангелие от Иоанна» 21 глава."_qs;
        // ParseReference would skip "см." and find the chapter. A scope must be understood as a
        // whole, or the search would silently run over something other than what was typed.
        QTest::newRow("words around") << u"см. Ин 3"_qs << u"Где искать: не понято «см. Ин 3»."_qs;
        QTest::newRow("abbreviated books") << u"Ев. от Лук. – Ев. от Иоан."_qs << u"53 0:0-0:0|54 0:0-0:0"_qs;
        QTest::newRow("abbreviated chapters")
            << u"Посл. к Рим. 1–8; Деян. св. апост. 2"_qs << u"63 1:0-8:0|55 2:0-2:0"_qs;
        QTest::newRow("abbreviation of two books")
            << u"Посл. Иоан. 4"_qs << u"Где искать: не понято «Посл. Иоан. 4». Нет книги «Посл. Иоан.»."_qs;
        // A separator with nothing around it counts as empty input and gets the advice on what to
        // type, not "не понято".
        QTest::newRow("nothing") << u" ; "_qs << u"Где искать: напишите книги или место"_qs;
    }
    void searchScope()
    {
        QFETCH(QString, text);
        QFETCH(QString, places);
        const SearchScope scope = SearchScope::parse(text);
        if (!scope.ok()) {
            // A scope that failed holds no places, not even the ones read before the mistake.
            QVERIFY(scope.places.empty());
            QVERIFY2(scope.error.startsWith(places), qPrintable(scope.error));
            return;
        }
        QStringList read;
        // Each place is written out as in the table and the places are joined with a bar, so their
        // number and order are compared too. If a row that should fail is accepted, this
        // comparison fails against the message.
        for (const ConcordancePlace &p : scope.places)
            read << QStringLiteral("%1 %2:%3-%4:%5")
                        .arg(p.book)
                        .arg(p.chapterFrom)
                        .arg(p.verseFrom)
                        .arg(p.chapterTo)
                        .arg(p.verseTo);
        QCOMPARE(read.join(u'|'), places);
    }

    // Every name of the table, every title, and every short name with a verse and written as
    // typed in other ways, names its own book.
    void everyBooksNames()
    {
        // The titles have to be filled in before BookTitles is read below.
        FillBookTitles();
        for (int book = 1; book <= BookCount; ++book) {
            const QStringList names = TableNames(book);
            // The first name in a book's table is its short name, the one the program writes
            // itself.
            QCOMPARE(names.front(), ShortName(book));
            QStringList typed = names;
            typed << PlainTitle(book) << BookTitles[book - 1];
            typed << ShortName(book) + u'.' << ShortName(book).toUpper();
            // Short names that open with a digit are also tried without the blank, "1 Кор" as
            // "1Кор".
            if (ShortName(book).front().isDigit())
                typed << ShortName(book).remove(u' ');
            for (QString name : typed) {
                // A name in the table may end in @ and a number: it stands for that chapter of the
                // book. The mark is cut off before the lookup, and the number must come back as
                // match.chapter; names without it must give 0.
                int chapter = 0;
                if (const qsizetype at = name.indexOf(u'@'); at >= 0) {
                    chapter = name.mid(at + 1).toInt();
                    name.truncate(at);
                }
                const BookNameMatch match = FindBookByName(name);
                QVERIFY2(match.book == book && match.chapter == chapter,
                         qPrintable(QStringLiteral("%1 names %2, not %3").arg(name).arg(match.book).arg(book)));
            }
            const ReferenceParse parsed = ParseReference(ShortName(book) + u" 1:1"_qs);
            QVERIFY2(parsed.ok(), qPrintable(parsed.error));
            QCOMPARE(describe(parsed.reference), describe(ref(book, 1, 1)));
        }
        // A prefix that fits several names reports them all, in the order of the books, and
        // doesn't settle on one.
        QCOMPARE(FindBookByName(u"Ио").books, (QList<int>{21, 36, 39, 54}));
    }

    void shortForm_data()
    {
        QTest::addColumn<Reference>("reference");
        QTest::addColumn<QString>("written");
        QTest::newRow("verse") << ref(54, 3, 16) << u"Ин 3:16"_qs;
        // A range is written with an en dash, though a hyphen is read as well.
        QTest::newRow("verses") << ref(1, 1, 1, 1, 5) << u"Быт 1:1–5"_qs;
        QTest::newRow("across chapters") << ref(1, 1, 31, 2, 3) << u"Быт 1:31–2:3"_qs;
        QTest::newRow("chapter") << ref(22, 22) << u"Пс 22"_qs;
        QTest::newRow("chapters") << ref(1, 1, 0, 3, 0) << u"Быт 1–3"_qs;
        QTest::newRow("book") << ref(21) << u"Иов"_qs;
        QTest::newRow("digit") << ref(64, 13, 4) << u"1 Кор 13:4"_qs;
        // The chapter is written even where the book has just one, so the result can't be mistaken
        // for a chapter number.
        QTest::newRow("one-chapter book") << ref(62, 1, 3) << u"Иуд 1:3"_qs;
        // Chapter 37 of book 14 is written under the Prayer's own name, and its verse without a
        // chapter: 37:5 becomes "Мол Ман 5".
        QTest::newRow("Prayer of Manasseh") << ref(14, 37, 5) << u"Мол Ман 5"_qs;
        QTest::newRow("Prayer's verses") << ref(14, 37, 1, 37, 15) << u"Мол Ман 1–15"_qs;
        // A range that begins before the Prayer can't take its name, so it is written as the book
        // with chapters, 36:23 to 37:1.
        QTest::newRow("into the Prayer") << ref(14, 36, 23, 37, 1) << u"2 Пар 36:23–37:1"_qs;
    }
    void shortForm()
    {
        QFETCH(Reference, reference);
        QFETCH(QString, written);
        QCOMPARE(FormatReference(reference), written);
        // What is written reads back as the same place.
        const ReferenceParse parsed = ParseReference(written);
        QVERIFY2(parsed.ok(), qPrintable(parsed.error));
        QCOMPARE(describe(parsed.reference), describe(reference));
    }

    void positions()
    {
        int start = -1, end = -1;
        const VerseMap &john = VerseMap::forBook(54);
        QVERIFY(ReferencePositions(ref(54, 3, 16), start, end));
        QCOMPARE(start, john.at(john.find(3, 16)).start);
        QCOMPARE(end, john.at(john.find(3, 16)).end);
        // A verse's stretch of text begins with its printed number, so the number belongs to the
        // positions returned.
        QVERIFY(BookTexts::text(54).mid(start, end - start).startsWith(u"16 "));
        QVERIFY(ReferencePositions(ref(54, 3, 16, 4, 2), start, end));
        QCOMPARE(end, john.at(john.find(4, 2)).end);
        // A chapter without a verse gives a point to go to and nothing to mark: start and end are
        // both the chapter's beginning.
        QVERIFY(ReferencePositions(ref(54, 3), start, end));
        QCOMPARE(start, john.chapterStart(3));
        QCOMPARE(end, start);
        // A whole book is likewise a point, the very start of its text.
        QVERIFY(ReferencePositions(ref(54), start, end));
        QCOMPARE(start, 0);
        QCOMPARE(end, 0);
        // A place that isn't in the book, or a book number outside the table, gives false.
        QVERIFY(!ReferencePositions(ref(54, 22, 1), start, end));
        QVERIFY(!ReferencePositions(ref(0, 1, 1), start, end));

        // A selection's verses, from its first character to its last.
        const VerseSpan &v16 = john.at(john.find(3, 16));
        const VerseSpan &v17 = john.at(john.find(3, 17));
        // The selection begins five characters into the verse and stops two short of its end; a
        // verse touched in part is still named whole.
        QCOMPARE(describe(ReferenceForSelection(54, v16.start + 5, v16.end - 2)), describe(ref(54, 3, 16)));
        QCOMPARE(describe(ReferenceForSelection(54, v16.start, v17.end)), describe(ref(54, 3, 16, 3, 17)));
        // Up to the next verse's start, but not into it: still one verse.
        QCOMPARE(describe(ReferenceForSelection(54, v16.start, v17.start)), describe(ref(54, 3, 16)));
        // An empty selection names the verse that the cursor stands in.
        QCOMPARE(describe(ReferenceForSelection(54, v16.start, v16.start)), describe(ref(54, 3, 16)));
    }

    // A megabyte of numbers and would-be names: the first failure is the one reported, and
    // a reference at the very end is still found.
    void anyLength()
    {
        QString text;
        // Each piece is 22 characters, so there are some 45 thousand of them, each with two
        // ambiguous names, loose numbers and stray signs. A parser that went back over the text
        // for every candidate would be very slow here.
        while (text.size() < 1'000'000)
            text += u"Ио 1 Фл 2:3 , - 4 абв "_qs;
        const ReferenceParse parsed = ParseReference(text);
        // "Ио" opens the text, so its failure is the one reported, though "Фл" fails in every
        // piece too.
        QVERIFY(parsed.error.startsWith(u"Название «Ио» подходит к нескольким книгам"));
        // Earlier failures don't end the search: they are reported only if no good reference turns
        // up later.
        QCOMPARE(describe(ParseReference(text + u"Ин 3:16"_qs).reference), describe(ref(54, 3, 16)));
    }
};

QTEST_MAIN(TestReference)
#include "tst_reference.moc"
