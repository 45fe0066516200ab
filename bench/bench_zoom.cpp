// Figures of the view's zoom: one step on the Psalter, timed to the next paint
// (zoom_step_ms), beside the Psalter's load into the same view in the same run.
#include "Bench.h"
#include "ShownView.h"
#include "RichView.h"
#include "TForm1.h"

#include <vector>

namespace {
constexpr int PsalterBook = 22;
constexpr int SmallBook = 40;
} // namespace

static bench::Register zoomFigures("zoom", [] {
    TForm1 form;
    form.show();
    bench::ShownView bench(form);
    RichView *view = bench.view();

    std::vector<double> loadMs, stepMs, stepDeepMs;
    for (int run = 0; run < 7; ++run) {
        bench.readMat(SmallBook);
        bench.settle();
        loadMs.push_back(bench.loadMs(PsalterBook));
        bench.settle();
        // In and out again, so that every run starts at the documents' own size.
        stepMs.push_back(bench.msToFirstPaint([&] { view->zoomIn(); }));
        bench.settle();
        stepMs.push_back(bench.msToFirstPaint([&] { view->zoomOut(); }));
        bench.settle();
        // Half-way through the book the layout has to reach the place shown.
        view->setSelStart(view->textLength() / 2);
        view->setSelLength(1);
        bench.settle();
        stepDeepMs.push_back(bench.msToFirstPaint([&] { view->zoomIn(); }));
        bench.settle();
        view->resetZoom();
    }
    const double step = bench::median(stepMs);
    bench::print("zoom_step_ms", step, "ms");
    bench::print("zoom_step_mid_book_ms", bench::median(stepDeepMs), "ms");
    bench::print("zoom_step_vs_psalms_load_ratio", step / bench::median(loadMs), "x");
});
