// The book generator: the 77 documents the build made, the conversion of the verse text,
// and the generator's errors on damaged or unexpected source files.
#include "BookGenerator.h"
#include "BookTable.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <functional>
#include <set>

namespace {

const QString ScriptureDir = QStringLiteral(TARVEL_SCRIPTURE_DIR);

// "Псалом " and "Предисловие" as the documents write them.
const QByteArray PsalmWord = "\\'cf\\'f1\\'e0\\'eb\\'ee\\'ec ";
const QByteArray PrefaceWord = "\\'cf\\'f0\\'e5\\'e4\\'e8\\'f1\\'eb\\'ee\\'e2\\'e8\\'e5";

const QByteArray HeadingParagraph = "\\pard\\plain \\s16\\sb100\\sa100\\sl312\\slmult1\\keepn\\nowidctlpar\\widctlpar"
                                    "\\outlinelevel1\\adjustright \\b\\fs48\\lang1049\\kerning36 ";

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Every source file of the folder, in name order.
QStringList sourceFiles()
{
    return QDir(ScriptureDir).entryList({QStringLiteral("*.dat")}, QDir::Files, QDir::Name);
}

// A book's source file, and the one appended to it, as the table of the books names them.
QStringList sourceFilesOfBook(int book)
{
    const BookEntry &entry = BookTable[book - 1];
    QStringList files{QString::fromLatin1(entry.sourceFile)};
    if (entry.appendixFile)
        files << QString::fromLatin1(entry.appendixFile);
    return files;
}

// Verses in a source file: distinct #C:V# marks with V > 0 (a verse may span lines).
int sourceVerseCount(const QByteArray &source)
{
    static const QRegularExpression mark(QStringLiteral("^#(\\d+):(\\d+)#"), QRegularExpression::MultilineOption);
    std::set<std::pair<int, int>> verses;
    for (auto it = mark.globalMatch(QString::fromUtf8(source)); it.hasNext();) {
        const auto m = it.next();
        if (m.captured(2).toInt() > 0)
            verses.insert({m.captured(1).toInt(), m.captured(2).toInt()});
    }
    return int(verses.size());
}

// Paragraph breaks of the source that fall between two verses of one chapter.
int sourceVerseBreaks(const QByteArray &source)
{
    static const QRegularExpression mark(QStringLiteral("^#(\\d+):(\\d+)#"));
    int breaks = 0;
    std::pair<int, int> previous{-1, -1};
    bool pending = false;
    for (const QByteArray &line : source.split('\n')) {
        if (line == "#p#") {
            pending = true;
            continue;
        }
        const auto m = mark.match(QString::fromUtf8(line));
        if (!m.hasMatch())
            continue;
        const std::pair<int, int> current{m.captured(1).toInt(), m.captured(2).toInt()};
        if (pending && current.first == previous.first && current.second == previous.second + 1)
            ++breaks;
        pending = false;
        previous = current;
    }
    return breaks;
}

// A document without its line ends, which carry no meaning.
QByteArray joined(const QByteArray &document)
{
    QByteArray out = document;
    out.replace("\r\n", "");
    return out;
}

QByteArray body(const QByteArray &joinedDocument)
{
    return joinedDocument.mid(joinedDocument.indexOf("\\pard"));
}

int occurrences(const QByteArray &text, const QByteArray &what)
{
    return int(text.count(what));
}

// A copy of the source folder, changed by the given step.
struct SourceCopy
{
    QTemporaryDir dir;
    QString file(const QString &name) const { return dir.filePath(name); }

    bool make()
    {
        if (!dir.isValid())
            return false;
        for (const QString &name : sourceFiles()) {
            if (!QFile::copy(QDir(ScriptureDir).filePath(name), file(name)))
                return false;
            // The copy keeps the source's permissions; the cases change and remove it, which
            // a read-only file forbids (on Windows, and to anyone but root elsewhere).
            if (!QFile::setPermissions(file(name), QFile::ReadOwner | QFile::WriteOwner))
                return false;
        }
        return true;
    }

