// The reference parser: the text is cut into words, numbers and marks once; a reference is
// a book's name standing right before a chapter number, with its verses and range after it.
#include "Reference.h"

#include "BookTable.h"
#include "RussianText.h"
#include "VerseMap.h"

#include <QStringList>

#include <algorithm>
#include <vector>

namespace {

// A word longer than this is no part of a name; a number longer than this is no chapter.
constexpr qsizetype MaxWord = 40;
constexpr qsizetype MaxDigits = 6;
// Words and marks a name may span: "Первое послание к Фессалоникийцам (Солунянам)".
constexpr int MaxNameTokens = 14;

struct Token
{
    enum Kind { Word, Number, Colon, Comma, Dot, Dash, Other } kind;
    qsizetype start;
    qsizetype end;
    int value = 0;  // of a number
};

bool isDash(QChar c)
{
    return c == u'-' || c == u'\u2010' || c == u'\u2011' || c == u'\u2012' || c == u'\u2013' || c == u'\u2014'
           || c == u'\u2015' || c == u'\u2212';
}

std::vector<Token> tokenize(QStringView text)
{
    std::vector<Token> tokens;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        const QChar c = text[i];
        if (c.isSpace()) {
            ++i;
            continue;
        }
        const qsizetype start = i;
        if (c >= u'0' && c <= u'9') {
            int value = 0;
            while (i < n && text[i] >= u'0' && text[i] <= u'9') {
                if (i - start < MaxDigits)
                    value = value * 10 + (text[i].unicode() - u'0');
                else
                    value = 9'999'999;  // no book has such a chapter or verse
                ++i;
            }
            tokens.push_back({Token::Number, start, i, value});
        } else if (c.isLetter()) {
            while (i < n && (text[i].isLetter() || text[i].isMark()))
                ++i;
            tokens.push_back({Token::Word, start, i});
        } else {
            ++i;
            Token::Kind kind = Token::Other;
            if (c == u':')
                kind = Token::Colon;
            else if (c == u',')
                kind = Token::Comma;
            else if (c == u'.')
                kind = Token::Dot;
            else if (isDash(c))
                kind = Token::Dash;
            tokens.push_back({kind, start, i});
        }
    }
    return tokens;
}

QString plural(int n, QStringView one, QStringView few, QStringView many)
{
    return RussianText::count(n, one, few, many);
}

QString quoted(QStringView text)
{
    const QStringView trimmed = text.trimmed();
    if (trimmed.size() > 30)
        return QStringLiteral("«%1…»").arg(trimmed.left(30));
    return QStringLiteral("«%1»").arg(trimmed);
}

// A book's title in the messages: the catalogue's, with its misspellings mended.
QString messageTitle(int book)
{
    QString title = PlainTitle(book);
    title.replace(u"Филлипийцам"_qs, u"Филиппийцам"_qs);
    title.replace(u"Коллосянам"_qs, u"Колоссянам"_qs);
    title.replace(u"Екклезиаста,или"_qs, u"Екклесиаста, или"_qs);
    return title;
}

// "книге «…»" (where), or with genitive "книги «…»" (of which); never "книга" twice: a
// title that opens with "Книга" goes on after it ("книге пророка Ионы"), and one with
// "книга" inside is declined ("первой книге Царств", "второй книги Маккавейской").
QString bookOf(int book, bool genitive = false)
{
    const QString title = messageTitle(book);
    const QString noun = genitive ? u"книги"_qs : u"книге"_qs;
    if (title.startsWith(u"Книга "))
        return noun + title.mid(5);
    if (const qsizetype at = title.indexOf(u" книга "); at > 0) {
        static const QList<std::pair<QString, QString>> ordinals = {
            {u"Первая"_qs, u"первой"_qs}, {u"Вторая"_qs, u"второй"_qs},
            {u"Третья"_qs, u"третьей"_qs}, {u"Четвёртая"_qs, u"четвёртой"_qs}};
        QString rest = title.mid(at + 7);
        if (rest.endsWith(u"ская"))
            rest = rest.chopped(2) + u"ой"_qs;
        for (const auto &[ordinal, declined] : ordinals)
            if (title.left(at) == ordinal)
                return declined + u' ' + noun + u' ' + rest;
    }
    return noun + QStringLiteral(" «%1»").arg(title);
}

