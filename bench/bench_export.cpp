// Figures of print and export, beside a load of the Psalter into the shown view: the
// Psalter written as PDF, the verses of "Господь" written as HTML, each from its source to
// the file committed; and a change of look with the Psalter open, to the view's paint.
#include "Bench.h"
#include "ShownView.h"
#include "BibleCorpus.h"
#include "Catalogue.h"
#include "ExportWriter.h"
#include "LookSwitcher.h"
#include "RichView.h"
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
} // namespace

static bench::Register exportFigures("export", [] {
    TForm1 form;
    form.show();
    bench::ShownView bench(form);
    LookSwitcher looks;

    std::vector<double> loads;
    for (int run = 0; run < 7; ++run) {
        bench.readMat(SmallBook);
        bench.settle();
        loads.push_back(bench.loadMs(PsalterBook));
    }
    const double psalms = bench::median(loads);

    QTemporaryDir dir;
    const BibleCorpus &corpus = BibleCorpus::instance();
    const double pdf = bench::medianMs(5, [&] {
        const ExportText text = Export::passage(corpus, Reference{PsalterBook});
        Export::write(text, bookOptions(), Export::Format::Pdf, dir.filePath(QStringLiteral("psalter.pdf")));
    });
    const ConcordanceResult found = findVerses(corpus, ConcordanceQuery::parse(QStringLiteral("Господь")), {});
    const double html = bench::medianMs(5, [&] {
        const ExportText text = Export::results(corpus, found, QStringLiteral("Господь"));
        Export::write(text, bookOptions(), Export::Format::Html, dir.filePath(QStringLiteral("found.html")));
    });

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
    bench::print("export_book_pdf_ms", pdf, "ms");
    bench::print("export_book_pdf_vs_load_ratio", pdf / psalms, "x");
    bench::print("export_results_verses", double(found.verses.size()), "verses");
    bench::print("export_results_html_ms", html, "ms");
    bench::print("export_results_html_vs_load_ratio", html / psalms, "x");
    bench::print("look_change_ms", bench::median(changes), "ms");
    bench::print("look_change_vs_load_ratio", bench::median(changes) / psalms, "x");
});