    void append(const QString &name, const QByteArray &lines) { writeFile(file(name), readFile(file(name)) + lines); }
    int lineCount(const QString &name) const { return int(readFile(file(name)).count('\n')); }
};

// The last "#C:V#" of a file, so that a test can append the next verse.
std::pair<int, int> lastVerse(const QByteArray &source)
{
    const QList<QByteArray> lines = source.trimmed().split('\n');
    const QRegularExpression mark(QStringLiteral("^#(\\d+):(\\d+)#"));
    for (qsizetype i = lines.size() - 1; i >= 0; --i) {
        const auto m = mark.match(QString::fromUtf8(lines[i]));
        if (m.hasMatch())
            return {m.captured(1).toInt(), m.captured(2).toInt()};
    }
    return {0, 0};
}

} // namespace

class TestBookGen : public QObject
{
    Q_OBJECT
private slots:
    void documents_data();
    void documents();
    void specialBooks();
    void designTreatments_data();
    void designTreatments();
    void sameAsGenerator();
    void conversion_data();
    void conversion();
    void errors_data();
    void errors();
};

void TestBookGen::documents_data()
{
    QTest::addColumn<int>("book");
    for (int book = 1; book <= BookCount; ++book)
        QTest::newRow(BookCodes[book - 1]) << book;
}

