// The concordance's query rules on small made-up books, its query parser, the word-form
// table's look-ups and the summary's Russian number forms; alternatives searched together
// against each searched alone, in the made-up books and the Bible.
#include "BibleCorpus.h"
#include "Concordance.h"
#include "ConcordanceQuery.h"
#include "ConcordanceRun.h"
#include "ConcordanceSearch.h"
#include "TextFold.h"
#include "WordForms.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <map>

namespace {
// Books of numbered verses, one a paragraph, all in chapter 1; the word forms are given.
class MadeUpCorpus : public ConcordanceCorpus
{
public:
    // Builds each book's text, its verse bounds and its folded form. m_forms is made from the
    // member m_formsData, not from the argument, and members are initialised in the order of their
    // declaration, so m_formsData has to stay declared before m_forms.
    MadeUpCorpus(const QList<QStringList> &books, const QByteArray &forms) : m_formsData(forms), m_forms(m_formsData)
    {
        for (const QStringList &verses : books) {
            Book book;
            for (int v = 0; v < verses.size(); ++v) {
                // The start is taken before the verse number is written, so a verse's span covers
                // its number too: the first verse begins at 0 with "1 ", and its first word stands
                // at 2.
                const int start = int(book.text.size());
                book.text += QString::number(v + 1) + u' ' + verses[v];
                book.verses.push_back({1, v + 1, start, int(book.text.size())});
                // The paragraph separator comes after the end was recorded, so it belongs to no
                // verse and verseAt() answers -1 for it.
                book.text += QChar(0x2029);
            }
            TextFold::Folded folded = TextFold::fold(book.text);
            book.bytes = folded.bytes;
            book.folded.marks = folded.marks;
            m_books.push_back(std::move(book));
        }
        // Done in a second pass, once the vector has stopped growing: push_back() may move the
        // books to new storage, and folded.bytes is to be taken from the bytes each book holds in
        // its final place.
        for (Book &book : m_books)
            book.folded.bytes = book.bytes;
    }
    // Books are counted from 1 up to this number, hence the book - 1 in the accessors below; verse
    // indexes count from 0. Neither is checked, so callers must keep within the ranges.
    int bookCount() const override { return int(m_books.size()); }
    QStringView text(int book) const override { return m_books[std::size_t(book - 1)].text; }
    const FoldedBook &folded(int book) const override { return m_books[std::size_t(book - 1)].folded; }
    int verseCount(int book) const override { return int(m_books[std::size_t(book - 1)].verses.size()); }
    ConcordanceVerse verse(int book, int index) const override
    {
        return m_books[std::size_t(book - 1)].verses[std::size_t(index)];
    }
    // Gives the index of the verse, not its number. The end of a span is exclusive; a position on
    // a separator or past the last verse gives -1.
    int verseAt(int book, int position) const override
    {
        const auto &verses = m_books[std::size_t(book - 1)].verses;
        for (std::size_t i = 0; i < verses.size(); ++i)
            if (position >= verses[i].start && position < verses[i].end)
                return int(i);
        return -1;
    }
    const WordForms &forms() const override { return m_forms; }

private:
    // Owns all that the accessors hand out by view or reference, so those stay good as long as the
    // corpus lives.
    struct Book
    {
        QString text;
        QByteArray bytes;
        FoldedBook folded;
        std::vector<ConcordanceVerse> verses;
    };
    std::vector<Book> m_books;
    QByteArray m_formsData;
    WordForms m_forms;
};

// Folds a literal the same way as the books' text, so that the keys of the form table can be
// compared with the words of the corpus.
QByteArray folded(const char *utf8)
{
    return TextFold::fold(QString::fromUtf8(utf8)).bytes;
}

// Two groups of forms, and the stem of the first for words not in the text.
QByteArray madeUpForms()
{
    // "love" and "word" only tie the forms of a group together; they are not searched for. The
    // last argument leads from the stem любов to the first group, so любовию, which is not listed,
    // still reaches любовь, любви and любовью. The second group has no such way in.
    std::vector<WordForms::Entry> words;
    for (const char *w : {"любовь", "любви", "любовью"})
        words.push_back({folded(w), {"love"}});
    for (const char *w : {"слово", "слова", "слову"})
        words.push_back({folded(w), {"word"}});
    return WordForms::build(words, {{folded("любов"), "love"}});
}

// Built on first use and shared by the tests, which only read it. The expected rows name its
// verses by place, so a verse put in the middle or a changed word shifts results in many of them;
// the form table is just as much a part of those results.
const MadeUpCorpus &corpus()
{
    static const MadeUpCorpus made(
        {{QStringLiteral("В начале было слово, и слово было у Бога."),
          QStringLiteral("Слово стало плотью; в конце было начало."), QStringLiteral("Ёлка и ель стоят; идёт дождь."),
          QStringLiteral("Бо\u0301льшим стал ко\u0301ров двор."), QStringLiteral("Кто-то пришёл к Богу."),
          QStringLiteral("Богатый купил слова.")},
         {QStringLiteral("Любовь долготерпит, любовь милосердствует."),
          QStringLiteral("Нет большей любви, как если кто положит душу."), QStringLiteral("СЛОВО в начале.")}},
        madeUpForms());
    return made;
}

// The verses found, as "book:verse".
QStringList found(const ConcordanceResult &result)
{
    QStringList verses;
    for (const ConcordanceHit &hit : result.verses)
        verses << QStringLiteral("%1:%2").arg(hit.book).arg(hit.verse + 1);
    return verses;
}
}  // namespace

