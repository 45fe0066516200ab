// The RTF reader: one pass over the bytes with a stack of group states, writing runs of
// decoded text into a fresh QTextDocument through a single cursor.
//
// What the reader makes of the less common parts of a document:
// - Destinations that hold no visible text (font table, colour table, style sheet, info,
//   pictures, shapes, field instructions, headers, footers, notes, and every {\* } group
//   whose word the reader does not know) add nothing. \* counts only at a group's start.
//   The font table is read for names, family classes, character sets and code pages.
// - Bytes decode in the code page of their font (\fcharset, \cpg) or of the document
//   (\ansicpg, \mac, \pc, \pca): 1251 and 1252 through our tables, every other one through
//   the system's converters, double-byte characters from two bytes in a row; a code page
//   the system does not know reads as Latin-1.
// - List labels show as the writer wrote them (\listtext, \pntext), or as a \pn
//   description makes them when there is no such label; in a label, a glyph of a symbol
//   font (Symbol, Wingdings) is a bullet.
// - A footnote's reference (\chftn) shows its number; the note itself shows nothing.
// - Tables are flattened: every \cell ends a block holding that cell's text, so no cell
//   text is lost and cells read in document order; \row adds nothing of its own.
// - A field shows its \fldrslt.
// - CR and LF in the stream carry no meaning; "\" followed by CR or LF is a paragraph end.
// - Sizes, indents and spacing beyond what a word processor allows are clamped.
// - A stream that is not RTF, ends inside a group or an escape, nests deeper than
//   MaxGroupDepth, carries a parameter of more than MaxParameterDigits digits or outside
//   32 bits, or a \bin longer than what is left, is unreadable: StreamLoadError. There is
//   no second attempt as plain text; the caller's current document stays as it was.
#include "RtfReader.h"

#include "CodePages.h"
#include "Errors.h"
#include "FontFallback.h"

#include <QHash>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>

#include <algorithm>
#include <array>
#include <limits>
#include <map>
#include <optional>
#include <utility>
#include <string_view>
#include <vector>

namespace {

constexpr qreal TwipsPerPixel = 15.0;
constexpr int MaxTwips = 31680;           // 22 inches, the largest measure a word processor takes
constexpr int MinFontSize = 2;            // half points
constexpr int MaxFontSize = 3276;         // half points: 1638 points
constexpr int DefaultFontSize = 24;       // 12 points, the size RTF assumes without \fs
constexpr int MaxUnicodeSkip = 255;
constexpr int MaxFontNameLength = 255;
constexpr qreal MinLinePercent = 10.0;
constexpr qreal MaxLinePercent = 1000.0;
constexpr int MaxListNumber = 32767;
constexpr int MaxLabelLength = 32;

// Label: the text of a list label, shown with the paragraph; a symbol font's glyph there
// is a bullet. Numbering: a paragraph's \pn description, from which a label is made when
// the writer gave none; NumberingText: the text before or after its number.
enum class Destination : quint8 { Text, Skip, FontTable, Label, Numbering, NumberingText };
enum class NumberStyle : quint8 { Decimal, UpperLetter, LowerLetter, UpperRoman, LowerRoman, Bullet };
enum class Raise : quint8 { None, Super, Sub };

struct ParagraphState
{
    Qt::Alignment alignment;
    int firstIndent = 0;
    int leftIndent = 0;
    int rightIndent = 0;
    int spaceBefore = 0;
    int spaceAfter = 0;
    int lineSpacing = 0;
    bool lineMultiple = false;
    bool keepNext = false;

    bool operator==(const ParagraphState &) const = default;
};

// Everything a group saves on "{" and gets back on "}".
struct GroupState
{
    Destination destination = Destination::Text;
    bool bold = false;
    bool italic = false;
    Raise raise = Raise::None;
    int font = 0;
    int fontSize = DefaultFontSize;
    int unicodeSkip = 1;
    ParagraphState paragraph;

