// Keeping the windows on the screen when they are shown and when the window manager has
// put its frame around them.
#include "ScreenFit.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cmath>

ScreenFit::ScreenFit(QObject *parent) : QObject(parent) {}

void ScreenFit::watch(QWidget *window)
{
    window->installEventFilter(this);
}

QRect ScreenFit::fitted(const QRect &frame, const QRect &area)
{
    const QSize size = frame.size().boundedTo(area.size());
    const int x = std::clamp(frame.x(), area.left(), area.left() + area.width() - size.width());
    const int y = std::clamp(frame.y(), area.top(), area.top() + area.height() - size.height());
    return {QPoint(x, y), size};
}

namespace {
// On X11 a window whose frame equals its client area has not been framed by the window
// manager yet (elsewhere the window system frames windows itself, or not at all).
bool awaitsFrame(const QWidget *window)
{
    return window->frameGeometry() == window->geometry() && QGuiApplication::platformName() == u"xcb";
}
} // namespace

void ScreenFit::fit(QWidget *window)
{
    if (window->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen))
        return;
    QRect frame = window->frameGeometry();
    QRect client = window->geometry();
    // A window the window manager has not framed yet is given room for a frame of the
    // usual size, so that it does not first cover the whole screen, caption off the edge.
    // Its position is where that frame will go.
    if (awaitsFrame(window)) {
        const qreal ratio = window->devicePixelRatioF();
        const auto logical = [ratio](int device) { return int(std::ceil(device / ratio)); };
        const QMargins guess(logical(4), logical(30), logical(4), logical(6));
        frame = QRect(window->pos(), client.size().grownBy(guess));
        client = frame.marginsRemoved(guess);
    }
    QScreen *screen = QGuiApplication::screenAt(frame.center());
    if (!screen)
        screen = window->screen();
    if (!screen)
        return;
    // The thin border of a frame may lie off the edge; the caption and the window may not.
    const int border = std::max(0, std::min({client.left() - frame.left(), frame.right() - client.right(),
                                             frame.bottom() - client.bottom(), client.top() - frame.top()}));
    const QRect area = screen->availableGeometry().adjusted(-border, -border, border, border);
    const QRect target = fitted(frame, area);
    if (target == frame)
        return;
    if (target.size() != frame.size()) {
        const QSize smaller = window->size() - (frame.size() - target.size());
        // A dialog of fixed size stays fixed, at the smaller size; its design makes room.
        if (window->minimumSize() == window->maximumSize())
            window->setFixedSize(smaller);
        else
            window->resize(smaller);
    }
    // A window's position is its frame's, also before the frame is known: once framed,
    // the frame goes there.
    window->move(target.topLeft());
}

bool ScreenFit::eventFilter(QObject *watched, QEvent *event)
{
    auto *window = qobject_cast<QWidget *>(watched);
    if (event->type() == QEvent::Show && window && window->isWindow()) {
        fit(window);
        // Until the window manager has framed the window its frame is unknown, and framing
        // sends the window no event of its own: it is looked at again a few times in the
        // first seconds. A move by the user afterwards is his.
        fitWhileFraming(window, 0);
    }
    return QObject::eventFilter(watched, event);
}

void ScreenFit::fitWhileFraming(QWidget *window, int attempt)
{
    // A few looks in the first two seconds; on a busy machine the window manager may frame
    // the window later still, so an unframed window is looked at again every half second
    // for up to ten seconds, and once more as soon as its frame is known.
    static constexpr int delaysMs[] = {50, 150, 300, 500, 1000};
    static constexpr int scheduled = int(std::size(delaysMs));
    static constexpr int unframedLooks = 16;
    if (attempt >= scheduled + unframedLooks)
        return;
    const int delay = attempt < scheduled ? delaysMs[attempt] : 500;
    QTimer::singleShot(delay, this, [this, attempt, w = QPointer<QWidget>(window)] {
        if (!w || !w->isVisible())
            return;
        fit(w);
        if (attempt + 1 < scheduled || awaitsFrame(w))
            fitWhileFraming(w, attempt + 1);
    });
}
