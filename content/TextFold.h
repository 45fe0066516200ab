// The folded form of a text that the concordance searches: one byte a character, letters
// lower-cased with ё as е, every other character a blank, digit or hyphen, and combining
// marks (stress marks) dropped, their places kept so that positions map back.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QStringView>

#include <vector>

namespace TextFold {

// Bytes of the folded text: 'a'..'z' for Latin letters, 0xE0..0xFF for а..я (ё is е),
// OtherLetter for any other letter; '0'..'9' for digits, '-' for hyphens, ' ' for the rest.
constexpr unsigned char OtherLetter = 0xC0;

inline bool isLetter(unsigned char c)
{
    return c >= 0xC0 || (c >= 'a' && c <= 'z');
}

// Whether the character is dropped from the folded text (a combining mark).
bool isDropped(QChar c);

// The folded byte of one character that is not dropped.
unsigned char foldChar(QChar c);

// Same letter ignoring case (ё and е the same), for the case-sensitive test: whether `c`
// has the case of `model` (both upper or both not).
inline bool sameCase(QChar c, QChar model)
{
    return c.isUpper() == model.isUpper();
}

// A folded text with the positions of the dropped marks.
struct Folded
{
    QByteArray bytes;
    // For each dropped mark, in order, the folded position it stood at (the number of
    // folded characters before it).
    std::vector<int> marks;
};

Folded fold(QStringView text);

// The original position of folded position `p`, given the marks of `fold`: marks standing
// at p or before come before it.
int toOriginal(const int *marks, int markCount, int p);

// UTF-8 of a folded word (letters only), for the stemmer.
QByteArray toUtf8(QByteArrayView folded);

}  // namespace TextFold
