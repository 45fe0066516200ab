// Whether a text needs full shaping (TextShaping.h).
#include "TextShaping.h"

bool TextShaping::needsShaping(QStringView text)
{
    for (const QChar c : text) {
        // Below the combining marks' first block nothing needs the rules.
        if (c.unicode() < 0x0300)
            continue;
        const QChar::Category category = c.category();
        if (category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining
            || category == QChar::Mark_Enclosing)
            return true;
    }
    return false;
}

QFont TextShaping::withoutShaping(QFont font)
{
    font.setStyleStrategy(QFont::StyleStrategy(font.styleStrategy() | QFont::PreferNoShaping));
    return font;
}
