// RowListAccessible: what a screen reader gets from a list of rows (a QListView or
// QListWidget): the list, and a list item for each row with its text. Only the list that
// has the keyboard focus reports its current row as focused; Qt's own rows say so for the
// current row of every list, so that a window with two lists had several objects focused.
#pragma once

class QListView;

namespace RowListAccessible {
// The list reports its rows this way from now on. Call it before the list is first shown.
void install(QListView *list);
}  // namespace RowListAccessible
