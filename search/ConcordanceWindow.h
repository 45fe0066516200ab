// ConcordanceWindow: "Поиск по Библии", the concordance's window. Not modal, beside the
// main window: a query, its options, the summary line, the verses found and the books
// that hold them. A verse opens in the main window with its matching words selected.
#pragma once

#include "Concordance.h"

#include <QWidget>

class ConcordanceModel;
class ConcordanceRun;
struct Reference;
class QCheckBox;
class QComboBox;
class SlavonicCorpus;
class QLabel;
class QLineEdit;
class QListView;
class QListWidget;
class QPushButton;

class ConcordanceWindow : public QWidget
{
    Q_OBJECT
public:
    // Searches `corpus` (the program's books by default). Ctrl+Shift+F opens it from the
    // main window, the find dialog and itself, and "Поиск по Библии…" from the main
    // window's pop-up menu; both are set up here.
    explicit ConcordanceWindow(const ConcordanceCorpus *corpus = nullptr, QWidget *parent = nullptr);
    ~ConcordanceWindow() override;

    // The scope's choices, in the order of the list.
    enum Scope { WholeBible, OldTestament, NewTestament, ShownBook };

    // Shows the window (brought back when minimised), in front, the query focused and
    // selected.
    void present();
    // Runs the query in the field. One that takes longer than a moment goes on on a thread
    // of its own while the window answers: a new query replaces it, Escape and closing the
    // window stop it.
    void search();
    // Whether a query is still running.
    bool searching() const;
    // Opens the verse of a row in the main window, its matching words selected.
    void openRow(int row);
    // Copies the selected rows.
    void copyRows();

    QLineEdit *query;
    QPushButton *findButton;
    QCheckBox *allForms;
    QCheckBox *matchCase;
    QComboBox *scope;
    QComboBox *texts;  // which text: "Синодальный", "Церковнославянский", "Оба"
    QLabel *scopeLabel;  // "Где искать:"
    QLabel *summary;
    QListView *results;
    QListWidget *books;
    ConcordanceModel *model;

    // How long search() waits for a query's answer before it lets the window answer again.
    static constexpr int AnswerAtOnceMs = 100;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void openPlace(const Reference &place);
    void openText(int book, int start, int end);
    void setSummary(const QString &text);
    void showResult();
    void showBooks();
    void chooseBook(int listRow);

    const ConcordanceCorpus *m_corpus;
    const SlavonicCorpus *m_resultTexts = nullptr;  // the result's corpus, when not the Synodal text's
    ConcordanceRun *m_run;
    bool m_wordsIgnored = false;  // of the query running
    const ConcordanceCorpus *m_runCorpus = nullptr;  // the corpus of the query running
    QString m_notUnderstood;                         // the query's note of what it did not take
    bool m_placed = false;
    bool m_searched = false;  // the rows shown are a search's, to be made again on a change of choice
};
