// One press of "Найти" as BibleSearch runs it, on a made-up Bible of 77 short texts and
// without widgets: which following book is loaded and which are passed, the writes to the
// reading state, every way a press ends (hit, miss asked about, stopped, out of steps, the
// main window closing, a book opened from the tree), its bound however the state is moved
// under it, the one options value per book, and no second press while one runs.
#include "BibleSearch.h"
#include "Catalogue.h"

#include <QTest>

#include <stdexcept>
#include <utility>

namespace {
// Book n reads "книга n"; a few books hold more.
QStringList madeUpBible()
{
    QStringList books;
    for (int n = 1; n <= BookCount; ++n)
        books << QStringLiteral("книга %1").arg(n);
    books[40 - 1] += u" Моисеев закон"_qs;
    books[42 - 1] += u" и Моисей сказал"_qs;
    return books;
}

// The same books' second text: book 41 alone holds "глаголаше", book 40 "Моисей" too.
QStringList madeUpSecondText()
{
    QStringList books;
    for (int n = 1; n <= BookCount; ++n)
        books << QStringLiteral("глава %1").arg(n);
    books[40 - 1] += u" Моисей рече"_qs;
    books[41 - 1] += u" глаголаше ему"_qs;
    return books;
}

QString codeOf(int book)
{
    return QString::fromLatin1(BookCodes[book - 1]);
}

// The dialog and the main window, played over the made-up Bible: the check boxes, the edit
// box, the book in the view and its selection, the caption, the box and its answer. Every
// action is written to the trace: "N40" named, "L40" loaded, "F40+" / "F40-" a hit or a
// miss of the view's find in book 40, "?" the box, "H" the dialog hidden.
struct Desk
{
    QStringList bible = madeUpBible();
    QStringList second = madeUpSecondText();
    TReadingState state;
    BibleSearch search{state, [this](int book) { return QStringView(bible[book - 1]); },
                       [this](int book) { return QStringView(second[book - 1]); }};
    SearchOptions boxes;
    QString box;            // the edit box
    int shown = 0;          // the book in the view; 0 before any
    int selectionEnd = -1;  // the end of the view's selection; -1 without one
    QString caption;
    bool answer = true;  // the box answered "OK"
    bool hidden = false;
    int events = 0;                      // times events were let through
    std::function<void()> duringEvents;  // handlers that run nested while events go through
    std::function<void()> duringBox;     // and while the box is open
    int failAtLoad = 0;                  // loading this book fails
    QStringList trace;
    QList<TextFindOptions> viewFinds;

    // Starts a book as a tree activation does.
    void open(int book)
    {
        state.CurrentCode = codeOf(book);
        state.CurrentBook = book;
        shown = book;
        selectionEnd = -1;
        caption = BookTitles[book - 1];
    }

    void letEventsThrough()
    {
        ++events;
        if (duringEvents)
            duringEvents();
    }

    bool findInView(const SearchOptions &options)
    {
        if (!box.isEmpty())
            state.SearchText = box;
        else
            box = state.SearchText;
        const int start = selectionEnd >= 0 ? selectionEnd : state.SearchStart;
        letEventsThrough();
        // The texts chosen, the second after the first, as the two columns' rows are read.
        QString text;
        if (shown && options.texts != SearchTexts::Slavonic)
            text = bible[shown - 1];
        if (shown && options.texts != SearchTexts::Synodal)
            text += u'\n' + second[shown - 1];
        viewFinds << options.find();
        const int at = findText(text, state.SearchText, start, int(text.size()) - start, options.find());
        trace << QStringLiteral("F%1%2").arg(shown).arg(QChar(at >= 0 ? u'+' : u'-'));
        if (at < 0)
            return false;
        selectionEnd = at + int(state.SearchText.size());
        letEventsThrough();
        return true;
    }

