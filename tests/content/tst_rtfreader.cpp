// The RTF reader: plain text and formats of small made-up documents, unreadable streams,
// the font fallbacks, and the shape of the 77 stored books.
#include "BookStream.h"
#include "BookTable.h"
#include "Errors.h"
#include "FontFallback.h"
#include "RtfReader.h"

#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>

#include <algorithm>
#include <numeric>

namespace {
// The two break characters the reader is expected to produce: \par and \cell give a paragraph
// separator, \line gives a line separator.
const QChar Par = QChar::ParagraphSeparator;
const QChar Line = QChar::LineSeparator;

// toRawText() keeps U+2029, U+2028 and the no-break space, which toPlainText() would turn into
// newlines and ordinary blanks, so the expected strings can tell a paragraph from a line.
QString plainText(const QByteArray &rtf) { return RtfReader::read(rtf)->toRawText(); }

// The format of the character at a text position.
QTextCharFormat formatAt(QTextDocument &doc, int position)
{
    QTextCursor cursor(&doc);
    // charFormat() describes the character before the cursor, so the cursor goes one past the
    // wanted one: position 0 needs the cursor at 1. The position must be that of an existing
    // character.
    cursor.setPosition(position + 1);
    return cursor.charFormat();
}

// A stretch of text with one character format inside one block. The position counts from the start
// of the document, not of the block, so it can be compared with an index into toRawText().
struct Run
{
    QString text;
    QTextCharFormat format;
    int position;
};

// Lists the text fragments in document order. Neighbouring text of equal format comes as one
// fragment, a run never crosses a paragraph, and an empty paragraph adds none.
std::vector<Run> runs(const QTextDocument &doc)
{
    std::vector<Run> result;
    for (QTextBlock block = doc.begin(); block != doc.end(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it)
            result.push_back({it.fragment().text(), it.fragment().charFormat(), it.fragment().position()});
    }
    return result;
}

// True for digits with optional blanks around them, such as "12 "; "1 2", a sign or an empty
// string do not match.
bool isNumber(const QString &s)
{
    static const QRegularExpression digits(QStringLiteral("^\\s*\\d+\\s*$"));
    return digits.match(s).hasMatch();
}

// The stored document of a book read whole, or none when it is missing, which the build
// never allows: the caller fails then.
std::unique_ptr<QTextDocument> readBook(int number)
{
    // Books count from 1 and the code table from 0, so number must lie between 1 and BookCount; it
    // is not checked here. An empty stream is caught before the reader, which would throw
    // StreamLoadError on it.
    const QByteArrayView bytes = BookStream::find(QString::fromLatin1(BookCodes[number - 1]));
    return bytes.isEmpty() ? nullptr : RtfReader::read(bytes);
}
} // namespace