    // The character formatting as one number, for the format cache and for telling when a
    // run of text has to end.
    quint64 formatKey() const
    {
        return (quint64(quint32(font)) << 32) | (quint64(fontSize) << 4) | (quint64(raise) << 2)
               | (quint64(italic) << 1) | quint64(bold);
    }
};

enum class Word : quint8 {
    Unknown,
    // destinations
    FontTable, Skip, TextGroup, Label,
    // old-style paragraph numbering
    Pn, PnTextBefore, PnTextAfter, PnBullet, PnContinue, PnDecimal, PnUpperLetter, PnLowerLetter,
    PnUpperRoman, PnLowerRoman, PnStart, PnFont,
    // document
    Ansi, Mac, Pc, Pca, AnsiCpg, Deff,
    // font table entries
    F, FCharset, Cpg, FamilyClass,
    // characters and breaks
    Par, Break, Line, Cell, Tab, EmDash, EnDash, LQuote, RQuote, LDblQuote, RDblQuote, Bullet, EmSpace,
    EnSpace, QmSpace, U, Uc, Bin, Chftn,
    // character formatting
    Plain, B, I, Super, Sub, NoSuperSub, Fs,
    // paragraph formatting
    Pard, Ql, Qr, Qc, Qj, Fi, Li, Ri, Sb, Sa, Sl, SlMult, KeepN,
};

struct WordEntry
{
    std::string_view name;
    Word word;
};

constexpr WordEntry Words[] = {
    {"fonttbl", Word::FontTable},
    // Destinations whose text is shown: a field's result, list labels.
    {"field", Word::TextGroup}, {"fldrslt", Word::TextGroup}, {"listtext", Word::Label},
    {"pntext", Word::Label},
    // The words of a \pn description.
    {"pnlvlblt", Word::PnBullet}, {"pnlvlcont", Word::PnContinue}, {"pndec", Word::PnDecimal},
    {"pnucltr", Word::PnUpperLetter}, {"pnlcltr", Word::PnLowerLetter}, {"pnucrm", Word::PnUpperRoman},
    {"pnlcrm", Word::PnLowerRoman}, {"pnstart", Word::PnStart}, {"pnf", Word::PnFont},
    // Destinations whose content is never shown.
    {"colortbl", Word::Skip}, {"stylesheet", Word::Skip}, {"info", Word::Skip}, {"pict", Word::Skip},
    {"fldinst", Word::Skip}, {"shp", Word::Skip}, {"shpinst", Word::Skip}, {"shprslt", Word::Skip},
    {"do", Word::Skip}, {"shppict", Word::Skip}, {"nonshppict", Word::Skip}, {"object", Word::Skip},
    {"objdata", Word::Skip}, {"header", Word::Skip}, {"headerl", Word::Skip}, {"headerr", Word::Skip},
    {"headerf", Word::Skip}, {"footer", Word::Skip}, {"footerl", Word::Skip}, {"footerr", Word::Skip},
    {"footerf", Word::Skip}, {"footnote", Word::Skip}, {"ftnsep", Word::Skip}, {"ftnsepc", Word::Skip},
    {"ftncn", Word::Skip}, {"aftnsep", Word::Skip}, {"aftnsepc", Word::Skip}, {"aftncn", Word::Skip},
    {"annotation", Word::Skip}, {"atnid", Word::Skip}, {"atnauthor", Word::Skip}, {"atntime", Word::Skip},
    {"atnref", Word::Skip}, {"xe", Word::Skip}, {"tc", Word::Skip}, {"tcn", Word::Skip}, {"txe", Word::Skip},
    {"rxe", Word::Skip}, {"pn", Word::Pn}, {"pntxta", Word::PnTextAfter}, {"pntxtb", Word::PnTextBefore},
    {"pnseclvl", Word::Skip}, {"listtable", Word::Skip}, {"listoverridetable", Word::Skip},
    {"revtbl", Word::Skip}, {"rsidtbl", Word::Skip}, {"filetbl", Word::Skip}, {"generator", Word::Skip},
    {"template", Word::Skip}, {"bkmkstart", Word::Skip}, {"bkmkend", Word::Skip}, {"author", Word::Skip},
    {"operator", Word::Skip}, {"title", Word::Skip}, {"subject", Word::Skip}, {"keywords", Word::Skip},
    {"comment", Word::Skip}, {"doccomm", Word::Skip}, {"company", Word::Skip}, {"creatim", Word::Skip},
    {"revtim", Word::Skip}, {"printim", Word::Skip}, {"buptim", Word::Skip}, {"userprops", Word::Skip},
    {"docvar", Word::Skip}, {"xmlnstbl", Word::Skip}, {"themedata", Word::Skip},
    {"colorschememapping", Word::Skip}, {"latentstyles", Word::Skip}, {"datastore", Word::Skip},
    // document
    {"ansi", Word::Ansi}, {"mac", Word::Mac}, {"pc", Word::Pc}, {"pca", Word::Pca},
    {"ansicpg", Word::AnsiCpg}, {"deff", Word::Deff},
    // fonts
    {"f", Word::F}, {"fcharset", Word::FCharset}, {"cpg", Word::Cpg}, {"fnil", Word::FamilyClass},
    {"froman", Word::FamilyClass}, {"fswiss", Word::FamilyClass}, {"fmodern", Word::FamilyClass},
    {"fscript", Word::FamilyClass}, {"fdecor", Word::FamilyClass}, {"ftech", Word::FamilyClass},
    {"fbidi", Word::FamilyClass},
    // characters and breaks
    {"par", Word::Par}, {"sect", Word::Break}, {"page", Word::Break}, {"line", Word::Line},
    {"cell", Word::Cell}, {"nestcell", Word::Cell}, {"tab", Word::Tab}, {"emdash", Word::EmDash},
    {"endash", Word::EnDash}, {"lquote", Word::LQuote}, {"rquote", Word::RQuote},
    {"ldblquote", Word::LDblQuote}, {"rdblquote", Word::RDblQuote}, {"bullet", Word::Bullet},
    {"emspace", Word::EmSpace}, {"enspace", Word::EnSpace}, {"qmspace", Word::QmSpace}, {"u", Word::U},
    {"uc", Word::Uc}, {"bin", Word::Bin}, {"chftn", Word::Chftn},
    // character formatting
    {"plain", Word::Plain}, {"b", Word::B}, {"i", Word::I}, {"super", Word::Super}, {"sub", Word::Sub},
    {"nosupersub", Word::NoSuperSub}, {"fs", Word::Fs},
    // paragraph formatting
    {"pard", Word::Pard}, {"ql", Word::Ql}, {"qr", Word::Qr}, {"qc", Word::Qc}, {"qj", Word::Qj},
    {"fi", Word::Fi}, {"li", Word::Li}, {"ri", Word::Ri}, {"sb", Word::Sb}, {"sa", Word::Sa},
    {"sl", Word::Sl}, {"slmult", Word::SlMult}, {"keepn", Word::KeepN},
};

Word lookupWord(std::string_view name)
{
    static const auto sorted = [] {
        std::array<WordEntry, std::size(Words)> table{};
        std::copy(std::begin(Words), std::end(Words), table.begin());
        std::sort(table.begin(), table.end(), [](const WordEntry &a, const WordEntry &b) { return a.name < b.name; });
        return table;
    }();
    const auto it = std::lower_bound(sorted.begin(), sorted.end(), name,
                                     [](const WordEntry &e, std::string_view n) { return e.name < n; });
    return it != sorted.end() && it->name == name ? it->word : Word::Unknown;
}

struct FontEntry
{
    QString name;
    QString familyClass;
    int codePage = 0;       // 0: the document's code page
    bool symbol = false;    // bytes are glyph numbers of a symbol font
    bool nameComplete = false;
};

bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

[[noreturn]] void unreadable() { throw StreamLoadError(); }

class Parser
{
public:
    Parser(QByteArrayView rtf, QTextDocument *doc) : m_p(rtf.data()), m_end(rtf.data() + rtf.size()), m_cursor(doc)
    {
        m_run.reserve(4096);
        m_stack.reserve(64);
    }

