// NotebookSession: the reader's notebook while the program runs. It makes and removes marks
// on the verses at the caret or the selection, draws those of the book on display in the
// main window's view, keeps the notebook in the one file the reader names (written at once
// on every change once saved, the place about once a second), opens notebooks from the
// program, a drop or the command line, and asks before marks made without a file are lost.
#pragma once

#include "Catalogue.h"
#include "Notebook.h"
#include "NotebookFile.h"
#include "RichView.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <array>
#include <functional>

class LookSwitcher;
class ParallelLayout;
class QAction;
class QTimer;
class TForm1;

class NotebookSession : public QObject
{
    Q_OBJECT
public:
    // Adds the commands to the main window's pop-up menu (after its items and a separator)
    // and its keys, and draws the marks in its view.
    explicit NotebookSession(TForm1 *form, QObject *parent = nullptr);
    ~NotebookSession() override;

    // Every mark checked against the text (see checkBook()).
    const Notebook &notebook() const
    {
        checkAllBooks();
        return m_notebook;
    }
    QString filePath() const { return m_file.path(); }
    bool isReadOnly() const { return m_file.isOpen() && m_file.readOnly(); }
    // Marks changed since the last write, with no file to write them to.
    bool hasUnsavedMarks() const { return m_unsaved; }

    // The commands, on the verse at the caret or the verses (words) selected.
    void toggleBookmark();            // "Закладка"
    void setColour(MarkKind colour);  // "Цвет"
    void clearColour();               // "Снять цвет"
    void editNote();                  // "Заметка…"
    bool save();                      // "Сохранить тетрадь"
    bool saveAs();                    // "Сохранить тетрадь как…"
    bool openWithDialog();            // "Открыть тетрадь…"
    bool open(const QString &path);   // a file dropped or named on the command line too
    void newNotebook();               // "Новая тетрадь"

    // Before the main window closes: writes the place, and asks "Сохранить пометки в
    // тетрадь?" when marks were made without a file. False: the reader chose "Отмена".
    bool mayClose();
    // Writes the place now where it changed (what the timer does about once a second).
    void writePlace();

    // The look ("вид") and the reading font ("шрифт", "размер шрифта") in the notebook's
    // settings: each change is kept in the notebook (written at once where it has a file),
    // a notebook opened brings back what it holds. A value this program cannot use (a look
    // it does not know, a face that is not installed or has no Cyrillic letters, a size out
    // of range) is left as it is in the file and not applied.
    void keepLooks(LookSwitcher *looks);
    static const QString LookSetting, FontSetting, FontSizeSetting;

    // For the notebook's window.
    QList<Mark> removeMarks(QList<int> indexes);
    void restoreMarks(const QList<Mark> &marks);
    void openMark(int index);

    // What asks the reader for a file (empty: cancelled) and for a note's text (false:
    // cancelled); tests put their own in place of the dialogs.
    std::function<QString(bool forSaving)> askFile;
    std::function<bool(const QString &where, QString &text)> askNote;

    QAction *bookmarkAction;
    std::array<QAction *, 5> colourActions;
    QAction *clearColourAction;
    QAction *noteAction;
    QAction *windowAction;  // "Тетрадь", Ctrl+B
    QAction *saveAction;
    QAction *saveAsAction;
    QAction *openAction;
    QAction *newAction;
    // The commands above, for the notebook's window to offer the same keys.
    QList<QAction *> actions() const;

    // The background colour of a colour mark as the program's palette shows it (the
    // designed one, or its shade that reads under a dark look's light text).
    static QColor colourOf(MarkKind kind);

signals:
    // The marks, the file or its state changed.
    void changed();
    // "Тетрадь" (Ctrl+B) was asked for.
    void windowRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Range
    {
        int book = 0;
        int start = 0, end = 0;     // the selection, or the caret's verse
        int first = -1, last = -1;  // the verses touched, as indexes of the book's map
        bool selected = false;
    };
    bool currentRange(Range &range) const;
    Mark makeMark(int book, MarkKind kind, int start, int end) const;
    void removeColour(int book, int start, int end);
    void checkText(Mark &mark) const;
    // The marks of a notebook opened are checked against the text when first needed: those
    // of a book when it is shown or marked, all of them before they are listed, exported or
    // written (the check may fill in first words a line written by hand lacks).
    void checkBook(int book) const;
    void checkAllBooks() const;
    void marksChanged();
    bool writeFile();
    void redraw(int book = -1);  // the marks of the book in the view (-1: the one shown)
    void drawInColumns(const ParallelLayout &columns, int book, QList<RichView::MarkBackground> &backgrounds,
                       QList<RichView::MarkSign> &signs) const;
    void schedulePlace();
    NotebookPlace currentPlace() const;
    bool askToSave();
    void showMessage(const QString &text, bool warning);
    // The look and the font shown, as the notebook's settings.
    QList<std::pair<QString, QString>> lookSettings() const;
    QList<std::pair<QString, QString>> fontSettings() const;
    void keepSettings(const QList<std::pair<QString, QString>> &changed);
    void applySettings();
    void paletteChanged();

    TForm1 *m_form;
    QPointer<LookSwitcher> m_looks;
    mutable Notebook m_notebook;  // mutable: for the check of its marks against the text
    // The books whose marks read from the file are not yet checked against the text.
    mutable std::array<bool, BookCount + 1> m_unchecked{};
    NotebookFile m_file;
    bool m_unsaved = false;
    bool m_conflictTold = false;
    bool m_failureTold = false;
    bool m_opening = false;
    QTimer *m_placeTimer;
};
