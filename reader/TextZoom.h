// TextZoom: shows a document's text at another size. The view zooms by rewriting the
// sizes in the document's formats; each format remembers the size it was made with, so
// every zoom is taken from the document's own sizes and steps never add up rounding.
#pragma once

class QString;
class QTextDocument;

namespace TextZoom {

// Sets every font size, fixed line height, paragraph spacing and indent of the document
// to `percent` of the document's own value (100 gives the document back as it was made).
// Text, positions and selections are not touched. Done in one edit block, so the layout
// runs once afterwards.
void scaleDocument(QTextDocument &document, int percent);
// The same by any factor, with every run's font family replaced by `family` (the reading
// font), or given back its own where `family` is empty.
void scaleDocument(QTextDocument &document, double factor, const QString &family);

// The size of zoom step `step` (0 = 100 %), the usual steps of reading programs:
// 50, 67, 75, 80, 90, 100, 110, 125, 150, 175, 200, 250, 300 and 400 %. Steps beyond
// either end give the end's size.
int percentOfStep(int step);
constexpr int MinStep = -5;
constexpr int MaxStep = 8;

} // namespace TextZoom
