// Announcements through Qt's accessibility events.
#include "Announcement.h"

#include <QAccessible>
#include <QLabel>

void Announcement::show(QLabel *label, const QString &text)
{
    // A label without a name of its own is read by its text and tells of its change
    // itself; one with a name gets the text as its description, which tells as well.
    label->setText(text);
    if (!label->accessibleName().isEmpty())
        label->setAccessibleDescription(text);
    if (!text.isEmpty()) {
        QAccessibleEvent alert(label, QAccessible::Alert);
        QAccessible::updateAccessibility(&alert);
    }
}