// Every document the build made: 7-bit lines within bounds, the prologue in order, the
// chapters of the table and the verses of the source, text of the allowed characters only.
void TestBookGen::documents()
{
    QFETCH(int, book);
    const BookEntry &entry = BookTable[book - 1];
    const bool headings = entry.layout == BookLayout::ChapterHeadings;
    const QString name = QString::fromLatin1(BookCodes[book - 1]).toUpper();
    const QByteArray document = readFile(QStringLiteral(TARVEL_BINARY_DIR "/books/") + name);
    QVERIFY2(!document.isEmpty(), qPrintable(name));

    for (char c : document)
        QVERIFY2(uchar(c) < 0x80 && c != 0, "a byte above 127 or a NUL");
    const QList<QByteArray> lines = document.split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QByteArray &line = lines[i];
        const bool last = i + 1 == lines.size();
        QVERIFY2(last ? !line.isEmpty() && !line.endsWith('\r') : line.endsWith('\r'), "a line end other than CR LF");
        QVERIFY2(line.size() - (last ? 0 : 1) <= 268, qPrintable(QStringLiteral("line %1 is too long").arg(i + 1)));
        QVERIFY2(!line.chopped(last ? 0 : 1).contains('\r'), "a lone CR");
    }

    const QByteArray doc = joined(document);
    QVERIFY(doc.startsWith("{\\rtf1\\ansi\\ansicpg1251\\uc1 \\deff0\\deflang1033\\deflangfe1049{\\fonttbl"));
    const QList<QByteArray> prologue = {
        "{\\fonttbl", "{\\f0\\froman\\fcharset0\\fprq2{\\*\\panose ", "Times New Roman;}",
        "\\froman\\fcharset204\\fprq2 Times New Roman Cyr;}", "{\\colortbl;", "{\\stylesheet",
        "\\paperw11906\\paperh16838", "{\\*\\pnseclvl1", "{\\*\\pnseclvl2", "{\\*\\pnseclvl3", "{\\*\\pnseclvl4",
        "{\\*\\pnseclvl5", "{\\*\\pnseclvl6", "{\\*\\pnseclvl7", "{\\*\\pnseclvl8", "{\\*\\pnseclvl9", "\\pard\\plain ",
    };
    qsizetype at = 0;
    for (const QByteArray &part : prologue) {
        const qsizetype found = doc.indexOf(part, at);
        QVERIFY2(found >= at, part.constData());
        at = found + part.size();
    }
    const QByteArray colours = doc.mid(doc.indexOf("{\\colortbl"), doc.indexOf('}', doc.indexOf("{\\colortbl")) - doc.indexOf("{\\colortbl"));
    QCOMPARE(colours.count(';'), 17);
    const QByteArray styles = doc.mid(doc.indexOf("{\\stylesheet"), doc.indexOf("\\paperw") - doc.indexOf("{\\stylesheet"));
    QVERIFY(styles.contains("\\'ce\\'e1\\'fb\\'f7\\'ed\\'fb\\'e9;}"));                       // Обычный
    QVERIFY(styles.contains("{\\*\\cs10 \\additive \\'ce\\'f1\\'ed\\'ee\\'e2\\'ed\\'ee\\'e9 \\'f8\\'f0\\'e8\\'f4\\'f2;}"));
    QVERIFY(styles.contains("{\\s15\\sb100\\sa100\\nowidctlpar\\widctlpar\\adjustright \\lang1049 "));
    QVERIFY(styles.contains(" Normal;}"));
    QCOMPARE(styles.contains("{\\s16\\sb100\\sa100\\keepn\\nowidctlpar\\widctlpar\\outlinelevel1\\adjustright "
                             "\\b\\fs48\\lang1049\\kerning36 \\sbasedon15 \\snext15 H1;}"),
             headings || entry.has(BookTreatment::H1Style));
    QCOMPARE(styles.contains(" H5;}"), entry.has(BookTreatment::Passage));

    int depth = 0;
    for (qsizetype i = 0; i < doc.size(); ++i) {
        if (doc[i] == '\\' && i + 1 < doc.size() && (doc[i + 1] == '{' || doc[i + 1] == '}' || doc[i + 1] == '\\'))
            QFAIL("an escaped brace or backslash");
        depth += doc[i] == '{' ? 1 : doc[i] == '}' ? -1 : 0;
        QVERIFY2(depth > 0 || i + 1 == doc.size(), "the outer group closes early");
    }
    QCOMPARE(depth, 0);
    QVERIFY(doc.endsWith(" \\par }}"));

    // Escapes: two lower-case hex digits of a Russian letter in code page 1251.
    static const QRegularExpression escape(QStringLiteral("\\\\'(..)"));
    for (auto it = escape.globalMatch(QString::fromLatin1(doc)); it.hasNext();) {
        const QString hex = it.next().captured(1);
        bool ok = false;
        const int value = hex.toInt(&ok, 16);
        QVERIFY2(ok && hex == hex.toLower() && (value >= 0xC0 || value == 0xA8 || value == 0xB8), qPrintable(hex));
    }

    // What is left of the body without groups, control words and escapes is the text's
    // own ASCII: digits, the blank and the allowed punctuation.
    const QByteArray text = body(doc);
    QString rest = QString::fromLatin1(text);
    rest.remove(QRegularExpression(QStringLiteral("\\\\'[0-9a-f]{2}|\\\\[a-z]+-?[0-9]* ?|[{}]")));
    for (QChar c : rest)
        QVERIFY2(QStringLiteral("0123456789 ,.;:-?!\"[]()<>").contains(c), qPrintable(QStringLiteral("'%1'").arg(c)));

    // Chapters and verses in order; a verse number is always followed by its text.
    static const QRegularExpression marks(QStringLiteral(
        "\\{\\\\fs24 (\\d+)\\\\par \\}|\\{\\\\fs24\\\\f17 ([^}]*)\\\\par \\}|\\{\\\\b (\\d+)\\}\\{\\\\line \\}|\\{\\\\super (\\d+) \\}(.)"));
    int chapters = 0, verses = 0, restarts = 0, verse = 0;
    bool preface = false;
    for (auto it = marks.globalMatch(QString::fromLatin1(text)); it.hasNext();) {
        const auto m = it.next();
        if (m.hasCaptured(4)) {
            const int number = m.captured(4).toInt();
            QCOMPARE(m.captured(5), QStringLiteral("{"));
            if (number == 1 && verse > 0)
                ++restarts;
            else
                QCOMPARE(number, verse + 1);
            verse = number;
            ++verses;
            continue;
        }
        verse = 0;
        if (m.hasCaptured(2) && m.captured(2).toLatin1() == PrefaceWord) {
            QVERIFY(chapters == 0 && !preface);
            preface = true;
            continue;
        }
        const QString number = m.hasCaptured(1) ? m.captured(1) : m.hasCaptured(3) ? m.captured(3) : m.captured(2);
        QCOMPARE(number, (entry.has(BookTreatment::Psalter) ? QString::fromLatin1(PsalmWord) : QString())
                             + QString::number(chapters + 1));
        ++chapters;
    }
    QCOMPARE(chapters, entry.chapters);
    QCOMPARE(preface, name == QLatin1String("SIR"));
    // The prayer after 2 Chronicles 36 and the psalm after psalm 150 count their verses anew.
    QCOMPARE(restarts, entry.appendixFile || entry.has(BookTreatment::Psalter) ? 1 : 0);
    int sourceVerses = 0;
    for (const QString &file : sourceFilesOfBook(book))
        sourceVerses += sourceVerseCount(readFile(QDir(ScriptureDir).filePath(file)));
    QCOMPARE(verses, sourceVerses);

    if (headings) {
        QCOMPARE(occurrences(text, HeadingParagraph), chapters + (preface ? 1 : 0));
        QCOMPARE(occurrences(text, "\\lang1049 {\\line }"), chapters + (preface ? 1 : 0));
        QVERIFY(text.startsWith(entry.has(BookTreatment::Passage) ? "\\pard\\plain \\s17" : HeadingParagraph.constData()));
    } else {
        // One paragraph; a verse ends its line where the source starts a paragraph.
        QCOMPARE(occurrences(text, "\\pard"), 1);
        QVERIFY(text.startsWith("\\pard\\plain \\s15\\sb100\\sa100"
                                + QByteArray(entry.has(BookTreatment::WideLines) ? "\\sl360" : "\\sl312")));
        QCOMPARE(occurrences(text, " \\line \\line }"), chapters - 1);
        static const QRegularExpression verseBreak(QStringLiteral("(?<!\\\\line) \\\\line \\}"));
        QCOMPARE(int(QString::fromLatin1(text).count(verseBreak)),
                 sourceVerseBreaks(readFile(QDir(ScriptureDir).filePath(sourceFilesOfBook(book).front()))));
    }
}

