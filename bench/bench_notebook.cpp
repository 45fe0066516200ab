// Figures of the notebook: a notebook of 10,000 marks spread over all books opened
// (notebook_open_ms: read, checked against the text, drawn) beside the Psalter's load into
// the same view (notebook_open_vs_psalms_load_ratio, goal at most 1), one mark added with
// the file rewritten atomically (mark_add_ms, goal under 10 ms), scrolling through the
// Psalter painted with 2,000 marks against the same without (paint_with_marks_ratio, goal
// at most 1.2), and the resident memory the 10,000 marks add (notebook_memory_delta_mb,
// goal at most 10).
#include "Bench.h"
#include "Catalogue.h"
#include "Forms.h"
#include "Notebook.h"
#include "NotebookSession.h"
#include "RichView.h"
#include "ShownView.h"
#include "Startup.h"
#include "TForm1.h"
#include "VerseMap.h"

#include <QFile>
#include <QScrollBar>
#include <QTemporaryDir>

#include <vector>

namespace {
constexpr int PsalterBook = 22;
constexpr int SmallBook = 40;
const MarkKind Kinds[] = {MarkKind::Bookmark, MarkKind::Yellow, MarkKind::Green, MarkKind::Blue,
                          MarkKind::Pink,     MarkKind::Lilac,  MarkKind::Note};

Mark markOn(int book, int index, int n)
{
    const VerseMap &map = VerseMap::forBook(book);
    const VerseSpan v = map.at(index % map.size());
    Mark m;
    m.book = book;
    m.chapterFrom = m.chapterTo = v.chapter;
    m.verseFrom = m.verseTo = v.verse;
    m.kind = Kinds[n % 7];
    if (isColour(m.kind) && n % 2) {
        m.offsetFrom = 2;
        m.offsetTo = std::max(3, (v.end - v.start) / 2);
    }
    m.made = m.changed = QDateTime(QDate(2026, 12, 1), QTime(10, 0), Qt::UTC).addSecs(n);
    m.firstWords = verseFirstWords(book, v.chapter, v.verse);
    if (m.kind == MarkKind::Note)
        m.note = QStringLiteral("Заметка %1:\nо вере, надежде и любви").arg(n);
    return m;
}

bool writeNotebook(const QString &path, const Notebook &notebook)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(notebook.serialize()) > 0;
}

// Scrolls through the view a page at a time, painting each page at once.
double scrollPaintMs(RichView *view, int pages)
{
    QScrollBar *bar = view->verticalScrollBar();
    return bench::medianMs(1, [&] {
        for (int i = 0; i < pages; ++i) {
            bar->setValue(i * bar->pageStep());
            view->viewport()->repaint();
        }
        bar->setValue(0);
    });
}
}  // namespace

static bench::Register notebookFigures("notebook", [] {
    std::unique_ptr<TarvelWindows> windows = createWindows();
    NotebookSession *session = windows->notebook.get();
    Form1->show();
    bench::ShownView shown(*Form1);
    QTemporaryDir dir;

    // 10,000 marks over all 77 books, every kind; a note on every seventh.
    Notebook big;
    for (int n = 0; n < 10000; ++n)
        big.marks.append(markOn(1 + n % BookCount, (n / BookCount) * 37, n));
    const QString bigPath = dir.filePath(QStringLiteral("большая.tarvel"));
    if (!writeNotebook(bigPath, big))
        qFatal("the notebook was not written");

    // The Psalter's load, beside.
    std::vector<double> loads;
    for (int run = 0; run < 5; ++run) {
        shown.readMat(SmallBook);
        shown.settle();
        loads.push_back(shown.loadMs(PsalterBook));
    }
    const double psalms = bench::median(loads);

    // The memory the marks add, from before the first opening.
    shown.settle();
    bench::resetPeakRss();
    const double rssBefore = bench::statusKb("VmRSS");
    session->open(bigPath);
    shown.settle();
    const double deltaMb = (bench::statusKb("VmRSS") - rssBefore) / 1024;
    const double openMs = bench::medianMs(5, [&] {
        session->newNotebook();
        session->open(bigPath);
    });
    bench::print("notebook_open_ms", openMs, "ms");
    bench::print("notebook_open_vs_psalms_load_ratio", openMs / psalms, "x");
    bench::print("notebook_memory_delta_mb", deltaMb, "MB");

    // One bookmark added to the 10,000, the file rewritten (and its previous version).
    {
        const VerseMap &map = VerseMap::forBook(PsalterBook);
        Form1->OpenPlace(PsalterBook, map.at(100).start, map.at(100).start);
        std::vector<double> adds;
        for (int i = 0; i < 15; ++i) {
            Form1->r->setSelStart(map.at(101 + 2 * i).start);
            QElapsedTimer timer;
            timer.start();
            session->toggleBookmark();
            adds.push_back(double(timer.nsecsElapsed()) / 1e6);
            session->toggleBookmark();
        }
        bench::print("mark_add_ms", bench::median(adds), "ms");
    }

    // The Psalter scrolled and painted with 2,000 of its verses marked, and without.
    {
        Notebook psalter;
        for (int n = 0; n < 2000; ++n)
            psalter.marks.append(markOn(PsalterBook, n, n));
        const QString path = dir.filePath(QStringLiteral("псалтирь.tarvel"));
        writeNotebook(path, psalter);
        RichView *view = Form1->r;
        constexpr int Pages = 120;
        // With and without in turn, the fastest of each: the machine's other work counts
        // least there.
        double without = 1e9, with = 1e9;
        for (int round = 0; round < 4; ++round) {
            session->newNotebook();
            shown.readMat(PsalterBook);
            shown.settle();
            scrollPaintMs(view, Pages);  // the whole book laid out first
            without = std::min(without, scrollPaintMs(view, Pages));
            session->open(path);
            shown.readMat(PsalterBook);
            shown.settle();
            if (view->markBackgrounds().isEmpty())
                qFatal("no marks drawn");
            scrollPaintMs(view, Pages);
            with = std::min(with, scrollPaintMs(view, Pages));
        }
        bench::print("paint_without_marks_ms", without, "ms");
        bench::print("paint_with_marks_ratio", with / without, "x");
    }
    session->newNotebook();
    windows.reset();
});
