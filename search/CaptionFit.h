// CaptionFit: controls placed at fixed design positions whose captions need more room in
// the face and size the font system gives them (another face than the designed one, a
// scale factor, larger fonts) than the design left them.
#pragma once

#include <QList>

class QWidget;

namespace CaptionFit {
// Widens every control of `controls` (check boxes, labels) that is narrower than its size
// hint to that width. A control of the list in the same row to its right that it would
// then reach moves right as far as needed; the window grows when a control would end past
// its right edge.
void widenToText(QWidget *window, const QList<QWidget *> &controls);
}  // namespace CaptionFit