// The books with a layout of their own, and the whole Bible's chapter count.
void TestBookGen::specialBooks()
{
    int total = 0;
    for (const BookEntry &entry : BookTable)
        total += entry.chapters;
    QCOMPARE(total, 1360);

    auto bookBody = [](const char *name) {
        return body(joined(readFile(QStringLiteral(TARVEL_BINARY_DIR "/books/") + QLatin1String(name))));
    };

    // Psalter: the title lines of the source are the first, unnumbered lines of their
    // psalms; the psalm after 150 follows its last verse after an empty line.
    const QByteArray psalter = readFile(QDir(ScriptureDir).filePath(sourceFilesOfBook(22).front()));
    static const QRegularExpression title(QStringLiteral("^#(\\d+):0#"), QRegularExpression::MultilineOption);
    int titled = 0;
    for (auto it = title.globalMatch(QString::fromUtf8(psalter)); it.hasNext();)
        titled += it.next().captured(1).toInt() <= 150 ? 1 : 0;
    const QByteArray psa = bookBody("PSA");
    QVERIFY(titled > 80);
    QCOMPARE(occurrences(psa, "\\lang1049 {\\line }{\\f17 ") + occurrences(psa, "\\lang1049 {\\line }{\\i\\f17 "), titled);
    const qsizetype psalm150 = psa.indexOf("{\\fs24\\f17 " + PsalmWord + "150\\par }");
    QVERIFY(psalm150 > 0);
    const qsizetype lastPsalm = psa.indexOf(" \\line \\line }{\\f17 [", psalm150);
    QVERIFY(lastPsalm > psalm150);
    QCOMPARE(psa.indexOf("\\pard", lastPsalm), -1);
    QCOMPARE(occurrences(psa.mid(lastPsalm), "{\\super "), 7);

    // Sirach: the prologue under its own heading, as unnumbered lines.
    const QByteArray sir = bookBody("SIR");
    QVERIFY(sir.startsWith(HeadingParagraph + "{\\fs24\\f17 " + PrefaceWord + "\\par }\\pard"));
    const qsizetype chapter1 = sir.indexOf(HeadingParagraph + "{\\fs24 1\\par }");
    QVERIFY(chapter1 > 0);
    QCOMPARE(occurrences(sir.left(chapter1), "{\\super "), 0);
    QCOMPARE(occurrences(sir.left(chapter1), " \\line \\line \\par }"), 1);

    // Esther: the bracketed passage as one bold, justified, indented paragraph.
    const QByteArray esf = bookBody("ESF");
    QVERIFY(esf.startsWith("\\pard\\plain \\s17\\qj\\fi720\\sb100\\sa100\\keepn\\nowidctlpar\\widctlpar\\outlinelevel5"
                           "\\adjustright \\b\\fs22\\lang1049 {\\f17 ["));
    QVERIFY(esf.indexOf("]\\par }" + HeadingParagraph + "{\\fs24 1\\par }") > 0);
    QCOMPARE(occurrences(esf.left(esf.indexOf(HeadingParagraph)), "\\par "), 1);

    // 2 Chronicles: the prayer inside chapter 36, after an empty line, its title unnumbered.
    const QByteArray pa2 = bookBody("2PA");
    const qsizetype chapter36 = pa2.indexOf("{\\fs24 36\\par }");
    const qsizetype prayer = pa2.indexOf(" \\line }{\\line }{\\f17 ", chapter36);
    QVERIFY(chapter36 > 0 && prayer > chapter36);
    QCOMPARE(pa2.indexOf("\\pard", prayer), -1);
    QCOMPARE(occurrences(pa2.mid(prayer), "{\\super "),
             sourceVerseCount(readFile(QDir(ScriptureDir).filePath(sourceFilesOfBook(14).back()))));

    // 2 Maccabees: the heading line of chapter 1 before its first verse.
    QVERIFY(bookBody("2MA").startsWith(HeadingParagraph + "{\\fs24 1\\par }\\pard\\plain \\s15\\sb100\\sa100\\sl312"
                                                         "\\slmult1\\nowidctlpar\\widctlpar\\adjustright \\lang1049 "
                                                         "{\\line }{\\f17 "));

    // A New Testament book opens with its bold chapter number on a line of its own.
    QVERIFY(bookBody("MAT").contains("\\lang1049 {\\b 1}{\\line }{\\super 1 }{\\f17 "));
}

