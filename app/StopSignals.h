// StopSignals: the system's requests to end turned into an orderly end. On Linux these
// are the termination signals (SIGTERM, SIGINT, SIGHUP), whose handler only wakes the
// event loop; on Windows the end of the session (WM_QUERYENDSESSION). The main window is
// then closed as if by its close box, so a running search stops and the program ends
// with exit code 0 through the usual shutdown.
#pragma once

#include <QObject>

#include <memory>

class QSocketNotifier;

class StopSignals : public QObject
{
    Q_OBJECT
public:
    explicit StopSignals(QObject *parent = nullptr);
    ~StopSignals() override;  // the signals' default handling comes back (Linux)

signals:
    void stopRequested();

private:
    std::unique_ptr<QSocketNotifier> m_notifier;
};
