// Figures of book loading into the shown main window, each timed to the view's first
// paint: the Psalter against Qt's plain-text and HTML importers in the same view, all
// 77 books in turn, and the memory that three rounds of all books leave behind.
#include "Bench.h"
#include "Catalogue.h"
#include "ReadingState.h"
#include "RichView.h"
#include "TForm1.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTextDocument>

#include <malloc.h>

#include <algorithm>
#include <vector>

namespace {
constexpr int PsalterBook = 22;
constexpr int SmallBook = 40;  // a short book between the timed loads, so each starts alike

// Notes the first paint of the view's client area after it has been armed.
class FirstPaint : public QObject
{
public:
    bool painted = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            painted = true;
        return QObject::eventFilter(watched, event);
    }
};

class LoadBench
{
public:
    LoadBench()
    {
        m_form.show();
        m_form.r->viewport()->installEventFilter(&m_paint);
        settle();
    }

    // Milliseconds from the start of `action` to the end of the first paint after it.
    template <typename Action>
    double msToFirstPaint(Action &&action)
    {
        m_paint.painted = false;
        QElapsedTimer timer;
        timer.start();
        action();
        // A view that never paints would hang the run; ten seconds is far beyond any load.
        while (!m_paint.painted && timer.elapsed() < 10'000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        return double(timer.nsecsElapsed()) / 1e6;
    }

    // The tree's way of loading a book.
    void readMat(int book)
    {
        ReadingState.CurrentCode = QString::fromLatin1(BookCodes[book - 1]);
        ReadingState.ChosenNodeText = BookTitles[book - 1];
        m_form.ReadMat();
    }

    double loadMs(int book)
    {
        return msToFirstPaint([&] { readMat(book); });
    }

    // Lets pending events, the lazy layout of the last document among them, run out.
    void settle()
    {
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }

    RichView *view() { return m_form.r; }

private:
    TForm1 m_form;
    FirstPaint m_paint;
};

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// A value in kB from /proc/self/status ("VmRSS", "VmHWM").
double statusKb(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray key = QByteArray(field) + ':';
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').value(0).toDouble();
    return 0;
}

// Starts the peak resident size afresh, so earlier figures do not count: the heap they
// freed goes back to the system first.
void resetPeakRss()
{
    malloc_trim(0);
    QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
    if (clearRefs.open(QIODevice::WriteOnly))
        clearRefs.write("5");
}
} // namespace

static bench::Register loadFigures("load", [] {
    LoadBench bench;

    // All books, three rounds: the time of a round, and what memory they leave behind.
    resetPeakRss();
    std::vector<double> rounds;
    double rssAfterFirst = 0;
    for (int round = 1; round <= 3; ++round) {
        double total = 0;
        for (int book = 1; book <= BookCount; ++book)
            total += bench.loadMs(book);
        rounds.push_back(total);
        bench.settle();
        if (round == 1)
            rssAfterFirst = statusKb("VmRSS");
    }
    const double rssAfterThird = statusKb("VmRSS");
    const double peakMb = statusKb("VmHWM") / 1024;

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
    const double psalms = median(rtfMs);

    bench::print("psalms_load_ms", psalms, "ms");
    bench::print("psalms_vs_plain_ratio", psalms / median(plainMs), "x");
    bench::print("psalms_vs_html_ratio", psalms / median(htmlMs), "x");
    bench::print("all_books_load_ms", median(rounds), "ms");
    bench::print("peak_rss_mb", peakMb, "MB");
    bench::print("rss_growth_pct", (rssAfterThird - rssAfterFirst) / rssAfterFirst * 100, "%");
});
