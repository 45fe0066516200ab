// Renumbering: the rules that turn a verse as the King James Version numbers the 66 books
// into the verse of this text (tools/crossrefs/kjv-to-synodal.txt says how they are
// written), and the checks that hold the rules to both numberings.
#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>
#include <vector>

// Verses of this text: verseFrom..verseTo of one chapter; book 0 when nothing maps.
struct SynodalVerses
{
    int book = 0;
    int chapter = 0;
    int verseFrom = 0;
    int verseTo = 0;

    friend bool operator==(const SynodalVerses &, const SynodalVerses &) = default;
};

// The chapters of the King James numbering and their verses: kjv-verse-counts.tsv, lines
// "Book<TAB>Chapter<TAB>Verses".
struct KjvCounts
{
    QStringList books;                        // in the order of the file
    QHash<QString, std::vector<int>> verses;  // book -> verses of chapter 1, 2…

    int count(QStringView book, int chapter) const;
    int total() const;
    // Throws std::runtime_error naming the line that is not of that form.
    static KjvCounts parse(const QByteArray &tsv);
};

class Renumbering
{
public:
    // Reads the rules; throws std::runtime_error "line N: …" for a line that is no rule, a
    // book of this text not known, or unequal ranges that are neither a join nor a split.
    static Renumbering parse(const QString &rules);

    // This text's book for a King James book name ("Gen", "1Sam"), 0 for none.
    int book(QStringView kjvBook) const { return m_books.value(kjvBook.toString(), 0); }
    // The King James names, in the order of the rules.
    const QStringList &kjvBooks() const { return m_kjvOrder; }

    // The verses of this text that a King James verse is; book 0 for an unknown book.
    SynodalVerses map(QStringView kjvBook, int chapter, int verse) const;

    // What check() found: every problem, and the places where the numberings join or split
    // verses ("Lev 14:55-56 = Лев 14:55").
    struct Check
    {
        QStringList errors;
        QStringList joins;
        QStringList splits;
        int verses = 0;  // King James verses checked
    };
    // Holds the rules to both numberings: every rule lies inside the King James chapters
    // (an "extra" verse outside them), no two rules of one kind cover one verse, every King
    // James verse of `counts` maps to verses that exist in this text (`verseCount(book,
    // chapter)`, 0 for a chapter it has not), and no verse of this text is reached from two
    // King James verses except through a rule that joins them.
    Check check(const KjvCounts &counts, const std::function<int(int, int)> &verseCount) const;

private:
    struct ChapterRule
    {
        int from, to, synFrom;  // King James chapters from..to are this text's synFrom…
        int line;
    };
    struct VerseRule
    {
        int chapter, from, to;           // King James verses
        int synChapter, synFrom, synTo;  // this text's verses
        bool extra;                      // a verse the King James numbering has not
        int line;
        QString text;
    };
    struct Book
    {
        int synodal = 0;
        std::vector<ChapterRule> chapters;
        std::vector<VerseRule> verses;
    };

    QHash<QString, int> m_books;
    QHash<QString, Book> m_rules;
    QStringList m_kjvOrder;
};
