// The two-column document of a book, Synodal beside Church Slavonic, and its position maps.
#include "ParallelLayout.h"

#include "SlavonicText.h"
#include "TextFinder.h"
#include "VerseMap.h"

#include <QFont>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>

#include <algorithm>
#include <limits>

namespace {

bool isBlankOrBreak(QChar c)
{
    return c == u' ' || c == u'\t' || c == QChar::Nbsp || c == QChar::LineSeparator || c == QChar::ParagraphSeparator
           || c == u'\n' || c == u'\r';
}

// [from, to) without the blanks and breaks at either end.
std::pair<int, int> trimmed(const QString &text, int from, int to)
{
    while (from < to && isBlankOrBreak(text[from]))
        ++from;
    while (to > from && isBlankOrBreak(text[to - 1]))
        --to;
    // A range of blanks alone comes back empty, both ends at `to`; callers take start >= end as
    // nothing there.
    return {from, to};
}

}  // namespace

// Fills the document in text order, so that every position recorded stays where it is.
class ParallelBuilder
{
public:
    // Takes over the Synodal document and keeps references to the rest, so the map, the Slavonic
    // text, the layout and the target must stay alive and in place until the build is done. The
    // layout's m_synodalText must be filled beforehand: it is copied here and all ranges index
    // into it.
    ParallelBuilder(std::unique_ptr<QTextDocument> source, const VerseMap &map, const SlavonicText &slavonic,
                    ParallelLayout &layout, QTextDocument &document)
        : owned(std::move(source)),
          synodal(*owned),
          map(map),
          slavonic(slavonic),
          layout(layout),
          document(document),
          cursor(&document)
    {
        text = layout.m_synodalText;
        begin();
    }

    // Adds chapters until at least `rows` rows more are made or the book is done; true once
    // it is done.
    bool step(int rows);
    // Chapters count from 1, so a map without chapters is done at once.
    bool done() const { return nextChapter > map.chapterCount(); }
    QTextDocument &target() { return document; }

private:
    struct Row
    {
        int synFrom = -1, synTo = -1;  // a Synodal range, or none
        int slvFrom = -1, slvTo = -1;  // a Church Slavonic range, or none
        int synVerse = -1;             // the Synodal verse of the row
        int slvVerse = -1;             // the Church Slavonic verse, when this is a verse's row
        bool verse = false;            // a verse's row (else the lines that open one)
        bool lacking = false;          // a verse the edition lacks
        QString note;                  // instead of the second column's text
    };

    std::pair<int, int> heading(int chapter) const;
    std::pair<int, int> slavonicOpening(int slavonicVerse) const;
    void addTable(const std::vector<Row> &rows);
    void addHeading(int from, int to);
    void copySynodal(QTextCursor &at, int from, int to);
    void addSlavonic(QTextCursor &at, const Row &row);
    QTextBlockFormat cellBlockFormat(int synodalPosition) const;
    QTextCharFormat charFormatAt(int synodalPosition) const;

    void begin();
    int addChapter(int chapter);

    // Must stay declared before `synodal`, which is bound to *owned: members are initialised in
    // the order of declaration.
    std::unique_ptr<QTextDocument> owned;
    const QTextDocument &synodal;
    const VerseMap &map;
    const SlavonicText &slavonic;
    ParallelLayout &layout;
    QTextDocument &document;
    QTextCursor cursor;
    QString text;
    QTextTableFormat tableFormat;
    QTextCharFormat verseFormat;   // the Synodal text's plain verse text
    QTextCharFormat raisedFormat;  // its verse numbers
    // A new document already has one empty paragraph. The first heading or table uses it; later
    // ones insert a block of their own.
    bool firstInsert = true;
    bool absentBook = false;
    // Lasts across chapters, so the note on an absent book stands once, beside the first verse,
    // and not in each row.
    bool noteShown = false;
    int nextChapter = 1;
};

