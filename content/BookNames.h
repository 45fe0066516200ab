// BookNames: the names by which readers write the books, from the table of the books
// (books.txt): each book's short name, which is also how the program writes a reference,
// its other names, and the names made from its title.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

// The short name of book n (1..77): "Быт", "1 Цар", "Откр".
QString ShortName(int book);

// The title of book n as the catalogue has it, without the mark " *" of the non-canonical
// books; valid from program start (BookTitles is filled by the main window).
QString PlainTitle(int book);

// What a typed name names.
struct BookNameMatch
{
    int book = 0;      // 1..77, or 0 when the name names no book or more than one
    int chapter = 0;   // for a name of one chapter alone (the Prayer of Manasseh), that chapter
    QList<int> books;  // when the name is ambiguous, the books it could name, in catalogue order
};

// The book a typed name names. Case does not matter, "ё" is "е", dots, commas and brackets
// are blanks, the blank after a leading digit may be missing, and a leading ordinal may be a
// Roman numeral, a word or "1-е", "2-я"... A short name wins over every other name, a whole
// name over a prefix; a prefix (of each word, for a name of several) names a book when it
// names only one.
BookNameMatch FindBookByName(QStringView typed);

// Up to count books whose names come nearest to a typed name that names none, nearest first.
QList<int> NearestBooks(QStringView typed, int count);

// Whether a typed word is one a reference may carry beside a book's name without naming
// anything itself: "книга", "пророка", "от", "святого", "апостола", "послание"…, or their
// abbreviations ("кн.", "прор.", "св.", "ап.", "посл."). Given the book the name names,
// "послание" and "евангелие" are carried only before an epistle or a gospel.
bool IsCarriedWord(QStringView word, int book = 0);

// Whether a typed word begins as a word of some book's name does (its first four letters),
// or is an ordinal ("Первое"): a name it stands before is then not the whole of what the
// reader wrote.
bool LooksLikeNameWord(QStringView word);

// The folded form in which names are compared (exposed for the tests).
QString FoldBookName(QStringView name);

// The name of a chapter that has one of its own ("Мол Ман" for chapter 37 of 2 Paralipomenon,
// the Prayer of Manasseh): the first name of the table that addresses it, or with full the
// second ("Молитва Манассии"); empty for other chapters.
QString ChapterName(int book, int chapter, bool full = false);

// The names that the table of the books lists for book n, the short name first; a name of
// one chapter alone ends in "@" and the chapter.
QStringList TableNames(int book);
