// The RTF reader on documents the way other writers make them: \* before known and unknown
// destinations, every code page (double-byte ones included), list labels and bullets,
// footnote numbers. The fixtures in foreign/ are made up by hand from the RTF format.
#include "Errors.h"
#include "RtfReader.h"

#include <QFile>
#include <QTest>
#include <QTextCursor>

namespace {
QString plainText(const QByteArray &rtf) { return RtfReader::read(rtf)->toRawText(); }

QByteArray fixture(const QString &name)
{
    QFile file(QStringLiteral(TARVEL_SOURCE_DIR "/tests/content/foreign/") + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("fixture %s is missing", qPrintable(name));
    return file.readAll();
}
} // namespace

class TestRtfForeign : public QObject
{
    Q_OBJECT
private slots:
    void fixtures_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("expected");

        QTest::newRow("star only at a group's start") << u"star.rtf"_qs
            << u"A link text after.\u2029bold still shown and on.\u2029italic end.\u2029"
               u"1.\tLabelled.\u2029"_qs;
        QTest::newRow("code pages of fonts") << u"codepages.rtf"_qs
            << u"Žluťoučký kůň, łódź, őrült\u2029Ёжик в тумане\u2029Καλημέρα κόσμε\u2029Işık ğüşöç İ\u2029"
               u"שלום עולם\u2029مرحبا بالعالم\u2029Ąžuolas ūdens ņēma\u2029สวัสดีครับ\u2029Řeka\u2029"
               u"Café Ünïcode\u2029café"_qs;
        // A trail byte in the ASCII range may come as a character or a control symbol; \uc2
        // skips both bytes of a substitute; a lead byte that a control word cuts off is lost.
        QTest::newRow("double-byte code pages") << u"doublebyte.rtf"_qs
            << u"ここは文書のコードページ\u2029日本語のテキスト、表示とソース\u2029简体中文文本\u2029"
               u"한국어 텍스트\u2029繁體中文文本\u2029表示 ソース\u2029日本\u2029a\tb\u2029"_qs;
        // A \pntext or \listtext label is shown as written; \pn alone makes the label, its
        // numbers running on through consecutive numbered paragraphs; glyphs of symbol fonts
        // in labels are bullets.
        QTest::newRow("list labels") << u"lists.rtf"_qs
            << u"Lists.\u2029•\tBullet with its label.\u20291.\tNumber with its label.\u2029"
               u"•\tBullet from pn.\u2029(c)\tLetter c.\u2029(d)\tLetter d.\u2029"
               u"Continued, no label.\u2029IV.\tRoman four.\u2029Plain paragraph.\u2029"
               u"•\tWingdings square.\u2029•\tSymbol in Unicode.\u2029◦\tWhite bullet.\u2029"
               u"2)\tNumber two.\u2029"_qs;
        // A footnote's reference shows its number; the note's own text is no part of the page.
        QTest::newRow("footnote numbers") << u"footnotes.rtf"_qs
            << u"First1 and second2.\u2029A marked note*, then the third3.\u2029"_qs;
    }

    void fixtures()
    {
        QFETCH(QString, file);
        QFETCH(QString, expected);
        QCOMPARE(plainText(fixture(file)), expected);
    }

