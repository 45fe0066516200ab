// One press of "Найти": the attempt in the book on display, then the walk over the
// following books.
#include "BibleSearch.h"

#include "BookTexts.h"
#include "Catalogue.h"
#include "ParallelLayout.h"
#include "SlavonicText.h"

BibleSearch::BibleSearch(TReadingState &state, TextSource texts, TextSource slavonicTexts)
    : m_state(state),
      m_texts(texts ? std::move(texts) : TextSource([](int book) { return QStringView(BookTexts::text(book)); })),
      m_slavonicTexts(slavonicTexts ? std::move(slavonicTexts) : TextSource([](int book) {
          return QStringView(SlavonicText::forBook(book).text());
      }))
{}

int BibleSearch::findInBook(int book, QStringView text, TextFindOptions options) const
{
    const QStringView plain = m_texts(book);
    return findText(plain, text, 0, int(plain.size()), options);
}

bool BibleSearch::bookHolds(int book, QStringView text, const SearchOptions &options) const
{
    if (options.texts != SearchTexts::Slavonic && findInBook(book, text, options.find()) >= 0)
        return true;
    if (options.texts == SearchTexts::Synodal)
        return false;
    const QStringView plain = m_slavonicTexts(book);
    return findText(plain, ParallelLayout::slavonicSpelling(text), 0, int(plain.size()), options.find()) >= 0;
}

bool BibleSearch::begin()
{
    if (m_running)
        return false;
    m_running = true;
    m_at = At::FirstOptions;
    m_end = End::None;
    m_hit = m_ok = m_openedFromTree = m_closing = false;
    m_stepsLeft = -1;
    m_reached = 0;
    m_reachedShown = true;
    return true;
}

void BibleSearch::take(const SearchOptions &options)
{
    m_options = options;
}

void BibleSearch::found(bool hit)
{
    m_hit = hit;
}

void BibleSearch::answered(bool ok)
{
    m_ok = ok;
}

void BibleSearch::bookOpenedFromTree()
{
    if (m_running)
        m_openedFromTree = true;
}

void BibleSearch::mainWindowClosing()
{
    if (m_running)
        m_closing = true;
}

void BibleSearch::abandon()
{
    if (m_running)
        finish(End::Abandoned);
}

BibleSearch::Action BibleSearch::finish(End end, Action::Kind last)
{
    m_end = end;
    m_running = false;
    return {last};
}

// Where the walk ends on a book it passed without loading, that book is loaded, so that
// the view, the caption and the reading state name the same book; then it goes on at `then`.
BibleSearch::Action BibleSearch::showReachedThen(At then, End end)
{
    m_afterShown = then;
    m_endAfterShown = end;
    m_at = At::ShowReached;
    return next();
}

BibleSearch::Action BibleSearch::next()
{
    if (!m_running)
        return {Action::Done};
    switch (m_at) {
    // The attempt in the book on display, from the caret or the end of the selection.
    case At::FirstOptions:
        m_at = At::FirstFind;
        return {Action::TakeOptions};
    case At::FirstFind:
        m_at = At::AfterFind;
        return {Action::FindInView};
    case At::AfterFind:
        if (m_hit)
            return finish(End::Hit);
        m_at = At::StepOptions;
        return next();

    // The following books, one step each: a book without a hit is passed on its plain text
    // and only named in the caption; the book with the hit, or the last one, is loaded and
    // searched in the view, which has the last word. Each step lets pending events through,
    // so "Отмена" and the close box stop the search at the next step, which loads and names
    // that book but does not search it.
    case At::StepOptions:
        m_at = At::StepCheck;
        return {Action::TakeOptions};
    case At::StepCheck:
        // "Во всей Библии" cleared (or never set): the miss is asked about in the book reached.
        if (!m_options.wholeBible)
            return showReachedThen(At::Miss, End::None);
        // The tree has made the book it opened the one to search: the press ends there.
        if (m_openedFromTree)
            return finish(End::OpenedFromTree);
        m_at = At::Step;
        return {Action::TakeSearchText};
    case At::Step: {
        // However the reading state is changed under the search, one press takes at most one
        // step per book left after the book it began in, plus the step past the last book.
        if (m_stepsLeft < 0)
            m_stepsLeft = qMax(BookCount - qMax(m_state.CurrentBook, 0), 0) + 1;
        if (m_stepsLeft == 0)
            return showReachedThen(At::Finish, End::OutOfSteps);
        --m_stepsLeft;
        // The book number is never below 0; should it be, the walk begins at book 1.
        const int book = qMax(m_state.CurrentBook, 0) + 1;
        m_state.CurrentBook = book;
        m_state.SearchStart = 0;
        if (book > BookCount)
            return showReachedThen(At::Miss, End::None);
        // Once the main window has been closed the program is ending: no book is loaded.
        if (m_closing)
            return finish(End::MainWindowClosing);
        m_state.CurrentCode = QString::fromLatin1(BookCodes[book - 1]);
        m_reached = book;
        // The last book is loaded even without a hit: the search ends with it on display.
        if (m_state.SearchStopped || book == BookCount || bookHolds(book, m_state.SearchText, m_options)) {
            m_at = At::AfterLoad;
            return {Action::LoadBook, book};
        }
        m_reachedShown = false;
        m_at = At::AfterPass;
        return {Action::NameBook, book};
    }
    case At::AfterPass:
        m_at = At::StepOptions;
        return {Action::LetEventsThrough};
    case At::AfterLoad:
        m_at = At::AfterLoadEvents;
        return {Action::LetEventsThrough};
    case At::AfterLoadEvents:
        if (m_openedFromTree)
            return finish(End::OpenedFromTree);
        m_reachedShown = true;
        m_at = At::AfterLoadCaption;
        return {Action::NameBook, m_reached};
    case At::AfterLoadCaption:
        if (m_state.SearchStopped)
            return finish(End::Stopped);
        if (m_closing)
            return finish(End::MainWindowClosing);
        // Should the view not find what the plain text held, its answer stands and the
        // search goes on after this book.
        m_at = At::AfterFind;
        return {Action::FindInView};

    case At::ShowReached:
        if (m_reachedShown || m_closing) {
            m_at = m_afterShown;
            return next();
        }
        m_reachedShown = true;
        m_at = At::ShowReachedCaption;
        return {Action::LoadBook, m_reached};
    case At::ShowReachedCaption:
        m_at = m_afterShown;
        if (m_openedFromTree)
            return next();
        return {Action::NameBook, m_reached};

    // The miss: asked about, unless the program is ending, when the dialog just closes.
    case At::Miss:
        if (m_closing)
            return finish(End::MainWindowClosing, Action::HideDialog);
        m_at = At::AfterAsk;
        return {Action::AskAfterMiss};
    case At::AfterAsk:
        // Any answer but "OK" hides the dialog.
        return finish(End::MissAsked, m_ok ? Action::Done : Action::HideDialog);
    case At::Finish:
        return finish(m_endAfterShown);
    }
    return finish(End::Abandoned);
}
