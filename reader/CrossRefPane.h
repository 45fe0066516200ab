// CrossRefPane: the pane "Параллельные места" beside the text in the main window: a header
// naming the verse and the count, then one row per reference, most voted first. Enter or a
// double-click asks for the place to be opened; Ctrl+C copies the selected rows.
#pragma once

#include "CrossRefModel.h"

#include <QWidget>

class QLabel;
class QListView;

class CrossRefPane : public QWidget
{
    Q_OBJECT
public:
    explicit CrossRefPane(QWidget *parent = nullptr);

    // Shows the references of verse `index` of book (a verse map index); book 0 for none.
    void showVerse(int book, int index);

    CrossRefModel *model() { return &m_model; }
    QListView *list() const { return m_list; }
    QLabel *headerLabel() const { return m_header; }
    QLabel *noteLabel() const { return m_note; }

    // The selected rows as "reference<TAB>text", one a line, in the order of the list.
    QString selectedText() const;

signals:
    // A row was chosen (Enter, a double-click): open its place.
    void openRequested(const Reference &reference);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void openRow(int row);

    CrossRefModel m_model;
    QLabel *m_header;
    QLabel *m_note;
    QListView *m_list;
};
