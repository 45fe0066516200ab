// TGoToForm: the window "Перейти к месту". One edit line takes a reference ("Ин 3:16",
// "Пс 22", "Быт 1:1–5"); Enter goes there in the main window and closes the window, a
// reference that names no place is answered under the line and nothing moves; Escape
// closes it. Its design lives in resources/TGoToForm.ui.
#pragma once

#include <QDialog>

#include <memory>

class QLabel;
class QLineEdit;

namespace Ui {
class TGoToForm;
}

class TGoToForm : public QDialog
{
    Q_OBJECT
public:
    explicit TGoToForm(QWidget *parent = nullptr);
    ~TGoToForm() override;

    // Controls of the design: the edit line and the message under it.
    QLineEdit *E;
    QLabel *M;

    // Enter in the edit line: goes to the place typed, or says what is wrong with it.
    void EReturnPressed(QObject *sender);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void showMessage(const QString &message);

    std::unique_ptr<Ui::TGoToForm> ui;
};
