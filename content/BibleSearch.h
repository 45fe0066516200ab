// BibleSearch: one press of the find dialog's "Найти", from the attempt in the book on
// display through the following books, as a widget-free object. It owns the walk (which
// book comes next, which is passed on its plain text and which is loaded), the writes to
// the reading state that go with it, the end of every press and its bound, and the one
// options value taken from the check boxes for each book. It tells its driver, action by
// action, what to do next; the driver (the search dialog) does the loading, the caption,
// the view's find and the box, and lets pending events through where it is told to.
#pragma once

#include "TReadingState.h"
#include "TextFinder.h"

#include <QStringView>

#include <functional>

// The texts a find searches: the Synodal text (always, with one column), or with the two
// columns shown the Church Slavonic text, or both.
enum class SearchTexts { Synodal, Slavonic, Both };

// The three check boxes of the dialog and, with two columns, its choice of text, taken at once.
struct SearchOptions
{
    bool matchCase = false;   // "С учётом регистра"
    bool wholeWord = false;   // "Слово целиком"
    bool wholeBible = false;  // "Во всей Библии"
    SearchTexts texts = SearchTexts::Synodal;  // "Какой текст"

    // The options of the find, in the view and in a book's plain text alike.
    TextFindOptions find() const { return {matchCase, wholeWord}; }
};

class BibleSearch
{
public:
    // The plain text of book n (1..77); BookTexts::text unless a caller gives another, and
    // for the Church Slavonic text SlavonicText's.
    using TextSource = std::function<QStringView(int book)>;

    struct Action
    {
        enum Kind {
            TakeOptions,       // read the check boxes and hand them to take()
            TakeSearchText,    // the box's text becomes SearchText, or the box shows SearchText
            FindInView,        // the view's find as the dialog does it, with options(); report found()
            NameBook,          // the main window's caption := the title of `book`
            LoadBook,          // load the book of CurrentCode into the view (ReadMat)
            LetEventsThrough,  // process pending events: handlers may run and change things
            AskAfterMiss,      // the not-found box; report answered()
            HideDialog,        // close (hide) the search dialog
            Done,              // the press has ended; see end()
        };
        Kind kind;
        int book = 0;  // for NameBook and LoadBook: the book stepped to
    };

    // How the last press ended.
    enum class End {
        None,               // no press yet, or one is under way
        Hit,                // the view found the text and selected it
        MissAsked,          // the miss was asked about (the dialog hidden unless "OK")
        Stopped,            // "Отмена" or the close box: ends at the next book, loaded, not searched
        OutOfSteps,         // handlers moved the search back while it ran; the bound ended it
        MainWindowClosing,  // the program is ending: nothing more is loaded or asked
        OpenedFromTree,     // a book opened from the tree became the one to search
        Abandoned,          // a failure (a book that cannot be loaded) ended it on the way
    };

    explicit BibleSearch(TReadingState &state, TextSource texts = {}, TextSource slavonicTexts = {});

    // Starts a press; false, and nothing done, while one is under way: a press of "Найти"
    // during a search, or while its not-found box is open, does nothing.
    bool begin();
    bool isRunning() const { return m_running; }
    // The next thing to do. The press has ended once it returns Done.
    Action next();

    // Answers to the actions.
    void take(const SearchOptions &options);  // TakeOptions
    void found(bool hit);                     // FindInView
    void answered(bool ok);                   // AskAfterMiss: true for "OK"

    // What handlers tell the running press while events are let through. A closing main
    // window is told also when it closed before the press began.
    void bookOpenedFromTree();
    void mainWindowClosing();

    // A failure out of the driver's work ends the press where it stands.
    void abandon();

    // The options taken last: those of the book being searched.
    const SearchOptions &options() const { return m_options; }
    End end() const { return m_end; }

    // Where the view's find from position 0 would find `text` in book n, or -1.
    int findInBook(int book, QStringView text, TextFindOptions options) const;
    // Whether book n holds `text` in the texts the options choose.
    bool bookHolds(int book, QStringView text, const SearchOptions &options) const;

private:
    enum class At {
        FirstOptions,
        FirstFind,
        AfterFind,
        StepOptions,
        StepCheck,
        Step,
        AfterPass,
        AfterLoad,
        AfterLoadEvents,
        AfterLoadCaption,
        ShowReached,
        ShowReachedCaption,
        Miss,
        AfterAsk,
        Finish,
    };
    Action finish(End end, Action::Kind last = Action::Done);
    Action showReachedThen(At then, End end);

    TReadingState &m_state;
    TextSource m_texts;
    TextSource m_slavonicTexts;
    bool m_running = false;
    At m_at = At::FirstOptions;
    At m_afterShown = At::Miss;  // where the walk goes once the book reached is shown
    End m_end = End::None;
    End m_endAfterShown = End::None;
    SearchOptions m_options;
    bool m_hit = false;
    bool m_ok = false;
    bool m_openedFromTree = false;
    bool m_closing = false;
    int m_stepsLeft = -1;        // set at the first step after the miss in the book on display
    int m_reached = 0;           // the book the walk has stepped to last
    bool m_reachedShown = true;  // and whether the view holds it
};