    void run()
    {
        checkHeader();
        m_cursor.beginEditBlock();
        parse();
        flushBytes();
        flush();
        // A last paragraph without \par has the properties in force where the root group
        // closed; the empty block after a closing \par is no paragraph of the document and
        // takes none.
        m_cursor.setBlockFormat(blockFormat(m_cursor.atBlockStart() ? ParagraphState{} : m_rootParagraph));
        m_cursor.endEditBlock();
    }

private:
    void checkHeader()
    {
        while (m_p < m_end && (*m_p == ' ' || *m_p == '\t' || *m_p == '\r' || *m_p == '\n'))
            ++m_p;
        const std::string_view magic = "{\\rtf";
        if (m_end - m_p < qsizetype(magic.size()) || std::string_view(m_p, magic.size()) != magic)
            unreadable();
        if (m_end - m_p > qsizetype(magic.size()) && isLetter(m_p[magic.size()]))
            unreadable();
    }

    void parse()
    {
        while (m_p < m_end) {
            const char c = *m_p;
            switch (c) {
            case '{':
                ++m_p;
                openGroup();
                break;
            case '}':
                ++m_p;
                if (closeGroup())
                    return;  // the root group is closed: anything after it is no part of the document
                break;
            case '\\':
                if (m_end - m_p >= 2 && m_p[1] == '\'') {
                    takeText();
                } else {
                    ++m_p;
                    control();
                }
                break;
            case '\r':
            case '\n':
                ++m_p;
                break;
            default:
                takeText();
                break;
            }
        }
        unreadable();  // the stream ended inside a group
    }

    // Text bytes and code-page escapes up to the next brace or other control: the one place
    // where "\'hh" is read. In visible text outside \u substitutes, bytes of a code page
    // with a table go straight into the run; everything else goes through putByte.
    void takeText()
    {
        m_atGroupStart = false;
        m_starred = false;
        useCodePage(byteCodePage());
        const bool visible = m_state.destination == Destination::Text;
        if (visible)
            startRun();
        bool direct = visible && m_table && m_skip == 0;
        const char *p = m_p;
        while (p < m_end) {
            quint8 b = quint8(*p);
            if (b == '\\') {
                if (m_end - p < 2 || p[1] != '\'')
                    break;
                if (m_end - p < 4)
                    unreadable();
                const int hi = hexValue(p[2]);
                const int lo = hexValue(p[3]);
                if (hi < 0 || lo < 0)
                    unreadable();
                b = quint8(hi * 16 + lo);
                p += 4;
            } else if (b == '{' || b == '}') {
                break;
            } else {
                ++p;
                if (b == '\r' || b == '\n')
                    continue;
            }
            if (direct) {
                if (b >= 0x20 || b == '\t')
                    m_run.push_back((*m_table)[b]);
            } else {
                putByte(b);
                direct = visible && m_table && m_skip == 0;  // the \u substitute may be over
            }
        }
        if (p == m_p)
            unreadable();  // only text or an escape starts here; anything else is a fault of ours
        m_p = p;
    }

