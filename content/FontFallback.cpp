// Substitutes for the Windows faces of the documents ("Times New Roman", "Times New Roman
// Cyr") and of the windows ("MS Sans Serif"). fontconfig knows the metric-compatible
// Liberation faces for some of them but not the "Cyr" variants or the old bitmap face,
// which would otherwise resolve to whatever the system's default is.
#include "FontFallback.h"

#include <QStringList>

#include <mutex>

namespace {
struct Substitution
{
    const char *family;
    const char *substitutes[3];
};

constexpr Substitution Substitutions[] = {
    {"Times New Roman", {"Liberation Serif", "DejaVu Serif", nullptr}},
    {"Times New Roman Cyr", {"Times New Roman", "Liberation Serif", "DejaVu Serif"}},
    {"Times", {"Liberation Serif", "DejaVu Serif", nullptr}},
    {"Arial", {"Liberation Sans", "DejaVu Sans", nullptr}},
    {"Arial Cyr", {"Arial", "Liberation Sans", "DejaVu Sans"}},
    {"MS Sans Serif", {"Liberation Sans", "DejaVu Sans", nullptr}},
    {"Microsoft Sans Serif", {"Liberation Sans", "DejaVu Sans", nullptr}},
    {"MS Shell Dlg", {"Liberation Sans", "DejaVu Sans", nullptr}},
    {"MS Shell Dlg 2", {"Liberation Sans", "DejaVu Sans", nullptr}},
    {"Courier New", {"Liberation Mono", "DejaVu Sans Mono", nullptr}},
    {"Courier New Cyr", {"Courier New", "Liberation Mono", "DejaVu Sans Mono"}},
};
} // namespace

void FontFallback::install()
{
    static std::once_flag once;
    std::call_once(once, [] {
        for (const Substitution &s : Substitutions) {
            QStringList list;
            for (const char *name : s.substitutes) {
                if (name)
                    list << QString::fromLatin1(name);
            }
            QFont::insertSubstitutions(QString::fromLatin1(s.family), list);
        }
    });
}

QFont::StyleHint FontFallback::styleHintForFamilyClass(QStringView familyClass)
{
    if (familyClass == u"froman")
        return QFont::Serif;
    if (familyClass == u"fswiss")
        return QFont::SansSerif;
    if (familyClass == u"fmodern")
        return QFont::TypeWriter;
    if (familyClass == u"fscript")
        return QFont::Cursive;
    if (familyClass == u"fdecor")
        return QFont::Decorative;
    return QFont::AnyStyle;
}
