// The concordance's search: each word of the query becomes a few anchors (the shared
// beginnings of its forms), found at word starts in the folded text of each book; a hit
// whose whole word is one of the forms is a match. Words are taken rarest-looking first and
// each later word is looked for only in the verses still left. The anchors of several
// alternatives, or of a word's several beginnings, are found in one pass over the text.
#include "Concordance.h"

#include "RussianText.h"
#include "TextFold.h"

#include <algorithm>
#include <cstring>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {
// The first place of needle in haystack, or null: glibc's memmem where there is one; Windows
// has none, and Qt's search stands in. A needle of a few letters (a short word, a one-letter
// prefix) is found faster through memchr of its first byte, which glibc's memmem does only
// for one byte.
const void *findBytes(const void *haystack, std::size_t size, const void *needle, std::size_t length)
{
    if (length <= 3) {
        const auto *at = static_cast<const unsigned char *>(haystack);
        const auto *end = at + size;
        const auto *word = static_cast<const unsigned char *>(needle);
        while (std::size_t(end - at) >= length) {
            at = static_cast<const unsigned char *>(std::memchr(at, word[0], std::size_t(end - at) - (length - 1)));
            if (!at)
                return nullptr;
            if (length == 1 || (at[1] == word[1] && (length == 2 || at[2] == word[2])))
                return at;
            ++at;
        }
        return nullptr;
    }
#ifdef Q_OS_WIN
    const QByteArrayView text(static_cast<const char *>(haystack), qsizetype(size));
    const qsizetype at = text.indexOf(QByteArrayView(static_cast<const char *>(needle), qsizetype(length)));
    return at < 0 ? nullptr : static_cast<const char *>(haystack) + at;
#else
    return memmem(haystack, size, needle, length);
#endif
}

// The first place in [from, to) where `anchor` starts a word (no letter before it), or -1.
// With SSE2 (every x86-64) sixteen places are tested at once for the anchor's first byte
// after a non-letter, so that a short anchor ("и", "на", a one-letter prefix) costs a pass
// over the text rather than a call for each of its bytes inside words.
int findWordStart(const unsigned char *base, int from, int to, QByteArrayView anchor)
{
    const int n = int(anchor.size());
    const auto *word = reinterpret_cast<const unsigned char *>(anchor.data());
    int p = from;
#if defined(__SSE2__)
    if (n <= 3) {
        const auto fits = [&](int at) {
            return (at == 0 || !TextFold::isLetter(base[at - 1])) && std::memcmp(base + at, word, std::size_t(n)) == 0;
        };
        if (p == 0 && p + n <= to) {
            if (fits(0))
                return 0;
            p = 1;
        }
        const __m128i first = _mm_set1_epi8(char(word[0]));
        const __m128i high = _mm_set1_epi8(char(0xC0));
        const __m128i a = _mm_set1_epi8('a');
        const __m128i z = _mm_set1_epi8('z' - 'a');
        for (; p + 16 + n - 1 <= to; p += 16) {
            const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i *>(base + p));
            const __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i *>(base + p - 1));
            const __m128i upper = _mm_cmpeq_epi8(_mm_max_epu8(before, high), before);
            const __m128i shifted = _mm_sub_epi8(before, a);
            const __m128i latin = _mm_cmpeq_epi8(_mm_min_epu8(shifted, z), shifted);
            const __m128i starts = _mm_andnot_si128(_mm_or_si128(upper, latin), _mm_cmpeq_epi8(here, first));
            for (unsigned bits = unsigned(_mm_movemask_epi8(starts)); bits; bits &= bits - 1) {
                const int at = p + __builtin_ctz(bits);
                if (n == 1 || (base[at + 1] == word[1] && (n == 2 || base[at + 2] == word[2])))
                    return at;
            }
        }
        for (; p + n <= to; ++p)
            if (fits(p))
                return p;
        return -1;
    }
#endif
    while (p + n <= to) {
        const void *hit = findBytes(base + p, std::size_t(to - p), word, std::size_t(n));
        if (!hit)
            return -1;
        const int at = int(static_cast<const unsigned char *>(hit) - base);
        if (at == 0 || !TextFold::isLetter(base[at - 1]))
            return at;
        p = at + 1;
    }
    return -1;
}

#if defined(__SSE2__)
// The first two letters of some anchors; `second` 0 for any (no folded letter is 0).
struct AnchorStart
{
    unsigned char first, second;
};

// How a pass tests its starts: by both letters, by both where a second is given, or by the
// first letter alone.
enum class StartTest { Pairs, PairsOrFirst, First };

