// The renumbering rules read and checked (Renumbering.h).
#include "Renumbering.h"

#include "BookNames.h"
#include "Catalogue.h"

#include <QRegularExpression>

#include <map>
#include <stdexcept>

namespace {

// Throws for any malformed rule, so parsing stops at the first one. The attribute tells the
// compiler that the code after a call is not reached, which lets callers go on as if the checked
// condition held.
[[noreturn]] void fail(int line, const QString &what)
{
    throw std::runtime_error(QStringLiteral("line %1: %2").arg(line).arg(what).toStdString());
}

// A place of a rule: chapters c1..c2, or verses v1..v2 of chapter c1 (v1 == 0: chapters).
struct Place
{
    // Tells a side with only a book name from one that also names chapters or verses.
    bool given = false;
    int c1 = 0, c2 = 0, v1 = 0, v2 = 0;
};

// False means that the text is no place, or that it has the form but its numbers are out of order
// or the chapter is 0. In the second case place is already partly filled, so the caller must not
// use it.
bool parsePlace(QStringView text, Place &place)
{
    // Groups 2 and 3 are alternatives: "7-9" sets chapters 7 to 9, "7:3-5" sets verses 3 to 5 of
    // chapter 7. A range of verses across chapters, such as "7:3-8:2", does not match.
    static const QRegularExpression form(QStringLiteral("^(\\d+)(?:-(\\d+)|:(\\d+)(?:-(\\d+))?)?$"));
    const QRegularExpressionMatch m = form.match(text.toString());
    if (!m.hasMatch())
        return false;
    place.given = true;
    place.c1 = m.captured(1).toInt();
    place.c2 = m.hasCaptured(2) ? m.captured(2).toInt() : place.c1;
    if (m.hasCaptured(3)) {
        place.v1 = m.captured(3).toInt();
        place.v2 = m.hasCaptured(4) ? m.captured(4).toInt() : place.v1;
    }
    return place.c1 > 0 && place.c2 >= place.c1 && place.v2 >= place.v1;
}

// "Name [place]": the name may hold blanks ("1 Цар"), the place is the last word.
void splitNamePlace(QStringView side, int line, QString &name, Place &place)
{
    // Dropping empty parts makes a blank side an empty list, which is refused before last() is
    // called on it.
    QStringList words = side.toString().split(u' ', Qt::SkipEmptyParts);
    if (words.isEmpty())
        fail(line, QStringLiteral("a side without a book"));
    // A lone word is always the name. With more words the last is tried as a place: "1 Цар 5"
    // gives "1 Цар" and chapter 5, while in "1 Цар" the last word is no place and stays in the
    // name. A last word that starts with a digit but is refused, such as "5-3", is an error and
    // not part of the name.
    if (words.size() > 1 && parsePlace(words.last(), place))
        words.removeLast();
    else if (words.size() > 1 && words.last().front().isDigit())
        fail(line, QStringLiteral("'%1' is no chapter or verse").arg(words.last()));
    name = words.join(u' ');
}

// Compares the short names exactly, case included. Book numbers start at 1, which leaves 0 free to
// mean "not found".
int synodalBook(const QString &shortName)
{
    for (int b = 1; b <= BookCount; ++b) {
        if (ShortName(b) == shortName)
            return b;
    }
    return 0;
}

}  // namespace

// Returns 0 for an unknown book and for a chapter outside it; check relies on this to tell that a
// chapter does not exist.
int KjvCounts::count(QStringView book, int chapter) const
{
    const auto it = verses.constFind(book.toString());
    if (it == verses.constEnd() || chapter < 1 || chapter > int(it->size()))
        return 0;
    return (*it)[std::size_t(chapter - 1)];
}

int KjvCounts::total() const
{
    int n = 0;
    for (const auto &chapters : verses) {
        for (const int v : chapters)
            n += v;
    }
    return n;
}

