// Numbers and counted nouns in Russian.
#include "RussianText.h"

// Picks a noun's form by the last two digits of a number and groups the digits of long numbers.
// count joins the two with an ordinary space, so a line may break between number and noun.
QStringView RussianText::plural(qint64 n, QStringView one, QStringView few, QStringView many)
{
    const qint64 tens = (n < 0 ? -n : n) % 100, units = tens % 10;
    // Must come before the units: 112 leaves 12 here, whose units 2 would otherwise choose few.
    if (tens >= 11 && tens <= 14)
        return many;
    if (units == 1)
        return one;
    if (units >= 2 && units <= 4)
        return few;
    return many;
}

QString RussianText::number(qint64 n)
{
    const QString digits = QString::number(n < 0 ? -n : n);
    QString out = digits;
    // Inserting from the right keeps the remaining positions valid: 1234567 is split at 4, then at
    // 1.
    if (digits.size() >= 5)
        for (qsizetype at = digits.size() - 3; at > 0; at -= 3)
            out.insert(at, QChar(NoBreakSpace));
    return n < 0 ? u'-' + out : out;
}

QString RussianText::count(qint64 n, QStringView one, QStringView few, QStringView many)
{
    return number(n) + u' ' + plural(n, one, few, many).toString();
}

QString RussianText::unbroken(QString unit)
{
    unit.replace(u' ', QChar(NoBreakSpace));
    return unit;
}
