// The PDF text writer and the TrueType subset it embeds (PdfTextWriter.h).
#include "PdfTextWriter.h"

#include <QDateTime>
#include <QHash>
#include <QRawFont>
#include <QSet>
#include <QVarLengthArray>

#include <algorithm>
#include <cmath>
#include <map>
#include <thread>

namespace {

// Turns laid-out glyph runs into a PDF 1.4 file whose text uses embedded TrueType subsets. Each
// run passes through addRun(), which gets its face from faceFor(), marks the glyphs used and
// appends text operators to the open page. finish() then pairs the used glyphs with the characters
// gathered by addText(), compresses the pages, subsets the faces and writes the objects and their
// offset table. Glyph indexes stay the font's own from the page content to the embedded subset.
// The byte helpers check no bounds, so their callers check table sizes first.
quint16 u16(const QByteArray &data, qsizetype at)
{
    return quint16((uchar(data[at]) << 8) | uchar(data[at + 1]));
}
// The same two bytes read as two's complement: FF FF gives -1, which is how a composite glyph's
// contour count shows.
qint16 s16(const QByteArray &data, qsizetype at)
{
    return qint16(u16(data, at));
}
quint32 u32(const QByteArray &data, qsizetype at)
{
    return (quint32(u16(data, at)) << 16) | u16(data, at + 2);
}
// Overwrites in place, so both bytes must already exist; append16() is the one that grows the
// data.
void put16(QByteArray &data, qsizetype at, quint16 value)
{
    data[at] = char(value >> 8);
    data[at + 1] = char(value);
}
void put32(QByteArray &data, qsizetype at, quint32 value)
{
    put16(data, at, quint16(value >> 16));
    put16(data, at + 2, quint16(value));
}
void append16(QByteArray &data, quint16 value)
{
    data.append(char(value >> 8));
    data.append(char(value));
}
void append32(QByteArray &data, quint32 value)
{
    append16(data, quint16(value >> 16));
    append16(data, quint16(value));
}
// The sum of the data's big-endian 32-bit words, modulo 2^32, as the TrueType format defines it. A
// short tail counts as if padded with zeros, so a table sums the same before and after its
// padding: 00 00 00 01 80 gives 0x80000001.
quint32 checksum(const QByteArray &data)
{
    quint32 sum = 0;
    const qsizetype whole = data.size() & ~qsizetype(3);
    for (qsizetype i = 0; i < whole; i += 4)
        sum += u32(data, i);
    quint32 last = 0;
    // The first leftover byte goes to the top eight bits, the next to the eight below.
    for (qsizetype i = whole; i < data.size(); ++i)
        last |= quint32(uchar(data[i])) << (24 - 8 * (i - whole));
    return sum + last;
}

// An integer's digits at `p`; returns the end.
char *formatInteger(char *p, long long value)
{
    if (value < 0) {
        *p++ = '-';
        value = -value;
    }
    // A 64-bit value has at most 19 digits.
    char digits[20];
    int n = 0;
    // Runs at least once, so that zero is written as "0".
    do {
        digits[n++] = char('0' + value % 10);
        value /= 10;
    } while (value > 0);
    while (n > 0)
        *p++ = digits[--n];
    return p;
}

// A number as PDF writes it, at `p`: at most three decimals, no trailing zeros (at most
// 24 characters); returns the end.
char *formatNumber(char *p, double value)
{
    // Rounding to thousandths comes before the sign is taken, so -0.0004 becomes "0" and not "-0".
    long long v = std::llround(value * 1000);
    if (v < 0) {
        *p++ = '-';
        v = -v;
    }
    p = formatInteger(p, v / 1000);
    if (int frac = int(v % 1000)) {
        *p++ = '.';
        // Stops once nothing is left, which drops trailing zeros but keeps leading ones: 50
        // thousandths give "05", so 1.05 is written "1.05".
        for (int unit = 100; frac > 0; unit /= 10) {
            *p++ = char('0' + frac / unit);
            frac %= unit;
        }
    }
    return p;
}

void appendNumber(QByteArray &out, double value)
{
    char text[32];
    out.append(text, formatNumber(text, value) - text);
}

// A 16-bit value as four hex digits at `p`; returns the end.
char *formatHex16(char *p, quint32 value)
{
    static const char hex[] = "0123456789ABCDEF";
    *p++ = hex[(value >> 12) & 15];
    *p++ = hex[(value >> 8) & 15];
    *p++ = hex[(value >> 4) & 15];
    *p++ = hex[value & 15];
    return p;
}

void appendHex16(QByteArray &out, quint32 value)
{
    char digits[4];
    out.append(digits, formatHex16(digits, value) - digits);
}

// A text string as PDF reads any text: UTF-16BE after its byte order mark, in hex.
QByteArray textString(const QString &text)
{
    // Works on UTF-16 units, so a surrogate pair comes out as its two units: "A" gives <FEFF0041>.
    QByteArray out = "<FEFF";
    for (const QChar c : text)
        appendHex16(out, c.unicode());
    return out + '>';
}

// A zlib stream (qCompress puts the data's length before it); the fastest level, since the
// text compresses well at any.
QByteArray deflated(const QByteArray &data)
{
    return qCompress(data, 1).mid(4);
}

// A name of letters, digits and hyphens only.
QByteArray fontName(const QRawFont &font)
{
    // The name is written after a slash without escaping, where a space or bracket would end it;
    // such characters are dropped, so "Noto Serif" in "Bold Italic" becomes NotoSerif-BoldItalic.
    QByteArray name;
    for (const QChar c : font.familyName() + u'-' + font.styleName())
        if ((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'-')
            name += char(c.unicode());
    return name.isEmpty() ? QByteArray("Font") : name;
}

}  // namespace

// Builds a smaller font with the same glyph count and numbering: a glyph left out keeps its place
// but has an empty outline and zero metrics. That is why page content can use the original
// indexes. `tables` gives a table by its four-character tag; a table that is missing though
// required, too short or inconsistent gives an empty result.
QByteArray PdfFont::subset(const std::function<QByteArray(const char *tag)> &tables, const std::vector<bool> &used)
{
    const QByteArray head = tables("head"), maxp = tables("maxp"), loca = tables("loca"), glyf = tables("glyf");
    if (head.size() < 54 || maxp.size() < 6 || glyf.isEmpty())
        return {};
    const int glyphs = u16(maxp, 4);
    const bool longOffsets = s16(head, 50) == 1;
    // The offset table has one entry more than there are glyphs, since glyph g runs from entry g
    // to entry g + 1: 10 glyphs need 11 entries, 22 bytes short or 44 long.
    if (glyphs == 0 || loca.size() < qsizetype(glyphs + 1) * (longOffsets ? 4 : 2))
        return {};
    // A short entry holds half the byte offset: 150 stands for byte 300.
    const auto offset = [&](int g) -> quint32 { return longOffsets ? u32(loca, 4 * g) : 2u * u16(loca, 2 * g); };
    // Checked for the whole font up front, because the reads and copies below rely on ascending
    // offsets that stay inside the glyph data.
    for (int g = 0; g < glyphs; ++g)
        if (offset(g) > offset(g + 1) || offset(g + 1) > quint32(glyf.size()))
            return {};

    // The glyphs kept: those used, glyph 0, and every part of a composite kept.
    std::vector<bool> kept(glyphs, false);
    std::vector<int> pending;
    // Marking a glyph before queueing it means each is queued at most once, so the walk ends even
    // if composites refer to one another.
    const auto keep = [&](int g) {
        if (g < glyphs && !kept[g]) {
            kept[g] = true;
            pending.push_back(g);
        }
    };
    keep(0);
    for (int g = 0; g < int(used.size()) && g < glyphs; ++g)
        if (used[g])
            keep(g);
    while (!pending.empty()) {
        const int g = pending.back();
        pending.pop_back();
        const qsizetype start = offset(g), end = offset(g + 1);
        // A glyph shorter than its ten-byte header, such as an empty space, has no parts, and
        // neither has one whose contour count is not negative.
        if (end - start < 10 || s16(glyf, start) >= 0)
            continue;
        // A composite: its parts, each with its flags, index, arguments and transform.
        qsizetype at = start + 10;
        for (;;) {
            // The flags and index must lie within the glyph before they are read; the arguments
            // and transform are skipped unread.
            if (at + 4 > end)
                return {};
            const quint16 flags = u16(glyf, at);
            const int part = u16(glyf, at + 2);
            if (part >= glyphs)
                return {};
            keep(part);
            // Arguments take four bytes as words, else two. The transform after them takes two
            // bytes for one scale, four for two scales or eight for a full matrix. Flags 0x0009
            // thus advance 4 + 4 + 2 = 10 bytes.
            at += 4 + ((flags & 0x0001) ? 4 : 2);
            if (flags & 0x0008)
                at += 2;
            else if (flags & 0x0040)
                at += 4;
            else if (flags & 0x0080)
                at += 8;
            // Bit 0x0020 says that another part follows.
            if (!(flags & 0x0020))
                break;
        }
    }

    QByteArray newGlyf, newLoca;
    const int align = longOffsets ? 4 : 2;
    for (int g = 0; g < glyphs; ++g) {
        // The offset is noted before the glyph's data is added. A glyph left out adds none, so its
        // entry equals the next one, which marks an empty outline.
        longOffsets ? append32(newLoca, quint32(newGlyf.size())) : append16(newLoca, quint16(newGlyf.size() / 2));
        if (kept[g]) {
            newGlyf += glyf.mid(offset(g), offset(g + 1) - offset(g));
            // Short offsets count in pairs of bytes, so each glyph must start on an even position.
            while (newGlyf.size() % align)
                newGlyf += '\0';
        }
        // A short entry reaches byte 131070 at most; beyond that the next append16() would cut the
        // offset off.
        if (!longOffsets && newGlyf.size() / 2 > 0xffff)
            return {};
    }
    // The extra entry, which gives the last glyph its end.
    longOffsets ? append32(newLoca, quint32(newGlyf.size())) : append16(newLoca, quint16(newGlyf.size() / 2));

    // The tables a PDF reader draws the glyphs with, in the order of their tags.
    std::map<QByteArray, QByteArray> out;
    out["glyf"] = newGlyf;
    out["loca"] = newLoca;
    QByteArray newHead = head;
    put32(newHead, 8, 0);  // the whole font's checksum, set below
    out["head"] = newHead;
    out["maxp"] = maxp;
    // The hinting programs stay, for a reader that draws with them; the metrics of the
    // glyphs left out are zero, which compresses to nothing.
    for (const char *tag : {"hhea", "hmtx", "cvt ", "fpgm", "prep"}) {
        const QByteArray table = tables(tag);
        if (!table.isEmpty())
            out[tag] = table;
    }
    // The hinting tables may be missing, but these two may not. Presence is tested first, since
    // operator[] would add an empty entry.
    if (!out.count("hhea") || !out.count("hmtx") || out["hhea"].size() < 36)
        return {};
    // A reference into the map, so the zeros below land in the table that gets written.
    QByteArray &metrics = out["hmtx"];
    // The first glyphs have an advance and a side bearing, four bytes together; the rest have just
    // the two-byte bearing. With 3 long entries and 5 glyphs the table needs 4 * 3 + 2 * 2 = 16
    // bytes.
    const int longMetrics = u16(out["hhea"], 34);
    if (longMetrics == 0 || longMetrics > glyphs || metrics.size() < 4 * longMetrics + 2 * (glyphs - longMetrics))
        return {};
    for (int g = 0; g < glyphs; ++g) {
        // Tests `kept` and not `used`, so the parts of composites keep their metrics too.
        if (kept[g])
            continue;
        // With 3 long entries, glyph 4 has its bearing at 12 + 2 * 1 = 14.
        const qsizetype at = g < longMetrics ? 4 * g : 4 * longMetrics + 2 * (g - longMetrics);
        put16(metrics, at, 0);
        if (g < longMetrics)
            put16(metrics, at + 2, 0);
    }

    // The header wants search values based on the largest power of two not above the table count:
    // 9 tables give power 8 and log2 3, so 128, 3 and 16 are written.
    const int count = int(out.size());
    int power = 1, log2 = 0;
    while (power * 2 <= count) {
        power *= 2;
        ++log2;
    }
    QByteArray font;
    append32(font, 0x00010000);
    append16(font, quint16(count));
    append16(font, quint16(power * 16));
    append16(font, quint16(log2));
    append16(font, quint16(count * 16 - power * 16));
    // Table data starts after the 12-byte header and a 16-byte directory entry per table: 9 tables
    // put it at byte 156.
    qsizetype at = 12 + 16 * count;
    qsizetype headAt = 0;
    for (const auto &[tag, data] : out) {
        // Tags go in unpadded, so each must be four bytes long, as "cvt " is with its space.
        font += tag;
        append32(font, checksum(data));
        append32(font, quint32(at));
        append32(font, quint32(data.size()));
        if (tag == "head")
            headAt = at;
        // The directory holds the true length, while the next table starts on a multiple of four:
        // 13 bytes take up 16.
        at += (data.size() + 3) & ~qsizetype(3);
    }
    // Must walk the map in the same order and pad the same way as the loop above, or the offsets
    // already written would be wrong.
    for (const auto &[tag, data] : out) {
        font += data;
        while (font.size() % 4)
            font += '\0';
    }
    // Makes the finished font sum to the constant the format prescribes. The field has to be zero
    // while the sum is taken, both here and for head's own directory entry.
    put32(font, headAt + 8, 0xB1B0AFBAu - checksum(font));
    return font;
}

// What is gathered between the constructor and finish(): the faces met so far, the characters of
// the text, the pages already closed and the one being filled.
struct PdfTextWriter::Private
{
    // A face embedded once, whatever the sizes it is set in.
    struct Face
    {
        // Kept because finish() still reads the font's tables and character map from it.
        QRawFont raw;
        QByteArray name;
        int unitsPerEm = 1000;
        int glyphs = 0;
        std::vector<double> widths;  // each glyph's advance in thousandths of the em
        // Indexed by glyph; set by addRun(), read by finish() for the widths, the character map
        // and the subset.
        std::vector<bool> used;
        double ascent = 0, descent = 0, capHeight = 0, italicAngle = 0;
        // Left, bottom, right and top in thousandths of the em, like the other measures except the
        // angle, which is in degrees.
        int box[4] = {0, 0, 0, 0};
        bool italic = false;
    };
    // A face's place here is also its number in the /F names already written to pages, so entries
    // must not be moved or removed.
    std::vector<Face> faces;
    QHash<QString, int> faceOf;  // a face's name to its place in `faces`, -1 if it cannot be embedded
    // The sizes last seen and their faces, so that a run's face is found without its name.
    std::vector<std::pair<QRawFont, int>> recent;

