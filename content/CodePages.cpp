// Code pages of RTF documents: the upper halves of Windows-1251 and Windows-1252, the names
// under which Qt's converters know the others, and how an RTF font character set selects
// a code page.
#include "CodePages.h"

#include <QByteArray>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace {
// Bytes 0x80 to 0xFF; a byte with no character in the code page reads as U+FFFD.
constexpr char16_t Cp1251High[128] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0xFFFD, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F,
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
};

// Only 0x80 to 0x9F differ from Latin-1; from 0xA0 up each byte is the character of its own
// number.
constexpr char16_t Cp1252High[128] = {
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD,
    0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178,
    0x00A0, 0x00A1, 0x00A2, 0x00A3, 0x00A4, 0x00A5, 0x00A6, 0x00A7,
    0x00A8, 0x00A9, 0x00AA, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x00AF,
    0x00B0, 0x00B1, 0x00B2, 0x00B3, 0x00B4, 0x00B5, 0x00B6, 0x00B7,
    0x00B8, 0x00B9, 0x00BA, 0x00BB, 0x00BC, 0x00BD, 0x00BE, 0x00BF,
    0x00C0, 0x00C1, 0x00C2, 0x00C3, 0x00C4, 0x00C5, 0x00C6, 0x00C7,
    0x00C8, 0x00C9, 0x00CA, 0x00CB, 0x00CC, 0x00CD, 0x00CE, 0x00CF,
    0x00D0, 0x00D1, 0x00D2, 0x00D3, 0x00D4, 0x00D5, 0x00D6, 0x00D7,
    0x00D8, 0x00D9, 0x00DA, 0x00DB, 0x00DC, 0x00DD, 0x00DE, 0x00DF,
    0x00E0, 0x00E1, 0x00E2, 0x00E3, 0x00E4, 0x00E5, 0x00E6, 0x00E7,
    0x00E8, 0x00E9, 0x00EA, 0x00EB, 0x00EC, 0x00ED, 0x00EE, 0x00EF,
    0x00F0, 0x00F1, 0x00F2, 0x00F3, 0x00F4, 0x00F5, 0x00F6, 0x00F7,
    0x00F8, 0x00F9, 0x00FA, 0x00FB, 0x00FC, 0x00FD, 0x00FE, 0x00FF,
};

// Joins ASCII with an upper half, which must have 128 entries; null stands for Latin-1, where each
// byte keeps its number. Byte 0xC0 is high[0x40]: U+0410 with the 1251 half, U+00C0 with null.
constexpr std::array<char16_t, 256> makeTable(const char16_t *high)
{
    std::array<char16_t, 256> table{};
    for (int i = 0; i < 128; ++i)
        table[i] = char16_t(i);
    for (int i = 0; i < 128; ++i)
        table[128 + i] = high ? high[i] : char16_t(128 + i);
    return table;
}

// Built at compile time and never changed, so the pointers and references handed out below stay
// valid for the whole run.
constexpr std::array<char16_t, 256> Cp1251Table = makeTable(Cp1251High);
constexpr std::array<char16_t, 256> Cp1252Table = makeTable(Cp1252High);
constexpr std::array<char16_t, 256> Latin1Table = makeTable(nullptr);
} // namespace

// Null is an ordinary answer here: it tells the caller that the code page has no byte-by-byte
// table and that its text has to go through a Decoder.
const std::array<char16_t, 256> *CodePages::table(int codePage)
{
    switch (codePage) {
    case 1251:
        return &Cp1251Table;
    case 1252:
        return &Cp1252Table;
    default:
        return nullptr;
    }
}

const std::array<char16_t, 256> &CodePages::latin1()
{
    return Latin1Table;
}

#ifdef Q_OS_WIN
// Windows knows its code pages by number: MultiByteToWideChar does the work, ICU being
// absent there.
CodePages::Decoder::Decoder(int codePage)
    : m_codePage(unsigned(codePage)), m_valid(codePage > 0 && IsValidCodePage(m_codePage))
{
    // MaxCharSize is 2 for the double-byte code pages only. UTF-8 has a larger one, so decode()
    // does not look for lead bytes in it.
    CPINFO info{};
    m_doubleByte = m_valid && GetCPInfo(m_codePage, &info) && info.MaxCharSize == 2;
}

bool CodePages::Decoder::isValid() const
{
    return m_valid;
}

QString CodePages::Decoder::decode(QByteArrayView bytes)
{
    if (!m_valid || bytes.isEmpty())
        return {};
    // MultiByteToWideChar counts in int.
    int size = int(bytes.size());
    // A lead byte without its trail byte is dropped, as Qt's converters do elsewhere;
    // MultiByteToWideChar would make the code page's default character of it.
    if (m_doubleByte) {
        // The walk has to start at the first byte, since a trail byte may have a value that is
        // also a lead byte. In code page 932 the bytes 0x41 0x81 take i to 1 and then to 3, past
        // the size of 2, so the last byte is cut off.
        int i = 0;
        while (i < size)
            i += IsDBCSLeadByteEx(m_codePage, BYTE(bytes[i])) ? 2 : 1;
        if (i > size)
            --size;
        // A lone lead byte leaves nothing to convert, and a size of 0 would make the call below
        // fail.
        if (size == 0)
            return {};
    }
    // The first call, without a buffer, only asks for the length. As the size is passed
    // explicitly, no terminating NUL is expected or counted.
    const int length = MultiByteToWideChar(m_codePage, 0, bytes.data(), size, nullptr, 0);
    // When the conversion fails, each byte becomes one replacement character, so the text keeps a
    // visible trace of its length.
    if (length <= 0)
        return QString(qsizetype(size), QChar::ReplacementCharacter);
    QString text(length, Qt::Uninitialized);
    // wchar_t has 16 bits on Windows, as QChar has, so the text is written straight into the
    // string's own buffer of exactly `length` units.
    MultiByteToWideChar(m_codePage, 0, bytes.data(), size, reinterpret_cast<wchar_t *>(text.data()), length);
    return text;
}