// Sixteen places at a time from p while p + 17 <= to: for each place where a word starts with
// one of the `count` starts (N of them where N is not 0, so that they stay in registers),
// visit(place) is called. False when a visit returned false.
template <std::size_t N, StartTest Test, typename Visit>
bool scanStarts(const unsigned char *base, int &p, int to, const AnchorStart *starts, std::size_t count, Visit &visit)
{
    constexpr std::size_t Most = 16;
    const std::size_t n = std::min(N ? N : count, Most);
    __m128i firsts[N ? N : Most], seconds[N ? N : Most], anySecond[N ? N : Most];
    for (std::size_t i = 0; i < n; ++i) {
        firsts[i] = _mm_set1_epi8(char(starts[i].first));
        seconds[i] = _mm_set1_epi8(char(starts[i].second));
        anySecond[i] = starts[i].second == 0 ? _mm_set1_epi8(char(0xFF)) : _mm_setzero_si128();
    }
    const __m128i high = _mm_set1_epi8(char(0xC0));
    const __m128i a = _mm_set1_epi8('a');
    const __m128i z = _mm_set1_epi8('z' - 'a');
    for (; p + 17 <= to; p += 16) {
        const __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i *>(base + p - 1));
        const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i *>(base + p));
        const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i *>(base + p + 1));
        __m128i any = _mm_setzero_si128();
        for (std::size_t i = 0; i < n; ++i) {
            __m128i hit = _mm_cmpeq_epi8(here, firsts[i]);
            if constexpr (Test == StartTest::Pairs)
                hit = _mm_and_si128(hit, _mm_cmpeq_epi8(next, seconds[i]));
            else if constexpr (Test == StartTest::PairsOrFirst)
                hit = _mm_and_si128(hit, _mm_or_si128(_mm_cmpeq_epi8(next, seconds[i]), anySecond[i]));
            any = _mm_or_si128(any, hit);
        }
        // Every place is tested for a word start, so that the only branch is on a place found.
        const __m128i upper = _mm_cmpeq_epi8(_mm_max_epu8(before, high), before);
        const __m128i shifted = _mm_sub_epi8(before, a);
        const __m128i latin = _mm_cmpeq_epi8(_mm_min_epu8(shifted, z), shifted);
        for (unsigned bits = unsigned(_mm_movemask_epi8(_mm_andnot_si128(_mm_or_si128(upper, latin), any))); bits;
             bits &= bits - 1)
            if (!visit(p + __builtin_ctz(bits)))
                return false;
    }
    return true;
}

template <StartTest Test, typename Visit>
bool scanStarts(const unsigned char *base, int &p, int to, const std::vector<AnchorStart> &starts, Visit &visit)
{
    switch (starts.size()) {
    case 1:
        return scanStarts<1, Test>(base, p, to, starts.data(), 1, visit);
    case 2:
        return scanStarts<2, Test>(base, p, to, starts.data(), 2, visit);
    case 3:
        return scanStarts<3, Test>(base, p, to, starts.data(), 3, visit);
    case 4:
        return scanStarts<4, Test>(base, p, to, starts.data(), 4, visit);
    default:
        return scanStarts<0, Test>(base, p, to, starts.data(), starts.size(), visit);
    }
}
#endif

// The places in [from, to) where one of `anchors` starts a word, in the order of the text,
// in one pass over it however many anchors there are: take(at, i) is called for each anchor
// i that stands there, and the pass ends when it returns false. With SSE2 sixteen places are
// tested at once for a word start with the first two letters of some anchor.
template <typename Take>
bool forEachWordStart(const unsigned char *base, int from, int to, const std::vector<QByteArrayView> &anchors,
                      Take take)
{
    const auto visit = [&](int place) {
        for (std::size_t i = 0; i < anchors.size(); ++i) {
            const QByteArrayView anchor = anchors[i];
            if (static_cast<unsigned char>(anchor[0]) == base[place] && place + anchor.size() <= to
                && std::memcmp(base + place, anchor.data(), std::size_t(anchor.size())) == 0 && !take(place, i))
                return false;
        }
        return true;
    };
    int p = from;
    if (p == 0 && p < to) {
        if (!visit(0))
            return false;
        p = 1;
    }
#if defined(__SSE2__)
    // The distinct first two letters (an anchor of one letter takes any second), or of many
    // the first letters alone, so that a pass tests few starts.
    constexpr std::size_t MostStarts = 16;
    std::vector<AnchorStart> pairs, firsts;
    bool anySecond = false;
    for (const QByteArrayView anchor : anchors) {
        const auto first = static_cast<unsigned char>(anchor[0]);
        const auto second = anchor.size() == 1 ? static_cast<unsigned char>(0) : static_cast<unsigned char>(anchor[1]);
        anySecond = anySecond || second == 0;
        const auto same = std::find_if(pairs.begin(), pairs.end(), [&](const AnchorStart &s) {
            return s.first == first && (s.second == 0 || second == 0 || s.second == second);
        });
        if (same == pairs.end())
            pairs.push_back({first, second});
        else if (second == 0)
            same->second = 0;
        if (std::none_of(firsts.begin(), firsts.end(), [&](const AnchorStart &s) { return s.first == first; }))
            firsts.push_back({first, 0});
    }
    bool whole = true;
    if (pairs.size() <= MostStarts)
        whole = anySecond ? scanStarts<StartTest::PairsOrFirst>(base, p, to, pairs, visit)
                          : scanStarts<StartTest::Pairs>(base, p, to, pairs, visit);
    else if (firsts.size() <= MostStarts)
        whole = scanStarts<StartTest::First>(base, p, to, firsts, visit);
    if (!whole)
        return false;
#endif
    bool first[256] = {};
    for (const QByteArrayView anchor : anchors)
        first[static_cast<unsigned char>(anchor[0])] = true;
    for (; p < to; ++p)
        if (first[base[p]] && !TextFold::isLetter(base[p - 1]) && !visit(p))
            return false;
    return true;
}
}  // namespace

