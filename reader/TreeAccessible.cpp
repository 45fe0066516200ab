// The accessibility factory behind TreeAccessible, the tree's interface and its nodes'.
#include "TreeAccessible.h"

#include <QAbstractItemModel>
#include <QAccessibleWidget>
#include <QHash>
#include <QItemSelectionModel>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QTreeView>

namespace {
// Marks the trees that treeAccessible() serves; Qt offers the factory other objects as well.
constexpr const char *TreeProperty = "tarvelTree";

// The nodes shown, from the top: every node whose parents are all expanded.
QList<QModelIndex> shownNodes(const QTreeView *tree)
{
    QList<QModelIndex> nodes;
    const QAbstractItemModel *model = tree->model();
    if (!model)
        return nodes;
    // Depth first, a parent before its nodes: with A open over A1 and A2, and B below, the list is
    // A, A1, A2, B, so B has index 3. A hidden row is skipped with everything under it. The lambda
    // takes itself as a parameter because it cannot name itself inside its own body.
    const auto walk = [&](const auto &self, const QModelIndex &parent) -> void {
        const int rows = model->rowCount(parent);
        for (int row = 0; row < rows; ++row) {
            if (tree->isRowHidden(row, parent))
                continue;
            const QModelIndex node = model->index(row, 0, parent);
            nodes.append(node);
            if (tree->isExpanded(node))
                self(self, node);
        }
    };
    walk(walk, tree->rootIndex());
    return nodes;
}

// One node of the tree, found by its model index while the node exists.
class NodeAccessible : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    NodeAccessible(QTreeView *tree, const QModelIndex &index) : m_tree(tree), m_index(index) {}

    // The QPointer turns null when the tree is destroyed, and the persistent index turns invalid
    // when its row is removed. A client may still hold the interface then, so methods that read
    // the tree or the model test this first.
    bool isValid() const override { return m_tree && m_index.isValid(); }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return m_tree ? m_tree->window()->windowHandle() : nullptr; }
    QAccessibleInterface *parent() const override { return QAccessible::queryAccessibleInterface(m_tree); }
    QAccessibleInterface *child(int) const override { return nullptr; }
    // The tree presents its nodes as one flat list, so a node's subnodes are its siblings here and
    // not its children.
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessible::Role role() const override { return QAccessible::TreeItem; }
    void setText(QAccessible::Text, const QString &) override {}

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        // The cast comes before the conversion to void *: with two base classes, the action part
        // has an address of its own within the object.
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface *>(this) : nullptr;
    }

    QString text(QAccessible::Text t) const override
    {
        if (!isValid())
            return {};
        switch (t) {
        case QAccessible::Name: {
            // The model may give a spoken form that differs from the text on screen; without one,
            // the displayed text is the name.
            const QString spoken = m_index.data(Qt::AccessibleTextRole).toString();
            return spoken.isEmpty() ? m_index.data(Qt::DisplayRole).toString() : spoken;
        }
        case QAccessible::Description:
            return m_index.data(Qt::AccessibleDescriptionRole).toString();
        default:
            return {};
        }
    }

    QRect rect() const override
    {
        if (!isValid())
            return {};
        // visualRect() is in viewport coordinates, while accessibility clients expect screen
        // coordinates.
        const QRect r = m_tree->visualRect(m_index);
        return QRect(m_tree->viewport()->mapToGlobal(r.topLeft()), r.size());
    }

    QAccessible::State state() const override
    {
        QAccessible::State s;
        if (!isValid())
            return s;
        s.selectable = true;
        s.focusable = true;
        if (m_tree->selectionModel() && m_tree->selectionModel()->isSelected(m_index))
            s.selected = true;
        // The current node has the focus only while its tree has it.
        if (m_tree->hasFocus() && m_tree->currentIndex() == m_index)
            s.focused = true;
        if (m_tree->model()->hasChildren(m_index)) {
            s.expandable = true;
            s.expanded = m_tree->isExpanded(m_index);
            s.collapsed = !s.expanded;
        }
        // A node scrolled out of view still counts as a child of the tree, since shownNodes()
        // ignores scrolling; this flag tells the two cases apart.
        if (!m_tree->isVisible() || !m_tree->viewport()->rect().intersects(m_tree->visualRect(m_index)))
            s.invisible = true;
        return s;
    }

    // A node with nodes under it is opened and closed by its one action.
    QStringList actionNames() const override
    {
        if (!isValid() || !m_tree->model()->hasChildren(m_index))
            return {};
        return {toggleAction()};
    }
    void doAction(const QString &name) override
    {
        // The name and the node are tested again, because a client may call this without asking
        // actionNames() first. Toggling changes the tree's child count and the indices of the
        // nodes below.
        if (name == toggleAction() && isValid() && m_tree->model()->hasChildren(m_index))
            m_tree->setExpanded(m_index, !m_tree->isExpanded(m_index));
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

    QModelIndex index() const { return m_index; }

private:
    QPointer<QTreeView> m_tree;
    QPersistentModelIndex m_index;
};

// Stands in for Qt's own interface of a marked tree. childCount(), child() and indexOfChild() each
// compute shownNodes() anew, so they agree with one another and follow expanding and collapsing at
// once; what is kept between calls is the node interfaces, not the list.
class TreeAccessibleWidget : public QAccessibleWidget
{
public:
    explicit TreeAccessibleWidget(QTreeView *tree) : QAccessibleWidget(tree, QAccessible::Tree) {}

