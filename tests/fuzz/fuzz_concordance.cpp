// libFuzzer target: any text given to the concordance's query parser becomes at most 64
// words, each of letters (and inner hyphens, and "?" in a pattern) with one typed character
// per folded one, and at most 16 alternatives each looking for some of its terms; the query
// searched in a small made-up book (whole, or in a few verses) lists verses in order with
// matches inside them.
// The same bytes read as a word-form table are either a table or none. Nothing else may
// happen.
#include "Concordance.h"
#include "ConcordanceQuery.h"
#include "ConcordanceSearch.h"
#include "TextFold.h"
#include "WordForms.h"

#include <cstdint>
#include <cstdlib>

namespace {
class OneBook : public ConcordanceCorpus
{
public:
    OneBook()
    {
        const char16_t *verses[] = {u"В начале было Слово, и Слово было у Бога.", u"Кто-то пришёл; бо\u0301льшим стал.",
                                    u"Любовь долготерпит, любви нет конца.", u"1 2 3 -- ** \"\" ё Ё"};
        for (const char16_t *v : verses) {
            const int start = int(m_text.size());
            m_text += QString::number(m_verses.size() + 1) + u' ' + QString::fromUtf16(v);
            m_verses.push_back({1, int(m_verses.size()) + 1, start, int(m_text.size())});
            m_text += QChar(0x2029);
        }
        TextFold::Folded folded = TextFold::fold(m_text);
        m_bytes = folded.bytes;
        m_folded.marks = folded.marks;
        m_folded.bytes = m_bytes;
        std::vector<WordForms::Entry> words;
        for (const char16_t *w : {u"любовь", u"любви", u"слово", u"слова"})
            words.push_back({TextFold::fold(QStringView(w)).bytes, {TextFold::fold(QStringView(w)).bytes.left(4)}});
        m_formsData = WordForms::build(words, {{TextFold::fold(u"любов").bytes, TextFold::fold(u"любо").bytes}});
        m_forms = WordForms(m_formsData);
    }
    int bookCount() const override { return 1; }
    QStringView text(int) const override { return m_text; }
    const FoldedBook &folded(int) const override { return m_folded; }
    int verseCount(int) const override { return int(m_verses.size()); }
    ConcordanceVerse verse(int, int index) const override { return m_verses[std::size_t(index)]; }
    int verseAt(int, int position) const override
    {
        for (std::size_t i = 0; i < m_verses.size(); ++i)
            if (position >= m_verses[i].start && position < m_verses[i].end)
                return int(i);
        return -1;
    }
    const WordForms &forms() const override { return m_forms; }

private:
    QString m_text;
    QByteArray m_bytes, m_formsData;
    FoldedBook m_folded;
    std::vector<ConcordanceVerse> m_verses;
    WordForms m_forms;
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const OneBook book;
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const ConcordanceQuery query = ConcordanceQuery::parse(text);
    std::size_t words = 0;
    for (const ConcordanceTerm &term : query.terms) {
        if (term.words.empty() || (term.phrase && term.words.size() < 2))
            std::abort();
        for (const ConcordanceWord &word : term.words) {
            ++words;
            if (word.folded.isEmpty() || word.shown.size() != word.folded.size() || word.folded.front() == '-'
                || word.folded.back() == '-')
                std::abort();
            for (const char c : word.folded)
                if (c != '-' && !(c == '?' && word.pattern) && !TextFold::isLetter(static_cast<unsigned char>(c)))
                    std::abort();
        }
    }
    if (words > std::size_t(ConcordanceQuery::MaxWords) || (query.blank && !query.terms.empty())
        || query.clauses.size() > std::size_t(ConcordanceQuery::MaxClauses))
        std::abort();
    // Every alternative looks for some term, and names only terms there are.
    for (const ConcordanceQuery::Clause &clause : query.clauses) {
        if (clause.with.empty())
            std::abort();
        for (const std::vector<int> *list : {&clause.with, &clause.without})
            for (const int t : *list)
                if (t < 0 || t >= int(query.terms.size()))
                    std::abort();
    }
    for (const bool forms : {true, false}) {
        ConcordanceOptions options;
        options.allForms = forms;
        options.matchCase = size % 2 == 1;
        const ConcordanceResult result = size % 3 == 0 ? findVerses(book, query, options)
                                                       : searchQuery(book, query, options, {{1, 1, 2, 1, 3}});
        int last = -1;
        for (const ConcordanceHit &hit : result.verses) {
            if (hit.verse <= last || hit.matchCount < 1)
                std::abort();
            last = hit.verse;
            const ConcordanceVerse v = book.verse(1, hit.verse);
            for (int i = 0; i < hit.matchCount; ++i) {
                const auto [start, end] = result.matches[std::size_t(hit.firstMatch + i)];
                if (start < v.start || end > v.end || start >= end)
                    std::abort();
            }
        }
    }

    const WordForms table(QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size)));
    std::vector<QByteArrayView> forms;
    if (!query.terms.empty())
        table.formsOf(query.terms.front().words.front().folded, forms);
    return 0;
}
