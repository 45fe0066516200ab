// Contrast: how well text of one colour reads on another, as the ratio of their relative
// luminances (1 : 1 to 21 : 1), and the nearest colour of the same hue that reads well.
#pragma once

#include <QColor>

namespace Contrast {

// The ratio at least every kind of text keeps against its background.
constexpr double MinimumRatio = 4.5;

// The relative luminance of an sRGB colour, 0 (black) to 1 (white).
double luminance(const QColor &color);
// (lighter + 0.05) / (darker + 0.05).
double ratio(const QColor &a, const QColor &b);

// `color` itself when it keeps `minimum` against `background`; otherwise the colour of
// the same hue and saturation, darkened or lightened (away from the background) just far
// enough to keep it, and black or white where no shade of it does.
QColor readableOn(const QColor &color, const QColor &background, double minimum = MinimumRatio);

}  // namespace Contrast
