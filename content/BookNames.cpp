// The names of the books: the rows of names of the table of the books, the names made from
// the titles, and their lookup by a typed name.
#include "BookNames.h"

#include "Catalogue.h"

#include <QStringList>

#include <algorithm>
#include <limits>
#include <vector>

namespace {

#define TARVEL_BOOK(code, title, ...) title,
const char16_t *const Titles[BookCount] = {
#include "BookRows.inc"
};
#undef TARVEL_BOOK

#define TARVEL_BOOK_NAMES(shortName, names) {shortName, names},
struct NamesRow
{
    const char16_t *shortName;
    const char16_t *names;  // the short name first, separated by ","; "@N" ends a name of chapter N
};
const NamesRow NameRows[BookCount] = {
#include "BookNames.inc"
};
#undef TARVEL_BOOK_NAMES

// A typed word longer than this is no name; longer words are not looked at.
constexpr qsizetype MaxWord = 40;

struct NameKey
{
    QString key;  // folded
    int book;
    int chapter;  // 0, or the one chapter the name addresses
    bool isShort;
};

bool isOrdinalWord(QStringView word, int &value)
{
    static const struct
    {
        const char16_t *stem;
        int value;
    } Ordinals[] = {{u"перв", 1}, {u"втор", 2}, {u"трет", 3}, {u"четверт", 4}};
    // Every case of the three genders: "Первое", "в Первом", "Первой книги", "Третьего".
    static const char16_t *const Endings[] = {u"ая", u"ое", u"ой", u"ый",   u"ья",   u"ье",  u"ий",  u"ого", u"ому",
                                              u"ом", u"ую", u"ым", u"ьего", u"ьему", u"ьем", u"ьей", u"ью",  u"ьим"};
    for (const auto &ordinal : Ordinals) {
        const QStringView stem(ordinal.stem);
        if (!word.startsWith(stem))
            continue;
        const QStringView ending = word.mid(stem.size());
        for (const char16_t *e : Endings) {
            if (ending == QStringView(e)) {
                value = ordinal.value;
                return true;
            }
        }
    }
    return false;
}

// A leading "1", "1-е", "1-я", "I", "II", "III", "IV" or "первое" as its digit.
int leadingOrdinal(QStringView word)
{
    int value = 0;
    if (isOrdinalWord(word, value))
        return value;
    if (word == u"i")
        return 1;
    if (word == u"ii")
        return 2;
    if (word == u"iii")
        return 3;
    if (word == u"iv")
        return 4;
    if (word.isEmpty() || word[0] < u'1' || word[0] > u'4')
        return 0;
    const QStringView rest = word.mid(1);
    if (rest.isEmpty())
        return word[0].unicode() - u'0';
    static const char16_t *const Suffixes[] = {u"-е",  u"-я", u"-ое", u"-ая", u"-ой", u"-ый", u"-ья",
                                               u"-ье", u"-й", u"е",   u"я",   u"ое",  u"ая"};
    for (const char16_t *suffix : Suffixes) {
        if (rest == QStringView(suffix))
            return word[0].unicode() - u'0';
    }
    return 0;
}

std::vector<NameKey> makeKeys()
{
    std::vector<NameKey> keys;
    auto add = [&](const QString &name, int book, int chapter, bool isShort) {
        const QString key = FoldBookName(name);
        if (!key.isEmpty())
            keys.push_back({key, book, chapter, isShort});
    };
    for (int n = 1; n <= BookCount; ++n) {
        const QStringList names = QString::fromUtf16(NameRows[n - 1].names).split(u',');
        for (qsizetype i = 0; i < names.size(); ++i) {
            QString name = names[i].trimmed();
            int chapter = 0;
            const qsizetype at = name.indexOf(u'@');
            if (at >= 0) {
                chapter = name.mid(at + 1).toInt();
                name.truncate(at);
            }
            add(name, n, chapter, i == 0);
        }
        // The title, and the title without the words that open many titles.
        const QString title = FoldBookName(QStringView(Titles[n - 1]));
        add(title, n, 0, false);
        QString digit;
        QString rest = title;
        if (!rest.isEmpty() && rest[0] >= u'1' && rest[0] <= u'4' && rest.size() > 2 && rest[1] == u' ') {
            digit = rest.left(2);
            rest = rest.mid(2);
        }
        static const char16_t *const Openings[] = {u"книга пророка ", u"книга ",      u"евангелие от ",
                                                   u"евангелие ",     u"послание к ", u"послание "};
        for (const char16_t *opening : Openings) {
            const QStringView open(opening);
            // "Послание Иеремии" stays whole: "Иеремии" is the prophet's book.
            if (rest.startsWith(open) && !(open == u"послание " && digit.isEmpty())) {
                add(digit + rest.mid(open.size()), n, 0, false);
                if (open == u"евангелие от ")
                    add(rest.mid(open.size() - 3), n, 0, false);  // "от Иоанна"
            }
        }
    }
    std::sort(keys.begin(), keys.end(), [](const NameKey &a, const NameKey &b) { return a.key < b.key; });
    return keys;
}

const std::vector<NameKey> &nameKeys()
{
    static const std::vector<NameKey> keys = makeKeys();
    return keys;
}

// Each word of typed is a prefix of the same word of key, and typed has no more words.
bool wordsArePrefixes(QStringView typed, QStringView key)
{
    qsizetype t = 0, k = 0;
    while (t < typed.size()) {
        if (k >= key.size())
            return false;
        if (typed[t] == u' ') {
            // Skip the rest of the key's word.
            while (k < key.size() && key[k] != u' ')
                ++k;
            if (k >= key.size())
                return false;
            ++t;
            ++k;
            continue;
        }
        if (typed[t] != key[k])
            return false;
        ++t;
        ++k;
    }
    return true;
}

// Among names equal to the typed one a short name wins; among names it begins, none does.
BookNameMatch fromCandidates(const std::vector<const NameKey *> &found, bool exact)
{
    BookNameMatch match;
    if (found.empty())
        return match;
    for (const NameKey *key : found) {
        if (exact && key->isShort) {
            match.book = key->book;
            return match;
        }
    }
    bool one = true;
    for (const NameKey *key : found)
        one = one && key->book == found.front()->book && key->chapter == found.front()->chapter;
    if (one) {
        match.book = found.front()->book;
        match.chapter = found.front()->chapter;
        return match;
    }
    for (const NameKey *key : found) {
        if (!match.books.contains(key->book))
            match.books.append(key->book);
    }
    std::sort(match.books.begin(), match.books.end());
    if (match.books.size() == 1) {
        // Names of the whole book and of one chapter of it: the whole book.
        match.book = match.books.front();
        match.books.clear();
    }
    return match;
}

// The words of the titles in the cases references use, as the title has them: "в Послании",
// "Откровения", "Плача Иеремии", "Песни песней", "2 Маккавейской".
const struct
{
    const char16_t *form;
    const char16_t *word;
} CaseForms[] = {
    {u"послания", u"послание"},
    {u"послании", u"послание"},
    {u"посланию", u"послание"},
    {u"посланием", u"послание"},
    {u"евангелия", u"евангелие"},
    {u"евангелии", u"евангелие"},
    {u"евангелию", u"евангелие"},
    {u"откровения", u"откровение"},
    {u"откровении", u"откровение"},
    {u"откровению", u"откровение"},
    {u"откровением", u"откровение"},
    {u"деяний", u"деяния"},
    {u"деяниях", u"деяния"},
    {u"деяниям", u"деяния"},
    {u"плача", u"плач"},
    {u"плаче", u"плач"},
    {u"песни", u"песнь"},
    {u"песне", u"песнь"},
    {u"притчей", u"притчи"},
    {u"притчах", u"притчи"},
    {u"притчам", u"притчи"},
    {u"премудрости", u"премудрость"},
    {u"молитвы", u"молитва"},
    {u"молитве", u"молитва"},
    {u"маккавейской", u"маккавейская"},
    {u"маккавейскую", u"маккавейская"},
    {u"псалтири", u"псалтирь"},
    {u"псалтыри", u"псалтирь"},
    {u"псалтырь", u"псалтирь"},
};

// Words a reference may carry around a book's name that name nothing themselves: "книга",
// "пророка", "святого апостола", "соборное", "в" before a name in the prepositional.
const char16_t *const CarriedWords[] = {
    u"книга",    u"книги",     u"книге",     u"книгу",       u"книгой",   u"пророка",
    u"святого",  u"святых",    u"апостола",  u"апостолов",   u"соборное", u"соборного",
    u"соборном", u"соборному", u"богослова", u"евангелиста", u"павла",
};

bool isCarriedWord(QStringView word)
{
    for (const char16_t *carried : CarriedWords) {
        if (word == QStringView(carried))
            return true;
    }
    return false;
}

// The abbreviations of the carried words and of the titles' common words that printed Bibles
// and readers write: "Деян. св. апост.", "Откр. Иоан. Богосл.", "Ев. от Иоан.", "1 Посл.
// Петра", "Соб. посл. Иак.". None is a word of a book's own name ("пр" is, of "1 Пр").
const struct
{
    const char16_t *abbreviation;
    const char16_t *word;
} Abbreviations[] = {
    {u"св", u"святого"},       {u"свят", u"святого"},           {u"свв", u"святых"},
    {u"ап", u"апостола"},      {u"апост", u"апостола"},         {u"апп", u"апостолов"},
    {u"богосл", u"богослова"}, {u"прор", u"пророка"},           {u"кн", u"книга"},
    {u"соб", u"соборное"},     {u"собор", u"соборное"},         {u"соборн", u"соборное"},
    {u"ев", u"евангелие"},     {u"еванг", u"евангелие"},        {u"евангел", u"евангелие"},
    {u"посл", u"послание"},    {u"евангелист", u"евангелиста"},
};

// The whole word of an abbreviation, or the word itself.
QStringView unabbreviated(QStringView word)
{
    for (const auto &entry : Abbreviations) {
        if (word == QStringView(entry.abbreviation))
            return QStringView(entry.word);
    }
    return word;
}

// Each word of a folded name as the table writes it: case forms of the titles' words made
// nominative, carried words dropped, a leading "в" or "во" dropped.
QString wordsAsWritten(const QString &folded)
{
    const QStringList words = folded.split(u' ', Qt::SkipEmptyParts);
    QStringList kept;
    for (qsizetype i = 0; i < words.size(); ++i) {
        // Abbreviated words only within a name of several: alone, "Посл" and "Ев" begin
        // names of books.
        const QString word = words.size() > 1 ? unabbreviated(words[i]).toString() : words[i];
        if (i == 0 && words.size() > 1 && (word == u"в" || word == u"во"))
            continue;
        if (isCarriedWord(word) && words.size() > 1)
            continue;
        QString written = word;
        for (const auto &form : CaseForms) {
            if (word == QStringView(form.form)) {
                written = QString::fromUtf16(form.word);
                break;
            }
        }
        kept << written;
    }
    return kept.join(u' ');
}

// Whether the title of book n holds the word (every book's does for n = 0).
bool titleHolds(int book, QStringView word)
{
    if (book == 0)
        return true;
    if (book < 1 || book > BookCount)
        return false;
    return FoldBookName(QStringView(Titles[book - 1])).split(u' ').contains(word);
}

int editDistance(QStringView a, QStringView b)
{
    std::vector<int> row(size_t(b.size()) + 1);
    for (size_t j = 0; j < row.size(); ++j)
        row[j] = int(j);
    for (qsizetype i = 1; i <= a.size(); ++i) {
        int diagonal = row[0];
        row[0] = int(i);
        for (qsizetype j = 1; j <= b.size(); ++j) {
            const int above = row[size_t(j)];
            row[size_t(j)] = std::min({above + 1, row[size_t(j - 1)] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row.back();
}

}  // namespace

QString FoldBookName(QStringView name)
{
    QString folded;
    folded.reserve(std::min<qsizetype>(name.size(), MaxWord * 4));
    bool blank = true;
    for (QChar c : name) {
        if (folded.size() > MaxWord * 4)
            break;
        c = c.toLower();
        if (c == u'ё')
            c = u'е';
        if (c.isLetterOrNumber() || c == u'-') {
            if (c == u'-' && blank)
                continue;
            folded += c;
            blank = false;
        } else if (!blank) {
            folded += u' ';
            blank = true;
        }
    }
    while (folded.endsWith(u' ') || folded.endsWith(u'-'))
        folded.chop(1);
    folded = wordsAsWritten(folded);
    // A leading ordinal as its digit, and a blank after it: "1кор", "I Кор", "1-е Кор".
    qsizetype firstEnd = folded.indexOf(u' ');
    if (firstEnd < 0)
        firstEnd = folded.size();
    const QStringView first = QStringView(folded).left(firstEnd);
    if (const int ordinal = leadingOrdinal(first)) {
        folded = QString::number(ordinal) + (firstEnd < folded.size() ? folded.mid(firstEnd) : QString());
    } else if (first.size() > 1 && first[0] >= u'1' && first[0] <= u'4' && first[1].isLetter()) {
        folded.insert(1, u' ');
    } else if (first.size() > 2 && first[0] >= u'1' && first[0] <= u'4' && first[1] == u'-' && first[2].isLetter()) {
        folded[1] = u' ';
    }
    // Hyphens left inside words are blanks too.
    folded.replace(u'-', u' ');
    return folded.simplified();
}

bool IsCarriedWord(QStringView word, int book)
{
    if (word.size() > MaxWord)
        return false;
    const QString lower = word.toString().toLower().replace(u'ё', u'е');
    const QStringView folded = unabbreviated(lower);
    if (isCarriedWord(folded))
        return true;
    static const char16_t *const Others[] = {u"от", u"к", u"в", u"во", u"святое", u"святом", u"апостольские"};
    for (const char16_t *other : Others) {
        if (folded == QStringView(other))
            return true;
    }
    // "Послание" before an epistle's name, "Евангелие" before a gospel's: "Послание Иоанна"
    // is none of the Gospel of John, and "Евангелие Иакова" not the epistle.
    static const char16_t *const Epistle[] = {u"послание", u"послания", u"послании", u"посланию", u"посланием"};
    static const char16_t *const Gospel[] = {u"евангелие", u"евангелия", u"евангелии", u"евангелию"};
    const auto among = [&](const auto &words) {
        return std::any_of(std::begin(words), std::end(words),
                           [&](const char16_t *w) { return folded == QStringView(w); });
    };
    if (among(Epistle))
        return titleHolds(book, u"послание");
    if (among(Gospel))
        return titleHolds(book, u"евангелие");
    return false;
}

bool LooksLikeNameWord(QStringView word)
{
    constexpr qsizetype Letters = 4;
    if (word.size() < Letters || word.size() > MaxWord)
        return false;
    int ordinal = 0;
    if (isOrdinalWord(word.toString().toLower().replace(u'ё', u'е'), ordinal))
        return true;
    const QString start = word.left(Letters).toString().toLower().replace(u'ё', u'е');
    static const QStringList starts = [] {
        QStringList all;
        for (const NameKey &name : nameKeys()) {
            for (const QString &part : name.key.split(u' ')) {
                if (part.size() >= Letters && !all.contains(part.left(Letters)))
                    all << part.left(Letters);
            }
        }
        return all;
    }();
    return starts.contains(start);
}

QString ShortName(int book)
{
    if (book < 1 || book > BookCount)
        return {};
    return QString::fromUtf16(NameRows[book - 1].shortName);
}

QString PlainTitle(int book)
{
    if (book < 1 || book > BookCount)
        return {};
    QString title = QString::fromUtf16(Titles[book - 1]);
    if (title.endsWith(u" *"))
        title.chop(2);
    return title;
}

BookNameMatch FindBookByName(QStringView typed)
{
    if (typed.size() > MaxWord * 4)
        return {};
    const QString key = FoldBookName(typed);
    if (key.isEmpty())
        return {};
    const std::vector<NameKey> &keys = nameKeys();
    const auto less = [](const NameKey &a, const QString &b) { return a.key < b; };
    auto it = std::lower_bound(keys.begin(), keys.end(), key, less);

    std::vector<const NameKey *> found;
    for (auto exact = it; exact != keys.end() && exact->key == key; ++exact)
        found.push_back(&*exact);
    if (!found.empty())
        return fromCandidates(found, true);

    for (auto prefix = it; prefix != keys.end() && prefix->key.startsWith(key); ++prefix)
        found.push_back(&*prefix);
    if (found.empty() && key.contains(u' ')) {
        for (const NameKey &name : keys) {
            if (wordsArePrefixes(key, name.key))
                found.push_back(&name);
        }
    }
    return fromCandidates(found, false);
}

QList<int> NearestBooks(QStringView typed, int count)
{
    const QString key = FoldBookName(typed.left(MaxWord)).left(MaxWord);
    QList<int> nearest;
    if (key.isEmpty() || count <= 0)
        return nearest;
    std::vector<std::pair<int, int>> scored;  // distance, book
    std::vector<int> best(BookCount + 1, std::numeric_limits<int>::max());
    for (const NameKey &name : nameKeys()) {
        // A name compared as long as the typed text, so that a short beginning of a long
        // name counts as near.
        const QStringView against = QStringView(name.key).left(key.size() + 1);
        best[size_t(name.book)] = std::min(best[size_t(name.book)], editDistance(key, against));
        // And without its ordinal, one edit farther, so that "Петра" comes near "1 Петра" and
        // "2 Петра".
        if (name.key.size() > 2 && name.key[0].isDigit() && name.key[1] == u' ' && !key[0].isDigit()) {
            const QStringView bare = QStringView(name.key).mid(2).left(key.size() + 1);
            best[size_t(name.book)] = std::min(best[size_t(name.book)], editDistance(key, bare) + 1);
        }
    }
    const int limit = std::max<int>(1, int(key.size()) / 2);
    for (int n = 1; n <= BookCount; ++n) {
        if (best[size_t(n)] <= limit)
            scored.push_back({best[size_t(n)], n});
    }
    std::stable_sort(scored.begin(), scored.end());
    for (const auto &entry : scored) {
        if (nearest.size() >= count)
            break;
        nearest.append(entry.second);
    }
    return nearest;
}

QString ChapterName(int book, int chapter, bool full)
{
    if (book < 1 || book > BookCount || chapter < 1)
        return {};
    const QString suffix = u'@' + QString::number(chapter);
    int seen = 0;
    for (const QString &name : TableNames(book)) {
        if (name.endsWith(suffix) && seen++ == (full ? 1 : 0))
            return name.chopped(suffix.size());
    }
    return {};
}

QStringList TableNames(int book)
{
    if (book < 1 || book > BookCount)
        return {};
    QStringList names = QString::fromUtf16(NameRows[book - 1].names).split(u',');
    for (QString &name : names)
        name = name.trimmed();
    return names;
}
