// The Bible concordance: every verse that holds all the words of a query, found in the
// books' folded plain texts without an index, with the places of the matching words.
#pragma once

#include "ConcordanceQuery.h"
#include "WordForms.h"

#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <atomic>
#include <vector>

// A book's folded text (TextFold) with the folded positions of its dropped marks.
struct FoldedBook
{
    QByteArrayView bytes;
    std::vector<int> marks;

    int toOriginal(int p) const;
};

// One numbered verse: [start, end) in text positions, from its number to its end.
struct ConcordanceVerse
{
    int chapter = 0;
    int verse = 0;
    int start = 0;
    int end = 0;
};

// What the concordance searches: books numbered 1..bookCount(), each with its plain text,
// its folded text and its verses; and the word forms of the whole text.
class ConcordanceCorpus
{
public:
    virtual ~ConcordanceCorpus() = default;
    virtual int bookCount() const = 0;
    virtual QStringView text(int book) const = 0;
    virtual const FoldedBook &folded(int book) const = 0;
    virtual int verseCount(int book) const = 0;
    virtual ConcordanceVerse verse(int book, int index) const = 0;
    // The verse holding the text position, -1 before the first.
    virtual int verseAt(int book, int position) const = 0;
    virtual const WordForms &forms() const = 0;

    // The verse's text as a row shows it: without its number, trimmed.
    QStringView verseText(int book, int index) const;
    // Where that text starts.
    int verseTextStart(int book, int index) const;

    // Reads now whatever a search of books first..last will read, so that the search may
    // then run on another thread while this one goes on using the corpus: a corpus that
    // reads its books on first use fills its caches here, on the calling thread.
    virtual void prepare(int /*firstBook*/, int /*lastBook*/) const {}
};

struct ConcordanceOptions
{
    bool allForms = true;    // "Все формы слова"
    bool matchCase = false;  // "С учётом регистра"
    int firstBook = 1;       // the scope, inclusive
    int lastBook = 0;        // 0: the corpus's last book
};

struct ConcordanceHit
{
    int book = 0;
    int verse = 0;  // index in the book's verses
    int firstMatch = 0;
    int matchCount = 0;
};

struct ConcordanceResult
{
    std::vector<ConcordanceHit> verses;  // in the order of the books and the text
    // [start, end) text positions of the matching words, each verse's together, in order.
    std::vector<std::pair<int, int>> matches;

    // The search was stopped before its end: what is here is not the whole answer.
    bool stopped = false;

    // The books with hits, each with its count, in order.
    std::vector<std::pair<int, int>> books() const;
};

// The verses of the query in the corpus. A term repeated in the query (the same word, the
// same phrase, as the options compare them) is searched once. The work is bounded by the
// text and the query's at most ConcordanceQuery::MaxWords words: each later term is looked
// for only in the verses the earlier ones left. `stop`, when given, is read as the search
// goes: once it is true the search ends within a moment, with `stopped` set.
ConcordanceResult findVerses(const ConcordanceCorpus &corpus, const ConcordanceQuery &query,
                             const ConcordanceOptions &options, const std::atomic<bool> *stop = nullptr);

// The verses of each of several queries, each as findVerses finds them, the first terms of
// them all looked for in one pass over each book's text.
std::vector<ConcordanceResult> findVersesOfEach(const ConcordanceCorpus &corpus,
                                                const std::vector<const ConcordanceQuery *> &queries,
                                                const ConcordanceOptions &options,
                                                const std::atomic<bool> *stop = nullptr);

// Appends `hit` of `from` to `to`, with its matches.
void appendHit(ConcordanceResult &to, const ConcordanceResult &from, const ConcordanceHit &hit);

// The hits of `found` whose verse does not hold the term, looked for in those verses alone.
ConcordanceResult versesWithout(const ConcordanceCorpus &corpus, const ConcordanceResult &found,
                                const ConcordanceTerm &term, const ConcordanceOptions &options);

// The summary line: "Найдено: 159 стихов в 41 книге", "Ничего не найдено".
QString concordanceSummary(int verses, int books);
