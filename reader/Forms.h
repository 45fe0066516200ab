// The three program-wide window references, set once at start-up. The windows reach one
// another only through these and through the reading state.
#pragma once

class QDialog;
class QWidget;
class TForm1;

extern TForm1 *Form1;   // the main window
extern QWidget *Form2;  // the search dialog, shown without waiting by "Найти текст"
extern QDialog *Form3;  // the About dialog, shown modally by "О программе"
