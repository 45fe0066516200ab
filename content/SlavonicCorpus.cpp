// The Church Slavonic text as the concordance's corpus, alone or beside the Synodal text.
#include "SlavonicCorpus.h"

#include "BibleCorpus.h"
#include "SlavonicText.h"
#include "TextFold.h"

// Serves the Church Slavonic text, alone or interleaved with the Synodal text, through one set of
// methods. Each call turns the corpus's book number into the catalogue's, then passes Synodal
// books to BibleCorpus and takes the others from SlavonicText. The folded form of a Slavonic book
// is made at its first request and kept for the run.
const SlavonicCorpus &SlavonicCorpus::slavonic()
{
    static const SlavonicCorpus corpus(false);
    return corpus;
}

const SlavonicCorpus &SlavonicCorpus::both()
{
    static const SlavonicCorpus corpus(true);
    return corpus;
}

const SlavonicCorpus::Book &SlavonicCorpus::book(int n) const
{
    Q_ASSERT(n >= 1 && n <= BookCount);
    // Shared by both corpora: the texts are folded once.
    static std::array<std::optional<Book>, BookCount> kept;
    std::optional<Book> &slot = kept[std::size_t(n - 1)];
    if (!slot) {
        TextFold::Folded made = TextFold::fold(SlavonicText::forBook(n).text());
        Book b;
        b.bytes = std::move(made.bytes);
        b.folded.marks = std::move(made.marks);
        slot = std::move(b);
        // Taken from the bytes kept in the slot and only after the move, because b's own bytes
        // have been moved out by then and b ends with this block.
        slot->folded.bytes = slot->bytes;
    }
    return *slot;
}

int SlavonicCorpus::bookCount() const
{
    return m_both ? 2 * BookCount : BookCount;
}

QStringView SlavonicCorpus::text(int n) const
{
    // In the corpus of both texts, books 5 and 6 are both the catalogue's book 3: 5 is odd and
    // goes to BibleCorpus, 6 is even and goes on to SlavonicText.
    if (!isSlavonic(n))
        return BibleCorpus::instance().text(catalogueBook(n));
    return SlavonicText::forBook(catalogueBook(n)).text();
}

const FoldedBook &SlavonicCorpus::folded(int n) const
{
    if (!isSlavonic(n))
        return BibleCorpus::instance().folded(catalogueBook(n));
    return book(catalogueBook(n)).folded;
}

int SlavonicCorpus::verseCount(int n) const
{
    if (!isSlavonic(n))
        return BibleCorpus::instance().verseCount(catalogueBook(n));
    return SlavonicText::forBook(catalogueBook(n)).map().size();
}

ConcordanceVerse SlavonicCorpus::verse(int n, int index) const
{
    if (!isSlavonic(n))
        return BibleCorpus::instance().verse(catalogueBook(n), index);
    const VerseSpan v = SlavonicText::forBook(catalogueBook(n)).map().at(index);
    return {v.chapter, v.verse, v.start, v.end};
}

int SlavonicCorpus::verseAt(int n, int position) const
{
    if (!isSlavonic(n))
        return BibleCorpus::instance().verseAt(catalogueBook(n), position);
    // Titles and prefaces belong to no verse's text.
    const VerseMap &map = SlavonicText::forBook(catalogueBook(n)).map();
    const int i = map.indexAt(position);
    // The index found is checked against the verse's own span, whose end is exclusive: a verse
    // from 10 to 20 holds position 19 but not 20.
    if (i < 0 || position < map.at(i).start || position >= map.at(i).end)
        return -1;
    return i;
}

const WordForms &SlavonicCorpus::forms() const
{
    return BibleCorpus::instance().forms();
}
