// "Перейти к месту": the reference typed is read by the reference parser and opened by the
// main window, which also records the place left for "back".
#include "GoToDialog.h"

#include "Announcement.h"
#include "FontFallback.h"
#include "Forms.h"
#include "Reference.h"
#include "TForm1.h"
#include "ui_TGoToForm.h"

#include <QLabel>
#include <QLineEdit>
#include <QShowEvent>

TGoToForm::TGoToForm(QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui::TGoToForm>())
{
    FontFallback::install();  // the design names "MS Sans Serif"
    ui->setupUi(this);
    E = ui->E;
    M = ui->M;
    // A dialog frame with only a close button; its size follows the message.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                   | Qt::MSWindowsFixedSizeDialogHint);
    // The message is heard by its text (the label's own), announced as it appears.
    connect(E, &QLineEdit::returnPressed, this, [this] { EReturnPressed(E); });
    // Typing again clears the old answer.
    connect(E, &QLineEdit::textEdited, this, [this] { showMessage({}); });
}

TGoToForm::~TGoToForm() = default;

void TGoToForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        showMessage({});
    E->setFocus();
    E->selectAll();
}

void TGoToForm::showMessage(const QString &message)
{
    M->setVisible(!message.isEmpty());
    Announcement::show(M, message);
}

void TGoToForm::EReturnPressed(QObject *)
{
    const ReferenceParse parsed = ParseReference(E->text());
    int start = 0, end = 0;
    if (!parsed.ok() || !ReferencePositions(parsed.reference, start, end)) {
        showMessage(parsed.ok() ? QStringLiteral("Такого места в книге нет.") : parsed.error);
        E->selectAll();
        return;
    }
    showMessage({});
    hide();
    if (Form1)
        Form1->OpenPlace(parsed.reference.book, start, end);
}