    QSizeF pageSize;   // points
    QPointF origin;    // the paint rectangle's top left corner, in points from the page's
    double scale = 1;  // points per unit of the text
    QString title, creator;
    QSet<char32_t> characters;
    // One flag per UTF-16 unit, for the characters that need no surrogates; `characters` holds
    // those that do.
    std::vector<bool> bmp = std::vector<bool>(0x10000, false);

    std::vector<QByteArray> pages;  // each page's content
    QByteArray content;
    bool pageOpen = false;
    int currentFace = -1;
    double currentSize = -1;

    int faceFor(const QRawFont &raw);
    void closePage();
};

// Gives the place of the font's face in `faces`, or -1 if it cannot be embedded. It tries the
// recent fonts, then the name, and reads the tables just for a name not met before.
int PdfTextWriter::Private::faceFor(const QRawFont &raw)
{
    for (const auto &[font, face] : recent)
        if (font == raw)
            return face;
    // The size is left out so that all sizes share one face; weight and style are in because an
    // engine-made bold or italic is refused while the plain face is not.
    const QString key = raw.familyName() + u'\n' + raw.styleName() + u'\n' + QString::number(raw.weight()) + u'\n'
                        + QString::number(int(raw.style()));
    auto found = faceOf.constFind(key);
    int face = -1;
    if (found != faceOf.constEnd()) {
        face = found.value();
    } else {
        Face f;
        f.raw = raw;
        const QByteArray head = raw.fontTable("head"), hhea = raw.fontTable("hhea"), hmtx = raw.fontTable("hmtx"),
                         maxp = raw.fontTable("maxp"), os2 = raw.fontTable("OS/2"), post = raw.fontTable("post");
        // A font without glyf and loca, such as one with CFF outlines, cannot go through
        // PdfFont::subset() and is refused here.
        bool sound = head.size() >= 54 && hhea.size() >= 36 && maxp.size() >= 6 && !raw.fontTable("glyf").isEmpty()
                     && !raw.fontTable("loca").isEmpty();
        if (sound) {
            f.unitsPerEm = u16(head, 18);
            f.glyphs = u16(maxp, 4);
            const int metrics = u16(hhea, 34);
            sound = f.unitsPerEm > 0 && metrics > 0 && hmtx.size() >= 4 * metrics;
            // A bold or italic the face has not drawn is made by the font engine, which
            // this writer cannot do as it does.
            const quint16 macStyle = u16(head, 44);
            // Without an OS/2 table the weight counts as 400, and then just the head table's bold
            // bit can make the face bold.
            const int weightClass = os2.size() >= 6 ? u16(os2, 4) : 400;
            const quint16 selection = os2.size() >= 64 ? u16(os2, 62) : 0;
            const bool faceBold = (macStyle & 1) || weightClass >= 600;
            // Bit 1 of the head style is italic; in the OS/2 selection, bit 0 is italic and bit 9
            // oblique.
            f.italic = (macStyle & 2) || (selection & 0x0201);
            if (raw.weight() >= QFont::Bold && !faceBold)
                sound = false;
            if (raw.style() != QFont::StyleNormal && !f.italic)
                sound = false;
            if (sound) {
                const double em = f.unitsPerEm;
                f.widths.resize(f.glyphs);
                // Rounded to three decimals, as appendNumber() writes them, so that addRun() moves
                // its pen by the widths the reader gets: 1229 units of 2048 give 600.098. Glyphs
                // past the last full metric share its advance.
                for (int g = 0; g < f.glyphs; ++g)
                    f.widths[g] = std::round(u16(hmtx, 4 * std::min(g, metrics - 1)) * 1000000.0 / em) / 1000;
                f.used.assign(f.glyphs, false);
                f.used[0] = true;
                f.ascent = s16(hhea, 4) * 1000 / em;
                f.descent = s16(hhea, 6) * 1000 / em;
                // The cap height exists from version 2 of the OS/2 table; otherwise the ascent
                // stands in.
                f.capHeight = os2.size() >= 90 && u16(os2, 0) >= 2 ? s16(os2, 88) * 1000 / em : f.ascent;
                // A 16.16 fixed-point number of degrees: 0xFFF40000 is -12.
                f.italicAngle = post.size() >= 8 ? qint32(u32(post, 4)) / 65536.0 : 0;
                for (int i = 0; i < 4; ++i)
                    f.box[i] = int(std::lround(s16(head, 36 + 2 * i) * 1000 / em));
                static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
                // A PDF subset's name starts with six capitals and a plus. They are the face's
                // place in base 26, so they differ between faces: place 27 gives AAAABB.
                QByteArray tag(6, 'A');
                for (int n = int(faces.size()), i = 5; i >= 0; --i, n /= 26)
                    tag[i] = letters[n % 26];
                f.name = tag + '+' + fontName(raw);
            }
        }
        if (sound) {
            face = int(faces.size());
            faces.push_back(std::move(f));
        }
        // A refusal is stored as well, so the tables are not read again for it.
        faceOf.insert(key, face);
    }
    // Holds at most eight fonts, the oldest leaving first. A font found by name is added too, so a
    // new size of a known face is quick the next time.
    if (recent.size() >= 8)
        recent.erase(recent.begin());
    recent.emplace_back(raw, face);
    return face;
}

// Ends the page's text object and moves its content to `pages`. Does nothing when no page is open,
// which lets the constructor go through newPage().
void PdfTextWriter::Private::closePage()
{
    if (!pageOpen)
        return;
    content += "ET\n";
    pages.push_back(std::move(content));
    content = QByteArray();
    pageOpen = false;
}

// Sets the scale and opens the first page, so addRun() has a page to write to from the start. At a
// resolution of 1200 one unit is 72 / 1200 = 0.06 points.
PdfTextWriter::PdfTextWriter(const QPageLayout &layout, int resolution) : d(std::make_unique<Private>())
{
    // As Qt's PDF engine places them: the page in whole points, the paint rectangle's
    // corner on a whole pixel.
    d->scale = 72.0 / resolution;
    d->pageSize = layout.fullRectPoints().size();
    d->origin = QPointF(layout.paintRectPixels(resolution).topLeft()) * d->scale;
    newPage();
}

PdfTextWriter::~PdfTextWriter() = default;

// Goes into the file as a literal string in parentheses without escaping, so it must hold no
// unbalanced parenthesis or backslash.
QByteArray PdfTextWriter::producer()
{
    return QByteArrayLiteral("Tarvel PDF text writer");
}

void PdfTextWriter::setTitle(const QString &title)
{
    d->title = title;
}

void PdfTextWriter::setCreator(const QString &creator)
{
    d->creator = creator;
}

// Gathers the characters that finish() may match to glyphs. The text of every run must be added
// before finish(), in any order relative to the runs, because a used glyph without a character
// makes finish() fail.
void PdfTextWriter::addText(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            d->characters.insert(QChar::surrogateToUcs4(c, text[i + 1]));
            ++i;
        } else {
            d->bmp[c.unicode()] = true;
        }
    }
}