// Reads one chapter per row and throws at the first bad one. Blank rows are skipped but still
// counted, so the line number in the message matches the file.
KjvCounts KjvCounts::parse(const QByteArray &tsv)
{
    KjvCounts counts;
    int number = 0;
    for (const QByteArray &raw : tsv.split('\n')) {
        ++number;
        const QByteArray line = raw.trimmed();
        if (line.isEmpty())
            continue;
        const QList<QByteArray> cells = line.split('\t');
        bool chapterOk = false, versesOk = false;
        const int chapter = cells.size() == 3 ? cells[1].toInt(&chapterOk) : 0;
        const int verses = cells.size() == 3 ? cells[2].toInt(&versesOk) : 0;
        const QString book = cells.size() == 3 ? QString::fromLatin1(cells[0]) : QString();
        // Creates an empty list at a book's first row. The list's length is thus the number of
        // chapters read so far, and the next row must carry that number plus one: after chapters 1
        // and 2 only 3 is accepted, so gaps, repeats and a start above 1 are refused.
        std::vector<int> &chapters = counts.verses[book];
        if (!chapterOk || !versesOk || verses < 1 || chapter != int(chapters.size()) + 1)
            throw std::runtime_error(
                QStringLiteral("kjv-verse-counts.tsv, line %1: not \"Book<TAB>Chapter<TAB>Verses\" "
                               "with the chapters in order")
                    .arg(number)
                    .toStdString());
        // Must come before push_back, since the empty list is what marks the book's first row.
        // This enters each book once, in file order.
        if (chapters.empty())
            counts.books << book;
        chapters.push_back(verses);
    }
    return counts;
}

// Handles two kinds of line: a bare "book = book" line, which must come first for its book, and
// the chapter or verse rules that follow it. Overlaps and verses that do not exist are left to
// check, which has the counts.
Renumbering Renumbering::parse(const QString &rules)
{
    Renumbering r;
    int line = 0;
    for (QString text : rules.split(u'\n')) {
        ++line;
        const qsizetype hash = text.indexOf(u'#');
        if (hash >= 0)
            text.truncate(hash);
        // Collapses tabs and repeated blanks into single spaces, which the test for "extra " below
        // depends on.
        text = text.simplified();
        if (text.isEmpty())
            continue;
        bool extra = false;
        if (text.startsWith(u"extra ")) {
            extra = true;
            text = text.mid(6);
        }
        const qsizetype eq = text.indexOf(u'=');
        if (eq < 0 || text.indexOf(u'=', eq + 1) >= 0)
            fail(line, QStringLiteral("not of the form \"King James = this text\""));
        QString kjvName, synName;
        Place left, right;
        splitNamePlace(QStringView(text).first(eq).trimmed(), line, kjvName, left);
        splitNamePlace(QStringView(text).sliced(eq + 1).trimmed(), line, synName, right);
        // Words that are no place stay in the name, so a blank here also catches a mistyped place
        // on the King James side.
        if (kjvName.contains(u' '))
            fail(line, QStringLiteral("'%1' is no King James book name").arg(kjvName));
        const int synodal = synodalBook(synName);
        if (synodal == 0)
            fail(line, QStringLiteral("'%1' is no short name of a book of this text").arg(synName));

        if (!left.given) {
            if (right.given || extra)
                fail(line, QStringLiteral("a book's line names no chapter or verse"));
            if (r.m_books.contains(kjvName))
                fail(line, QStringLiteral("the book %1 is named twice").arg(kjvName));
            r.m_books.insert(kjvName, synodal);
            r.m_kjvOrder << kjvName;
            r.m_rules[kjvName].synodal = synodal;
            continue;
        }
        if (!r.m_books.contains(kjvName))
            fail(line, QStringLiteral("the book %1 has no line of its own before its rules").arg(kjvName));
        // A rule repeats the book on both sides, and the pair must agree with the book's own line.
        if (r.m_books.value(kjvName) != synodal)
            fail(line, QStringLiteral("%1 is not %2").arg(kjvName, synName));
        Book &book = r.m_rules[kjvName];
        const bool leftVerses = left.v1 > 0, rightVerses = right.v1 > 0;
        if (!right.given || leftVerses != rightVerses)
            fail(line, QStringLiteral("chapters go to chapters, verses to verses"));
        if (!leftVerses) {
            // Chapters are paired one to one, so 10-12 = 9-11 passes and 10-12 = 9-10 does not.
            // This is why the rule need store only the first target chapter.
            if (extra || left.c2 - left.c1 != right.c2 - right.c1)
                fail(line, QStringLiteral("chapter ranges of unequal length"));
            book.chapters.push_back({left.c1, left.c2, right.c1, line});
            continue;
        }
        if (left.c2 != left.c1 || right.c2 != right.c1)
            fail(line, QStringLiteral("a verse rule names one chapter on each side"));
        const int n = left.v2 - left.v1 + 1, m = right.v2 - right.v1 + 1;
        // Allows three shapes: equal lengths (verse to verse), many to one (a join) and one to
        // many (a split). 2 to 3 is refused because nothing says which verse goes where.
        if (n != m && n != 1 && m != 1)
            fail(line, QStringLiteral("%1 verses cannot become %2: give as many, or one on a side").arg(n).arg(m));
        book.verses.push_back({left.c1, left.v1, left.v2, right.c1, right.v1, right.v2, extra, line, text});
    }
    return r;
}

