// The record of the reading state: the few values through which the main window, book
// loading and the search dialog work together. The one instance lives with the windows
// (reader/ReadingState.h); the record itself needs no widgets, so that the whole-Bible
// search can work on it and be tested without them.
#pragma once

#include "ShortString.h"

#include <QString>

struct TReadingState
{
    ShortString CurrentCode;     // code of the book to load or on display; empty before the first
    qint32 CurrentBook = 0;      // catalogue number the search works in; above 77 once past the last book
    ShortString ChosenNodeText;  // text of the tree node last activated; the caption of every load
    QString SearchText;          // the text to search for
    qint32 SearchStart = 0;      // where the next find starts when nothing is selected
    bool SearchStopped = false;  // set by "Отмена" or closing the search; checked at each change of book
};
