// BookTable: what the build knows of each book beyond the catalogue's code and title: the
// source of its text, the layout of its document and its chapters. The rows come from the
// table of the books (books.txt); the generator of the documents and the tests read them,
// the program itself only the catalogue.
#pragma once

#include "Catalogue.h"

enum class BookLayout {
    ChapterHeadings,  // a heading paragraph per chapter, one verse a line
    InlineChapters,   // one paragraph, each chapter opening with its bold number
};

// What a document does beyond its layout; the table's treatment column.
enum class BookTreatment : unsigned {
    Passage = 1,    // the unnumbered passage before chapter 1 is a bold paragraph of its own
    Psalter = 2,    // the first `chapters` psalms headed "Псалом N", the rest without a heading
    H1Style = 4,    // the style sheet defines H1 although the layout never uses it
    WideLines = 8,  // one and a half lines of spacing
};

struct BookEntry
{
    const char *sourceFile;
    const char *appendixFile;  // a text closing the last chapter (the Prayer of Manasseh), or nullptr
    BookLayout layout;
    unsigned treatments;
    int chapters;  // numbered chapters; for the Psalter the headed psalms

    bool has(BookTreatment treatment) const { return (treatments & unsigned(treatment)) != 0; }
};

// Book n has its entry at BookTable[n - 1].
extern const BookEntry BookTable[BookCount];
