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

namespace bench {

void answerBoxesWithOk(QTimer &answer)
{
    answer.setInterval(0);
    QObject::connect(&answer, &QTimer::timeout, [] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()))
            box->button(QMessageBox::Ok)->click();
    });
    answer.start();
}

bool FirstPaint::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Paint)
        painted = true;
    return QObject::eventFilter(watched, event);
}

ShownView::ShownView(TForm1 &form) : m_form(form)
{
    m_form.r->viewport()->installEventFilter(&m_paint);
    settle();
}

void ShownView::readMat(int book)
{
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
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

RichView *ShownView::view() const
{
    return m_form.r;
}

} // namespace bench