void PdfTextWriter::newPage()
{
    d->closePage();
    d->content = "BT\n";
    d->pageOpen = true;
    // A font set in one page's content does not carry over to the next, so the first run of a page
    // must set it again.
    d->currentFace = -1;
}

// Adds a run's glyphs at their positions plus `offset`, both in units of the text. False means the
// run cannot be written as it should look; none of its glyphs are on the page then, since the
// buffer is added at the very end.
bool PdfTextWriter::addRun(const QGlyphRun &run, QPointF offset)
{
    if (run.flags() & (QGlyphRun::Underline | QGlyphRun::Overline | QGlyphRun::StrikeOut | QGlyphRun::RightToLeft))
        return false;
    const QList<quint32> glyphs = run.glyphIndexes();
    if (glyphs.isEmpty())
        return true;
    const QList<QPointF> positions = run.positions();
    const QRawFont raw = run.rawFont();
    const int index = d->faceFor(raw);
    if (index < 0 || positions.size() != glyphs.size())
        return false;
    Private::Face &face = d->faces[index];
    QByteArray &out = d->content;
    const double pixels = raw.pixelSize();
    if (pixels <= 0)
        return false;
    // The font is set again just when the face or size changes. A pixel size of 200 at scale 0.06
    // is written as 12 points.
    if (index != d->currentFace || pixels != d->currentSize) {
        out += "/F";
        out += QByteArray::number(index);
        out += ' ';
        appendNumber(out, pixels * d->scale);
        out += " Tf\n";
        d->currentFace = index;
        d->currentSize = pixels;
    }
    // The pen where the font's own advance puts it; a glyph elsewhere (kerning, a
    // justified space) is moved there by an adjustment in thousandths of the em. The run
    // is put together in a buffer of its own and added to the page at once.
    QVarLengthArray<char, 4096> buffer;
    double pen = 0, baseline = 0;
    bool open = false;
    for (qsizetype i = 0; i < glyphs.size(); ++i) {
        const quint32 g = glyphs[i];
        // Glyph 0 stands for a character the font lacks, so the run is refused. Valid indexes fit
        // four hex digits, as the glyph count is itself a 16-bit number.
        if (g == 0 || g >= quint32(face.glyphs))
            return false;
        face.used[g] = true;
        const QPointF p = positions[i] + offset;
        // Room for the longest a glyph writes: the start of a text object or an adjustment.
        char text[96];
        char *end = text;
        // Adjustments move the pen along the line alone, so a glyph on another baseline needs a
        // text matrix of its own.
        if (!open || std::abs(p.y() - baseline) > 1e-3) {
            if (open)
                end = std::copy_n(">] TJ\n", 6, end);
            end = std::copy_n("1 0 0 1 ", 8, end);
            end = formatNumber(end, d->origin.x() + p.x() * d->scale);
            *end++ = ' ';
            // PDF measures up from the bottom of the page: with a height of 842, an origin of 36
            // and y of 1000 at scale 0.06, this is 842 - 36 - 60 = 746.
            end = formatNumber(end, d->pageSize.height() - d->origin.y() - p.y() * d->scale);
            end = std::copy_n(" Tm [<", 6, end);
            open = true;
            baseline = p.y();
            pen = p.x();
        } else {
            // A positive number in a TJ array moves the pen back. With size 200, the pen at 110
            // and the glyph at 108, the adjustment is 2 * 1000 / 200 = 10.
            const long long adjust = std::llround((pen - p.x()) * 1000 / pixels);
            if (adjust != 0) {
                *end++ = '>';
                end = formatInteger(end, adjust);
                *end++ = '<';
                // The pen follows the rounded adjustment, as the reader's will, so rounding errors
                // do not add up along the line.
                pen -= double(adjust) * pixels / 1000;
            }
        }
        end = formatHex16(end, g);
        buffer.append(text, end - text);
        pen += face.widths[g] * pixels / 1000;
    }
    buffer.append(">] TJ\n", 6);
    out.append(buffer.constData(), buffer.size());
    return true;
}

