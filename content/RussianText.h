// RussianText: numbers and counted nouns as Russian writes them, for every message of the
// program: the one choice of a noun's form after a number, digit groups, and the blanks
// that must not break a line.
#pragma once

#include <QString>
#include <QStringView>

namespace RussianText {
// The no-break space that parts digit groups and holds short units together.
constexpr char16_t NoBreakSpace = u'\u00a0';

// The form of a noun after the number n: `one` after 1, 21, 101… (but not 11), `few` after
// 2–4, 22–24… (but not 12–14), `many` otherwise: "глава", "главы", "глав".
QStringView plural(qint64 n, QStringView one, QStringView few, QStringView many);
// n with its digits in groups of three from five digits up, parted by no-break spaces, as
// Russian typesetting writes numbers in text: "1001", "28 070", "32 767".
QString number(qint64 n);
// The number and the noun in its form: "28 070 стихов", "1 глава".
QString count(qint64 n, QStringView one, QStringView few, QStringView many);
// The blanks of a short unit that a line must not break inside ("1 Кор", "Ин 3:16",
// "110 %") made no-break spaces.
QString unbroken(QString unit);
}  // namespace RussianText