    // A byte of the current destination, subject to \u skipping. Bytes of a code page
    // without a table wait in m_bytes, so that a double-byte character written as two
    // escapes decodes as one; the next control or brace decodes them.
    void putByte(quint8 b)
    {
        if (skipped() || m_state.destination == Destination::Skip)
            return;
        useCodePage(byteCodePage());
        if (m_decoder)
            m_bytes.push_back(char(b));
        else if (b >= 0x20 || b == '\t')
            putDecoded((*m_table)[b]);
    }

    void flushBytes()
    {
        if (m_bytes.isEmpty())
            return;
        const QString text = m_decoder->decode(m_bytes);
        m_bytes.clear();
        for (const QChar c : text)
            putDecoded(c.unicode());
    }

    void openGroup()
    {
        if (m_stack.size() >= size_t(RtfReader::MaxGroupDepth))
            unreadable();
        flushBytes();
        m_stack.push_back(m_state);
        m_skip = 0;
        m_atGroupStart = true;
        m_starred = false;
    }

    bool closeGroup()
    {
        flushBytes();
        m_atGroupStart = false;
        m_starred = false;
        if (m_stack.empty())
            return true;
        if (m_stack.size() == 1)
            m_rootParagraph = m_state.paragraph;
        const Destination closed = m_state.destination;
        m_state = m_stack.back();
        m_stack.pop_back();
        m_skip = 0;
        if (closed == Destination::Numbering && m_state.destination == Destination::Text)
            numberingLabel();
        return m_stack.empty();
    }

    void control()
    {
        if (m_p == m_end)
            unreadable();
        const char c = *m_p;
        if (isLetter(c)) {
            controlWord();
            return;
        }
        ++m_p;
        const bool atGroupStart = std::exchange(m_atGroupStart, false);
        m_starred = false;
        if (c == '\\' || c == '{' || c == '}') {
            putByte(quint8(c));  // a byte like any other: it may end a double-byte character
            return;
        }
        flushBytes();
        switch (c) {
        case '~':
            putChar(0x00A0);
            return;
        case '-':
            putChar(0x00AD);
            return;
        case '_':
            putChar(0x2011);
            return;
        default:
            break;
        }
        if (skipped())
            return;
        if (c == '*') {
            // Only at the start of a group does \* mark it as a destination to skip unless
            // the reader knows the word that follows; anywhere else it means nothing.
            if (atGroupStart) {
                m_state.destination = Destination::Skip;
                m_starred = true;
            }
        } else if (c == '\r' || c == '\n')
            paragraphEnd();
    }

    void controlWord()
    {
        flushBytes();
        const bool starred = std::exchange(m_starred, false);
        m_atGroupStart = false;
        const char *start = m_p;
        while (m_p < m_end && isLetter(*m_p))
            ++m_p;
        const std::string_view name(start, size_t(m_p - start));

        bool hasParameter = false;
        qint64 value = 0;
        bool negative = false;
        if (m_end - m_p >= 2 && *m_p == '-' && isDigit(m_p[1])) {
            negative = true;
            ++m_p;
        }
        const char *digits = m_p;
        while (m_p < m_end && isDigit(*m_p)) {
            if (m_p - digits >= RtfReader::MaxParameterDigits)
                unreadable();
            value = value * 10 + (*m_p - '0');
            ++m_p;
        }
        if (m_p > digits) {
            hasParameter = true;
            if (negative)
                value = -value;
            if (value < std::numeric_limits<qint32>::min() || value > std::numeric_limits<qint32>::max())
                unreadable();
        }
        if (m_p < m_end && *m_p == ' ')
            ++m_p;

        const Word word = lookupWord(name);
        if (word == Word::Bin) {
            // Binary data is skipped wherever it stands; it counts as one character after \u.
            if (!hasParameter || value < 0 || value > m_end - m_p)
                unreadable();
            m_p += value;
            skipped();
            return;
        }
        if (starred && (word == Word::TextGroup || word == Word::Label || word == Word::Pn) && !m_stack.empty())
            m_state.destination = m_stack.back().destination;
        if (skipped() || m_state.destination == Destination::Skip)
            return;
        const int param = int(value);
        if (m_state.destination == Destination::FontTable)
            fontTableWord(word, name, hasParameter, param);
        else if (m_state.destination == Destination::Numbering || m_state.destination == Destination::NumberingText)
            numberingWord(word, hasParameter, param);
        else
            textWord(word, hasParameter, param);
    }

    void numberingWord(Word word, bool hasParameter, int param)
    {
        switch (word) {
        case Word::PnTextBefore:
        case Word::PnTextAfter:
            m_state.destination = Destination::NumberingText;
            m_numberingAfter = word == Word::PnTextAfter;
            break;
        case Word::PnBullet:
            m_numbering.style = NumberStyle::Bullet;
            break;
        case Word::PnContinue:
            m_numbering.continuation = true;
            break;
        case Word::PnDecimal:
            m_numbering.style = NumberStyle::Decimal;
            break;
        case Word::PnUpperLetter:
            m_numbering.style = NumberStyle::UpperLetter;
            break;
        case Word::PnLowerLetter:
            m_numbering.style = NumberStyle::LowerLetter;
            break;
        case Word::PnUpperRoman:
            m_numbering.style = NumberStyle::UpperRoman;
            break;
        case Word::PnLowerRoman:
            m_numbering.style = NumberStyle::LowerRoman;
            break;
        case Word::PnStart:
            if (hasParameter)
                m_numbering.start = std::clamp(param, 0, MaxListNumber);
            break;
        case Word::PnFont:
            m_numbering.font = param;
            break;
        case Word::Tab:
            numberingChar(u'\t');
            break;
        case Word::U: {
            const int code = param < 0 ? param + 65536 : param;
            numberingChar(code >= 0 && code <= 0xFFFF ? char16_t(code) : char16_t(0xFFFD));
            m_skip = m_state.unicodeSkip;
            break;
        }
        case Word::Uc:
            m_state.unicodeSkip = std::clamp(param, 0, MaxUnicodeSkip);
            break;
        default:
            break;
        }
    }

