// Start-up and shutdown: the three windows, created once each in a fixed order and
// destroyed last-created first.
#pragma once

#include "ScreenFit.h"

#include <functional>
#include <memory>

class ConcordanceWindow;
class TarvelApplication;
class TForm1;
class TForm2;
class TForm3;

struct TarvelWindows
{
    std::unique_ptr<TForm1> form1;
    std::unique_ptr<TForm2> form2;
    std::unique_ptr<TForm3> form3;
    std::unique_ptr<ConcordanceWindow> concordance;  // "Поиск по Библии", made last, hidden
    ScreenFit screenFit;  // keeps the windows on the screen

    TarvelWindows();
    ~TarvelWindows();  // destroys the concordance's window, then Form3, Form2, Form1
};

// Creates Form1 (which fills the book titles), then Form2, Form3 and the concordance's
// window hidden, and sets the program-wide references. Throws when a window cannot be created.
std::unique_ptr<TarvelWindows> createWindows();

// Creates the windows with `create`, shows the main window and runs the event loop.
// Returns 0 after the main window has been closed, 1 when start-up failed (after its
// message has been shown).
int runTarvel(TarvelApplication &app,
              const std::function<std::unique_ptr<TarvelWindows>()> &create = createWindows);
