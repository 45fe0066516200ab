// The whole-Bible search's walk over the following books.
#include "BibleSearch.h"

#include "BookTexts.h"
#include "Catalogue.h"

BibleSearch::BibleSearch(int currentBook, TextSource texts)
    : m_texts(texts ? std::move(texts) : TextSource([](int book) { return QStringView(BookTexts::text(book)); })),
      m_stepsLeft(qMax(BookCount - qMax(currentBook, 0), 0) + 1)
{
}

int BibleSearch::findInBook(int book, QStringView text, TextFindOptions options) const
{
    const QStringView plain = m_texts(book);
    return findText(plain, text, 0, int(plain.size()), options);
}

BibleSearch::Step BibleSearch::next(int currentBook, QStringView text, TextFindOptions options, bool stopped)
{
    if (m_stepsLeft == 0)
        return {Step::OutOfSteps, currentBook};
    --m_stepsLeft;
    // The book number is never below 0; should a caller hand one in, the walk begins at book 1.
    const int book = qMax(currentBook, 0) + 1;
    if (book > BookCount)
        return {Step::PastTheEnd, book};
    // The last book is loaded even without a hit: the search ends with it on display.
    if (stopped || book == BookCount || findInBook(book, text, options) >= 0)
        return {Step::Load, book};
    return {Step::Skip, book};
}