    void numberingChar(char16_t c)
    {
        if (m_state.destination != Destination::NumberingText || c < 0x20)
            return;
        QString &text = m_numberingAfter ? m_numbering.after : m_numbering.before;
        if (text.size() < MaxLabelLength)
            text.append(QChar(c));
    }

    // The label a \pn group describes, shown when it closes unless the writer put the
    // paragraph's label in a \pntext or \listtext group already. Numbers run on from the
    // paragraph before when that was numbered too.
    void numberingLabel()
    {
        const Numbering n = std::exchange(m_numbering, Numbering{});
        if (m_labelShown || n.continuation)
            return;
        QString label;
        if (n.style == NumberStyle::Bullet) {
            const auto it = m_fonts.constFind(n.font.value_or(m_state.font));
            const bool symbol = it != m_fonts.cend() && it->symbol;
            for (const QChar c : n.before)
                label.append(symbol && isGlyph(c.unicode()) ? QChar(0x2022) : c);
            if (label.isEmpty())
                label = QChar(0x2022);
            label += n.after;
        } else {
            const int number = m_numberedBefore ? std::min(m_lastNumber + 1, MaxListNumber) : n.start;
            label = n.before + numberText(number, n.style) + n.after;
            m_lastNumber = number;
            m_numbered = true;
        }
        label += u'\t';
        for (const QChar c : label)
            putText(c.unicode());
        m_labelShown = true;
    }

    static QString numberText(int number, NumberStyle style)
    {
        switch (style) {
        case NumberStyle::UpperLetter:
        case NumberStyle::LowerLetter: {
            // A to Z, then AA, BB and so on.
            if (number < 1)
                return QString::number(number);
            const QChar letter(char16_t((style == NumberStyle::UpperLetter ? u'A' : u'a') + (number - 1) % 26));
            return QString((number - 1) / 26 + 1, letter);
        }
        case NumberStyle::UpperRoman:
        case NumberStyle::LowerRoman: {
            if (number < 1 || number > 3999)
                return QString::number(number);
            static constexpr std::pair<int, const char *> Numerals[] = {
                {1000, "M"}, {900, "CM"}, {500, "D"}, {400, "CD"}, {100, "C"}, {90, "XC"},
                {50, "L"}, {40, "XL"}, {10, "X"}, {9, "IX"}, {5, "V"}, {4, "IV"}, {1, "I"}};
            QString text;
            for (const auto &[value, numeral] : Numerals) {
                for (; number >= value; number -= value)
                    text += QLatin1String(numeral);
            }
            return style == NumberStyle::LowerRoman ? text.toLower() : text;
        }
        default:
            return QString::number(number);
        }
    }

    void fontTableWord(Word word, std::string_view name, bool hasParameter, int param)
    {
        switch (word) {
        case Word::Skip:
            m_state.destination = Destination::Skip;
            break;
        case Word::F:
            m_fontNumber = param;
            m_fonts[param] = FontEntry{};
            fontsChanged();
            break;
        case Word::FCharset:
            if (FontEntry *entry = currentFont()) {
                entry->codePage = CodePages::forCharset(param);
                entry->symbol = entry->symbol || CodePages::isSymbolCharset(param);
            }
            fontsChanged();
            break;
        case Word::Cpg:
            if (FontEntry *entry = currentFont(); entry && hasParameter)
                entry->codePage = param;
            fontsChanged();
            break;
        case Word::FamilyClass:
            if (FontEntry *entry = currentFont())
                entry->familyClass = QString::fromLatin1(name.data(), qsizetype(name.size()));
            fontsChanged();
            break;
        default:
            break;
        }
    }

