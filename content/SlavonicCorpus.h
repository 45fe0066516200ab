// The concordance's corpus of the Church Slavonic text (SlavonicText), alone or beside the
// Synodal text. Folded at run time (ё as е, lower case, stress marks dropped, as the Synodal
// text is folded by the build); its word forms are the Synodal text's, so that a word's
// forms count as far as the Russian analysis of that text reaches (and, with the stemmer,
// a word of neither text by its stem).
#pragma once

#include "Catalogue.h"
#include "Concordance.h"

#include <QByteArray>

#include <array>
#include <optional>

class SlavonicCorpus : public ConcordanceCorpus
{
public:
    // The Church Slavonic text alone: book n is the catalogue's book n.
    static const SlavonicCorpus &slavonic();
    // Both texts: book 2n - 1 is the Synodal text of the catalogue's book n, 2n its Church
    // Slavonic text, so that hits come book by book, the Synodal text first.
    static const SlavonicCorpus &both();

    // The catalogue's book of a book of the corpus, and whether it is the Church Slavonic
    // text; the corpus's first and last book for the catalogue's books first..last.
    int catalogueBook(int book) const { return m_both ? (book + 1) / 2 : book; }
    bool isSlavonic(int book) const { return !m_both || book % 2 == 0; }
    int corpusFirst(int first) const { return m_both ? 2 * first - 1 : first; }
    int corpusLast(int last) const { return m_both ? 2 * last : last; }

    int bookCount() const override;
    QStringView text(int book) const override;
    const FoldedBook &folded(int book) const override;
    int verseCount(int book) const override;
    ConcordanceVerse verse(int book, int index) const override;
    int verseAt(int book, int position) const override;
    const WordForms &forms() const override;

private:
    explicit SlavonicCorpus(bool both) : m_both(both) {}
    struct Book
    {
        FoldedBook folded;
        QByteArray bytes;
    };
    const Book &book(int n) const;  // the Church Slavonic text of the catalogue's book n
    bool m_both;
};
