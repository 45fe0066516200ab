// The fixed catalogue of the 77 books: codes, titles and the two lookups that join them.
// Codes and titles come from the table of the books (books.txt), as does the count, which
// the build passes in.
#pragma once

#include "ShortString.h"

#include <QString>

constexpr int BookCount = TARVEL_BOOK_COUNT;

// Book n (1..77) has its code at BookCodes[n - 1]; codes never change.
extern const char *const BookCodes[BookCount];

// Book n has its title at BookTitles[n - 1]. Empty until FillBookTitles() has run,
// which the main window's creation handler does before any input is handled.
extern QString BookTitles[BookCount];

// Assigns all 77 entries of BookTitles, in order 1 to 77, and does nothing else.
void FillBookTitles();

// Both lookups make one full pass over the 77 entries with exact comparison of short
// strings (the given text is cut to 255 characters first). They return the number of
// the book, or 0 when no entry matches; a later match replaces an earlier one.
int FindBookByTitle(const ShortString &text);
int FindBookByCode(const ShortString &text);
