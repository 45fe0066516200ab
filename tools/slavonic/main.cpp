// tarvel-slavonic: turns the export of the Church Slavonic Elizabeth Bible (one entry per
// verse, "$$$Book C:V" and the verse's text with its markup) into one stored text per book
// of the catalogue (SlavonicText): the edition's English book names mapped to the books,
// the Prayer of Manasses made chapter 37 of 2 Paralipomenon as the Synodal text has it,
// titles kept as title paragraphs, <hi> as raised ("super") or italic text, other markup
// dropped, and each book's verse map.
// Usage: tarvel-slavonic --source FILE --out DIR NAME...
#include "SameBytes.h"
#include "SlavonicText.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>

#include <cstdio>
#include <map>
#include <stdexcept>

namespace {

[[noreturn]] void fail(int line, const QString &what)
{
    throw std::runtime_error(QStringLiteral("line %1: %2").arg(line).arg(what).toStdString());
}

// A paragraph of an entry: a title or text, with its raised and italic stretches.
struct Piece
{
    bool title = false;
    QString text;
    QList<SlavonicText::Mark> marks;  // relative to the piece
};

// One entry's markup: the text outside titles (the verse, or a preface's paragraphs), and
// the titles, in order. Blanks run together; unknown elements are dropped with their tags.
struct Parsed
{
    std::vector<Piece> pieces;
};

QString unescape(QStringView text)
{
    QString out = text.toString();
    out.replace(u"&lt;"_qs, u"<"_qs).replace(u"&gt;"_qs, u">"_qs).replace(u"&quot;"_qs, u"\""_qs);
    out.replace(u"&apos;"_qs, u"'"_qs).replace(u"&amp;"_qs, u"&"_qs);
    return out;
}

Parsed parse(const QString &markup, int line)
{
    Parsed parsed;
    Piece current;
    bool inTitle = false;
    int markStart = -1;
    int markKind = 0;
    const auto addText = [&](QStringView text) {
        for (QChar c : text) {
            if (c.isSpace()) {
                if (!current.text.isEmpty() && !current.text.back().isSpace())
                    current.text += u' ';
            } else {
                current.text += c;
            }
        }
    };
    const auto close = [&] {
        while (!current.text.isEmpty() && current.text.back().isSpace())
            current.text.chop(1);
        for (SlavonicText::Mark &mark : current.marks)
            mark.end = std::min(mark.end, int(current.text.size()));
        if (!current.text.isEmpty())
            parsed.pieces.push_back(current);
        current = Piece();
        markStart = -1;
    };
    qsizetype i = 0;
    while (i < markup.size()) {
        const qsizetype open = markup.indexOf(u'<', i);
        addText(unescape(QStringView(markup).sliced(i, (open < 0 ? markup.size() : open) - i)));
        if (open < 0)
            break;
        const qsizetype end = markup.indexOf(u'>', open);
        if (end < 0)
            fail(line, QStringLiteral("an unclosed tag"));
        const QStringView tag = QStringView(markup).sliced(open + 1, end - open - 1).trimmed();
        i = end + 1;
        const bool closing = tag.startsWith(u'/');
        const QStringView name = (closing ? tag.sliced(1) : tag).split(u' ').front();
        if (name == u"title") {
            if (tag.endsWith(u'/'))
                continue;
            if (!closing && !inTitle) {
                close();
                inTitle = true;
                current.title = true;
            } else if (closing && inTitle) {
                close();
                inTitle = false;
            }
        } else if (name == u"div" && tag.contains(u"type=\"paragraph\"")) {
            close();
            current.title = inTitle;
        } else if (name == u"hi") {
            if (!closing && !tag.endsWith(u'/')) {
                if (!current.text.isEmpty() && !current.text.back().isSpace() && tag.contains(u"super"))
                    current.text += u' ';
                markStart = int(current.text.size());
                markKind = tag.contains(u"type=\"super\"") ? SlavonicText::Mark::Raised : SlavonicText::Mark::Italic;
            } else if (closing && markStart >= 0) {
                int markEnd = int(current.text.size());
                while (markEnd > markStart && current.text[markEnd - 1].isSpace())
                    --markEnd;
                if (markEnd > markStart)
                    current.marks.append({markKind, markStart, markEnd});
                markStart = -1;
            }
        }
    }
    close();
    return parsed;
}

// What the tool builds of one book, entry by entry.
struct Book
{
    QString text;
    QList<SlavonicText::Mark> marks;
    std::vector<int> chapterStarts;
    std::vector<int> chapterFirst;
    std::vector<VerseSpan> verses;
    std::vector<Piece> pending;  // titles and prefaces that open the next verse
    int chapter = 0;
    int chapterOffset = 0;  // added to the chapters of a book that goes on another one
    int lastVerse = 0;