int FoldedBook::toOriginal(int p) const
{
    return TextFold::toOriginal(marks.data(), int(marks.size()), p);
}

int ConcordanceCorpus::verseTextStart(int book, int index) const
{
    const ConcordanceVerse v = verse(book, index);
    const QStringView all = text(book);
    int p = v.start;
    while (p < v.end && all[p].isDigit())
        ++p;
    while (p < v.end && all[p].isSpace())
        ++p;
    return p;
}

QStringView ConcordanceCorpus::verseText(int book, int index) const
{
    const ConcordanceVerse v = verse(book, index);
    const int from = verseTextStart(book, index);
    return text(book).sliced(from, v.end - from).trimmed();
}

std::vector<std::pair<int, int>> ConcordanceResult::books() const
{
    std::vector<std::pair<int, int>> counts;
    for (const ConcordanceHit &hit : verses) {
        if (counts.empty() || counts.back().first != hit.book)
            counts.emplace_back(hit.book, 0);
        ++counts.back().second;
    }
    return counts;
}

namespace {
// Forms sharing the first letters, found through their common beginning.
struct Cluster
{
    QByteArrayView head;  // the first letters the forms share
    QByteArrayView anchor;
    std::vector<QByteArrayView> forms;
};

struct WordMatcher
{
    const ConcordanceWord *word = nullptr;
    std::vector<QByteArrayView> forms;  // sorted; empty for a prefix
    std::vector<Cluster> clusters;
    int anchorLength = 0;  // of the shortest anchor: the longer, the fewer false hits
};

constexpr int ClusterLetters = 3;

QByteArrayView commonStart(QByteArrayView a, QByteArrayView b)
{
    qsizetype n = 0;
    while (n < a.size() && n < b.size() && a[n] == b[n])
        ++n;
    return a.first(n);
}

// Whether a word of the text fits a word typed with "?" (any one letter), and a closing "*"
// (any ending).
bool fitsPattern(const ConcordanceWord &word, QByteArrayView found)
{
    const QByteArrayView pattern = word.folded;
    if (word.prefix ? found.size() < pattern.size() : found.size() != pattern.size())
        return false;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '?' ? !TextFold::isLetter(static_cast<unsigned char>(found[i])) : pattern[i] != found[i])
            return false;
    }
    return true;
}

WordMatcher makeMatcher(const ConcordanceWord &word, const WordForms &forms, bool allForms)
{
    WordMatcher m;
    m.word = &word;
    if (word.pattern) {
        // Found through its longest run of letters, wherever it stands in the word.
        QByteArrayView anchor;
        for (qsizetype i = 0; i < word.folded.size();) {
            qsizetype e = i;
            while (e < word.folded.size() && word.folded[e] != '?')
                ++e;
            if (e - i > anchor.size())
                anchor = QByteArrayView(word.folded).sliced(i, e - i);
            i = e + 1;
        }
        m.clusters.push_back({anchor, anchor, {}});
        m.anchorLength = int(anchor.size());
        return m;
    }
    if (word.prefix) {
        m.clusters.push_back({word.folded, word.folded, {}});
        m.anchorLength = int(word.folded.size());
        return m;
    }
    if (allForms && !word.folded.contains('-'))
        forms.formsOf(word.folded, m.forms);
    else
        m.forms.push_back(word.folded);
    // Sorted, forms with the same first letters stand together.
    std::sort(m.forms.begin(), m.forms.end());
    for (const QByteArrayView form : m.forms) {
        const QByteArrayView head = form.first(std::min<qsizetype>(form.size(), ClusterLetters));
        if (m.clusters.empty() || m.clusters.back().head != head) {
            m.clusters.push_back({head, form, {}});
        } else {
            m.clusters.back().anchor = commonStart(m.clusters.back().anchor, form);
        }
        m.clusters.back().forms.push_back(form);
    }
    m.anchorLength = int(word.folded.size());
    for (const Cluster &c : m.clusters)
        m.anchorLength = std::min(m.anchorLength, int(c.anchor.size()));
    return m;
}

