// The concordance's corpus for the program's own 77 books: the plain texts (BookTexts),
// the folded texts and the word forms stored beside them by the build, and the verse maps.
#pragma once

#include "Catalogue.h"
#include "Concordance.h"

#include <array>
#include <optional>

class BibleCorpus : public ConcordanceCorpus
{
public:
    // The one corpus of the program; books are read on first use and kept.
    static const BibleCorpus &instance();

    int bookCount() const override;
    QStringView text(int book) const override;
    const FoldedBook &folded(int book) const override;
    int verseCount(int book) const override;
    ConcordanceVerse verse(int book, int index) const override;
    int verseAt(int book, int position) const override;
    const WordForms &forms() const override;
    void prepare(int firstBook, int lastBook) const override;

private:
    BibleCorpus() = default;
    struct Book
    {
        FoldedBook folded;
        QByteArray foldedHere;  // where the build stored no folded text
    };
    const Book &book(int n) const;
    mutable std::array<std::optional<Book>, BookCount> m_books;
};