// "В книге …", "Во второй книге …": where, opening a sentence.
QString inBook(int book)
{
    const QString where = bookOf(book);
    return (where.startsWith(u"второй") ? u"Во "_qs : u"В "_qs) + where;
}

bool isPsalter(int book)
{
    return BookTable[book - 1].has(BookTreatment::Psalter);
}

// A chapter with a name of its own (the Prayer of Manasseh).
bool isNamedChapter(int book, int chapter)
{
    return !ChapterName(book, chapter).isEmpty();
}

QString chaptersMessage(int book, const VerseMap &map)
{
    if (isPsalter(book))
        return QStringLiteral("В Псалтыри %1.").arg(plural(map.chapterCount(), u"псалом", u"псалма", u"псалмов"));
    int headed = map.chapterCount();
    QString named;
    if (isNamedChapter(book, headed)) {
        named = QStringLiteral(" и %1 (%2)").arg(ChapterName(book, headed, true),
                                                  RussianText::unbroken(QStringLiteral("%1 %2").arg(ShortName(book)).arg(headed)));
        --headed;
    }
    return QStringLiteral("%1 %2%3.").arg(inBook(book), plural(headed, u"глава", u"главы", u"глав"), named);
}

QString versesMessage(int book, int chapter, const VerseMap &map)
{
    const QString verses = plural(map.verseCount(chapter), u"стих", u"стиха", u"стихов");
    if (isNamedChapter(book, chapter))
        return QStringLiteral("%1 — %2.").arg(ChapterName(book, chapter, true), verses);
    if (map.chapterCount() == 1)
        return QStringLiteral("%1 одна глава, %2.").arg(inBook(book), verses);
    if (isPsalter(book))
        return QStringLiteral("В псалме %1 — %2.").arg(chapter).arg(verses);
    return QStringLiteral("В главе %1 %2 %3.").arg(chapter).arg(bookOf(book, true), verses);
}

QString unknownName(QStringView name)
{
    QString message = QStringLiteral("Нет книги %1.").arg(quoted(name));
    const QList<int> nearest = NearestBooks(name, 3);
    if (nearest.isEmpty())
        return message + QStringLiteral(" Напишите название, как в оглавлении, или сокращение: Быт, Пс, Мф, Ин, 1\u00a0Кор.");
    QStringList names;
    for (int book : nearest)
        names << QStringLiteral("%1 (%2)").arg(RussianText::unbroken(ShortName(book)), messageTitle(book));
    return message + QStringLiteral(" Похожие: ") + names.join(QStringLiteral(", ")) + u'.';
}

QString ambiguousName(QStringView name, const QList<int> &books)
{
    QStringList names;
    for (int book : books.mid(0, 6))
        names << RussianText::unbroken(ShortName(book));
    return QStringLiteral("Название %1 подходит к нескольким книгам: %2%3. Напишите его полнее.")
        .arg(quoted(name), names.join(QStringLiteral(", ")),
             books.size() > 6 ? QStringLiteral(" и другим") : QString());
}

class Parser
{
public:
    explicit Parser(QStringView text) : m_text(text), m_tokens(tokenize(text)) {}

    ReferenceParse run()
    {
        if (m_tokens.empty())
            return failure(QStringLiteral("Напишите место: книгу, главу и стих, например «Ин\u00a03:16» или «Пс\u00a022»."));
        bool anyNumber = false;
        for (size_t k = 0; k < m_tokens.size(); ++k) {
            if (m_tokens[k].kind != Token::Number)
                continue;
            anyNumber = true;
            BookNameMatch match;
            qsizetype nameStart = 0;
            if (!findName(k, match, nameStart))
                continue;
            return numbersAfter(k, match);
        }
        // No chapter: the whole text, or its end, names a book.
        BookNameMatch match;
        qsizetype nameStart = 0;
        if (findName(m_tokens.size(), match, nameStart)) {
            Reference reference;
            reference.book = match.book;
            if (match.chapter > 0)
                reference.chapterFrom = reference.chapterTo = match.chapter;
            return {reference, {}};
        }
        if (!m_firstError.isEmpty())
            return failure(m_firstError);
        if (anyNumber)
            return failure(
                QStringLiteral("В ссылке нет названия книги: напишите его перед главой, например «Ин\u00a03:16»."));
        return failure(unknownName(m_text));
    }

private:
    static ReferenceParse failure(const QString &message) { return {{}, message}; }