// How many hits of an anchor go by between two looks at the stop flag.
constexpr unsigned StopCheck = 1024;

class BookSearch
{
public:
    BookSearch(const ConcordanceCorpus &corpus, int book, bool matchCase)
        : corpus(corpus),
          book(book),
          folded(corpus.folded(book)),
          bytes(folded.bytes),
          text(corpus.text(book)),
          matchCase(matchCase)
    {}

    struct Match
    {
        int verse;
        int start;
        int end;
    };

    // Matches of the term in the folded range [from, to), appended in no particular order.
    // False when `stop` turned true on the way.
    bool findTerm(const std::vector<WordMatcher> &words, int from, int to, std::vector<Match> &out,
                  const std::atomic<bool> *stop = nullptr) const
    {
        const std::size_t k = anchorWord(words);
        const bool pattern = words[k].word->pattern;
        if (scannedTogether(words[k])) {
            const std::vector<const std::vector<WordMatcher> *> one{&words};
            std::vector<std::vector<Match>> outs(1);
            outs[0].swap(out);
            const bool whole = findTerms(one, from, to, outs, stop);
            out.swap(outs[0]);
            return whole;
        }
        unsigned hits = 0;
        VerseCache cache;
        const auto *base = reinterpret_cast<const unsigned char *>(bytes.data());
        for (const Cluster &cluster : words[k].clusters) {
            int p = from;
            const auto n = int(cluster.anchor.size());
            while (p + n <= to) {
                // A pattern's anchor may stand inside the word ("?юбовь"); a word's starts it.
                int at = -1;
                if (pattern) {
                    const void *hit = findBytes(base + p, std::size_t(to - p), cluster.anchor.data(), std::size_t(n));
                    if (hit)
                        at = int(static_cast<const unsigned char *>(hit) - base);
                } else {
                    at = findWordStart(base, p, to, cluster.anchor);
                }
                if (at < 0)
                    break;
                if (stop && ++hits % StopCheck == 0 && stop->load(std::memory_order_relaxed))
                    return false;
                p = at + 1;
                if (pattern) {
                    // The word is taken whole, once.
                    while (at > 0 && TextFold::isLetter(base[at - 1]))
                        --at;
                }
                const int end = matchAt(words, k, cluster, at, n, out, cache);
                if (pattern)
                    p = std::max(p, end);
            }
        }
        return true;
    }

    // The matches of several terms in [from, to), in one pass over the text for all the
    // terms whose anchor word starts a word (each pattern term in a pass of its own): those
    // of terms[i] appended to outs[i], as findTerm appends them.
    bool findTerms(const std::vector<const std::vector<WordMatcher> *> &terms, int from, int to,
                   std::vector<std::vector<Match>> &outs, const std::atomic<bool> *stop = nullptr) const
    {
        struct Anchor
        {
            std::size_t term, word;
            const Cluster *cluster;
        };
        std::vector<Anchor> anchors;
        std::vector<QByteArrayView> bytesOf;
        for (std::size_t t = 0; t < terms.size(); ++t) {
            const std::vector<WordMatcher> &words = *terms[t];
            const std::size_t k = anchorWord(words);
            if (words[k].word->pattern || (terms.size() == 1 && !scannedTogether(words[k]))) {
                if (!findTerm(words, from, to, outs[t], stop))
                    return false;
                continue;
            }
            for (const Cluster &cluster : words[k].clusters) {
                if (cluster.anchor.isEmpty())
                    continue;
                anchors.push_back({t, k, &cluster});
                bytesOf.push_back(cluster.anchor);
            }
        }
        if (anchors.empty())
            return true;
        unsigned hits = 0;
        bool stopped = false;
        VerseCache cache;
        forEachWordStart(reinterpret_cast<const unsigned char *>(bytes.data()), from, to, bytesOf,
                         [&](int at, std::size_t i) {
                             if (stop && ++hits % StopCheck == 0 && stop->load(std::memory_order_relaxed)) {
                                 stopped = true;
                                 return false;
                             }
                             const Anchor &anchor = anchors[i];
                             matchAt(*terms[anchor.term], anchor.word, *anchor.cluster, at,
                                     int(anchor.cluster->anchor.size()), outs[anchor.term], cache);
                             return true;
                         });
        return !stopped;
    }