std::pair<int, int> ParallelBuilder::heading(int chapter) const
{
    // A chapter's heading is the bold text its start stands at (a heading paragraph, or the
    // bold number that opens a chapter of a book in one paragraph); none for a chapter that
    // begins without one.
    const int start = map.chapterStart(chapter);
    if (start < 0 || start >= int(text.size()))
        return {-1, -1};
    const QTextBlock block = synodal.findBlock(start);
    int end = start;
    for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        const int fragmentEnd = fragment.position() + fragment.length();
        // Skips what stands in the paragraph before the chapter's start, as in a book set in one
        // paragraph.
        if (fragmentEnd <= start)
            continue;
        // A raised fragment ends the heading even when bold: it is a verse number, not part of the
        // chapter's number.
        if (fragment.charFormat().fontWeight() < QFont::Bold
            || fragment.charFormat().verticalAlignment() == QTextCharFormat::AlignSuperScript)
            break;
        end = fragmentEnd;
    }
    if (end == start)
        return {-1, -1};
    return trimmed(text, start, end);
}

// The lines that stand before a Slavonic verse, such as a title: what lies between the end of the
// verse before (or the text's start) and this verse's start, trimmed. {-1, -1} when there is no
// such verse or nothing but blanks.
std::pair<int, int> ParallelBuilder::slavonicOpening(int slavonicVerse) const
{
    if (slavonicVerse < 0)
        return {-1, -1};
    const VerseMap &own = slavonic.map();
    const int from = slavonicVerse == 0 ? 0 : own.at(slavonicVerse - 1).end;
    const auto [start, end] = trimmed(slavonic.text(), from, own.at(slavonicVerse).start);
    return start < end ? std::pair{start, end} : std::pair{-1, -1};
}

QTextCharFormat ParallelBuilder::charFormatAt(int synodalPosition) const
{
    // QTextCursor takes a non-const document; the cursor is used for reading alone. Its
    // charFormat() is that of the character before the position, unless the position opens a
    // paragraph.
    QTextCursor at(const_cast<QTextDocument *>(&synodal));
    at.setPosition(std::clamp(synodalPosition, 0, int(text.size())));
    return at.charFormat();
}

QTextBlockFormat ParallelBuilder::cellBlockFormat(int synodalPosition) const
{
    // The paragraph's own format, without the room above and below it: each cell is one
    // verse, and the cells of a row begin level.
    QTextBlockFormat format = synodal.findBlock(std::max(0, synodalPosition)).blockFormat();
    format.setTopMargin(0);
    format.setBottomMargin(0);
    format.setTextIndent(0);
    return format;
}

// Copies a range with its character formats into the cell at the cursor and records where it went.
// The cell's existing paragraph takes the first source paragraph; each further one gets an
// inserted block, which takes up one position, as the separator does in the source.
void ParallelBuilder::copySynodal(QTextCursor &at, int from, int to)
{
    if (from < 0 || from >= to)
        return;
    const int start = at.position();
    at.setBlockFormat(cellBlockFormat(from));
    for (QTextBlock block = synodal.findBlock(from); block.isValid() && block.position() < to; block = block.next()) {
        if (block.position() > from)
            at.insertBlock(cellBlockFormat(block.position()));
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            // The part of the fragment inside the range: with a fragment at 10–20 and a range of
            // 14–17, a = 14, b = 17, and mid(4, 3) is taken.
            const int a = std::max(fragment.position(), from);
            const int b = std::min(fragment.position() + fragment.length(), to);
            if (a < b)
                at.insertText(fragment.text().mid(a - fragment.position(), b - a), fragment.charFormat());
        }
    }
    // The shorter of the two lengths, since a separator that ends the range is counted in `to` but
    // opens no block here. Segments are added in text order, so both their `from` and `to` rise,
    // as the searches in mapForward() and mapBack() require.
    layout.m_synodal.push_back({from, start, std::min(to - from, at.position() - start)});
}

