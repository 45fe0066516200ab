// The word-form table: its stored layout, the look-ups and the run-time stemmer.
//
// Layout, little-endian 32-bit numbers: "TWF1", then the counts W (words), G (groups),
// S (stems), R (word-to-group references), M (group-to-word references), P (pool bytes);
// then the tables wordOff[W+1] (pool offsets of the words, sorted), wordGroupOff[W+1]
// (into refs), refs[R] (group numbers), groupWordOff[G+1] (into groupWords),
// groupWords[M] (word numbers), stemOff[S+1] (pool offsets of the stems, sorted),
// stemGroup[S]; then the pool of folded bytes.
#include "WordForms.h"

#include "TextFold.h"

#include <QMutex>
#include <QResource>
#include <QtEndian>

#ifdef TARVEL_HAVE_STEMMER
#include <libstemmer.h>
#endif

#include <algorithm>
#include <map>
#include <memory>

namespace {
// Exactly four bytes with no terminating zero, so it is compared and written by length, not as a C
// string.
constexpr char Magic[4] = {'T', 'W', 'F', '1'};
constexpr quint32 HeaderWords = 7;  // magic and six counts

// Byte order as unsigned values. Where char is signed, 0xE0 and up would otherwise sort before
// 'a'. build() sorts with this same order, and the binary searches work only while the two agree.
bool lessBytes(QByteArrayView a, QByteArrayView b)
{
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
    });
}

void put(QByteArray &out, quint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}
}  // namespace

// Reads the table in place without copying, so the bytes must outlive the object. Data of the
// wrong magic or size is refused before a member is set from it.
WordForms::WordForms(QByteArrayView data)
{
    if (data.size() < qsizetype(HeaderWords * 4) || !std::equal(Magic, Magic + 4, data.data()))
        return;
    const auto header = [&](int i) { return qFromLittleEndian<quint32>(data.data() + 4 * i); };
    // The counts are widened to 64 bits so that the sums below cannot wrap round and match the
    // data's size by accident.
    const quint64 w = header(1), g = header(2), s = header(3), r = header(4), m = header(5), p = header(6);
    const quint64 tables = (w + 1) * 2 + r + (g + 1) + m + (s + 1) + s;
    // The size must match exactly, not merely suffice. W is also limited to what an int holds,
    // because word numbers are ints.
    if (quint64(data.size()) != HeaderWords * 4 + tables * 4 + p || w > 0x7fffffff)
        return;
    m_data = data;
    m_words = int(w);
    m_groups = quint32(g);
    m_stems = quint32(s);
    quint32 next = HeaderWords * 4;
    // Hands out the byte offset of the next table, so the calls below must keep the order in which
    // build() writes the tables. With W = 1 the first starts at 28 and the second at 28 + 2 * 4 =
    // 36.
    const auto take = [&next](quint64 count) {
        const quint32 start = next;
        next += quint32(count * 4);
        return start;
    };
    m_wordOff = take(w + 1);
    m_wordGroupOff = take(w + 1);
    m_refs = take(r);
    m_groupWordOff = take(g + 1);
    m_groupWords = take(m);
    m_stemOff = take(s + 1);
    m_stemGroup = take(s);
    m_pool = next;
    m_poolSize = quint32(p);
    // Every offset must stay inside its table: checked once here, so look-ups need not.
    // Words and then stems fill the pool; the other offset tables start at 0 and end at
    // the size of what they index.
    const auto ascending = [this](quint32 table, quint64 count, quint64 first, quint64 limit) {
        // The table has count + 1 entries, hence the <= in the loop. Equal neighbours are allowed:
        // they are an empty range, such as a word without groups.
        quint64 last = first;
        for (quint64 i = 0; i <= count; ++i) {
            const quint32 v = at(table, quint32(i));
            if (v < last || v > limit || (i == 0 && v != first))
                return false;
            last = v;
        }
        return last == limit;
    };
    // The pool offset where the words end is stored only as the last word offset. Using it as the
    // start of the stems also checks it: a value beyond the pool fails in the stem table, whose
    // limit is P.
    const quint64 wordsEnd = at(m_wordOff, quint32(w));
    bool valid = ascending(m_wordOff, w, 0, wordsEnd) && ascending(m_stemOff, s, wordsEnd, p)
                 && ascending(m_wordGroupOff, w, 0, r) && ascending(m_groupWordOff, g, 0, m);
    // The offset tables are sound by now; these loops check the numbers stored in the other
    // tables, which are used as indexes in their turn.
    for (quint64 i = 0; valid && i < r; ++i)
        valid = at(m_refs, quint32(i)) < g;
    for (quint64 i = 0; valid && i < m; ++i)
        valid = at(m_groupWords, quint32(i)) < w;
    for (quint64 i = 0; valid && i < s; ++i)
        valid = at(m_stemGroup, quint32(i)) < g;
    if (!valid)
        *this = WordForms();
}