    // The folded position of a text position.
    int toFolded(int position) const
    {
        // The k-th mark (from 0) stands at text position marks[k] + k.
        int lo = 0, hi = int(folded.marks.size());
        while (lo < hi) {
            const int mid = (lo + hi) / 2;
            if (folded.marks[std::size_t(mid)] + mid < position)
                lo = mid + 1;
            else
                hi = mid;
        }
        return position - lo;
    }

private:
    // The verse of the match before: most matches fall in it, since they come in the order
    // of the text.
    struct VerseCache
    {
        int index = -1;
        ConcordanceVerse verse;
    };

    // Whether a word alone is found through forEachWordStart, rather than anchor by anchor:
    // forms of several beginnings ("иду", "шёл"), in one pass for them all, or an anchor of
    // two or three letters whose first letter is a word of its own ("вер" beside the word
    // "в"), which the test of its first two letters passes by. Patterns are found inside
    // words.
    static bool scannedTogether(const WordMatcher &m)
    {
        if (m.word->pattern || m.clusters.empty())
            return false;
        if (m.clusters.size() > 1)
            return true;
        const QByteArrayView anchor = m.clusters.front().anchor;
        static const QByteArray oneLetterWords = TextFold::fold(QStringLiteral("авикосуя")).bytes;
        return anchor.size() >= 2 && anchor.size() <= 3 && oneLetterWords.contains(anchor[0]);
    }

    // The word of a term its anchors are found by: the rarest-looking.
    static std::size_t anchorWord(const std::vector<WordMatcher> &words)
    {
        std::size_t k = 0;
        for (std::size_t i = 1; i < words.size(); ++i)
            if (words[i].anchorLength > words[k].anchorLength)
                k = i;
        return k;
    }

    // The anchor of words[k] found at folded position `at` (a pattern's widened to its
    // word's start): appends the match of the term there, if it is one. Returns the end of
    // the word found.
    int matchAt(const std::vector<WordMatcher> &words, std::size_t k, const Cluster &cluster, int at, int n,
                std::vector<Match> &out, VerseCache &cache) const
    {
        const auto *base = reinterpret_cast<const unsigned char *>(bytes.data());
        int end = at + n;
        while (end < bytes.size() && TextFold::isLetter(base[end]))
            ++end;
        if (!wordMatches(words[k], cluster, at, end))
            return end;
        int first = at, last = end;
        if (!phraseAround(words, k, first, last))
            return end;
        const int start = folded.toOriginal(first);
        if (start < cache.verse.start || start >= cache.verse.end) {
            cache.index = corpus.verseAt(book, start);
            if (cache.index >= 0)
                cache.verse = corpus.verse(book, cache.index);
        }
        if (cache.index < 0 || start < cache.verse.start || start >= cache.verse.end)
            return end;
        out.push_back({cache.index, start, folded.toOriginal(last)});
        return end;
    }

    bool caseFits(const ConcordanceWord &word, int start, int end) const
    {
        const int n = std::min<int>(end - start, int(word.shown.size()));
        for (int i = 0; i < n; ++i)
            if (word.shown[i] != u'?' && !TextFold::sameCase(text[folded.toOriginal(start + i)], word.shown[i]))
                return false;
        return true;
    }

    bool wordMatches(const WordMatcher &m, const Cluster &cluster, int start, int end) const
    {
        if (m.word->pattern) {
            if (!fitsPattern(*m.word, bytes.sliced(start, end - start)))
                return false;
        } else if (!m.word->prefix) {
            const QByteArrayView found = bytes.sliced(start, end - start);
            if (std::find(cluster.forms.begin(), cluster.forms.end(), found) == cluster.forms.end())
                return false;
        }
        return !matchCase || caseFits(*m.word, start, end);
    }

    // Any word of the matcher, for the other words of a phrase.
    bool anyFormMatches(const WordMatcher &m, int start, int end) const
    {
        const QByteArrayView found = bytes.sliced(start, end - start);
        if (m.word->pattern) {
            if (!fitsPattern(*m.word, found))
                return false;
        } else if (m.word->prefix) {
            if (!found.startsWith(m.word->folded))
                return false;
        } else if (!std::binary_search(m.forms.begin(), m.forms.end(), found)) {
            return false;
        }
        return !matchCase || caseFits(*m.word, start, end);
    }

