// ShownView: the main window's text view as the load and search figures time it — books
// loaded through ReadMat, each timed to the view's first paint after it.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QObject>

#include <vector>

class QTimer;
class QWidget;
class RichView;
class TForm1;

namespace bench {

// Notes the first paint of a widget after it has been armed.
class FirstPaint : public QObject
{
public:
    bool painted = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

// Notes every change of a widget's pixels from start() on: after each of its paints the
// widget is grabbed, once control is back in the event loop, and compared with the grab
// before.
class PixelChanges : public QObject
{
public:
    explicit PixelChanges(QWidget *widget);  // grabs the widget as it stands
    ~PixelChanges() override;
    void start() { m_timer.start(); }
    std::vector<double> changesMs;  // from start(), one per change

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void compare();

    QWidget *m_widget;
    QImage m_last;
    QElapsedTimer m_timer;
    bool m_grabbing = false;
    bool m_pending = false;
};

// Presses OK on the modal box shown, at every turn of the event loop while `answer` runs.
void answerBoxesWithOk(QTimer &answer);

class ShownView
{
public:
    // The form must be shown; its view's paints are watched from now on.
    explicit ShownView(TForm1 &form);

    // Milliseconds from the start of `action` to the end of the first paint after it.
    template <typename Action>
    double msToFirstPaint(Action &&action)
    {
        m_paint.painted = false;
        QElapsedTimer timer;
        timer.start();
        action();
        // A view that never paints would hang the run; ten seconds is far beyond any load.
        while (!m_paint.painted && timer.elapsed() < 10'000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        return double(timer.nsecsElapsed()) / 1e6;
    }

    // The tree's way of loading book n (1..77), untimed.
    void readMat(int book);
    double loadMs(int book) { return msToFirstPaint([&] { readMat(book); }); }
    // The 77 books one after another, each to its first paint.
    double loadAllMs();

    // Lets pending events, the lazy layout of the last document among them, run out.
    static void settle();

    RichView *view() const;

private:
    TForm1 &m_form;
    FirstPaint m_paint;
};

} // namespace bench
