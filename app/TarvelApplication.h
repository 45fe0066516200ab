// TarvelApplication: the application object. It carries the application title and
// reports any error that escapes an event handler in an error box, then carries on.
#pragma once

#include <QApplication>

class TarvelApplication : public QApplication
{
    Q_OBJECT
public:
    TarvelApplication(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;

    // The application title, "Тарвель 1.11".
    static QString title();

    // Shows the error box: critical icon, OK button, the application title as caption.
    static void showError(const QString &message);
};
