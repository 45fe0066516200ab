// The rows of the table of the books, as the build wrote them from books.txt.
#include "BookTable.h"

#define TARVEL_BOOK(code, title, source, appendix, layout, treatments, chapters) \
    {source, appendix, layout, treatments, chapters},
const BookEntry BookTable[BookCount] = {
#include "BookRows.inc"
};
#undef TARVEL_BOOK
