// Concordance figures ("Поиск по Библии"), side by side in interleaved rounds, each from
// the query to the model filled and the first screen of rows painted, in the real window:
// bible_search_rare_ms ("Патмос"), bible_search_common_ms ("Господь"), bible_search_forms_ms
// ("любовь", all forms), bible_search_phrase_ms ("в начале"), bible_search_or_ms ("вера ИЛИ
// любовь"), bible_search_not_ms ("вера -любовь"); bible_search_first_ms: the
// first search of a run, which reads the books' verses; bible_search_and_peak_rss_mb: the
// program's peak resident size after a search for "и" (nearly every verse);
// concordance_data_mb: the folded texts and word forms carried in the program.
#include "Bench.h"

#include "BibleCorpus.h"
#include "Catalogue.h"
#include "ConcordanceModel.h"
#include "ConcordanceWindow.h"
#include "Startup.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QLineEdit>
#include <QListView>
#include <QResource>

namespace {
double searchMs(ConcordanceWindow &window, const QString &text)
{
    window.query->setText(text);
    QElapsedTimer timer;
    timer.start();
    window.search();
    window.results->viewport()->repaint();
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    if (window.model->rowCount() == 0)
        qFatal("the concordance found nothing for %s", qPrintable(text));
    return ms;
}

double embeddedMb()
{
    qint64 bytes = 0;
    for (const QString &dir : {QStringLiteral(":/foldedtexts"), QStringLiteral(":/wordforms")}) {
        QDirIterator files(dir);
        while (files.hasNext())
            bytes += QResource(files.next()).size();
    }
    return double(bytes) / (1024.0 * 1024.0);
}
}  // namespace

static bench::Register concordanceFigures("concordance", [] {
    auto windows = createWindows();
    ConcordanceWindow &window = *windows->concordance;
    window.present();
    QCoreApplication::processEvents();
    bench::print("bible_search_first_ms", searchMs(window, QStringLiteral("Патмос")), "ms");

    const struct
    {
        const char *name;
        QString text;
    } queries[] = {{"bible_search_rare_ms", QStringLiteral("Патмос")},
                   {"bible_search_common_ms", QStringLiteral("Господь")},
                   {"bible_search_forms_ms", QStringLiteral("любовь")},
                   {"bible_search_phrase_ms", QStringLiteral("\"в начале\"")},
                   {"bible_search_or_ms", QStringLiteral("вера ИЛИ любовь")},
                   {"bible_search_not_ms", QStringLiteral("вера -любовь")}};
    std::vector<std::vector<double>> times(std::size(queries));
    for (int round = 0; round < 15; ++round)
        for (std::size_t q = 0; q < std::size(queries); ++q)
            times[q].push_back(searchMs(window, queries[q].text));
    for (std::size_t q = 0; q < std::size(queries); ++q) {
        bench::print(queries[q].name, bench::median(times[q]), "ms");
        window.query->setText(queries[q].text);
        window.search();
        std::printf("  (%s: %d verses)\n", qPrintable(queries[q].text), window.model->rowCount());
    }
    searchMs(window, QStringLiteral("и"));
    std::printf("  (и: %d verses)\n", window.model->rowCount());
    bench::print("bible_search_and_peak_rss_mb", bench::statusKb("VmHWM") / 1024.0, "MB");
    bench::print("concordance_data_mb", embeddedMb(), "MB");
});
