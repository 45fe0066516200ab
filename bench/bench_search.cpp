// Search figures, measured over the real windows and books:
// bible_miss_search_ms: a whole-Bible search from book 1 for a text found nowhere, through
// all 77 books to the not-found box; bible_miss_vs_loads_ratio: that time over the time of
// loading the 77 books into the shown view in the same run, each timed to its first paint
// as all_books_load_ms is (bible_miss_loads_ms, printed beside it); book_find_ms: one case-insensitive whole-word find for a missing word in
// book 22, right after the book has been loaded.
#include "Bench.h"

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

void load(int book)
{
    ReadingState.CurrentCode = QString::fromLatin1(BookCodes[book - 1]);
    ReadingState.ChosenNodeText = BookTitles[book - 1];
    Form1->ReadMat();
}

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

// The 77 loads as the load figures take them: each through ReadMat into the shown view,
// timed to the view's first paint after it.
double loadAllMs(FirstPaint &paint)
{
    double total = 0;
    for (int book = 1; book <= BookCount; ++book) {
        paint.painted = false;
        QElapsedTimer timer;
        timer.start();
        load(book);
        while (!paint.painted)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        total += double(timer.nsecsElapsed()) / 1e6;
    }
    return total;
}

// Lets pending events, the lazy layout of the last document among them, run out.
void settle()
{
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

double median(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// A whole-Bible search from book 1 on display to the not-found box, which is answered
// "OK" as soon as it opens. Returns the milliseconds from the press to the answer.
double missThroughTheBible(TForm2 *dialog)
{
    load(1);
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
    FirstPaint paint;
    Form1->r->viewport()->installEventFilter(&paint);
    loadAllMs(paint);  // warm-up: first touches of the resources and the fonts
    settle();

    // Side by side, taking turns, so that both see the same machine state.
    std::vector<double> loads, searches;
    for (int i = 0; i < 5; ++i) {
        loads.push_back(loadAllMs(paint));
        settle();
        searches.push_back(missThroughTheBible(dialog));
        settle();
    }
    dialog->hide();
    const double loadsMs = median(loads), searchMs = median(searches);
    bench::print("bible_miss_search_ms", searchMs, "ms");
    bench::print("bible_miss_loads_ms", loadsMs, "ms");  // the 77 loads alone, in this run
    bench::print("bible_miss_vs_loads_ratio", searchMs / loadsMs, "x");

    RichView *view = Form1->r;
    std::vector<double> finds;
    for (int i = 0; i < 5; ++i) {
        load(22);
        QElapsedTimer timer;
        timer.start();
        const int found = view->findText(Nowhere, 0, view->textLength(), RichView::WholeWord | RichView::SelectFoundText);
        finds.push_back(double(timer.nsecsElapsed()) / 1e6);
        if (found != -1)
            qFatal("found the missing word");
    }
    bench::print("book_find_ms", median(finds), "ms");
});
