// The accessibility factory behind RowListAccessible, the list's interface and its rows'.
#include "RowListAccessible.h"

#include <QAbstractItemModel>
#include <QAccessibleWidget>
#include <QHash>
#include <QItemSelectionModel>
#include <QListView>
#include <QPointer>

namespace {
// Marks the lists that opted in: install sets it, and the factory builds its own interface only
// for a QListView that carries it, so other lists keep Qt's.
constexpr const char *RowListProperty = "tarvelRowList";

// One row of the list. It holds no model index: rows are found again by number, and the
// list forgets its rows' interfaces whenever the rows change.
class RowAccessible : public QAccessibleInterface
{
public:
    RowAccessible(QListView *list, int row) : m_list(list), m_row(row) {}

    // A row past the end is invalid, not remapped: when a list shrinks from five rows to three,
    // row 4 turns invalid and row 2 stays valid. The other methods test this before they touch the
    // model.
    bool isValid() const override { return m_list && m_list->model() && m_row < m_list->model()->rowCount(); }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return m_list ? m_list->window()->windowHandle() : nullptr; }
    QAccessibleInterface *parent() const override { return QAccessible::queryAccessibleInterface(m_list); }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    void setText(QAccessible::Text, const QString &) override {}

    QString text(QAccessible::Text t) const override
    {
        if (!isValid())
            return {};
        const QModelIndex i = index();
        switch (t) {
        case QAccessible::Name: {
            // The model's accessible text wins; without one the row is read as it is displayed.
            const QString spoken = i.data(Qt::AccessibleTextRole).toString();
            return spoken.isEmpty() ? i.data(Qt::DisplayRole).toString() : spoken;
        }
        case QAccessible::Description:
            return i.data(Qt::AccessibleDescriptionRole).toString();
        default:
            return {};
        }
    }

    QRect rect() const override
    {
        if (!isValid())
            return {};
        // visualRect answers in viewport coordinates, while accessibility clients expect screen
        // ones, hence the mapping through the viewport rather than the list.
        const QRect r = m_list->visualRect(index());
        return QRect(m_list->viewport()->mapToGlobal(r.topLeft()), r.size());
    }

    QAccessible::State state() const override
    {
        QAccessible::State s;
        if (!isValid())
            return s;
        const QModelIndex i = index();
        s.selectable = true;
        s.focusable = true;
        if (m_list->selectionMode() == QAbstractItemView::ExtendedSelection)
            s.extSelectable = true;
        else if (m_list->selectionMode() == QAbstractItemView::MultiSelection)
            s.multiSelectable = true;
        if (m_list->selectionModel() && m_list->selectionModel()->isSelected(i))
            s.selected = true;
        // The current row has the focus only while its list has it.
        if (m_list->hasFocus() && m_list->currentIndex() == i)
            s.focused = true;
        // A row scrolled out of view still exists for the reader and keeps its text, but is
        // flagged invisible.
        if (!m_list->viewport()->rect().intersects(m_list->visualRect(i)) || !m_list->isVisible())
            s.invisible = true;
        return s;
    }

    int row() const { return m_row; }

private:
    // Built afresh at each call, in the column the list displays. It dereferences the list and its
    // model, so call it only after isValid().
    QModelIndex index() const { return m_list->model()->index(m_row, m_list->modelColumn()); }

    QPointer<QListView> m_list;
    int m_row;
};

// Forgets a list's row interfaces when its rows change.
class RowWatcher : public QObject
{
public:
    explicit RowWatcher(QListView *list);
    void forget() const;

private:
    QListView *m_list;  // the parent
};

// Makes row interfaces on demand and keeps their ids, so that repeated questions about a row get
// the same object until the rows change.
class ListAccessible : public QAccessibleWidget
{
public:
    explicit ListAccessible(QListView *list) : QAccessibleWidget(list, QAccessible::List) {}

    QListView *list() const { return static_cast<QListView *>(widget()); }

    int childCount() const override
    {
        const QAbstractItemModel *model = list()->model();
        return model ? model->rowCount(list()->rootIndex()) : 0;
    }