    // One press of "Найти"; false when it was refused.
    bool press()
    {
        if (!search.begin())
            return false;
        struct Abandon
        {
            BibleSearch &search;
            ~Abandon() { search.abandon(); }
        } abandon{search};
        for (;;) {
            const BibleSearch::Action action = search.next();
            switch (action.kind) {
            case BibleSearch::Action::TakeOptions:
                search.take(boxes);
                break;
            case BibleSearch::Action::TakeSearchText:
                if (!box.isEmpty())
                    state.SearchText = box;
                else
                    box = state.SearchText;
                break;
            case BibleSearch::Action::FindInView:
                search.found(findInView(search.options()));
                break;
            case BibleSearch::Action::NameBook:
                trace << QStringLiteral("N%1").arg(action.book);
                caption = BookTitles[action.book - 1];
                break;
            case BibleSearch::Action::LoadBook: {
                const int book = FindBookByCode(state.CurrentCode);
                if (book == 0 || book == failAtLoad)
                    throw std::runtime_error("the book cannot be read");
                trace << QStringLiteral("L%1").arg(book);
                shown = book;
                selectionEnd = -1;
                caption = state.ChosenNodeText;
                break;
            }
            case BibleSearch::Action::LetEventsThrough:
                letEventsThrough();
                break;
            case BibleSearch::Action::AskAfterMiss:
                trace << u"?"_qs;
                if (duringBox)
                    duringBox();
                search.answered(answer);
                break;
            case BibleSearch::Action::HideDialog:
                trace << u"H"_qs;
                hidden = true;
                break;
            case BibleSearch::Action::Done:
                return true;
            }
        }
    }

    QString pressed()
    {
        const QStringList before = std::exchange(trace, {});
        if (!press()) {
            trace = before;
            return u"refused"_qs;
        }
        return trace.join(u' ');
    }
};

// The books after `from` up to the last, passed, then the last loaded and searched in vain.
QString toTheEnd(int from)
{
    QStringList steps;
    for (int book = from + 1; book < BookCount; ++book)
        steps << QStringLiteral("N%1").arg(book);
    steps << QStringLiteral("L%1 N%1 F%1-").arg(BookCount);
    return steps.join(u' ');
}
}  // namespace