// Most tests take a typed query through ConcordanceQuery::parse() and then through findVerses() or
// searchQuery() on the shared made-up books, and compare the verses and the places of the words
// found. The rest look at one stage alone: the parser, the form table, the background run, or the
// summary line. Slots with a _data() partner run once for each of its rows.
class ConcordanceTest : public QObject
{
    Q_OBJECT
private slots:
    void queryRules_data();
    void queryRules();
    void matchesAreTheWordsInTheText();
    void parser_data();
    void parser();
    void manyWordsAreCutAtOnce();
    void operators_data();
    void operators();
    void alternativesAndExclusions_data();
    void alternativesAndExclusions();
    void alternativesTogetherAsEachAlone_data();
    void alternativesTogetherAsEachAlone();
    void repeatedTermsAreSearchedOnce_data();
    void repeatedTermsAreSearchedOnce();
    void stopFlagEndsTheSearch();
    void runStopsTheQueryBefore();
    void formTable();
    void damagedFormTableIsEmpty();
    void summary_data();
    void summary();
};

void ConcordanceTest::queryRules_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<bool>("allForms");
    QTest::addColumn<bool>("matchCase");
    QTest::addColumn<int>("firstBook");
    QTest::addColumn<int>("lastBook");
    QTest::addColumn<QStringList>("verses");
    // A last book of 0 sets no upper limit: the rows that leave the defaults find verses in both
    // books. An expected verse reads "book:verse".
    const auto row = [](const char *name, const char *query, bool forms, bool matchCase, QStringList verses,
                        int first = 1, int last = 0) {
        QTest::newRow(name) << QString::fromUtf8(query) << forms << matchCase << first << last << verses;
    };
    // 1:6 has only слова and is found through the form table; the next row, without forms, loses
    // it.
    row("a word with its forms", "слово", true, false, {"1:1", "1:2", "1:6", "2:3"});
    row("the exact word", "слово", false, false, {"1:1", "1:2", "2:3"});
    row("case matched", "Слово", false, true, {"1:2"});
    row("case matched, all capitals", "СЛОВО", false, true, {"2:3"});
    // 1:1 has слово twice but never capitalised, and 1:2 has only Слово. With case matched these
    // are two different words to find, so no verse has both.
    row("case matched, a word in two cases", "Слово слово", false, true, {});
    row("every word, any order", "бога слово", false, false, {"1:1"});
    row("a word missing from the verse", "слово дождь", false, false, {});
    row("a phrase", "\"в начале\"", false, false, {"1:1", "2:3"});
    row("a phrase in another order", "\"начале в\"", false, false, {});
    // The forms count inside a phrase too: 1:1 has "было слово", and слова stands in the same
    // group.
    row("a phrase with a word's forms", "\"было слова\"", true, false, {"1:1"});
    row("an unclosed quote closes at the end", "\"в начале", false, false, {"1:1", "2:3"});
    row("a prefix", "начал*", false, false, {"1:1", "1:2", "2:3"});
    // Бога, Богу and Богатый all begin so. The next-but-one rule is the reverse: without the star,
    // бог is no whole word of any verse.
    row("a prefix of a capitalised word", "бог*", false, false, {"1:1", "1:5", "1:6"});
    row("whole words only", "бог", false, false, {});
    row("ё typed as е", "елка", false, false, {"1:3"});
    row("е typed as ё", "ёлка", false, false, {"1:3"});
    row("ё in the text", "идет", false, false, {"1:3"});
    row("stress mark in the text", "большим", false, false, {"1:4"});
    row("stress mark in the query", "ко\u0301ров", false, false, {"1:4"});
    row("a hyphenated word", "кто-то", false, false, {"1:5"});
    // Each part of кто-то can be found as a word of its own, here beside the separate кто of 2:2.
    row("a part of a hyphenated word", "кто", false, false, {"1:5", "2:2"});
    row("the other part", "то", false, false, {"1:5"});
    row("forms of a word in the text", "любовь", true, false, {"2:1", "2:2"});
    row("forms of a word not in the text, by its stem", "любовию", true, false, {"2:1", "2:2"});
    row("without forms", "любовь", false, false, {"2:1"});
    row("first book only", "слово", true, false, {"1:1", "1:2", "1:6"}, 1, 1);
    row("second book only", "слово", true, false, {"2:3"}, 2, 2);
    // The verses' own numbers are part of the text but cannot be searched for. A query that leaves
    // no word finds nothing, not everything; the same holds for the star below.
    row("punctuation and digits", "123 !! ,", true, false, {});
    row("a star alone", "*", true, false, {});
}

void ConcordanceTest::queryRules()
{
    QFETCH(QString, query);
#ifndef TARVEL_HAVE_STEMMER
    // The row is recognised by its name, so the words "by its stem" must stay in it. QSKIP leaves
    // out only the current row, not the others.
    if (QByteArray(QTest::currentDataTag()).contains("by its stem"))
        QSKIP("built without the Snowball stemmer (Windows)");
#endif
    QFETCH(bool, allForms);
    QFETCH(bool, matchCase);
    QFETCH(int, firstBook);
    QFETCH(int, lastBook);
    QFETCH(QStringList, verses);
    ConcordanceOptions options;
    options.allForms = allForms;
    options.matchCase = matchCase;
    options.firstBook = firstBook;
    options.lastBook = lastBook;
    QCOMPARE(found(findVerses(corpus(), ConcordanceQuery::parse(query), options)), verses);
}