// Writes the whole file, or returns an empty array if a used glyph has no character or a face
// cannot be subset. Call it once, after the last run and text: it closes the page and replaces the
// pages' content with compressed data.
QByteArray PdfTextWriter::finish()
{
    d->closePage();

    // Each face's glyphs back to the characters they stand for: the smallest character
    // of the text's that the face sets with the glyph.
    std::vector<char32_t> chars;
    // Lone surrogates are skipped. This list followed by the sorted larger characters is
    // ascending, which the choice of the smallest character below depends on.
    for (char32_t c = 0; c < 0x10000; ++c)
        if (d->bmp[c] && !QChar::isSurrogate(c))
            chars.push_back(c);
    std::vector<char32_t> others(d->characters.begin(), d->characters.end());
    std::sort(others.begin(), others.end());
    chars.insert(chars.end(), others.begin(), others.end());
    std::vector<std::map<quint32, char32_t>> unicode(d->faces.size());
    for (size_t f = 0; f < d->faces.size(); ++f) {
        const Private::Face &face = d->faces[f];
        for (const char32_t c : chars) {
            QChar units[2];
            int n = 0;
            if (QChar::requiresSurrogates(c)) {
                units[0] = QChar(QChar::highSurrogate(c));
                units[1] = QChar(QChar::lowSurrogate(c));
                n = 2;
            } else {
                units[0] = QChar(char16_t(c));
                n = 1;
            }
            quint32 glyph[2] = {0, 0};
            // Passes in the room for glyphs and gets back their number; a character that takes
            // more than one glyph is skipped.
            int count = 2;
            if (!face.raw.glyphIndexesForChars(units, n, glyph, &count) || count != 1)
                continue;
            // emplace() keeps an entry already there, so if a space and a no-break space share a
            // glyph, the space, U+0020, wins.
            if (glyph[0] != 0 && glyph[0] < quint32(face.glyphs) && face.used[glyph[0]])
                unicode[f].emplace(glyph[0], c);
        }
        // A glyph that no single character maps to, such as a ligature made in shaping, ends the
        // writing here rather than leave text that cannot be copied.
        for (int g = 1; g < face.glyphs; ++g)
            if (face.used[g] && !unicode[f].count(quint32(g)))
                return {};
    }

    // The pages compressed on a few threads at once: compressing is most of what is left
    // to do once the text is set, and each page is a stream of its own.
    const size_t threads = std::clamp<size_t>(std::thread::hardware_concurrency(), 1, 4);
    std::vector<std::thread> workers;
    // Thread t takes every `threads`-th page from t on, and this thread starts from 0: with 4
    // threads and 10 pages, thread 1 takes 1, 5 and 9. No page is shared, so no lock is needed, as
    // long as `pages` keeps its size.
    for (size_t t = 1; t < threads; ++t)
        workers.emplace_back([this, t, threads] {
            for (size_t i = t; i < d->pages.size(); i += threads)
                d->pages[i] = deflated(d->pages[i]);
        });
    for (size_t i = 0; i < d->pages.size(); i += threads)
        d->pages[i] = deflated(d->pages[i]);
    // The pages are read below, so all the workers must be done first.
    for (std::thread &worker : workers)
        worker.join();

    QByteArray out = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
    // Entry 0 is the table's free entry, so an object's number is its index here and numbering
    // starts at 1.
    std::vector<qsizetype> offsets(1, 0);
    // Hands out a number before the object is written, so that others can refer to it ahead of
    // time.
    const auto reserve = [&offsets] {
        offsets.push_back(0);
        return int(offsets.size() - 1);
    };
    // Notes where the object starts, before its first byte. Each reserved number must come through
    // here, or its offset stays 0.
    const auto begin = [&](int object) {
        offsets[object] = out.size();
        out += QByteArray::number(object) + " 0 obj\n";
    };
    // `data` must be compressed already, since the length counts its bytes; `extra` adds entries
    // to the dictionary.
    const auto stream = [&](int object, const QByteArray &data, const QByteArray &extra = {}) {
        begin(object);
        out += "<< /Length " + QByteArray::number(data.size()) + " /Filter /FlateDecode" + extra + " >>\nstream\n";
        out += data;
        out += "\nendstream\nendobj\n";
    };
    const int catalog = reserve(), pageTree = reserve(), info = reserve(), resources = reserve();

    std::vector<int> fontObjects;
    for (size_t f = 0; f < d->faces.size(); ++f) {
        Private::Face &face = d->faces[f];
        const QByteArray program = PdfFont::subset([&face](const char *tag) { return face.raw.fontTable(tag); },
                                                   face.used);
        if (program.isEmpty())
            return {};
        const int type0 = reserve(), cid = reserve(), descriptor = reserve(), file = reserve(), toUnicode = reserve();
        fontObjects.push_back(type0);
        begin(type0);
        out += "<< /Type /Font /Subtype /Type0 /BaseFont /" + face.name + " /Encoding /Identity-H /DescendantFonts ["
               + QByteArray::number(cid) + " 0 R] /ToUnicode " + QByteArray::number(toUnicode) + " 0 R >>\nendobj\n";

        begin(cid);
        out += "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /" + face.name
               + " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> /FontDescriptor "
               + QByteArray::number(descriptor) + " 0 R /CIDToGIDMap /Identity /W [";
        // Neighbouring used glyphs share one array after the first one's index: glyphs 3, 4 and 7
        // of widths 500, 600 and 250 give "3 [500 600] 7 [250]".
        for (int g = 0; g < face.glyphs;) {
            if (!face.used[g]) {
                ++g;
                continue;
            }
            out += QByteArray::number(g) + " [";
            for (bool first = true; g < face.glyphs && face.used[g]; ++g, first = false) {
                if (!first)
                    out += ' ';
                appendNumber(out, face.widths[g]);
            }
            out += "] ";
        }
        out += "] >>\nendobj\n";

        begin(descriptor);
        // 4 marks a symbolic font, and 64 more an italic one.
        out += "<< /Type /FontDescriptor /FontName /" + face.name + " /Flags " + QByteArray(face.italic ? "68" : "4")
               + " /FontBBox [";
        for (int i = 0; i < 4; ++i)
            out += QByteArray::number(face.box[i]) + (i < 3 ? " " : "");
        out += "] /ItalicAngle ";
        appendNumber(out, face.italicAngle);
        out += " /Ascent ";
        appendNumber(out, face.ascent);
        out += " /Descent ";
        appendNumber(out, face.descent);
        out += " /CapHeight ";
        appendNumber(out, face.capHeight);
        out += " /StemV 80 /FontFile2 " + QByteArray::number(file) + " 0 R >>\nendobj\n";

        // /Length1 is the font's length before compression.
        stream(file, deflated(program), " /Length1 " + QByteArray::number(program.size()));

        // The map from glyph codes back to text, which a reader uses to search and copy.
        QByteArray cmap = "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                          "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
                          "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
                          "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
        const auto &map = unicode[f];
        for (auto it = map.begin(); it != map.end();) {
            // A block may hold at most 100 entries: 250 glyphs are written as 100, 100 and 50.
            const int n = int(std::min<size_t>(100, size_t(std::distance(it, map.end()))));
            cmap += QByteArray::number(n) + " beginbfchar\n";
            for (int i = 0; i < n; ++i, ++it) {
                cmap += '<';
                appendHex16(cmap, it->first);
                cmap += "> <";
                // Targets are UTF-16, so U+1F600 is written as D83DDE00.
                if (QChar::requiresSurrogates(it->second)) {
                    appendHex16(cmap, QChar::highSurrogate(it->second));
                    appendHex16(cmap, QChar::lowSurrogate(it->second));
                } else {
                    appendHex16(cmap, it->second);
                }
                cmap += ">\n";
            }
            cmap += "endbfchar\n";
        }
        cmap += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
        stream(toUnicode, deflated(cmap));
    }

    begin(resources);
    out += "<< /Font <<";
    // Numbered as in `faces`, to match the /F names addRun() wrote.
    for (size_t f = 0; f < fontObjects.size(); ++f)
        out += " /F" + QByteArray::number(qulonglong(f)) + ' ' + QByteArray::number(fontObjects[f]) + " 0 R";
    out += " >> /ProcSet [/PDF /Text] >>\nendobj\n";

    QByteArray box = "[0 0 ";
    appendNumber(box, d->pageSize.width());
    box += ' ';
    appendNumber(box, d->pageSize.height());
    box += ']';
    std::vector<int> pageObjects;
    for (const QByteArray &page : d->pages) {
        const int object = reserve(), contents = reserve();
        pageObjects.push_back(object);
        begin(object);
        out += "<< /Type /Page /Parent " + QByteArray::number(pageTree) + " 0 R /MediaBox " + box + " /Resources "
               + QByteArray::number(resources) + " 0 R /Contents " + QByteArray::number(contents) + " 0 R >>\nendobj\n";
        stream(contents, page);
    }
    // Comes after the pages because it lists their numbers, while they could already name it by
    // its reserved one.
    begin(pageTree);
    out += "<< /Type /Pages /Kids [";
    for (size_t i = 0; i < pageObjects.size(); ++i)
        out += QByteArray::number(pageObjects[i]) + (i + 1 < pageObjects.size() ? " 0 R " : " 0 R");
    out += "] /Count " + QByteArray::number(qulonglong(pageObjects.size())) + " >>\nendobj\n";
    begin(catalog);
    out += "<< /Type /Catalog /Pages " + QByteArray::number(pageTree) + " 0 R >>\nendobj\n";
    begin(info);
    out += "<< /Title " + textString(d->title) + " /Creator " + textString(d->creator) + " /Producer (" + producer()
           + ") /CreationDate (D:"
           + QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1() + "Z) >>\nendobj\n";

    const qsizetype xref = out.size();
    out += "xref\n0 " + QByteArray::number(qulonglong(offsets.size())) + "\n0000000000 65535 f \n";
    // Each entry must be exactly 20 bytes: ten digits of offset, then ten more characters
    // including the space before the line end.
    for (size_t i = 1; i < offsets.size(); ++i)
        out += QByteArray::number(offsets[i]).rightJustified(10, '0') + " 00000 n \n";
    out += "trailer\n<< /Size " + QByteArray::number(qulonglong(offsets.size())) + " /Root "
           + QByteArray::number(catalog) + " 0 R /Info " + QByteArray::number(info) + " 0 R >>\nstartxref\n"
           + QByteArray::number(xref) + "\n%%EOF\n";
    return out;
}
