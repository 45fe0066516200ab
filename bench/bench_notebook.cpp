// Figures of the notebook: a notebook of 10,000 marks spread over all books opened
// (notebook_open_ms: the file read and every line of it parsed, the marks of the book shown
// checked against the text, drawn, to the end of the view's first paint) beside the
// Psalter's load into the same view, in turn, round by round
// (notebook_open_vs_psalms_load_ratio, goal at most 1); the check of the other books'
// marks, which the program does when they are first needed, timed apart
// (notebook_check_rest_ms: the first listing of all marks after an opening); one mark added with the file rewritten atomically (mark_add_ms, the median of 21,
// goal under 10 ms), the Psalter's pages painted with 2,000 marks against the same pages
// without, each page in turn (paint_with_marks_ratio, goal at most 1.2), and the resident
// memory the 10,000 marks add (notebook_memory_delta_mb, goal at most 10).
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

// One paint of the whole text area, in milliseconds.
double repaintMs(RichView *view)
{
    QElapsedTimer timer;
    timer.start();
    view->viewport()->repaint();
    return double(timer.nsecsElapsed()) / 1e6;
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

    // The memory the marks add, from before the first opening.
    shown.readMat(PsalterBook);
    shown.settle();
    bench::resetPeakRss();
    const double rssBefore = bench::statusKb("VmRSS");
    session->open(bigPath);
    shown.settle();
    const double deltaMb = (bench::statusKb("VmRSS") - rssBefore) / 1024;

    // The Psalter's load into the view and the notebook's opening over it, in turn, each to
    // the view's first paint after it; the ratio is the median of each round's own.
    std::vector<double> loads, opens, ratios;
    for (int round = 0; round < 9; ++round) {
        session->newNotebook();
        shown.readMat(SmallBook);
        shown.settle();
        loads.push_back(shown.loadMs(PsalterBook));
        shown.settle();
        opens.push_back(shown.msToFirstPaint([&] { session->open(bigPath); }));
        shown.settle();
        if (shown.view()->markSigns().isEmpty())
            qFatal("no marks drawn");
        ratios.push_back(opens.back() / loads.back());
    }
    bench::print("notebook_psalms_load_ms", bench::median(loads), "ms");
    bench::print("notebook_open_ms", bench::median(opens), "ms");
    bench::print("notebook_open_vs_psalms_load_ratio", bench::median(ratios), "x");
    // What the opening leaves to be done when the marks are first listed (the window, the
    // export) or written.
    {
        std::vector<double> rests;
        for (int round = 0; round < 9; ++round) {
            session->newNotebook();
            session->open(bigPath);
            shown.settle();
            QElapsedTimer timer;
            timer.start();
            if (session->notebook().marks.size() != big.marks.size())
                qFatal("marks lost");
            rests.push_back(double(timer.nsecsElapsed()) / 1e6);
        }
        bench::print("notebook_check_rest_ms", bench::median(rests), "ms");
    }
    bench::print("notebook_memory_delta_mb", deltaMb, "MB");

    // One bookmark added to the 10,000, the file rewritten (and its previous version).
    {
        const VerseMap &map = VerseMap::forBook(PsalterBook);
        Form1->OpenPlace(PsalterBook, map.at(100).start, map.at(100).start);
        std::vector<double> adds;
        for (int i = 0; i < 21; ++i) {
            Form1->r->setSelStart(map.at(101 + 2 * i).start);
            QElapsedTimer timer;
            timer.start();
            session->toggleBookmark();
            adds.push_back(double(timer.nsecsElapsed()) / 1e6);
            session->toggleBookmark();
        }
        bench::print("mark_add_ms", bench::median(adds), "ms");
    }

    // The Psalter scrolled page by page and painted with 2,000 of its verses marked, and
    // the same page without marks, in turn: each page's median of both, the sums compared.
    {
        Notebook psalter;
        for (int n = 0; n < 2000; ++n)
            psalter.marks.append(markOn(PsalterBook, n, n));
        const QString path = dir.filePath(QStringLiteral("псалтирь.tarvel"));
        writeNotebook(path, psalter);
        RichView *view = Form1->r;
        session->newNotebook();
        shown.readMat(PsalterBook);
        shown.settle();
        session->open(path);
        shown.settle();
        const QList<QTextEdit::ExtraSelection> backgrounds = view->markBackgrounds();
        const QList<RichView::MarkSign> signs = view->markSigns();
        if (backgrounds.isEmpty() || signs.isEmpty())
            qFatal("no marks drawn");
        constexpr int Pages = 120;
        constexpr int Rounds = 5;
        QScrollBar *bar = view->verticalScrollBar();
        // The whole book laid out first.
        for (int page = 0; page < Pages; ++page) {
            bar->setValue(page * bar->pageStep());
            view->viewport()->repaint();
        }
        double without = 0, with = 0;
        for (int page = 0; page < Pages; ++page) {
            bar->setValue(page * bar->pageStep());
            std::vector<double> plain, marked;
            for (int round = 0; round < Rounds; ++round) {
                view->setMarks(QList<QTextEdit::ExtraSelection>(), QList<RichView::MarkSign>());
                plain.push_back(repaintMs(view));
                view->setMarks(backgrounds, signs);
                marked.push_back(repaintMs(view));
            }
            without += bench::median(plain);
            with += bench::median(marked);
        }
        bar->setValue(0);
        bench::print("paint_without_marks_ms", without, "ms");
        bench::print("paint_with_marks_ms", with, "ms");
        bench::print("paint_with_marks_ratio", with / without, "x");
    }
    session->newNotebook();
    windows.reset();
});
