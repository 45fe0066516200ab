// The sources of an export: passages, selections, the concordance's verses and the
// notebook's marks, and the Church Slavonic text beside any of them.
#include "ExportText.h"

#include "BookNames.h"
#include "Catalogue.h"
#include "Notebook.h"
#include "SlavonicText.h"

#include <algorithm>

namespace {
// Gathers the content of a print or export into a flat, ordered list of parts. Each source starts
// a fresh ExportText, sets its title and appends parts: passage() filters a book by reference,
// selection() cuts verses to character offsets, results() lists search hits, and marks() sorts
// marks and looks up the range of each. Verse parts carry their book, chapter and verse, and
// addSlavonic() depends on these to find the parallel text, so it has to run after a source has
// filled the list.
constexpr int PsalterBook = 22;

// Zeros widen the range: chapterFrom 0 takes the whole book, verseFrom 0 starts at the chapter's
// beginning, verseTo 0 runs to its end. Chapters 5 to 7 without verses become 500000 to 799999, so
// 7:29 (700029) is inside and 8:1 (800001) is not.
bool inReference(const Reference &r, int chapter, int verse)
{
    if (r.chapterFrom == 0)
        return true;
    const auto key = [](int c, int v) { return qint64(c) * 100000 + v; };
    const qint64 from = key(r.chapterFrom, r.verseFrom == 0 ? 0 : r.verseFrom);
    const qint64 to = key(r.chapterTo, r.verseTo == 0 ? 99999 : r.verseTo);
    const qint64 at = key(chapter, verse);
    return at >= from && at <= to;
}
}  // namespace

int ExportText::verseCount() const
{
    // Parallel text adds nothing to the count, as it sits inside its verse's part.
    return int(
        std::count_if(parts.begin(), parts.end(), [](const ExportPart &p) { return p.kind == ExportPart::Verse; }));
}

