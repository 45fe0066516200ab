// The About dialog.
#include "About.h"

TForm3::TForm3(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("О программе"));
}
