// The plain text of each book exactly as the text view holds it once the book is loaded:
// what a search looks at to decide, without the view, whether a book holds a text.
#pragma once

#include <QString>

namespace BookTexts {

// The raw text of book n (1..77), in text positions: the reader's document for the
// book's stored bytes as QTextDocument::toRawText() gives it. The build stores it beside
// the documents (tarvel-booktext) and it is read in place; where it is not stored, the
// reader makes it from the document. Kept for the run. Throws as a load does
// (ResourceNotFound, StreamLoadError); nothing is kept then.
const QString &text(int book);

// Forgets the texts, as a new run would start; the benchmark's first searches use it.
void clear();

} // namespace BookTexts
