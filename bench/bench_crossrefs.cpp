// Figures of the pane "Параллельные места", over the real windows, side by side in one run:
// crossrefs_table_kb: what the embedded table adds to the program; crossrefs_update_ms: the
// caret moved to another verse until the pane has painted its rows, the median over the 200
// verses with the most references (each book loaded first, untimed), beside
// crossrefs_caret_only_ms, the same moves with the pane hidden until the view has painted
// (the two in turns, three rounds each);
// crossrefs_rows_median: the rows those verses show; crossrefs_rss_kb: the resident size
// after the 200 verses with the pane shown, less that after them with the pane hidden, and
// crossrefs_rss_anon_kb, of it what the heap grew (the rest is the books' texts and the
// table, read in place; Linux only).
#include "Bench.h"
#include "ShownView.h"

#include "Catalogue.h"
#include "CrossRefPane.h"
#include "CrossReferences.h"
#include "Forms.h"
#include "Reference.h"
#include "RichView.h"
#include "Startup.h"
#include "TForm1.h"
#include "VerseMap.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QListView>
#include <QResource>

#include <algorithm>
#include <tuple>
#include <vector>

static bench::Register crossRefFigures("crossrefs", [] {
    bench::print("crossrefs_table_kb", double(QResource(QStringLiteral(":/crossrefs/table")).size()) / 1024, "kB");

    // The verses with the most references: (count, book, index).
    std::vector<std::tuple<int, int, int>> verses;
    for (int book = 1; book <= BookCount; ++book) {
        const VerseMap &map = VerseMap::forBook(book);
        for (int i = 0; i < map.size(); ++i)
            verses.emplace_back(int(CrossReferences::forVerse(book, i).references.size()), book, i);
    }
    std::sort(verses.begin(), verses.end(),
              [](const auto &a, const auto &b) { return std::get<0>(a) > std::get<0>(b); });
    verses.resize(200);
    // Book by book, so that only the moves of the caret are timed.
    std::sort(verses.begin(), verses.end(), [](const auto &a, const auto &b) {
        return std::tie(std::get<1>(a), std::get<2>(a)) < std::tie(std::get<1>(b), std::get<2>(b));
    });

    std::unique_ptr<TarvelWindows> windows = createWindows();
    TForm1 &form = *windows->form1;
    form.show();
    bench::ShownView::settle();

    // Pass 0 with the pane hidden, timed to the view's paint: what a move of the caret costs
    // anyway; pass 1 with the pane shown, timed to the pane's paint of the new rows. The two
    // take turns for a few rounds, so that both see the machine alike; each figure is the
    // median of all its moves.
    constexpr int Rounds = 3;
    double rss[2] = {0, 0}, anon[2] = {0, 0};
    std::vector<double> times[2];
    std::vector<double> rows;
    for (int turn = 0; turn < 2 * Rounds; ++turn) {
        const int pass = turn % 2;
        form.SetCrossRefsShown(pass == 1);
        bench::ShownView::settle();
        bench::FirstPaint painted;
        QWidget *watched = pass == 1 ? form.CrossRefs->list()->viewport() : form.r->viewport();
        watched->installEventFilter(&painted);
        int shownBook = 0;
        for (const auto &[count, book, index] : verses) {
            const VerseMap &map = VerseMap::forBook(book);
            if (book != shownBook) {
                form.OpenPlace(book, 0, 0);
                shownBook = book;
                bench::ShownView::settle();
            }
            // From a neighbouring verse, so that the pane has other rows to change to.
            form.r->setSelStart(map.at(index == 0 ? 1 : index - 1).start);
            bench::ShownView::settle();
            painted.painted = false;
            QElapsedTimer timer;
            timer.start();
            form.r->setSelStart(map.at(index).start);
            while (!painted.painted && timer.elapsed() < 10'000)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            times[pass].push_back(double(timer.nsecsElapsed()) / 1e6);
            if (pass == 1) {
                if (turn == 1)
                    rows.push_back(form.CrossRefs->model()->rowCount());
                if (form.CrossRefs->model()->rowCount() != count)
                    qFatal("the pane does not show the verse's references");
            }
        }
        watched->removeEventFilter(&painted);
        if (turn < 2) {  // the first round's: later hidden passes keep what the pane made
            rss[pass] = bench::statusKb("VmRSS");
            anon[pass] = bench::statusKb("RssAnon");  // the heap alone, without the data read in place
        }
    }
    bench::print("crossrefs_update_ms", bench::median(times[1]), "ms");
    bench::print("crossrefs_caret_only_ms", bench::median(times[0]), "ms");
    bench::print("crossrefs_rows_median", bench::median(rows), "rows");
    bench::print("crossrefs_rss_kb", rss[1] - rss[0], "kB");
    bench::print("crossrefs_rss_anon_kb", anon[1] - anon[0], "kB");
});
