// The copied form of a passage.
#include "Citation.h"

#include "BookTexts.h"
#include "Reference.h"
#include "VerseMap.h"

#include <QStringList>

#include <algorithm>

namespace {
bool isBreak(QChar c)
{
    // QTextDocument's raw text uses the two Unicode separators for paragraph and line ends; "\n"
    // and "\r" cover text from elsewhere.
    return c == QChar::ParagraphSeparator || c == QChar::LineSeparator || c == u'\n' || c == u'\r';
}

// A piece of the text with its line breaks as "\n", no blanks next to them, none at the ends.
QString cleaned(QStringView piece)
{
    QString out;
    out.reserve(piece.size());
    for (const QChar c : piece) {
        // "a", two blanks, a break, a blank, a break and "b" come out as "a\nb": the blanks before
        // a break are chopped here, those after it skipped below.
        if (isBreak(c)) {
            while (!out.isEmpty() && out.back().isSpace() && out.back() != u'\n')
                out.chop(1);
            // A break at the start, or straight after another, adds nothing.
            if (!out.isEmpty() && out.back() != u'\n')
                out += u'\n';
        } else if (c.isSpace() && (out.isEmpty() || out.back() == u'\n')) {
            continue;
        } else {
            out += c;
        }
    }
    // isSpace() is true for "\n" as well, so a closing line break goes too.
    while (!out.isEmpty() && out.back().isSpace())
        out.chop(1);
    return out;
}

// Where a verse's text begins: after its number and the blank that follows it.
int textStart(QStringView text, const VerseSpan &verse)
{
    int p = verse.start;
    while (p < verse.end && text[p].isDigit())
        ++p;
    while (p < verse.end && text[p].isSpace())
        ++p;
    // For a verse that is only a number this is verse.end, and passage() then skips it.
    return p;
}
}  // namespace

QString Citation::passage(QStringView text, const VerseMap &map, int start, int end)
{
    start = std::clamp(start, 0, int(text.size()));
    // Clamped against the corrected start, so a reversed range becomes empty and sliced() never
    // gets a negative length.
    end = std::clamp(end, start, int(text.size()));
    QString out;
    int chapter = -1;
    // A negative index from indexAt() starts the walk at the first verse; an empty map ends it at
    // once.
    for (int i = std::max(0, map.indexAt(start)); i >= 0 && i < map.size(); ++i) {
        const VerseSpan verse = map.at(i);
        if (verse.start >= end)
            break;
        const int from = std::max(start, textStart(text, verse));
        const int to = std::min(end, verse.end);
        if (from >= to)
            continue;
        const QString piece = cleaned(text.sliced(from, to - from));
        if (piece.isEmpty())
            continue;
        // `chapter` belongs to the last piece added, so skipped verses do not affect the
        // separator.
        if (!out.isEmpty())
            out += verse.chapter == chapter ? u' ' : u'\n';
        out += piece;
        chapter = verse.chapter;
    }
    return out.isEmpty() ? cleaned(text.sliced(start, end - start)) : out;
}

QString Citation::of(int book, int start, int end)
{
    // Both calls need the same text positions, those of the book's raw text.
    const QString reference = FormatReference(ReferenceForSelection(book, start, end));
    return passage(BookTexts::text(book), VerseMap::forBook(book), start, end) + QStringLiteral(" (%1)").arg(reference);
}

QString Citation::withReference(QStringView text, const QString &reference)
{
    return cleaned(text) + QStringLiteral(" (%1)").arg(reference);
}
