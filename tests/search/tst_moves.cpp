// Moves that come while a book loads, among the program's real windows: each kind (the tree,
// "Перейти к месту", back and forward by key and by mouse, a row of "Поиск по Библии", a
// press of the find dialog's "Найти") waits for the move under way and is carried out after
// it; a quick back after a jump lands where the reader was; a long burst of back and forward
// never runs a load inside another.
#include "BookTexts.h"
#include "Catalogue.h"
#include "ConcordanceModel.h"
#include "ConcordanceWindow.h"
#include "ContentsTree.h"
#include "FindDialog.h"
#include "Forms.h"
#include "GBEdit.h"
#include "GoToDialog.h"
#include "ModalBoxes.h"
#include "ReadingState.h"
#include "Reference.h"
#include "RichView.h"
#include "Startup.h"
#include "TForm1.h"
#include "TextFinder.h"
#include "VerseMap.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTest>
#include <QTextDocument>
#include <QTimer>

namespace {
// Runs `during` inside the next load's pending events, and watches how many loads are under
// way whenever a book's document comes into the view.
class LoadWatch : public QObject
{
public:
    explicit LoadWatch(RichView *view) : view(view) { view->installEventFilter(this); }
    ~LoadWatch() override { view->removeEventFilter(this); }

    std::function<void()> during;  // once, from the first load's pending events
    int loads = 0;
    int deepest = 0;
    int depthDuring = -1;  // loads under way when `during` ran

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::ChildAdded
            && qobject_cast<QTextDocument *>(static_cast<QChildEvent *>(event)->child())) {
            ++loads;
            deepest = std::max(deepest, Form1->loadsUnderWay());
            if (during) {
                QTimer::singleShot(0, view, [this, run = std::exchange(during, {})] {
                    depthDuring = Form1->loadsUnderWay();
                    run();
                });
            }
        }
        return false;
    }

private:
    RichView *view;
};

// The book whose plain text the view shows, or 0.
int bookShown(const RichView *view)
{
    const QString shown = view->document()->toRawText();
    for (int book = 1; book <= BookCount; ++book)
        if (BookTexts::text(book) == shown)
            return book;
    return 0;
}

struct Span
{
    int book = 0, start = 0, end = 0;
};

// A verse's book and positions, from "Ин 3:16" as the reader types it.
Span verse(const QString &reference)
{
    const ReferenceParse parsed = ParseReference(reference);
    Span span{parsed.reference.book};
    if (!parsed.ok() || !ReferencePositions(parsed.reference, span.start, span.end))
        qFatal("no place %s", qPrintable(reference));
    return span;
}
}  // namespace

class TestMoves : public QObject
{
    Q_OBJECT

    std::unique_ptr<TarvelWindows> windows;
    RichView *view = nullptr;

    void activateMainWindow()
    {
        Form1->activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), Form1);
        view->setFocus();
    }

    // Enter in "Перейти к месту" with the reference in its edit line. The window is not
    // shown: the main window stays the active one, so that its keys act inside the load.
    void enterPlace(const QString &reference)
    {
        windows->placeForm->E->setText(reference);
        QTest::keyClick(windows->placeForm->E, Qt::Key_Return);
    }

    // Ctrl+L, the reference and Enter, as the reader does it.
    void goTo(const QString &reference)
    {
        activateMainWindow();
        QTest::keyClick(view, Qt::Key_L, Qt::ControlModifier);
        QTRY_COMPARE(QApplication::activeWindow(), windows->placeForm.get());
        enterPlace(reference);
        QVERIFY(!windows->placeForm->isVisible());
        QTRY_COMPARE(QApplication::activeWindow(), Form1);
    }

    void altKey(Qt::Key key) { QTest::keyClick(view, key, Qt::AltModifier); }

    // The view, the caption and the reading state all name `span`'s book, whose range is
    // selected (the caret at its start when it is empty).
    void verifyAt(const Span &span)
    {
        QCOMPARE(bookShown(view), span.book);
        QCOMPARE(Form1->ShownBook(), span.book);
        QCOMPARE(Form1->windowTitle(), BookTitles[span.book - 1]);
        QCOMPARE(ReadingState.CurrentBook, span.book);
        QCOMPARE(ReadingState.CurrentCode.str(), QString::fromLatin1(BookCodes[span.book - 1]));
        QCOMPARE(view->textCursor().selectionStart(), span.start);
        QCOMPARE(view->textCursor().selectionEnd(), span.end);
    }

