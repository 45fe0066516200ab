// Windows of fixed size are never maximised, whatever their frame offers.
#include "FixedSize.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#if defined(TARVEL_HAVE_WAYLAND)
#include <qpa/qplatformnativeinterface.h>
#include <wayland-client.h>
#endif

namespace {
#if defined(TARVEL_HAVE_WAYLAND)
// xdg_toplevel.unset_maximized: the stable xdg-shell protocol's request number 10.
constexpr uint32_t XdgToplevelUnsetMaximized = 10;

// Qt sends the compositor a request to maximise, and then takes the window for maximised
// until the compositor answers; it asks to unmaximise only a window the compositor has
// maximised. The opposite request goes out at once, with the first, so the compositor
// handles both together and changes nothing.
void withdrawMaximiseRequest(QWindow *window)
{
    if (!QGuiApplication::platformName().startsWith(u"wayland"))
        return;
    QPlatformNativeInterface *native = QGuiApplication::platformNativeInterface();
    auto *toplevel = native ? static_cast<wl_proxy *>(native->nativeResourceForWindow("xdg_toplevel", window))
                            : nullptr;
    if (toplevel)
        wl_proxy_marshal_flags(toplevel, XdgToplevelUnsetMaximized, nullptr, wl_proxy_get_version(toplevel), 0);
}
#else
void withdrawMaximiseRequest(QWindow *) {}
#endif
}  // namespace

FixedSize::FixedSize(QObject *parent) : QObject(parent)
{
    QCoreApplication::instance()->installEventFilter(this);
}

FixedSize::~FixedSize()
{
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
}

bool FixedSize::isFixed(const QWindow *window)
{
    return window->minimumSize() == window->maximumSize();
}

bool FixedSize::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
        auto *widget = static_cast<QWidget *>(watched);
        if (widget->isWindow() && widget->windowHandle())
            connect(widget->windowHandle(), &QWindow::windowStateChanged, this, &FixedSize::stateChanged,
                    Qt::UniqueConnection);
    }
    return QObject::eventFilter(watched, event);
}

void FixedSize::stateChanged(Qt::WindowState state)
{
    auto *window = qobject_cast<QWindow *>(sender());
    if (!window || state != Qt::WindowMaximized || !isFixed(window))
        return;
    withdrawMaximiseRequest(window);
    window->setWindowStates(window->windowStates() & ~Qt::WindowMaximized);
}
