// ParallelLayout: a book's Synodal text beside its Church Slavonic text, verse beside verse,
// as one QTextDocument for the text view: each chapter a table of two columns with a row
// per verse (and a row for the unnumbered lines that open a verse, where either text has
// them), the chapters' headings between the tables across both columns. Both cells of a row
// start at the same height, so each verse starts level in both columns. The layout keeps
// where every piece of either text went, so that places in the Synodal text (its text
// positions, what the reading state, the find dialog and the history speak in) and in the
// Church Slavonic text map to positions of the document and back.
#pragma once

#include <QString>
#include <QStringView>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

class ParallelBuilder;
class QTextDocument;
class SlavonicText;
class VerseMap;
struct TextFindOptions;

class ParallelLayout
{
public:
    enum Column { SynodalColumn = 0, SlavonicColumn = 1 };

    // The line the second column shows for a book the edition does not contain, and the
    // mark of a verse it lacks.
    static QString absentBookText();
    static QString absentVerseText();
    // A text searched for as the edition would write it: it writes no ё, so ё is е.
    static QString slavonicSpelling(QStringView text);

    // The two-column document of a book: its Synodal document as the reader made it, that
    // document's verse map and the book's Church Slavonic text. The document is made with
    // undo off and no view; the layout keeps the Synodal text.
    static std::unique_ptr<QTextDocument> build(const QTextDocument &synodal, const VerseMap &map,
                                                const SlavonicText &slavonic, ParallelLayout &layout);

    // The same in steps, for a view that shows the start at once: the document with the
    // first chapters, at least `rows` rows, made of the Synodal document (which the layout
    // keeps until it is done). buildSome() adds more (true once all is there), finish() the
    // rest; a Synodal position past what is made maps once the rest is made. The document
    // must outlive the layout's steps.
    std::unique_ptr<QTextDocument> start(std::unique_ptr<QTextDocument> synodal, const VerseMap &map,
                                         const SlavonicText &slavonic, int rows);
    bool buildSome(int rows);
    void finish() const;
    bool isComplete() const { return !m_builder; }
    // The Synodal text is in the document up to here (its whole length once complete).
    int madeTo() const { return m_builtTo; }
    // Called once the rest has been made by buildSome() or finish() (not by start()).
    std::function<void()> whenComplete;

    ParallelLayout();
    ~ParallelLayout();
    ParallelLayout(const ParallelLayout &) = delete;
    ParallelLayout &operator=(const ParallelLayout &) = delete;

    // The Synodal text, in its own text positions.
    const QString &synodalText() const { return m_synodalText; }
    int synodalLength() const { return int(m_synodalText.size()); }
    const SlavonicText *slavonic() const { return m_slavonic; }

    // A Synodal text position as a position of the document (a position the document does
    // not show, a blank between verses, goes to the next one shown).
    int toParallel(int synodalPosition) const;
    // A position of the document as a Synodal text position; in the second column or in
    // what the layout adds, the start of the Synodal verse of its row (or its end, for the
    // end of a selection).
    int toSynodal(int position, bool end = false) const;
    // A Church Slavonic text position (SlavonicText::text()) as a position of the document,
    // and back (-1 where the document shows none there).
    int slavonicToParallel(int slavonicPosition) const;
    int toSlavonic(int position, bool end = false) const;

    // The column a position of the document lies in; headings count as the Synodal text's.
    Column columnAt(int position) const;
    // The Synodal verse (index in its map) of the row a position lies in, -1 outside rows.
    int synodalVerseAt(int position) const;
    // The Church Slavonic verse (index in its map) of the row a position lies in, -1 where
    // the row has none.
    int slavonicVerseAt(int position) const;
    // The second column's cell of a Synodal verse's row (index in its map), [start, end) in
    // the document, {-1, -1} where that part is not made yet.
    std::pair<int, int> slavonicCellOf(int synodalVerse) const;
    // The start of the table row a position lies in (its first cell's start), or -1 outside
    // the rows (a heading, the paragraphs between the tables).
    int rowStartAt(int position) const;

    // The first match of `needle` at or after position `from` of the document, in the
    // columns asked for, in the document's order (row by row, the Synodal cell before the
    // second): [start, end) in the document, {-1, -1} when there is none. A match lies in
    // one cell; a match in the Church Slavonic text takes ё as е, which the edition never
    // writes. Makes the rest of the document first.
    std::pair<int, int> find(QStringView needle, int from, TextFindOptions options, bool inSynodal,
                             bool inSlavonic) const;

private:
    struct Segment
    {
        int from;    // in the source text
        int to;      // in the document
        int length;  // characters copied one to one
    };
    struct Cell
    {
        int start;  // first and last + 1 position of the cell in the document
        int end;
        int column;
        int synodalVerse;
        int slavonicVerse;
    };
    static int mapForward(const std::vector<Segment> &segments, int position);
    static int mapBack(const std::vector<Segment> &segments, int position, bool end, bool &inside);
    const Cell *cellAt(int position) const;

    mutable std::unique_ptr<ParallelBuilder> m_builder;  // while the document is not all made
    int m_builtTo = 0;                                   // the Synodal text is shown up to here
    QString m_synodalText;
    const SlavonicText *m_slavonic = nullptr;
    std::vector<Segment> m_synodal;
    std::vector<Segment> m_slavonicSegments;
    std::vector<Cell> m_cells;
    std::vector<int> m_synodalVerseStarts;  // Synodal verse index -> its start in the text
    std::vector<int> m_synodalVerseEnds;
    std::vector<int> m_slavonicCells;  // Synodal verse index -> its row's second cell in m_cells

    friend class ParallelBuilder;
};