    QTreeView *tree() const { return static_cast<QTreeView *>(widget()); }

    int childCount() const override { return int(shownNodes(tree()).size()); }

    QAccessibleInterface *child(int index) const override
    {
        const QList<QModelIndex> nodes = shownNodes(tree());
        return index >= 0 && index < nodes.size() ? node(nodes[index]) : nullptr;
    }

    int indexOfChild(const QAccessibleInterface *child) const override
    {
        // The role and the parent are checked before the static_cast below, which relies on the
        // child being a node made by this tree. A node under a collapsed parent passes the checks
        // but is not in the list, and gives -1 as well.
        if (!child || child->role() != QAccessible::TreeItem || child->parent() != this)
            return -1;
        return int(shownNodes(tree()).indexOf(static_cast<const NodeAccessible *>(child)->index()));
    }

    QAccessibleInterface *childAt(int x, int y) const override
    {
        const QModelIndex i = tree()->indexAt(tree()->viewport()->mapFromGlobal(QPoint(x, y)));
        // Nodes are listed by their first column, so a hit in another column is led back to it.
        return i.isValid() ? node(i.siblingAtColumn(0)) : nullptr;
    }

    QAccessibleInterface *focusChild() const override
    {
        const QModelIndex current = tree()->currentIndex();
        if (!tree()->hasFocus() || !current.isValid())
            return nullptr;
        return node(current.siblingAtColumn(0));
    }

    // The nodes' interfaces are made afresh after a change of the nodes.
    void forgetNodes() const
    {
        // Qt may have dropped an interface already, so each id is looked up before it is deleted.
        for (const QAccessible::Id id : std::as_const(m_nodes))
            if (QAccessible::accessibleInterface(id))
                QAccessible::deleteAccessibleInterface(id);
        m_nodes.clear();
    }

private:
    QAccessibleInterface *node(const QModelIndex &index) const
    {
        // Repeated questions about a node get the same interface. The hash holds ids and not
        // pointers, so an interface deleted elsewhere shows up as null and is made again.
        if (const auto id = m_nodes.constFind(QPersistentModelIndex(index)); id != m_nodes.cend())
            if (QAccessibleInterface *known = QAccessible::accessibleInterface(*id))
                return known;
        auto *made = new NodeAccessible(tree(), index);
        // Registering hands the object to Qt's accessibility cache, which owns it from then on;
        // forgetNodes() deletes it through that cache.
        m_nodes.insert(QPersistentModelIndex(index), QAccessible::registerAccessibleInterface(made));
        return made;
    }

    // Mutable because the const overrides of the interface fill it through node().
    mutable QHash<QPersistentModelIndex, QAccessible::Id> m_nodes;
};

// Forgets a tree's node interfaces when its nodes change.
class NodeWatcher : public QObject
{
public:
    // The watcher is a child of the tree, so the plain pointer lives as long as it is needed. It
    // connects to the model the tree has now, so the model has to be set before install().
    explicit NodeWatcher(QTreeView *tree) : QObject(tree), m_tree(tree)
    {
        QAbstractItemModel *model = tree->model();
        if (!model)
            return;
        // Only changes to the set or order of nodes are watched. A changed caption needs nothing,
        // as text() reads the model on each call.
        connect(model, &QAbstractItemModel::modelReset, this, &NodeWatcher::forget);
        connect(model, &QAbstractItemModel::layoutChanged, this, &NodeWatcher::forget);
        connect(model, &QAbstractItemModel::rowsInserted, this, &NodeWatcher::forget);
        connect(model, &QAbstractItemModel::rowsRemoved, this, &NodeWatcher::forget);
        connect(model, &QAbstractItemModel::rowsMoved, this, &NodeWatcher::forget);
    }

private:
    void forget() const
    {
        // The cast gives null if the tree's interface is not ours, and then there are no nodes to
        // forget.
        if (auto *tree = dynamic_cast<TreeAccessibleWidget *>(QAccessible::queryAccessibleInterface(m_tree)))
            tree->forgetNodes();
    }
    QTreeView *m_tree;  // the parent
};

QAccessibleInterface *treeAccessible(const QString &, QObject *object)
{
    auto *tree = qobject_cast<QTreeView *>(object);
    // Returning null for an unmarked object lets Qt go on to its other sources of interfaces.
    if (!tree || !tree->property(TreeProperty).toBool())
        return nullptr;
    return new TreeAccessibleWidget(tree);
}
}  // namespace

void TreeAccessible::install(QTreeView *tree)
{
    // The static's initializer runs once per program, so the factory is registered once however
    // many trees are installed.
    static const bool installed = [] {
        QAccessible::installFactory(treeAccessible);
        return true;
    }();
    Q_UNUSED(installed);
    // The mark has to be set before the query below: that query creates a missing interface
    // through the factory, which passes over an unmarked tree.
    tree->setProperty(TreeProperty, true);
    new NodeWatcher(tree);
    // An interface made before (events sent while the tree was set up make one) is Qt's own.
    if (QAccessibleInterface *made = QAccessible::queryAccessibleInterface(tree);
        made && !dynamic_cast<TreeAccessibleWidget *>(made))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
}

// Uses the same list as TreeAccessibleWidget::child(), so the number can be passed on as a child
// index. A node that is hidden or under a collapsed parent gives -1.
int TreeAccessible::childIndex(const QTreeView *tree, const QModelIndex &index)
{
    if (!index.isValid())
        return -1;
    return int(shownNodes(tree).indexOf(index.siblingAtColumn(0)));
}
