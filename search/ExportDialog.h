// ExportDialog: "Печать и экспорт" — what (the selection, a passage typed as in "Перейти к
// месту", the book on display, the verses found by "Поиск по Библии", further sources),
// how (verse numbers, the reading font, the reference as the title, the Church Slavonic text
// where its column is shown) and where (a printer
// with a preview, PDF, HTML, ODT). Long exports run off the window's thread with a
// progress bar and "Отмена"; a file is written only where the reader says, whole or not
// at all.
#pragma once

#include "ExportWriter.h"

#include <QDialog>

#include <functional>
#include <memory>
#include <vector>

class ConcordanceWindow;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTextDocument;

class ExportDialog : public QDialog
{
    Q_OBJECT
public:
    // Sets up "Печать и экспорт…" (Ctrl+P) in the main window's pop-up menu and Ctrl+P in
    // the main window and in the concordance's window, where it offers the verses found.
    explicit ExportDialog(ConcordanceWindow *concordance = nullptr, QWidget *parent = nullptr);
    ~ExportDialog() override;

    enum What { Selection, Passage, ShownBook, Results };
    enum Where { Printer, Pdf, Html, Odt };

    // Shows the window with `what` chosen where it is available.
    void present(What what);
    // A further source, offered after the built-in ones (the dialog does not own it).
    void addSource(ExportSource *source);

    // The text of what is chosen now, or an empty text with the message of what is wrong.
    ExportText chosenText(QString &error) const;
    ExportOptions chosenOptions() const;
    // "Печать…" or "Сохранить…": asks for the file (not for the printer) and starts.
    void run();
    bool isRunning() const;

    QRadioButton *selection;
    QRadioButton *passage;
    QLineEdit *passageEdit;
    QRadioButton *shownBook;
    QRadioButton *results;
    QCheckBox *verseNumbers;
    QCheckBox *readingFont;
    QCheckBox *titleBox;
    QCheckBox *slavonic;  // each verse's Church Slavonic text beneath it
    QComboBox *where;
    QLabel *message;
    QProgressBar *progress;
    QPushButton *goButton;
    QPushButton *cancelButton;
    QPushButton *closeButton;

    // The file asked for: a save dialog by default. Replaceable, for tests.
    std::function<QString(QWidget *parent, const QString &suggested, const QString &filter)> chooseFile;
    // The document printed: a print preview by default. Replaceable, for tests.
    std::function<void(QWidget *parent, QTextDocument *document)> printDocument;

signals:
    // An export has ended: an empty message when it was written.
    void done(const QString &error);

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    ExportText chosenSource(QString &error) const;
    void updateChoices();
    void finished(const QString &error);

    ConcordanceWindow *m_concordance;
    ExportJob *m_job;
    std::vector<std::pair<QRadioButton *, ExportSource *>> m_sources;
    QString m_path;
    bool m_printing = false;
};
