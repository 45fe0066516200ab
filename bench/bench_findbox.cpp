// Figures of the find box: a text of a million characters pasted into it, then 20 keys
// typed there, each timed to the box's next paint (find_box_key_ms, the median), beside
// the same keys (Backspace and a letter in turn) in the box holding a single word (find_box_key_vs_word_ratio); and how
// many characters the paste left in the box (find_box_kept_chars).
#include "Bench.h"

#include "FindDialog.h"
#include "Forms.h"
#include "GBEdit.h"
#include "Startup.h"
#include "TForm1.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>

#include <vector>

namespace {
class Painted : public QObject
{
public:
    bool painted = false;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            painted = true;
        return false;
    }
};

// Milliseconds from a typed key to the box painted after it.
double typeKeyMs(QLineEdit *line, Painted &paint, int key, const QString &text)
{
    paint.painted = false;
    QElapsedTimer timer;
    timer.start();
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(line, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(line, &release);
    while (!paint.painted && timer.elapsed() < 10'000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return double(timer.nsecsElapsed()) / 1e6;
}

// Backspace and a letter in turn, so that every key changes the text, also in a full box.
std::vector<double> typeKeys(QLineEdit *line, Painted &paint)
{
    std::vector<double> times;
    for (int i = 0; i < 20; ++i)
        times.push_back(i % 2 ? typeKeyMs(line, paint, Qt::Key_A, QString(QChar(u'а' + i)))
                              : typeKeyMs(line, paint, Qt::Key_Backspace, QString()));
    return times;
}
}  // namespace

static bench::Register findBoxFigures("findbox", [] {
    auto windows = createWindows();
    Form1->show();
    Form1->N1Click(Form1->N1);
    QLineEdit *line = windows->form2->E->editLine();
    Painted paint;
    line->installEventFilter(&paint);
    line->setFocus();

    QString million;
    million.reserve(1'000'000);
    while (million.size() < 1'000'000)
        million += QStringLiteral("И сказал Бог: да будет свет. И стал свет. ");
    million.truncate(1'000'000);
    QApplication::clipboard()->setText(million);
    QKeyEvent paste(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier);
    QApplication::sendEvent(line, &paste);
    QCoreApplication::processEvents();
    bench::print("find_box_kept_chars", double(line->text().size()), "chars");
    const double longMs = bench::median(typeKeys(line, paint));

    line->setText(QStringLiteral("Бог"));
    QCoreApplication::processEvents();
    const double wordMs = bench::median(typeKeys(line, paint));
    bench::print("find_box_key_ms", longMs, "ms");
    bench::print("find_box_key_vs_word_ratio", longMs / wordMs, "x");
    windows->form2->hide();
});
