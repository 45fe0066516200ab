// BlockedClose: the window system's close of the main window (its frame's close box, the
// window manager's or the task bar's close) while a modal box blocks the window. Qt drops
// such a request; here it closes the window as its close box does, which answers the box and
// ends the program. The request is read from the platform's own events: WM_DELETE_WINDOW on
// X11, WM_CLOSE on Windows (on Wayland the compositor's close of a blocked window stays
// dropped, as Qt gives no event for it).
#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <QPointer>

class QWidget;

class BlockedClose : public QObject, public QAbstractNativeEventFilter
{
public:
    explicit BlockedClose(QWidget *window);
    ~BlockedClose() override;

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool isCloseRequest(const QByteArray &eventType, void *message) const;

    QPointer<QWidget> m_window;
    bool m_blocked = false;      // a modal box blocks the window (Qt's own notion, by its events)
    quint32 m_protocols = 0;     // X11: WM_PROTOCOLS
    quint32 m_deleteWindow = 0;  // X11: WM_DELETE_WINDOW
};