// The places given for bold and for the selection are the words as the text has them,
// stress marks included.
void ConcordanceTest::matchesAreTheWordsInTheText()
{
    const auto words = [](const char *query) {
        // The default options search with word forms and without regard to case, in all books:
        // слово brings back слова and СЛОВО below.
        const ConcordanceResult result = findVerses(corpus(), ConcordanceQuery::parse(QString::fromUtf8(query)), {});
        QStringList list;
        for (const ConcordanceHit &hit : result.verses)
            for (int i = 0; i < hit.matchCount; ++i) {
                // All hits share one flat list of matches; a hit owns the matchCount entries that
                // begin at firstMatch. Each entry is a start and an exclusive end in the book's
                // text, not in its folded bytes.
                const auto [start, end] = result.matches[std::size_t(hit.firstMatch + i)];
                list << corpus().text(hit.book).sliced(start, end - start).toString();
            }
        return list;
    };
    QCOMPARE(words("слово"), QStringList({"слово", "слово", "Слово", "слова", "СЛОВО"}));
    // The matches come in the order of the text, not of the query, and their length counts the
    // stress mark although the search passes over it.
    QCOMPARE(words("ко\u0301ров большим"), QStringList({"Бо\u0301льшим", "ко\u0301ров"}));
    // A phrase gives one span from its first word to its last, blanks included, not one span for
    // each word.
    QCOMPARE(words("\"в начале\""), QStringList({"В начале", "в начале"}));
    QCOMPARE(words("кто-то"), QStringList({"Кто-то"}));
}

void ConcordanceTest::parser_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("terms");  // words as folded UTF-8, a phrase in quotes, a prefix with *
    // True only for a query of nothing but white space. A lone star or "3:16 — !" also gives no
    // terms, yet is not blank, so the two cases can be told apart.
    QTest::addColumn<bool>("blank");
    QTest::newRow("empty") << ""
                           << "" << true;
    QTest::newRow("blanks") << " \t\n"
                            << "" << true;
    QTest::newRow("words") << "Бог  есть,любовь"
                           << "бог|есть|любовь" << false;
    QTest::newRow("phrase") << "\"В начале\" было"
                            << "\"в начале\"|было" << false;
    QTest::newRow("phrase in Russian quotes") << "было «В начале» слово"
                                              << "было|\"в начале\"|слово" << false;
    QTest::newRow("a closing quote alone closes nothing") << "а» б «в г"
                                                          << "а|б|\"в г\"" << false;
    // Quotes round a single word make no phrase: the term's phrase flag stays unset, or the
    // expected text would show the quotes.
    QTest::newRow("one word in quotes is a word") << "\"слово\""
                                                  << "слово" << false;
    QTest::newRow("unclosed quote") << "а \"б в"
                                    << "а|\"б в\"" << false;
    QTest::newRow("prefix") << "благослов*"
                            << "благослов*" << false;
    QTest::newRow("star alone") << "* **"
                                << "" << false;
    // A hyphen stays in a word only with a letter on both sides; the doubled one splits б and в.
    // The column lists terms whether they are wanted or excluded, so it does not tell what the
    // minus before а means.
    QTest::newRow("hyphens join letters only") << "кто-то -а- б--в"
                                               << "кто-то|а|б|в" << false;
    QTest::newRow("stress marks dropped") << "бо\u0301льшим"
                                          << "большим" << false;
    QTest::newRow("digits and punctuation") << "3:16 — !"
                                            << "" << false;
    QTest::newRow("Latin and ё") << "Ёж Amen"
                                 << "еж|amen" << false;
}

void ConcordanceTest::parser()
{
    QFETCH(QString, query);
    QFETCH(QString, terms);
    QFETCH(bool, blank);
    const ConcordanceQuery parsed = ConcordanceQuery::parse(query);
    QStringList shown;
    for (const ConcordanceTerm &term : parsed.terms) {
        QStringList words;
        for (const ConcordanceWord &word : term.words) {
            // The word as typed and its folded form must run in step, character for character:
            // where a stress mark is dropped from one, it has to be dropped from the other as
            // well.
            QCOMPARE(word.shown.size(), word.folded.size());
            // The star is not part of the stored word but a flag beside it, so it is put back here
            // for the comparison.
            words << QString::fromUtf8(TextFold::toUtf8(word.folded)) + QLatin1String(word.prefix ? "*" : "");
        }
        shown << (term.phrase ? u'"' + words.join(u' ') + u'"' : words.join(u' '));
    }
    QCOMPARE(shown.join(u'|'), terms);
    QCOMPARE(parsed.blank, blank);
}

namespace {
// Writes a term in the notation of the expected columns: quotes round a phrase, a star after a
// prefix. A "?" needs no such help, since it stays in the folded word itself.
QString termShown(const ConcordanceTerm &term)
{
    QStringList words;
    for (const ConcordanceWord &word : term.words)
        words << QString::fromUtf8(TextFold::toUtf8(word.folded)) + QLatin1String(word.prefix ? "*" : "");
    return term.phrase ? u'"' + words.join(u' ') + u'"' : words.join(u' ');
}
}  // namespace