void TestBookGen::designTreatments_data()
{
    QTest::addColumn<int>("book");
    for (int book = 1; book <= BookCount; ++book)
        QTest::newRow(qPrintable(QString::number(book))) << book;
}

// The books that are laid out or treated in a way of their own, by the numbers and codes
// the design gives them, not as the table of the books has them: a treatment the table
// moves to another book fails here, in the table and in the documents made from it.
void TestBookGen::designTreatments()
{
    QFETCH(int, book);
    struct Treated
    {
        int book;
        const char *code;
        BookTreatment treatment;
    };
    static constexpr Treated Design[] = {
        {20, "esf", BookTreatment::Passage},   {22, "psa", BookTreatment::Psalter},
        {51, "Mat", BookTreatment::H1Style},   {52, "Mark", BookTreatment::H1Style},
        {53, "Luka", BookTreatment::H1Style},  {54, "Ioan", BookTreatment::H1Style},
        {55, "Dean", BookTreatment::H1Style},  {77, "Apok", BookTreatment::WideLines},
    };
    const auto treated = [book](BookTreatment treatment) {
        return std::any_of(std::begin(Design), std::end(Design),
                           [&](const Treated &t) { return t.book == book && t.treatment == treatment; });
    };
    const bool headings = book <= 50;  // the Old Testament has a heading for each chapter
    for (const Treated &t : Design) {
        if (t.book == book)
            QCOMPARE(QByteArray(BookCodes[book - 1]), QByteArray(t.code));
    }

    const BookEntry &entry = BookTable[book - 1];
    QCOMPARE(entry.layout == BookLayout::ChapterHeadings, headings);
    for (BookTreatment treatment : {BookTreatment::Passage, BookTreatment::Psalter, BookTreatment::H1Style,
                                    BookTreatment::WideLines})
        QCOMPARE(entry.has(treatment), treated(treatment));

    const QString name = QString::fromLatin1(BookCodes[book - 1]).toUpper();
    const QByteArray doc = joined(readFile(QStringLiteral(TARVEL_BINARY_DIR "/books/") + name));
    QVERIFY(!doc.isEmpty());
    const QByteArray text = body(doc);
    const QByteArray styles = doc.left(doc.size() - text.size());
    QCOMPARE(occurrences(text, "\\outlinelevel1") > 0, headings);
    QCOMPARE(styles.contains(" H1;}"), headings || treated(BookTreatment::H1Style));
    QCOMPARE(styles.contains(" H5;}"), treated(BookTreatment::Passage));
    QCOMPARE(text.startsWith("\\pard\\plain \\s17\\qj\\fi720"), treated(BookTreatment::Passage));
    QCOMPARE(text.contains("{\\fs24\\f17 " + PsalmWord + "1\\par }"), treated(BookTreatment::Psalter));
    QCOMPARE(text.contains("\\sl360"), treated(BookTreatment::WideLines));
}

