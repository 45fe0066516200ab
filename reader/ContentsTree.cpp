// Event forwarding of the contents tree.
#include "ContentsTree.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyleFactory>

ContentsTree::ContentsTree(QWidget *parent) : QTreeWidget(parent)
{
    // Qt's "Windows" style draws the lines that connect the nodes, as the tree view the
    // design comes from does; the program's own style draws none.
    if (QStyle *lines = QStyleFactory::create(QStringLiteral("Windows"))) {
        lines->setParent(this);
        setStyle(lines);
    }
    m_shownSelection = palette();
    showSelection(false);
}

void ContentsTree::showSelection(bool shown)
{
    // The selected node is highlighted only while the tree has the focus.
    QPalette p = m_shownSelection;
    if (!shown) {
        for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
            p.setBrush(group, QPalette::Highlight, p.brush(group, QPalette::Base));
            p.setBrush(group, QPalette::HighlightedText, p.brush(group, QPalette::Text));
        }
    }
    setPalette(p);
}

void ContentsTree::focusInEvent(QFocusEvent *event)
{
    showSelection(true);
    QTreeWidget::focusInEvent(event);
}

void ContentsTree::focusOutEvent(QFocusEvent *event)
{
    showSelection(false);
    QTreeWidget::focusOutEvent(event);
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
