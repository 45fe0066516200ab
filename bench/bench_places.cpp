// Figures of verse addresses, over the real windows, side by side in one run:
// reference_parse_us: the median, over a table of several hundred references (every book
// by its short name, title and other forms, ranges, pasted lines and errors), of one parse;
// reference_jump_ms: Ctrl+L, "Пс 118:105" and Enter from another book until the verse is
// shown selected, against psalms_jump_load_ms, the Psalter's load into the same view in the
// same rounds, and their difference reference_jump_over_load_ms (the jump lays the Psalter
// out down to psalm 118, which a load to its first paint does not); reference_jump_shown_ms:
// the same jump with the Psalter shown and laid out; jump_settle_ms: the jump from another
// book again, from Enter to the last change of the text's pixels (the view's text area,
// grabbed after each of its paints, watched for 1.5 s), with jump_changes, the number of
// times they changed, and jump_settle_over_load_ms, how much later than the Psalter's load to
// its first paint (psalms_jump_load_ms, measured as the load group's psalms_load_ms) it
// settles; verse_maps_kb: what the
// embedded verse maps add to the program; startup_windows_ms: creating the windows and
// showing the main window to its first paint, the maps included (they are read only when a
// place is looked up).
#include "Bench.h"
#include "ShownView.h"

#include "BookNames.h"
#include "Catalogue.h"
#include "Forms.h"
#include "GoToDialog.h"
#include "Reference.h"
#include "RichView.h"
#include "Startup.h"
#include "TForm1.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QResource>
#include <QStyleHints>
#include <QTest>

#include <vector>

namespace {

QStringList referenceTable()
{
    QStringList table;
    for (int book = 1; book <= BookCount; ++book) {
        const QString name = ShortName(book);
        table << name + QStringLiteral(" 1:1") << PlainTitle(book) + QStringLiteral(" 1")
              << name + QStringLiteral(". 1, 2-3") << QStringLiteral("см. %1 1:1 и далее").arg(name)
              << name + QStringLiteral(" 1:999") << TableNames(book).last().section(u'@', 0, 0) + QStringLiteral(" 1");
    }
    table << QStringLiteral("Быт 1:31–2:3") << QStringLiteral("Иоаг 3:16") << QStringLiteral("3:16")
          << QStringLiteral("Первое послание к Коринфянам 13:4") << QStringLiteral("I Кор 13")
          << QStringLiteral("Фл 1:1");
    return table;
}

}  // namespace

static bench::Register placeFigures("places", [] {
    // One parse, timed over many repetitions of each reference of the table.
    {
        const QStringList table = referenceTable();
        for (const QString &text : table)
            (void)ParseReference(text);  // the maps and names read once, as in use
        std::vector<double> perParse;
        constexpr int Repeats = 200;
        for (const QString &text : table) {
            QElapsedTimer timer;
            timer.start();
            for (int i = 0; i < Repeats; ++i)
                (void)ParseReference(text);
            perParse.push_back(double(timer.nsecsElapsed()) / 1e3 / Repeats);
        }
        bench::print("reference_parse_count", double(table.size()), "references");
        bench::print("reference_parse_us", bench::median(perParse), "us");
    }

    double mapsKb = 0;
    for (int book = 1; book <= BookCount; ++book)
        mapsKb += double(QResource(QStringLiteral(":/versemaps/")
                                   + QLatin1String(BookCodes[book - 1]).toString().toUpper())
                             .size())
                  / 1024;
    bench::print("verse_maps_kb", mapsKb, "kB");

    std::vector<double> startup;
    for (int run = 0; run < 5; ++run) {
        bench::FirstPaint painted;
        QElapsedTimer timer;
        timer.start();
        std::unique_ptr<TarvelWindows> windows = createWindows();
        windows->form1->r->viewport()->installEventFilter(&painted);
        windows->form1->show();
        while (!painted.painted && timer.elapsed() < 10'000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        startup.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    bench::print("startup_windows_ms", bench::median(startup), "ms");

    std::unique_ptr<TarvelWindows> windows = createWindows();
    TForm1 &form = *windows->form1;
    form.show();
    bench::ShownView shown(form);
    constexpr int Psalter = 22, Other = 40;
    std::vector<double> jumps, loads, shownJumps;
    for (int run = 0; run < 22; ++run) {
        // Odd runs: from the Psalter shown, its layout finished, at its start.
        const bool inShown = run % 2 == 1;
        if (!inShown) {
            shown.readMat(Other);
            shown.settle();
            loads.push_back(shown.loadMs(Psalter));
            shown.readMat(Other);
        } else {
            shown.readMat(Psalter);
            form.r->document()->documentLayout()->documentSize();
            QTextCursor end(form.r->document());
            end.movePosition(QTextCursor::End);
            (void)form.r->cursorRect(end);
        }
        shown.settle();
        form.activateWindow();
        form.r->setFocus();
        shown.settle();
        bench::FirstPaint painted;
        form.r->viewport()->installEventFilter(&painted);
        QElapsedTimer timer;
        timer.start();
        QTest::keyClick(form.r, Qt::Key_L, Qt::ControlModifier);
        windows->placeForm->E->setText(QStringLiteral("Пс 118:105"));
        QTest::keyClick(windows->placeForm->E, Qt::Key_Return);
        // The verse is selected and scrolled to now; it is shown at the next paint.
        painted.painted = false;
        while (!painted.painted && timer.elapsed() < 10'000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        (inShown ? shownJumps : jumps).push_back(double(timer.nsecsElapsed()) / 1e6);
        form.r->viewport()->removeEventFilter(&painted);
        if (form.r->selText().left(4) != QStringLiteral("105 "))
            qFatal("the jump did not select Пс 118:105");
    }
    const double jump = bench::median(jumps), load = bench::median(loads);
    bench::print("reference_jump_ms", jump, "ms");
    bench::print("psalms_jump_load_ms", load, "ms");
    bench::print("reference_jump_over_load_ms", jump - load, "ms");
    bench::print("reference_jump_shown_ms", bench::median(shownJumps), "ms");

    // The caret does not blink meanwhile: only the program's own changes count.
    const int flash = QGuiApplication::styleHints()->cursorFlashTime();
    QGuiApplication::styleHints()->setCursorFlashTime(0);
    std::vector<double> settles, changes;
    for (int run = 0; run < 7; ++run) {
        shown.readMat(Other);
        shown.settle();
        form.activateWindow();
        form.r->setFocus();
        shown.settle();
        QTest::keyClick(form.r, Qt::Key_L, Qt::ControlModifier);
        windows->placeForm->E->setText(QStringLiteral("Пс 118:105"));
        shown.settle();
        bench::PixelChanges pixels(form.r->viewport());
        pixels.start();
        QTest::keyClick(windows->placeForm->E, Qt::Key_Return);
        QElapsedTimer watched;
        watched.start();
        while (watched.elapsed() < 1500)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        settles.push_back(pixels.changesMs.empty() ? 0 : pixels.changesMs.back());
        changes.push_back(double(pixels.changesMs.size()));
        if (qEnvironmentVariableIsSet("TARVEL_BENCH_TRACE")) {
            QStringList at;
            for (double ms : pixels.changesMs)
                at << QString::number(ms, 'f', 0);
            qInfo("jump changes at %s ms", qPrintable(at.join(u' ')));
        }
    }
    QGuiApplication::styleHints()->setCursorFlashTime(flash);
    const double settle = bench::median(settles);
    bench::print("jump_settle_ms", settle, "ms");
    bench::print("jump_changes", bench::median(changes), "changes");
    bench::print("jump_settle_over_load_ms", settle - load, "ms");
});