// The build's documents are the generator's, byte for byte, and in catalogue order.
void TestBookGen::sameAsGenerator()
{
    const std::vector<BookDocument> documents = BookGenerator::generateAll(ScriptureDir);
    QCOMPARE(int(documents.size()), BookCount);
    for (int i = 0; i < BookCount; ++i) {
        QCOMPARE(documents[i].name, QString::fromLatin1(BookCodes[i]).toUpper());
        QVERIFY2(documents[i].document == readFile(QStringLiteral(TARVEL_BINARY_DIR "/books/") + documents[i].name),
                 qPrintable(documents[i].name));
    }
}

void TestBookGen::conversion_data()
{
    // Lines appended to the last book after its last verse (N), and how the document then
    // ends from verse N + 1 on. Made-up words only.
    QTest::addColumn<QByteArray>("lines");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("quotes, dash, hyphen") << QByteArray("#C:N#«Аб» &mdash; в‐г\n")
                                          << QByteArray("{\\f17 \"\\'c0\\'e1\" - \\'e2-\\'e3 \\par }}");
    QTest::newRow("dash between non-breaking blanks")
        << QByteArray("#C:N#а&nbsp;&mdash;&nbsp;б, в &mdash;&nbsp;г\n")
        << QByteArray("{\\f17 \\'e0 - \\'e1, \\'e2 - \\'e3 \\par }}");
    QTest::newRow("dash ends and opens the text") << QByteArray("#C:N#&mdash; а &mdash;\n")
                                                  << QByteArray("{\\f17 - \\'e0 - \\par }}");
    QTest::newRow("stress marks dropped") << QByteArray("#C:N#Мо&#769;ре до\xcc\x81м\n")
                                          << QByteArray("{\\f17 \\'cc\\'ee\\'f0\\'e5 \\'e4\\'ee\\'ec \\par }}");
    QTest::newRow("italics split the groups") << QByteArray("#C:N#а <i>б в</i> г\n")
                                              << QByteArray("{\\f17 \\'e0 }{\\i\\f17 \\'e1 \\'e2 }{\\f17 \\'e3 \\par }}");
    QTest::newRow("italics at both ends") << QByteArray("#C:N#<i>а</i>, б <i>в</i>\n")
                                          << QByteArray("{\\i\\f17 \\'e0}{\\f17 , \\'e1 }{\\i\\f17 \\'e2 \\par }}");
    QTest::newRow("blanks collapse, ё") << QByteArray("#C:N# Ёж  ёж \n")
                                        << QByteArray("{\\f17 \\'a8\\'e6 \\'b8\\'e6 \\par }}");
    QTest::newRow("brackets and marks") << QByteArray("#C:N#[а] (б): в; г? д! <е>\n")
                                        << QByteArray("{\\f17 [\\'e0] (\\'e1): \\'e2; \\'e3? \\'e4! <\\'e5> \\par }}");
    QTest::newRow("a verse in two paragraphs stays one")
        << QByteArray("#C:N#а\n#p#\n#C:N#б\n") << QByteArray("{\\f17 \\'e0 \\'e1 \\par }}");
    QTest::newRow("paragraph break after a verse")
        << QByteArray("#C:N#а\n#p#\n#C:M#б\n") << QByteArray("{\\f17 \\'e0 \\line }{\\super M }{\\f17 \\'e1 \\par }}");
}

// How the text of a verse becomes RTF, in the document of the last book.
void TestBookGen::conversion()
{
    QFETCH(QByteArray, lines);
    QFETCH(QByteArray, expected);
    SourceCopy source;
    QVERIFY(source.make());
    const QString last = sourceFiles().back();
    const auto [chapter, verse] = lastVerse(readFile(source.file(last)));
    QVERIFY(verse > 0);
    const QByteArray n = QByteArray::number(verse + 1), m = QByteArray::number(verse + 2);
    lines.replace("#C:", "#" + QByteArray::number(chapter) + ":").replace(":N#", ":" + n + "#").replace(":M#", ":" + m + "#");
    expected.replace("super M ", "super " + m + " ");
    source.append(last, lines);

    const std::vector<BookDocument> documents = BookGenerator::generateAll(source.dir.path());
    const QByteArray doc = joined(documents.back().document);
    const QByteArray tail = "{\\super " + n + " }" + expected;
    QVERIFY2(doc.endsWith(tail), doc.right(tail.size() + 40).constData());
    QVERIFY(doc.contains(" }" + tail));  // the verse before ends as any verse does
}

