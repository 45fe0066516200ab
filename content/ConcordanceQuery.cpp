// Parsing the concordance's query, in one pass over the text.
#include "ConcordanceQuery.h"

#include "TextFold.h"

ConcordanceQuery ConcordanceQuery::parse(QStringView text)
{
    ConcordanceQuery query;
    int words = 0;
    bool inQuotes = false;
    ConcordanceTerm phrase;
    phrase.phrase = true;
    ConcordanceWord word;

    const auto endWord = [&](bool prefix) {
        // A word that ends in a hyphen loses it: the hyphen joins only letters.
        while (!word.folded.isEmpty() && word.folded.back() == '-') {
            word.folded.chop(1);
            word.shown.chop(1);
        }
        if (word.folded.isEmpty())
            return;
        word.prefix = prefix;
        if (words == MaxWords) {
            query.wordsIgnored = true;
        } else {
            ++words;
            if (inQuotes) {
                phrase.words.push_back(std::move(word));
            } else {
                ConcordanceTerm single;
                single.words.push_back(std::move(word));
                query.terms.push_back(std::move(single));
            }
        }
        word = ConcordanceWord();
    };
    const auto endPhrase = [&] {
        if (phrase.words.size() == 1)
            phrase.phrase = false;
        if (!phrase.words.empty())
            query.terms.push_back(std::move(phrase));
        phrase = ConcordanceTerm();
        phrase.phrase = true;
    };

    for (qsizetype i = 0; i < text.size() && !query.wordsIgnored; ++i) {
        const QChar c = text[i];
        if (!c.isSpace())
            query.blank = false;
        if (c.unicode() >= 0x0300 && TextFold::isDropped(c))
            continue;
        const unsigned char folded = TextFold::foldChar(c);
        if (TextFold::isLetter(folded)) {
            word.folded += char(folded);
            word.shown += c;
        } else if (folded == '-' && !word.folded.isEmpty() && word.folded.back() != '-') {
            word.folded += '-';
            word.shown += c;
        } else if (c == u'*') {
            endWord(true);
        } else {
            endWord(false);
            // "…" and the Russian quotes «…» mark a phrase.
            if (c == u'"') {
                if (inQuotes)
                    endPhrase();
                inQuotes = !inQuotes;
            } else if (c == u'\u00ab' && !inQuotes) {
                inQuotes = true;
            } else if (c == u'\u00bb' && inQuotes) {
                endPhrase();
                inQuotes = false;
            }
        }
    }
    if (!query.wordsIgnored)
        endWord(false);
    // An unclosed quote closes at the end.
    endPhrase();
    return query;
}