const WordForms &WordForms::bible()
{
    // Made on the first call and kept, so views into it stay good for the run.
    static const WordForms forms = [] {
        const QResource stored(QStringLiteral(":/wordforms/forms"));
        if (!stored.isValid() || stored.compressionAlgorithm() != QResource::NoCompression)
            return WordForms();
        return WordForms(QByteArrayView(reinterpret_cast<const char *>(stored.data()), stored.size()));
    }();
    return forms;
}

// `table` is a byte offset into the data, while `i` counts entries. The read needs no alignment,
// which resource data does not promise.
quint32 WordForms::at(quint32 table, quint32 i) const
{
    return qFromLittleEndian<quint32>(m_data.data() + table + 4 * i);
}

QByteArrayView WordForms::poolString(quint32 table, quint32 i) const
{
    // The end of string i is the start of string i + 1, which is why an offset table has one entry
    // more than it has strings. Stem offsets count from the start of the pool too, so both tables
    // can be read this way.
    const quint32 from = at(table, i), to = at(table, i + 1);
    return m_data.sliced(m_pool + from, to - from);
}

// A lower-bound search: lo ends at the first word not less than the one sought, which is then
// compared for equality. The result is the word number used in the reference tables, or -1.
int WordForms::findWord(QByteArrayView word) const
{
    int lo = 0, hi = m_words;
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (lessBytes(poolString(m_wordOff, quint32(mid)), word))
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo < m_words && poolString(m_wordOff, quint32(lo)) == word ? lo : -1;
}

int WordForms::findStem(QByteArrayView stem) const
{
    int lo = 0, hi = int(m_stems);
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (lessBytes(poolString(m_stemOff, quint32(mid)), stem))
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo < int(m_stems) && poolString(m_stemOff, quint32(lo)) == stem ? lo : -1;
}

void WordForms::appendGroup(quint32 group, std::vector<QByteArrayView> &forms) const
{
    for (quint32 k = at(m_groupWordOff, group), end = at(m_groupWordOff, group + 1); k < end; ++k)
        forms.push_back(poolString(m_wordOff, at(m_groupWords, k)));
}

// Appends to `forms`, leaving what it already holds. The word must be folded. The views point into
// the table or at the caller's word, so both must outlive the list.
void WordForms::formsOf(QByteArrayView word, std::vector<QByteArrayView> &forms) const
{
    const std::size_t first = forms.size();
    // The stem is tried only for a word the table lacks; a known word without groups yields just
    // itself.
    if (const int w = findWord(word); w >= 0) {
        for (quint32 k = at(m_wordGroupOff, quint32(w)), end = at(m_wordGroupOff, quint32(w) + 1); k < end; ++k)
            appendGroup(at(m_refs, k), forms);
    } else if (m_stems > 0) {
        if (const int s = findStem(stem(word)); s >= 0)
            appendGroup(at(m_stemGroup, quint32(s)), forms);
    }
    // Added whatever was found, so that an unknown word is still searched for as it was typed.
    forms.push_back(word);
    // A word in several groups would be listed once for each.
    std::sort(forms.begin() + qsizetype(first), forms.end(), lessBytes);
    // unique() drops only neighbours, hence the sort before it; both start at `first` to spare the
    // caller's earlier entries.
    forms.erase(std::unique(forms.begin() + qsizetype(first), forms.end()), forms.end());
}

QByteArray WordForms::stem(QByteArrayView word)
{
#ifndef TARVEL_HAVE_STEMMER
    // Built without the stemmer (Windows): the word is its own stem.
    return word.toByteArray();
#else
    // The stemmer is made once and kept; it stems into a buffer of its own, so one
    // thread at a time uses it (the concordance searches off the window's thread).
    struct Deleter
    {
        void operator()(sb_stemmer *s) const { sb_stemmer_delete(s); }
    };
    static const std::unique_ptr<sb_stemmer, Deleter> stemmer(sb_stemmer_new("russian", "UTF_8"));
    if (!stemmer || word.isEmpty())
        return word.toByteArray();
    static QBasicMutex lock;
    // Held until the return, because `stemmed` points into the stemmer's own buffer, which the
    // next call overwrites.
    const QMutexLocker locked(&lock);
    const QByteArray utf8 = TextFold::toUtf8(word);
    const sb_symbol *stemmed = sb_stemmer_stem(stemmer.get(), reinterpret_cast<const sb_symbol *>(utf8.constData()),
                                               int(utf8.size()));
    if (!stemmed)
        return word.toByteArray();
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(stemmed), sb_stemmer_length(stemmer.get()));
    // Folded again, since the stems in the table are compared as folded bytes, not UTF-8.
    return TextFold::fold(text).bytes;
