// Figures of the view's zoom: one step on the Psalter, timed to the next paint
// (zoom_step_ms), beside the Psalter's load into the same view in the same run; a burst
// of 15 Ctrl+wheel notches queued at once with the caret at the end of Acts, timed until
// the view has reached the final size and painted it (zoom_burst_ms), beside one notch
// there (zoom_burst_vs_step_ratio).
#include "Bench.h"
#include "ShownView.h"
#include "RichView.h"
#include "TForm1.h"

#include <QCoreApplication>
#include <QWheelEvent>

#include <vector>

namespace {
constexpr int PsalterBook = 22;
constexpr int SmallBook = 40;
constexpr int ActsBook = 55;

// Ctrl+wheel notches as the window system queues them, all before the first is handled.
void queueCtrlWheel(RichView *view, int notches)
{
    const QPointF at(20, 20);
    for (int i = 0; i < std::abs(notches); ++i)
        QCoreApplication::postEvent(view->viewport(), new QWheelEvent(at, view->viewport()->mapToGlobal(at), QPoint(),
                                                                      QPoint(0, notches > 0 ? 120 : -120), Qt::NoButton,
                                                                      Qt::ControlModifier, Qt::NoScrollPhase, false));
}

// From the notches queued to the view painted at the size they lead to.
double msToZoom(bench::ShownView &bench, RichView *view, int notches, int percent)
{
    QElapsedTimer timer;
    timer.start();
    queueCtrlWheel(view, notches);
    while ((view->zoomPercent() != percent || view->zoomPending()) && timer.elapsed() < 20'000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    if (view->zoomPercent() != percent)
        qFatal("the zoom ended at %d %%", view->zoomPercent());
    view->viewport()->update();
    return double(timer.nsecsElapsed()) / 1e6 + bench.msToFirstPaint([] {});
}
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

    // At the end of Acts the layout has to reach the book's end for every size.
    std::vector<double> burstMs, notchMs;
    for (int run = 0; run < 3; ++run) {
        bench.readMat(ActsBook);
        view->setSelStart(view->textLength());
        view->setSelLength(0);
        view->ensureCursorVisible();
        bench.settle();
        notchMs.push_back(msToZoom(bench, view, 1, 110));
        bench.settle();
        view->resetZoom();
        bench.settle();
        burstMs.push_back(msToZoom(bench, view, 15, RichView::MaxZoomPercent));
        bench.settle();
        view->resetZoom();
        bench.settle();
    }
    const double burst = bench::median(burstMs);
    bench::print("zoom_burst_ms", burst, "ms");
    bench::print("zoom_burst_vs_step_ratio", burst / bench::median(notchMs), "x");
});
