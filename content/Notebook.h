// Notebook: the reader's marks (bookmarks, colours, notes), the place and a few settings,
// and the text form they are kept in, a ".tarvel" file. Marks are addressed by book,
// chapter, verse and offsets inside the verse, never by screen or document positions, and
// carry the first words of their verse, so that a text numbered otherwise is caught.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <utility>

class VerseMap;

enum class MarkKind { Bookmark, Yellow, Green, Blue, Pink, Lilac, Note };

// The kind's name as the file and the window write it: "закладка", "жёлтый", …, "заметка".
QString markKindName(MarkKind kind);
bool isColour(MarkKind kind);

struct Mark
{
    int book = 0;
    int chapterFrom = 0, verseFrom = 0;
    int chapterTo = 0, verseTo = 0;
    // Characters from the first verse's start (its raised number) and from the last verse's
    // start; offsetTo < 0: to the end of the last verse. Whole verses are 0 and -1.
    int offsetFrom = 0;
    int offsetTo = -1;
    MarkKind kind = MarkKind::Bookmark;
    QDateTime made;
    QDateTime changed;
    QString firstWords;  // of the first verse, as the file was written
    QString note;        // a note's text, several lines
    QStringList extra;   // fields a later version wrote after the note, kept as they are
    // Not written: the verse's first words differ from the text's, or the text has no such
    // verse; the mark is kept as it is but not drawn.
    bool notFound = false;
    // The mark's line as the file writes it, made on the first write; whoever changes a
    // mark in place clears it.
    mutable QByteArray fileLine;

    bool wholeVerses() const { return offsetFrom == 0 && offsetTo < 0; }
    // Same place, kind and text: the same mark, whatever its dates.
    bool sameAs(const Mark &other) const;
    // The file's order: book, place, kind.
    bool operator<(const Mark &other) const;

    // All but the line kept for writing.
    friend bool operator==(const Mark &, const Mark &);
};

// Where the reader was: a verse at the top of the view and the text size.
struct NotebookPlace
{
    int book = 0;  // 0: none written
    int chapter = 0, verse = 0;
    int zoom = 100;

    friend bool operator==(const NotebookPlace &, const NotebookPlace &) = default;
};

// What reading a file gave: the notebook, and for a damaged or foreign file the first bad
// line and what is wrong with it (the lines that could be read are in the notebook).
struct NotebookRead;

class Notebook
{
public:
    static constexpr int FormatVersion = 1;
    // The first line of every notebook, followed by the format's version.
    static QString header(int version = FormatVersion);
    // The version the file was written in; a later one's is written back as that version.
    int formatVersion = FormatVersion;

    QList<Mark> marks;
    NotebookPlace place;
    // "key=value" settings of other parts of the program, in their order.
    QList<std::pair<QString, QString>> settings;
    // Lines this version does not know, kept as they are and written back unchanged.
    QStringList unknownLines;

    QString setting(const QString &key) const;
    void setSetting(const QString &key, const QString &value);

    static NotebookRead parse(QByteArrayView bytes);
    QByteArray serialize() const;
    // The line of one mark, line end included.
    static QByteArray markLine(const Mark &mark);

    // Takes in what another version of the file holds that this one lacks: its marks (a
    // mark changed in both is kept in its later form; two notes that differ are both
    // kept), settings and unknown lines this one lacks. Returns the number of marks added.
    int mergeFrom(const Notebook &other);

    friend bool operator==(const Notebook &, const Notebook &) = default;
};

struct NotebookRead
{
    Notebook notebook;
    int badLine = 0;       // 1-based; 0 when the whole file was read
    QString error;         // what is wrong with that line, in Russian
    bool foreign = false;  // not a notebook at all (no header)

    bool ok() const { return badLine == 0; }
    // "Строка 3: …" for the messages.
    QString message() const;
};

// Escapes of a note or first words in the file: backslash, tab, line feed, carriage return.
QString escapeNotebookText(QStringView text);
// False on an unknown escape or a lone backslash at the end.
bool unescapeNotebookText(QStringView text, QString &out);

// The reference of a mark as the file writes it: the short name, chapter:verse, a range with
// an en dash ("Ин 3:16", "Быт 1:1–5", "Быт 1:31–2:3"); every book's chapters by number.
QString markFileReference(const Mark &mark);

// --- Marks against the text, through a book's verse map -----------------------------------

// The first words of a verse's text (after its number), as marks carry them; empty when
// the book has no such verse.
QString verseFirstWords(QStringView bookText, const VerseMap &map, int chapter, int verse);
QString verseFirstWords(int book, int chapter, int verse);  // of the program's books
// Whether `words` are the verse's first words, however spaced: verseFirstWords() and
// `words`, both simplified, are equal and not empty. Nothing is made for it.
bool verseHasFirstWords(QStringView bookText, const VerseMap &map, int chapter, int verse, QStringView words);
bool verseHasFirstWords(int book, int chapter, int verse, QStringView words);

// The text positions [start, end) of a mark in its book; false when the book has no such
// verses.
bool markPositions(const Mark &mark, const VerseMap &map, int &start, int &end);

// The verse and offset of a text position: the verse whose span holds it (or that it
// stands before), the offset clamped into the verse. False for an empty map.
bool anchorAt(const VerseMap &map, int position, int &chapter, int &verse, int &offset);
