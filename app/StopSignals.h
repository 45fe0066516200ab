// StopSignals: the termination signals of the system (SIGTERM, SIGINT, SIGHUP) turned
// into an orderly end. The signal handler only wakes the event loop; the main window is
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
    ~StopSignals() override;  // the signals' default handling comes back

signals:
    void stopRequested();

private:
    std::unique_ptr<QSocketNotifier> m_notifier;
};