// The operators as the alternatives they make, and what is named as not understood.
void ConcordanceTest::operators_data()
{
    QTest::addColumn<QString>("query");
    // The parser turns any nesting into a flat list of alternatives, each with the terms it wants
    // and the terms it excludes. What it cannot use goes to the third column, and the rest of the
    // query still counts.
    QTest::addColumn<QString>("clauses");  // each clause's terms, "-" before an excluded one; "|" between
    QTest::addColumn<QString>("notUnderstood");
    QTest::newRow("words") << u"вера любовь"_qs << u"вера любовь"_qs << u""_qs;
    QTest::newRow("ИЛИ") << u"вера ИЛИ любовь"_qs << u"вера | любовь"_qs << u""_qs;
    QTest::newRow("OR") << u"вера OR любовь"_qs << u"вера | любовь"_qs << u""_qs;
    QTest::newRow("bar") << u"вера|любовь"_qs << u"вера | любовь"_qs << u""_qs;
    // Only capitals make ИЛИ and НЕ operators, since in small letters both are common words of the
    // text.
    QTest::newRow("или in small letters is a word") << u"вера или любовь"_qs << u"вера или любовь"_qs << u""_qs;
    QTest::newRow("minus and plus") << u"+вера -любовь"_qs << u"вера -любовь"_qs << u""_qs;
    QTest::newRow("НЕ") << u"вера НЕ любовь"_qs << u"вера -любовь"_qs << u""_qs;
    QTest::newRow("NOT") << u"вера NOT любовь"_qs << u"вера -любовь"_qs << u""_qs;
    QTest::newRow("не in small letters is a word") << u"вера не любовь"_qs << u"вера не любовь"_qs << u""_qs;
    QTest::newRow("AND") << u"вера AND любовь"_qs << u"вера любовь"_qs << u""_qs;
    // The word outside the brackets is dealt out to each alternative within: (a or b) c becomes a
    // c, or b c.
    QTest::newRow("brackets") << u"(вера ИЛИ надежда) любовь"_qs << u"вера любовь | надежда любовь"_qs << u""_qs;
    // Excluding two words together means that one of them may be there, so this splits into two
    // alternatives. Excluding either of two, in the next row, stays one alternative with both
    // excluded.
    QTest::newRow("excluded brackets") << u"вера -(любовь надежда)"_qs << u"вера -любовь | вера -надежда"_qs << u""_qs;
    QTest::newRow("excluded alternatives") << u"вера НЕ (любовь | надежда)"_qs << u"вера -любовь -надежда"_qs << u""_qs;
    QTest::newRow("phrase or word") << u"\"в начале\" ИЛИ слово"_qs << u"\"в начале\" | слово"_qs << u""_qs;
    QTest::newRow("operators inside quotes are words")
        << u"\"вера ИЛИ любовь\""_qs << u"\"вера или любовь\""_qs << u""_qs;
    QTest::newRow("one letter") << u"л?бовь"_qs << u"л?бовь"_qs << u""_qs;
    QTest::newRow("one letter and a prefix") << u"?юб*"_qs << u"?юб*"_qs << u""_qs;
    QTest::newRow("hyphenated word") << u"кто-то"_qs << u"кто-то"_qs << u""_qs;
    // A long dash is passed over in silence as punctuation, while a hyphen standing alone, further
    // down, is reported, because it could have been meant as an operator.
    QTest::newRow("dash between words") << u"слово — слово"_qs << u"слово слово"_qs << u""_qs;
    QTest::newRow("ИЛИ at the end") << u"вера ИЛИ"_qs << u"вера"_qs << u"ИЛИ"_qs;
    QTest::newRow("ИЛИ at the start") << u"| вера"_qs << u"вера"_qs << u"|"_qs;
    QTest::newRow("НЕ at the end") << u"вера НЕ"_qs << u"вера"_qs << u"НЕ"_qs;
    // A bracket without its partner is named, but the words beside it are kept.
    QTest::newRow("unclosed bracket") << u"(вера"_qs << u"вера"_qs << u"("_qs;
    QTest::newRow("stray bracket") << u"вера)"_qs << u"вера"_qs << u")"_qs;
    QTest::newRow("empty brackets") << u"вера ()"_qs << u"вера"_qs << u"()"_qs;
    QTest::newRow("symbols and digits") << u"вера # любовь 7 @@"_qs << u"вера любовь"_qs << u"#|7|@@"_qs;
    QTest::newRow("a minus alone") << u"вера - любовь"_qs << u"вера любовь"_qs << u"-"_qs;
    // An exclusion needs something to exclude from. Alone it makes no alternative at all and is
    // reported whole, with its minus.
    QTest::newRow("only an exclusion") << u"-вера"_qs << u""_qs << u"-вера"_qs;
    QTest::newRow("no letter to look for") << u"вера ???"_qs << u"вера"_qs << u"???"_qs;
    // The contradiction is kept as typed; the parser does not simplify it away.
    QTest::newRow("a word and its exclusion") << u"вера -вера"_qs << u"вера -вера"_qs << u""_qs;
    // Twenty different words, аа, ба, ва and so on up to уа. The parser keeps the first MaxClauses
    // of them, in order, and reports the rest in a single message instead of word by word.
    QString many, sixteen;
    for (int i = 0; i < 20; ++i) {
        const QString word = QString(QChar(u'а' + i)) + u"а"_qs;
        many += (i ? u" | "_qs : QString()) + word;
        if (i < ConcordanceQuery::MaxClauses)
            sixteen += (i ? u" | "_qs : QString()) + word;
    }
    QTest::newRow("too many alternatives") << many << sixteen << u"вариантов ИЛИ больше 16"_qs;
}

void ConcordanceTest::operators()
{
    QFETCH(QString, query);
    QFETCH(QString, clauses);
    QFETCH(QString, notUnderstood);
    const ConcordanceQuery parsed = ConcordanceQuery::parse(query);
    QStringList shown;
    for (const ConcordanceQuery::Clause &clause : parsed.clauses) {
        QStringList terms;
        // A clause holds no terms, only their indexes in parsed.terms, wanted and excluded apart.
        // The wanted ones are written first, so the expected text must list them first too.
        for (const int t : clause.with)
            terms << termShown(parsed.terms[std::size_t(t)]);
        for (const int t : clause.without)
            terms << u'-' + termShown(parsed.terms[std::size_t(t)]);
        shown << terms.join(u' ');
    }
    QCOMPARE(shown.join(QStringLiteral(" | ")), clauses);
    QCOMPARE(parsed.notUnderstood.join(u'|'), notUnderstood);
}

