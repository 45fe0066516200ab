// Announcement: a message shown in a label that a screen reader must hear when it appears
// or changes, not only when the reader happens to walk to the label.
#pragma once

class QLabel;
class QString;

namespace Announcement {
// Shows `text` in `label` and tells assistive technology: the label's accessible text
// follows it (its name, or its description when the label has a name of its own) and a
// text that is not empty is announced as an alert from the label.
void show(QLabel *label, const QString &text);
}  // namespace Announcement