    QAccessibleInterface *child(int index) const override
    {
        if (index < 0 || index >= childCount())
            return nullptr;
        // The map holds ids, not pointers, because Qt may have deleted an interface meanwhile;
        // such an id finds nothing, and a new row replaces it below.
        if (const auto id = m_rows.constFind(index); id != m_rows.cend())
            if (QAccessibleInterface *known = QAccessible::accessibleInterface(*id))
                return known;
        auto *row = new RowAccessible(list(), index);
        // Registering hands the row over to Qt's cache, which owns it from then on; forgetRows
        // deletes it through its id.
        m_rows.insert(index, QAccessible::registerAccessibleInterface(row));
        return row;
    }

    int indexOfChild(const QAccessibleInterface *child) const override
    {
        if (!child || child->parent() != this)
            return -1;
        return static_cast<const RowAccessible *>(child)->row();
    }

    QAccessibleInterface *childAt(int x, int y) const override
    {
        // The point comes in screen coordinates and indexAt wants viewport ones. Over the empty
        // space below the last row the index is invalid and there is no child.
        const QPoint at = list()->viewport()->mapFromGlobal(QPoint(x, y));
        const QModelIndex i = list()->indexAt(at);
        return i.isValid() ? child(i.row()) : nullptr;
    }

    QAccessibleInterface *focusChild() const override
    {
        const QModelIndex current = list()->currentIndex();
        if (!list()->hasFocus() || !current.isValid())
            return nullptr;
        return child(current.row());
    }

    // Pointers handed out by child() dangle after this, so rows must be asked for again.
    void forgetRows() const
    {
        for (const QAccessible::Id id : std::as_const(m_rows))
            if (QAccessible::accessibleInterface(id))
                QAccessible::deleteAccessibleInterface(id);
        m_rows.clear();
    }

private:
    // Row number to interface id; mutable because the const child() fills it.
    mutable QHash<int, QAccessible::Id> m_rows;
};

// Watches the model the list has at this moment, so the list needs its model before install is
// called.
RowWatcher::RowWatcher(QListView *list) : QObject(list), m_list(list)
{
    QAbstractItemModel *model = list->model();
    if (!model)
        return;
    // After each of these signals a number may stand for another row: with one inserted at 0, the
    // old row 2 becomes row 3. Changed data needs no signal here, since texts are read from the
    // model when asked for.
    connect(model, &QAbstractItemModel::modelReset, this, &RowWatcher::forget);
    connect(model, &QAbstractItemModel::layoutChanged, this, &RowWatcher::forget);
    connect(model, &QAbstractItemModel::rowsInserted, this, &RowWatcher::forget);
    connect(model, &QAbstractItemModel::rowsRemoved, this, &RowWatcher::forget);
    connect(model, &QAbstractItemModel::rowsMoved, this, &RowWatcher::forget);
}

void RowWatcher::forget() const
{
    // Looked up at each signal rather than stored, since the list's interface can be deleted and
    // made again. The cast fails harmlessly on one of Qt's own.
    if (auto *list = dynamic_cast<ListAccessible *>(QAccessible::queryAccessibleInterface(m_list)))
        list->forgetRows();
}

QAccessibleInterface *rowListAccessible(const QString &, QObject *object)
{
    auto *list = qobject_cast<QListView *>(object);
    // Returning null lets Qt go on to its other factories.
    if (!list || !list->property(RowListProperty).toBool())
        return nullptr;
    return new ListAccessible(list);
}
}  // namespace

void RowListAccessible::install(QListView *list)
{
    // The static initialiser runs once, so several lists share a single factory registration.
    static const bool installed = [] {
        QAccessible::installFactory(rowListAccessible);
        return true;
    }();
    Q_UNUSED(installed);
    // Must precede the deletion below: the next query then reaches the factory with the mark in
    // place and gets a ListAccessible.
    list->setProperty(RowListProperty, true);
    new RowWatcher(list);
    // An interface made before (events sent while the list was set up make one) is Qt's own.
    if (QAccessibleInterface *made = QAccessible::queryAccessibleInterface(list);
        made && !dynamic_cast<ListAccessible *>(made))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
}