// The whole query on the made-up books: alternatives, exclusions, "?", and places.
void ConcordanceTest::alternativesAndExclusions_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("scope");  // "chapterFrom:verseFrom-chapterTo:verseTo" of book 1, or empty
    QTest::addColumn<QStringList>("verses");
    // The verses come in the order of the books, not of the alternatives. 1:2 is missing because
    // it has начало, and the form table has no group for that word.
    QTest::newRow("ИЛИ") << u"начале ИЛИ любовь"_qs << QString() << QStringList{"1:1", "2:1", "2:2", "2:3"};
    QTest::newRow("bar") << u"слово | ель"_qs << QString() << QStringList{"1:1", "1:2", "1:3", "1:6", "2:3"};
    QTest::newRow("minus") << u"слово -начале"_qs << QString() << QStringList{"1:2", "1:6"};
    QTest::newRow("НЕ") << u"слово НЕ начале"_qs << QString() << QStringList{"1:2", "1:6"};
    // было stands in 1:1 and 1:2, and both also have слово, so nothing is left.
    QTest::newRow("excluded alternatives") << u"было НЕ (слово ИЛИ начало)"_qs << QString() << QStringList{};
    QTest::newRow("brackets") << u"(в ИЛИ у) Бога"_qs << QString() << QStringList{"1:1"};
    // A pattern is matched letter by letter and does not take in the word's other forms, although
    // forms are on: слова of 1:6 differs in its last letter and is not found.
    QTest::newRow("one letter") << u"сл?во"_qs << QString() << QStringList{"1:1", "1:2", "2:3"};
    QTest::newRow("first letter") << u"?лово"_qs << QString() << QStringList{"1:1", "1:2", "2:3"};
    // "?" stands for exactly one letter: Бога and Богу fit, Богатый is too long. With the star
    // after it, in the next row, further letters may follow.
    QTest::newRow("last letter") << u"бог?"_qs << QString() << QStringList{"1:1", "1:5"};
    QTest::newRow("one letter and a prefix") << u"бог?*"_qs << QString() << QStringList{"1:1", "1:5", "1:6"};
    QTest::newRow("phrase or word") << u"\"в начале\" ИЛИ ель"_qs << QString() << QStringList{"1:1", "1:3", "2:3"};
    QTest::newRow("in a phrase") << u"\"в нач?ле\""_qs << QString() << QStringList{"1:1", "2:3"};
    QTest::newRow("only an exclusion") << u"-слово"_qs << QString() << QStringList{};
    // Both ends of the place count: 1:2 and 1:6 are found, 1:1 and 2:3 lie outside.
    QTest::newRow("verses of a place") << u"слово"_qs << u"1:2-1:6"_qs << QStringList{"1:2", "1:6"};
    QTest::newRow("alternatives in a place") << u"слово ИЛИ ель"_qs << u"1:2-1:3"_qs << QStringList{"1:2", "1:3"};
}

void ConcordanceTest::alternativesAndExclusions()
{
    QFETCH(QString, query);
    QFETCH(QString, scope);
    QFETCH(QStringList, verses);
    std::vector<ConcordancePlace> places;
    if (!scope.isEmpty()) {
        // "1:2-1:6" becomes the place {1, 1, 2, 1, 6}: book 1, then chapter and verse of each end.
        // With an empty scope the list stays empty and the search is not limited.
        const QStringList ends = scope.split(u'-');
        places.push_back({1, ends[0].section(u':', 0, 0).toInt(), ends[0].section(u':', 1).toInt(),
                          ends[1].section(u':', 0, 0).toInt(), ends[1].section(u':', 1).toInt()});
    }
    const ConcordanceResult result = searchQuery(corpus(), ConcordanceQuery::parse(query), {}, places);
    QCOMPARE(found(result), verses);
    // The matches of each verse stand in it, in order.
    for (const ConcordanceHit &hit : result.verses) {
        const ConcordanceVerse v = corpus().verse(hit.book, hit.verse);
        // A verse found by what it lacks must still have a word to show: each hit comes from at
        // least one wanted term.
        QVERIFY(hit.matchCount > 0);
        for (int i = 0; i < hit.matchCount; ++i) {
            const auto [start, end] = result.matches[std::size_t(hit.firstMatch + i)];
            QVERIFY(start >= v.start && end <= v.end && start < end);
        }
    }
}

