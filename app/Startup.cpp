// Start-up sequence and orderly shutdown.
#include "Startup.h"

#include "About.h"
#include "BlockedClose.h"
#include "ConcordanceWindow.h"
#include "Contrast.h"
#include "Errors.h"
#include "ExportDialog.h"
#include "FindDialog.h"
#include "Forms.h"
#include "GoToDialog.h"
#include "LabelFlash.h"
#include "LookSwitcher.h"
#include "ReadingFontDialog.h"
#include "RichView.h"
#include "NotebookExport.h"
#include "NotebookSession.h"
#include "NotebookWindow.h"
#include "StopSignals.h"
#include "TForm1.h"
#include "TarvelApplication.h"

#include <QAction>
#include <QMenu>

TarvelWindows::TarvelWindows() = default;

TarvelWindows::~TarvelWindows()
{
    notebookWindow.reset();
    notebook.reset();
    exportDialog.reset();
    notebookExport.reset();
    looks.reset();
    concordance.reset();
    if (form1)
        form1->PlaceForm = nullptr;
    placeForm.reset();
    Form3 = nullptr;
    form3.reset();
    Form2 = nullptr;
    form2.reset();
    Form1 = nullptr;
    form1.reset();
}

std::unique_ptr<TarvelWindows> createWindows()
{
    auto windows = std::make_unique<TarvelWindows>();
    windows->form1 = std::make_unique<TForm1>();
    Form1 = windows->form1.get();
    windows->form2 = std::make_unique<TForm2>();
    Form2 = windows->form2.get();
    windows->form3 = std::make_unique<TForm3>();
    Form3 = windows->form3.get();
    // Only the main window's closing ends the program; the dialogs merely hide.
    windows->form2->setAttribute(Qt::WA_QuitOnClose, false);
    windows->form3->setAttribute(Qt::WA_QuitOnClose, false);
    windows->placeForm = std::make_unique<TGoToForm>();
    windows->placeForm->setAttribute(Qt::WA_QuitOnClose, false);
    windows->form1->PlaceForm = windows->placeForm.get();
    // After the others: it sets up its keys and menu command in the main window and the
    // find dialog.
    windows->concordance = std::make_unique<ConcordanceWindow>();
    windows->concordance->setAttribute(Qt::WA_QuitOnClose, false);
    // The pane of parallel places puts its command after the concordance's.
    windows->form1->AddCrossRefsCommand();

    // The looks and the reading font, in a block of their own after the menu's commands.
    // The About box's designed link colours are drawn in the shade that reads on its face.
    LabelFlash::ShownColor = [](const QColor &text, const QColor &background) {
        return Contrast::readableOn(text, background);
    };
    windows->looks = std::make_unique<LookSwitcher>();
    QMenu *menu = windows->form1->PopupMenu1;
    menu->addSeparator();
    windows->looks->addMenu(menu);
    QAction *fontCommand = menu->addAction(QStringLiteral("Шрифт для чтения…"));
    TForm1 *main = windows->form1.get();
    QObject::connect(
        fontCommand, &QAction::triggered, main,
        [main] {
            ReadingFontDialog dialog(main->r, main);
            dialog.exec();
        },
        Qt::QueuedConnection);
    windows->exportDialog = std::make_unique<ExportDialog>(windows->concordance.get());
    windows->exportDialog->setAttribute(Qt::WA_QuitOnClose, false);
    // The notebook's commands follow the others in the pop-up menu; made last.
    windows->notebook = std::make_unique<NotebookSession>(Form1);
    windows->notebook->keepLooks(windows->looks.get());
    windows->notebookWindow = std::make_unique<NotebookWindow>(windows->notebook.get());
    windows->notebookWindow->setAttribute(Qt::WA_QuitOnClose, false);
    windows->notebookExport = std::make_unique<NotebookExport>(windows->notebook.get());
    windows->exportDialog->addSource(windows->notebookExport.get());
    for (QWidget *window :
         {static_cast<QWidget *>(Form1), Form2, static_cast<QWidget *>(Form3),
          static_cast<QWidget *>(windows->placeForm.get()), static_cast<QWidget *>(windows->concordance.get()),
          static_cast<QWidget *>(windows->exportDialog.get()), static_cast<QWidget *>(windows->notebookWindow.get())})
        windows->screenFit.watch(window);
    return windows;
}

bool readArguments(const QStringList &arguments, QString &notebookPath, QString &error)
{
    notebookPath.clear();
    const QStringList given = arguments.mid(1);
    const QString usage = QStringLiteral("Тарвель принимает один аргумент, файл тетради: tarvel ФАЙЛ.tarvel");
    if (given.isEmpty())
        return true;
    if (given.size() > 1) {
        error = QStringLiteral("Аргументов %1, а нужен один.\n%2").arg(given.size()).arg(usage);
        return false;
    }
    if (given.first().startsWith(u'-') || given.first().isEmpty()) {
        error = QStringLiteral("Неизвестный параметр «%1».\n%2").arg(given.first(), usage);
        return false;
    }
    notebookPath = given.first();
    return true;
}

int runTarvel(TarvelApplication &app, const std::function<std::unique_ptr<TarvelWindows>()> &create,
              const QString &notebookPath)
{
    std::unique_ptr<TarvelWindows> windows;
    try {
        windows = create();
    } catch (const TarvelError &error) {
        TarvelApplication::showError(error.message());
        return 1;
    } catch (const std::exception &error) {
        TarvelApplication::showError(QString::fromLocal8Bit(error.what()));
        return 1;
    }
    // SIGTERM and the like close the main window, as its close box would.
    StopSignals stopSignals;
    QObject::connect(&stopSignals, &StopSignals::stopRequested, windows->form1.get(), &QWidget::close);
    // So does the window system's close while a modal box (the not-found question) is open.
    BlockedClose blockedClose(windows->form1.get());
    windows->form1->show();
    if (!notebookPath.isEmpty() && windows->notebook) {
        NotebookSession *notebook = windows->notebook.get();
        QMetaObject::invokeMethod(notebook, [notebook, notebookPath] { notebook->open(notebookPath); },
                                  Qt::QueuedConnection);
    }
    const int code = app.exec();
    windows.reset();
    return code;
}
