// TreeAccessible: what a screen reader gets from a tree of one column (a QTreeView or
// QTreeWidget): the tree, and a tree item for each node shown (the top nodes and the nodes
// of those expanded), in the order of the screen. Qt's own tree counts its header among
// the nodes even when it is hidden, so that a tree without a visible header listed a
// hidden object named after the column ("1") before its nodes.
#pragma once

class QModelIndex;
class QTreeView;

namespace TreeAccessible {
// The tree reports its nodes this way from now on. Call it before the tree is first shown.
void install(QTreeView *tree);
// The number of a node among the tree's accessible children: the nodes shown, from the
// top; -1 for a node not shown. The tree's events name their node by it.
int childIndex(const QTreeView *tree, const QModelIndex &index);
}  // namespace TreeAccessible
