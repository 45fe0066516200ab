// NotebookWindow: "Тетрадь", the list of the notebook's marks. Not modal, beside the main
// window: filters by kind, colour, book and a text line, the summary, the marks whose
// verses were not found in the text apart; Enter opens a mark's place in the main window,
// Delete removes, Ctrl+Z brings back, Ctrl+C copies.
#pragma once

#include <QList>
#include <QWidget>

struct Mark;
class NotebookSession;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QTimer;
class QTreeWidget;

class NotebookWindow : public QWidget
{
    Q_OBJECT
public:
    explicit NotebookWindow(NotebookSession *session, QWidget *parent = nullptr);

    // Shows the window (brought back when minimised), in front, the list focused.
    void present();
    // The list again from the notebook and the filters.
    void refresh();

    void openCurrent();
    void removeSelected();
    void undoRemove();
    void copySelected();

    // The filters' choices, in the order of their lists.
    enum Kind { AllKinds, Bookmarks, Colours, Notes };

    QLineEdit *filterText;
    QComboBox *kindFilter;
    QComboBox *colourFilter;  // "Все цвета", then the five colours
    QListWidget *books;       // "Все книги — N", then each book with its count
    QLabel *summary;
    QTreeWidget *list;     // reference, kind, the verse's first words, the note
    QLabel *missingTitle;  // "Не найдено в тексте"
    QTreeWidget *missing;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;  // the colours' swatches follow the look

private:
    QList<int> selectedMarks(QTreeWidget *from) const;

    NotebookSession *m_session;
    QList<QList<Mark>> m_removed;  // what Delete took in this run, last last
    QTimer *m_textDelay;
    bool m_placed = false;
    int m_bookShown = 0;  // the book chosen in the list of books, 0 all
};
