// The catalogue's two parallel tables, filled from the rows of the table of the books, and
// their linear lookups.
#include "Catalogue.h"

#define TARVEL_BOOK(code, title, ...) code,
const char *const BookCodes[BookCount] = {
#include "BookRows.inc"
};
#undef TARVEL_BOOK

QString BookTitles[BookCount];

void FillBookTitles()
{
#define TARVEL_BOOK(code, title, ...) title,
    static const char16_t *const titles[BookCount] = {
#include "BookRows.inc"
    };
#undef TARVEL_BOOK
    for (int n = 0; n < BookCount; ++n)
        BookTitles[n] = QString::fromUtf16(titles[n]);
}

namespace {
template <typename EntryAt>
int findBook(const ShortString &text, EntryAt entryAt)
{
    int found = 0;
    for (int n = 1; n <= BookCount; ++n) {
        if (ShortString(entryAt(n - 1)) == text)
            found = n;
    }
    return found;
}
} // namespace

int FindBookByTitle(const ShortString &text)
{
    return findBook(text, [](int i) { return BookTitles[i]; });
}

int FindBookByCode(const ShortString &text)
{
    return findBook(text, [](int i) { return QString::fromLatin1(BookCodes[i]); });
}