    void codePages_data()
    {
        QTest::addColumn<QByteArray>("rtf");
        QTest::addColumn<QString>("expected");

        const auto document = [](const char *header, const char *text) {
            return QByteArray("{\\rtf1") + header + ' ' + text + '}';
        };
        QTest::newRow("1250") << document("\\ansi\\ansicpg1250", R"(\'8a\'e8\'f8\'b3)") << u"Ščřł"_qs;
        QTest::newRow("1253") << document("\\ansi\\ansicpg1253", R"(\'c1\'e2\'e3)") << u"Αβγ"_qs;
        QTest::newRow("1254") << document("\\ansi\\ansicpg1254", R"(\'dd\'fd\'f0\'fe)") << u"İığş"_qs;
        QTest::newRow("1255") << document("\\ansi\\ansicpg1255", R"(\'e0\'e1)") << u"אב"_qs;
        QTest::newRow("1256") << document("\\ansi\\ansicpg1256", R"(\'c7\'e1)") << u"ال"_qs;
        QTest::newRow("1257") << document("\\ansi\\ansicpg1257", R"(\'c0\'fe)") << u"Ąž"_qs;
        QTest::newRow("1258") << document("\\ansi\\ansicpg1258", R"(\'d0\'f0)") << u"Đđ"_qs;
        QTest::newRow("874") << document("\\ansi\\ansicpg874", R"(\'a1\'d2)") << u"กา"_qs;
        QTest::newRow("932") << document("\\ansi\\ansicpg932", R"(\'82\'a0\'82)" "\r\n" R"(\'a2)") << u"あい"_qs;
        QTest::newRow("936") << document("\\ansi\\ansicpg936", R"(\'c4\'e3\'ba\'c3)") << u"你好"_qs;
        QTest::newRow("949") << document("\\ansi\\ansicpg949", R"(\'c7\'d1)") << u"한"_qs;
        QTest::newRow("950") << document("\\ansi\\ansicpg950", R"(\'a4\'a4)") << u"中"_qs;
        QTest::newRow("raw double-byte text") << document("\\ansi\\ansicpg932", "\x82\xa0") << u"あ"_qs;
        QTest::newRow("mac") << document("\\mac", R"(\'8e\'a5)") << u"é•"_qs;
        QTest::newRow("pc") << document("\\pc", R"(\'82\'e1)") << u"éß"_qs;
        QTest::newRow("pca") << document("\\pca", R"(\'9b\'d5)") << u"øı"_qs;
        QTest::newRow("mac greek font")
            << document("\\mac{\\fonttbl{\\f1\\fcharset85 G;}}\\f1", R"(\'b0\'e1)") << u"Αα"_qs;
        QTest::newRow("cpg beats fcharset")
            << document("\\ansi\\ansicpg1252{\\fonttbl{\\f1\\fcharset204\\cpg1253 G;}}\\f1", R"(\'e1)") << u"α"_qs;
        // The ISO-8859 parts by their numbers 28590 + N, part 14 included, whose number Qt
        // knows by the ISO name only.
        QTest::newRow("28592 ISO-8859-2") << document("\\ansi\\ansicpg28592", R"(\'a1\'b3\'e8)") << u"Ąłč"_qs;
        QTest::newRow("28595 ISO-8859-5") << document("\\ansi\\ansicpg28595", R"(\'bc\'d8\'e0\'a1\'f1)")
                                          << u"МирЁё"_qs;
        QTest::newRow("28597 ISO-8859-7") << document("\\ansi\\ansicpg28597", R"(\'c1\'e2\'a4)") << u"Αβ€"_qs;
        QTest::newRow("28604 ISO-8859-14") << document("\\ansi\\ansicpg28604", R"(\'a1\'a4\'e9)") << u"ḂĊé"_qs;
        QTest::newRow("28605 ISO-8859-15") << document("\\ansi\\ansicpg28605", R"(\'a4\'bd\'e9)") << u"€œé"_qs;
        QTest::newRow("ISO font in a 1251 document")
            << document("\\ansi\\ansicpg1251{\\fonttbl{\\f1\\cpg28595 K;}}\\f0", R"(\'e0{\f1 \'e0})") << u"ар"_qs;
        QTest::newRow("no converter reads as Latin-1") << document("\\ansi\\ansicpg4242", R"(\'e9\'80)")
                                                       << u"\u00E9\u0080"_qs;
    }

    void codePages()
    {
        QFETCH(QByteArray, rtf);
        QFETCH(QString, expected);
#ifdef Q_OS_WIN
        // Windows decodes with its own tables (MultiByteToWideChar), not ICU's: its 28597
        // predates the euro sign that ISO-8859-7:2003 put at A4, and it has no 28604.
        const QByteArray tag(QTest::currentDataTag());
        if (tag.startsWith("28597") || tag.startsWith("28604"))
            QEXPECT_FAIL("", "Windows' table of this code page is not ICU's", Continue);
#endif
        QCOMPARE(plainText(rtf), expected);
    }

