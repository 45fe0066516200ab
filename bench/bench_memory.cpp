// Figures of lasting memory, beside peak_rss_mb: the resident size after 1,000 focus
// changes between the contents tree and the text (rss_after_focus_changes_mb, with what
// they added, focus_changes_rss_growth_mb), and after 200 whole-Bible searches that find
// nothing, each begun from the main window (rss_after_searches_mb, with what the second hundred added,
// searches_rss_growth_per_100_mb).
#include "Bench.h"
#include "ShownView.h"

#include "ContentsTree.h"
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
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

namespace {
double rssMb()
{
    return bench::statusKb("VmRSS") / 1024;
}

// One whole-Bible search from book 1 for a text found nowhere, to the not-found box,
// answered "OK".
void searchTheBibleForNothing(bench::ShownView &shown, TForm2 *dialog)
{
    shown.readMat(1);
    dialog->hide();
    // From the main window, as a reader starts it: the focus goes from the text to the
    // dialog, to the box and back.
    Form1->activateWindow();
    Form1->r->setFocus();
    QCoreApplication::processEvents();
    Form1->N1Click(Form1->N1);
    dialog->CB2->setChecked(true);
    dialog->E->setText(QStringLiteral("щъщыъы"));
    QTimer answer;
    bench::answerBoxesWithOk(answer);
    dialog->B1Click(dialog->B1);
    if (ReadingState.CurrentBook != 78)
        qFatal("the search ended on book %d", int(ReadingState.CurrentBook));
}
}  // namespace

static bench::Register memoryFigures("memory", [] {
    auto windows = createWindows();
    Form1->show();
    Form1->activateWindow();
    bench::ShownView shown(*Form1);
    shown.readMat(1);
    shown.settle();

    const double before = rssMb();
    for (int i = 0; i < 1000; ++i) {
        if (i % 2)
            Form1->r->setFocus();
        else
            Form1->T->setFocus();
        // Each change is drawn before the next.
        QCoreApplication::processEvents();
    }
    shown.settle();
    const double afterFocus = rssMb();
    bench::print("rss_after_focus_changes_mb", afterFocus, "MB");
    bench::print("focus_changes_rss_growth_mb", afterFocus - before, "MB");

    auto *dialog = windows->form2.get();
    double afterHundred = 0;
    for (int i = 1; i <= 200; ++i) {
        searchTheBibleForNothing(shown, dialog);
        if (i == 100) {
            shown.settle();
            afterHundred = rssMb();
        }
    }
    dialog->hide();
    shown.settle();
    const double afterSearches = rssMb();
    bench::print("rss_after_searches_mb", afterSearches, "MB");
    bench::print("searches_rss_growth_per_100_mb", afterSearches - afterHundred, "MB");
});
