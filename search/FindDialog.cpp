// The search dialog.
#include "FindDialog.h"

TForm2::TForm2(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Поиск"));
}