// Fills the second cell of a row. Paragraph formats are borrowed from the Synodal verse beside it.
// The note, the verse number and the dash are not Slavonic text, so no segment covers them.
void ParallelBuilder::addSlavonic(QTextCursor &at, const Row &row)
{
    const int verseOf = row.synVerse >= 0 ? map.at(row.synVerse).start : 0;
    at.setBlockFormat(cellBlockFormat(verseOf));
    if (!row.note.isEmpty()) {
        at.insertText(row.note, verseFormat);
        return;
    }
    if (row.verse && !absentBook) {
        const VerseSpan synodalVerse = map.at(row.synVerse);
        // The number shown is the Synodal one, so that both cells of a row carry the same number.
        at.insertText(QString::number(synodalVerse.verse), raisedFormat);
        at.insertText(QStringLiteral(" "), verseFormat);
        if (row.lacking) {
            at.insertText(ParallelLayout::absentVerseText(), verseFormat);
            return;
        }
    }
    if (row.slvFrom < 0 || row.slvFrom >= row.slvTo)
        return;
    // The text run by run: paragraphs, titles, raised and italic stretches.
    const QString &own = slavonic.text();
    const QList<SlavonicText::Mark> &marks = slavonic.marks();
    // Taken after the number and its space, so the segment starts at the verse's own first
    // character.
    const int start = at.position();
    int i = row.slvFrom;
    while (i < row.slvTo) {
        // One separator becomes one block, a single position in either text, so the segment stays
        // one to one across paragraphs.
        if (own[i] == QChar::ParagraphSeparator) {
            at.insertBlock(cellBlockFormat(verseOf));
            ++i;
            continue;
        }
        QTextCharFormat format = verseFormat;
        int runEnd = row.slvTo;
        // A run extends to the nearest border of a mark, and formats of marks that overlap add up.
        // With one raised mark on 5–9 and a row of 3–20, the runs are 3–5 plain, 5–9 raised, 9–20
        // plain.
        for (const SlavonicText::Mark &mark : marks) {
            if (mark.start > i) {
                runEnd = std::min(runEnd, mark.start);
            } else if (mark.end > i) {
                runEnd = std::min(runEnd, mark.end);
                if (mark.kind == SlavonicText::Mark::Title)
                    format.setFontWeight(QFont::Bold);
                else if (mark.kind == SlavonicText::Mark::Raised)
                    format.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
                else
                    format.setFontItalic(true);
            }
        }
        const qsizetype paragraphEnd = own.indexOf(QChar::ParagraphSeparator, i);
        if (paragraphEnd >= 0)
            runEnd = std::min(runEnd, int(paragraphEnd));
        // At least one character per turn, so the loop moves on whatever the marks hold.
        runEnd = std::max(runEnd, i + 1);
        at.insertText(own.mid(i, runEnd - i), format);
        i = runEnd;
    }
    layout.m_slavonicSegments.push_back({row.slvFrom, start, std::min(row.slvTo - row.slvFrom, at.position() - start)});
}

// Puts a chapter's heading between the tables, across both columns. Its cell is recorded as
// Synodal with verse -1, which is how rowStartAt() tells it from a table row.
void ParallelBuilder::addHeading(int from, int to)
{
    if (from < 0 || from >= to)
        return;
    const QTextBlock source = synodal.findBlock(from);
    if (firstInsert) {
        cursor.setBlockFormat(source.blockFormat());
        firstInsert = false;
    } else {
        cursor.insertBlock(source.blockFormat());
    }
    const int start = cursor.position();
    QTextCursor at = cursor;
    copySynodal(at, from, to);
    // A heading keeps its paragraph's own room above and below.
    at.setBlockFormat(source.blockFormat());
    layout.m_cells.push_back({start, at.position(), ParallelLayout::SynodalColumn, -1, -1});
    cursor.setPosition(at.position());
}

