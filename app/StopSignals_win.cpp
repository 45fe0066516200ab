// The Windows side of the orderly end. Windows asks a program to end by messages, not by
// signals: WM_CLOSE (the close box, Alt+F4, "taskkill" without /F) reaches the main window,
// which Qt turns into its close event, so nothing is needed here; WM_QUERYENDSESSION
// (log-off, shut-down) comes to the application as Qt's commit-data request, and answers
// it by closing the main window as its close box would. The program is a GUI program
// without a console, so there is no console control handler (Ctrl+C, console closed).
#include "StopSignals.h"

#include <QGuiApplication>
#include <QSessionManager>
#include <QSocketNotifier>

StopSignals::StopSignals(QObject *parent) : QObject(parent)
{
#if QT_CONFIG(sessionmanager)
    if (auto *application = qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        connect(application, &QGuiApplication::commitDataRequest, this, &StopSignals::stopRequested);
#endif
}

StopSignals::~StopSignals() = default;
