// The generator of the book documents: reads the chapters and verses of the verse files
// (the build checks them against their sums just before), and writes each book as a code
// page 1251 RTF document in the layout and with the treatment that the table of the books
// gives it.
#include "BookGenerator.h"

#include "BookTable.h"
#include "CodePages.h"
#include "SameBytes.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <algorithm>
#include <cstring>
#include <optional>

namespace {

// Readers put no meaning into the line ends of an RTF source; this keeps the lines short
// enough for any of them.
constexpr qsizetype MaxLineLength = 268;

// The byte of c in code page 1251, or 0 when the code page has no such character.
uchar cp1251Byte(char32_t c)
{
    // ASCII and the Russian letters, nearly all of the text, without a table search.
    if (c < 0x80)
        return uchar(c);
    if (c >= 0x410 && c <= 0x44F)
        return uchar(0xC0 + (c - 0x410));
    return CodePages::byteFor(1251, c);
}

// What the text of a book may hold: the Russian letters, digits, the blank and a few
// punctuation marks. Anything else (a stray markup character, a Latin letter) would show up
// in the view and in the search as garbage.
bool isTextCharacter(char32_t c)
{
    if ((c >= 0x410 && c <= 0x44F) || c == 0x401 || c == 0x451)
        return true;
    if (c >= '0' && c <= '9')
        return true;
    return c > 0 && c < 0x80 && std::strchr(" ,.;:-?!\"[]()<>", int(c)) != nullptr;
}

// Appends c as RTF text: ASCII as it is, anything else as \'xx of its code page 1251 byte.
void appendRtfChar(std::string &out, uchar b)
{
    static const char hex[] = "0123456789abcdef";
    if (b < 0x80) {
        out += char(b);
    } else {
        out += '\\';
        out += '\'';
        out += hex[b >> 4];
        out += hex[b & 15];
    }
}

std::string rtfText(QStringView text)
{
    std::string out;
    for (QChar ch : text)
        appendRtfChar(out, cp1251Byte(ch.unicode()));
    return out;
}

[[noreturn]] void fail(const QString &path, int line, const QString &what)
{
    const QString file = QDir::toNativeSeparators(path);
    throw BookGenError(line > 0 ? QStringLiteral("%1:%2: %3").arg(file).arg(line).arg(what)
                                : QStringLiteral("%1: %2").arg(file, what));
}

// A run of verse text in one style, already in RTF (escapes, no groups).
struct Segment
{
    bool italic = false;
    std::string rtf;
};

// A verse, or an unnumbered line (verse 0): a psalm's title, a heading, a prologue paragraph.
struct Unit
{
    int verse = 0;
    std::vector<Segment> text;
    bool paragraphBreakAfter = false;  // the printed edition starts a paragraph after it
    bool emptyLineBefore = false;
};

struct Chapter
{
    int number = 0;  // 0 for the unnumbered passage before chapter 1
    std::vector<Unit> units;
};

struct SourceText
{
    std::optional<Unit> title;  // the #ms# line
    std::vector<Chapter> chapters;
};

// Collects the converted text of one unit into segments. Blanks are collapsed and never
// open a segment: a blank between two styles ends the earlier one, so that no group starts
// with a blank right after its control words; blanks at the ends of the text are dropped.
class SegmentBuilder
{
public:
    explicit SegmentBuilder(std::vector<Segment> &segments) : m_segments(segments) {}