CodePages::Decoder CodePages::decoder(int codePage)
{
    return Decoder(codePage);
}
#else
namespace {
// Turns the code page number into a converter name. A name the converters do not know gives an
// invalid decoder, which isValid() reports; nothing is thrown.
QStringDecoder qtDecoder(int codePage)
{
    QByteArray name;
    switch (codePage) {
    case 10000: name = "macintosh"; break;
    case 10001: name = "Shift_JIS"; break;   // Mac Japanese is Shift_JIS with a few more marks
    case 10002: name = "Big5"; break;
    case 10003: name = "EUC-KR"; break;
    case 10006: name = "x-mac-greek"; break;
    case 10007: name = "x-mac-cyrillic"; break;
    case 10008: name = "GB2312"; break;
    case 10029: name = "x-mac-centraleurroman"; break;
    case 10081: name = "x-mac-turkish"; break;
    case 437:
    case 850:
    case 852:
    case 855:
    case 857:
    case 860:
    case 861:
    case 862:
    case 863:
    case 865:
    case 866:
    case 869:
        // For example 866 becomes "IBM866".
        name = "IBM" + QByteArray::number(codePage);
        break;
    case 20127: name = "US-ASCII"; break;
    case 65001: name = "UTF-8"; break;
    default:
        // The ISO numbers run in step with the parts of the standard: 28595 - 28590 gives
        // "ISO-8859-5".
        if (codePage >= 28591 && codePage <= 28606)
            name = "ISO-8859-" + QByteArray::number(codePage - 28590);
        else
            name = "windows-" + QByteArray::number(codePage);
        break;
    }
    // Stateless, so that an incomplete character at the end of one call is not joined to the bytes
    // of the next.
    return QStringDecoder(name.constData(), QStringConverter::Flag::Stateless);
}
} // namespace

CodePages::Decoder::Decoder(int codePage) : m_decoder(qtDecoder(codePage)) {}

bool CodePages::Decoder::isValid() const
{
    return m_decoder.isValid();
}

QString CodePages::Decoder::decode(QByteArrayView bytes)
{
    // Qt's decode() returns a proxy; its conversion to the QString returned here does the
    // decoding.
    return m_decoder.decode(bytes);
}

CodePages::Decoder CodePages::decoder(int codePage)
{
    return Decoder(codePage);
}
#endif

unsigned char CodePages::byteFor(int codePage, char32_t c)
{
    // The tables hold 16-bit characters, so nothing above U+FFFF can be found in them.
    if (c == 0 || c > 0xFFFF)
        return 0;
    // Answered before the table is looked up, so ASCII gets its byte whatever the code page
    // number.
    if (c < 0x80)
        return static_cast<unsigned char>(c);  // ASCII is the same in every table
    const std::array<char16_t, 256> *characters = table(codePage);
    if (!characters)
        return 0;
    // A linear search of the upper half: U+0416 in 1251 is found at byte 0xC6. The lowest matching
    // byte wins.
    for (int byte = 0x80; byte < 256; ++byte) {
        if ((*characters)[byte] == c)
            return static_cast<unsigned char>(byte);
    }
    return 0;
}

// The result decides how a font's bytes are read: 204 gives 1251, which has a table, while 128
// gives 932, for which table() returns null and a Decoder is needed.
int CodePages::forCharset(int charset)
{
    switch (charset) {
    case 0:    // ANSI: the document's own code page
    case 1:    // default
        return 0;
    // The 0 is the same as for ANSI, so a caller has to ask isSymbolCharset() to tell a symbol
    // font apart.
    case 2:    // symbol: glyph numbers, not characters
        return 0;
    // Character sets 77 to 89 are the Mac ones; their code pages do not follow the same order, so
    // each is listed.
    case 77:   return 10000;
    case 78:   return 10001;
    case 79:   return 10003;
    case 80:   return 10008;
    case 81:   return 10002;
    case 83:   return 10005;
    case 84:   return 10004;
    case 85:   return 10006;
    case 86:   return 10081;
    case 87:   return 10021;
    case 88:   return 10029;
    case 89:   return 10007;
    case 128:  return 932;
    case 129:  return 949;
    case 134:  return 936;
    case 136:  return 950;
    case 161:  return 1253;
    case 162:  return 1254;
    case 163:  return 1258;
    case 177:  return 1255;
    case 178:  return 1256;
    case 186:  return 1257;
    case 204:  return 1251;
    case 222:  return 874;
    case 238:  return 1250;
    case 254:  return 437;
    case 255:  return 437;
    // An unknown character set is no error: the font falls back to the document's code page.
    default:   return 0;
    }
}
