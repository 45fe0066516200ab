// CodePages: byte-to-character tables for the single-byte code pages an RTF document names.
#pragma once

#include <array>

namespace CodePages {
// The 256 characters of a Windows code page by byte value; 1251 and 1252 are exact,
// any other code page reads as Latin-1.
const std::array<char16_t, 256> &table(int codePage);

// The byte of c in the code page, or 0 when the code page has no such character (NUL
// itself has no byte either: it never belongs to a text).
unsigned char byteFor(int codePage, char32_t c);

// The code page an RTF \fcharset stands for, or 0 when the font follows the document's
// own code page (ANSI and default character sets, unknown values).
int forCharset(int charset);
} // namespace CodePages