namespace Export {

QString chapterHeading(int book, int chapter)
{
    return (book == PsalterBook ? QStringLiteral("Псалом %1") : QStringLiteral("Глава %1")).arg(chapter);
}

ExportText passage(const ConcordanceCorpus &corpus, const Reference &reference)
{
    ExportText out;
    const int book = reference.book;
    if (book < 1 || book > corpus.bookCount())
        return out;
    // The test against BookCount guards the index into BookTitles, because the corpus sets its own
    // number of books.
    out.title = reference.chapterFrom == 0 && book <= BookCount && !BookTitles[book - 1].isEmpty()
                    ? BookTitles[book - 1]
                    : FormatReference(reference);
    const bool headings = reference.chapterFrom == 0 || reference.chapterTo != reference.chapterFrom;
    int chapter = -1;
    const int count = corpus.verseCount(book);
    for (int i = 0; i < count; ++i) {
        const ConcordanceVerse v = corpus.verse(book, i);
        if (!inReference(reference, v.chapter, v.verse))
            continue;
        // Reached only for a verse that matches, so no heading stands without verses; the initial
        // -1 gives the first chapter its heading too.
        if (headings && v.chapter != chapter)
            out.parts.push_back({ExportPart::Heading, chapterHeading(book, v.chapter), book, v.chapter, 0});
        chapter = v.chapter;
        out.parts.push_back({ExportPart::Verse, corpus.verseText(book, i).toString(), book, v.chapter, v.verse});
    }
    return out;
}

ExportText selection(const ConcordanceCorpus &corpus, int book, int start, int end)
{
    ExportText out;
    if (book < 1 || book > corpus.bookCount() || end <= start)
        return out;
    out.title = FormatReference(ReferenceForSelection(book, start, end));
    const QStringView text = corpus.text(book);
    int chapter = -1;
    bool headings = false;
    // A negative result from verseAt() is raised to 0, so that the walk starts at the first verse.
    const int first = std::max(0, corpus.verseAt(book, start));
    for (int i = first; i < corpus.verseCount(book); ++i) {
        const ConcordanceVerse v = corpus.verse(book, i);
        // Both ends are half-open: a verse starting exactly at end, or ending exactly at start, is
        // not touched.
        if (v.start >= end)
            break;
        if (v.end <= start)
            continue;
        if (chapter != -1 && v.chapter != chapter)
            headings = true;
        chapter = v.chapter;
        // The verse's own text (after its number), cut to the selection.
        const int from = std::max(corpus.verseTextStart(book, i), start);
        const int to = std::min(v.end, end);
        if (to <= from)
            continue;
        const QString cut = text.sliced(from, to - from).trimmed().toString();
        if (!cut.isEmpty())
            out.parts.push_back({ExportPart::Verse, cut, book, v.chapter, v.verse});
    }
    // Whether the selection crosses chapters is known only after the walk, so headings are woven
    // in by a second pass that moves the parts into a new list.
    if (headings) {
        std::vector<ExportPart> withHeadings;
        int shown = -1;
        for (ExportPart &part : out.parts) {
            if (part.chapter != shown)
                withHeadings.push_back(
                    {ExportPart::Heading, chapterHeading(book, part.chapter), book, part.chapter, 0});
            shown = part.chapter;
            withHeadings.push_back(std::move(part));
        }
        out.parts = std::move(withHeadings);
    }
    return out;
}

ExportText results(const ConcordanceCorpus &corpus, const ConcordanceResult &result, const QString &query)
{
    ExportText out;
    out.title = query.isEmpty() ? QStringLiteral("Поиск по Библии") : QStringLiteral("Поиск по Библии: %1").arg(query);
    const std::vector<std::pair<int, int>> books = result.books();
    // The summary is written even when nothing was found; the counts per book need at least one
    // book.
    out.parts.push_back({ExportPart::Note, concordanceSummary(int(result.verses.size()), int(books.size()))});
    if (!books.empty()) {
        QStringList counts;
        for (const auto &[book, count] : books)
            counts << QStringLiteral("%1 — %2").arg(ShortName(book)).arg(count);
        out.parts.push_back({ExportPart::Note, counts.join(QStringLiteral("; "))});
    }
    out.parts.reserve(out.parts.size() + result.verses.size());
    for (const ConcordanceHit &hit : result.verses) {
        const ConcordanceVerse v = corpus.verse(hit.book, hit.verse);
        ExportPart part{ExportPart::Verse, corpus.verseText(hit.book, hit.verse).toString(), hit.book, v.chapter,
                        v.verse};
        // Neighbouring hits can come from different books, where a verse number alone would not
        // tell the place.
        part.withReference = true;
        out.parts.push_back(std::move(part));
    }
    return out;
}

ExportText marks(const ConcordanceCorpus &corpus, const QList<Mark> &marks, const QString &title)
{
    ExportText out;
    out.title = title;
    QList<Mark> ordered = marks;
    // Sorts a copy, leaving the caller's list as it was; marks that compare equal keep their given
    // order.
    std::stable_sort(ordered.begin(), ordered.end());
    QStringList missing;
    for (const Mark &mark : std::as_const(ordered)) {
        const Reference place{mark.book, mark.chapterFrom, mark.verseFrom, mark.chapterTo, mark.verseTo};
        // Stays empty for a book outside the catalogue. Such a mark is skipped without being
        // listed as missing, since there is no place to name.
        const QString where = mark.book >= 1 && mark.book <= BookCount ? FormatReference(place) : QString();
        if (mark.notFound || where.isEmpty() || mark.book > corpus.bookCount()) {
            if (!where.isEmpty())
                missing << QStringLiteral("%1 (%2)").arg(where, markKindName(mark.kind));
            continue;
        }
        // The mark's verses: from the first verse at or after its start to its end.
        const int count = corpus.verseCount(mark.book);
        const auto key = [](int chapter, int verse) { return qint64(chapter) * 100000 + verse; };
        int lo = 0, hi = count;
        // Binary search for the first verse not before the mark's start, which relies on the
        // verses ascending by chapter and verse. If 3:16 (300016) is absent, it lands on the next
        // verse present.
        while (lo < hi) {
            const int mid = (lo + hi) / 2;
            const ConcordanceVerse v = corpus.verse(mark.book, mid);
            if (key(v.chapter, v.verse) < key(mark.chapterFrom, mark.verseFrom))
                lo = mid + 1;
            else
                hi = mid;
        }
        std::vector<ExportPart> verses;
        for (int i = lo; i < count; ++i) {
            const ConcordanceVerse v = corpus.verse(mark.book, i);
            if (key(v.chapter, v.verse) > key(mark.chapterTo, mark.verseTo))
                break;
            verses.push_back(
                {ExportPart::Verse, corpus.verseText(mark.book, i).toString(), mark.book, v.chapter, v.verse});
        }
        // The verses are collected before the heading is written, so a mark without any goes to
        // the missing list and leaves no bare heading.
        if (verses.empty()) {
            missing << QStringLiteral("%1 (%2)").arg(where, markKindName(mark.kind));
            continue;
        }
        out.parts.push_back({ExportPart::Heading, QStringLiteral("%1 — %2").arg(where, markKindName(mark.kind)),
                             mark.book, mark.chapterFrom, 0});
        for (ExportPart &verse : verses)
            out.parts.push_back(std::move(verse));
        // A note's text follows its verses, one part per line, with blank lines dropped.
        if (mark.kind == MarkKind::Note)
            for (const QString &line : mark.note.split(u'\n'))
                if (!line.trimmed().isEmpty())
                    out.parts.push_back({ExportPart::Note, line.trimmed(), mark.book, mark.chapterFrom, 0});
    }
    // Marks not found share one closing note, in sorted order.
    if (!missing.isEmpty())
        out.parts.push_back({ExportPart::Note, QStringLiteral("Не найдено в тексте: %1").arg(missing.join(u"; "))});
    return out;
}

void addSlavonic(ExportText &text)
{
    for (ExportPart &part : text.parts) {
        if (part.kind != ExportPart::Verse || part.book < 1 || part.book > BookCount)
            continue;
        const SlavonicText &slavonic = SlavonicText::forBook(part.book);
        if (!slavonic.hasText())
            continue;
        // Looked up by chapter and verse, not by index, because a verse's index in one text need
        // not be its index in the other.
        part.parallel = slavonic.verseText(slavonic.map().find(part.chapter, part.verse)).trimmed().toString();
    }
}

}  // namespace Export
