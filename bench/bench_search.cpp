// Search figures, measured over the real windows and books, side by side in interleaved
// rounds:
// bible_miss_search_ms: the first whole-Bible search of a run (no plain text read yet),
// from book 1 for a text found nowhere, to the not-found box; bible_miss_repeat_ms: the
// same search again; bible_hit_last_ms: from book 1 for a word that only book 77 holds,
// to its hit selected; bible_scan_floor_ms: the finder alone over the 77 plain texts, no
// view; bible_last_book_load_ms: one load of book 77 into the shown view;
// bible_miss_loads_ms: the 77 loads into the shown view, each timed to its first paint as
// all_books_load_ms is (the cost of the search when it loaded every book), and the
// ratios of the searches to these; bible_search_peak_rss_mb: the peak resident size of
// the rounds, plain texts kept; book_find_ms: one case-insensitive whole-word find for a
// missing word in book 22, right after it is loaded.
#include "Bench.h"
#include "ShownView.h"

#include "BookTexts.h"
#include "Catalogue.h"
#include "FindDialog.h"
#include "Forms.h"
#include "GBEdit.h"
#include "ReadingState.h"
#include "RichView.h"
#include "Startup.h"
#include "TForm1.h"
#include "TextFinder.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QMessageBox>
#include <QRegularExpression>
#include <QAbstractTextDocumentLayout>
#include <QTextDocument>
#include <QTimer>

#include <algorithm>
#include <vector>

namespace {

const QString Nowhere = QStringLiteral("щъщыъы");

// A word of book 77 that no other book holds, as a case-insensitive find sees it.
QString wordOnlyInTheLastBook()
{
    static const QRegularExpression word(QStringLiteral("[а-яА-Я]{6,}"));
    for (const QRegularExpressionMatch &m : word.globalMatch(BookTexts::text(BookCount))) {
        const QString w = m.captured();
        bool elsewhere = false;
        for (int book = 1; book < BookCount && !elsewhere; ++book)
            elsewhere = BookTexts::text(book).contains(w, Qt::CaseInsensitive);
        if (!elsewhere)
            return w;
    }
    qFatal("no word only in the last book");
}

// A whole-Bible search for `text` from book 1 on display, to the not-found box (answered
// "OK" as soon as it opens) or to the hit. Returns the milliseconds from the press on.
double searchTheBible(bench::ShownView &shown, TForm2 *dialog, const QString &text, int endsOn)
{
    shown.readMat(1);
    dialog->hide();  // showing it anew takes the book on display as the one searched
    Form1->N1Click(Form1->N1);
    dialog->CB1->setChecked(false);
    dialog->CB2->setChecked(true);
    dialog->CB3->setChecked(false);
    dialog->E->setText(text);
    // The press comes to an idle program: what the load of book 1 left to do (the rest
    // of its layout, which the view does bit by bit in idle time, and giving freed
    // memory back) is done first, as it is for a reader who has read for a moment.
    shown.view()->document()->documentLayout()->documentSize();
    shown.settle();
    QTimer answer;
    bench::answerBoxesWithOk(answer);
    QElapsedTimer timer;
    timer.start();
    dialog->B1Click(dialog->B1);
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    if (ReadingState.CurrentBook != endsOn)
        qFatal("the search ended on book %d", int(ReadingState.CurrentBook));
    return ms;
}

// The finder alone over the books' plain texts, as the search's options give it.
double scanFloorMs(const QString &text)
{
    QElapsedTimer timer;
    timer.start();
    for (int book = 1; book <= BookCount; ++book) {
        const QString &plain = BookTexts::text(book);
        if (findText(plain, text, 0, int(plain.size()), {false, false}) != -1)
            qFatal("found the missing text");
    }
    return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace

static bench::Register searchFigures("search", [] {
    auto windows = createWindows();
    Form1->show();
    auto *dialog = windows->form2.get();
    bench::ShownView shown(*Form1);
    shown.loadAllMs();  // warm-up: first touches of the resources and the fonts
    shown.settle();
    const QString lastWord = wordOnlyInTheLastBook();
    BookTexts::clear();
    bench::resetPeakRss();

    // Side by side, taking turns, so that all see the same machine state. Each round's
    // first search starts with no plain text read, as the first search of a run does.
    std::vector<double> loads, first, repeat, hitLast, floor, lastLoad;
    for (int i = 0; i < 5; ++i) {
        loads.push_back(shown.loadAllMs());
        shown.settle();
        BookTexts::clear();
        first.push_back(searchTheBible(shown, dialog, Nowhere, BookCount + 1));
        shown.settle();
        repeat.push_back(searchTheBible(shown, dialog, Nowhere, BookCount + 1));
        shown.settle();
        hitLast.push_back(searchTheBible(shown, dialog, lastWord, BookCount));
        shown.settle();
        floor.push_back(scanFloorMs(Nowhere));
        lastLoad.push_back(shown.loadMs(BookCount));
        shown.settle();
    }
    dialog->hide();
    const double peakMb = bench::statusKb("VmHWM") / 1024;
    const double loadsMs = bench::median(loads), firstMs = bench::median(first);
    const double repeatMs = bench::median(repeat), floorMs = bench::median(floor);
    const double lastLoadMs = bench::median(lastLoad);
    bench::print("bible_miss_search_ms", firstMs, "ms");
    bench::print("bible_miss_repeat_ms", repeatMs, "ms");
    bench::print("bible_hit_last_ms", bench::median(hitLast), "ms");
    bench::print("bible_scan_floor_ms", floorMs, "ms");
    bench::print("bible_last_book_load_ms", lastLoadMs, "ms");
    bench::print("bible_miss_loads_ms", loadsMs, "ms");
    bench::print("bible_miss_vs_loads_ratio", firstMs / loadsMs, "x");
    bench::print("bible_repeat_vs_floor_ratio", repeatMs / (floorMs + lastLoadMs), "x");
    bench::print("bible_search_peak_rss_mb", peakMb, "MB");

    RichView *view = Form1->r;
    std::vector<double> finds;
    for (int i = 0; i < 5; ++i) {
        shown.readMat(22);
        QElapsedTimer timer;
        timer.start();
        const int found = view->findText(Nowhere, 0, view->textLength(), RichView::WholeWord | RichView::SelectFoundText);
        finds.push_back(double(timer.nsecsElapsed()) / 1e6);
        if (found != -1)
            qFatal("found the missing word");
    }
    bench::print("book_find_ms", bench::median(finds), "ms");
});