void TestBookGen::errors_data()
{
    QTest::addColumn<QString>("file");       // the source file changed
    QTest::addColumn<QByteArray>("append");  // lines appended to it, N the next verse, K the next chapter
    QTest::addColumn<int>("change");         // 0 append, 1 remove
    QTest::addColumn<bool>("atLine");        // the message names the appended line
    QTest::addColumn<QString>("message");

    const QString ruth = QStringLiteral("08-ruth.dat");
    QTest::newRow("missing file") << ruth << QByteArray() << 1 << false << QStringLiteral("the source file is missing");
    QTest::newRow("character outside the code page")
        << ruth << QByteArray("#C:N#а\xce\xbb\n") << 0 << true
        << QStringLiteral("character \"λ\" (U+03BB) cannot be written in code page 1251");
    QTest::newRow("character not of the text") << ruth << QByteArray("#C:N#аxб\n") << 0 << true
                                               << QStringLiteral("character \"x\" (U+0078) is not allowed in the book text");
    QTest::newRow("euro sign") << ruth << QByteArray("#C:N#а\xe2\x82\xac\n") << 0 << true
                               << QStringLiteral("character \"€\" (U+20AC) is not allowed in the book text");
    QTest::newRow("malformed line") << ruth << QByteArray("#C:N а\n") << 0 << true
                                    << QStringLiteral("malformed line \"#C:N а\"");
    QTest::newRow("empty line") << ruth << QByteArray("\n#C:N#а\n") << 0 << true << QStringLiteral("malformed line \"\"");
    QTest::newRow("unknown entity") << ruth << QByteArray("#C:N#а&quot;б\n") << 0 << true
                                    << QStringLiteral("unknown entity \"&quot;\"");
    QTest::newRow("italics not closed") << ruth << QByteArray("#C:N#<i>а\n") << 0 << true
                                        << QStringLiteral("<i> is not closed");
    QTest::newRow("verse skipped") << ruth << QByteArray("#C:M#а\n") << 0 << true << QStringLiteral("follows verse");
    QTest::newRow("no text") << ruth << QByteArray("#C:N#&#769; \n") << 0 << true
                             << QStringLiteral("the line holds no text");
    QTest::newRow("chapter the table does not count")
        << ruth << QByteArray("#K:1#а\n") << 0 << false
        << QStringLiteral("the text holds 5 numbered chapters, but the table of the books lists 4");
}

// Each error stops the generator with a message naming the file (and line), and nothing
// is written.
void TestBookGen::errors()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, append);
    QFETCH(int, change);
    QFETCH(bool, atLine);
    QFETCH(QString, message);

    SourceCopy source;
    QVERIFY(source.make());
    const QString culprit = source.file(file);
    int line = 0;
    {
        const auto [chapter, verse] = lastVerse(readFile(source.file(file)));
        append.replace("#C:", "#" + QByteArray::number(chapter) + ":")
            .replace("#K:", "#" + QByteArray::number(chapter + 1) + ":")
            .replace(":N", ":" + QByteArray::number(verse + 1))
            .replace(":M", ":" + QByteArray::number(verse + 2));
        message.replace(QStringLiteral("#C:N"), QStringLiteral("#%1:%2").arg(chapter).arg(verse + 1));
        line = source.lineCount(file) + 1;
    }
    if (change == 1)
        QVERIFY(QFile::remove(source.file(file)));
    else
        source.append(file, append);

    const QString out = source.dir.filePath(QStringLiteral("books"));
    try {
        BookGenerator::writeAll(source.dir.path(), out);
        QFAIL("no error");
    } catch (const BookGenError &error) {
        const QString text = QString::fromStdString(error.what());
        const QString where = QDir::toNativeSeparators(culprit) + (atLine ? QStringLiteral(":%1: ").arg(line) : QStringLiteral(": "));
        QVERIFY2(text.startsWith(where), qPrintable(text));
        QVERIFY2(text.contains(message), qPrintable(text));
    }
    QVERIFY(!QDir(out).exists() || QDir(out).isEmpty());
}

QTEST_GUILESS_MAIN(TestBookGen)
#include "tst_bookgen.moc"