    // A font of character set 2 is a symbol font whatever its name: in a label its glyph is a
    // bullet; in running text its bytes keep the document's code page, as it has none of its own.
    void symbolFonts_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("expected");
        QTest::newRow("label") << QByteArray(R"({\listtext\f3\'a7\tab}a\par)") << u"•\ta\u2029"_qs;
        QTest::newRow("pn bullet in the font") << QByteArray(R"({\*\pn\pnlvlblt\pnf3{\pntxtb\'a7}}b\par)")
                                               << u"•\tb\u2029"_qs;
        QTest::newRow("label in a text font") << QByteArray(R"({\listtext\f1\'b7\tab}c\par)") << u"·\tc\u2029"_qs;
        QTest::newRow("running text") << QByteArray(R"({\f3 \'e0\'a7}\'e0)") << u"а§а"_qs;
    }

    void symbolFonts()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, expected);
        const QByteArray rtf = R"({\rtf1\ansi\ansicpg1251{\fonttbl{\f1\froman\fcharset204 Times Cyr;})"
                               R"({\f3\fnil\fcharset2 Marlett;}}\f1 )" + body + '}';
        QCOMPARE(plainText(rtf), expected);
    }

    // Other writers put \sect and \page after \par; only a paragraph with text ends there.
    void breaks()
    {
        QCOMPARE(plainText(R"({\rtf1 a\par\sect b\par c\page d\par\page e\sect f\par})"),
                 u"a\u2029b\u2029c\u2029d\u2029e\u2029f\u2029"_qs);
        QCOMPARE(plainText(R"({\rtf1\page\sect a{\b\page}\sect b})"), u"a\u2029b"_qs);
    }

    // "\'hh" has one reader for every place it stands: running text, \u substitutes, font
    // names, labels and their \pn text, field results.
    void escapesEverywhere()
    {
        const auto doc = RtfReader::read(QByteArray(
            R"({\rtf1\ansi\ansicpg1251{\fonttbl{\f1\fcharset204 \'d8\'f0\'e8\'f4\'f2;}{\f2\fcharset2 Symbol;}})"
            R"(\f1 \'e0\uc1\u1073\'e1\'e2\par{\listtext\f2\'b7\tab}\'e3\par)"
            R"(\pard{\*\pn\pnlvlbody\pndec{\pntxtb \'b9}{\pntxta \'bb}}\'e4\par)"
            R"({\field{\*\fldinst \'e5}{\fldrslt \'e6}}})"));
        QCOMPARE(doc->toRawText(), u"абв\u2029•\tг\u2029№1»\tд\u2029ж"_qs);
        QTextCursor cursor(doc.get());
        cursor.setPosition(1);
        QCOMPARE(cursor.charFormat().fontFamilies().toStringList(), QStringList{u"Шрифт"_qs});
    }

    // Other writers' ways must not loosen what counts as unreadable.
    void stillStrict_data()
    {
        QTest::addColumn<QByteArray>("rtf");
        QTest::newRow("truncated escape in a double-byte page") << QByteArray(R"({\rtf1\ansicpg932 \'82\'a)");
        QTest::newRow("non-hex escape in a label") << QByteArray(R"({\rtf1{\listtext \'zz}})");
        QTest::newRow("non-hex escape in pn text") << QByteArray(R"({\rtf1{\*\pn{\pntxtb \'4g}}})");
        QTest::newRow("unclosed pn") << QByteArray(R"({\rtf1{\*\pn\pndec{\pntxta .})");
    }

    void stillStrict()
    {
        QFETCH(QByteArray, rtf);
        QVERIFY_THROWS_EXCEPTION(StreamLoadError, RtfReader::read(rtf));
    }
};

QTEST_MAIN(TestRtfForeign)
#include "tst_rtfforeign.moc"