    void setItalic(bool italic) { m_italic = italic; }
    void blank() { m_pendingBlank = !m_segments.empty(); }
    void put(uchar b)
    {
        if (m_pendingBlank) {
            m_segments.back().rtf += ' ';
            m_pendingBlank = false;
        }
        if (m_segments.empty() || m_segments.back().italic != m_italic)
            m_segments.push_back({m_italic, {}});
        appendRtfChar(m_segments.back().rtf, b);
    }

private:
    std::vector<Segment> &m_segments;
    bool m_italic = false;
    bool m_pendingBlank = false;
};

QString describeCharacter(char32_t c)
{
    const QString shown = c >= 0x20 && c != 0x7F ? QString::fromUcs4(&c, 1) : QString();
    return QStringLiteral("\"%1\" (U+%2)").arg(shown, QString::number(uint(c), 16).toUpper().rightJustified(4, u'0'));
}

// Converts the text of one source line (markup, entities, UTF-8 typography) into segments.
void convertText(QStringView text, SegmentBuilder &out, const QString &path, int line)
{
    bool italic = false;
    qsizetype i = 0;
    while (i < text.size()) {
        const QStringView rest = text.mid(i);
        if (rest[0] == u'<' && (rest.startsWith(u"<i>") || rest.startsWith(u"</i>"))) {
            const bool opening = rest[1] == u'i';
            if (opening == italic)
                fail(path, line, opening ? QStringLiteral("<i> inside italics") : QStringLiteral("</i> without <i>"));
            italic = opening;
            out.setItalic(italic);
            i += opening ? 3 : 4;
            continue;
        }
        if (rest[0] == u'&') {
            if (rest.startsWith(u"&mdash;")) {
                // A dash stands between blanks, whatever the source has around it.
                out.blank();
                out.put('-');
                out.blank();
                i += 7;
            } else if (rest.startsWith(u"&nbsp;")) {
                out.blank();
                i += 6;
            } else if (rest.startsWith(u"&#769;")) {  // a stress mark: the view would show it as a box
                i += 6;
            } else {
                const qsizetype end = rest.indexOf(u';');
                const QStringView entity = rest.left(end > 0 && end < 12 ? end + 1 : std::min<qsizetype>(rest.size(), 8));
                fail(path, line, QStringLiteral("unknown entity \"%1\"").arg(entity));
            }
            continue;
        }
        char32_t c = rest[0].unicode();
        qsizetype length = 1;
        if (rest[0].isHighSurrogate() && rest.size() > 1 && rest[1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(rest[0], rest[1]);
            length = 2;
        }
        i += length;
        switch (c) {
        case U' ':
        case 0x00A0:
            out.blank();
            continue;
        case 0x0301:
            continue;
        case U'«':
        case U'»':
            c = U'"';
            break;
        case 0x2010:
            c = U'-';
            break;
        default:
            break;
        }
        if (!isTextCharacter(c)) {
            fail(path, line,
                 c >= 0x80 && cp1251Byte(c) == 0
                     ? QStringLiteral("character %1 cannot be written in code page 1251").arg(describeCharacter(c))
                     : QStringLiteral("character %1 is not allowed in the book text").arg(describeCharacter(c)));
        }
        out.put(cp1251Byte(c));
    }
    if (italic)
        fail(path, line, QStringLiteral("<i> is not closed"));
}

// Reads "#C:V#" at the start of a line; gives the offset of the text behind it.
bool parseMark(QStringView line, int &chapter, int &verse, qsizetype &textStart)
{
    qsizetype i = 1;
    auto number = [&](int &value) {
        const qsizetype start = i;
        value = 0;
        while (i < line.size() && i - start < 4 && line[i] >= u'0' && line[i] <= u'9')
            value = value * 10 + (line[i++].unicode() - '0');
        return i > start;
    };
    if (!line.startsWith(u'#') || !number(chapter) || i >= line.size() || line[i++] != u':' || !number(verse)
        || i >= line.size() || line[i++] != u'#')
        return false;
    textStart = i;
    return true;
}

Unit convertUnit(int verse, QStringView text, const QString &path, int line)
{
    Unit unit;
    unit.verse = verse;
    SegmentBuilder builder(unit.text);
    convertText(text, builder, path, line);
    if (unit.text.empty())
        fail(path, line, QStringLiteral("the line holds no text"));
    return unit;
}

SourceText parseSource(const QString &path, const QByteArray &bytes)
{
    const QString text = QString::fromUtf8(bytes);
    SourceText source;
    int lineNo = 0;
    qsizetype pos = 0;
    while (pos < text.size()) {
        qsizetype end = text.indexOf(u'\n', pos);
        if (end < 0)
            end = text.size();
        QStringView line = QStringView(text).mid(pos, end - pos);
        pos = end + 1;
        ++lineNo;
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (lineNo == 1 && line.startsWith(QChar(0xFEFF)))
            line = line.mid(1);

        auto malformed = [&] {
            const QString shown = line.size() > 40 ? line.left(40).toString() + QStringLiteral("...") : line.toString();
            fail(path, lineNo,
                 QStringLiteral("malformed line \"%1\" (expected #C:V#text, #C:0#text, #0:0#text, #p# or #ms#text)")
                     .arg(shown));
        };

        if (line == u"#p#") {
            if (!source.chapters.empty())
                source.chapters.back().units.back().paragraphBreakAfter = true;
            continue;
        }
        if (line.startsWith(u"#ms#")) {
            if (source.title || !source.chapters.empty())
                fail(path, lineNo, QStringLiteral("a title line (#ms#) must come before all other lines"));
            source.title = convertUnit(0, line.mid(4), path, lineNo);
            continue;
        }
        int c = 0, v = 0;
        qsizetype textStart = 0;
        if (!parseMark(line, c, v, textStart))
            malformed();
        const QStringView body = line.mid(textStart);
        const int current = source.chapters.empty() ? 0 : source.chapters.back().number;

        if (c == 0) {
            if (v != 0)
                malformed();
            if (current != 0)
                fail(path, lineNo, QStringLiteral("an unnumbered passage (#0:0#) must come before chapter 1"));
            if (source.chapters.empty())
                source.chapters.push_back({});
            source.chapters.back().units.push_back(convertUnit(0, body, path, lineNo));
            continue;
        }
        if (v == 0) {
            if (c != current + 1)
                fail(path, lineNo, QStringLiteral("chapter %1 follows chapter %2").arg(c).arg(current));
            source.chapters.push_back({c, {}});
            source.chapters.back().units.push_back(convertUnit(0, body, path, lineNo));
            continue;
        }
        const int lastVerse = c == current && !source.chapters.back().units.empty()
                                  ? source.chapters.back().units.back().verse
                                  : 0;
        if (c == current && v == lastVerse && lastVerse > 0) {
            // The printed edition breaks this verse into paragraphs; the verse stays one,
            // its pieces joined by a blank.
            Unit &unit = source.chapters.back().units.back();
            unit.paragraphBreakAfter = false;
            SegmentBuilder builder(unit.text);
            builder.blank();
            convertText(body, builder, path, lineNo);
            continue;
        }
        if (c == current && v == lastVerse + 1) {
            source.chapters.back().units.push_back(convertUnit(v, body, path, lineNo));
            continue;
        }
        if (c == current + 1 && v == 1) {
            source.chapters.push_back({c, {}});
            source.chapters.back().units.push_back(convertUnit(v, body, path, lineNo));
            continue;
        }
        fail(path, lineNo,
             c == current ? QStringLiteral("verse %1:%2 follows verse %1:%3").arg(c).arg(v).arg(lastVerse)
                          : QStringLiteral("verse %1:%2 follows chapter %3").arg(c).arg(v).arg(current));
    }
    if (source.chapters.empty() || source.chapters.back().number == 0)
        fail(path, 0, QStringLiteral("the file holds no chapter"));
    return source;
}

// Writes RTF source text and breaks it into lines of at most MaxLineLength characters,
// only where a reader ignores the break: never inside a control word, between a control
// word and its delimiting blank, or inside an escape. Every paragraph starts a new line.
// A control word and its delimiter must reach write() in one call.
class RtfWriter
{
public:
    explicit RtfWriter(qsizetype expectedSize) { m_out.reserve(size_t(expectedSize)); }

    void write(const std::string &rtf) { write(rtf.data(), qsizetype(rtf.size())); }
    void write(const QByteArray &rtf) { write(rtf.constData(), rtf.size()); }
    void write(const char *rtf) { write(rtf, qsizetype(std::strlen(rtf))); }
    void write(const char *rtf, qsizetype n)
    {
        qsizetype i = 0;
        while (i < n) {
            if (rtf[i] != '\\' && rtf[i] != '{' && rtf[i] != '}') {
                // Plain text may be broken anywhere.
                qsizetype end = i + 1;
                while (end < n && rtf[end] != '\\' && rtf[end] != '{' && rtf[end] != '}')
                    ++end;
                while (i < end) {
                    if (m_lineLength >= MaxLineLength)
                        newLine();
                    const qsizetype piece = std::min(end - i, MaxLineLength - m_lineLength);
                    m_out.append(rtf + i, size_t(piece));
                    m_lineLength += piece;
                    i += piece;
                }
                continue;
            }
            qsizetype j = i + 1;
            if (rtf[i] == '\\' && j < n) {
                if (rtf[j] == '\'') {
                    j = std::min(n, i + 4);
                } else if (isLetter(rtf[j])) {
                    while (j < n && isLetter(rtf[j]))
                        ++j;
                    if (j < n && rtf[j] == '-')
                        ++j;
                    while (j < n && rtf[j] >= '0' && rtf[j] <= '9')
                        ++j;
                    if (j < n && rtf[j] == ' ')
                        ++j;
                } else {
                    j = i + 2;
                }
            }
            const bool paragraph = j - i >= 5 && std::memcmp(rtf + i, "\\pard", 5) == 0 && (j - i == 5 || rtf[i + 5] == ' ');
            if (m_lineLength > 0 && (m_lineLength + (j - i) > MaxLineLength || paragraph))
                newLine();
            m_out.append(rtf + i, size_t(j - i));
            m_lineLength += j - i;
            i = j;
        }
    }

    QByteArray take() const { return QByteArray(m_out.data(), qsizetype(m_out.size())); }

private:
    void newLine()
    {
        m_out += "\r\n";
        m_lineLength = 0;
    }
    static bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

    std::string m_out;
    qsizetype m_lineLength = 0;
};

// The body refers to font 17 (Times New Roman Cyr) and to styles 15 (Normal), 16 (H1) and
// 17 (H5) by number; the prologue defines them under these numbers.
void writePrologue(RtfWriter &w, const BookEntry &book)
{
    w.write("{\\rtf1\\ansi\\ansicpg1251\\uc1 \\deff0\\deflang1033\\deflangfe1049");
    w.write("{\\fonttbl{\\f0\\froman\\fcharset0\\fprq2{\\*\\panose 02020603050405020304}Times New Roman;}"
            "{\\f17\\froman\\fcharset204\\fprq2 Times New Roman Cyr;}}");
    w.write("{\\colortbl;\\red0\\green0\\blue0;\\red0\\green0\\blue255;\\red0\\green255\\blue255;"
            "\\red0\\green255\\blue0;\\red255\\green0\\blue255;\\red255\\green0\\blue0;\\red255\\green255\\blue0;"
            "\\red255\\green255\\blue255;\\red0\\green0\\blue128;\\red0\\green128\\blue128;\\red0\\green128\\blue0;"
            "\\red128\\green0\\blue128;\\red128\\green0\\blue0;\\red128\\green128\\blue0;"
            "\\red128\\green128\\blue128;\\red192\\green192\\blue192;}");
    w.write("{\\stylesheet{\\nowidctlpar\\widctlpar\\adjustright \\fs20\\lang1049\\cgrid \\snext0 ");
    w.write(rtfText(u"Обычный"));
    w.write(";}{\\*\\cs10 \\additive ");
    w.write(rtfText(u"Основной шрифт"));
    w.write(";}{\\s15\\sb100\\sa100\\nowidctlpar\\widctlpar\\adjustright \\lang1049 \\sbasedon0 \\snext15 Normal;}");
    if (book.layout == BookLayout::ChapterHeadings || book.has(BookTreatment::H1Style)) {
        w.write("{\\s16\\sb100\\sa100\\keepn\\nowidctlpar\\widctlpar\\outlinelevel1\\adjustright "
                "\\b\\fs48\\lang1049\\kerning36 \\sbasedon15 \\snext15 H1;}");
    }
    if (book.has(BookTreatment::Passage)) {
        w.write("{\\s17\\sb100\\sa100\\keepn\\nowidctlpar\\widctlpar\\outlinelevel5\\adjustright "
                "\\b\\fs20\\lang1049 \\sbasedon15 \\snext15 H5;}");
    }
    w.write("}");
    w.write("\\paperw11906\\paperh16838\\margl1134\\margr567\\margt1134\\margb1134 \\widowctrl\\ftnbj\\aenddoc"
            "\\formshade\\viewkind1\\viewscale85\\pgbrdrhead\\pgbrdrfoot \\fet0\\sectd "
            "\\linex0\\headery1440\\footery1440\\colsx709\\sectdefaultcl ");
    w.write("{\\*\\pnseclvl1\\pnucrm\\pnstart1\\pnindent720\\pnhang{\\pntxta .}}"
            "{\\*\\pnseclvl2\\pnucltr\\pnstart1\\pnindent720\\pnhang{\\pntxta .}}"
            "{\\*\\pnseclvl3\\pndec\\pnstart1\\pnindent720\\pnhang{\\pntxta .}}"
            "{\\*\\pnseclvl4\\pnlcltr\\pnstart1\\pnindent720\\pnhang{\\pntxta )}}"
            "{\\*\\pnseclvl5\\pndec\\pnstart1\\pnindent720\\pnhang{\\pntxtb (}{\\pntxta )}}"
            "{\\*\\pnseclvl6\\pnlcltr\\pnstart1\\pnindent720\\pnhang{\\pntxtb (}{\\pntxta )}}"
            "{\\*\\pnseclvl7\\pnlcrm\\pnstart1\\pnindent720\\pnhang{\\pntxtb (}{\\pntxta )}}"
            "{\\*\\pnseclvl8\\pnlcltr\\pnstart1\\pnindent720\\pnhang{\\pntxtb (}{\\pntxta )}}"
            "{\\*\\pnseclvl9\\pnlcrm\\pnstart1\\pnindent720\\pnhang{\\pntxtb (}{\\pntxta )}}");
}

const char *const HeadingParagraph = "\\pard\\plain \\s16\\sb100\\sa100\\sl312\\slmult1\\keepn\\nowidctlpar\\widctlpar"
                                     "\\outlinelevel1\\adjustright \\b\\fs48\\lang1049\\kerning36 ";
const char *const PassageParagraph = "\\pard\\plain \\s17\\qj\\fi720\\sb100\\sa100\\keepn\\nowidctlpar\\widctlpar"
                                     "\\outlinelevel5\\adjustright \\b\\fs22\\lang1049 ";

QByteArray verseParagraph(const BookEntry &book)
{
    return QByteArray("\\pard\\plain \\s15\\sb100\\sa100") + (book.has(BookTreatment::WideLines) ? "\\sl360" : "\\sl312")
           + "\\slmult1\\nowidctlpar\\widctlpar\\adjustright \\lang1049 ";
}

// A unit as RTF groups: the raised verse number, then its text, the last group ending
// with tail (a blank and the line or paragraph end, where the layout wants them).
void writeUnit(RtfWriter &w, const Unit &unit, const char *tail)
{
    if (unit.emptyLineBefore)
        w.write("{\\line }");
    if (unit.verse > 0) {
        w.write("{\\super ");
        w.write(QByteArray::number(unit.verse));
        w.write(" }");
    }
    for (size_t i = 0; i < unit.text.size(); ++i) {
        const Segment &segment = unit.text[i];
        w.write(segment.italic ? "{\\i\\f17 " : "{\\f17 ");
        w.write(segment.rtf);
        if (i + 1 == unit.text.size())
            w.write(tail);
        w.write("}");
    }
}

// The Psalter heads as many psalms as the table counts chapters; the ones after follow
// the last of them without a heading.
bool hasHeading(const BookEntry &book, int chapter)
{
    return !(book.has(BookTreatment::Psalter) && chapter > book.chapters);
}

void writeHeadingGroup(RtfWriter &w, const BookEntry &book, int chapter)
{
    if (chapter == 0) {
        w.write("{\\fs24\\f17 ");
        w.write(rtfText(u"Предисловие"));
    } else if (book.has(BookTreatment::Psalter)) {
        w.write("{\\fs24\\f17 ");
        w.write(rtfText(u"Псалом "));
        w.write(QByteArray::number(chapter));
    } else {
        w.write("{\\fs24 ");
        w.write(QByteArray::number(chapter));
    }
    w.write("\\par }");
}

// A heading paragraph per chapter, then a paragraph with one verse a line.
void writeHeadedChapters(RtfWriter &w, const BookEntry &book, const std::vector<Chapter> &chapters)
{
    const QByteArray verses = verseParagraph(book);
    for (size_t k = 0; k < chapters.size(); ++k) {
        const Chapter &chapter = chapters[k];
        const bool lastChapter = k + 1 == chapters.size();
        if (chapter.number == 0 && book.has(BookTreatment::Passage)) {
            w.write(PassageParagraph);
            for (size_t i = 0; i < chapter.units.size(); ++i)
                writeUnit(w, chapter.units[i], i + 1 == chapter.units.size() ? "\\par " : "\\line ");
            continue;
        }
        if (hasHeading(book, chapter.number)) {
            w.write(HeadingParagraph);
            writeHeadingGroup(w, book, chapter.number);
            w.write(verses);
            w.write("{\\line }");
        }
        // A chapter without a heading goes on in the paragraph of the one before it.
        const bool nextHasHeading = !lastChapter && hasHeading(book, chapters[k + 1].number);
        const char *const chapterEnd = lastChapter ? " \\par " : nextHasHeading ? " \\line \\line \\par " : " \\line \\line ";
        for (size_t i = 0; i < chapter.units.size(); ++i)
            writeUnit(w, chapter.units[i], i + 1 == chapter.units.size() ? chapterEnd : " \\line ");
    }
}

// One paragraph; each chapter opens with its bold number on a line of its own, and a verse
// ends its line only where the printed edition starts a paragraph.
void writeInlineChapters(RtfWriter &w, const BookEntry &book, const std::vector<Chapter> &chapters)
{
    w.write(verseParagraph(book));
    for (size_t k = 0; k < chapters.size(); ++k) {
        const Chapter &chapter = chapters[k];
        const bool lastChapter = k + 1 == chapters.size();
        if (chapter.number > 0) {
            w.write("{\\b ");
            w.write(QByteArray::number(chapter.number));
            w.write("}{\\line }");
        }
        for (size_t i = 0; i < chapter.units.size(); ++i) {
            const Unit &unit = chapter.units[i];
            const char *tail = " ";
            if (i + 1 == chapter.units.size())
                tail = lastChapter ? " \\par " : " \\line \\line ";
            else if (unit.verse == 0 || unit.paragraphBreakAfter)
                tail = " \\line ";
            writeUnit(w, unit, tail);
        }
    }
}

QByteArray buildDocument(const BookEntry &book, const std::vector<Chapter> &chapters, qsizetype expectedSize)
{
    RtfWriter w(expectedSize);
    writePrologue(w, book);
    if (book.layout == BookLayout::ChapterHeadings)
        writeHeadedChapters(w, book, chapters);
    else
        writeInlineChapters(w, book, chapters);
    w.write("}");
    return w.take();
}

// Reads one source file.
QByteArray readSource(const QString &path)
{
    QFile file(path);
    if (!file.exists())
        fail(path, 0, QStringLiteral("the source file is missing"));
    if (!file.open(QIODevice::ReadOnly))
        fail(path, 0, QStringLiteral("cannot read the source file: %1").arg(file.errorString()));
    return file.readAll();
}

} // namespace

std::vector<BookDocument> BookGenerator::generateAll(const QString &sourceDir)
{
    std::vector<BookDocument> documents;
    documents.reserve(BookCount);
    for (int n = 1; n <= BookCount; ++n) {
        const BookEntry &book = BookTable[n - 1];
        const QString name = QString::fromLatin1(book.sourceFile);
        const QString path = QDir(sourceDir).filePath(name);
        const QByteArray bytes = readSource(path);
        SourceText source = parseSource(path, bytes);
        if (source.title)
            fail(path, 1, QStringLiteral("a title line (#ms#) belongs only to a text that closes another book"));

        // The numbered chapters the document will show: the table's count, as a check on
        // the text and on the table alike.
        const int numbered = int(std::count_if(source.chapters.begin(), source.chapters.end(), [&](const Chapter &c) {
            return c.number > 0 && hasHeading(book, c.number);
        }));
        if (numbered != book.chapters)
            fail(path, 0, QStringLiteral("the text holds %1 numbered chapters, but the table of the books lists %2")
                              .arg(numbered)
                              .arg(book.chapters));

        qsizetype expected = bytes.size() * 5 / 2;
        if (book.appendixFile) {
            // The appended text (the Prayer of Manasseh) closes the last chapter: its title as
            // an unnumbered line after an empty one, then its verses with their own numbers.
            const QString appendixName = QString::fromLatin1(book.appendixFile);
            const QString appendixPath = QDir(sourceDir).filePath(appendixName);
            const QByteArray appendixBytes = readSource(appendixPath);
            const SourceText appendix = parseSource(appendixPath, appendixBytes);
            if (appendix.chapters.size() != 1 || appendix.chapters.front().number != 1)
                fail(appendixPath, 0, QStringLiteral("a text that closes another book must hold exactly one chapter, chapter 1"));
            std::vector<Unit> appended;
            if (appendix.title)
                appended.push_back(*appendix.title);
            appended.insert(appended.end(), appendix.chapters.front().units.begin(), appendix.chapters.front().units.end());
            appended.front().emptyLineBefore = true;
            std::vector<Unit> &lastChapter = source.chapters.back().units;
            lastChapter.insert(lastChapter.end(), appended.begin(), appended.end());
            expected += appendixBytes.size() * 5 / 2;
        }
        documents.push_back({QString::fromLatin1(BookCodes[n - 1]).toUpper(), buildDocument(book, source.chapters, expected)});
    }
    return documents;
}

void BookGenerator::writeAll(const QString &sourceDir, const QString &outDir)
{
    const std::vector<BookDocument> documents = generateAll(sourceDir);
    if (!QDir().mkpath(outDir))
        throw BookGenError(QStringLiteral("%1: cannot create the folder").arg(QDir::toNativeSeparators(outDir)));
    // Each document appears whole or not at all, even to a build step that reads it meanwhile.
    for (const BookDocument &doc : documents) {
        if (holdsBytes(QDir(outDir).filePath(doc.name), doc.document))
            continue;
        QSaveFile file(QDir(outDir).filePath(doc.name));
        if (!file.open(QIODevice::WriteOnly) || file.write(doc.document) != doc.document.size() || !file.commit())
            throw BookGenError(QStringLiteral("%1: cannot write the document: %2")
                                   .arg(QDir::toNativeSeparators(file.fileName()), file.errorString()));
    }
}
