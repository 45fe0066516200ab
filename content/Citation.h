// Citation: a passage of a book as "Копировать со ссылкой" and the concordance's rows copy
// it: the verses' text without their numbers, one blank between the verses of a chapter, a
// line break between chapters (never a blank before it), then the reference in the short
// form: "Ибо так возлюбил … жизнь вечную. (Ин 3:16)".
#pragma once

#include <QString>
#include <QStringView>

class VerseMap;

namespace Citation {
// The text of [start, end) of a book's text (the view's text positions), as copied: only
// what lies in the verses, without their numbers; a span that holds no verse's text gives
// its own text. Blanks around line breaks and at the ends are dropped.
QString passage(QStringView text, const VerseMap &map, int start, int end);
// The passage of [start, end) of book n (1..77), followed by its reference: "… (Ин 3:16)".
// Throws as a load does.
QString of(int book, int start, int end);
// A text already without verse numbers (a verse's, as the concordance shows it) with its
// reference, in the same form.
QString withReference(QStringView text, const QString &reference);
}  // namespace Citation