    bool nameToken(const Token &token) const
    {
        if (token.kind == Token::Word)
            return token.end - token.start <= MaxWord;
        return token.kind == Token::Dot || token.kind == Token::Comma || token.kind == Token::Dash
               || (token.kind == Token::Other && m_text[token.start] != u':');
    }

    // A leading ordinal of a name ("1" of "1 Кор", "1-е"): a number 1..4 right before a word.
    bool ordinalAt(size_t j, size_t k) const
    {
        const Token &token = m_tokens[j];
        if (token.kind != Token::Number || token.value < 1 || token.value > 4 || token.end - token.start != 1)
            return false;
        return j + 1 < k && (m_tokens[j + 1].kind == Token::Word || m_tokens[j + 1].kind == Token::Dash);
    }

    // Looks for a book's name in the tokens right before token k: the longest that names a
    // book by a whole name, else the longest that names one by its beginning. Notes the first
    // name that named none, or more than one, for the message.
    bool findName(size_t k, BookNameMatch &match, qsizetype &nameStart)
    {
        if (k == 0)
            return false;
        const Token &last = m_tokens[k - 1];
        if (last.kind != Token::Word && last.kind != Token::Dot
            && !(last.kind == Token::Other && m_text[last.start] == u')'))
            return false;
        std::vector<size_t> starts;  // candidate first tokens, the nearest first
        for (size_t j = k; j-- > 0 && k - j <= size_t(MaxNameTokens);) {
            const Token &token = m_tokens[j];
            if (token.kind == Token::Word || ordinalAt(j, k))
                starts.push_back(j);
            if (!nameToken(token) && !ordinalAt(j, k))
                break;
            if (token.kind == Token::Number)
                break;
        }
        if (starts.empty())
            return false;
        std::vector<BookNameMatch> found(starts.size());
        for (size_t i = starts.size(); i-- > 0;) {
            const QStringView name = span(starts[i], k);
            found[i] = FindBookByName(name);
        }
        // FindBookByName gives whole names before beginnings; the longest name wins, and only
        // where what stands before it is no part of a name the reader meant.
        for (size_t i = starts.size(); i-- > 0;) {
            if (found[i].book > 0) {
                const size_t before = partOfNameBefore(starts, i, found[i].book);
                if (before != 0) {
                    // Named from the farthest word of the would-be name.
                    size_t first = before;
                    while (first + 1 < starts.size() && namePartAt(starts[first + 1]))
                        ++first;
                    if (m_firstError.isEmpty())
                        m_firstError = unknownName(span(starts[first], k));
                    return false;
                }
                match = found[i];
                nameStart = m_tokens[starts[i]].start;
                return true;
            }
        }
        if (m_firstError.isEmpty()) {
            // The nearest word, with its ordinal, is what the reader meant as the name.
            size_t nearest = 0;
            if (starts.size() > 1 && m_tokens[starts[1]].kind == Token::Number)
                nearest = 1;
            const QStringView name = span(starts[nearest], k);
            m_firstError = found[nearest].books.isEmpty() ? unknownName(name)
                                                          : ambiguousName(name, found[nearest].books);
        }
        return false;
    }

    // The first token before the name that begins at starts[i] that looks like a part of
    // a book's name (a word like a name's word, or an ordinal), past the words a reference
    // may carry ("книга", "пророка", "святого"…); 0 when an unrelated word or nothing stands
    // there ("см. Ин 3:16"). "Откровения Иоанна" is not "Иоанна", nor "4 Ин" "Ин", nor
    // "Послание Иоанна" the Gospel.
    size_t partOfNameBefore(const std::vector<size_t> &starts, size_t i, int book) const
    {
        for (size_t j = i + 1; j < starts.size(); ++j) {
            const Token &token = m_tokens[starts[j]];
            if (token.kind == Token::Number)
                return j;
            const QStringView word = m_text.mid(token.start, token.end - token.start);
            if (IsCarriedWord(word, book))
                continue;
            return LooksLikeNameWord(word) || IsCarriedWord(word) ? j : 0;
        }
        return 0;
    }