    void textWord(Word word, bool hasParameter, int param)
    {
        const bool on = !hasParameter || param != 0;
        GroupState &s = m_state;
        switch (word) {
        case Word::Unknown:
            break;
        case Word::FontTable:
            s.destination = Destination::FontTable;
            m_fontNumber = std::nullopt;
            break;
        case Word::Skip:
            s.destination = Destination::Skip;
            break;
        case Word::TextGroup:
            break;
        case Word::Label:
            if (s.destination == Destination::Text) {
                s.destination = Destination::Label;
                m_labelShown = true;
            }
            break;
        case Word::Pn:
            if (s.destination == Destination::Text) {
                s.destination = Destination::Numbering;
                m_numbering = Numbering{};
            }
            break;
        case Word::PnTextBefore:
        case Word::PnTextAfter:
        case Word::PnBullet:
        case Word::PnContinue:
        case Word::PnDecimal:
        case Word::PnUpperLetter:
        case Word::PnLowerLetter:
        case Word::PnUpperRoman:
        case Word::PnLowerRoman:
        case Word::PnStart:
        case Word::PnFont:
            break;
        case Word::Ansi:
            setCodePage(1252);
            break;
        case Word::Mac:
            setCodePage(10000);
            break;
        case Word::Pc:
            setCodePage(437);
            break;
        case Word::Pca:
            setCodePage(850);
            break;
        case Word::AnsiCpg:
            if (hasParameter)
                setCodePage(param);
            break;
        case Word::Deff:
            m_defaultFont = param;
            s.font = param;
            break;
        case Word::F:
            s.font = param;
            break;
        case Word::FCharset:
        case Word::Cpg:
        case Word::FamilyClass:
            break;
        case Word::Par:
            paragraphEnd();
            break;
        case Word::Break:
            // A section or page break ends the paragraph it stands in, but makes no empty
            // one of its own after a paragraph end.
            if (!m_run.empty() || !m_cursor.atBlockStart())
                paragraphEnd();
            break;
        case Word::Cell:
            paragraphEnd();
            break;
        case Word::Line:
            putText(QChar::LineSeparator);
            break;
        case Word::Tab:
            putText(u'\t');
            break;
        case Word::EmDash:
            putText(0x2014);
            break;
        case Word::EnDash:
            putText(0x2013);
            break;
        case Word::LQuote:
            putText(0x2018);
            break;
        case Word::RQuote:
            putText(0x2019);
            break;
        case Word::LDblQuote:
            putText(0x201C);
            break;
        case Word::RDblQuote:
            putText(0x201D);
            break;
        case Word::Bullet:
            putText(0x2022);
            break;
        case Word::EmSpace:
            putText(0x2003);
            break;
        case Word::EnSpace:
            putText(0x2002);
            break;
        case Word::QmSpace:
            putText(0x2005);
            break;
        case Word::U: {
            const int code = param < 0 ? param + 65536 : param;
            putChar(code >= 0 && code <= 0xFFFF ? char16_t(code) : char16_t(0xFFFD));
            m_skip = s.unicodeSkip;
            break;
        }
        case Word::Uc:
            s.unicodeSkip = std::clamp(param, 0, MaxUnicodeSkip);
            break;
        case Word::Bin:
            break;
        case Word::Chftn:
            // The automatic number of a footnote; its text is no part of the page's text.
            for (const QChar digit : QString::number(++m_footnotes))
                putText(digit.unicode());
            break;
        case Word::Plain:
            s.bold = false;
            s.italic = false;
            s.raise = Raise::None;
            s.font = m_defaultFont;
            s.fontSize = DefaultFontSize;
            break;
        case Word::B:
            s.bold = on;
            break;
        case Word::I:
            s.italic = on;
            break;
        case Word::Super:
            s.raise = on ? Raise::Super : Raise::None;
            break;
        case Word::Sub:
            s.raise = on ? Raise::Sub : Raise::None;
            break;
        case Word::NoSuperSub:
            s.raise = Raise::None;
            break;
        case Word::Fs:
            s.fontSize = hasParameter ? std::clamp(param, MinFontSize, MaxFontSize) : DefaultFontSize;
            break;
        case Word::Pard:
            s.paragraph = ParagraphState{};
            break;
        case Word::Ql:
            s.paragraph.alignment = Qt::AlignLeft;
            break;
        case Word::Qr:
            s.paragraph.alignment = Qt::AlignRight;
            break;
        case Word::Qc:
            s.paragraph.alignment = Qt::AlignHCenter;
            break;
        case Word::Qj:
            s.paragraph.alignment = Qt::AlignJustify;
            break;
        case Word::Fi:
            s.paragraph.firstIndent = std::clamp(param, -MaxTwips, MaxTwips);
            break;
        case Word::Li:
            s.paragraph.leftIndent = std::clamp(param, -MaxTwips, MaxTwips);
            break;
        case Word::Ri:
            s.paragraph.rightIndent = std::clamp(param, -MaxTwips, MaxTwips);
            break;
        case Word::Sb:
            s.paragraph.spaceBefore = std::clamp(param, 0, MaxTwips);
            break;
        case Word::Sa:
            s.paragraph.spaceAfter = std::clamp(param, 0, MaxTwips);
            break;
        case Word::Sl:
            s.paragraph.lineSpacing = std::clamp(param, -MaxTwips, MaxTwips);
            s.paragraph.lineMultiple = false;
            break;
        case Word::SlMult:
            s.paragraph.lineMultiple = on;
            break;
        case Word::KeepN:
            s.paragraph.keepNext = on;
            break;
        }
    }

    // After \u, the next characters (each plain character, escape, control word or
    // binary block counting as one) are the substitute for readers without Unicode.
    bool skipped()
    {
        if (m_skip == 0)
            return false;
        --m_skip;
        return true;
    }