// Makes one table of two columns and fills it row by row, left cell first. That order keeps
// m_cells sorted by start, which cellAt() relies on, and puts a row's Synodal cell directly before
// its Slavonic one, which rowStartAt() relies on.
void ParallelBuilder::addTable(const std::vector<Row> &rows)
{
    if (rows.empty())
        return;
    if (!firstInsert)
        cursor.insertBlock();
    firstInsert = false;
    QTextTable *table = cursor.insertTable(int(rows.size()), 2, tableFormat);
    for (int r = 0; r < int(rows.size()); ++r) {
        const Row &row = rows[size_t(r)];
        QTextCursor left = table->cellAt(r, 0).firstCursorPosition();
        const int leftStart = left.position();
        if (row.synFrom >= 0)
            copySynodal(left, row.synFrom, row.synTo);
        else if (row.verse)
            left.insertText(ParallelLayout::absentVerseText(), verseFormat);
        // A row of opening lines keeps the Synodal verse it leads to but records no Slavonic
        // verse.
        layout.m_cells.push_back(
            {leftStart, left.position(), ParallelLayout::SynodalColumn, row.synVerse, row.verse ? row.slvVerse : -1});
        QTextCursor right = table->cellAt(r, 1).firstCursorPosition();
        const int rightStart = right.position();
        addSlavonic(right, row);
        // The index is taken before the push below: with 7 cells recorded so far, the Slavonic
        // cell will be number 7. Opening rows are left out, so a verse leads to its own cell and
        // not to the title above it.
        if (row.verse && row.synVerse >= 0 && size_t(row.synVerse) < layout.m_slavonicCells.size())
            layout.m_slavonicCells[size_t(row.synVerse)] = int(layout.m_cells.size());
        layout.m_cells.push_back({rightStart, right.position(), ParallelLayout::SlavonicColumn, row.synVerse,
                                  row.verse ? row.slvVerse : -1});
    }
    // From the end of the last cell one character on is outside the table, where the next piece
    // goes.
    cursor = table->lastCursorPosition();
    cursor.movePosition(QTextCursor::NextCharacter);
}

void ParallelBuilder::begin()
{
    tableFormat.setBorder(0);
    tableFormat.setCellSpacing(0);
    tableFormat.setCellPadding(3);
    tableFormat.setMargin(0);
    tableFormat.setWidth(QTextLength(QTextLength::PercentageLength, 100));
    tableFormat.setColumnWidthConstraints(
        {QTextLength(QTextLength::PercentageLength, 50), QTextLength(QTextLength::PercentageLength, 50)});
    if (map.size() > 0) {
        const VerseSpan first = map.at(0);
        // One past the start, because charFormatAt() looks at the character before the position:
        // this reads the first character of the verse, its number. Likewise `first.end` below
        // reads the verse's last character.
        raisedFormat = charFormatAt(first.start + 1);
        verseFormat = charFormatAt(first.end);
    }
    // A verse may end in a raised character; plain text must not inherit that.
    verseFormat.setVerticalAlignment(QTextCharFormat::AlignNormal);

    absentBook = !slavonic.hasText();
    for (int i = 0; i < map.size(); ++i) {
        layout.m_synodalVerseStarts.push_back(map.at(i).start);
        layout.m_synodalVerseEnds.push_back(map.at(i).end);
    }
    // -1 stands until addTable() has made the verse's row.
    layout.m_slavonicCells.assign(size_t(map.size()), -1);
}

bool ParallelBuilder::step(int rows)
{
    // One edit per step: the document tells of the change once, at its end.
    cursor.beginEditBlock();
    int made = 0;
    // Chapters are made whole, so a step may overshoot: asked for 10 rows, a chapter of 31 verses
    // still makes at least 31.
    while (!done() && made < rows)
        made += addChapter(nextChapter++);
    cursor.endEditBlock();
    if (done()) {
        layout.m_builtTo = int(text.size());
        // `synodal` refers to this document, so nothing may read it from here on; callers of
        // step() drop the builder as soon as it returns true.
        owned.reset();  // the Synodal document has served
    } else {
        // The end of the last verse before the next chapter. toParallel() takes a position at or
        // past m_builtTo as not yet made and finishes the build.
        layout.m_builtTo = map.at(map.find(nextChapter, 1) - 1).end;
    }
    return done();
}