    int addPiece(const Piece &piece)
    {
        if (!text.isEmpty())
            text += QChar::ParagraphSeparator;
        const int start = int(text.size());
        text += piece.text;
        if (piece.title)
            marks.append({SlavonicText::Mark::Title, start, int(text.size())});
        for (const SlavonicText::Mark &mark : piece.marks)
            marks.append({mark.kind, start + mark.start, start + mark.end});
        return start;
    }
};

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    QString source, out;
    QStringList names;
    for (qsizetype i = 1; i < args.size(); ++i) {
        if (args[i] == u"--source" && i + 1 < args.size())
            source = args[++i];
        else if (args[i] == u"--out" && i + 1 < args.size())
            out = args[++i];
        else
            names << args[i];
    }
    if (source.isEmpty() || out.isEmpty() || names.isEmpty()) {
        std::fprintf(stderr, "usage: tarvel-slavonic --source FILE --out DIR NAME...\n");
        return 2;
    }
    QFile file(source);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "tarvel-slavonic: cannot read %s\n", qPrintable(source));
        return 1;
    }

    std::map<QString, Book> books;
    try {
        const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
        static const QRegularExpression keyPattern(QStringLiteral("^\\$\\$\\$(.+) (\\d+):(\\d+)$"));
        qsizetype i = 0;
        while (i < lines.size()) {
            const QString key = lines[i].trimmed();
            const int keyLine = int(i) + 1;
            QString markup;
            for (++i; i < lines.size() && !lines[i].startsWith(u"$$$"); ++i)
                markup += lines[i] + u' ';
            if (!key.startsWith(u"$$$"))
                continue;
            const QRegularExpressionMatch match = keyPattern.match(key);
            if (!match.hasMatch())
                continue;  // the module's and the testaments' headings
            const QString name = match.captured(1);
            const QString code = SlavonicText::codeOfEditionBook(name);
            if (code.isEmpty())
                fail(keyLine, QStringLiteral("a book the catalogue does not know: \"%1\"").arg(name));
            Book &book = books[code.toUpper()];
            const int verse = match.captured(3).toInt();
            int chapter = match.captured(2).toInt();
            if (chapter == 0 && verse == 0 && name == u"Prayer of Manasses")
                book.chapterOffset = book.chapter;
            if (chapter > 0)
                chapter += book.chapterOffset;
            const Parsed parsed = parse(markup, keyLine);
            if (verse == 0) {
                book.pending.insert(book.pending.end(), parsed.pieces.begin(), parsed.pieces.end());
                continue;
            }
            if (chapter != book.chapter) {
                if (chapter != book.chapter + 1 || verse != 1)
                    fail(keyLine, QStringLiteral("%1 %2:%3 follows chapter %4")
                                      .arg(name)
                                      .arg(chapter)
                                      .arg(verse)
                                      .arg(book.chapter));
                book.chapter = chapter;
                book.lastVerse = 0;
                book.chapterStarts.push_back(int(book.text.size()) + (book.text.isEmpty() ? 0 : 1));
                book.chapterFirst.push_back(int(book.verses.size()));
            } else if (verse != book.lastVerse + 1) {
                fail(keyLine,
                     QStringLiteral("%1 %2:%3 follows verse %4").arg(name).arg(chapter).arg(verse).arg(book.lastVerse));
            }
            for (const Piece &piece : book.pending)
                book.addPiece(piece);
            book.pending.clear();
            // The verse's text is what stands outside titles; a title inside a verse's entry
            // (the Psalter's last psalm's) opens the verse after it.
            Piece text;
            for (const Piece &piece : parsed.pieces) {
                if (piece.title) {
                    book.pending.push_back(piece);
                    continue;
                }
                if (!text.text.isEmpty())
                    text.text += u' ';
                for (const SlavonicText::Mark &mark : piece.marks)
                    text.marks.append(
                        {mark.kind, mark.start + int(text.text.size()), mark.end + int(text.text.size())});
                text.text += piece.text;
            }
            const int start = book.addPiece(text);
            book.verses.push_back({chapter, verse, start, int(book.text.size())});
            book.lastVerse = verse;
        }
    } catch (const std::exception &error) {
        std::fprintf(stderr, "tarvel-slavonic: %s: %s\n", qPrintable(source), error.what());
        return 1;
    }

    if (!QDir().mkpath(out)) {
        std::fprintf(stderr, "tarvel-slavonic: cannot create %s\n", qPrintable(out));
        return 1;
    }
    for (const QString &name : names) {
        Book &book = books[name];
        for (const Piece &piece : book.pending)
            book.addPiece(piece);
        const QByteArray stored = SlavonicText::store(book.text, book.marks, book.chapterStarts, book.chapterFirst,
                                                      book.verses);
        // Left untouched when it holds these bytes already: nothing after it has to be redone.
        if (holdsBytes(out + u'/' + name, stored))
            continue;
        QSaveFile file(out + u'/' + name);
        if (!file.open(QIODevice::WriteOnly) || file.write(stored) != stored.size() || !file.commit()) {
            std::fprintf(stderr, "tarvel-slavonic: cannot write %s\n", qPrintable(file.fileName()));
            return 1;
        }
    }
    return 0;
}
