// Contrast ratios of colours and the shade of a colour that reads on a background.
#include "Contrast.h"

#include <algorithm>
#include <cmath>

namespace Contrast {

namespace {
double linear(double channel)
{
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}
}  // namespace

double luminance(const QColor &color)
{
    const QColor rgb = color.toRgb();
    return 0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF()) + 0.0722 * linear(rgb.blueF());
}

double ratio(const QColor &a, const QColor &b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor readableOn(const QColor &color, const QColor &background, double minimum)
{
    if (ratio(color, background) >= minimum)
        return color;
    // Away from the background: darker text on a light ground, lighter on a dark one,
    // whichever end can reach the ratio at all.
    const double ground = luminance(background);
    const bool darken = (ground + 0.05) / 0.05 >= 1.05 / (ground + 0.05);
    // A little above the minimum, so that the colour's 8-bit channels keep it.
    const double target = minimum + 0.05;
    const QColor hsl = color.toHsl();
    // Lightness moves monotonically with luminance at a fixed hue and saturation: halve
    // the interval between the colour's own lightness and the end.
    double low = darken ? 0.0 : hsl.lightnessF();
    double high = darken ? hsl.lightnessF() : 1.0;
    const auto shade = [&](double lightness) {
        return QColor::fromHslF(hsl.hslHueF(), hsl.hslSaturationF(), float(lightness)).toRgb();
    };
    for (int i = 0; i < 24; ++i) {
        const double middle = (low + high) / 2;
        const bool enough = ratio(shade(middle), background) >= target;
        if (darken == enough)
            low = middle;
        else
            high = middle;
    }
    QColor found = QColor(shade(darken ? low : high).rgb());
    if (ratio(found, background) < minimum)
        found = darken ? QColor(Qt::black) : QColor(Qt::white);
    return found;
}

}  // namespace Contrast