class TestBibleSearch : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { FillBookTitles(); }

    // With two columns the texts chosen decide which following book holds the text: it is
    // loaded, the books before it passed.
    void theTextsChosenDecideTheBookLoaded_data()
    {
        QTest::addColumn<int>("texts");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("Church Slavonic") << int(SearchTexts::Slavonic) << u"глаголаше"_qs
                                         << u"F38- N39 N40 L41 N41 F41+"_qs;
        QTest::newRow("Synodal, which lacks it")
            << int(SearchTexts::Synodal) << u"глаголаше"_qs << (u"F38- "_qs + toTheEnd(38) + u" ?"_qs);
        QTest::newRow("both") << int(SearchTexts::Both) << u"глаголаше"_qs << u"F38- N39 N40 L41 N41 F41+"_qs;
        QTest::newRow("both, the first holder") << int(SearchTexts::Both) << u"рече"_qs << u"F38- N39 L40 N40 F40+"_qs;
        QTest::newRow("Church Slavonic, not the Synodal's")
            << int(SearchTexts::Slavonic) << u"сказал"_qs << (u"F38- "_qs + toTheEnd(38) + u" ?"_qs);
    }

    void theTextsChosenDecideTheBookLoaded()
    {
        QFETCH(int, texts);
        QFETCH(QString, text);
        QFETCH(QString, expected);
        Desk desk;
        desk.open(38);
        desk.boxes = {false, false, true, SearchTexts(texts)};
        desk.box = text;
        QCOMPARE(desk.pressed(), expected);
    }

    // A press that runs its course: where it ends, what it loads and passes, and the state.
    void oneRun_data()
    {
        QTest::addColumn<int>("from");  // the book on display and in CurrentBook
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("matchCase");
        QTest::addColumn<bool>("wholeWord");
        QTest::addColumn<bool>("wholeBible");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("endsIn");  // CurrentBook afterwards

        QTest::newRow("hit in the book on display") << 40 << u"моисе"_qs << false << false << true << u"F40+"_qs << 40;
        QTest::newRow("miss, one book only") << 38 << u"моисе"_qs << false << false << false << u"F38- ?"_qs << 38;
        QTest::newRow("next holder loaded")
            << 38 << u"моисе"_qs << false << false << true << u"F38- N39 L40 N40 F40+"_qs << 40;
        QTest::newRow("case passes the holders")
            << 38 << u"моисе"_qs << true << false << true << (u"F38- "_qs + toTheEnd(38) + u" ?"_qs) << 78;
        QTest::newRow("whole word passes one")
            << 38 << u"Моисей"_qs << false << true << true << u"F38- N39 N40 N41 L42 N42 F42+"_qs << 42;
        // Case and whole word each decide alone: were they swapped in the plain-text check,
        // these two would walk past their books.
        QTest::newRow("whole word, any case")
            << 38 << u"моисей"_qs << false << true << true << u"F38- N39 N40 N41 L42 N42 F42+"_qs << 42;
        QTest::newRow("case, inside a word")
            << 38 << u"Моисе"_qs << true << false << true << u"F38- N39 L40 N40 F40+"_qs << 40;
        QTest::newRow("miss ends on the last book")
            << 74 << u"щъщ"_qs << false << false << true << u"F74- N75 N76 L77 N77 F77- ?"_qs << 78;
        QTest::newRow("the last book is loaded")
            << 76 << u"щъщ"_qs << false << false << true << u"F76- L77 N77 F77- ?"_qs << 78;
        QTest::newRow("past the last book") << 77 << u"щъщ"_qs << false << false << true << u"F77- ?"_qs << 78;
        QTest::newRow("further past it") << 78 << u"щъщ"_qs << false << false << true << u"F77- ?"_qs << 79;
        QTest::newRow("before any book") << 0 << u"книга 1"_qs << true << true << true << u"F0- L1 N1 F1+"_qs << 1;
        QTest::newRow("empty text finds nothing")
            << 75 << QString() << false << false << true << u"F75- N76 L77 N77 F77- ?"_qs << 78;
    }
    void oneRun()
    {
        QFETCH(int, from);
        QFETCH(QString, text);
        QFETCH(bool, matchCase);
        QFETCH(bool, wholeWord);
        QFETCH(bool, wholeBible);
        QFETCH(QString, expected);
        QFETCH(int, endsIn);
        Desk desk;
        // Past the last book, the last stays on display.
        if (from >= 1)
            desk.open(qMin(from, BookCount));
        desk.state.CurrentBook = from;
        desk.state.ChosenNodeText = u"узел"_qs;
        desk.boxes = {matchCase, wholeWord, wholeBible};
        desk.box = text;
        QCOMPARE(desk.pressed(), expected);
        QCOMPARE(desk.state.CurrentBook, endsIn);
        QCOMPARE(desk.state.SearchText, text);
        const bool hit = expected.endsWith(u'+');
        QCOMPARE(desk.search.end(), hit ? BibleSearch::End::Hit : BibleSearch::End::MissAsked);
        QVERIFY(!desk.search.isRunning());
        QVERIFY(!desk.hidden);  // answered "OK"
        if (endsIn != from) {
            // Every step sets the start to 0; the view, the code and the caption name the
            // book reached, the book past the last leaves the last on display.
            QCOMPARE(desk.state.SearchStart, 0);
            const int last = qMin(endsIn, BookCount);
            QCOMPARE(desk.state.CurrentCode.str(), codeOf(last));
            QCOMPARE(desk.shown, last);
            QCOMPARE(desk.caption, BookTitles[last - 1]);
        }
        // The view searched with the options of the check boxes, case and whole word apart.
        for (const TextFindOptions &used : desk.viewFinds)
            QVERIFY(used.matchCase == matchCase && used.wholeWord == wholeWord);
    }

    void answerOtherThanOkHidesTheDialog()
    {
        Desk desk;
        desk.open(40);
        desk.box = u"щъщ"_qs;
        desk.answer = false;
        QCOMPARE(desk.pressed(), u"F40- ? H"_qs);
        QCOMPARE(desk.search.end(), BibleSearch::End::MissAsked);
        QVERIFY(desk.hidden);
    }

    // "Отмена" or the close box, already before the press or while events go through: the
    // next book is loaded and named but not searched, and nothing is asked.
    void stoppedEndsOnTheNextBook()
    {
        Desk desk;
        desk.open(10);
        desk.boxes.wholeBible = true;
        desk.box = u"щъщ"_qs;
        desk.state.SearchStopped = true;
        QCOMPARE(desk.pressed(), u"F10- L11 N11"_qs);
        QCOMPARE(desk.search.end(), BibleSearch::End::Stopped);

        desk.open(10);
        desk.state.SearchStopped = false;
        desk.duringEvents = [&] {
            if (desk.caption == BookTitles[12 - 1])
                desk.state.SearchStopped = true;
        };
        QCOMPARE(desk.pressed(), u"F10- N11 N12 L13 N13"_qs);
        QCOMPARE(desk.search.end(), BibleSearch::End::Stopped);
        QCOMPARE(desk.state.CurrentBook, 13);
        QCOMPARE(desk.shown, 13);
    }

    // A handler that puts the search back to where it began whenever events go through:
    // the press still ends, after one step per book left and the step past the last, on a
    // book that the view, the caption and the reading state agree on.
    void onePressTakesNoMoreStepsThanBooksLeft()
    {
        for (const int from : {0, 1, 50, 75}) {
            Desk desk;
            if (from)
                desk.open(from);
            desk.boxes.wholeBible = true;
            desk.box = u"щъщ"_qs;
            desk.duringEvents = [&] { desk.state.CurrentBook = from; };
            desk.pressed();
            QCOMPARE(desk.search.end(), BibleSearch::End::OutOfSteps);
            QCOMPARE(desk.trace.count(u"N%1"_qs.arg(from + 1)), BookCount - from + 1 + 1);
            QCOMPARE(desk.trace.count(u"?"_qs), 0);
            QCOMPARE(desk.shown, FindBookByCode(desk.state.CurrentCode));
            QCOMPARE(desk.caption, BookTitles[desk.shown - 1]);
        }
    }

    // Once the main window closes, no book is loaded any more and nothing is asked.
    void mainWindowClosingEndsIt()
    {
        Desk desk;
        desk.open(1);
        desk.boxes.wholeBible = true;
        desk.box = u"щъщ"_qs;
        desk.duringEvents = [&] {
            if (desk.caption == BookTitles[3 - 1])
                desk.search.mainWindowClosing();
        };
        QCOMPARE(desk.pressed(), u"F1- N2 N3"_qs);
        QCOMPARE(desk.search.end(), BibleSearch::End::MainWindowClosing);
        QCOMPARE(desk.state.CurrentCode.str(), codeOf(3));
        QCOMPARE(desk.state.CurrentBook, 4);

        // Closed before the press: a miss hides the dialog without asking.
        desk.duringEvents = {};
        desk.boxes.wholeBible = false;
        QVERIFY(desk.search.begin());
        desk.search.mainWindowClosing();
        QCOMPARE(desk.search.next().kind, BibleSearch::Action::TakeOptions);
        desk.search.take(desk.boxes);
        QCOMPARE(desk.search.next().kind, BibleSearch::Action::FindInView);
        desk.search.found(false);
        QCOMPARE(desk.search.next().kind, BibleSearch::Action::TakeOptions);
        desk.search.take(desk.boxes);
        QCOMPARE(desk.search.next().kind, BibleSearch::Action::HideDialog);
        QCOMPARE(desk.search.next().kind, BibleSearch::Action::Done);
        QCOMPARE(desk.search.end(), BibleSearch::End::MainWindowClosing);
    }

    // A book opened from the tree while the search runs becomes the one to search: the
    // press ends there, with nothing loaded after it and no caption over the tree's.
    void bookOpenedFromTheTreeEndsIt_data()
    {
        QTest::addColumn<int>("atBook");  // the caption that lets the tree in
        QTest::addColumn<QString>("expected");
        QTest::newRow("while a book is passed") << 10 << u"F1- N2 N3 N4 N5 N6 N7 N8 N9 N10"_qs;
        QTest::newRow("while a book is loaded") << 1 << u"F1- L2"_qs;
    }
    void bookOpenedFromTheTreeEndsIt()
    {
        QFETCH(int, atBook);
        QFETCH(QString, expected);
        Desk desk;
        desk.open(1);
        desk.state.ChosenNodeText = BookTitles[0];
        desk.boxes.wholeBible = true;
        desk.box = u"книга 2"_qs;
        if (atBook != 1)
            desk.box = u"щъщ"_qs;
        bool opened = false;
        desk.duringEvents = [&] {
            if (desk.events > 1 && desk.caption == BookTitles[atBook - 1] && !opened) {
                opened = true;
                desk.open(30);
                desk.state.ChosenNodeText = BookTitles[29];
                desk.caption = BookTitles[29];
                desk.state.SearchStart = 0;
                desk.search.bookOpenedFromTree();
            }
        };
        QCOMPARE(desk.pressed(), expected);
        QVERIFY(opened);
        QCOMPARE(desk.search.end(), BibleSearch::End::OpenedFromTree);
        QCOMPARE(desk.shown, 30);
        QCOMPARE(desk.caption, BookTitles[29]);
        QCOMPARE(desk.state.CurrentBook, 30);
        QCOMPARE(desk.state.CurrentCode.str(), codeOf(30));
    }

    // The check boxes are taken once for each book, for its plain text and the view alike:
    // a change while a book loads counts from the next book on; clearing "Во всей Библии"
    // asks about the miss in the book reached, loading it first.
    void optionsTakeEffectAtTheNextBook()
    {
        Desk desk;
        desk.open(38);
        desk.boxes.wholeBible = true;
        desk.box = u"моисе"_qs;
        desk.duringEvents = [&] {
            if (desk.shown == 40)
                desk.boxes.matchCase = true;  // ticked while book 40 loads
        };
        QCOMPARE(desk.pressed(), u"F38- N39 L40 N40 F40+"_qs);

        // The next press takes the ticked box: no other book holds "моисе" in that case.
        desk.duringEvents = {};
        QCOMPARE(desk.pressed(), u"F40- "_qs + toTheEnd(40) + u" ?"_qs);

        desk.open(40);
        desk.boxes = {false, false, true};
        desk.box = u"щъщ"_qs;
        desk.duringEvents = [&] {
            if (desk.caption == BookTitles[45 - 1])
                desk.boxes.wholeBible = false;
        };
        QCOMPARE(desk.pressed(), u"F40- N41 N42 N43 N44 N45 L45 N45 ?"_qs);
        QCOMPARE(desk.state.CurrentBook, 45);
        QCOMPARE(desk.shown, 45);
    }

    // A press while one runs, during any pause or while its box is open, does nothing;
    // afterwards presses work again, also after a failure ended a press on the way.
    void noSecondPressWhileOneRuns()
    {
        Desk desk;
        desk.open(70);
        desk.boxes.wholeBible = true;
        desk.box = u"щъщ"_qs;
        QStringList nested;
        bool pressing = false;  // one level: a second press's own pauses press no further
        desk.duringEvents = [&] {
            if (!std::exchange(pressing, true)) {
                nested << desk.pressed();
                pressing = false;
            }
        };
        desk.duringBox = desk.duringEvents;
        QVERIFY(desk.press());
        QCOMPARE(desk.trace.count(u"?"_qs), 1);
        QVERIFY(desk.events >= 7);
        QCOMPARE(nested.size(), desk.events + 1);
        QCOMPARE(nested.count(u"refused"_qs), nested.size());

        desk.duringEvents = desk.duringBox = {};
        desk.open(70);
        QCOMPARE(desk.pressed(), u"F70- N71 N72 N73 N74 N75 N76 L77 N77 F77- ?"_qs);

        desk.open(70);
        desk.failAtLoad = 77;
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, desk.press());
        QVERIFY(!desk.search.isRunning());
        QCOMPARE(desk.search.end(), BibleSearch::End::Abandoned);
        QCOMPARE(desk.state.CurrentBook, 77);
        desk.failAtLoad = 0;
        desk.open(70);
        QVERIFY(desk.press());
    }
};

QTEST_GUILESS_MAIN(TestBibleSearch)
#include "tst_biblesearch.moc"
