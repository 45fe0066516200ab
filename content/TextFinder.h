// Forward search in the plain text of a book, as the text view's find offers it.
#pragma once

#include <QStringView>

struct TextFindOptions
{
    bool matchCase = false;
    bool wholeWord = false;
};

// Finds `needle` in `haystack` between `start` and `start + abs(length)` (clamped to the
// text), forward only and never wrapping. Returns the position of the first match, or -1.
int findText(QStringView haystack, QStringView needle, int start, int length, TextFindOptions options);
