// Search figures, measured over the real windows and books:
// bible_miss_search_ms: a whole-Bible search from book 1 for a text found nowhere, through
// all 77 books to the not-found box; bible_miss_vs_loads_ratio: that time over the time of
// loading the 77 books into the shown view in the same run, each timed to its first paint
// as all_books_load_ms is (bible_miss_loads_ms, printed beside it); book_find_ms: one
// case-insensitive whole-word find for a missing word in book 22, right after it is loaded.
#include "Bench.h"
#include "ShownView.h"

#include "Catalogue.h"
#include "FindDialog.h"
#include "Forms.h"
#include "GBEdit.h"
#include "ReadingState.h"
#include "RichView.h"
#include "Startup.h"
#include "TForm1.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QMessageBox>
#include <QTimer>

#include <algorithm>
#include <vector>

namespace {

const QString Nowhere = QStringLiteral("щъщыъы");

// A whole-Bible search from book 1 on display to the not-found box, which is answered
// "OK" as soon as it opens. Returns the milliseconds from the press to the answer.
double missThroughTheBible(bench::ShownView &shown, TForm2 *dialog)
{
    shown.readMat(1);
    dialog->hide();  // showing it anew takes the book on display as the one searched
    Form1->N1Click(Form1->N1);
    dialog->CB1->setChecked(false);
    dialog->CB2->setChecked(true);
    dialog->CB3->setChecked(false);
    dialog->E->setText(Nowhere);
    QTimer answer;
    answer.setInterval(0);
    QObject::connect(&answer, &QTimer::timeout, [] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()))
            box->button(QMessageBox::Ok)->click();
    });
    answer.start();
    QElapsedTimer timer;
    timer.start();
    dialog->B1Click(dialog->B1);
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    if (ReadingState.CurrentBook != BookCount + 1)
        qFatal("the search ended on book %d", int(ReadingState.CurrentBook));
    return ms;
}

} // namespace

static bench::Register searchFigures("search", [] {
    auto windows = createWindows();
    Form1->show();
    auto *dialog = windows->form2.get();
    bench::ShownView shown(*Form1);
    shown.loadAllMs();  // warm-up: first touches of the resources and the fonts
    shown.settle();

    // Side by side, taking turns, so that both see the same machine state.
    std::vector<double> loads, searches;
    for (int i = 0; i < 5; ++i) {
        loads.push_back(shown.loadAllMs());
        shown.settle();
        searches.push_back(missThroughTheBible(shown, dialog));
        shown.settle();
    }
    dialog->hide();
    const double loadsMs = bench::median(loads), searchMs = bench::median(searches);
    bench::print("bible_miss_search_ms", searchMs, "ms");
    bench::print("bible_miss_loads_ms", loadsMs, "ms");  // the 77 loads alone, in this run
    bench::print("bible_miss_vs_loads_ratio", searchMs / loadsMs, "x");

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