    // Widens [first, last), the match of words[k], over the phrase's other words, which must
    // stand next to it with nothing but blanks and punctuation between (a verse number
    // between them ends the phrase). False when they do not.
    bool phraseAround(const std::vector<WordMatcher> &words, std::size_t k, int &first, int &last) const
    {
        const auto *base = reinterpret_cast<const unsigned char *>(bytes.data());
        const int size = int(bytes.size());
        for (std::size_t j = k + 1; j < words.size(); ++j) {
            int s = last;
            while (s < size && !TextFold::isLetter(base[s])) {
                if (base[s] >= '0' && base[s] <= '9')
                    return false;
                ++s;
            }
            int e = s;
            while (e < size && TextFold::isLetter(base[e]))
                ++e;
            if (e == s || !anyFormMatches(words[j], s, e))
                return false;
            last = e;
        }
        for (std::size_t j = k; j-- > 0;) {
            int e = first;
            while (e > 0 && !TextFold::isLetter(base[e - 1])) {
                if (base[e - 1] >= '0' && base[e - 1] <= '9')
                    return false;
                --e;
            }
            int s = e;
            while (s > 0 && TextFold::isLetter(base[s - 1]))
                --s;
            if (e == s || !anyFormMatches(words[j], s, e))
                return false;
            first = s;
        }
        return true;
    }

    const ConcordanceCorpus &corpus;
    const int book;
    const FoldedBook &folded;
    const QByteArrayView bytes;
    const QStringView text;
    const bool matchCase;
};

// Below this many verses left, later words are looked for verse by verse.
constexpr std::size_t FewVerses = 64;
// The sample of text the terms' rarity is guessed from, and the count that is enough.
constexpr qsizetype SampleBytes = 65536;
constexpr int SampleCap = 4096;

// Whether two terms find the same verses and words under the options.
bool sameTerm(const ConcordanceTerm &a, const ConcordanceTerm &b, bool matchCase)
{
    if (a.phrase != b.phrase || a.words.size() != b.words.size())
        return false;
    for (std::size_t i = 0; i < a.words.size(); ++i) {
        const ConcordanceWord &x = a.words[i], &y = b.words[i];
        if (x.prefix != y.prefix || x.folded != y.folded)
            return false;
        if (matchCase) {
            for (qsizetype c = 0; c < x.shown.size(); ++c)
                if (!TextFold::sameCase(x.shown[c], y.shown[c]))
                    return false;
        }
    }
    return true;
}
}  // namespace

