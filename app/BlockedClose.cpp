// The close of a main window blocked by a modal box, as the platforms send it.
#include "BlockedClose.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QWidget>

#if defined(Q_OS_WIN)
#include <windows.h>
#elif defined(TARVEL_HAVE_XCB)
#include <xcb/xcb.h>

#include <cstdlib>
#endif

namespace {
#if defined(TARVEL_HAVE_XCB)
// Asks the X server for the number of a named atom and waits for the answer. The 0 passed to
// xcb_intern_atom has the server create a missing name, so a 0 result means the request failed,
// and isCloseRequest then matches nothing.
quint32 internAtom(xcb_connection_t *connection, const char *name)
{
    const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(connection, 0, quint16(qstrlen(name)), name);
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    const quint32 atom = reply ? reply->atom : 0;
    // xcb leaves the reply for the caller to free; a null one is harmless here.
    std::free(reply);
    return atom;
}
#endif
}  // namespace

BlockedClose::BlockedClose(QWidget *window) : m_window(window)
{
#if defined(TARVEL_HAVE_XCB)
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    // The offscreen platform answers for X11 too, without a connection.
    if (x11 && x11->connection() && QGuiApplication::platformName() == u"xcb") {
        m_protocols = internAtom(x11->connection(), "WM_PROTOCOLS");
        m_deleteWindow = internAtom(x11->connection(), "WM_DELETE_WINDOW");
    }
#endif
    // Two filters work together: this one follows whether the window is blocked, the native one
    // below looks for the close request.
    window->installEventFilter(this);
    QCoreApplication::instance()->installNativeEventFilter(this);
}

BlockedClose::~BlockedClose()
{
    // The application object may already be gone at shutdown.
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool BlockedClose::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window) {
        if (event->type() == QEvent::WindowBlocked)
            m_blocked = true;
        else if (event->type() == QEvent::WindowUnblocked)
            m_blocked = false;
    }
    return QObject::eventFilter(watched, event);
}

// m_window is tested before isCloseRequest, which dereferences it; the pointer turns null once the
// window is destroyed.
bool BlockedClose::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    // Left to Qt, which drops it; the window closes once the event is handled.
    if (m_blocked && m_window && isCloseRequest(eventType, message))
        QMetaObject::invokeMethod(m_window, &QWidget::close, Qt::QueuedConnection);
    return false;
}

bool BlockedClose::isCloseRequest(const QByteArray &eventType, void *message) const
{
    // Unlike winId(), internalWinId() doesn't create a native window; it is 0 until one exists.
    if (!m_window->internalWinId())
        return false;
#if defined(Q_OS_WIN)
    if (eventType != "windows_generic_MSG" && eventType != "windows_dispatcher_MSG")
        return false;
    const MSG *msg = static_cast<const MSG *>(message);
    return msg->message == WM_CLOSE && msg->hwnd == reinterpret_cast<HWND>(m_window->internalWinId());
#elif defined(TARVEL_HAVE_XCB)
    if (eventType != "xcb_generic_event_t" || m_protocols == 0 || m_deleteWindow == 0)
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    // The top bit marks events sent by another client, as a window manager's close request is: 161
    // & 0x7f gives 33, XCB_CLIENT_MESSAGE.
    if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE)
        return false;
    const auto *client = static_cast<const xcb_client_message_event_t *>(message);
    // WM_PROTOCOLS messages also carry other requests, such as WM_TAKE_FOCUS; the first data word
    // tells which.
    return client->window == m_window->internalWinId() && client->type == m_protocols && client->format == 32
           && client->data.data32[0] == m_deleteWindow;
#else
    Q_UNUSED(eventType);
    Q_UNUSED(message);
    return false;
#endif
}
