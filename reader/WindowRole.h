// WindowRole: the role that screen readers announce for a window class. A window made
// from a plain widget would be announced as a "filler" (the client role).
#pragma once

#include <QAccessible>

namespace WindowRole {
// Windows of the class named `className` (as its meta-object names it) report `role`
// from now on: QAccessible::Window for a main window (a frame), QAccessible::Dialog for a
// dialog.
void set(const char *className, QAccessible::Role role);
}  // namespace WindowRole
