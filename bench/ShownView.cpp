// Loading books into the shown main window for the benchmark figures.
#include "ShownView.h"

#include "Catalogue.h"
#include "ReadingState.h"
#include "RichView.h"
#include "TForm1.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>

namespace bench {

void answerBoxesWithOk(QTimer &answer)
{
    answer.setInterval(0);
    // The box's own modal loop keeps the timer firing, so the click arrives while the code that
    // opened the box is still waiting in it.
    QObject::connect(&answer, &QTimer::timeout, [] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()))
            box->button(QMessageBox::Ok)->click();
    });
    answer.start();
}

bool FirstPaint::eventFilter(QObject *watched, QEvent *event)
{
    // The flag goes up before the widget handles the paint, but msToFirstPaint() looks at it only
    // after processEvents() returns, when the painting is over.
    if (event->type() == QEvent::Paint)
        painted = true;
    return QObject::eventFilter(watched, event);
}

PixelChanges::PixelChanges(QWidget *widget) : m_widget(widget)
{
    // Grabbed before the filter is installed, so this paint is not noticed and the image is the
    // baseline.
    m_last = m_widget->grab().toImage();
    m_widget->installEventFilter(this);
    m_timer.start();
}

PixelChanges::~PixelChanges()
{
    m_widget->removeEventFilter(this);
}

bool PixelChanges::eventFilter(QObject *watched, QEvent *event)
{
    // The grab paints the widget too; that paint is not the program's. A widget whose
    // updates are off keeps its pixels on the screen, whatever a grab would show.
    if (event->type() == QEvent::Paint && !m_grabbing && !m_pending && m_widget->updatesEnabled()) {
        // Further paints before the timer fires share this one comparison.
        m_pending = true;
        QTimer::singleShot(0, this, [this] { compare(); });
    }
    return QObject::eventFilter(watched, event);
}

void PixelChanges::compare()
{
    // Cleared ahead of the early return, or a skipped comparison would block all later ones.
    m_pending = false;
    if (!m_widget->updatesEnabled())
        return;
    // Read before the grab, whose own cost must not count.
    const double at = double(m_timer.nsecsElapsed()) / 1e6;
    m_grabbing = true;
    QImage now = m_widget->grab().toImage();
    m_grabbing = false;
    if (now != m_last)
        changesMs.push_back(at);
    m_last = std::move(now);
}

ShownView::ShownView(TForm1 &form) : m_form(form)
{
    m_form.r->viewport()->installEventFilter(&m_paint);
    settle();
}

void ShownView::readMat(int book)
{
    // ReadMat() takes no argument, so the choice is set first; book 1 is entry 0, book 77 entry
    // 76.
    ReadingState.CurrentCode = QString::fromLatin1(BookCodes[book - 1]);
    ReadingState.ChosenNodeText = BookTitles[book - 1];
    m_form.ReadMat();
}

double ShownView::loadAllMs()
{
    double total = 0;
    for (int book = 1; book <= BookCount; ++book)
        total += loadMs(book);
    return total;
}

void ShownView::settle()
{
    // Bounded at 20 turns of about 5 ms, roughly 100 ms, so a steady stream of events cannot hold
    // it.
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

RichView *ShownView::view() const
{
    return m_form.r;
}

} // namespace bench