void ConcordanceTest::alternativesTogetherAsEachAlone_data()
{
    QTest::addColumn<bool>("bible");
    QTest::addColumn<QStringList>("alternatives");
    QTest::addColumn<bool>("matchCase");
    QTest::addColumn<bool>("allForms");
    // The alternatives are split at "|" here, so within one of them that sign cannot be used as
    // the operator; blanks, quotes and a minus can.
    const auto row = [](const char *name, bool bible, const QString &alternatives, bool matchCase = false,
                        bool allForms = true) {
        QTest::newRow(name) << bible << alternatives.split(u'|') << matchCase << allForms;
    };
    row("words", false, u"слово|ель|любовь"_qs);
    row("a phrase, a prefix, a pattern", false, u"\"в начале\"|бог*|?юбовь|сл?во"_qs);
    // Three alternatives begin with the same word, so one place in the text may start several of
    // them at once and has to be tried for each.
    row("the same first word", false, u"слово было|слово начале|слово"_qs);
    row("exclusions", false, u"слово -начале|любовь -долготерпит|ель"_qs);
    row("case", false, u"Слово|слово|СЛОВО"_qs, true);
    row("one letter", false, u"в|и|у|к"_qs);
    row("Bible: two words", true, u"вера|любовь"_qs);
    row("Bible: common words", true, u"Господь|Бог|Иисус"_qs);
    row("Bible: a phrase, a prefix, a pattern", true, u"\"в начале\"|благослов*|л?бовь|слово"_qs);
    row("Bible: the same first word", true, u"вера любовь|надежда любовь|любовь"_qs);
    row("Bible: exclusions", true, u"вера -любовь|надежда -вера"_qs);
    row("Bible: case", true, u"Слово|Бог|господь"_qs, true);
    row("Bible: as written", true, u"сказал|говорит|рек"_qs, false, false);
    row("Bible: one letter", true, u"и|а*|о"_qs);
    // More first letters than one pass tests at once.
    row("Bible: sixteen verbs", true,
        u"идти|сказать|быть|видеть|дать|взять|прийти|жить|знать|хотеть|стать|сидеть|лечь|есть|пить|нести"_qs);
}

// A query of alternatives finds what each of them finds alone, joined: the same verses,
// with the same words in them.
void ConcordanceTest::alternativesTogetherAsEachAlone()
{
    QFETCH(bool, bible);
    QFETCH(QStringList, alternatives);
    QFETCH(bool, matchCase);
    QFETCH(bool, allForms);
    // The casts give both branches the same type; the two corpora are unrelated classes but for
    // their base, and the conditional operator would not find it by itself.
    const ConcordanceCorpus &searched = bible ? static_cast<const ConcordanceCorpus &>(BibleCorpus::instance())
                                              : static_cast<const ConcordanceCorpus &>(corpus());
    ConcordanceOptions options;
    options.matchCase = matchCase;
    options.allForms = allForms;
    // Keyed by book and verse index, so that walking the map gives the verses in the order in
    // which the joint search must return them.
    std::map<std::pair<int, int>, std::vector<std::pair<int, int>>> alone;
    for (const QString &alternative : alternatives) {
        const ConcordanceResult result = searchQuery(searched, ConcordanceQuery::parse(alternative), options);
        for (const ConcordanceHit &hit : result.verses) {
            // A verse found by several alternatives gathers the places of all of them in one list.
            auto &spans = alone[{hit.book, hit.verse}];
            spans.insert(spans.end(), result.matches.begin() + hit.firstMatch,
                         result.matches.begin() + hit.firstMatch + hit.matchCount);
        }
    }
    QStringList expected;
    for (auto &[verse, spans] : alone) {
        // The places were added alternative by alternative, so they must be sorted before
        // neighbours can be compared. The pairs order by start, then by end.
        std::sort(spans.begin(), spans.end());
        QString line = QStringLiteral("%1:%2").arg(verse.first).arg(verse.second + 1);
        // Lower than any start, so the first place always opens a new entry.
        int end = -1;
        for (const auto &[s, e] : spans) {
            if (end >= s) {  // overlapping words are one match
                // Cuts the line back to its last "-" and writes the later end. With "1:1 2-8" and
                // a next place 5-11, one character is chopped and the line becomes "1:1 2-11". A
                // place inside the one before, such as 3-6, leaves the end at 8.
                line.chop(line.size() - line.lastIndexOf(u'-') - 1);
                end = std::max(end, e);
                line += QString::number(end);
                continue;
            }
            line += QStringLiteral(" %1-%2").arg(s).arg(e);
            end = e;
        }
        expected << line;
    }
    // The parts need no brackets: ИЛИ binds more loosely than words side by side, so "слово
    // -начале ИЛИ любовь" excludes начале only from the first alternative.
    const ConcordanceResult together = searchQuery(searched, ConcordanceQuery::parse(alternatives.join(u" ИЛИ "_qs)),
                                                   options);
    // Written in the same form but without sorting or joining: the joint search itself has to
    // return its places in order and already merged.
    QStringList found;
    for (const ConcordanceHit &hit : together.verses) {
        QString line = QStringLiteral("%1:%2").arg(hit.book).arg(hit.verse + 1);
        for (int i = 0; i < hit.matchCount; ++i) {
            const auto [s, e] = together.matches[std::size_t(hit.firstMatch + i)];
            line += QStringLiteral(" %1-%2").arg(s).arg(e);
        }
        found << line;
    }
    // Two empty lists would be equal as well, so a row that finds nothing must not pass.
    QVERIFY(!expected.isEmpty());
    QCOMPARE(found, expected);
}

void ConcordanceTest::manyWordsAreCutAtOnce()
{
    QString pasted;
    for (int i = 0; i < 200000; ++i)
        pasted += QStringLiteral("слово ");
    const ConcordanceQuery parsed = ConcordanceQuery::parse(pasted);
    // The words are all alike and still fill the limit: the parser keeps repetitions, and it is
    // the search that counts them once.
    QCOMPARE(int(parsed.terms.size()), ConcordanceQuery::MaxWords);
    QVERIFY(parsed.wordsIgnored);
    // Six characters for "слово " times 64 gives 64 whole words, which are still within the limit.
    QVERIFY(!ConcordanceQuery::parse(pasted.left(6 * 64)).wordsIgnored);
    // A phrase of many words is cut in the same way.
    const ConcordanceQuery phrase = ConcordanceQuery::parse(u'"' + pasted);
    QCOMPARE(phrase.terms.size(), std::size_t(1));
    QCOMPARE(int(phrase.terms[0].words.size()), ConcordanceQuery::MaxWords);
}

