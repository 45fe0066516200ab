// ContentsTree: the tree view of the contents, reporting double-clicks and key-downs
// the way the main window's handlers expect them. Screen readers get its nodes through
// TreeAccessible, without the hidden header.
#pragma once

#include <QTreeWidget>

#include <functional>

class ContentsTree : public QTreeWidget
{
    Q_OBJECT
public:
    explicit ContentsTree(QWidget *parent = nullptr);

    // A left double-click anywhere in the tree, after the tree has handled it itself
    // (so a group node has already been expanded or collapsed).
    std::function<void(QObject *sender)> OnDblClick;
    // Every key-down, before the tree's own handling of the key; the handler may set
    // the key to 0 to keep it from the tree.
    std::function<void(QObject *sender, int &key, Qt::KeyboardModifiers shift)> OnKeyDown;

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void selectionChanged(const QItemSelection &selected, const QItemSelection &deselected) override;
};
