// LookPalette: the program's looks ("Как в системе", "Светлое", "Сепия", "Тёмное") as
// palettes for every window, each keeping every kind of text readable on its background.
#pragma once

#include <QPalette>
#include <QString>
#include <QStringView>

enum class Look { System, Light, Sepia, Dark };

namespace LookPalette {

constexpr int LookCount = 4;
// The look's name in the menu.
QString name(Look look);
// The look's name as a notebook keeps it ("как в системе", "светлое", "сепия", "тёмное"),
// and the look of such a name (any case, е for ё); false for a name of no look.
QString keptName(Look look);
bool fromKeptName(QStringView name, Look &look);

// The palette of a look. The system's look is the platform's palette, or the dark look
// where the desktop prefers dark windows and the platform's palette is light (Windows'
// own style draws light windows whatever the desktop's setting).
QPalette palette(Look look, const QPalette &platform, bool systemPrefersDark);

// True for a palette with light text on dark windows.
bool isDark(const QPalette &palette);

// Every text colour of the active and inactive groups mapped to keep the minimum ratio on
// the background it is drawn on (text on the base and its alternate, window text on the
// window, button text, tool tips, placeholder text and links), and the selection's colour
// to keep it under the selection's text colour; the inactive
// group takes the active one's selection, so that a selection seen without the focus reads
// the same.
QPalette ensureContrast(QPalette palette);

// A mark's background as drawn under the text of `palette`: the designed colour where the
// text reads on it, else a calmer shade of its hue that keeps a little more than the
// minimum ratio (dark shades under the light text of a dark look).
QColor markBackground(const QColor &designed, const QPalette &palette);

}  // namespace LookPalette
