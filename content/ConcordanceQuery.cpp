// Parsing the concordance's query: one pass over the text makes terms and operators, and a
// small recursive descent over those gives the alternatives (the query in disjunctive form).
#include "ConcordanceQuery.h"

#include "TextFold.h"

#include <algorithm>
#include <optional>

namespace {
// What the character pass hands to Operators. `term` is an index into the query's terms and stays
// -1 for operators and brackets, whose typed text is kept instead.
struct Token
{
    enum Kind { Term, Or, Not, Open, Close } kind;
    int term = -1;
    QString typed;  // the operator as typed, for a message
};

// A literal: term index + 1, negative when excluded; a clause is sorted literals.
using Literals = std::vector<int>;
using Alternatives = std::vector<Literals>;

// Characters that end a word and are passed over without a note. The plain hyphen and the minus
// sign are not among them, because parse() has to see those as a possible exclusion.
bool isSeparator(QChar c)
{
    static const QString marks = QStringLiteral(",.;:!«»„“”…—–'`’\u00a0");
    return c.isSpace() || marks.contains(c);
}

// Reads the tokens left to right. "ИЛИ" binds loosest, then words side by side, which must all
// hold, then "НЕ": "НЕ а б ИЛИ в" is ((НЕ а) and б) or в. Each level returns nullopt when it found
// no operand, so that a dangling operator is noted and the rest of the query still counts. Both
// the tokens and the notes are held by reference and must outlive the object.
class Operators
{
public:
    Operators(const std::vector<Token> &tokens, QStringList &notes) : m_tokens(tokens), m_notes(notes) {}

    Alternatives run()
    {
        Alternatives all;
        // alternatives() stops only at the end or at a ")" that no bracket took, so stepping over
        // that one token guarantees progress. What follows it is joined as further alternatives.
        while (m_at < m_tokens.size()) {
            if (std::optional<Alternatives> found = alternatives())
                all = either(all, *found);
            if (m_at < m_tokens.size()) {
                // A ")" with no "(": noted, and the rest read on.
                note(m_tokens[m_at].typed);
                ++m_at;
            }
        }
        return all;
    }

    // Set once either() or both() has left out a clause for want of room. It is meaningful only
    // after run().
    bool tooMany = false;

private:
    bool at(Token::Kind kind) const { return m_at < m_tokens.size() && m_tokens[m_at].kind == kind; }
    void note(const QString &typed)
    {
        if (!m_notes.contains(typed))
            m_notes << typed;
    }

    // Joins two lists of alternatives. Clauses past MaxClauses are dropped, the earlier ones kept.
    Alternatives either(Alternatives a, const Alternatives &b)
    {
        for (const Literals &c : b) {
            if (int(a.size()) >= ConcordanceQuery::MaxClauses) {
                tooMany = true;
                break;
            }
            a.push_back(c);
        }
        return a;
    }

    // The "and" of two lists: every clause of one merged with every clause of the other, so
    // (а|б)(в|г) gives ав, аг, бв, бг. Sizes multiply, which is why the limit is checked before
    // each clause is built and not at the end.
    Alternatives both(const Alternatives &a, const Alternatives &b)
    {
        Alternatives out;
        for (const Literals &x : a) {
            for (const Literals &y : b) {
                if (int(out.size()) >= ConcordanceQuery::MaxClauses) {
                    tooMany = true;
                    return out;
                }
                Literals c = x;
                c.insert(c.end(), y.begin(), y.end());
                // The same literal can come from both sides when a negated group is multiplied
                // out; sorting brings the copies together for unique() and keeps the clause in the
                // order that Literals promises.
                std::sort(c.begin(), c.end());
                c.erase(std::unique(c.begin(), c.end()), c.end());
                out.push_back(std::move(c));
            }
        }
        return out;
    }

