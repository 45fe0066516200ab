// The looks' palettes and the mapping that keeps their text readable.
#include "LookPalette.h"

#include "Contrast.h"

namespace {
// Builds a palette for each look and then shifts colours until text can be read on its ground.
// palette() takes a table through fromColours(), or the platform's own palette, and passes it to
// ensureContrast(), which moves text towards its ground's needs. markBackground() goes the other
// way and changes the ground to suit the text. Names run apart from this: fromKeptName() tests
// against keptName(), which is made from name(). Nothing is stored between calls.
struct Colours
{
    // The tables below are filled by position, so a field moved or inserted here must move in all
    // three. QColor ignores the missing alpha byte and makes each colour opaque.
    QRgb window, windowText, base, alternateBase, text, button, buttonText, highlight, highlightedText, toolTipBase,
        toolTipText, placeholder, link, linkVisited;
};

// Dark grey rather than black for the dark look: black with white text glares at night.
constexpr Colours LightColours{0xefefef, 0x1f1f1f, 0xffffff, 0xf5f5f5, 0x1a1a1a, 0xe6e6e6, 0x1f1f1f,
                               0x2a5db0, 0xffffff, 0xffffdc, 0x1f1f1f, 0x6b6b6b, 0x1a4fa8, 0x64309a};
constexpr Colours SepiaColours{0xe8dcc2, 0x3a2c1c, 0xf6eedb, 0xefe4cc, 0x3b2e1f, 0xe0d2b2, 0x3a2c1c,
                               0x7a4f23, 0xfff8ea, 0xfff3d6, 0x3a2c1c, 0x6f5d45, 0x6b3a10, 0x5c2d5a};
constexpr Colours DarkColours{0x2f3033, 0xe3e3e3, 0x252628, 0x2c2d30, 0xe0e0e0, 0x3a3b3e, 0xe3e3e3,
                              0x3b6aa8, 0xffffff, 0x45474b, 0xf0f0f0, 0xa3a3a3, 0x8ab4f8, 0xc6a0f6};

QPalette fromColours(const Colours &c)
{
    const QColor window(c.window), button(c.button);
    // The bevel shades come from the button colour and need no table entries: with 0xe6 (230),
    // darker(150) gives about 153 and darker(220) about 104.
    QPalette p(QColor(c.buttonText), button, button.lighter(130), button.darker(220), button.darker(150),
               QColor(c.text), QColor(Qt::white), QColor(c.base), window);
    // Without a group, setColor() writes Active, Inactive and Disabled alike, so the loop for
    // disabled text has to come after these calls.
    p.setColor(QPalette::WindowText, QColor(c.windowText));
    p.setColor(QPalette::AlternateBase, QColor(c.alternateBase));
    p.setColor(QPalette::Highlight, QColor(c.highlight));
    p.setColor(QPalette::HighlightedText, QColor(c.highlightedText));
    p.setColor(QPalette::ToolTipBase, QColor(c.toolTipBase));
    p.setColor(QPalette::ToolTipText, QColor(c.toolTipText));
    p.setColor(QPalette::PlaceholderText, QColor(c.placeholder));
    p.setColor(QPalette::Link, QColor(c.link));
    p.setColor(QPalette::LinkVisited, QColor(c.linkVisited));
    // Disabled controls: their text halfway to the background.
    for (const auto &[text, ground] :
         {std::pair{QPalette::WindowText, QPalette::Window}, std::pair{QPalette::Text, QPalette::Base},
          std::pair{QPalette::ButtonText, QPalette::Button}}) {
        const QColor a = p.color(QPalette::Active, text), b = p.color(QPalette::Active, ground);
        // The mean of each channel: light Text 0x1a (26) on Base 0xff (255) gives 140.
        // ensureContrast() skips the Disabled group, so this dimming stays.
        p.setColor(QPalette::Disabled, text,
                   QColor((a.red() + b.red()) / 2, (a.green() + b.green()) / 2, (a.blue() + b.blue()) / 2));
    }
    return p;
}
}  // namespace

