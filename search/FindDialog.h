// TForm2: the search dialog. Non-modal and on top, it finds a text in the main window's
// view forward from the caret or the end of the selection and, on request, goes on
// through the following books. Its design lives in resources/TForm2.ui.
#pragma once

#include "TForm1.h"

#include <QWidget>

#include <memory>

class BibleSearch;
struct SearchOptions;
class QCheckBox;
class QComboBox;
class QFontMetrics;
class QLabel;
class QPushButton;
class TGBEdit;

namespace Ui {
class TForm2;
}

class TForm2 : public QWidget
{
    Q_OBJECT
public:
    explicit TForm2(QWidget *parent = nullptr);
    ~TForm2() override;

    // Controls of the design, under their design names.
    QPushButton *B1;
    QPushButton *B2;
    TGBEdit *E;
    QCheckBox *CB1;
    QCheckBox *CB2;
    QCheckBox *CB3;

    // Handlers, named after the control and the event.
    void FormShow(QObject *sender);
    void B1Click(QObject *sender);
    void B2Click(QObject *sender);

    // True while a press of "Найти" runs, its not-found box included.
    bool isSearching() const;

    // The text searched, "Синодальный", "Церковнославянский" or "Оба": a row below the
    // design's controls, there only while the main window shows two columns (null until
    // they are first shown).
    QComboBox *textChoice() const { return m_texts; }

    // The search text as the not-found box shows it.
    static QString shownSearchText(const QString &text, const QFontMetrics &metrics, int width);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    SearchOptions options() const;
    bool findInView(const SearchOptions &options);
    void showHit();
    void takeSearchText();
    bool continueAfterMiss();
    void setB1Caption(const QString &caption);
    void pressFind();
    void press();
    void showTextChoice(bool shown);

    std::unique_ptr<Ui::TForm2> ui;
    std::unique_ptr<BibleSearch> m_search;  // the press under way, if any
    TForm1::Place m_placeBeforePress;  // where the reader was when "Найти" was pressed
    QSize m_designedSize;              // the dialog without the choice of text
    QLabel *m_textsLabel = nullptr;
    QComboBox *m_texts = nullptr;
    int m_textsRowHeight = 0;  // what the row of the choice adds to the dialog's height
};
