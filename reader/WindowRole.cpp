// The accessibility factory behind WindowRole.
#include "WindowRole.h"

#include <QAccessibleWidget>
#include <QHash>
#include <QWidget>

namespace {
// Keeps a table from class name to role and answers Qt's requests for accessible interfaces from
// it. Only a top-level widget whose class name is listed gets the role; null leaves any other
// object to Qt's remaining factories.
QHash<QString, QAccessible::Role> &roles()
{
    static QHash<QString, QAccessible::Role> byClass;
    return byClass;
}

QAccessibleInterface *windowAccessible(const QString &className, QObject *object)
{
    const auto role = roles().constFind(className);
    if (role == roles().cend() || !object || !object->isWidgetType())
        return nullptr;
    auto *window = static_cast<QWidget *>(object);
    if (!window->isWindow())
        return nullptr;
    return new QAccessibleWidget(window, *role);
}
}  // namespace

void WindowRole::set(const char *className, QAccessible::Role role)
{
    // The table is empty only before the first insert, so checking it first installs the factory
    // once.
    if (roles().isEmpty())
        QAccessible::installFactory(windowAccessible);
    roles().insert(QString::fromLatin1(className), role);
}
