// Concordance figures ("Поиск по Библии"), side by side in interleaved rounds, each from
// the query to the model filled and the first screen of rows painted, in the real window:
// bible_search_rare_ms ("Патмос"), bible_search_common_ms ("Господь"), bible_search_forms_ms
// ("любовь", all forms), bible_search_phrase_ms ("в начале"), bible_search_or_ms ("вера ИЛИ
// любовь"), bible_search_not_ms ("вера -любовь"); bible_search_worst_ms, beside the common
// word: the slowest of a table of queries as long as the field holds (32,767 characters:
// common words said again and again, one-letter prefixes, long phrases, punctuation), each
// until its answer is shown; bible_search_first_ms: the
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
#include <QLabel>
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
    // A long query answers later, through the event loop.
    while (window.searching())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    window.results->viewport()->repaint();
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    if (window.model->rowCount() == 0 && !window.summary->text().startsWith(QStringLiteral("Ничего")))
        qFatal("the concordance gave no answer for %s", qPrintable(text.left(40)));
    return ms;
}

// A query of `words` (cycled) as long as the field holds.
QString filled(const QStringList &words, const QString &before = {}, const QString &after = {})
{
    constexpr int FieldLength = 32767;
    QString text = before;
    for (int i = 0; text.size() < FieldLength - after.size(); ++i)
        text += words[i % words.size()] + u' ';
    text.truncate(FieldLength - after.size());
    return text + after;
}

// The queries the worst figure is the slowest of, each as long as the field holds.
std::vector<QString> worstQueries()
{
    const QStringList common = QString::fromUtf8("и в не на что с он я а к").split(u' ');
    QStringList letters, frequent;
    for (char16_t c = u'а'; c <= u'я'; ++c)
        letters << QString(QChar(c)) + u'*';
    for (const QChar c : QString::fromUtf8("онеаитслвпкрдмузяыбгчйхжшюцщэфъь"))
        frequent << QString(c) + u'*';
    const QString phrase = QString::fromUtf8("и сказал Господь Моисею говоря");
    return {
        filled({QStringLiteral("и")}),
        filled(common),
        filled(letters),
        filled(frequent),
        filled({QStringLiteral("Господь*"), QStringLiteral("и*")}),
        filled({phrase}, QStringLiteral("\""), QStringLiteral("\"")),
        filled({QStringLiteral("\"и и\""), QStringLiteral("\"и в\""), QStringLiteral("\"в и\"")}),
        filled({QStringLiteral("\"") + phrase + u'"'}),
        filled({QStringLiteral("и"), QStringLiteral("И")}),
        filled({QStringLiteral(",.;:!?—()«»-*")}),
    };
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
    const std::vector<QString> worst = worstQueries();
    std::vector<std::vector<double>> times(std::size(queries)), worstTimes(worst.size());
    for (int round = 0; round < 15; ++round) {
        for (std::size_t q = 0; q < std::size(queries); ++q)
            times[q].push_back(searchMs(window, queries[q].text));
        if (round % 3 == 0)
            for (std::size_t q = 0; q < worst.size(); ++q)
                worstTimes[q].push_back(searchMs(window, worst[q]));
    }
    double worstMs = 0;
    std::size_t worstAt = 0;
    for (std::size_t q = 0; q < worst.size(); ++q)
        if (const double ms = bench::median(worstTimes[q]); ms > worstMs) {
            worstMs = ms;
            worstAt = q;
        }
    for (std::size_t q = 0; q < std::size(queries); ++q) {
        bench::print(queries[q].name, bench::median(times[q]), "ms");
        if (QByteArrayView(queries[q].name) == "bible_search_common_ms") {
            bench::print("bible_search_worst_ms", worstMs, "ms");
            std::printf("  (the slowest: query %d of %d, \"%s…\")\n", int(worstAt + 1), int(worst.size()),
                        qPrintable(worst[worstAt].left(24)));
        }
        window.query->setText(queries[q].text);
        window.search();
        std::printf("  (%s: %d verses)\n", qPrintable(queries[q].text), window.model->rowCount());
    }
    searchMs(window, QStringLiteral("и"));
    std::printf("  (и: %d verses)\n", window.model->rowCount());
    bench::print("bible_search_and_peak_rss_mb", bench::statusKb("VmHWM") / 1024.0, "MB");
    bench::print("concordance_data_mb", embeddedMb(), "MB");
});