// Verse rules come before chapter rules, and a verse that no rule covers keeps its numbers. The
// result is not checked against the verses that exist; only an unknown book gives an empty result.
SynodalVerses Renumbering::map(QStringView kjvBook, int chapter, int verse) const
{
    const auto it = m_rules.constFind(kjvBook.toString());
    if (it == m_rules.constEnd() || it->synodal == 0)
        return {};
    for (const VerseRule &rule : it->verses) {
        if (rule.chapter != chapter || verse < rule.from || verse > rule.to)
            continue;
        const int n = rule.to - rule.from + 1, m = rule.synTo - rule.synFrom + 1;
        // Shifts by the verse's offset in the rule: with 3:1-5 = 4:2-6, verse 3 becomes 2 + 3 - 1
        // = 4. One verse to one verse is also handled here, so below m == 1 means a join.
        if (n == m)
            return {it->synodal, rule.synChapter, rule.synFrom + verse - rule.from, rule.synFrom + verse - rule.from};
        if (m == 1)
            return {it->synodal, rule.synChapter, rule.synFrom, rule.synFrom};
        // What is left is a split: the single verse becomes the whole target range.
        return {it->synodal, rule.synChapter, rule.synFrom, rule.synTo};
    }
    for (const ChapterRule &rule : it->chapters) {
        if (chapter >= rule.from && chapter <= rule.to)
            return {it->synodal, rule.synFrom + chapter - rule.from, verse, verse};
    }
    return {it->synodal, chapter, verse, verse};
}

