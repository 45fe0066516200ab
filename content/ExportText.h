// ExportText: what a print or an export holds, taken from the books without any window: a
// title, notes (a search's summary and counts), headings and verses with their places.
// The sources here are a passage, the book on display, a selection, the verses found by the
// concordance and the notebook's marks with their notes; the window offers further sources
// through ExportSource. Any of them may carry the Church Slavonic text of each verse.
#pragma once

#include "Concordance.h"
#include "Reference.h"

#include <QList>
#include <QString>

#include <vector>

struct ExportPart
{
    enum Kind {
        Note,     // a line of its own: a summary, the counts per book, a mark's note
        Heading,  // a chapter's or psalm's heading
        Verse,    // a verse's text, with its place
    };
    Kind kind = Verse;
    QString text;
    int book = 0, chapter = 0, verse = 0;
    // A verse shown with its reference in front ("Ин 3:16 …"), as found verses are,
    // rather than with its number alone.
    bool withReference = false;
    // The same verse in the Church Slavonic text, shown beneath it; empty for none.
    QString parallel = {};
};

struct ExportText
{
    QString title;  // the reference, the book's title, the query's summary
    std::vector<ExportPart> parts;

    int verseCount() const;
};

// A source of an export besides the built-in ones.
struct Mark;

class ExportSource
{
public:
    virtual ~ExportSource() = default;
    // Its choice in the export's window ("Закладки тетради"…).
    virtual QString name() const = 0;
    // False while it has nothing to give.
    virtual bool available() const = 0;
    virtual ExportText text() const = 0;
};

namespace Export {

// The verses of a reference ("Мф 5–7", "Быт 1:31–2:3", "Пс 22", a whole book), with a
// heading at each chapter where it spans more than one. The title is the reference in
// the short form, or the book's title for a whole book.
ExportText passage(const ConcordanceCorpus &corpus, const Reference &reference);
// The verses that a selection [start, end) of a book's text touches, the first and last cut
// to the selection; titled with the selection's reference.
ExportText selection(const ConcordanceCorpus &corpus, int book, int start, int end);
// The verses found, each with its reference, after the summary and the counts per book;
// titled with the query.
ExportText results(const ConcordanceCorpus &corpus, const ConcordanceResult &result, const QString &query);

// The notebook's marks in the notebook's order (book, place, kind): each under a heading of
// its place and kind ("Ин 3:16–17 — заметка"), with its verses whole and a note's lines;
// marks whose verses are not in the text are named in a last note. Titled `title`.
ExportText marks(const ConcordanceCorpus &corpus, const QList<Mark> &marks, const QString &title);
// Gives every verse of `text` its Church Slavonic text (SlavonicText), where the edition has
// the verse.
void addSlavonic(ExportText &text);

// A chapter's heading as the export writes it: "Глава 5", in the Psalter "Псалом 22".
QString chapterHeading(int book, int chapter);

}  // namespace Export
