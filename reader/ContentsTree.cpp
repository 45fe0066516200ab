// Event forwarding of the contents tree.
#include "ContentsTree.h"

#include "TreeAccessible.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyleFactory>
#include <QStyledItemDelegate>

namespace {
// Draws the nodes as the tree's own delegate does, but shows the selected node as
// selected only while the tree has the focus. The palette stays as it is: one set anew on
// every change of focus would make the style cache its pixmaps afresh each time.
class FocusSelectionDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        if (option->widget && !option->widget->hasFocus())
            option->state &= ~QStyle::State_Selected;
    }
};
} // namespace

ContentsTree::ContentsTree(QWidget *parent) : QTreeWidget(parent)
{
    // Qt's "Windows" style draws the lines that connect the nodes, as the tree view the
    // design comes from does; the program's own style draws none.
    if (QStyle *lines = QStyleFactory::create(QStringLiteral("Windows"))) {
        lines->setParent(this);
        setStyle(lines);
    }
    setItemDelegate(new FocusSelectionDelegate(this));
    TreeAccessible::install(this);
}

// The tree view's own handling of these two tells a screen reader of the node by its
// number among the cells of Qt's interface, which count the header even when it is
// hidden; the view's work is done by the item view's handling, and the node is told by
// its number among the nodes shown (TreeAccessible).
void ContentsTree::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QAbstractItemView::currentChanged(current, previous);
    if (allColumnsShowFocus()) {
        if (previous.isValid())
            viewport()->update(visualRect(previous));
        if (current.isValid())
            viewport()->update(visualRect(current));
    }
    if (QAccessible::isActive() && current.isValid() && hasFocus()) {
        const int node = TreeAccessible::childIndex(this, current);
        if (node >= 0) {
            QAccessibleEvent event(this, QAccessible::Focus);
            event.setChild(node);
            QAccessible::updateAccessibility(&event);
        }
    }
}

void ContentsTree::selectionChanged(const QItemSelection &selected, const QItemSelection &deselected)
{
    QAbstractItemView::selectionChanged(selected, deselected);
    if (!QAccessible::isActive())
        return;
    for (const auto &[indexes, type] : {std::pair{selected.indexes(), QAccessible::SelectionAdd},
                                        std::pair{deselected.indexes(), QAccessible::SelectionRemove}}) {
        const int node = TreeAccessible::childIndex(this, indexes.value(0));
        if (node >= 0) {
            QAccessibleEvent event(this, type);
            event.setChild(node);
            QAccessible::updateAccessibility(&event);
        }
    }
}

void ContentsTree::focusInEvent(QFocusEvent *event)
{
    QTreeWidget::focusInEvent(event);
    viewport()->update();  // the selected node, wherever it is, shows or hides its selection
}

void ContentsTree::focusOutEvent(QFocusEvent *event)
{
    QTreeWidget::focusOutEvent(event);
    viewport()->update();
}

void ContentsTree::mousePressEvent(QMouseEvent *event)
{
    // A press on the empty space below the last node keeps the selection, so that a
    // double-click there activates the selected node.
    if (!indexAt(event->position().toPoint()).isValid()) {
        setFocus(Qt::MouseFocusReason);
        event->accept();
        return;
    }
    QTreeWidget::mousePressEvent(event);
}

QModelIndex ContentsTree::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    // Right (Left, right to left) on a book has no node to go into; the tree view would
    // scroll sideways instead, and short titles would vanish off the edge.
    const CursorAction into = isRightToLeft() ? MoveLeft : MoveRight;
    const QModelIndex current = currentIndex();
    if (cursorAction == into && current.isValid() && !model()->hasChildren(current))
        return current;
    return QTreeWidget::moveCursor(cursorAction, modifiers);
}

void ContentsTree::mouseDoubleClickEvent(QMouseEvent *event)
{
    QTreeWidget::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton && OnDblClick)
        OnDblClick(this);
}

void ContentsTree::keyPressEvent(QKeyEvent *event)
{
    int key = event->key();
    if (OnKeyDown)
        OnKeyDown(this, key, event->modifiers());
    if (key == 0) {
        event->accept();
        return;
    }
    QTreeWidget::keyPressEvent(event);
}
