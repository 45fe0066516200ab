// Start-up and shutdown: the three windows, created once each in a fixed order and
// destroyed last-created first.
#pragma once

#include "FixedSize.h"
#include "ScreenFit.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class ConcordanceWindow;
class ExportDialog;
class ExportSource;
class LookSwitcher;
class NotebookSession;
class NotebookWindow;
class TarvelApplication;
class TForm1;
class TForm2;
class TForm3;
class TGoToForm;

struct TarvelWindows
{
    std::unique_ptr<TForm1> form1;
    std::unique_ptr<TForm2> form2;
    std::unique_ptr<TForm3> form3;
    std::unique_ptr<TGoToForm> placeForm;            // "Перейти к месту", handed to Form1
    std::unique_ptr<ConcordanceWindow> concordance;  // "Поиск по Библии", hidden
    std::unique_ptr<LookSwitcher> looks;             // "Оформление", for every window
    std::unique_ptr<ExportDialog> exportDialog;      // "Печать и экспорт", hidden
    std::unique_ptr<NotebookSession> notebook;       // the reader's notebook, made last
    std::unique_ptr<NotebookWindow> notebookWindow;  // "Тетрадь", hidden
    std::unique_ptr<ExportSource> notebookExport;    // the notebook's marks, for the export
    ScreenFit screenFit;                             // keeps the windows on the screen
    FixedSize fixedSize;                             // windows of fixed size are never maximised

    TarvelWindows();
    ~TarvelWindows();  // destroys the notebook and its window, the export's window and its source of marks, the looks, the concordance's window, the place window, Form3, then Form2, then Form1
};

// Creates Form1 (which fills the book titles), then Form2 and Form3 hidden, and sets
// the program-wide references; then the window "Перейти к месту", hidden, for Form1, and
// the concordance's window, hidden; then the looks and the reading font, and the export's
// window, hidden, each with its commands after the menu's others; then the notebook, which
// keeps the look and the font and offers its marks to the export. Throws when a window
// cannot be created.
std::unique_ptr<TarvelWindows> createWindows();

// The program's one argument, a notebook's file: true with its path (empty when there is
// none), false with the message for anything else.
bool readArguments(const QStringList &arguments, QString &notebookPath, QString &error);

// Creates the windows with `create`, shows the main window, opens the notebook `notebookPath`
// (when given) and runs the event loop.
// Returns 0 after the main window has been closed, 1 when start-up failed (after its
// message has been shown).
int runTarvel(TarvelApplication &app,
              const std::function<std::unique_ptr<TarvelWindows>()> &create = createWindows,
              const QString &notebookPath = {});