void ConcordanceTest::repeatedTermsAreSearchedOnce_data()
{
    QTest::addColumn<QString>("once");
    QTest::addColumn<QString>("repeated");
    QTest::addColumn<bool>("matchCase");
    QTest::newRow("a word") << "слово"
                            << "слово слово Слово СЛОВО слово" << false;
    // With case matched only the same spelling counts as a repetition, so the row repeats Слово
    // unchanged, unlike the row before.
    QTest::newRow("a word, case matched") << "Слово"
                                          << "Слово Слово Слово" << true;
    QTest::newRow("a phrase") << "\"в начале\""
                              << "\"в начале\" \"В начале\" \"в начале\"" << false;
    QTest::newRow("a prefix") << "бог*"
                              << "бог* бог* Бог*" << false;
    QTest::newRow("two words") << "слово было"
                               << "слово было слово было было" << false;
}

// A term said again finds what it finds once: the same verses, the same words.
void ConcordanceTest::repeatedTermsAreSearchedOnce()
{
    QFETCH(QString, once);
    QFETCH(QString, repeated);
    QFETCH(bool, matchCase);
    ConcordanceOptions options;
    options.matchCase = matchCase;
    const ConcordanceResult a = findVerses(corpus(), ConcordanceQuery::parse(once), options);
    const ConcordanceResult b = findVerses(corpus(), ConcordanceQuery::parse(repeated), options);
    QVERIFY(!a.verses.empty());
    QCOMPARE(found(b), found(a));
    // The verses alone would not show a term searched twice; its places would then stand in the
    // list more than once.
    QCOMPARE(b.matches, a.matches);
}

// A stop asked for before or during the search ends it, said so in the result.
void ConcordanceTest::stopFlagEndsTheSearch()
{
    const ConcordanceQuery query = ConcordanceQuery::parse(QStringLiteral("слово"));
    std::atomic<bool> stop{false};
    // The flag is passed but not set, which must change nothing: the four verses with слово or
    // слова are found.
    const ConcordanceResult whole = findVerses(corpus(), query, {}, &stop);
    QVERIFY(!whole.stopped);
    QCOMPARE(whole.verses.size(), std::size_t(4));
    // Set before the search begins, so the result must say that it was stopped and hold no verses
    // at all. A caller can thus tell it from a search that found nothing.
    stop = true;
    const ConcordanceResult stopped = findVerses(corpus(), query, {}, &stop);
    QVERIFY(stopped.stopped);
    QVERIFY(stopped.verses.empty());
}

namespace {
// A corpus of a thousand books, each the first or the second made-up one, whose every book
// is slow to read while `slow` is set; counts the reads.
class WaitingCorpus : public ConcordanceCorpus
{
public:
    // Keeps only a reference, so the inner corpus must live longer; the shared one from corpus()
    // does.
    explicit WaitingCorpus(const ConcordanceCorpus &inner) : m_inner(inner) {}
    int bookCount() const override { return 1000; }
    // 1 + book % 2 maps odd books to the second made-up book and even ones to the first. The other
    // accessors use the same mapping, or text, folded bytes and verses would not belong together.
    QStringView text(int book) const override { return m_inner.text(1 + book % 2); }
    const FoldedBook &folded(int book) const override
    {
        ++begun;
        // Two milliseconds a book make a full pass on one thread last at least two seconds, long
        // enough to be interrupted.
        if (slow)
            QThread::msleep(2);
        return m_inner.folded(1 + book % 2);
    }
    int verseCount(int book) const override { return m_inner.verseCount(1 + book % 2); }
    ConcordanceVerse verse(int book, int index) const override { return m_inner.verse(1 + book % 2, index); }
    int verseAt(int book, int position) const override { return m_inner.verseAt(1 + book % 2, position); }
    const WordForms &forms() const override { return m_inner.forms(); }

    // Atomic, as the search may read books on another thread while the test looks on; mutable, as
    // folded() is const.
    mutable std::atomic<int> begun{0};
    std::atomic<bool> slow{true};

private:
    const ConcordanceCorpus &m_inner;
};
}  // namespace

// A query that runs long is stopped by the next one and by stop(), at once; the answer of a
// query that ends in time is there at once, and a late one comes through finished().
void ConcordanceTest::runStopsTheQueryBefore()
{
    // Declared before run, and so destroyed after it: a search still going when the test ends
    // would be reading this corpus.
    WaitingCorpus slow(corpus());
    ConcordanceRun run;
    QSignalSpy finished(&run, &ConcordanceRun::finished);
    const ConcordanceQuery query = ConcordanceQuery::parse(QStringLiteral("слово"));
    // start() waits up to the given number of milliseconds and returns true only if the answer is
    // there by then. 20 are far too few for a thousand slow books.
    QVERIFY(!run.start(slow, query, {}, 20));
    QVERIFY(run.running());
    // Waits until a book has really been read, so that the next start() interrupts a search under
    // way and not one that has yet to begin.
    QTRY_VERIFY(slow.begun > 0);

    // The next query replaces it: started, and the one before never answers.
    QElapsedTimer timer;
    timer.start();
    QVERIFY(run.start(corpus(), query, {}, 5000));
    // The wait allowed was 5000 ms, so only the clock shows that the slow search was dropped and
    // not first run to its end.
    QVERIFY(timer.elapsed() < 2000);
    QVERIFY(!run.running());
    // These are the verses of the two made-up books; an answer from the query before would list
    // books up to 1000.
    QCOMPARE(found(run.takeResult()), QStringList({"1:1", "1:2", "1:6", "2:3"}));

    QVERIFY(!run.start(slow, query, {}, 0));
    timer.restart();
    run.stop();
    QVERIFY(timer.elapsed() < 2000);
    QVERIFY(!run.running());
    // Lets the event loop run, so that a signal still queued from a stopped query would arrive and
    // be counted. The query answered within start() must not have sent one either.
    QTest::qWait(50);
    QCOMPARE(finished.count(), 0);

    // Quick again, a late answer comes through finished().
    slow.slow = false;
    // Without the delay the search may end before start() returns or after it, so both outcomes
    // are accepted here, and for the same reason at most one signal is asked for below.
    QVERIFY(!run.start(slow, query, {}, 0) || !run.running());
    QTRY_VERIFY(!run.running());
    const ConcordanceResult late = run.takeResult();
    // Both made-up books have слово, so each of the thousand must appear in the result.
    QCOMPARE(int(late.books().size()), 1000);
    QVERIFY(finished.count() <= 1);
}

