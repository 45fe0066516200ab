// Folding a text for the concordance and mapping folded positions back.
#include "TextFold.h"

#include <QString>

#include <algorithm>

bool TextFold::isDropped(QChar c)
{
    // A stress mark such as U+0301 is a non-spacing mark; letters, digits and blanks fall in other
    // categories and stay.
    const QChar::Category category = c.category();
    return category == QChar::Mark_NonSpacing || category == QChar::Mark_Enclosing
           || category == QChar::Mark_SpacingCombining;
}

unsigned char TextFold::foldChar(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 0x80) {
        if (u >= 'a' && u <= 'z')
            return static_cast<unsigned char>(u);
        if (u >= 'A' && u <= 'Z')
            return static_cast<unsigned char>(u - 'A' + 'a');
        if (u >= '0' && u <= '9')
            return static_cast<unsigned char>(u);
        return u == '-' ? '-' : ' ';
    }
    // The alphabet is one unbroken run here, so an offset is enough: я, U+044F, becomes 0xE0 +
    // 0x1F = 0xFF. Ё and ё lie outside both runs and need their own case below.
    if (u >= 0x0430 && u <= 0x044F)
        return static_cast<unsigned char>(0xE0 + (u - 0x0430));
    if (u >= 0x0410 && u <= 0x042F)
        return static_cast<unsigned char>(0xE0 + (u - 0x0410));
    if (u == 0x0451 || u == 0x0401)
        return 0xE5;  // ё, Ё as е
    // The hyphen and the non-breaking hyphen join the parts of a word as '-' does.
    if (u == 0x2010 || u == 0x2011)
        return '-';
    if (c.isLetter())
        return OtherLetter;
    if (c.isDigit())
        return '0';
    return ' ';
}

TextFold::Folded TextFold::fold(QStringView text)
{
    Folded folded;
    // One byte a UTF-16 unit is the most the loop can write; truncate() cuts off what the dropped
    // marks left over.
    folded.bytes.resize(text.size());
    char *out = folded.bytes.data();
    int n = 0;
    for (const QChar c : text) {
        // No combining mark lies below U+0300, so the comparison spares most characters the
        // category look-up.
        if (c.unicode() >= 0x0300 && isDropped(c)) {
            // n is not advanced, so the mark gets the position of the next kept character: "а",
            // U+0301, "б" gives two bytes and marks {1}.
            folded.marks.push_back(n);
            continue;
        }
        out[n++] = static_cast<char>(foldChar(c));
    }
    folded.bytes.truncate(n);
    return folded;
}

int TextFold::toOriginal(const int *marks, int markCount, int p)
{
    // Counts the marks recorded at p or before, which needs them ascending, as fold() leaves them.
    // With marks {1}, position 0 stays 0 and position 1 becomes 2.
    return p + int(std::upper_bound(marks, marks + markCount, p) - marks);
}

QByteArray TextFold::toUtf8(QByteArrayView folded)
{
    QString word;
    word.reserve(folded.size());
    for (const char b : folded) {
        const auto c = static_cast<unsigned char>(b);
        // Undoes foldChar() for Cyrillic, but a folded ё comes back as е, since both share 0xE5.
        if (c >= 0xE0)
            word += QChar(char16_t(0x0430 + (c - 0xE0)));
        else
            word += QLatin1Char(char(c));
    }
    return word.toUtf8();
}