private slots:
    void initTestCase() { ModalBoxes::guard(); }

    // Every test starts as the program does: fresh windows, nothing opened, no history.
    void init()
    {
        windows.reset();
        ReadingState = TReadingState();
        windows = createWindows();
        view = Form1->r;
        Form1->show();
        QVERIFY(QTest::qWaitForWindowExposed(Form1));
        activateMainWindow();
    }

    void cleanup()
    {
        QCOMPARE(Form1->moves().waiting(), 0);
        QVERIFY(!Form1->moves().isBusy());
    }

    void cleanupTestCase() { windows.reset(); }

    // A move during another's load is carried out once that one has ended: the first is
    // in the history where the reader saw it, the second shows its own place, and no load
    // ever runs inside another.
    void eachKindOfMoveDuringALoadWaitsItsTurn_data()
    {
        QTest::addColumn<QString>("outer");  // "jump" to Пс 118:105 or "back" from Ис 53:5
        QTest::addColumn<QString>("inner");  // the move that comes during its load
        QTest::newRow("tree") << "jump"
                              << "tree";
        QTest::newRow("place") << "jump"
                               << "place";
        QTest::newRow("Alt+Left") << "jump"
                                  << "Alt+Left";
        QTest::newRow("mouse back") << "jump"
                                    << "mouse back";
        QTest::newRow("Alt+Right") << "back"
                                   << "Alt+Right";
        QTest::newRow("mouse forward") << "back"
                                       << "mouse forward";
        QTest::newRow("row of results") << "jump"
                                        << "row";
        QTest::newRow("find through the Bible") << "jump"
                                                << "find";
    }

    void eachKindOfMoveDuringALoadWaitsItsTurn()
    {
        QFETCH(QString, outer);
        QFETCH(QString, inner);
        const Span john = verse(u"Ин 3:16"_qs), psalm = verse(u"Пс 118:105"_qs), isaiah = verse(u"Ис 53:5"_qs);
        goTo(u"Ин 3:16"_qs);
        goTo(u"Ис 53:5"_qs);

        // What the inner move does, and where it leaves the reader.
        std::function<void()> move;
        Span expected;
        Span before = outer == u"jump" ? psalm : john;  // where the outer move leads
        if (inner == u"tree") {
            expected = {30, 0, 0};
            move = [] {
                Form1->T->setCurrentItem(
                    Form1->T->findItems(BookTitles[29], Qt::MatchExactly | Qt::MatchRecursive).value(0));
                QTest::keyClick(Form1->T, Qt::Key_Return);
            };
        } else if (inner == u"place") {
            expected = verse(u"Мф 5:3"_qs);
            move = [this] { enterPlace(u"Мф 5:3"_qs); };
        } else if (inner == u"Alt+Left" || inner == u"mouse back") {
            expected = isaiah;  // back from the jump
            const bool key = inner == u"Alt+Left";
            move = [this, key] {
                key ? altKey(Qt::Key_Left) : QTest::mouseClick(view->viewport(), Qt::BackButton, {}, QPoint(20, 20));
            };
        } else if (inner == u"Alt+Right" || inner == u"mouse forward") {
            expected = isaiah;  // forward again after the step back
            const bool key = inner == u"Alt+Right";
            move = [this, key] {
                key ? altKey(Qt::Key_Right)
                    : QTest::mouseClick(view->viewport(), Qt::ForwardButton, {}, QPoint(20, 20));
            };
        } else if (inner == u"row") {
            ConcordanceWindow *concordance = windows->concordance.get();
            concordance->present();
            concordance->query->setText(u"Мелхиседек"_qs);
            concordance->search();
            QVERIFY(concordance->model->rowCount() > 2);
            concordance->results->setCurrentIndex(concordance->model->index(2));
            const auto [start, end] = concordance->model->matchSpan(2);
            expected = {concordance->model->hit(2).book, start, end};
            move = [concordance] { QTest::keyClick(concordance->results, Qt::Key_Return); };
        } else if (inner == u"find") {
            // Searched on from the end of the verse the jump selected, through the books after it.
            TForm2 *dialog = windows->form2.get();
            Form1->N1Click(Form1->N1);
            dialog->CB1->setChecked(false);
            dialog->CB2->setChecked(true);
            dialog->CB3->setChecked(false);
            dialog->E->setText(u"Мелхиседек"_qs);
            const QString word = u"Мелхиседек"_qs;
            for (int book = psalm.book, from = psalm.end; book <= BookCount && !expected.book; ++book, from = 0) {
                const QString &text = BookTexts::text(book);
                if (const int at = findText(text, word, from, int(text.size()) - from, {}); at >= 0)
                    expected = {book, at, at + int(word.size())};
            }
            QVERIFY(expected.book > psalm.book);
            move = [dialog] { QTest::mouseClick(dialog->B1, Qt::LeftButton); };
        }

        activateMainWindow();
        LoadWatch watch(view);
        watch.during = move;
        if (outer == u"jump")
            enterPlace(u"Пс 118:105"_qs);
        else
            altKey(Qt::Key_Left);
        QCOMPARE(watch.depthDuring, 1);  // it came during the outer load
        QCOMPARE(watch.deepest, 1);
        verifyAt(expected);
        QCOMPARE(QApplication::focusWidget(), view);

        // Back goes to where the outer move had put the reader (after a step back, forward),
        // then to where it began.
        if (inner == u"Alt+Left" || inner == u"mouse back") {
            altKey(Qt::Key_Right);
            verifyAt(psalm);
            altKey(Qt::Key_Left);
            altKey(Qt::Key_Left);
            verifyAt(john);
        } else if (inner == u"Alt+Right" || inner == u"mouse forward") {
            altKey(Qt::Key_Left);
            verifyAt(john);
        } else {
            altKey(Qt::Key_Left);
            verifyAt(before);
            altKey(Qt::Key_Left);
            verifyAt(isaiah);
        }
    }

    // A whole-Bible search holds moves back while it loads a book or finds in the view: a
    // tree opening during the load of the book with the hit waits for the load, is carried
    // out then and ends the search there; a step back during the find waits for the hit,
    // then goes back to where the reader was before "Найти".
    void movesDuringAWholeBibleSearch()
    {
        goTo(u"Пс 118:105"_qs);
        const QString word = u"Мелхиседек"_qs;
        int hit = 0;  // the book the search stops in
        for (int book = 23; book <= BookCount && !hit; ++book)
            hit = BookTexts::text(book).contains(word, Qt::CaseInsensitive) ? book : 0;
        QVERIFY(hit > 23);
        TForm2 *dialog = windows->form2.get();
        Form1->N1Click(Form1->N1);
        dialog->CB2->setChecked(true);
        dialog->E->setText(word);
        activateMainWindow();
        {
            LoadWatch watch(view);
            watch.during = [] {
                Form1->T->setCurrentItem(
                    Form1->T->findItems(BookTitles[7], Qt::MatchExactly | Qt::MatchRecursive).value(0));
                QTest::keyClick(Form1->T, Qt::Key_Return);
            };
            QTest::mouseClick(dialog->B1, Qt::LeftButton);
            QCOMPARE(watch.depthDuring, 1);
            QCOMPARE(watch.deepest, 1);
            QCOMPARE(watch.loads, 2);  // the book with the hit, then the tree's, and no other
        }
        QVERIFY(!dialog->isSearching());
        verifyAt({8, 0, 0});
        QCOMPARE(ReadingState.SearchStart, 0);
        // Back: the book the search had loaded when the tree opened Ruth.
        altKey(Qt::Key_Left);
        verifyAt({hit, 0, 0});

        // From its first verse, "Найти" again, and Alt+Left while the view is searched: the
        // hit is selected first, then the step goes back to the verse.
        const VerseMap &map = VerseMap::forBook(hit);
        const Span first{hit, map.at(map.find(1, 1)).start, map.at(map.find(1, 1)).end};
        Form1->OpenPlace(first.book, first.start, first.end);
        bool during = false;
        QTimer::singleShot(0, view, [&] {
            during = dialog->isSearching();
            altKey(Qt::Key_Left);
        });
        activateMainWindow();
        QTest::mouseClick(dialog->B1, Qt::LeftButton);
        QVERIFY(during);
        verifyAt(first);
        altKey(Qt::Key_Right);
        const QString &text = BookTexts::text(hit);
        const int at = findText(text, word, first.end, int(text.size()) - first.end, {});
        QVERIFY(at > first.end);
        verifyAt({hit, at, at + int(word.size())});
    }

    // From Ин 3:16, Ctrl+L "Пс 118:105", Enter and at once Alt+Left: back at Ин 3:16, and
    // forward at the psalm's verse; five jumps and three quick steps back land on the second.
    void quickBackAfterAJump()
    {
        const Span john = verse(u"Ин 3:16"_qs), psalm = verse(u"Пс 118:105"_qs);
        goTo(u"Ин 3:16"_qs);
        {
            LoadWatch watch(view);
            watch.during = [this] { altKey(Qt::Key_Left); };
            enterPlace(u"Пс 118:105"_qs);
            QCOMPARE(watch.depthDuring, 1);
            QCOMPARE(watch.deepest, 1);
        }
        verifyAt(john);
        QVERIFY(!Form1->GoBack());  // nothing before Ин 3:16
        altKey(Qt::Key_Right);
        verifyAt(psalm);
        QVERIFY(!Form1->GoForward());
        altKey(Qt::Key_Left);
        verifyAt(john);

        const QStringList jumps = {u"Быт 1:1"_qs, u"Сир 1:5"_qs, u"Пс 93:22"_qs, u"Ин 1:14"_qs, u"Мф 5:3"_qs};
        for (const QString &jump : jumps)
            goTo(jump);
        {
            LoadWatch watch(view);
            watch.during = [this] {
                altKey(Qt::Key_Left);
                altKey(Qt::Key_Left);
            };
            altKey(Qt::Key_Left);
            QCOMPARE(watch.depthDuring, 1);
            QCOMPARE(watch.deepest, 1);
            QCOMPARE(watch.loads, 3);
        }
        verifyAt(verse(jumps[1]));
        for (int i = 2; i < jumps.size(); ++i) {
            altKey(Qt::Key_Right);
            verifyAt(verse(jumps[i]));
        }
    }

    // Three jumps, then Alt+Left and Alt+Right alternated, keys coming during every load:
    // one a load, every step is taken in turn; four a load, the queue's bound drops some.
    // Loads never run inside one another, and the reader is always at a place of the
    // history, shown whole.
    void alternatingBurstNeverNests()
    {
        goTo(u"Пс 118:105"_qs);
        goTo(u"Ис 53:5"_qs);
        goTo(u"Иер 52:34"_qs);
        const QList<Span> places = {verse(u"Пс 118:105"_qs), verse(u"Ис 53:5"_qs), verse(u"Иер 52:34"_qs)};
        for (const int perLoad : {1, 4}) {
            const int total = perLoad == 1 ? 40 : 80;
            int sent = 0;
            int deepest = 0;
            LoadWatch watch(view);
            std::function<void()> keys;
            keys = [&] {
                deepest = std::max(deepest, Form1->loadsUnderWay());
                for (int i = 0; i < perLoad && sent < total; ++i, ++sent)
                    altKey(sent % 2 ? Qt::Key_Right : Qt::Key_Left);
                if (sent < total)
                    watch.during = keys;
            };
            watch.during = keys;
            ++sent;
            altKey(Qt::Key_Left);
            QTRY_VERIFY2_WITH_TIMEOUT(
                sent == total && !Form1->moves().isBusy(),
                qPrintable(QStringLiteral("%1 of %2 keys, %3 loads").arg(sent).arg(total).arg(watch.loads)), 20000);
            QCOMPARE(Form1->moves().waiting(), 0);
            QCOMPARE(deepest, 1);
            QCOMPARE(watch.deepest, 1);
            QVERIFY(watch.loads >= total / perLoad);
            const auto at = std::find_if(places.begin(), places.end(), [&](const Span &place) {
                return place.book == bookShown(view) && place.start == view->textCursor().selectionStart();
            });
            QVERIFY(at != places.end());
            verifyAt(*at);
            if (perLoad == 1)
                QCOMPARE(at - places.begin(), 2);  // as many steps forward as back
            // Only the three places are in the history: to the first and back.
            altKey(Qt::Key_Left);
            altKey(Qt::Key_Left);
            verifyAt(places[0]);
            QVERIFY(!Form1->GoBack());
            altKey(Qt::Key_Right);
            altKey(Qt::Key_Right);
            verifyAt(places[2]);
        }
    }
};

QTEST_MAIN(TestMoves)
#include "tst_moves.moc"