    bool namePartAt(size_t t) const
    {
        const Token &token = m_tokens[t];
        if (token.kind == Token::Number)
            return true;
        const QStringView word = m_text.mid(token.start, token.end - token.start);
        return IsCarriedWord(word) || LooksLikeNameWord(word);
    }

    QStringView span(size_t from, size_t to) const
    {
        return m_text.mid(m_tokens[from].start, m_tokens[to - 1].end - m_tokens[from].start);
    }

    bool is(size_t i, Token::Kind kind) const { return i < m_tokens.size() && m_tokens[i].kind == kind; }
    bool separatorAt(size_t i) const
    {
        return (is(i, Token::Colon) || is(i, Token::Comma) || is(i, Token::Dot)) && is(i + 1, Token::Number);
    }

    ReferenceParse numbersAfter(size_t k, const BookNameMatch &match)
    {
        // C [sep V] [dash X [sep Y]]; a verse typed as 0 is no verse of the chapter.
        int c = m_tokens[k].value, v = 0, x = 0, y = 0;
        bool zeroVerse = false;
        size_t i = k + 1;
        if (separatorAt(i)) {
            v = m_tokens[i + 1].value;
            zeroVerse = v == 0;
            i += 2;
        }
        bool range = false;
        if (is(i, Token::Dash) && is(i + 1, Token::Number)) {
            range = true;
            x = m_tokens[i + 1].value;
            i += 2;
            if (separatorAt(i)) {
                y = m_tokens[i + 1].value;
                zeroVerse = zeroVerse || y == 0;
            }
        }

        const int book = match.book;
        const VerseMap &map = VerseMap::forBook(book);
        if (zeroVerse) {
            const int chapter = match.chapter > 0 ? match.chapter : std::max(1, std::min(c, map.chapterCount()));
            return failure(c >= 1 && c <= map.chapterCount() ? versesMessage(book, chapter, map)
                                                             : chaptersMessage(book, map));
        }
        Reference r;
        r.book = book;
        const bool oneChapter = match.chapter > 0 || map.chapterCount() == 1;
        if (oneChapter) {
            // Its one chapter is chapter 1 as typed; a single number is a verse ("Иуд 3").
            const int chapter = match.chapter > 0 ? match.chapter : 1;
            const auto notOne = [&] {
                return failure(match.chapter > 0 ? versesMessage(book, chapter, map) : chaptersMessage(book, map));
            };
            if (v == 0) {
                v = c;
                c = 1;
                if (range && y > 0) {  // "Иуд 3-1:5" reads as 1:3-1:5
                    if (x != 1)
                        return notOne();
                } else if (range) {
                    y = x;
                    x = 1;
                    if (y < 1)
                        return failure(versesMessage(book, chapter, map));
                }
            }
            if (c != 1 || (range && y > 0 && x != 1))
                return notOne();
            if (v < 1)
                return failure(versesMessage(book, chapter, map));
            c = chapter;
            if (range && y > 0)
                x = chapter;
        }
        r.chapterFrom = c;
        if (v == 0) {
            if (!range) {
                r.chapterTo = c;
            } else if (y == 0) {
                r.chapterTo = x;  // chapters c to x
            } else {
                r.verseFrom = 1;  // from the start of chapter c to x:y
                r.chapterTo = x;
                r.verseTo = y;
            }
        } else {
            r.verseFrom = v;
            if (!range) {
                r.chapterTo = c;
                r.verseTo = v;
            } else if (y == 0) {
                r.chapterTo = c;
                r.verseTo = x;
            } else {
                r.chapterTo = x;
                r.verseTo = y;
            }
        }
        return checked(r, map);
    }

