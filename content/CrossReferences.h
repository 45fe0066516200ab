// CrossReferences: the parallel places ("Параллельные места") of a verse, from the table the
// build makes of OpenBible.info's cross references renumbered to this text
// (tools/crossrefs), read in place from the program's resources.
//
// The table (little-endian): "TXRF", version 1, the number of books B, of verses N, of
// entries E (u32 each); B + 1 u32, the index of each book's first verse among all verses
// (books in catalogue order, each book's verses in the order of its verse map); a bit per
// verse, set where the data reaches the verse, padded to 4 bytes; N + 1 u32, where each
// verse's entries begin; E entries, u16 first and last verse of a reference, each verse's
// most voted first.
#pragma once

#include "Reference.h"

#include <QList>
#include <QString>

namespace CrossReferences {

// What the data says of a verse.
enum class Coverage {
    Covered,           // a verse of the 66 books in the data (it may have no references)
    NotCovered,        // a non-canonical book, a chapter the Greek Bible adds (Daniel 13
                       // and 14), the Prayer of Manasseh: chapters the data never reaches
    VerseNotNumbered,  // in a chapter it reaches, a verse the King James numbering has not
                       // (a psalm's title, the Song of the Three, a Greek addition)
    NoTable,           // the program carries no table
};

struct Lookup
{
    Coverage coverage = Coverage::NoTable;
    QList<Reference> references;  // most voted first
};

// The references of verse `index` of book (1..77), an index of the book's verse map.
Lookup forVerse(int book, int index);

// The text of the verses of a reference, each without its number, joined by blanks on one
// line, cut after about `limit` characters with "…".
QString referenceText(const Reference &reference, int limit = 400);

// The one line the pane shows for a verse the data does not cover.
QString notCoveredLine(Coverage coverage);

}  // namespace CrossReferences
