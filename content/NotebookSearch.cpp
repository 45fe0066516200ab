// The notebook's text filter: the notes become one small corpus of their own, searched as
// the books are; the books are searched once, only those holding marks.
#include "NotebookSearch.h"

#include "TextFold.h"

#include <algorithm>

namespace {
// The notes of a notebook as a corpus of one book, each note a verse.
class NotesCorpus : public ConcordanceCorpus
{
public:
    NotesCorpus(const Notebook &notebook, const WordForms &forms) : m_forms(forms)
    {
        for (qsizetype i = 0; i < notebook.marks.size(); ++i) {
            const QString &note = notebook.marks[i].note;
            if (note.isEmpty())
                continue;
            const int start = int(m_text.size());
            m_text += note;
            // The verse field carries the mark's index, which is how markOf() leads from a hit
            // back to its mark; notes that are empty add nothing, so a corpus index and a mark
            // index can differ. Notes "ab" on mark 0 and "c" on mark 2 give the spans [0, 2) and
            // [3, 4).
            m_verses.push_back({1, int(i), start, int(m_text.size())});
            // Added after the span was closed, so the line feed belongs to no note and keeps the
            // last word of one apart from the first word of the next.
            m_text += u'\n';
        }
        TextFold::Folded folded = TextFold::fold(m_text);
        m_bytes = std::move(folded.bytes);
        m_folded.bytes = m_bytes;
        m_folded.marks = std::move(folded.marks);
    }
    int bookCount() const override { return 1; }
    QStringView text(int) const override { return m_text; }
    const FoldedBook &folded(int) const override { return m_folded; }
    int verseCount(int) const override { return int(m_verses.size()); }
    ConcordanceVerse verse(int, int index) const override { return m_verses[size_t(index)]; }
    int verseAt(int, int position) const override
    {
        // Spans are appended in rising order, as the binary search needs. A position on a
        // separator counts with the note before it; -1 means no note starts that early.
        auto after = std::upper_bound(m_verses.begin(), m_verses.end(), position,
                                      [](int p, const ConcordanceVerse &v) { return p < v.start; });
        return int(after - m_verses.begin()) - 1;
    }
    const WordForms &forms() const override { return m_forms; }
    // The mark a note verse belongs to.
    int markOf(int index) const { return m_verses[size_t(index)].verse; }

private:
    // A reference: the word forms must outlive the corpus. In marksMatching() they come from
    // `bible`, which does.
    const WordForms &m_forms;
    QString m_text;
    QByteArray m_bytes;
    FoldedBook m_folded;
    std::vector<ConcordanceVerse> m_verses;
};
}  // namespace

std::vector<bool> marksMatching(const Notebook &notebook, const ConcordanceCorpus &bible, QStringView query)
{
    std::vector<bool> found(size_t(notebook.marks.size()), false);
    const ConcordanceQuery parsed = ConcordanceQuery::parse(query);
    if (parsed.blank) {
        std::fill(found.begin(), found.end(), true);
        return found;
    }
    ConcordanceOptions options;
    const NotesCorpus notes(notebook, bible.forms());
    for (const ConcordanceHit &hit : findVerses(notes, parsed, options).verses)
        found[size_t(notes.markOf(hit.verse))] = true;

    // The verses, book by book, of the books that hold marks.
    std::vector<bool> hasMarks(size_t(bible.bookCount()) + 1, false);
    // A mark with a book number outside the corpus gets no verse search, but its note can still
    // match.
    for (const Mark &mark : notebook.marks)
        if (mark.book >= 1 && mark.book <= bible.bookCount())
            hasMarks[size_t(mark.book)] = true;
    for (int book = 1; book <= bible.bookCount(); ++book) {
        if (!hasMarks[size_t(book)])
            continue;
        options.firstBook = options.lastBook = book;
        const ConcordanceResult result = findVerses(bible, parsed, options);
        if (result.verses.empty())
            continue;
        std::vector<std::pair<int, int>> verses;  // chapter, verse of each hit
        for (const ConcordanceHit &hit : result.verses) {
            const ConcordanceVerse v = bible.verse(book, hit.verse);
            verses.emplace_back(v.chapter, v.verse);
        }
        for (qsizetype i = 0; i < notebook.marks.size(); ++i) {
            const Mark &m = notebook.marks[i];
            // A mark already found by its note is passed over, since the assignment below would
            // overwrite its flag with false.
            if (m.book != book || found[size_t(i)])
                continue;
            // The first hit at or after the mark's start decides, provided the hits come in text
            // order. For a mark on 3:16–3:18, hits 3:10 and 3:17 give 3:17, so it is found; hits
            // 3:10 and 3:20 give 3:20, so it is not. Offsets play no part: a mark on half a verse
            // is found by a word in the other half.
            const auto first = std::lower_bound(verses.begin(), verses.end(), std::pair(m.chapterFrom, m.verseFrom));
            found[size_t(i)] = first != verses.end() && *first <= std::pair(m.chapterTo, m.verseTo);
        }
    }
    return found;
}
