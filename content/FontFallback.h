// FontFallback: stands installed faces in for the Windows faces that the documents and the
// windows name, so text never falls back to a bitmap or monospace face.
#pragma once

#include <QFont>
#include <QString>

namespace FontFallback {
// Registers the substitutes with the font system. Safe to call any number of times, from
// the reader and from start-up alike; only the first call does anything.
void install();

// The style hint that an RTF font family class (\froman, \fswiss, \fmodern...) stands for.
QFont::StyleHint styleHintForFamilyClass(QStringView familyClass);
} // namespace FontFallback
