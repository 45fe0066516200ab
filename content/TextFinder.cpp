// Placeholder until the finder is written.
#include "TextFinder.h"

int findText(QStringView haystack, QStringView needle, int start, int length, TextFindOptions options)
{
    if (needle.isEmpty() || start < 0 || start > haystack.size())
        return -1;
    const qsizetype at = haystack.indexOf(needle, start, options.matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive);
    Q_UNUSED(length);
    return int(at);
}
