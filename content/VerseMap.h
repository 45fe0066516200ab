// VerseMap: where every numbered verse of a book stands in the text view. The build makes
// the map of each book from the same stored document and the same reader as the view's
// text (tarvel-booktext) and embeds it beside the plain texts; the program reads it in place.
#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <vector>

class QTextDocument;

// One numbered verse. start and end are text positions of the view (the positions of the
// plain texts in BookTexts, the view's cursor positions): start is the first character of
// the verse's raised number, end lies just after the last character of its text (before
// the blank, line break or paragraph end that follows it).
struct VerseSpan
{
    int chapter;
    int verse;
    int start;
    int end;
};

class VerseMap
{
public:
    // The map of book n (1..77), read in place from the program's resources (or, where the
    // build stored none, made from the book's document by the reader). Kept for the run.
    // Throws as a load does (ResourceNotFound, StreamLoadError).
    static const VerseMap &forBook(int book);

    // The verses in text order: chapter by chapter, verse 1 up without gaps.
    int size() const { return m_verseCount; }
    VerseSpan at(int i) const;

    // The index of verse chapter:verse, or -1 when the book has no such verse.
    int find(int chapter, int verse) const;

    // Chapters are numbered 1 up without gaps. A chapter that the document shows without a
    // heading, after a restart of the verse numbers, is the next chapter: Psalm 151 after
    // Psalm 150, and the Prayer of Manasseh, chapter 37 of 2 Paralipomenon.
    int chapterCount() const { return m_chapterCount; }
    // The verses of a chapter, 0 for a chapter the book does not have.
    int verseCount(int chapter) const;
    // Where a chapter begins: its heading's number (or "Псалом N"), or for a chapter without
    // a heading its first unnumbered line or verse; -1 for a chapter the book does not have.
    int chapterStart(int chapter) const;

    // The verse a text position belongs to: the verse whose span holds it; a position between
    // two verses of a chapter belongs to the verse before it, and one in what opens a chapter
    // (its heading, a psalm's title, the lines before a chapter without a heading) or in what
    // stands before the first chapter (a prologue, Esther's passage) to the verse it stands
    // before. -1 only for a negative position or an empty map.
    int indexAt(int position) const;

    // The stored form of the map of a document that the reader made from a book document:
    // what the build embeds. Throws std::runtime_error (a message naming the place) when the
    // document's chapters or verses do not follow one another.
    static QByteArray build(const QTextDocument &document);

    // The stored form of a map given whole: each chapter's start and the index of its first
    // verse (in order, each chapter holding at least one verse), and the verses in text
    // order. What build() stores; the Church Slavonic text's maps are made with it.
    static QByteArray store(const std::vector<int> &chapterStarts, std::vector<int> chapterFirst,
                            const std::vector<VerseSpan> &verses);

    // A map over a stored form, read in place wherever the bytes lie; they must stay valid.
    // An empty map when they are no map.
    static VerseMap fromStored(QByteArrayView stored);

    // The map of a document made now (build()), holding its stored form itself: what a book
    // whose build stored no map uses. Throws as build() does.
    static VerseMap made(const QTextDocument &document);

    VerseMap() = default;

    // True when the map is read in place from the program's resources.
    bool isStored() const { return m_owned.isNull() && m_verseCount > 0; }

private:
    // The stored ints need not be aligned (resource data is not): each is copied out.
    int intAt(qsizetype index) const;

    QByteArray m_owned;             // set when the map was made at run time
    const char *m_data = nullptr;   // the stored form
    qsizetype m_chapterStarts = 0;  // int indexes into it
    qsizetype m_chapterFirst = 0;   // index of each chapter's first verse, and the count at the end
    qsizetype m_verses = 0;
    int m_chapterCount = 0;
    int m_verseCount = 0;
};