void ConcordanceTest::formTable()
{
    const QByteArray table = madeUpForms();
    const WordForms forms(table);
    const auto of = [&forms](const char *word) {
        // Kept in a named variable because formsOf() fills the list with views, and for a word
        // outside the table the list holds that word itself.
        const QByteArray w = folded(word);
        std::vector<QByteArrayView> list;
        forms.formsOf(w, list);
        QStringList shown;
        for (const QByteArrayView f : list)
            shown << QString::fromUtf8(TextFold::toUtf8(f));
        // Sorted so that the comparison does not depend on the order in which the table gives the
        // forms.
        shown.sort();
        return shown;
    };
    QCOMPARE(of("слову"), QStringList({"слова", "слово", "слову"}));
#ifdef TARVEL_HAVE_STEMMER  // a word not in the text, by its stem
    // The word asked for comes back along with the group its stem leads to, though the table does
    // not list it.
    QCOMPARE(of("любовию"), QStringList({"любви", "любовию", "любовь", "любовью"}));
#endif
    // Neither the word nor its stem is known, so only the word itself is left; the list is never
    // empty here.
    QCOMPARE(of("дом"), QStringList({"дом"}));
#ifdef TARVEL_HAVE_STEMMER
    QCOMPARE(WordForms::stem(folded("любовь")), folded("любов"));
#endif
}

void ConcordanceTest::damagedFormTableIsEmpty()
{
    const QByteArray table = madeUpForms();
    // Nothing, a few bytes, a cut just where the words' starts begin, and a table short of its
    // last byte: each must give an empty table, not a part of the words.
    for (qsizetype cut : {qsizetype(0), qsizetype(3), qsizetype(28), table.size() - 1}) {
        const QByteArray damaged = table.left(cut);
        QCOMPARE(WordForms(damaged).wordCount(), 0);
    }
    QByteArray wrongOffset = table;
    wrongOffset[28 + 4] = char(0x7f);  // the second word's start, far past the pool
    // One bad offset empties the whole table, although its length is right and the other words are
    // intact.
    QCOMPARE(WordForms(wrongOffset).wordCount(), 0);
    // The undamaged table has its two groups of three, which shows that the zeros above come from
    // the damage.
    QCOMPARE(WordForms(table).wordCount(), 6);
}

void ConcordanceTest::summary_data()
{
    QTest::addColumn<int>("verses");
    QTest::addColumn<int>("books");
    QTest::addColumn<QString>("text");
    // With no verses the line has no numbers at all, so nothing needs to agree.
    QTest::newRow("none") << 0 << 0 << "Ничего не найдено";
    QTest::newRow("1 1") << 1 << 1 << "Найдено: 1 стих в 1 книге";
    QTest::newRow("2 2") << 2 << 2 << "Найдено: 2 стиха в 2 книгах";
    QTest::newRow("5 5") << 5 << 5 << "Найдено: 5 стихов в 5 книгах";
    // The two nouns follow different rules. Verses have three forms, and 11 to 14 take стихов.
    // Books have two after "в": книге for numbers ending in 1 except 11, книгах for the others.
    QTest::newRow("11 11") << 11 << 11 << "Найдено: 11 стихов в 11 книгах";
    QTest::newRow("12 14") << 12 << 14 << "Найдено: 12 стихов в 14 книгах";
    QTest::newRow("14 4") << 14 << 4 << "Найдено: 14 стихов в 4 книгах";
    QTest::newRow("114 34") << 114 << 34 << "Найдено: 114 стихов в 34 книгах";
    QTest::newRow("4 24") << 4 << 24 << "Найдено: 4 стиха в 24 книгах";
    QTest::newRow("21 21") << 21 << 21 << "Найдено: 21 стих в 21 книге";
    QTest::newRow("24 3") << 24 << 3 << "Найдено: 24 стиха в 3 книгах";
    // 111 ends in 11 and takes стихов, while 1 beside it takes книге: each number is judged by
    // itself.
    QTest::newRow("111 1") << 111 << 1 << "Найдено: 111 стихов в 1 книге";
    QTest::newRow("159 41") << 159 << 41 << "Найдено: 159 стихов в 41 книге";
    QTest::newRow("1001 77") << 1001 << 77 << "Найдено: 1001 стих в 77 книгах";
}

void ConcordanceTest::summary()
{
    QFETCH(int, verses);
    QFETCH(int, books);
    QFETCH(QString, text);
    QCOMPARE(concordanceSummary(verses, books), text);
}

// Creates a QCoreApplication without a GUI. The event loop is needed for qWait(), QTRY_VERIFY and
// signals queued from another thread.
QTEST_GUILESS_MAIN(ConcordanceTest)
#include "tst_concordance.moc"