// Qt Test runs the private slots in the order they are declared. A slot with a partner named
// *_data runs once for each row of it, and a failed check ends the current row or slot only.
class TestRtfReader : public QObject
{
    Q_OBJECT
private slots:
    // Raw literals keep the RTF backslashes as they stand. Rows that need real line ends or 8-bit
    // bytes use ordinary literals, where each RTF backslash is doubled.
    void plainText_data()
    {
        QTest::addColumn<QByteArray>("rtf");
        QTest::addColumn<QString>("expected");

        QTest::newRow("groups and breaks") << QByteArray(R"({\rtf1 ab{\b cd{\i e}}f\par g\line h})")
                                           << u"abcdef\u2029g\u2028h"_qs;
        // A new document already has one block, and the first \par closes it. Three \par thus make
        // three separators and four blocks: empty, empty, "x", empty.
        QTest::newRow("first par ends the first block") << QByteArray(R"({\rtf1\par\par x\par})")
                                                        << u"\u2029\u2029x\u2029"_qs;
        // A line end gives no text but does end a control word: \pa is an unknown word that is
        // dropped, and the "r c" after it is text. After \par the line end is the delimiter, so
        // the blank before "d" stays.
        QTest::newRow("CR and LF mean nothing") << QByteArray("{\\rtf1 a\r\nb\\pa\r\nr c\\par\r\n d}")
                                                << u"abr c\u2029 d"_qs;
        // A backslash right before a line end counts as \par. The CR and LF pair gives one break,
        // not two.
        QTest::newRow("backslash before a line end") << QByteArray("{\\rtf1 a\\\r\nb}") << u"a\u2029b"_qs;
        // The first blank after \b0 belongs to the word and the second is text. The minus after
        // \line is text as well, since no digit follows it to make a parameter.
        QTest::newRow("one blank delimits a word") << QByteArray(R"({\rtf1\b1 x\b0  y\line-z})")
                                                   << u"x y\u2028-z"_qs;
        QTest::newRow("minus without digits") << QByteArray(R"({\rtf1\b- x})") << u"- x"_qs;
        // \* matters at the start of a group; here, at the end of the text, it leaves nothing
        // behind.
        QTest::newRow("control symbols") << QByteArray(R"({\rtf1 a\\b\{c\}d\~e\_f\-g\*})")
                                         << u"a\\b{c}d\u00A0e\u2011f\u00ADg"_qs;
        QTest::newRow("tab and quotes") << QByteArray(R"({\rtf1 a\tab b\emdash\lquote c\rquote})")
                                        << u"a\tb\u2014\u2018c\u2019"_qs;
        // A hex escape has a fixed length and takes no delimiter, so the blank after \'f0 is text.
        QTest::newRow("cp1251 escapes") << QByteArray(R"({\rtf1\ansi\ansicpg1251 \'cc\'e8\'f0 \'b8\'a8})")
                                        << u"Мир ёЁ"_qs;
        QTest::newRow("raw 8-bit bytes") << QByteArray("{\\rtf1\\ansicpg1251 \xcc\xe8\xf0}") << u"Мир"_qs;
        // The font's charset decides the code page, and group scope applies to it. Under \f1 the
        // bytes e4 e0 are cp1251 "да"; in the inner group \f0 makes e4 80 into "ä€"; after that
        // group closes, the same byte 80 is "Ђ" again.
        QTest::newRow("fcharset204 font")
            << QByteArray(R"({\rtf1\ansi{\fonttbl{\f0\froman Times;}{\f1\froman\fcharset204 Times Cyr;}})"
                          R"(\f1 \'e4\'e0{\f0 \'e4\'80}\'80})")
            << u"даä€Ђ"_qs;
        QTest::newRow("other code pages decode by name") << QByteArray(R"({\rtf1\ansi\ansicpg1253 \'e9\'80})")
                                                         << u"\u03B9\u20AC"_qs;
        QTest::newRow("unicode with one substitute") << QByteArray(R"({\rtf1\uc1 \u1046\'3f x\u-3000?y})")
                                                     << u"Ж x\uF448y"_qs;
        QTest::newRow("unicode with two substitutes") << QByteArray(R"({\rtf1\uc2\u1046 ab c\u1046\'3f\'3fd})")
                                                      << u"Ж cЖd"_qs;
        QTest::newRow("unicode without substitute") << QByteArray(R"({\rtf1\uc0\u1046\u1047 x})") << u"ЖЗx"_qs;
        QTest::newRow("uc is group state") << QByteArray(R"({\rtf1{\uc2 \u1046 ab}\u1047 cd})") << u"ЖЗd"_qs;
        // Three substitutes are due but the group ends after "a". The rest of the count lapses at
        // the brace, so "b" outside is kept.
        QTest::newRow("a brace ends the substitute") << QByteArray(R"({\rtf1\uc3{\u1046 a}b})") << u"Жb"_qs;
        // Code points that structure a QTextDocument must not get in as plain characters. 8232 and
        // 8233 become real breaks, 10 and 13 vanish, and 64976 (U+FDD0, Qt's own frame marker) is
        // replaced by U+FFFD.
        QTest::newRow("unicode structure characters")
            << QByteArray(R"({\rtf1\uc0 a\u8232 b\u8233 c\u10\u13\u64976 d})")
            << u"a\u2028b\u2029c\uFFFDd"_qs;
        QTest::newRow("destinations show nothing")
            << QByteArray(R"({\rtf1{\fonttbl{\f0\froman{\*\panose 0202}Times;}}{\colortbl;\red0\green0\blue0;})"
                          R"({\stylesheet{\s0 Normal;}}{\info{\title T}{\author A}}{\*\generator G;}{\header H})"
                          R"({\footer F}{\footnote N}{\*\bkmkstart k}{\pict\wmetafile8 0123abcd}A{\*\unknown X}B})")
            << u"AB"_qs;
        // The four bytes after \bin4 and its blank are }{\} and must be passed over uninterpreted.
        // Read as markup they would upset the group count, and "B" would not come out as root
        // text.
        QTest::newRow("binary data skipped") << QByteArray(R"({\rtf1{\pict\bin4 }{\}}B})") << u"B"_qs;
        // Each \cell ends a paragraph and \row adds nothing. The two separators between "b" and
        // "c" are the end of b's cell and the empty first cell of the second row.
        QTest::newRow("table flattened to its cells")
            << QByteArray(R"({\rtf1\trowd\trgaph108\clmgf\cellx100\clmrg\cellx200\pard\intbl a\cell b\cell\row)"
                          R"(\trowd\cellx100\cellx200\intbl\cell c\cell\row\pard d\par})")
            << u"a\u2029b\u2029\u2029c\u2029d\u2029"_qs;
        QTest::newRow("field shows its result")
            << QByteArray(R"({\rtf1 a{\field\flddirty{\*\fldinst {INCLUDEPICTURE x}}{\fldrslt {b}}})"
                          R"({\field{\fldinst HYPERLINK y}{\fldrslt c}}d})")
            << u"abcd"_qs;
        QTest::newRow("shapes and pictures add nothing")
            << QByteArray(R"({\rtf1 a{\shp{\*\shpinst\shpleft0{\sp{\sn shapeType}{\sv 20}}}{\shprslt{\*\do\dobxcolumn)"
                          R"(\dpline}}}b{\*\shppict{\pict\pngblip 89ab}}{\nonshppict{\pict\wmetafile8 01}}c})")
            << u"abc"_qs;
        // Reading stops at the brace that closes the root group, so a stray brace or a second
        // document behind it is ignored and is no error.
        QTest::newRow("after the root group") << QByteArray(R"({\rtf1 a}b}{\rtf1 c})") << u"a"_qs;
        QTest::newRow("leading whitespace") << QByteArray("\r\n \t{\\rtf1 a}") << u"a"_qs;
        // These parameters still fit in 32 bits, so they are read and limited. One step beyond
        // that range the stream is refused, as the rows of unreadable_data() show.
        QTest::newRow("huge values are clamped")
            << QByteArray(R"({\rtf1\fs999999\sl999999999\slmult1\li-2147483648\uc2147483647\fi2147483647 x\par})")
            << u"x\u2029"_qs;
        // 500 groups inside the root still read, while the "too deep" row of unreadable_data() has
        // 600 and is refused. A changed depth limit must stay between the two.
        QTest::newRow("deep but sane nesting")
            << (QByteArray(R"({\rtf1 )") + QByteArray(500, '{') + "x" + QByteArray(500, '}') + "}") << u"x"_qs;
    }