#endif
}

QByteArray WordForms::build(std::vector<Entry> words, std::vector<Stem> stems)
{
    // Sorted for findWord(), and a word's place here becomes its number. Of entries with the same
    // word just one stays and their groups are not merged, so a word's groups belong in a single
    // entry.
    std::sort(words.begin(), words.end(), [](const Entry &a, const Entry &b) { return lessBytes(a.word, b.word); });
    words.erase(
        std::unique(words.begin(), words.end(), [](const Entry &a, const Entry &b) { return a.word == b.word; }),
        words.end());
    std::sort(stems.begin(), stems.end(), [](const Stem &a, const Stem &b) { return lessBytes(a.stem, b.stem); });
    stems.erase(std::unique(stems.begin(), stems.end(), [](const Stem &a, const Stem &b) { return a.stem == b.stem; }),
                stems.end());
    // Names are gathered first and numbered afterwards, in the map's sorted order, so the numbers
    // do not depend on the order of the input.
    std::map<QByteArray, quint32> groupNumbers;
    for (const Entry &e : words)
        for (const std::vector<QByteArray> *list : {&e.groups, &e.listedIn})
            for (const QByteArray &g : *list)
                groupNumbers.emplace(g, 0);
    for (const Stem &s : stems)
        groupNumbers.emplace(s.group, 0);
    quint32 n = 0;
    for (auto &[name, number] : groupNumbers)
        number = n++;
    std::vector<std::vector<quint32>> groupWords(groupNumbers.size());
    std::vector<quint32> refs, wordGroupOff{0};
    for (quint32 w = 0; w < words.size(); ++w) {
        std::vector<quint32> own;
        for (const QByteArray &g : words[w].groups)
            own.push_back(groupNumbers[g]);
        std::sort(own.begin(), own.end());
        own.erase(std::unique(own.begin(), own.end()), own.end());
        // A word's own groups are linked both ways: from word to group and from group to word.
        for (const quint32 g : own) {
            refs.push_back(g);
            groupWords[g].push_back(w);
        }
        std::vector<quint32> listed;
        // A listed group is linked only from group to word. If A has group g and B is listed in g,
        // formsOf(A) gives A and B, but formsOf(B) gives B alone. Groups the word already has are
        // skipped, or it would stand in them twice.
        for (const QByteArray &g : words[w].listedIn)
            if (const quint32 number = groupNumbers[g]; std::find(own.begin(), own.end(), number) == own.end())
                listed.push_back(number);
        std::sort(listed.begin(), listed.end());
        listed.erase(std::unique(listed.begin(), listed.end()), listed.end());
        for (const quint32 g : listed)
            groupWords[g].push_back(w);
        // Pushed for each word, even one without references, so that entry w + 1 always closes the
        // range of word w.
        wordGroupOff.push_back(quint32(refs.size()));
    }
    QByteArray pool;
    std::vector<quint32> wordOff{0}, stemOff;
    for (const Entry &e : words) {
        pool += e.word;
        wordOff.push_back(quint32(pool.size()));
    }
    // The stems follow the words in the same pool, so their first offset is where the words end;
    // the constructor insists on this.
    stemOff.push_back(quint32(pool.size()));
    for (const Stem &s : stems) {
        pool += s.stem;
        stemOff.push_back(quint32(pool.size()));
    }
    quint32 m = 0;
    for (const auto &list : groupWords)
        m += quint32(list.size());

    QByteArray out(Magic, 4);
    // The order W, G, S, R, M, P is the one in which the constructor reads the header.
    for (const quint32 count : {quint32(words.size()), quint32(groupNumbers.size()), quint32(stems.size()),
                                quint32(refs.size()), m, quint32(pool.size())})
        put(out, count);
    for (const quint32 v : wordOff)
        put(out, v);
    for (const quint32 v : wordGroupOff)
        put(out, v);
    for (const quint32 v : refs)
        put(out, v);
    // The group offsets are running totals: groups of 2 and 3 words are written as 0, 2, 5. The
    // word lists that follow must be in the same group order.
    quint32 offset = 0;
    put(out, 0);
    for (const auto &list : groupWords)
        put(out, offset += quint32(list.size()));
    for (const auto &list : groupWords)
        for (const quint32 w : list)
            put(out, w);
    for (const quint32 v : stemOff)
        put(out, v);
    for (const Stem &s : stems)
        put(out, groupNumbers[s.group]);
    out += pool;
    return out;
}
