// Figures of book loading: the reader alone on the Psalter (psalms_read_ms), then loads
// into the shown main window, each timed to the view's first paint: the Psalter against
// Qt's plain-text and HTML importers in the same view, all 77 books in turn, and the
// memory that three rounds of all books leave behind.
#include "Bench.h"
#include "ShownView.h"
#include "BookStream.h"
#include "Catalogue.h"
#include "ReadingState.h"
#include "RichView.h"
#include "RtfReader.h"
#include "TForm1.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextDocument>

#include <algorithm>
#include <vector>

namespace {
constexpr int PsalterBook = 22;
constexpr int SmallBook = 40;  // a short book between the timed loads, so each starts alike
} // namespace

static bench::Register loadFigures("load", [] {
    // The reader alone: the Psalter's document built from its bytes, no view.
    {
        const BookStream stream(QStringLiteral("psa"));
        bench::print("psalms_read_ms", bench::medianMs(15, [&] { RtfReader::read(stream.bytes()); }), "ms");
    }

    TForm1 form;
    form.show();
    bench::ShownView bench(form);

    // All books, three rounds: the time of a round, and what memory they leave behind.
    bench::resetPeakRss();
    std::vector<double> rounds;
    double rssAfterFirst = 0;
    for (int round = 1; round <= 3; ++round) {
        rounds.push_back(bench.loadAllMs());
        bench.settle();
        if (round == 1)
            rssAfterFirst = bench::statusKb("VmRSS");
    }
    const double rssAfterThird = bench::statusKb("VmRSS");
    const double peakMb = bench::statusKb("VmHWM") / 1024;

    // The Psalter three ways into the same shown view, side by side: our RTF load, Qt's
    // plain text and Qt's HTML importer given the same content made beforehand.
    bench.readMat(PsalterBook);
    const QString plain = bench.view()->document()->toPlainText();
    const QString html = bench.view()->document()->toHtml();
    std::vector<double> rtfMs, plainMs, htmlMs;
    for (int run = 0; run < 7; ++run) {
        bench.readMat(SmallBook);
        bench.settle();
        rtfMs.push_back(bench.loadMs(PsalterBook));
        bench.readMat(SmallBook);
        bench.settle();
        plainMs.push_back(bench.msToFirstPaint([&] { bench.view()->setPlainText(plain); }));
        bench.readMat(SmallBook);
        bench.settle();
        htmlMs.push_back(bench.msToFirstPaint([&] { bench.view()->setHtml(html); }));
    }
    const double psalms = bench::median(rtfMs);

    bench::print("psalms_load_ms", psalms, "ms");
    bench::print("psalms_vs_plain_ratio", psalms / bench::median(plainMs), "x");
    bench::print("psalms_vs_html_ratio", psalms / bench::median(htmlMs), "x");
    bench::print("all_books_load_ms", bench::median(rounds), "ms");
    bench::print("peak_rss_mb", peakMb, "MB");
    bench::print("rss_growth_pct", (rssAfterThird - rssAfterFirst) / rssAfterFirst * 100, "%");
});
