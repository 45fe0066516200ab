// Reference: a place in the Bible as readers write it ("Ин 3:16", "Быт 1:31–2:3", "Пс 22",
// "Иов"), read from typed or pasted text, checked against the verse maps, written back in
// the short form, and turned into text positions of the view.
#pragma once

#include "BookNames.h"

#include <QString>
#include <QStringView>

// A book, a chapter or range of chapters, or a verse or range of verses. 0 = not given: a
// reference without verses names whole chapters, one without chapters the whole book. A
// parsed reference always has chapterTo and verseTo set where it has chapterFrom and
// verseFrom ("Ин 3:16" is 3:16–3:16, "Ин 3" is chapter 3 to chapter 3).
struct Reference
{
    int book = 0;
    int chapterFrom = 0, verseFrom = 0, chapterTo = 0, verseTo = 0;

    friend bool operator==(const Reference &, const Reference &) = default;
};

// Either a reference or the Russian message that says what is wrong and what exists.
struct ReferenceParse
{
    Reference reference;
    QString error;

    bool ok() const { return error.isEmpty(); }
};

// Reads the first reference in a text: "Ин 3:16", "Ин. 3, 16", "Ин 3.16", "Быт 1:1-5" (or with
// an en or em dash), "Быт 1:31–2:3", "Пс 22", "Иов", "Иуд 3" (a book of one chapter by its
// verse), blanks anywhere between the parts, and inside a pasted line ("см. Ин 3:16 и
// далее"). Checks the chapters and verses against the book's verse map. Text of any length
// is read in one pass.
ReferenceParse ParseReference(QStringView text);

// The short form: "Ин 3:16", "Быт 1:1–5", "Быт 1:31–2:3", "Пс 22", "Быт 1–3", "Иов"
// (ranges with an en dash). The Prayer of Manasseh is written by its own name ("Мол Ман 5").
QString FormatReference(const Reference &reference);

// The text positions of a reference in its book's text: for verses, from the first verse's
// number to the end of the last one's text; for chapters, start == end at the first
// chapter's start; for a whole book, 0 and 0. False when the book has no such place.
bool ReferencePositions(const Reference &reference, int &start, int &end);

// The verses a selection [start, end) of book's text covers, as a reference; a selection
// in a heading or a psalm's title counts for the verse it stands before. A book reference
// (no chapter) when the book has no verse map entry for it.
Reference ReferenceForSelection(int book, int start, int end);
