// Figures of print and export, beside a load of the Psalter into the shown view: the
// Psalter written as PDF, the verses of "Господь" written as HTML, each from its source to
// the file committed, in rounds with the load, each ratio the median of the rounds' own;
// and a change of look with the Psalter open, to the view's paint.
#include "Bench.h"
#include "BibleCorpus.h"
#include "Catalogue.h"
#include "ExportWriter.h"
#include "LookSwitcher.h"
#include "RichView.h"
#include "ShownView.h"
#include "TForm1.h"

#include <QTemporaryDir>

#include <vector>

namespace {
constexpr int PsalterBook = 22;
constexpr int SmallBook = 40;

ExportOptions bookOptions()
{
    ExportOptions options;
    options.font = QFont(QStringLiteral("Times New Roman"));
    options.font.setPointSizeF(RichView::BooksPointSize);
    return options;
}
}  // namespace

static bench::Register exportFigures("export", [] {
    TForm1 form;
    form.show();
    bench::ShownView bench(form);
    LookSwitcher looks;

    // Rounds, each the Psalter's load (the median of three) and then each export once, so
    // that an export and its reference see the machine alike; the ratios are each round's,
    // their median printed.
    QTemporaryDir dir;
    const BibleCorpus &corpus = BibleCorpus::instance();
    const ConcordanceResult found = findVerses(corpus, ConcordanceQuery::parse(QStringLiteral("Господь")), {});
    std::vector<double> loads, pdfs, htmls, pdfRatios, htmlRatios;
    for (int round = 0; round < 7; ++round) {
        std::vector<double> roundLoads;
        for (int run = 0; run < 3; ++run) {
            bench.readMat(SmallBook);
            bench.settle();
            roundLoads.push_back(bench.loadMs(PsalterBook));
        }
        const double load = bench::median(roundLoads);
        loads.insert(loads.end(), roundLoads.begin(), roundLoads.end());
        const double pdf = bench::medianMs(1, [&] {
            const ExportText text = Export::passage(corpus, Reference{PsalterBook});
            Export::write(text, bookOptions(), Export::Format::Pdf, dir.filePath(QStringLiteral("psalter.pdf")));
        });
        const double html = bench::medianMs(1, [&] {
            const ExportText text = Export::results(corpus, found, QStringLiteral("Господь"));
            Export::write(text, bookOptions(), Export::Format::Html, dir.filePath(QStringLiteral("found.html")));
        });
        pdfs.push_back(pdf);
        htmls.push_back(html);
        pdfRatios.push_back(pdf / load);
        htmlRatios.push_back(html / load);
    }
    const double psalms = bench::median(loads);

    // The Psalter open, its middle shown; each change of look to the view's next paint.
    bench.readMat(PsalterBook);
    bench.view()->setSelStart(bench.view()->textLength() / 2);
    bench.view()->ensureCursorVisible();
    bench.settle();
    std::vector<double> changes;
    const Look cycle[] = {Look::Dark, Look::Sepia, Look::Light, Look::System};
    for (int run = 0; run < 8; ++run) {
        const Look look = cycle[run % 4];
        changes.push_back(bench.msToFirstPaint([&] { looks.setLook(look); }));
        bench.settle();
    }

    bench::print("psalms_load_ms", psalms, "ms");
    bench::print("export_book_pdf_ms", bench::median(pdfs), "ms");
    bench::print("export_book_pdf_vs_load_ratio", bench::median(pdfRatios), "x");
    bench::print("export_results_verses", double(found.verses.size()), "verses");
    bench::print("export_results_html_ms", bench::median(htmls), "ms");
    bench::print("export_results_html_vs_load_ratio", bench::median(htmlRatios), "x");
    bench::print("look_change_ms", bench::median(changes), "ms");
    bench::print("look_change_vs_load_ratio", bench::median(changes) / psalms, "x");
});