    ReferenceParse checked(const Reference &r, const VerseMap &map)
    {
        for (const int chapter : {r.chapterFrom, r.chapterTo}) {
            if (chapter < 1 || chapter > map.chapterCount())
                return failure(chaptersMessage(r.book, map));
        }
        if (r.verseFrom > 0) {
            for (const auto &[chapter, verse] :
                 {std::pair{r.chapterFrom, r.verseFrom}, std::pair{r.chapterTo, r.verseTo}}) {
                if (verse < 1 || verse > map.verseCount(chapter))
                    return failure(versesMessage(r.book, chapter, map));
            }
        }
        const bool backwards = r.verseFrom > 0 ? map.find(r.chapterTo, r.verseTo) < map.find(r.chapterFrom, r.verseFrom)
                                               : r.chapterTo < r.chapterFrom;
        if (backwards) {
            Reference from = r, to = r;
            from.chapterTo = from.chapterFrom;
            from.verseTo = from.verseFrom;
            to.chapterFrom = to.chapterTo;
            to.verseFrom = to.verseTo;
            return failure(QStringLiteral("Конец отрывка (%1) стоит раньше его начала (%2).")
                               .arg(RussianText::unbroken(FormatReference(to)),
                                    RussianText::unbroken(FormatReference(from))));
        }
        return {r, {}};
    }

    QStringView m_text;
    std::vector<Token> m_tokens;
    QString m_firstError;
};

}  // namespace

ReferenceParse ParseReference(QStringView text)
{
    return Parser(text).run();
}

QString FormatReference(const Reference &r)
{
    if (r.book < 1 || r.book > BookCount)
        return {};
    if (r.chapterFrom < 1)
        return ShortName(r.book);
    const int chapterTo = r.chapterTo > 0 ? r.chapterTo : r.chapterFrom;
    const int verseTo = r.verseTo > 0 ? r.verseTo : r.verseFrom;
    const QChar dash(u'\u2013');
    if (chapterTo == r.chapterFrom && isNamedChapter(r.book, r.chapterFrom)) {
        const QString name = ChapterName(r.book, r.chapterFrom);
        if (r.verseFrom < 1)
            return name;
        if (verseTo == r.verseFrom)
            return QStringLiteral("%1 %2").arg(name).arg(r.verseFrom);
        return QStringLiteral("%1 %2%3%4").arg(name).arg(r.verseFrom).arg(dash).arg(verseTo);
    }
    const QString book = ShortName(r.book);
    if (r.verseFrom < 1) {
        if (chapterTo == r.chapterFrom)
            return QStringLiteral("%1 %2").arg(book).arg(r.chapterFrom);
        return QStringLiteral("%1 %2%3%4").arg(book).arg(r.chapterFrom).arg(dash).arg(chapterTo);
    }
    if (chapterTo == r.chapterFrom) {
        if (verseTo == r.verseFrom)
            return QStringLiteral("%1 %2:%3").arg(book).arg(r.chapterFrom).arg(r.verseFrom);
        return QStringLiteral("%1 %2:%3%4%5").arg(book).arg(r.chapterFrom).arg(r.verseFrom).arg(dash).arg(verseTo);
    }
    return QStringLiteral("%1 %2:%3%4%5:%6")
        .arg(book)
        .arg(r.chapterFrom)
        .arg(r.verseFrom)
        .arg(dash)
        .arg(chapterTo)
        .arg(verseTo);
}

bool ReferencePositions(const Reference &r, int &start, int &end)
{
    if (r.book < 1 || r.book > BookCount)
        return false;
    if (r.chapterFrom < 1) {
        start = end = 0;
        return true;
    }
    const VerseMap &map = VerseMap::forBook(r.book);
    if (r.verseFrom < 1) {
        start = end = map.chapterStart(r.chapterFrom);
        return start >= 0;
    }
    const int first = map.find(r.chapterFrom, r.verseFrom);
    const int last = map.find(r.chapterTo > 0 ? r.chapterTo : r.chapterFrom, r.verseTo > 0 ? r.verseTo : r.verseFrom);
    if (first < 0 || last < first)
        return false;
    start = map.at(first).start;
    end = map.at(last).end;
    return true;
}

Reference ReferenceForSelection(int book, int start, int end)
{
    Reference r;
    if (book < 1 || book > BookCount)
        return r;
    r.book = book;
    const VerseMap &map = VerseMap::forBook(book);
    const int first = map.indexAt(start);
    const int last = map.indexAt(end > start ? end - 1 : start);
    if (first < 0 || last < 0)
        return r;
    r.chapterFrom = map.at(first).chapter;
    r.verseFrom = map.at(first).verse;
    r.chapterTo = map.at(last).chapter;
    r.verseTo = map.at(last).verse;
    return r;
}