    void plainText()
    {
        QFETCH(QByteArray, rtf);
        QFETCH(QString, expected);
        // The scope operator is needed: inside the class the plain name means this slot, which
        // hides the helper of the same name.
        QCOMPARE(::plainText(rtf), expected);
    }

    void characterFormats()
    {
        // The checks below go by character position in "12 abcdefghijk": "1" is 0, "2" and its
        // blank are 1 and 2, "a" is 3 and "k" is 13. A change to the sample text shifts them all.
        const auto doc = RtfReader::read(QByteArray(
            R"({\rtf1\ansi\ansicpg1251\deff0{\fonttbl{\f0\froman\fcharset0 Times New Roman;})"
            R"({\f1\froman\fcharset204{\*\panose 02020603050405020304}Times New Roman Cyr;}{\f2\fswiss Arial;}})"
            R"(\plain{\b\fs24 1}{\super 2 }{\f1 a{\i b}c}{\sub d}{\super e\nosupersub f}{\b\i g\plain h})"
            R"({\fs999999 i}{\f2\fs20 j}{\b\b0 k}})"));
        QCOMPARE(doc->toRawText(), u"12 abcdefghijk"_qs);

        QTextCharFormat f = formatAt(*doc, 0);
        QCOMPARE(f.fontWeight(), int(QFont::Bold));
        // \fs counts half points, so \fs24 is 12 points. The group names no font, so the family
        // comes from \deff0.
        QCOMPARE(f.fontPointSize(), 12.0);
        QCOMPARE(f.fontFamilies().toStringList(), QStringList{u"Times New Roman"_qs});
        QCOMPARE(f.verticalAlignment(), QTextCharFormat::AlignNormal);

        // The blank after the "2" is text within the raised group and has to be raised with it.
        for (int pos : {1, 2}) {
            f = formatAt(*doc, pos);
            QCOMPARE(f.verticalAlignment(), QTextCharFormat::AlignSuperScript);
            QCOMPARE(f.fontWeight(), int(QFont::Normal));
        }

        f = formatAt(*doc, 3);
        // The name must come out without the nested \panose group and without the closing
        // semicolon of its font table entry.
        QCOMPARE(f.fontFamilies().toStringList(), QStringList{u"Times New Roman Cyr"_qs});
        QCOMPARE(f.fontStyleHint(), QFont::Serif);
        QVERIFY(!f.fontItalic());
        QVERIFY(formatAt(*doc, 4).fontItalic());
        // The italic was set inside a group and ends with it, so "c" is upright again though no
        // \i0 was given.
        QVERIFY(!formatAt(*doc, 5).fontItalic());
        QCOMPARE(formatAt(*doc, 6).verticalAlignment(), QTextCharFormat::AlignSubScript);
        QCOMPARE(formatAt(*doc, 7).verticalAlignment(), QTextCharFormat::AlignSuperScript);
        QCOMPARE(formatAt(*doc, 8).verticalAlignment(), QTextCharFormat::AlignNormal);

        f = formatAt(*doc, 9);
        QVERIFY(f.fontItalic());
        QCOMPARE(f.fontWeight(), int(QFont::Bold));
        f = formatAt(*doc, 10);  // \plain: back to the default font and size
        QVERIFY(!f.fontItalic());
        QCOMPARE(f.fontWeight(), int(QFont::Normal));
        QCOMPARE(f.fontFamilies().toStringList(), QStringList{u"Times New Roman"_qs});

        // 999999 half points would be 499999.5 points; the size is limited to 1638.
        QCOMPARE(formatAt(*doc, 11).fontPointSize(), 1638.0);
        f = formatAt(*doc, 12);
        QCOMPARE(f.fontPointSize(), 10.0);
        QCOMPARE(f.fontStyleHint(), QFont::SansSerif);
        QCOMPARE(formatAt(*doc, 13).fontWeight(), int(QFont::Normal));

    }

