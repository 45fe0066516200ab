// The query of the Bible concordance ("Поиск по Библии"): words in any order, phrases in
// double quotes, words ending in * as prefixes and with ? for any one letter; "ИЛИ", "OR"
// or "|" between alternatives, "-слово" or "НЕ слово" to exclude, parentheses to group.
// Parsing never fails: whatever is typed or pasted becomes some (maybe no) words, and the
// parts not understood are named.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <vector>

struct ConcordanceWord
{
    QByteArray folded;     // TextFold bytes: letters, '-' inside a hyphenated word, '?' for any letter
    QString shown;         // the letters as typed, one for each folded byte (for the case)
    bool prefix = false;   // typed with a closing *: every word that begins so
    bool pattern = false;  // holds a '?'
};

// One condition on a verse: a word, or a phrase whose words stand one after another.
struct ConcordanceTerm
{
    std::vector<ConcordanceWord> words;
    bool phrase = false;
};

struct ConcordanceQuery
{
    // Words beyond this many are ignored, so that a pasted chapter is answered at once.
    static constexpr int MaxWords = 64;
    // Alternatives beyond this many (after the brackets are opened) are dropped.
    static constexpr int MaxClauses = 16;

    // A verse is found when it holds every term of `with` and none of `without`
    // (indices into terms).
    struct Clause
    {
        std::vector<int> with, without;
    };

    std::vector<ConcordanceTerm> terms;  // every term, as typed, excluded ones too
    std::vector<Clause> clauses;         // the alternatives, any of which finds a verse
    QStringList notUnderstood;           // the parts of the text that found no place in the query
    bool blank = true;                   // nothing but white space: the query does nothing
    bool wordsIgnored = false;           // there were more than MaxWords words

    static ConcordanceQuery parse(QStringView text);

    // The query of the terms of one clause's `with` alone, for findVerses.
    ConcordanceQuery clauseTerms(const Clause &clause) const;
};
