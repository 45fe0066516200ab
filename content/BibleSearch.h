// BibleSearch: the steps of one whole-Bible search after a miss in the book on display.
// It decides from the books' plain texts which following book holds the next hit, so
// that only that book has to be loaded into the view, and it bounds the steps of one
// press. The search dialog drives it and does the loading, the caption and the waiting.
#pragma once

#include "TextFinder.h"

#include <QStringView>

#include <functional>

class BibleSearch
{
public:
    // The plain text of book n (1..77); BookTexts::text unless a caller gives another.
    using TextSource = std::function<QStringView(int book)>;

    struct Step
    {
        enum Kind {
            Skip,        // the book holds no hit: passed without loading it
            Load,        // load the book into the view: it holds a hit, it is the last
                         // book, or the search has been stopped and ends on it
            PastTheEnd,  // no book is left: the miss is reported
            OutOfSteps,  // this press has taken as many steps as there were books left
        };
        Kind kind;
        int book;  // the book stepped to (CurrentBook + 1); unchanged for OutOfSteps
    };

    // One press of the find button, with the search in book `currentBook` (0 before any
    // book, above 77 once past the last). However the reading state is changed under the
    // search, the press takes at most one step per book left after `currentBook`, plus
    // the step past the last book.
    explicit BibleSearch(int currentBook, TextSource texts = {});

    // The step after a miss in book `currentBook`. `text` and `options` are those of the
    // view's find; a book holds a hit when the finder finds `text` in its plain text
    // from position 0 to its end, as the view's find over the whole loaded book does.
    Step next(int currentBook, QStringView text, TextFindOptions options, bool stopped);

    // Where the view's find from position 0 would find `text` in book n, or -1.
    int findInBook(int book, QStringView text, TextFindOptions options) const;

private:
    TextSource m_texts;
    int m_stepsLeft;
};
