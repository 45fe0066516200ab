// CodePages: how the bytes of an RTF document become characters. Windows-1251 and
// Windows-1252 have tables of their own (the generator writes 1251 through it, and the
// reader takes both byte by byte); every other code page is decoded by the system's
// converters: Qt's (ICU) on Linux, MultiByteToWideChar on Windows.
#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringDecoder>

#include <array>

namespace CodePages {
// The 256 characters of Windows-1251 or Windows-1252 by byte value, or null for any other
// code page.
const std::array<char16_t, 256> *table(int codePage);

// Latin-1: every byte is the character of the same number.
const std::array<char16_t, 256> &latin1();

// A stateless decoder for a Windows, Mac or DOS code page (double-byte ones included): each
// call decodes whole characters only, an incomplete one at the end reading as a
// replacement character.
class Decoder
{
public:
    explicit Decoder(int codePage);
    // False when the system knows no converter for the code page.
    bool isValid() const;
    QString decode(QByteArrayView bytes);

private:
#ifdef Q_OS_WIN
    unsigned m_codePage = 0;
    bool m_valid = false;
    bool m_doubleByte = false;  // lead and trail bytes
#else
    QStringDecoder m_decoder;
#endif
};

// The decoder of a code page; an invalid one when the system has no converter for it.
Decoder decoder(int codePage);

// The byte of c in the code page, or 0 when the code page has no such character (NUL
// itself has no byte either: it never belongs to a text). Only 1251 and 1252 have bytes.
unsigned char byteFor(int codePage, char32_t c);

// The code page an RTF \fcharset stands for, or 0 when the font follows the document's
// own code page (ANSI, default and symbol character sets, unknown values).
int forCharset(int charset);

// Whether an RTF \fcharset names a symbol font, whose bytes are glyph numbers.
constexpr bool isSymbolCharset(int charset) { return charset == 2; }
} // namespace CodePages
