// The queue of moves without windows: moves asked for during another never run inside it,
// the last one wins, history steps keep their order and their bound, a search's loads hold
// moves back while its pauses let them through, and a failure leaves the queue idle.
#include "MoveQueue.h"

#include <QTest>

#include <stdexcept>

namespace {
using Kind = MoveQueue::Kind;

// Records what each move did and how many moves ran inside one another.
struct Log
{
    QStringList done;
    int running = 0;
    int deepest = 0;

    MoveQueue::Action move(const QString &name, std::function<void()> during = {})
    {
        return [this, name, during] {
            deepest = std::max(deepest, ++running);
            if (during)
                during();  // as handlers in a load's pending events
            done << name;
            --running;
        };
    }
};
}  // namespace

class TestMoveQueue : public QObject
{
    Q_OBJECT

private slots:
    void movesAskedForDuringAMoveWaitTheirTurn_data()
    {
        QTest::addColumn<QString>("asked");     // what comes during the first move's load
        QTest::addColumn<QString>("expected");  // what is carried out after it, in order
        QTest::newRow("nothing") << ""
                                 << "";
        QTest::newRow("one opening") << "O1"
                                     << "O1";
        QTest::newRow("the last opening wins") << "O1 O2 O3"
                                               << "O3";
        QTest::newRow("steps in order") << "B1 F1 B2 B3"
                                        << "B1 F1 B2 B3";
        QTest::newRow("an opening drops the steps before it") << "B1 B2 O1"
                                                              << "O1";
        QTest::newRow("steps after an opening follow it") << "O1 B1 F1"
                                                          << "O1 B1 F1";
        QTest::newRow("a later opening drops both") << "O1 B1 O2 F1"
                                                    << "O2 F1";
    }

    void movesAskedForDuringAMoveWaitTheirTurn()
    {
        QFETCH(QString, asked);
        QFETCH(QString, expected);
        MoveQueue queue;
        Log log;
        const auto during = [&] {
            for (const QString &name : asked.split(u' ', Qt::SkipEmptyParts)) {
                const Kind kind = name[0] == u'O' ? Kind::Open : name[0] == u'B' ? Kind::Back : Kind::Forward;
                QVERIFY(queue.request(kind, log.move(name)));
            }
            QVERIFY(queue.isBusy());
            QCOMPARE(log.done, QStringList());  // nothing ran inside the load
        };
        QVERIFY(queue.request(Kind::Open, log.move(u"first"_qs, during)));
        QStringList order = {u"first"_qs};
        order << expected.split(u' ', Qt::SkipEmptyParts);
        QCOMPARE(log.done, order);
        QCOMPARE(log.deepest, 1);
        QVERIFY(!queue.isBusy());
        QCOMPARE(queue.waiting(), 0);
    }

    // Steps past the bound are dropped, the first ones kept; an opening still wins over them.
    void waitingStepsAreBounded()
    {
        MoveQueue queue;
        Log log;
        int refused = 0;
        QVERIFY(queue.request(Kind::Open, log.move(u"first"_qs, [&] {
            for (int i = 0; i < MoveQueue::MaxWaitingSteps + 5; ++i)
                refused += queue.request(i % 2 ? Kind::Forward : Kind::Back, log.move(QString::number(i))) ? 0 : 1;
            QCOMPARE(queue.waiting(), MoveQueue::MaxWaitingSteps);
        })));
        QCOMPARE(refused, 5);
        QCOMPARE(log.done.size(), 1 + MoveQueue::MaxWaitingSteps);
        QCOMPARE(log.done.last(), QString::number(MoveQueue::MaxWaitingSteps - 1));
        QCOMPARE(log.deepest, 1);
    }

    // Every move asks for the next one from inside its load, thousands of times over: they
    // all run, one after another, and never inside one another.
    void aLongBurstNeverNests()
    {
        MoveQueue queue;
        Log log;
        int left = 5000;
        std::function<void()> during;
        during = [&] {
            if (left-- > 0)
                queue.request(left % 2 ? Kind::Back : Kind::Forward, log.move(QString::number(left), during));
        };
        queue.request(Kind::Open, log.move(u"first"_qs, during));
        QCOMPARE(log.done.size(), 5001);
        QCOMPARE(log.done.last(), u"0"_qs);
        QCOMPARE(log.deepest, 1);
    }

    // A search: its loads hold moves back until each ends, and those moves run right then;
    // between its loads a move runs at once. Neither runs inside a load.
    void aSearchHoldsMovesOnlyDuringItsLoads()
    {
        MoveQueue queue;
        Log log;
        QStringList search;
        bool loading = false;
        const auto load = [&](const QString &name, const QString &asked) {
            queue.hold([&] {
                loading = true;
                QVERIFY(queue.isBusy());
                queue.request(Kind::Open, log.move(asked, [&] { QVERIFY(!loading); }));
                search << name;
                loading = false;
            });
            search << u"after "_qs + name;
        };
        queue.request(
            Kind::Open,
            [&] {
                QVERIFY(!queue.isBusy());
                load(u"book 2"_qs, u"tree"_qs);
                // Between books: a move is carried out at once.
                queue.request(Kind::Back, log.move(u"back"_qs));
                QCOMPARE(log.done.last(), u"back"_qs);
                load(u"book 3"_qs, u"place"_qs);
            },
            MoveQueue::Span::Parts);
        QCOMPARE(search, QStringList({u"book 2"_qs, u"after book 2"_qs, u"book 3"_qs, u"after book 3"_qs}));
        QCOMPARE(log.done, QStringList({u"tree"_qs, u"back"_qs, u"place"_qs}));
        QCOMPARE(log.deepest, 1);

        // A search asked for during a move's load waits as well, and then holds its own.
        log = Log();
        search.clear();
        queue.request(Kind::Open, log.move(u"tree"_qs, [&] {
            queue.request(
                Kind::Open, [&] { load(u"book 5"_qs, u"row"_qs); }, MoveQueue::Span::Parts);
            QCOMPARE(search, QStringList());
        }));
        QCOMPARE(log.done, QStringList({u"tree"_qs, u"row"_qs}));
        QCOMPARE(search, QStringList({u"book 5"_qs, u"after book 5"_qs}));
    }

    // A failing move's error reaches the caller; what waited for it is forgotten and the
    // queue takes moves again.
    void aFailureLeavesTheQueueIdle()
    {
        MoveQueue queue;
        Log log;
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, queue.request(Kind::Open, [&] {
            queue.request(Kind::Back, log.move(u"back"_qs));
            throw std::runtime_error("load");
        }));
        QVERIFY(!queue.isBusy());
        QCOMPARE(queue.waiting(), 0);
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, queue.hold([] { throw std::runtime_error("load"); }));
        QVERIFY(!queue.isBusy());
        queue.request(Kind::Open, log.move(u"later"_qs));
        QCOMPARE(log.done, QStringList({u"later"_qs}));

        // Cleared while a move runs (the window closes), nothing more is carried out.
        log = Log();
        queue.request(Kind::Open, log.move(u"first"_qs, [&] {
            queue.request(Kind::Open, log.move(u"second"_qs));
            queue.clear();
        }));
        QCOMPARE(log.done, QStringList({u"first"_qs}));
    }
};

QTEST_GUILESS_MAIN(TestMoveQueue)
#include "tst_movequeue.moc"
