// TextShaping: whether a text needs the font's full shaping rules, and the font that skips
// them for text that does not. Shaping with the font's rules costs most of what laying out
// a line of Russian text does; without them the glyphs are the characters' own, kerned by
// the font's kerning table, and Qt still shapes the scripts that cannot be written without.
#pragma once

#include <QFont>
#include <QStringView>

namespace TextShaping {

// True where the text holds combining marks (accents, the titlos of Church Slavonic), which
// only the font's rules place.
bool needsShaping(QStringView text);

// The font, asking for no shaping beyond what its script needs.
QFont withoutShaping(QFont font);

}  // namespace TextShaping