namespace {
// A query made ready to search: its distinct terms, each with the matchers of its words,
// rarest first.
struct PreparedQuery
{
    std::vector<const ConcordanceTerm *> distinct;
    std::vector<std::vector<WordMatcher>> terms;
};

PreparedQuery prepareQuery(const ConcordanceCorpus &corpus, const ConcordanceQuery &query,
                           const ConcordanceOptions &options)
{
    PreparedQuery prepared;
    // A term said again adds nothing but work ("и и и …" pasted): each is searched once.
    std::vector<const ConcordanceTerm *> distinct;
    for (const ConcordanceTerm &term : query.terms)
        if (std::none_of(distinct.begin(), distinct.end(),
                         [&](const ConcordanceTerm *seen) { return sameTerm(*seen, term, options.matchCase); }))
            distinct.push_back(&term);
    std::vector<std::vector<WordMatcher>> terms;
    for (const ConcordanceTerm *term : distinct) {
        std::vector<WordMatcher> words;
        for (const ConcordanceWord &word : term->words)
            words.push_back(makeMatcher(word, corpus.forms(), options.allForms));
        terms.push_back(std::move(words));
    }
    const auto selectivity = [](const std::vector<WordMatcher> &term) {
        int best = 0;
        for (const WordMatcher &m : term)
            best = std::max(best, m.anchorLength);
        return best;
    };
    // Rarest first, so that the later terms are looked for in few verses: how often each
    // term's words start a word in a sample of the text (the scope's first book, up to
    // SampleBytes), the longer anchor first where those agree (one-letter prefixes, say).
    const int sampleBook = std::max(1, options.firstBook);
    std::vector<std::pair<int, std::size_t>> order;
    if (sampleBook <= corpus.bookCount()) {
        const QByteArrayView bytes = corpus.folded(sampleBook).bytes;
        const auto *base = reinterpret_cast<const unsigned char *>(bytes.data());
        const int size = int(std::min<qsizetype>(bytes.size(), SampleBytes));
        for (std::size_t t = 0; t < terms.size(); ++t) {
            int fewest = std::numeric_limits<int>::max();
            for (const WordMatcher &m : terms[t]) {
                int count = 0;
                for (const Cluster &cluster : m.clusters)
                    for (int p = 0; p < size && count < SampleCap; ++count) {
                        const int at = findWordStart(base, p, size, cluster.anchor);
                        if (at < 0)
                            break;
                        p = at + 1;
                    }
                fewest = std::min(fewest, count);
            }
            order.emplace_back(fewest, t);
        }
    }
    std::vector<int> estimate(terms.size(), 0);
    for (const auto &[count, t] : order)
        estimate[t] = count;
    std::vector<std::size_t> byRarity(terms.size());
    for (std::size_t t = 0; t < terms.size(); ++t)
        byRarity[t] = t;
    std::stable_sort(byRarity.begin(), byRarity.end(), [&](std::size_t a, std::size_t b) {
        if (estimate[a] != estimate[b])
            return estimate[a] < estimate[b];
        return selectivity(terms[a]) > selectivity(terms[b]);
    });
    for (const std::size_t t : byRarity) {
        prepared.distinct.push_back(distinct[t]);
        prepared.terms.push_back(std::move(terms[t]));
    }
    return prepared;
}

// One query's search of one book, its first term's matches given: the later terms looked for
// only in the verses left, and the verses that hold every term added to the result. False
// when `stop` turned true on the way.
// The buffers of a search, kept from book to book.
struct Scratch
{
    std::vector<BookSearch::Match> found, matches;
    std::vector<int> verses, next;
};

bool finishBook(const ConcordanceCorpus &corpus, const BookSearch &search, int book, const PreparedQuery &query,
                Scratch &scratch, ConcordanceResult &result, const std::atomic<bool> *stop)
{
    std::vector<BookSearch::Match> &found = scratch.found, &matches = scratch.matches;
    std::vector<int> &verses = scratch.verses, &next = scratch.next;
    matches.clear();
    verses.clear();
    for (std::size_t t = 0; t < query.terms.size(); ++t) {
        if (t > 0) {
            found.clear();
            // Only the verses left: one by one when they are few, else each run of
            // neighbouring verses at once, so that every later term reads at most the
            // text the earlier ones left.
            bool whole = true;
            for (std::size_t i = 0; i < verses.size() && whole;) {
                std::size_t j = i + 1;
                if (verses.size() > FewVerses)
                    while (j < verses.size() && verses[j] == verses[j - 1] + 1)
                        ++j;
                const ConcordanceVerse from = corpus.verse(book, verses[i]);
                const ConcordanceVerse to = corpus.verse(book, verses[j - 1]);
                whole = search.findTerm(query.terms[t], search.toFolded(from.start), search.toFolded(to.end), found,
                                        stop);
                i = j;
            }
            if (!whole || (stop && stop->load(std::memory_order_relaxed)))
                return false;
        }
        std::sort(found.begin(), found.end(),
                  [](const BookSearch::Match &a, const BookSearch::Match &b) { return a.start < b.start; });
        next.clear();
        for (const BookSearch::Match &m : found)
            if (t == 0 || std::binary_search(verses.begin(), verses.end(), m.verse))
                if (next.empty() || next.back() != m.verse)
                    next.push_back(m.verse);
        std::sort(next.begin(), next.end());
        next.erase(std::unique(next.begin(), next.end()), next.end());
        verses.swap(next);
        matches.insert(matches.end(), found.begin(), found.end());
        if (verses.empty())
            return true;
    }
    std::sort(matches.begin(), matches.end(), [](const BookSearch::Match &a, const BookSearch::Match &b) {
        return a.verse != b.verse ? a.verse < b.verse : a.start < b.start;
    });
    auto m = matches.begin();
    for (const int v : verses) {
        while (m != matches.end() && m->verse < v)
            ++m;
        ConcordanceHit hit{book, v, int(result.matches.size()), 0};
        for (; m != matches.end() && m->verse == v; ++m) {
            // Words of two terms may overlap ("бог" and "бог*"): joined.
            if (hit.matchCount > 0 && m->start <= result.matches.back().second) {
                result.matches.back().second = std::max(result.matches.back().second, m->end);
                continue;
            }
            result.matches.emplace_back(m->start, m->end);
            ++hit.matchCount;
        }
        result.verses.push_back(hit);
    }
    return true;
}
}  // namespace

