// The concordance's whole query: its alternatives ("ИЛИ"), each the verses of all its terms
// (findVerses) less the verses of its excluded terms, joined; within a scope of books,
// chapters or verses.
#pragma once

#include "Concordance.h"
#include "ConcordanceQuery.h"

#include <vector>

// A part of the Bible to search: a whole book, or its chapters or verses from one place to
// another (a chapter or verse of 0: from the book's or chapter's start, to its end).
struct ConcordancePlace
{
    int book = 0;
    int chapterFrom = 0, verseFrom = 0, chapterTo = 0, verseTo = 0;

    bool holds(int book, int chapter, int verse) const;
};

// The verses of the query within options' books and, where scope is not empty, within
// its places only. `stop`, when given, ends the search within a moment once it is true.
ConcordanceResult searchQuery(const ConcordanceCorpus &corpus, const ConcordanceQuery &query,
                              const ConcordanceOptions &options, const std::vector<ConcordancePlace> &scope = {},
                              const std::atomic<bool> *stop = nullptr);
