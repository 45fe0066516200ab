// TForm3: the About dialog — a fixed text about the program and its search, links to the
// authors' mail and web site, and "Закрыть". Its design lives in resources/TForm3.ui.
#pragma once

#include <QDialog>

#include <memory>

class QFrame;
class QPlainTextEdit;
class QPushButton;
class TLabelFlash;

namespace Ui {
class TForm3;
}

class TForm3 : public QDialog
{
    Q_OBJECT
public:
    explicit TForm3(QWidget *parent = nullptr);
    ~TForm3() override;

    // Controls of the design, under their design names.
    QFrame *Panel1;
    QPlainTextEdit *Memo1;
    TLabelFlash *LabelFlash1;
    QPushButton *Button1;
    TLabelFlash *LabelFlash2;

    // Handlers, named after the control and the event.
    void Button1Click(QObject *sender);
    void FormShow(QObject *sender);
    void Memo1Click(QObject *sender);

protected:
    void matchMemoToFace();
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void placeLinks();

    std::unique_ptr<Ui::TForm3> ui;
    bool m_memoPressed = false;
    bool m_forwardingRelease = false;
};