// Adds one chapter in document order: for chapter 1 a table with the lines that open the book,
// then the heading, then one table of the verses with the opening lines between them. Returns the
// rows of the verse table, which step() counts.
int ParallelBuilder::addChapter(int chapter)
{
    const VerseMap &own = slavonic.map();
    {
        const int first = map.find(chapter, 1);
        const int count = map.verseCount(chapter);
        const auto [headFrom, headTo] = heading(chapter);
        int from = first == 0 ? 0 : map.at(first - 1).end;
        std::vector<Row> rows;
        // Adds a row of opening lines ahead of a verse, with either side left empty when its text
        // has none; no row at all when both have none.
        const auto opening = [&](int synFrom, int synTo, int synVerse, int slvVerse) {
            const auto [a, b] = trimmed(text, synFrom, synTo);
            const auto [c, d] = absentBook ? std::pair{-1, -1} : slavonicOpening(slvVerse);
            if (a >= b && c < 0)
                return;
            Row row;
            if (a < b) {
                row.synFrom = a;
                row.synTo = b;
            }
            row.slvFrom = c;
            row.slvTo = d;
            row.synVerse = synVerse;
            row.slvVerse = slvVerse;
            rows.push_back(row);
        };
        // The Slavonic lines before 1:1 go into the row above the heading, so the loop below does
        // not ask for them again.
        const int firstSlavonic = own.find(chapter, 1);
        if (chapter == 1) {
            // What opens the book in either text, above the first heading.
            opening(from, headFrom >= 0 ? headFrom : map.at(first).start, first, firstSlavonic);
            addTable(rows);
            rows.clear();
        }
        if (headFrom >= 0) {
            addHeading(headFrom, headTo);
            from = headTo;
        } else if (chapter == 1) {
            from = map.at(first).start;
        }
        for (int v = 1; v <= count; ++v) {
            const int i = first + v - 1;
            const VerseSpan verse = map.at(i);
            const int slavonicVerse = own.find(chapter, v);
            // The gap before a verse runs from the end of the verse before it; for the first verse
            // of a later chapter, from the heading's end or, without a heading, from the last
            // verse of the chapter before.
            if (!(chapter == 1 && v == 1))
                opening(v == 1 ? from : map.at(i - 1).end, verse.start, i, slavonicVerse);
            Row row;
            row.synFrom = verse.start;
            row.synTo = verse.end;
            row.synVerse = i;
            row.slvVerse = slavonicVerse;
            row.verse = true;
            if (absentBook) {
                if (!noteShown)
                    row.note = ParallelLayout::absentBookText();
                // Later rows of an absent book have an empty second cell, without even a number.
                noteShown = true;
            } else if (slavonicVerse < 0 || own.at(slavonicVerse).start == own.at(slavonicVerse).end) {
                row.lacking = true;
            } else {
                row.slvFrom = own.at(slavonicVerse).start;
                row.slvTo = own.at(slavonicVerse).end;
            }
            rows.push_back(row);
        }
        addTable(rows);
        return int(rows.size());
    }
}

QString ParallelLayout::absentBookText()
{
    return QStringLiteral("Этой книги в церковнославянском издании нет.");
}

QString ParallelLayout::absentVerseText()
{
    return QStringLiteral("—");
}

QString ParallelLayout::slavonicSpelling(QStringView text)
{
    QString written = text.toString();
    // Each letter is replaced by one letter, so the length is unchanged; find() counts on this
    // when it measures a Slavonic match by the needle's own length.
    written.replace(QChar(0x0451), QChar(0x0435)).replace(QChar(0x0401), QChar(0x0415));
    return written;
}

ParallelLayout::ParallelLayout() = default;
ParallelLayout::~ParallelLayout() = default;

std::unique_ptr<QTextDocument> ParallelLayout::start(std::unique_ptr<QTextDocument> synodal, const VerseMap &map,
                                                     const SlavonicText &slavonic, int rows)
{
    // Kept apart from the document, which the builder releases at the end, while find() goes on
    // searching this text. Raw text has a character for each document position, paragraph
    // separators included, so positions serve as indexes.
    m_synodalText = synodal->toRawText();
    // A pointer kept for find(): the Slavonic text must outlive the layout.
    m_slavonic = &slavonic;
    auto document = std::make_unique<QTextDocument>();
    document->setUndoRedoEnabled(false);
    document->setDefaultFont(synodal->defaultFont());
    document->setDocumentMargin(synodal->documentMargin());
    document->setDefaultTextOption(synodal->defaultTextOption());
    for (const QByteArray &name : synodal->dynamicPropertyNames())
        document->setProperty(name.constData(), synodal->property(name.constData()));
    // The builder writes into the document by reference, so whoever receives it must keep it until
    // the build is complete; handing over the unique_ptr does not move the document itself.
    m_builder = std::make_unique<ParallelBuilder>(std::move(synodal), map, slavonic, *this, *document);
    // A book done within the first step is complete on return, and whenComplete is not called for
    // it.
    if (m_builder->step(rows))
        m_builder.reset();
    return document;
}