namespace LookPalette {

QString name(Look look)
{
    switch (look) {
    case Look::System:
        return QStringLiteral("Как в системе");
    case Look::Light:
        return QStringLiteral("Светлое");
    case Look::Sepia:
        return QStringLiteral("Сепия");
    case Look::Dark:
        return QStringLiteral("Тёмное");
    }
    return {};
}

QString keptName(Look look)
{
    // Changing a menu text in name() also changes the word written to and accepted from notebooks.
    return name(look).toLower();
}

bool fromKeptName(QStringView name, Look &look)
{
    // Applied to both sides of the comparison. Lowering the case first lets one replacement cover
    // Ё too: " ТЕМНОЕ " and "тёмное" both become "темное".
    const auto folded = [](QString text) { return text.toLower().replace(u'ё', u'е').simplified(); };
    const QString wanted = folded(name.toString());
    // The cast needs the enum's values to run from 0 without gaps; a look added there needs
    // LookCount raised, or its name is never matched.
    for (int i = 0; i < LookCount; ++i)
        if (folded(keptName(Look(i))) == wanted) {
            look = Look(i);
            return true;
        }
    // `look` keeps the caller's value when no name matches.
    return false;
}

QColor markBackground(const QColor &designed, const QPalette &palette)
{
    // A margin over the minimum, so that the letters' smoothed edges never bring a mark's
    // text below it.
    constexpr double MarkRatio = Contrast::MinimumRatio + 0.5;
    const QColor text = palette.color(QPalette::Active, QPalette::Text);
    if (Contrast::ratio(designed, text) >= MarkRatio)
        return designed;
    // The shade of the colour that reads, a little calmer than the designed one's full
    // saturation would be at that darkness.
    QColor calmer = designed.toHsl();
    // Hue and lightness stay and only saturation drops, to 60%; readableOn() then looks for the
    // shade.
    calmer.setHslF(calmer.hslHueF(), calmer.hslSaturationF() * 0.6, calmer.lightnessF());
    return Contrast::readableOn(calmer.toRgb(), text, MarkRatio);
}

bool isDark(const QPalette &palette)
{
    // Compares the two colours with each other, not with a fixed threshold; equal luminance counts
    // as light.
    return Contrast::luminance(palette.color(QPalette::Active, QPalette::Window))
           < Contrast::luminance(palette.color(QPalette::Active, QPalette::WindowText));
}

QPalette palette(Look look, const QPalette &platform, bool systemPrefersDark)
{
    switch (look) {
    case Look::System:
        // A platform palette that is already dark is kept, so the desktop's own colours win over
        // DarkColours.
        return ensureContrast(systemPrefersDark && !isDark(platform) ? fromColours(DarkColours) : platform);
    case Look::Light:
        return ensureContrast(fromColours(LightColours));
    case Look::Sepia:
        return ensureContrast(fromColours(SepiaColours));
    case Look::Dark:
        return ensureContrast(fromColours(DarkColours));
    }
    return platform;
}

QPalette ensureContrast(QPalette palette)
{
    // Only the first of each pair is changed. Pairs run in order, and a role listed twice, such as
    // Link, enters its later check with the colour the earlier one left.
    static constexpr std::pair<QPalette::ColorRole, QPalette::ColorRole> pairs[] = {
        {QPalette::Text, QPalette::Base},
        {QPalette::Text, QPalette::AlternateBase},
        {QPalette::WindowText, QPalette::Window},
        {QPalette::ButtonText, QPalette::Button},
        {QPalette::ToolTipText, QPalette::ToolTipBase},
        {QPalette::PlaceholderText, QPalette::Base},
        {QPalette::Link, QPalette::Base},
        {QPalette::LinkVisited, QPalette::Base},
        {QPalette::Link, QPalette::Window},
        {QPalette::LinkVisited, QPalette::Window},
    };
    // Active must come first: Inactive copies its selection after that has been corrected.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        if (group == QPalette::Inactive) {
            palette.setBrush(QPalette::Inactive, QPalette::Highlight,
                             palette.brush(QPalette::Active, QPalette::Highlight));
            palette.setBrush(QPalette::Inactive, QPalette::HighlightedText,
                             palette.brush(QPalette::Active, QPalette::HighlightedText));
        }
        // The selection keeps its text colour (white in most palettes) and takes the shade
        // of its own colour that reads under it.
        const QColor selection = Contrast::readableOn(palette.color(group, QPalette::Highlight),
                                                      palette.color(group, QPalette::HighlightedText));
        // Written only on a change, since setColor() would replace a textured or gradient brush
        // with a plain colour.
        if (selection != palette.color(group, QPalette::Highlight))
            palette.setColor(group, QPalette::Highlight, selection);
        for (const auto &[text, ground] : pairs) {
            const QColor shown = Contrast::readableOn(palette.color(group, text), palette.color(group, ground));
            if (shown != palette.color(group, text))
                palette.setColor(group, text, shown);
        }
    }
    return palette;
}

}  // namespace LookPalette
