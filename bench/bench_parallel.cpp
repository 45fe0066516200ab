// Figures of the two columns, Synodal beside Church Slavonic, each beside the same figure of
// the single column in one run: the Psalter loaded to its first paint, a frame of scrolling
// through a whole book page by page, and the memory the Psalter shown whole takes.
#include "Bench.h"
#include "Catalogue.h"
#include "ParallelLayout.h"
#include "RichView.h"
#include "ShownView.h"
#include "TForm1.h"
#include "VerseMap.h"

#include <QAbstractTextDocumentLayout>
#include <QScrollBar>
#include <QTextDocument>

#include <vector>

namespace {
constexpr int PsalterBook = 22;
constexpr int JohnBook = 55;
constexpr int SmallBook = 39;  // Obadiah, shown between the figures
}  // namespace

static bench::Register parallelFigures("parallel", [] {
    TForm1 form;
    form.resize(900, 700);
    form.show();
    bench::ShownView bench(form);
    RichView *view = bench.view();

    // The two columns all made (they are made a part per turn once the start is shown).
    const auto whole = [&] {
        if (view->parallelLayout())
            view->parallelLayout()->finish();
    };
    const auto loadPsalter = [&](bool parallel) {
        view->setParallelWanted(parallel);
        std::vector<double> times;
        for (int run = 0; run < 7; ++run) {
            bench.readMat(SmallBook);
            bench.settle();
            times.push_back(bench.loadMs(PsalterBook));
        }
        return bench::median(times);
    };
    // A whole book, page by page from its start, each page painted: the median frame of the
    // first pass (which lays the book out as it goes), and the slowest.
    const auto scrollFrames = [&](bool parallel, double &slowest) {
        view->setParallelWanted(parallel);
        bench.readMat(JohnBook);
        whole();
        bench.settle();
        QScrollBar *bar = view->verticalScrollBar();
        std::vector<double> frames;
        while (bar->value() < bar->maximum()) {
            frames.push_back(bench.msToFirstPaint([&] { bar->setValue(bar->value() + bar->pageStep()); }));
        }
        slowest = *std::max_element(frames.begin(), frames.end());
        return bench::median(frames);
    };
    // The resident size with the Psalter laid out whole, and what it adds to that with
    // Obadiah shown.
    const auto psalterMemoryMb = [&](bool parallel, double &residentMb) {
        view->setParallelWanted(parallel);
        bench.readMat(SmallBook);
        bench.settle();
        bench::resetPeakRss();
        const double base = bench::statusKb("VmRSS");
        bench.readMat(PsalterBook);
        whole();
        view->document()->documentLayout()->documentSize();
        view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
        bench.settle();
        bench::resetPeakRss();
        residentMb = bench::statusKb("VmRSS") / 1024;
        return residentMb - base / 1024;
    };

    const double single = loadPsalter(false);
    const double parallel = loadPsalter(true);
    // And until both columns are all made, the rest in one go.
    std::vector<double> wholeMs;
    for (int run = 0; run < 5; ++run) {
        bench.readMat(SmallBook);
        bench.settle();
        wholeMs.push_back(bench::medianMs(1, [&] {
            bench.readMat(PsalterBook);
            whole();
        }));
    }
    double singleSlowest = 0, parallelSlowest = 0;
    const double singleFrame = scrollFrames(false, singleSlowest);
    const double parallelFrame = scrollFrames(true, parallelSlowest);
    // Going to Пс 118:105 from another book, to the paint that shows it.
    const auto jumpMs = [&](bool parallel) {
        view->setParallelWanted(parallel);
        const VerseMap &map = VerseMap::forBook(PsalterBook);
        const VerseSpan verse = map.at(map.find(118, 105));
        std::vector<double> times;
        for (int run = 0; run < 5; ++run) {
            bench.readMat(SmallBook);
            bench.settle();
            times.push_back(bench.msToFirstPaint([&] { form.OpenPlace(PsalterBook, verse.start, verse.end); }));
        }
        return bench::median(times);
    };
    const double singleJump = jumpMs(false);
    const double parallelJump = jumpMs(true);
    double singleRss = 0, parallelRss = 0;
    const double singleMb = psalterMemoryMb(false, singleRss);
    const double parallelMb = psalterMemoryMb(true, parallelRss);
    view->setParallelWanted(false);

    bench::print("psalms_load_ms", single, "ms");
    bench::print("parallel_psalms_load_ms", parallel, "ms");
    bench::print("parallel_psalms_load_ratio", parallel / single, "x");
    bench::print("parallel_psalms_whole_ms", bench::median(wholeMs), "ms");
    bench::print("psalms_jump_ms", singleJump, "ms");
    bench::print("parallel_psalms_jump_ms", parallelJump, "ms");
    bench::print("john_scroll_frame_ms", singleFrame, "ms");
    bench::print("parallel_john_scroll_frame_ms", parallelFrame, "ms");
    bench::print("parallel_scroll_frame_ratio", parallelFrame / singleFrame, "x");
    bench::print("john_scroll_slowest_frame_ms", singleSlowest, "ms");
    bench::print("parallel_john_scroll_slowest_frame_ms", parallelSlowest, "ms");
    bench::print("psalms_shown_rss_mb", singleRss, "MB");
    bench::print("parallel_psalms_shown_rss_mb", parallelRss, "MB");
    bench::print("parallel_psalms_rss_ratio", parallelRss / singleRss, "x");
    bench::print("psalms_shown_added_mb", singleMb, "MB");
    bench::print("parallel_psalms_shown_added_mb", parallelMb, "MB");
    bench::print("parallel_psalms_added_ratio", parallelMb / singleMb, "x");
});