// Makes all the chapters still to come. It is const so that lookups such as toParallel() and
// find() can call it on demand; the builder changes the layout through its own reference.
void ParallelLayout::finish() const
{
    if (!m_builder)
        return;
    // Made with the layout off: a view's layout would lay out all that is added at once;
    // turned on again, it lays the document out anew as far as it is shown.
    QTextDocument &document = m_builder->target();
    const bool laidOut = document.isLayoutEnabled();
    document.setLayoutEnabled(false);
    m_builder->step(std::numeric_limits<int>::max());
    // Dropped before the callback, so a lookup made from whenComplete finds the build complete and
    // does not start it again.
    m_builder.reset();
    document.setLayoutEnabled(laidOut);
    if (whenComplete)
        whenComplete();
}

bool ParallelLayout::buildSome(int rows)
{
    // Once the builder is gone this does nothing but return true, so whenComplete is called a
    // single time, from here or from finish().
    if (m_builder && m_builder->step(rows)) {
        m_builder.reset();
        if (whenComplete)
            whenComplete();
    }
    return !m_builder;
}

std::unique_ptr<QTextDocument> ParallelLayout::build(const QTextDocument &synodal, const VerseMap &map,
                                                     const SlavonicText &slavonic, ParallelLayout &layout)
{
    // The builder must own its source, hence the clone. With no limit on rows the first step makes
    // the whole book, and finish() finds nothing left.
    auto document = layout.start(std::unique_ptr<QTextDocument>(synodal.clone()), map, slavonic,
                                 std::numeric_limits<int>::max());
    layout.finish();
    return document;
}

// Takes a source position to the document. With segments 10→50 of length 5 and 20→60 of length 4,
// position 12 gives 52 and 15, the end, still 55; 17, in the gap, gives 60, the start of the next.
// Before the first segment the answer is 50, past the last 64.
int ParallelLayout::mapForward(const std::vector<Segment> &segments, int position)
{
    // The last segment that starts at or before the position.
    const auto next = std::upper_bound(segments.begin(), segments.end(), position,
                                       [](int p, const Segment &s) { return p < s.from; });
    if (next == segments.begin())
        return segments.empty() ? 0 : segments.front().to;
    const Segment &s = *(next - 1);
    if (position <= s.from + s.length)
        return s.to + (position - s.from);
    return next != segments.end() ? next->to : s.to + s.length;
}

// The way back, over the same segments sorted by `to`. In the example of 50–55 and 60–64, position
// 57 lies in the gap: as the end of a range it gives 15, as a start 20, so a selection does not
// spread into text it has not touched. `inside` tells whether a segment held the position.
int ParallelLayout::mapBack(const std::vector<Segment> &segments, int position, bool end, bool &inside)
{
    const auto next = std::upper_bound(segments.begin(), segments.end(), position,
                                       [](int p, const Segment &s) { return p < s.to; });
    inside = false;
    if (next == segments.begin())
        return segments.empty() ? 0 : segments.front().from;
    const Segment &s = *(next - 1);
    if (position <= s.to + s.length) {
        inside = true;
        return s.from + (position - s.to);
    }
    return end || next == segments.end() ? s.from + s.length : next->from;
}

// The last cell that starts at or before the position, which may already lie past that cell's end;
// a caller to whom this matters checks `end`, as rowStartAt() does. Null before the first cell.
const ParallelLayout::Cell *ParallelLayout::cellAt(int position) const
{
    const auto next = std::upper_bound(m_cells.begin(), m_cells.end(), position,
                                       [](int p, const Cell &c) { return p < c.start; });
    if (next == m_cells.begin())
        return nullptr;
    return &*(next - 1);
}

int ParallelLayout::toParallel(int synodalPosition) const
{
    if (synodalPosition >= m_builtTo)
        finish();
    return mapForward(m_synodal, synodalPosition);
}

int ParallelLayout::toSynodal(int position, bool end) const
{
    const Cell *cell = cellAt(position);
    // Slavonic characters have no Synodal counterparts, so a position in that column stands for
    // the whole verse: its start, or its end for the end of a range.
    if (cell && cell->column == SlavonicColumn && cell->synodalVerse >= 0) {
        const size_t i = size_t(cell->synodalVerse);
        return end ? m_synodalVerseEnds[i] : m_synodalVerseStarts[i];
    }
    bool inside = false;
    return mapBack(m_synodal, position, end, inside);
}

