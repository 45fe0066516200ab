// Forward search in the plain text of a book, as the text view's find offers it.
#pragma once

#include <QStringView>

struct TextFindOptions
{
    bool matchCase = false;
    bool wholeWord = false;
};

// Finds `needle` in `haystack` between `start` and `start + abs(length)` (clamped to the
// text), forward only and never wrapping. Returns the position of the first match, or -1;
// also -1 for an empty needle and for a start past the end. Without matchCase letters are
// compared case-folded (Ё finds ё, but е and ё stay different letters). With wholeWord a
// match must have no word character (letter, digit, or a combining mark such as the stress
// mark) right before or after it, looking beyond the range too.
int findText(QStringView haystack, QStringView needle, int start, int length, TextFindOptions options);
