// Storage of the window references.
#include "Forms.h"

TForm1 *Form1 = nullptr;
QWidget *Form2 = nullptr;
QDialog *Form3 = nullptr;