// Answers from the segments made so far and does not finish the build; -1 while there are none, as
// in a book the edition lacks.
int ParallelLayout::slavonicToParallel(int slavonicPosition) const
{
    if (m_slavonicSegments.empty())
        return -1;
    return mapForward(m_slavonicSegments, slavonicPosition);
}

int ParallelLayout::toSlavonic(int position, bool end) const
{
    if (m_slavonicSegments.empty())
        return -1;
    bool inside = false;
    // A position in the Synodal column falls between Slavonic segments and is moved to the next
    // one's start, or back to the last one's end when `end` is set.
    return mapBack(m_slavonicSegments, position, end, inside);
}

ParallelLayout::Column ParallelLayout::columnAt(int position) const
{
    const Cell *cell = cellAt(position);
    // A position before the first cell counts as Synodal, as a heading does.
    return cell ? Column(cell->column) : SynodalColumn;
}

int ParallelLayout::synodalVerseAt(int position) const
{
    const Cell *cell = cellAt(position);
    return cell ? cell->synodalVerse : -1;
}

int ParallelLayout::slavonicVerseAt(int position) const
{
    const Cell *cell = cellAt(position);
    return cell ? cell->slavonicVerse : -1;
}

std::pair<int, int> ParallelLayout::slavonicCellOf(int synodalVerse) const
{
    // {-1, -1} also for a verse whose row is not made yet.
    if (synodalVerse < 0 || size_t(synodalVerse) >= m_slavonicCells.size() || m_slavonicCells[size_t(synodalVerse)] < 0)
        return {-1, -1};
    const Cell &cell = m_cells[size_t(m_slavonicCells[size_t(synodalVerse)])];
    return {cell.start, cell.end};
}

int ParallelLayout::rowStartAt(int position) const
{
    const Cell *cell = cellAt(position);
    // No row for a heading, nor for a position past the end of the cell found.
    if (!cell || position > cell->end || (cell->column == SynodalColumn && cell->synodalVerse < 0))
        return -1;
    // A row's cells are recorded one after the other, the Synodal one first.
    if (cell->column == SlavonicColumn && cell != &m_cells.front())
        --cell;
    return cell->start;
}

std::pair<int, int> ParallelLayout::find(QStringView needle, int from, TextFindOptions options, bool inSynodal,
                                         bool inSlavonic) const
{
    // Text not yet placed has no true position in the document, so matches could not be told or
    // compared before the build is complete.
    finish();
    const int length = int(needle.size());
    if (length == 0)
        return {-1, -1};
    // The first match in one text whose characters the document shows one to one, in one
    // piece, at or after `from`.
    const auto first = [&](QStringView text, QStringView what, int start, auto toDocument) -> int {
        while (start <= int(text.size())) {
            const int at = findText(text, what, start, int(text.size()) - start, options);
            if (at < 0)
                return -1;
            const int shown = toDocument(at);
            // Both ends must map with the same distance between them. A match of 6 characters
            // shown at 100 whose end maps to 110 runs over a cell's border and cannot be selected
            // in one piece, so the search goes on one character further.
            if (shown >= from && toDocument(at + length) == shown + length)
                return shown;
            start = at + 1;
        }
        return -1;
    };
    int best = -1;
    if (inSynodal) {
        // From the Synodal verse of the row `from` lies in (a match before `from` is passed).
        const int at = first(m_synodalText, needle, toSynodal(from),
                             [this](int p) { return mapForward(m_synodal, p); });
        best = at;
    }
    if (inSlavonic && m_slavonic && !m_slavonicSegments.empty()) {
        const int at = first(m_slavonic->text(), slavonicSpelling(needle), std::max(0, toSlavonic(from)),
                             [this](int p) { return mapForward(m_slavonicSegments, p); });
        // The match that stands earlier in the document wins, whichever column it is in.
        if (at >= 0 && (best < 0 || at < best))
            best = at;
    }
    return best < 0 ? std::pair{-1, -1} : std::pair{best, best + length};
}
