// Alternatives and exclusions over findVerses: a query of one clause without exclusions is
// findVerses itself; excluded terms are looked for only in the verses found.
#include "ConcordanceSearch.h"

#include <algorithm>
#include <limits>

// Searches a query's alternatives together, takes the verses of each one's excluded terms out of
// its own finds, and merges the finds into one ordered list. The books are narrowed beforehand to
// the span from the scope's lowest to its highest; exact chapters and verses are checked at the
// end, hit by hit, with holds. Hits point into their result's shared list of matches, so merging
// rebuilds that list along with the hits.
bool ConcordancePlace::holds(int b, int chapter, int verse) const
{
    if (b != book)
        return false;
    // Pairs compare by chapter, then by verse, so a range may cross chapters: chapterFrom 3,
    // verseFrom 16, chapterTo 4 and verseTo 0 give the bounds (3, 16) and (4, max), which hold
    // 4:50 but not 3:15.
    const auto from = std::pair{chapterFrom, chapterFrom > 0 ? verseFrom : 0};
    const auto to = std::pair{chapterTo > 0 ? chapterTo : std::numeric_limits<int>::max(),
                              verseTo > 0 ? verseTo : std::numeric_limits<int>::max()};
    const auto at = std::pair{chapter, verse};
    return at >= from && at <= to;
}

namespace {
// The hits of a and b together, in order; the matches of a verse in both joined.
ConcordanceResult joined(const ConcordanceResult &a, const ConcordanceResult &b)
{
    ConcordanceResult out;
    auto i = a.verses.begin(), j = b.verses.begin();
    const auto before = [](const ConcordanceHit &x, const ConcordanceHit &y) {
        return x.book != y.book ? x.book < y.book : x.verse < y.verse;
    };
    while (i != a.verses.end() || j != b.verses.end()) {
        std::vector<std::pair<int, int>> spans;
        ConcordanceHit hit;
        const auto take = [&](const ConcordanceResult &from, const ConcordanceHit &h) {
            hit.book = h.book;
            hit.verse = h.verse;
            spans.insert(spans.end(), from.matches.begin() + h.firstMatch,
                         from.matches.begin() + h.firstMatch + h.matchCount);
        };
        // Both lists must already be in order of book and verse. A verse in both comes before in
        // neither direction, so it falls to the last branch, which advances both and yields one
        // hit.
        if (j == b.verses.end() || (i != a.verses.end() && before(*i, *j))) {
            take(a, *i++);
        } else if (i == a.verses.end() || before(*j, *i)) {
            take(b, *j++);
        } else {
            take(a, *i++);
            take(b, *j++);
        }
        std::sort(spans.begin(), spans.end());
        hit.firstMatch = int(out.matches.size());
        for (const auto &span : spans) {
            // Sorted spans that overlap or touch become one: (3, 7) and (5, 9) give (3, 9). The
            // matchCount test keeps a verse's first span out of the last span of the verse before.
            if (hit.matchCount > 0 && span.first <= out.matches.back().second) {
                out.matches.back().second = std::max(out.matches.back().second, span.second);
                continue;
            }
            out.matches.push_back(span);
            ++hit.matchCount;
        }
        out.verses.push_back(hit);
    }
    return out;
}

}  // namespace

ConcordanceResult searchQuery(const ConcordanceCorpus &corpus, const ConcordanceQuery &query,
                              const ConcordanceOptions &options, const std::vector<ConcordancePlace> &scope,
                              const std::atomic<bool> *stop)
{
    ConcordanceOptions within = options;
    if (!scope.empty()) {
        int first = std::numeric_limits<int>::max(), last = 0;
        for (const ConcordancePlace &place : scope) {
            first = std::min(first, place.book);
            last = std::max(last, place.book);
        }
        within.firstBook = std::max(within.firstBook, first);
        // A lastBook of 0 sets no upper limit, so the scope's highest book takes its place;
        // std::min alone would keep the 0.
        within.lastBook = within.lastBook > 0 ? std::min(within.lastBook, last) : last;
        if (within.firstBook > within.lastBook)
            return {};
    }
    // The alternatives looked for together, in one pass over each book for all of them.
    std::vector<ConcordanceQuery> clauses;
    clauses.reserve(query.clauses.size());
    std::vector<const ConcordanceQuery *> each;
    for (const ConcordanceQuery::Clause &clause : query.clauses)
        clauses.push_back(query.clauseTerms(clause));
    // Pointers are taken once the vector is full, since a push_back that reallocates would leave
    // them dangling.
    for (const ConcordanceQuery &clause : clauses)
        each.push_back(&clause);
    std::vector<ConcordanceResult> founds = findVersesOfEach(corpus, each, within, stop);
    if (stop && stop->load(std::memory_order_relaxed))
        return {};
    ConcordanceResult result;
    bool first = true;
    for (std::size_t c = 0; c < query.clauses.size(); ++c) {
        const ConcordanceQuery::Clause &clause = query.clauses[c];
        ConcordanceResult found = std::move(founds[c]);
        for (const int t : clause.without) {
            if (found.verses.empty())
                break;
            // The indices in without count into the whole query's terms, not into those of the
            // clause's own query.
            found = versesWithout(corpus, found, query.terms[std::size_t(t)], within);
        }
        result = first ? std::move(found) : joined(result, found);
        first = false;
    }
    if (scope.empty())
        return result;
    ConcordanceResult kept;
    for (const ConcordanceHit &hit : result.verses) {
        const ConcordanceVerse v = corpus.verse(hit.book, hit.verse);
        // A hit in several overlapping places is kept once; books lying between those of the scope
        // drop out here.
        if (!std::any_of(scope.begin(), scope.end(),
                         [&](const ConcordancePlace &place) { return place.holds(hit.book, v.chapter, v.verse); }))
            continue;
        appendHit(kept, result, hit);
    }
    return kept;
}