    // Not (c1 or c2 …) is (not c1) and (not c2) …, each "not c" the alternatives of its
    // literals excluded.
    Alternatives negated(const Alternatives &a)
    {
        // One empty clause is the neutral start for both(); an empty list would make every product
        // empty. With а, б, в as 1, 2, 3, НЕ (а б ИЛИ в) starts from {1,2},{3}, multiplies
        // {-1},{-2} by {-3} and ends as {-3,-1},{-3,-2}. A literal already negative turns positive
        // again, so a double "НЕ" cancels out.
        Alternatives out{Literals{}};
        for (const Literals &c : a) {
            Alternatives any;
            for (const int literal : c)
                any.push_back({-literal});
            out = both(out, any);
        }
        return out;
    }

    std::optional<Alternatives> alternatives()
    {
        std::optional<Alternatives> result = allOf();
        while (at(Token::Or)) {
            const QString typed = m_tokens[m_at].typed;
            ++m_at;
            std::optional<Alternatives> next = allOf();
            if (!result || !next)
                note(typed);  // "ИЛИ" with nothing on one side
            // A missing left side leaves the right one to stand alone, and the other way round:
            // "ИЛИ мир" is read as "мир", with the operator noted.
            if (!result)
                result = next;
            else if (next)
                result = either(*result, *next);
        }
        return result;
    }

    std::optional<Alternatives> allOf()
    {
        std::optional<Alternatives> result;
        while (at(Token::Term) || at(Token::Not) || at(Token::Open)) {
            std::optional<Alternatives> next = unary();
            // Going on cannot loop forever: unary() gives nothing here only after taking at least
            // a "НЕ" or a "(".
            if (!next)
                continue;
            result = result ? both(*result, *next) : *next;
        }
        return result;
    }

    std::optional<Alternatives> unary()
    {
        if (at(Token::Not)) {
            const QString typed = m_tokens[m_at].typed;
            ++m_at;
            // Recursing into unary() and not allOf() ties "НЕ" to the next word or bracket alone,
            // and lets "НЕ НЕ" nest.
            std::optional<Alternatives> operand = unary();
            if (!operand) {
                note(typed);
                return std::nullopt;
            }
            return negated(*operand);
        }
        if (at(Token::Open)) {
            ++m_at;
            std::optional<Alternatives> inside = alternatives();
            // alternatives() returns only at a ")" or at the end of the tokens, so a missing ")"
            // means the query ran out, and the group reaches to its end.
            if (at(Token::Close))
                ++m_at;
            else
                note(QStringLiteral("("));  // never closed
            if (!inside)
                note(QStringLiteral("()"));
            return inside;
        }
        if (!at(Token::Term))
            return std::nullopt;  // nothing, an "ИЛИ" or a ")" after a "НЕ"
        const int term = m_tokens[m_at].term;
        ++m_at;
        // Counted from 1, since a term 0 could not carry a minus sign.
        return Alternatives{Literals{term + 1}};
    }

    const std::vector<Token> &m_tokens;
    QStringList &m_notes;
    std::size_t m_at = 0;
};

// The term written back as a query would have it, for the message about a clause of exclusions
// alone.
QString termText(const ConcordanceTerm &term)
{
    QStringList words;
    for (const ConcordanceWord &word : term.words)
        words << word.shown + (word.prefix ? QStringLiteral("*") : QString());
    return term.phrase ? u'"' + words.join(u' ') + u'"' : words.join(u' ');
}
}  // namespace