    // One character of the current destination, subject to \u skipping.
    void putChar(char16_t c)
    {
        if (skipped())
            return;
        flushBytes();
        putDecoded(c);
    }

    // A decoded character of the current destination.
    void putDecoded(char16_t c)
    {
        switch (m_state.destination) {
        case Destination::Text:
            putText(c);
            break;
        case Destination::Label:
            putText(symbolFont() && isGlyph(c) ? char16_t(0x2022) : c);
            break;
        case Destination::FontTable:
            fontNameChar(c);
            break;
        case Destination::NumberingText:
            numberingChar(c);
            break;
        case Destination::Numbering:
        case Destination::Skip:
            break;
        }
    }

    // A glyph number of a symbol font, as a byte or in the private-use block that such
    // fonts map to; in a list label it stands for a bullet.
    static bool isGlyph(char16_t c)
    {
        return (c > 0x20 && c <= 0xFF) || (c > 0xF020 && c <= 0xF0FF);
    }

    bool symbolFont() const
    {
        const auto it = m_fonts.constFind(m_state.font);
        return it != m_fonts.cend() && it->symbol;
    }

    // A character of the visible text. The characters that QTextDocument takes for
    // structure never enter as text: paragraph separators become paragraph ends, frame
    // and object markers a replacement character, other control characters nothing.
    void putText(char16_t c)
    {
        if (c < 0x20 && c != u'\t')
            return;
        if (c == QChar::ParagraphSeparator) {
            paragraphEnd();
            return;
        }
        if (c == 0xFDD0 || c == 0xFDD1 || c == QChar::ObjectReplacementCharacter)
            c = 0xFFFD;
        startRun();
        m_run.push_back(c);
    }

    void fontNameChar(char16_t c)
    {
        FontEntry *entry = currentFont();
        if (!entry || entry->nameComplete)
            return;
        if (c == u';') {
            entry->name = entry->name.trimmed();
            entry->nameComplete = true;
            for (const char *face : {"Symbol", "Wingdings", "Wingdings 2", "Wingdings 3", "Webdings"}) {
                if (entry->name.compare(QLatin1String(face), Qt::CaseInsensitive) == 0)
                    entry->symbol = true;
            }
        } else if (entry->name.size() < MaxFontNameLength && c >= 0x20) {
            entry->name.append(QChar(c));
        }
        fontsChanged();
    }

    FontEntry *currentFont()
    {
        if (!m_fontNumber)
            return nullptr;
        const auto it = m_fonts.find(*m_fontNumber);
        return it == m_fonts.end() ? nullptr : &it.value();
    }

    void fontsChanged()
    {
        m_formats.clear();
        m_lastFormatKey.reset();
        m_codePageFont.reset();
    }

    void setCodePage(int codePage)
    {
        m_codePage = codePage;
        m_codePageFont.reset();
    }

    // The code page of the bytes at hand: a font name's is that of its own entry, text's
    // that of the current font, or the document's.
    int byteCodePage()
    {
        if (m_state.destination == Destination::FontTable) {
            const FontEntry *entry = currentFont();
            return entry && entry->codePage ? entry->codePage : m_codePage;
        }
        if (m_codePageFont != m_state.font) {
            m_fontCodePage = m_codePage;
            const auto it = m_fonts.constFind(m_state.font);
            if (it != m_fonts.cend() && it->codePage != 0)
                m_fontCodePage = it->codePage;
            m_codePageFont = m_state.font;
        }
        return m_fontCodePage;
    }

    // Makes m_table or m_decoder decode the given code page; one the system has no converter
    // for reads as Latin-1, so that every byte still stays one character.
    void useCodePage(int codePage)
    {
        if (codePage == m_decodedCodePage)
            return;
        flushBytes();
        m_decodedCodePage = codePage;
        m_decoder = nullptr;
        m_table = CodePages::table(codePage);
        if (m_table)
            return;
        auto it = m_decoders.find(codePage);
        if (it == m_decoders.end())
            it = m_decoders.emplace(codePage, CodePages::decoder(codePage)).first;
        if (it->second.isValid())
            m_decoder = &it->second;
        else
            m_table = &CodePages::latin1();
    }

    // Text of a new format ends the run so far.
    void startRun()
    {
        const quint64 key = m_state.formatKey();
        if (key != m_runKey) {
            flush();
            m_runKey = key;
        }
    }

    void flush()
    {
        if (m_run.empty())
            return;
        m_cursor.insertText(QString(reinterpret_cast<const QChar *>(m_run.data()), qsizetype(m_run.size())),
                            charFormat(m_runKey));
        m_run.clear();  // keeps the capacity for the next run
    }

    void paragraphEnd()
    {
        m_numberedBefore = std::exchange(m_numbered, false);
        m_labelShown = false;
        flush();
        m_cursor.setBlockFormat(blockFormat(m_state.paragraph));
        m_cursor.insertBlock();
    }

    const QTextCharFormat &charFormat(quint64 key)
    {
        if (m_lastFormatKey == key)
            return m_lastFormat;
        auto it = m_formats.find(key);
        if (it == m_formats.end())
            it = m_formats.insert(key, makeCharFormat(key));
        m_lastFormatKey = key;
        m_lastFormat = it.value();
        return m_lastFormat;
    }