// Collects the errors instead of throwing, so that one run reports them all. It first tests the
// rules themselves, then sends every counted King James verse of each named book through map.
Renumbering::Check Renumbering::check(const KjvCounts &counts, const std::function<int(int, int)> &verseCount) const
{
    Check result;
    for (const QString &name : counts.books) {
        if (!m_books.contains(name))
            result.errors << QStringLiteral("no rule names the King James book %1").arg(name);
    }
    // Which rule a verse of this text was reached from, and from which King James verse.
    struct Reached
    {
        int line;
        QString kjv;
    };
    // Keyed by book, chapter and verse of this text; holds the first King James verse to arrive
    // there.
    std::map<std::tuple<int, int, int>, Reached> reached;
    const auto reach = [&](const QString &kjv, int ruleLine, const SynodalVerses &to) {
        for (int v = to.verseFrom; v <= to.verseTo; ++v) {
            const auto key = std::make_tuple(to.book, to.chapter, v);
            const auto found = reached.find(key);
            if (found == reached.end()) {
                reached.emplace(key, Reached{ruleLine, kjv});
            } else if (ruleLine == 0 || found->second.line != ruleLine) {
                result.errors << QStringLiteral("%1 and %2 both become %3 %4:%5")
                                     .arg(found->second.kjv, kjv, ShortName(to.book))
                                     .arg(to.chapter)
                                     .arg(v);
            }
        }
    };
    // The rule that maps a verse, for telling a join's verses from a clash (0: none).
    const auto ruleLine = [&](const Book &book, int chapter, int verse) {
        // Takes the first matching rule, as map does, so both speak of the same rule.
        for (const VerseRule &rule : book.verses) {
            if (rule.chapter == chapter && verse >= rule.from && verse <= rule.to) {
                const bool join = rule.to > rule.from && rule.synTo == rule.synFrom;
                return join ? rule.line : 0;
            }
        }
        return 0;
    };

    for (const QString &name : m_kjvOrder) {
        // On a const container operator[] returns a copy, which this reference keeps alive for the
        // loop body.
        const Book &book = m_rules[name];
        for (const VerseRule &rule : book.verses) {
            const int count = counts.count(name, rule.chapter);
            if (!rule.extra && (count == 0 || rule.to > count))
                result.errors << QStringLiteral("line %1: %2 %3:%4 is no verse of the King James numbering")
                                     .arg(rule.line)
                                     .arg(name)
                                     .arg(rule.chapter)
                                     .arg(rule.to);
            // An extra rule must start after the chapter's last King James verse: with 20 verses
            // counted, from 21 on.
            if (rule.extra && rule.from <= count)
                result.errors << QStringLiteral("line %1: an extra verse the King James numbering has").arg(rule.line);
            const int n = rule.to - rule.from + 1, m = rule.synTo - rule.synFrom + 1;
            if (n > 1 && m == 1)
                result.joins << rule.text;
            else if (n == 1 && m > 1)
                result.splits << rule.text;
            // Two ranges overlap when each starts no later than the other ends, as 1-3 and 3-5 do.
            // Comparing the line numbers reports each pair once.
            for (const VerseRule &other : book.verses) {
                if (&other != &rule && other.chapter == rule.chapter && other.from <= rule.to && rule.from <= other.to
                    && other.line > rule.line)
                    result.errors
                        << QStringLiteral("lines %1 and %2 cover the same verses").arg(rule.line).arg(other.line);
            }
            // The walk over the counted verses below does not meet extra verses, so their targets
            // are tested here.
            if (rule.extra) {
                for (int v = rule.from; v <= rule.to; ++v) {
                    const SynodalVerses to = map(name, rule.chapter, v);
                    if (to.verseTo > verseCount(to.book, to.chapter))
                        result.errors << QStringLiteral("line %1: %2 %3:%4 has no verse here")
                                             .arg(rule.line)
                                             .arg(name)
                                             .arg(rule.chapter)
                                             .arg(v);
                }
            }
        }
        for (const ChapterRule &rule : book.chapters) {
            // Testing the last chapter is enough, because KjvCounts::parse admits no gaps before
            // it.
            if (counts.count(name, rule.to) == 0)
                result.errors << QStringLiteral("line %1: %2 has no chapter %3").arg(rule.line).arg(name).arg(rule.to);
            for (const ChapterRule &other : book.chapters) {
                if (&other != &rule && other.from <= rule.to && rule.from <= other.to && other.line > rule.line)
                    result.errors
                        << QStringLiteral("lines %1 and %2 cover the same chapters").arg(rule.line).arg(other.line);
            }
        }
        const auto chapters = counts.verses.constFind(name);
        if (chapters == counts.verses.constEnd())
            continue;
        for (int c = 1; c <= int(chapters->size()); ++c) {
            for (int v = 1; v <= (*chapters)[std::size_t(c - 1)]; ++v) {
                ++result.verses;
                const QString kjv = QStringLiteral("%1 %2:%3").arg(name).arg(c).arg(v);
                const SynodalVerses to = map(name, c, v);
                if (to.book == 0 || to.verseFrom < 1 || to.verseTo > verseCount(to.book, to.chapter)) {
                    result.errors << QStringLiteral("%1 becomes %2 %3:%4, which this text has not")
                                         .arg(kjv, ShortName(to.book))
                                         .arg(to.chapter)
                                         .arg(to.verseTo);
                    // Keeps a target that does not exist out of reached, so it is not reported a
                    // second time as a clash.
                    continue;
                }
                reach(kjv, ruleLine(book, c, v), to);
            }
        }
    }
    return result;
}