// Works in three steps. The character loop folds letters into `word` and closes it at whatever
// cannot belong to it, filling the terms and tokens; Operators turns the tokens into clauses of
// signed literals; the last loop splits each clause into wanted and excluded term indices.
// Problems go to notUnderstood and do not stop the parse, so a query may have both clauses and
// notes.
ConcordanceQuery ConcordanceQuery::parse(QStringView text)
{
    ConcordanceQuery query;
    std::vector<Token> tokens;
    int words = 0;
    bool inQuotes = false;
    ConcordanceTerm phrase;
    phrase.phrase = true;
    ConcordanceWord word;
    QString unknown;  // a run of characters not understood

    // Reports a run of neighbouring odd characters as one entry, and the same run only once.
    const auto flushUnknown = [&] {
        if (!unknown.isEmpty() && !query.notUnderstood.contains(unknown))
            query.notUnderstood << unknown;
        unknown.clear();
    };
    // The term goes in first, as its token takes the index of the last one.
    const auto addTerm = [&](ConcordanceTerm term) {
        query.terms.push_back(std::move(term));
        tokens.push_back({Token::Term, int(query.terms.size()) - 1, {}});
    };
    const auto endWord = [&](bool prefix) {
        // A word that ends in a hyphen loses it: the hyphen joins only letters.
        while (!word.folded.isEmpty() && word.folded.back() == '-') {
            // `folded` and `shown` grow by one character together, so cutting one from each keeps
            // them in step.
            word.folded.chop(1);
            word.shown.chop(1);
        }
        // No word was open, as between two spaces. A "*" with nothing before it is then an unknown
        // character.
        if (word.folded.isEmpty()) {
            if (prefix)
                unknown += u'*';
            word = ConcordanceWord();
            return;
        }
        // Quotes or a "*" make these ordinary words, so "ИЛИ" in quotes can be searched for. The
        // comparison is with the text as typed: a small "не" is a word too.
        if (!inQuotes && !prefix) {
            // The operators, written in capitals as a word of their own.
            if (word.shown == u"ИЛИ" || word.shown == u"OR") {
                tokens.push_back({Token::Or, -1, word.shown});
                word = ConcordanceWord();
                return;
            }
            if (word.shown == u"НЕ" || word.shown == u"NOT") {
                tokens.push_back({Token::Not, -1, word.shown});
                word = ConcordanceWord();
                return;
            }
            // Needs no token, since terms side by side must all be there anyway.
            if (word.shown == u"AND") {
                word = ConcordanceWord();
                return;
            }
        }
        if (!std::any_of(word.folded.begin(), word.folded.end(),
                         [](char c) { return TextFold::isLetter(static_cast<unsigned char>(c)); })) {
            // Nothing but "?": no letter to look for.
            unknown += word.shown + (prefix ? QStringLiteral("*") : QString());
            flushUnknown();
            word = ConcordanceWord();
            return;
        }
        word.prefix = prefix;
        // The limit counts words over all terms, those inside phrases included. The first word too
        // many is dropped and sets wordsIgnored, which also ends the character loop.
        if (words == MaxWords) {
            query.wordsIgnored = true;
        } else {
            ++words;
            if (inQuotes) {
                phrase.words.push_back(std::move(word));
            } else {
                ConcordanceTerm single;
                single.words.push_back(std::move(word));
                addTerm(std::move(single));
            }
        }
        word = ConcordanceWord();
    };
    // Turns the collected words into a term; the last word must have been closed by endWord()
    // before. One quoted word becomes a plain term, and empty quotes add nothing.
    const auto endPhrase = [&] {
        if (phrase.words.size() == 1)
            phrase.phrase = false;
        if (!phrase.words.empty())
            addTerm(std::move(phrase));
        // The moved-from phrase must be rebuilt, flag included, before the next quote.
        phrase = ConcordanceTerm();
        phrase.phrase = true;
    };
    // What follows position i, past nothing: a letter, a quote or a bracket, for a "-" or
    // "+" before a word.
    const auto wordFollows = [&](qsizetype i) {
        if (i + 1 >= text.size())
            return false;
        const QChar next = text[i + 1];
        return TextFold::isLetter(TextFold::foldChar(next)) || next == u'"' || next == u'(' || next == u'?';
    };

    for (qsizetype i = 0; i < text.size() && !query.wordsIgnored; ++i) {
        const QChar c = text[i];
        if (!c.isSpace())
            query.blank = false;
        // Skipped before the tests below, so that an accent inside a word neither splits it nor
        // reaches `shown`.
        if (c.unicode() >= 0x0300 && TextFold::isDropped(c))
            continue;
        const unsigned char folded = TextFold::foldChar(c);
        if (TextFold::isLetter(folded)) {
            flushUnknown();
            word.folded += char(folded);
            word.shown += c;
        } else if (c == u'?') {
            flushUnknown();
            word.folded += '?';
            word.shown += c;
            word.pattern = true;
        } else if (folded == '-' && !word.folded.isEmpty() && word.folded.back() != '-') {
            word.folded += '-';
            word.shown += c;
        } else if (c == u'*') {
            endWord(true);
        } else {
            // The word before this character is closed first, so that its token precedes the
            // operator or bracket that follows.
            endWord(false);
            // "…" and the Russian quotes «…» mark a phrase.
            if (c == u'"') {
                flushUnknown();
                if (inQuotes)
                    endPhrase();
                inQuotes = !inQuotes;
            } else if (c == u'\u00ab' && !inQuotes) {
                flushUnknown();
                inQuotes = true;
            } else if (c == u'\u00bb' && inQuotes) {
                endPhrase();
                // Either kind of closing mark ends a phrase, whichever opened it. Inside one,
                // operators and brackets merely part the words.
                inQuotes = false;
            } else if (inQuotes || isSeparator(c)) {
                flushUnknown();
            } else if ((c == u'-' || c == u'\u2212') && wordFollows(i)) {
                flushUnknown();
                tokens.push_back({Token::Not, -1, QString(c)});
            } else if (c == u'+' && wordFollows(i)) {
                flushUnknown();  // "+слово": a word that must be there, as every word is
            } else if (c == u'|') {
                flushUnknown();
                tokens.push_back({Token::Or, -1, QString(c)});
            } else if (c == u'(') {
                flushUnknown();
                tokens.push_back({Token::Open, -1, QString(c)});
            } else if (c == u')') {
                flushUnknown();
                tokens.push_back({Token::Close, -1, QString(c)});
            } else {
                unknown += c;
            }
        }
    }
    if (!query.wordsIgnored)
        endWord(false);
    flushUnknown();
    // An unclosed quote closes at the end.
    endPhrase();

    // The operators' notes are added to the same list, after those on single characters.
    Operators operators(tokens, query.notUnderstood);
    for (const Literals &clause : operators.run()) {
        Literals literals = clause;
        std::sort(literals.begin(), literals.end());
        literals.erase(std::unique(literals.begin(), literals.end()), literals.end());
        ConcordanceQuery::Clause out;
        bool contradiction = false;
        for (const int literal : literals) {
            if (literal > 0) {
                out.with.push_back(literal - 1);
                // Such a clause can hold in no verse. Testing the positive literals is enough, as
                // a clashing pair has one of each sign; the binary search relies on the sort
                // above.
                contradiction = contradiction || std::binary_search(literals.begin(), literals.end(), -literal);
            } else {
                out.without.push_back(-literal - 1);
            }
        }
        if (contradiction)
            continue;
        // Only this alternative is dropped: "мир ИЛИ -меч" still searches for "мир" and notes
        // "-меч".
        if (out.with.empty()) {
            // Only exclusions: nothing to look for.
            QStringList excluded;
            for (const int t : out.without)
                excluded << u'-' + termText(query.terms[std::size_t(t)]);
            const QString typed = excluded.join(u' ');
            if (!query.notUnderstood.contains(typed))
                query.notUnderstood << typed;
            continue;
        }
        std::sort(out.with.begin(), out.with.end());
        // Negative literals ascend in the reverse order of their terms: {-3,-1} was read as 2, 0
        // and becomes 0, 2.
        std::sort(out.without.begin(), out.without.end());
        query.clauses.push_back(std::move(out));
    }
    if (operators.tooMany)
        query.notUnderstood << QStringLiteral("вариантов ИЛИ больше %1").arg(MaxClauses);
    return query;
}

// A query of one clause's wanted terms alone, renumbered from 0: `with` {1,3} becomes two terms
// and `with` {0,1}. The exclusions are left out, so the caller has to apply them itself. The
// clause must come from this query, as its indices point into these terms.
ConcordanceQuery ConcordanceQuery::clauseTerms(const Clause &clause) const
{
    ConcordanceQuery one;
    one.blank = false;
    for (const int t : clause.with)
        one.terms.push_back(terms[std::size_t(t)]);
    one.clauses.push_back({});
    for (int i = 0; i < int(one.terms.size()); ++i)
        one.clauses.back().with.push_back(i);
    return one;
}