std::vector<ConcordanceResult> findVersesOfEach(const ConcordanceCorpus &corpus,
                                                const std::vector<const ConcordanceQuery *> &queries,
                                                const ConcordanceOptions &options, const std::atomic<bool> *stop)
{
    std::vector<ConcordanceResult> results(queries.size());
    std::vector<PreparedQuery> prepared;
    // The first (rarest) terms of the queries, each said once: the queries whose first term
    // it is share its pass over the text.
    std::vector<const std::vector<WordMatcher> *> firstTerms;
    std::vector<const ConcordanceTerm *> firstTermsAsTyped;
    std::vector<std::size_t> firstOf(queries.size(), 0);
    prepared.reserve(queries.size());
    for (std::size_t q = 0; q < queries.size(); ++q) {
        prepared.push_back(prepareQuery(corpus, *queries[q], options));
        if (prepared[q].terms.empty())
            continue;
        const ConcordanceTerm *term = prepared[q].distinct.front();
        const auto same = std::find_if(
            firstTermsAsTyped.begin(), firstTermsAsTyped.end(),
            [&](const ConcordanceTerm *seen) { return sameTerm(*seen, *term, options.matchCase); });
        firstOf[q] = std::size_t(same - firstTermsAsTyped.begin());
        if (same == firstTermsAsTyped.end()) {
            firstTermsAsTyped.push_back(term);
            firstTerms.push_back(&prepared[q].terms.front());
        }
    }
    if (firstTerms.empty())
        return results;
    std::vector<std::size_t> lastOf(firstTerms.size(), 0);
    for (std::size_t q = 0; q < queries.size(); ++q)
        if (!prepared[q].terms.empty())
            lastOf[firstOf[q]] = q;
    const auto stopAll = [&] {
        for (ConcordanceResult &result : results)
            result.stopped = true;
        return results;
    };

    const int last = options.lastBook > 0 ? std::min(options.lastBook, corpus.bookCount()) : corpus.bookCount();
    std::vector<std::vector<BookSearch::Match>> firstFound(firstTerms.size());
    Scratch scratch;
    for (int book = std::max(1, options.firstBook); book <= last; ++book) {
        if (stop && stop->load(std::memory_order_relaxed))
            return stopAll();
        const BookSearch search(corpus, book, options.matchCase);
        for (std::vector<BookSearch::Match> &f : firstFound)
            f.clear();
        if (!search.findTerms(firstTerms, 0, int(corpus.folded(book).bytes.size()), firstFound, stop)
            || (stop && stop->load(std::memory_order_relaxed)))
            return stopAll();
        for (std::size_t q = 0; q < queries.size(); ++q) {
            if (prepared[q].terms.empty())
                continue;
            // The last query of a first term takes its matches (leaving its own buffer for
            // the next book); the others copy them.
            if (lastOf[firstOf[q]] == q)
                scratch.found.swap(firstFound[firstOf[q]]);
            else
                scratch.found = firstFound[firstOf[q]];
            if (!finishBook(corpus, search, book, prepared[q], scratch, results[q], stop))
                return stopAll();
        }
    }
    return results;
}

ConcordanceResult findVerses(const ConcordanceCorpus &corpus, const ConcordanceQuery &query,
                             const ConcordanceOptions &options, const std::atomic<bool> *stop)
{
    return std::move(findVersesOfEach(corpus, {&query}, options, stop).front());
}

void appendHit(ConcordanceResult &to, const ConcordanceResult &from, const ConcordanceHit &hit)
{
    ConcordanceHit moved = hit;
    moved.firstMatch = int(to.matches.size());
    to.matches.insert(to.matches.end(), from.matches.begin() + hit.firstMatch,
                      from.matches.begin() + hit.firstMatch + hit.matchCount);
    to.verses.push_back(moved);
}

ConcordanceResult versesWithout(const ConcordanceCorpus &corpus, const ConcordanceResult &found,
                                const ConcordanceTerm &term, const ConcordanceOptions &options)
{
    ConcordanceResult kept;
    std::vector<WordMatcher> words;
    for (const ConcordanceWord &word : term.words)
        words.push_back(makeMatcher(word, corpus.forms(), options.allForms));
    std::vector<BookSearch::Match> matches;
    for (std::size_t i = 0; i < found.verses.size();) {
        const int book = found.verses[i].book;
        const BookSearch search(corpus, book, options.matchCase);
        for (; i < found.verses.size() && found.verses[i].book == book; ++i) {
            const ConcordanceHit &hit = found.verses[i];
            const ConcordanceVerse range = corpus.verse(book, hit.verse);
            matches.clear();
            search.findTerm(words, search.toFolded(range.start), search.toFolded(range.end), matches);
            if (!matches.empty())
                continue;
            appendHit(kept, found, hit);
        }
    }
    return kept;
}

QString concordanceSummary(int verses, int books)
{
    if (verses == 0)
        return QStringLiteral("Ничего не найдено");
    return QStringLiteral("Найдено: %1 в %2")
        .arg(RussianText::count(verses, u"стих", u"стиха", u"стихов"),
             RussianText::count(books, u"книге", u"книгах", u"книгах"));
}
