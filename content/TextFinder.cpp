// Forward find over a book's plain text: case folding by Qt, whole words checked
// against the characters around a match.
#include "TextFinder.h"

#include <QChar>

#include <cstdlib>

namespace {
// Letters and digits make words; a combining mark (the stress mark over a vowel) belongs
// to the letter before it, so it neither ends a word nor starts one.
bool isWordCharacter(QChar c)
{
    return c.isLetterOrNumber() || c.isMark();
}

bool isWholeWord(QStringView text, qsizetype at, qsizetype length)
{
    if (at > 0 && isWordCharacter(text[at - 1]))
        return false;
    const qsizetype end = at + length;
    return end >= text.size() || !isWordCharacter(text[end]);
}
} // namespace

int findText(QStringView haystack, QStringView needle, int start, int length, TextFindOptions options)
{
    // An empty needle matches nowhere: finding "nothing" would stop a search on the spot
    // instead of reporting a miss.
    if (needle.isEmpty() || start > haystack.size())
        return -1;
    const qsizetype from = qMax(start, 0);
    const qsizetype end = qMin<qint64>(qint64(from) + std::llabs(qint64(length)), haystack.size());
    if (end - from < needle.size())
        return -1;

    // The range bounds where a match may lie; the characters just outside it still
    // decide whether a match is a whole word.
    const QStringView range = haystack.first(end);
    const Qt::CaseSensitivity cs = options.matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
    for (qsizetype at = range.indexOf(needle, from, cs); at >= 0; at = range.indexOf(needle, at + 1, cs)) {
        if (!options.wholeWord || isWholeWord(haystack, at, needle.size()))
            return int(at);
    }
    return -1;
}
