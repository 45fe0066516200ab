// The query of the Bible concordance ("Поиск по Библии"): words in any order, phrases in
// double quotes, words ending in * as prefixes. Parsing never fails: whatever is typed or
// pasted becomes some (maybe no) words.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <vector>

struct ConcordanceWord
{
    QByteArray folded;    // TextFold bytes: letters, and '-' inside a hyphenated word
    QString shown;        // the letters as typed, one for each folded byte (for the case)
    bool prefix = false;  // typed with a closing *: every word that begins so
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

    std::vector<ConcordanceTerm> terms;
    bool blank = true;          // nothing but white space: the query does nothing
    bool wordsIgnored = false;  // there were more than MaxWords words

    static ConcordanceQuery parse(QStringView text);
};