    QTextCharFormat makeCharFormat(quint64 key) const
    {
        const int font = int(quint32(key >> 32));
        const int fontSize = int((key >> 4) & 0xFFF);
        const auto raise = Raise((key >> 2) & 3);
        QTextCharFormat format;
        const auto it = m_fonts.constFind(font);
        if (it != m_fonts.cend() && !it->name.isEmpty()) {
            format.setFontFamilies(QStringList{it->name});
            const QFont::StyleHint hint = FontFallback::styleHintForFamilyClass(it->familyClass);
            if (hint != QFont::AnyStyle)
                format.setFontStyleHint(hint);
        }
        format.setFontPointSize(fontSize / 2.0);
        if (key & 1)
            format.setFontWeight(QFont::Bold);
        if (key & 2)
            format.setFontItalic(true);
        if (raise == Raise::Super)
            format.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
        else if (raise == Raise::Sub)
            format.setVerticalAlignment(QTextCharFormat::AlignSubScript);
        return format;
    }

    const QTextBlockFormat &blockFormat(const ParagraphState &p)
    {
        if (m_lastParagraph == p)
            return m_lastBlockFormat;
        QTextBlockFormat format;
        if (p.alignment)
            format.setAlignment(p.alignment);
        if (p.firstIndent)
            format.setTextIndent(p.firstIndent / TwipsPerPixel);
        if (p.leftIndent)
            format.setLeftMargin(p.leftIndent / TwipsPerPixel);
        if (p.rightIndent)
            format.setRightMargin(p.rightIndent / TwipsPerPixel);
        if (p.spaceBefore)
            format.setTopMargin(p.spaceBefore / TwipsPerPixel);
        if (p.spaceAfter)
            format.setBottomMargin(p.spaceAfter / TwipsPerPixel);
        if (p.lineSpacing != 0) {
            if (p.lineMultiple) {
                const qreal percent = std::abs(p.lineSpacing) * 100.0 / 240.0;
                format.setLineHeight(std::clamp(percent, MinLinePercent, MaxLinePercent),
                                     QTextBlockFormat::ProportionalHeight);
            } else if (p.lineSpacing > 0) {
                format.setLineHeight(p.lineSpacing / TwipsPerPixel, QTextBlockFormat::MinimumHeight);
            } else {
                format.setLineHeight(-p.lineSpacing / TwipsPerPixel, QTextBlockFormat::FixedHeight);
            }
        }
        if (p.keepNext)
            format.setProperty(RtfReader::KeepWithNextProperty, true);
        m_lastParagraph = p;
        m_lastBlockFormat = format;
        return m_lastBlockFormat;
    }

    const char *m_p;
    const char *m_end;
    QTextCursor m_cursor;

    GroupState m_state;
    std::vector<GroupState> m_stack;
    ParagraphState m_rootParagraph;    // the paragraph properties where the root group closed
    int m_skip = 0;            // characters still to skip after \u
    int m_codePage = 1252;
    int m_defaultFont = 0;

    QHash<int, FontEntry> m_fonts;
    std::optional<int> m_fontNumber;   // the font table entry being read
    std::optional<int> m_codePageFont; // the font m_fontCodePage was found for
    int m_fontCodePage = 0;
    int m_decodedCodePage = -1;        // the code page m_table or m_decoder decodes
    const std::array<char16_t, 256> *m_table = nullptr;
    CodePages::Decoder *m_decoder = nullptr;
    std::map<int, CodePages::Decoder> m_decoders;
    QByteArray m_bytes;                // bytes for m_decoder, not yet decoded

    bool m_atGroupStart = false;       // nothing but the brace has been read in this group
    bool m_starred = false;            // \* at the group's start, awaiting its word
    int m_footnotes = 0;               // automatic footnote numbers shown so far

    struct Numbering
    {
        NumberStyle style = NumberStyle::Decimal;
        int start = 1;
        bool continuation = false;
        std::optional<int> font;
        QString before;
        QString after;
    };
    Numbering m_numbering;             // the \pn group being read
    bool m_numberingAfter = false;     // its text goes after the number
    bool m_labelShown = false;         // the paragraph has its label
    bool m_numbered = false;           // the paragraph has a number from \pn
    bool m_numberedBefore = false;     // so had the paragraph before
    int m_lastNumber = 0;

    std::vector<char16_t> m_run;
    quint64 m_runKey = 0;
    QHash<quint64, QTextCharFormat> m_formats;
    std::optional<quint64> m_lastFormatKey;
    QTextCharFormat m_lastFormat;
    std::optional<ParagraphState> m_lastParagraph;
    QTextBlockFormat m_lastBlockFormat;
};

} // namespace

std::unique_ptr<QTextDocument> RtfReader::read(QByteArrayView rtf)
{
    FontFallback::install();
    auto doc = std::make_unique<QTextDocument>();
    doc->setUndoRedoEnabled(false);
    doc->setLayoutEnabled(false);
    Parser(rtf, doc.get()).run();
    doc->setLayoutEnabled(true);
    return doc;
}