    void paragraphFormats()
    {
        // Lengths are in twips, 15 to a pixel, so \fi720 gives 48 and \li300 gives 20. \sl312 with
        // \slmult1 is a multiple of 240: 312 / 240 = 130 percent. Without \slmult a negative \sl
        // is an exact height and a positive one a minimum.
        const auto doc = RtfReader::read(QByteArray(
            R"({\rtf1\pard\qj\fi720\li300\ri150\sb100\sa200\sl312\slmult1\keepn a\par)"
            R"(\pard\sl-300 b\par\pard\sl360\qc c\par{\pard\qr d\par}\pard e})"));
        std::vector<QTextBlockFormat> f;
        for (QTextBlock b = doc->begin(); b != doc->end(); b = b.next())
            f.push_back(b.blockFormat());
        // Four \par and the unfinished paragraph "e" make five blocks. "d" is aligned right
        // because its \par comes while its group is still open.
        QCOMPARE(f.size(), size_t(5));

        // The mask drops the vertical flags that share the value with the horizontal ones.
        QCOMPARE(f[0].alignment() & Qt::AlignHorizontal_Mask, Qt::AlignJustify);
        QCOMPARE(f[0].textIndent(), 48.0);
        QCOMPARE(f[0].leftMargin(), 20.0);
        QCOMPARE(f[0].rightMargin(), 10.0);
        QCOMPARE(f[0].topMargin(), 100.0 / 15);
        QCOMPARE(f[0].bottomMargin(), 200.0 / 15);
        QCOMPARE(f[0].lineHeightType(), int(QTextBlockFormat::ProportionalHeight));
        QCOMPARE(f[0].lineHeight(), 130.0);
        QVERIFY(f[0].boolProperty(RtfReader::KeepWithNextProperty));

        // \pard resets everything before the next properties apply.
        QCOMPARE(f[1].lineHeightType(), int(QTextBlockFormat::FixedHeight));
        QCOMPARE(f[1].lineHeight(), 20.0);
        QCOMPARE(f[1].textIndent(), 0.0);
        QCOMPARE(f[1].topMargin(), 0.0);
        QVERIFY(!f[1].boolProperty(RtfReader::KeepWithNextProperty));
        QCOMPARE(f[1].alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);

        QCOMPARE(f[2].lineHeightType(), int(QTextBlockFormat::MinimumHeight));
        QCOMPARE(f[2].lineHeight(), 24.0);
        QCOMPARE(f[2].alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
        QCOMPARE(f[3].alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
        // "e" follows a fresh \pard, so it carries none of the line spacing set earlier.
        QCOMPARE(f[4].lineHeightType(), int(QTextBlockFormat::SingleHeight));
    }

    // The last paragraph of a document that ends without \par keeps its properties: those
    // in force where the root group closes. The empty block after a closing \par (as every
    // book has) takes none.
    void lastParagraph_data()
    {
        QTest::addColumn<QByteArray>("rtf");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("alignment");  // of the last block
        QTest::addColumn<qreal>("indent");   // its left margin in pixels
        // Left is also what alignment() reports for a block where none was set, so the rows that
        // expect left and 0.0 stand for untouched properties.
        const int left = Qt::AlignLeft, centre = Qt::AlignHCenter;
        QTest::newRow("centred") << QByteArray(R"({\rtf1\qc centred})") << u"centred"_qs << centre << 0.0;
        // 1500 twips / 15 = 100 pixels.
        QTest::newRow("indented") << QByteArray(R"({\rtf1\li1500 x})") << u"x"_qs << left << 100.0;
        QTest::newRow("after other paragraphs")
            << QByteArray(R"({\rtf1\pard\qr a\par\pard\qc\li300 b})") << u"a\u2029b"_qs << centre << 20.0;
        // The properties are set in the root group and still hold when it closes, although the
        // text itself sits in an inner group. In the next row they are set in the inner group and
        // are gone by then.
        QTest::newRow("text in a group") << QByteArray(R"({\rtf1\qc\li300{\b b}})") << u"b"_qs << centre << 20.0;
        QTest::newRow("set in a group that closed") << QByteArray(R"({\rtf1 {\qc\li300 a}})") << u"a"_qs << left << 0.0;
        QTest::newRow("empty block after the last par")
            << QByteArray(R"({\rtf1\qc\li300 a\par})") << u"a\u2029"_qs << left << 0.0;
    }

    void lastParagraph()
    {
        QFETCH(QByteArray, rtf);
        QFETCH(QString, text);
        QFETCH(int, alignment);
        QFETCH(qreal, indent);
        const auto doc = RtfReader::read(rtf);
        QCOMPARE(doc->toRawText(), text);
        const QTextBlockFormat last = doc->lastBlock().blockFormat();
        QCOMPARE(int(last.alignment() & Qt::AlignHorizontal_Mask), alignment);
        QCOMPARE(last.leftMargin(), indent);
    }

    void unreadable_data()
    {
        QTest::addColumn<QByteArray>("rtf");
        // The first six rows lack a usable header: nothing at all, text in front of it, another
        // control word, or an end of input right after it. Leading whitespace alone is allowed,
        // see plainText_data().
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("blanks only") << QByteArray(" \r\n");
        QTest::newRow("plain text") << QByteArray("just words");
        QTest::newRow("text before the header") << QByteArray(R"(x{\rtf1 a})");
        QTest::newRow("other word than rtf") << QByteArray(R"({\rtfx a})");
        QTest::newRow("header only") << QByteArray(R"({\rtf)");
        QTest::newRow("root not closed") << QByteArray(R"({\rtf1 abc)");
        QTest::newRow("inner group not closed") << QByteArray(R"({\rtf1 {a})");
        QTest::newRow("truncated escape") << QByteArray(R"({\rtf1 \'4)");
        QTest::newRow("escape without digits") << QByteArray(R"({\rtf1 \')");
        QTest::newRow("non-hex escape") << QByteArray(R"({\rtf1 \'4g})");
        // An escape takes the next two bytes whatever they are, so the closing brace is read as a
        // hex digit and fails.
        QTest::newRow("escape eats the brace") << QByteArray(R"({\rtf1 \'4})");
        // A skipped group is still read token by token, so a bad escape inside it makes the whole
        // stream unreadable.
        QTest::newRow("non-hex escape in a skipped group") << QByteArray(R"({\rtf1{\*\x \'zz}})");
        QTest::newRow("backslash at the end") << QByteArray(R"({\rtf1 \)");
        QTest::newRow("too deep") << (QByteArray(R"({\rtf1 )") + QByteArray(600, '{') + QByteArray(600, '}') + "}");
        // Eleven digits are too many for a parameter. The next two rows have ten and are refused
        // for their value, one step outside the signed 32-bit range.
        QTest::newRow("eleven digits") << QByteArray(R"({\rtf1\fs12345678901 a})");
        QTest::newRow("above 32 bits") << QByteArray(R"({\rtf1\fs2147483648 a})");
        QTest::newRow("below 32 bits") << QByteArray(R"({\rtf1\li-2147483649 a})");
        // Four bytes are left after the delimiter where 100 are announced; the length must be
        // checked against the input before skipping.
        QTest::newRow("bin beyond the end") << QByteArray(R"({\rtf1{\pict\bin100 ab}})");
        QTest::newRow("bin negative") << QByteArray(R"({\rtf1\bin-1 })");
        QTest::newRow("bin without length") << QByteArray(R"({\rtf1\bin })");
    }

    void unreadable()
    {
        QFETCH(QByteArray, rtf);
        try {
            // The result is dropped because the call has to throw. QFAIL then reports a stream
            // that was read, and an exception of another type is not caught here and fails the
            // test too.
            RtfReader::read(rtf);
            QFAIL("read an unreadable stream");
        } catch (const StreamLoadError &e) {
            QCOMPARE(e.message(), u"Failed to Load Stream"_qs);
        }
    }

    // An unreadable stream is not read a second time as plain text: it fails, and the
    // document that the caller shows stays as it was.
    void noPlainTextRetry()
    {
        std::unique_ptr<QTextDocument> shown = RtfReader::read(QByteArray(R"({\rtf1 kept})"));
        QTextDocument *before = shown.get();
        for (const QByteArray &bad : {QByteArray("plain words"), QByteArray(R"({\rtf1 cut)")}) {
            // The exception leaves read() before the assignment happens, so shown keeps its old
            // document. The pointer check proves it is the same object and the text check that its
            // content was not touched.
            QVERIFY_THROWS_EXCEPTION(StreamLoadError, shown = RtfReader::read(bad));
            QCOMPARE(shown.get(), before);
            QCOMPARE(shown->toRawText(), u"kept"_qs);
        }
    }

    // The faces the documents and windows name resolve to installed scalable faces of the
    // same kind, never to a monospace or bitmap face.
    void fontFallback_data()
    {
        QTest::addColumn<QString>("family");
        QTest::addColumn<int>("hint");
        QTest::addColumn<QStringList>("accepted");
        const QStringList serif{u"Liberation Serif"_qs, u"DejaVu Serif"_qs};
        const QStringList sans{u"Liberation Sans"_qs, u"DejaVu Sans"_qs};
        QTest::newRow("Times New Roman") << u"Times New Roman"_qs << int(QFont::Serif) << serif;
        QTest::newRow("Times New Roman Cyr") << u"Times New Roman Cyr"_qs << int(QFont::Serif) << serif;
        // Without a style hint the family name alone has to lead to a serif face, so this row
        // fails if the substitution works through the hint.
        QTest::newRow("Times New Roman Cyr, no hint") << u"Times New Roman Cyr"_qs << int(QFont::AnyStyle) << serif;
        QTest::newRow("MS Sans Serif") << u"MS Sans Serif"_qs << int(QFont::AnyStyle) << sans;
    }

    void fontFallback()
    {
        QFETCH(QString, family);
        QFETCH(int, hint);
        QFETCH(QStringList, accepted);
        FontFallback::install();
        // The second call must change nothing. The set comparison below finds any substitute that
        // was entered twice.
        FontFallback::install();
        const QStringList substitutes = QFont::substitutes(u"Times New Roman Cyr"_qs);
        QVERIFY(substitutes.contains(u"Liberation Serif"_qs, Qt::CaseInsensitive));
        QCOMPARE(substitutes.size(), QSet<QString>(substitutes.begin(), substitutes.end()).size());
        QFont font(family, 12);
        font.setStyleHint(QFont::StyleHint(hint));
        // QFontInfo tells which face was really matched, where QFont would just repeat the
        // requested name.
        const QFontInfo info(font);
        QVERIFY2(accepted.contains(info.family()), qPrintable(info.family()));
        QVERIFY(!info.fixedPitch());
        QVERIFY(QFontDatabase::isSmoothlyScalable(info.family(), info.styleName()));
    }

    // The document's own font for its Cyrillic text resolves the same way.
    void documentFontResolves()
    {
        // This slot does not call install() itself. Font substitutions hold for the whole process,
        // so those made by fontFallback(), which runs earlier, are still in force.
        const auto doc = RtfReader::read(QByteArray(
            R"({\rtf1\ansicpg1251{\fonttbl{\f0\froman Times New Roman;}{\f47\froman\fcharset204 Times New Roman Cyr;}})"
            R"({\f47\fs24 \'f1\'eb\'ee\'e2\'ee}})"));
        const QFontInfo info(formatAt(*doc, 0).font());
        // Stricter than fontFallback(), which also accepts DejaVu Serif.
        QCOMPARE(info.family(), u"Liberation Serif"_qs);
        QVERIFY(!info.fixedPitch());
    }

    // The fuzzer's seeds, among them every input that once made it fail: each must read
    // or fail cleanly.
    void fuzzRegressions()
    {
        const QDir dir(QStringLiteral(TARVEL_SOURCE_DIR "/tests/fuzz/seeds"));
        for (const QFileInfo &entry : dir.entryInfoList(QDir::Files)) {
            QFile file(entry.filePath());
            QVERIFY(file.open(QIODevice::ReadOnly));
            // StreamLoadError is the one accepted way to fail; another exception type, a crash or
            // a hang still shows up as a failure.
            try {
                RtfReader::read(file.readAll());
            } catch (const StreamLoadError &) {
            }
        }
    }

    void allBooks()
    {
        for (int n = 1; n <= BookCount; ++n) {
            const auto doc = readBook(n);
            QVERIFY2(doc, BookCodes[n - 1]);
            const QString text = doc->toRawText();
            QVERIFY2(text.size() > 1000, BookCodes[n - 1]);
            // Nothing of the markup leaks into the text, and no destination shows.
            static const QRegularExpression markup(QStringLiteral("[\\\\{}]|Times|Normal|H1|panose"));
            QVERIFY2(!markup.match(text).hasMatch(), BookCodes[n - 1]);
            // These three do not open with a chapter number; bookBeginnings() checks their first
            // words instead.
            if (n == 20 || n == 22 || n == 27)
                continue;
            // Every other book opens with chapter 1 in bold, alone on its line, perhaps
            // after an empty paragraph.
            const int start = text.startsWith(Par) ? 1 : 0;
            // The layout decides what follows the opening "1": a paragraph end where chapters have
            // headings of their own, a line break in the other books.
            const bool headings = BookTable[n - 1].layout == BookLayout::ChapterHeadings;
            QVERIFY2(text.mid(start, 2) == QString(u'1') + (headings ? Par : Line), BookCodes[n - 1]);
            QCOMPARE(formatAt(*doc, start).fontWeight(), int(QFont::Bold));
        }
    }

    void bookBeginnings_data()
    {
        QTest::addColumn<int>("book");
        QTest::addColumn<QString>("begin");
        QTest::newRow("1") << 1 << u"1\u2029\u20281 В начале"_qs;
        QTest::newRow("22") << 22 << u"Псалом 1"_qs;
        QTest::newRow("27") << 27 << u"Предисловие"_qs;
        QTest::newRow("20") << 20 << u"[Во второй год"_qs;
    }

    void bookBeginnings()
    {
        QFETCH(int, book);
        QFETCH(QString, begin);
        const auto doc = readBook(book);
        QVERIFY2(doc, BookCodes[book - 1]);
        QVERIFY2(doc->toRawText().startsWith(begin), qPrintable(doc->toRawText().left(40)));
        QCOMPARE(formatAt(*doc, 0).fontWeight(), int(QFont::Bold));
    }

    // Verse numbers are raised and followed by a raised blank; the verses of a
    // chapter-heading book each start a line.
    void chaptersAndVerses()
    {
        const auto doc = readBook(1);
        QVERIFY2(doc, BookCodes[0]);
        const QString text = doc->toRawText();

        const int verse = text.indexOf(u"1 В начале");
        // Three neighbouring characters are checked: the verse number, its blank, and the first
        // letter, which is back on the base line.
        QCOMPARE(formatAt(*doc, verse).verticalAlignment(), QTextCharFormat::AlignSuperScript);
        QCOMPARE(formatAt(*doc, verse + 1).verticalAlignment(), QTextCharFormat::AlignSuperScript);
        QCOMPARE(formatAt(*doc, verse + 2).verticalAlignment(), QTextCharFormat::AlignNormal);
        QVERIFY(formatAt(*doc, verse).fontPointSize() > 0);

        // The second block is chapter 1's verses: an empty first line, then one verse a line.
        const QStringList lines = doc->begin().next().text().split(Line);
        // More than ten lines are required first, so that the indexes below are valid and the loop
        // has verses to compare.
        QVERIFY(lines.size() > 10);
        QCOMPARE(lines[0], QString());
        // Entry 0 is the empty line, so the index equals the verse number. The loop leaves out the
        // last two entries, and the very last is checked to be empty afterwards.
        for (int i = 1; i < lines.size() - 2; ++i)
            QVERIFY2(lines[i].startsWith(QString::number(i) + u' '), qPrintable(lines[i].left(10)));
        QCOMPARE(lines.back(), QString());
    }

    // Chapter numbers are the bold numbers of a book (in the Psalter its headings
    // "Псалом N"), from 1 without gaps; single-chapter books hold chapter 1 and no other.
    void chapterNumbers()
    {
        // Anchored at both ends and matched against the trimmed run, so a longer bold text that
        // mentions a psalm is not taken for a heading.
        static const QRegularExpression psalm(u"^Псалом (\\d+)$"_qs);
        for (int n = 1; n <= BookCount; ++n) {
            const auto doc = readBook(n);
            QVERIFY2(doc, BookCodes[n - 1]);
            QList<int> chapters;
            // A chapter number counts when it is a bold run of its own, which relies on runs()
            // splitting the text wherever the format changes.
            for (const Run &run : runs(*doc)) {
                if (run.format.fontWeight() != QFont::Bold)
                    continue;
                if (BookTable[n - 1].has(BookTreatment::Psalter)) {
                    if (const auto m = psalm.match(run.text.trimmed()); m.hasMatch())
                        chapters << m.captured(1).toInt();
                } else if (isNumber(run.text)) {
                    chapters << run.text.trimmed().toInt();
                }
            }
            // The parentheses make a list of that many zeros, which iota turns into 1, 2, 3 and so
            // on. Comparing whole lists catches a gap, a repeat and a wrong order at once.
            QList<int> expected(BookTable[n - 1].chapters);
            std::iota(expected.begin(), expected.end(), 1);
            QVERIFY2(chapters == expected, BookCodes[n - 1]);
        }
    }

    void italicWords()
    {
        const auto doc = readBook(1);
        QVERIFY2(doc, BookCodes[0]);
        int italic = 0;
        for (const Run &run : runs(*doc)) {
            if (run.format.fontItalic()) {
                // An italic run of nothing but blanks or punctuation would mean that the italic
                // was switched on or off at the wrong place.
                QVERIFY(std::any_of(run.text.begin(), run.text.end(), [](QChar c) { return c.isLetter(); }));
                QCOMPARE(run.format.fontFamilies().toStringList(), QStringList{u"Times New Roman Cyr"_qs});
                ++italic;
            }
        }
        // Without this the checks in the loop would also pass if the reader lost all italics.
        QVERIFY(italic > 0);
    }

    // The psalm without a heading follows psalm 150 in the same document.
    void psalm151()
    {
        const auto doc = readBook(22);
        QVERIFY2(doc, BookCodes[21]);
        const QString text = doc->toRawText();
        const int last = text.indexOf(u"Псалом 150");
        QVERIFY(last > 0);
        QCOMPARE(text.indexOf(u"Псалом 151"), -1);
        // Psalm 150's last verse, then the bracketed psalm in the same document.
        const int verse6 = text.indexOf(u"\u20286 "_qs, last);
        QVERIFY(verse6 > last);
        const int bracket = text.indexOf(u'[', verse6);
        QVERIFY(bracket > verse6);
        // Between the "6" of verse 6 and the bracket no digit may occur, which shows that verse 6
        // is the last of psalm 150. The 2 skips the line separator and the "6" itself.
        QVERIFY(!text.mid(verse6 + 2, bracket - verse6 - 2).contains(QRegularExpression(u"\\d"_qs)));
        QList<int> verses;
        for (const Run &run : runs(*doc)) {
            // Both numbers count characters from the start of the document, so they compare
            // directly. A run that begins at the bracket or before it is left out.
            if (run.position > bracket) {
                QCOMPARE(run.format.fontWeight(), int(QFont::Normal));  // no heading
                // Raised runs here are verse numbers with their raised blank, hence the trimming.
                // They must start at 1 and go up by one.
                if (run.format.verticalAlignment() == QTextCharFormat::AlignSuperScript)
                    verses << run.text.trimmed().toInt();
            }
        }
        QVERIFY(!verses.isEmpty());
        QCOMPARE(verses.front(), 1);
        for (int i = 1; i < verses.size(); ++i)
            QCOMPARE(verses[i], verses[i - 1] + 1);
    }
};

// Creates the application object that fonts need and runs the slots. The .moc file has to be
// included below because the class with Q_OBJECT is declared in a .cpp file and not in a header.
QTEST_MAIN(TestRtfReader)
#include "tst_rtfreader.moc"
