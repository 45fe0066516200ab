// Application object and error reporting.
#include "TarvelApplication.h"

#include "Errors.h"
#include "FontFallback.h"
#include "Version.h"

#include <QIcon>
#include <QMessageBox>

TarvelApplication::TarvelApplication(int &argc, char **argv) : QApplication(argc, argv)
{
    setApplicationName(QStringLiteral("tarvel"));
    setApplicationVersion(QStringLiteral(TARVEL_VERSION));
    // No display name: X11's and Wayland's platform windows append a set one to every
    // window title (" — Тарвель 1.11"), and each window has its own designed caption. The
    // application title is the error box's caption.
    setDesktopFileName(QStringLiteral("org.example.Tarvel"));
    // The icon's resources sit in a static library; nothing else refers to them, so the
    // linker would leave them out.
    Q_INIT_RESOURCE(icons);
    setWindowIcon(QIcon(QStringLiteral(":/icons/tarvel.png")));
    // The designs and documents name Windows faces; installed faces stand in for them
    // before any window is made.
    FontFallback::install();
}

bool TarvelApplication::notify(QObject *receiver, QEvent *event)
{
    // Qt does not catch errors thrown by handlers; this is where events are delivered,
    // so every handler's escaping error ends up here and the program goes on.
    try {
        return QApplication::notify(receiver, event);
    } catch (const TarvelError &error) {
        showError(error.message());
    } catch (const std::exception &error) {
        showError(QString::fromLocal8Bit(error.what()));
    } catch (...) {
        showError(QStringLiteral("Неизвестная ошибка"));
    }
    return false;
}

QString TarvelApplication::title()
{
    return QStringLiteral(TARVEL_APP_TITLE);
}

void TarvelApplication::showError(const QString &message)
{
    QMessageBox box(QMessageBox::Critical, title(), message, QMessageBox::Ok);
    box.exec();
}
