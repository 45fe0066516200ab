// tarvel-wordforms: from the books' plain texts, writes each book's folded text (what the
// concordance searches) and the table of word forms (which words of the text are forms of
// one another).
//
// Grouping: every distinct word (a run of letters, folded) gets the groups
//   h:<lemma>        each lemma hunspell-ru gives for it (the dictionary entries whose
//                    paradigm, the entry expanded by its affix flags, holds the word);
//                    entries of one word alone (the dictionary lists irregular forms so:
//                    любви, матери, вышел) count as no lemma;
//   s:<stem>/<class> its Russian Snowball stem (stems that differ by a fleeting vowel,
//                    отец/отц, by the -ер- of мать, the -ес- of небо or the -ов- of сыновья
//                    are one; the -мя nouns take the -ен- stem) with the class of its lemma:
//                    a verb's forms have none (its paradigm is its group), an adjective's
//                    "a", a noun's its nominative's ending (вол, воля, медь, тесто apart;
//                    "ni" for -ия, -ие), and the plurals the dictionary lists as lemmas
//                    (братья, небеса) every noun class of their stem but -ия. A word without
//                    a lemma takes the class its ending shows and joins every lemma of that
//                    class among the known words of its stem (любовию: любовь; блажен:
//                    блаженный); a name, only the names;
//   h:<infinitive>   for the irregular verbs (-йти, -ереть, -чь, -зти, -сти, -нуть, -ыть,
//                    -нять, -жать, the first person's alternating consonant), their forms by
//                    rule where the text has them (вышел, выйдет: выйти; умер, умрет:
//                    умереть; сжег, сожжет: сжечь; обращу: обратить); быть and the
//                    pronominal adjectives (весь, сей, мой…) by their paradigms;
//   r:<verb>         a verb and its reflexive, two lemmas of the dictionary (вменить,
//                    вменится);
//   n:<name>         for a word capitalised wherever it stands, its cases by the endings
//                    of Russian declension, where they stand capitalised too (Иаков,
//                    Иакова, Иакову; Христос, Христа).
// Two words are forms of one another when they share a group; groups are not chained
// further, so that one ambiguous word (стали: сталь, стать) does not join two families.
// The lemmas the text lacks are words of the table too, so that the dictionary form finds
// the forms of the text (бывать: бывает) with no stemmer at run time; another word the text
// lacks goes by its Snowball stem where the program has the stemmer. Participles are words
// of their own; gerunds and comparatives are forms of their verb and adjective, as the
// dictionary has them. What it gets wrong
// (measured by tests/content/tst_formsoracle.cpp against an independent dictionary):
// homonyms of one class, stem and ending stay together (рва: ров, рев); adjectives of one
// stem share its group (видим brings виден); a form of two words (стали: сталь, стать; плачу:
// платить, плакать) brings both families, so that it finds more than either word typed.
// Beyond the dictionary's paradigms, by rule: the imperatives and present gerunds it lists
// one by one, by the verb of their third person plural (стань: станут; видя: видят); the past
// forms it lacks, by their infinitive (сокрыл, сокрыть); a verb's reflexive infinitive, where
// neither the text nor the dictionary has it, as a word of the table; an adjective's short
// forms and comparatives (зол, зла: злой; больше: большой; чище: чистый), and the dictionary
// form of an adjective it lacks; the nouns of one syllable whose fleeting vowel the stemmer
// cannot see (льва, львы: лев; лжи: ложь); a word the dictionary lacks joins a noun of its
// stem only with an ending that noun has (вереи, верей are not вера's), a name of its stem
// only as one of that name's cases (Евеи are not Ева's); an imperative the dictionary makes
// an entry of its own (клади, стань, будь) is its verb's, not a noun's; a verb form a rule
// places leaves the other verbs of its stem (поднимемся: поднять, not поднимать); a
// possessive in -ов is a word of its own (Давидов, Давидова). есть and суть are
// found by быть but do not bring быть's forms (WordForms::Entry::listedIn). Last, a word that
// is a form of one word alone (a verb with its reflexive counts as one) takes the groups of
// all that word's forms, so that it finds what the dictionary form finds.
// Usage: tarvel-wordforms --texts DIR --folded DIR --forms FILE --aff FILE --dic FILE NAME...
#include "SameBytes.h"
#include "TextFold.h"
#include "WordForms.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QtEndian>

#include <hunspell/hunspell.hxx>

#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>

namespace {
bool writeFile(const QString &path, const QByteArray &bytes)
{
    if (holdsBytes(path, bytes))
        return true;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        std::fprintf(stderr, "tarvel-wordforms: cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

// The stored folded text: "TFT1", the number of marks, the marks, then the bytes.
QByteArray storedFolded(const TextFold::Folded &folded)
{
    QByteArray out("TFT1", 4);
    char number[4];
    qToLittleEndian(quint32(folded.marks.size()), number);
    out.append(number, 4);
    for (const int mark : folded.marks) {
        qToLittleEndian(quint32(mark), number);
        out.append(number, 4);
    }
    return out + folded.bytes;
}

bool isRussian(QByteArrayView word)
{
    for (const char c : word)
        if (static_cast<unsigned char>(c) < 0xE0)
            return false;
    return true;
}

bool isVowel(char c)
{
    static const QByteArray vowels = TextFold::fold(u"аеиоуыэюяь").bytes;
    return vowels.contains(c);
}

struct UnionFind
{
    std::map<QByteArray, QByteArray> parent;
    QByteArray find(const QByteArray &x)
    {
        QByteArray &p = parent[x];
        if (p.isEmpty() || p == x)
            return p = x;
        return p = find(p);
    }
    void join(const QByteArray &a, const QByteArray &b)
    {
        const QByteArray ra = find(a), rb = find(b);
        if (ra != rb)
            parent[std::max(ra, rb)] = std::min(ra, rb);
    }
};
}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    QString texts, foldedDir, formsFile, aff, dic;
    QStringList names;
    for (qsizetype i = 1; i < args.size(); ++i) {
        const auto value = [&](QString &into) {
            if (i + 1 < args.size())
                into = args[++i];
        };
        if (args[i] == u"--texts")
            value(texts);
        else if (args[i] == u"--folded")
            value(foldedDir);
        else if (args[i] == u"--forms")
            value(formsFile);
        else if (args[i] == u"--aff")
            value(aff);
        else if (args[i] == u"--dic")
            value(dic);
        else
            names << args[i];
    }
    if (texts.isEmpty() || foldedDir.isEmpty() || formsFile.isEmpty() || aff.isEmpty() || dic.isEmpty()
        || names.isEmpty()) {
        std::fprintf(stderr, "usage: tarvel-wordforms --texts DIR --folded DIR --forms FILE --aff FILE --dic FILE "
                             "NAME...\n");
        return 2;
    }
    if (!QDir().mkpath(foldedDir)) {
        std::fprintf(stderr, "tarvel-wordforms: cannot create %s\n", qPrintable(foldedDir));
        return 1;
    }

    // The words of the text, and whether each was seen capitalised (names are looked up so).
    std::unordered_map<std::string, bool> words;
    // How often each word stands capitalised and how often not.
    std::unordered_map<std::string, std::pair<int, int>> cases;
    for (const QString &name : names) {
        QFile file(texts + u'/' + name);
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "tarvel-wordforms: cannot read %s\n", qPrintable(file.fileName()));
            return 1;
        }
        const QByteArray raw = file.readAll();
        const QString text(reinterpret_cast<const QChar *>(raw.constData()), raw.size() / 2);
        const TextFold::Folded folded = TextFold::fold(text);
        if (!writeFile(foldedDir + u'/' + name, storedFolded(folded)))
            return 1;
        const QByteArray &b = folded.bytes;
        for (qsizetype i = 0; i < b.size();) {
            if (!TextFold::isLetter(static_cast<unsigned char>(b[i]))) {
                ++i;
                continue;
            }
            qsizetype e = i;
            while (e < b.size() && TextFold::isLetter(static_cast<unsigned char>(b[e])))
                ++e;
            const bool capital =
                text[TextFold::toOriginal(folded.marks.data(), int(folded.marks.size()), int(i))].isUpper();
            auto [at, added] = words.emplace(std::string(b.constData() + i, std::size_t(e - i)), capital);
            if (!added && !capital)
                at->second = false;
            std::pair<int, int> &seen = cases[at->first];
            ++(capital ? seen.first : seen.second);
            i = e;
        }
    }

    Hunspell dictionary(aff.toLocal8Bit().constData(), dic.toLocal8Bit().constData());
    std::map<QByteArray, QByteArray> stemOf;
    std::set<QByteArray> stems;
    for (const auto &[word, capital] : words) {
        const QByteArray folded(word.data(), qsizetype(word.size()));
        if (!isRussian(folded))
            continue;
        const QByteArray stem = WordForms::stem(folded);
        stemOf[folded] = stem;
        stems.insert(stem);
    }

    const auto f = [](const char16_t *text) { return TextFold::fold(QStringView(text)).bytes; };
    const auto isWord = [&words](const QByteArray &w) { return words.count(w.toStdString()) > 0; };
    // The -мя nouns (имя, время, племя) stem without the -ен- of their other forms (им,
    // имени -> имен); only their own word is moved to the longer stem, as им is a pronoun.
    for (auto &[word, stem] : stemOf) {
        const QByteArray nominative = stem + f(u"я"), longer = stem + f(u"ен");
        if (nominative.endsWith(f(u"мя")) && isWord(nominative) && stems.count(longer)
            && (word == nominative || word.startsWith(longer)))
            stem = longer;
    }

    UnionFind snow;
    const QByteArray o = f(u"о"), e = f(u"е");
    for (const QByteArray &s : stems) {
        const qsizetype n = s.size();
        // A fleeting vowel before the last consonant: отец/отц, лев/льв, боец/бойц. The
        // short stem must not be a word of its own (город/горд, народ/нард are not forms).
        if (n >= 3 && !isVowel(s[n - 1]) && (s[n - 2] == o[0] || s[n - 2] == e[0])) {
            const QByteArray head = s.first(n - 2), last = s.last(1);
            const QByteArray others[] = {head + last, head + f(u"ь") + last, head + f(u"й") + last};
            for (const QByteArray &other : others)
                if (other.size() >= 3 && stems.count(other) && !isWord(other)
                    && (other[other.size() - 2] == f(u"й")[0]) == isVowel(s[n - 3]))
                    snow.join(s, other);
        }
        // мать, дочь: мат/матер, доч/дочер.
        if (n >= 2 && (s.endsWith(f(u"т")) || s.endsWith(f(u"ч"))) && stems.count(s + f(u"ер")))
            snow.join(s, s + f(u"ер"));
        // небо, чудо, слово: неб/небес.
        if (n >= 2 && stems.count(s + f(u"ес")) && isWord(s + o))
            snow.join(s, s + f(u"ес"));
    }
    // сын/сыновья, кум/кумовья: the plural's stem keeps -ов-.
    for (const auto &[word, stem] : stemOf)
        for (const char16_t *ending : {u"овья", u"овей", u"овьям", u"овьями", u"овьях"})
            if (word.endsWith(f(ending)) && stems.count(word.chopped(f(ending).size())))
                snow.join(stem, word.chopped(f(ending).size()));

    // What the stemmer took off tells a verb's or an adjective's form from a noun's: such
    // words get a group of their own under the same stem (брат/брать, камень/каменный).
    static const char16_t *const verbal[] = {u"ть",  u"ешь", u"ет",  u"ете", u"ут",  u"ют",  u"ят",  u"ла",
                                             u"ли",  u"ло",  u"л",   u"ил",  u"ыл",  u"ила", u"ыла", u"или",
                                             u"ыли", u"ило", u"ыло", u"ить", u"ыть", u"ишь", u"ит",  u"ыт",
                                             u"ует", u"уют", u"йте", u"ите", u"ся",  u"сь",  u"вши", u"в"};
    static const char16_t *const adjectival[] = {u"ая",  u"яя",  u"ое",  u"ые",  u"ый",  u"ую", u"юю", u"ого",
                                                 u"его", u"ому", u"ему", u"ыми", u"ими", u"ых", u"ым"};
    const auto wordClass = [&](const QByteArray &word, const QByteArray &stem) -> QByteArray {
        if (!word.startsWith(stem))
            return {};
        const QByteArray ending = word.sliced(stem.size());
        if (ending.isEmpty())
            return {};
        for (const char16_t *v : verbal)
            if (ending == f(v) || (ending.size() > 2 && (ending.endsWith(f(u"ся")) || ending.endsWith(f(u"сь")))))
                return "/v";
        for (const char16_t *a : adjectival)
            if (ending.endsWith(f(a)) && ending.size() >= 2)
                return "/a";
        // The nouns in -ия, -ие, -ий share their stem with shorter nouns (братия/брат,
        // имение/имя); their endings begin with и and a vowel. Not -ию, the old instrumental
        // of любовь, смерть (любовию, смертию).
        if (ending.size() >= 2 && ending[0] == f(u"и")[0] && (isVowel(ending[1]) || ending[1] == f(u"й")[0])
            && ending != f(u"ию") && ending[1] != f(u"ь")[0])
            return "/i";
        return {};
    };

    // The dictionary's entries without affixes: a paradigm of one word. The dictionary lists
    // irregular forms so (любви, матери, вышел), each its own lemma: such a word is taken as
    // one the dictionary does not know, and goes by its stem.
    // The entries of an imperative, whose flags make its plural alone (клади, кладите; стань,
    // будь, сожги): they end as nouns do, but are their verb's.
    std::set<QByteArray> bare, infinitives, imperativeEntries;
    {
        QFile entries(dic);
        if (!entries.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "tarvel-wordforms: cannot read %s\n", qPrintable(dic));
            return 1;
        }
        while (!entries.atEnd()) {
            const QString line = QString::fromUtf8(entries.readLine()).trimmed();
            const QByteArray word = TextFold::fold(line.section(u'/', 0, 0).toLower()).bytes;
            if (!line.isEmpty() && !line.contains(u'/'))
                bare.insert(word);
            if (line.section(u'/', 1) == u"B")
                imperativeEntries.insert(word);
            // Every infinitive: the irregular verbs' rules below pick theirs. An entry whose
            // affix flags are a noun's alone is a noun (сеть, радость), not an infinitive.
            const QString flags = line.section(u'/', 1);
            const bool verbal = flags.isEmpty() || std::any_of(flags.begin(), flags.end(), [](QChar c) {
                                    return QStringView(u"BDLMPQRTUVWY").contains(c);
                                });
            for (const char16_t *ending : {u"ть", u"ти", u"чь", u"ться", u"тись", u"чься"})
                if (verbal && line.section(u'/', 0, 0).endsWith(QStringView(ending)))
                    infinitives.insert(word);
        }
    }
    // Each word's dictionary lemmas (hunspell's stems: the entries whose paradigm holds it).
    std::map<QByteArray, std::vector<QByteArray>> lemmasOf;
    std::set<QByteArray> proper;  // the lemmas the dictionary writes capitalised
    for (const auto &[word, capital] : words) {
        const QByteArray folded(word.data(), qsizetype(word.size()));
        if (!stemOf.count(folded))
            continue;
        QString utf = QString::fromUtf8(TextFold::toUtf8(folded));
        std::vector<std::string> lemmas = dictionary.stem(utf.toStdString());
        if (lemmas.empty() && capital) {
            utf[0] = utf[0].toUpper();
            lemmas = dictionary.stem(utf.toStdString());
        }
        std::vector<QByteArray> &own = lemmasOf[folded];
        for (const std::string &lemma : lemmas) {
            const QString lemmaText = QString::fromStdString(lemma);
            const QByteArray l = TextFold::fold(lemmaText.toLower()).bytes;
            if (!lemmaText.isEmpty() && lemmaText[0].isUpper())
                proper.insert(l);
            if (bare.count(l))
                continue;
            if (std::find(own.begin(), own.end(), l) == own.end())
                own.push_back(l);
        }
    }

    std::map<QByteArray, std::vector<QByteArray>> groupsOf;  // each word's groups
    const auto addGroup = [&groupsOf](const QByteArray &word, const QByteArray &group) {
        std::vector<QByteArray> &own = groupsOf[word];
        if (std::find(own.begin(), own.end(), group) == own.end())
            own.push_back(group);
    };
    // A word the dictionary knows goes with its lemmas' paradigms, and with the words of
    // its Snowball stem whose lemma is of the same class (a verb, an adjective, a noun): вера
    // and верен (верный), лев and левой (левый), брат and брать share a stem, not a class. A word the dictionary does not know (Church Slavonic forms,
    // names) goes by its stem and the class its ending shows, with every lemma of that
    // class among the known words of the stem (любовию: любовь).
    const auto lemmaClass = [&](const QByteArray &lemma) -> QByteArray {
        // Not "-ти" alone (пути), nor the possessives in -ов (отцов: of отец too).
        for (const char16_t *ending : {u"ть", u"ться", u"сти", u"зти", u"йти", u"тись", u"чь", u"чься"})
            if (lemma.endsWith(f(ending)))
                return "v";
        for (const char16_t *ending : {u"ый", u"ий", u"ой"})
            if (lemma.endsWith(f(ending)) && lemma.size() > 3)
                return "a";
        // The nouns in -ия, -ие share their stem with shorter nouns (братия/брат).
        if (lemma.endsWith(f(u"ия")) || lemma.endsWith(f(u"ие")))
            return "ni";
        // The plurals the dictionary lists as lemmas of their own (братья, сыновья, небеса,
        // имена) belong to every noun of their stem.
        for (const char16_t *ending : {u"ья", u"еса", u"ена", u"ы", u"и"})
            if (lemma.endsWith(f(ending)))
                return "np";
        // Otherwise the noun's ending in the nominative tells nouns of one stem apart: вол
        // and воля, мед and медь, тесто and тесть, дол and доля.
        const char last = lemma.back();
        if (f(u"ая").contains(last))
            return "na";
        if (f(u"ое").contains(last))
            return "no";
        if (last == f(u"ь")[0])
            return "nь";
        return "n";
    };
    const auto coarse = [](const QByteArray &c) { return c.left(1); };
    std::set<QByteArray> lemmaOfText;  // the adjectives among the text's lemmas
    for (const auto &[word, lemmas] : lemmasOf)
        for (const QByteArray &lemma : lemmas)
            if (lemmaClass(lemma) == "a")
                lemmaOfText.insert(lemma);
    std::map<QByteArray, std::map<QByteArray, int>> lemmasOfStem;  // stem/coarse class -> lemma -> words
    std::map<QByteArray, std::set<QByteArray>> classesOfStem;      // stem/coarse class -> fine classes
    // A word's stem group for a class: an adjective's by its own stem, as the fleeting vowel
    // of a noun's stem (отец, отца) is none of an adjective's (смиренный and смирный,
    // усиленный and усильный are two words).
    const auto stemKey = [&](const QByteArray &word, const QByteArray &c) {
        return "s:" + (c.startsWith('a') ? stemOf[word] : snow.find(stemOf[word])) + '/' + c;
    };
    for (const auto &[word, lemmas] : lemmasOf) {
        for (const QByteArray &lemma : lemmas) {
            const QByteArray c = lemmaClass(lemma);
            ++lemmasOfStem[stemKey(word, coarse(c))][lemma];
            if (c != "np")
                classesOfStem[stemKey(word, coarse(c))].insert(c);
        }
    }
    for (const auto &[word, lemmas] : lemmasOf) {
        for (const QByteArray &lemma : lemmas) {
            const QByteArray c = lemmaClass(lemma);
            addGroup(word, "h:" + lemma);
            // A verb's forms are the paradigm's: its stems vary too much (пожать, пожнет). An
            // imperative's entry ends as a noun may (клади, берегись), but is a verb's.
            if (c == "v" || imperativeEntries.count(lemma))
                continue;
            if (c != "np") {
                // Not where the lemma goes on past the stem with a verb's ending (левит is
                // not of лев's stem).
                const QByteArray rest = lemma.startsWith(stemOf[word]) ? lemma.sliced(stemOf[word].size())
                                                                       : QByteArray();
                bool verbLike = false;
                for (const char16_t *v : {u"ит", u"ыт", u"ет", u"ат", u"ят", u"ут", u"ют", u"ил", u"ыл", u"ла", u"ли"})
                    verbLike = verbLike || rest == f(v);
                if (!verbLike)
                    addGroup(word, stemKey(word, c));
                continue;
            }
            // Not of the nouns in -ия: братья is брат's, not братия's.
            bool joined = false;
            if (const auto nouns = classesOfStem.find(stemKey(word, "n")); nouns != classesOfStem.end()) {
                for (const QByteArray &fine : nouns->second) {
                    if (fine != "ni") {
                        addGroup(word, stemKey(word, fine));
                        joined = true;
                    }
                }
            }
            if (!joined)
                addGroup(word, stemKey(word, "n"));  // with the words the dictionary lacks
        }
    }
    // What follows a word's stem; for the nominative of a -мя noun, whose stem took the -ен-
    // of its other forms (имя: имен), what follows the part the two share (я).
    const auto ownEnding = [&](const QByteArray &word) {
        const QByteArray &stem = stemOf[word];
        qsizetype shared = 0;
        while (shared < word.size() && shared < stem.size() && word[shared] == stem[shared])
            ++shared;
        return word.sliced(shared);
    };
    std::map<QByteArray, std::set<QByteArray>> endingsOf;  // stem/class -> the known words' endings
    for (const auto &[word, lemmas] : lemmasOf)
        for (const QByteArray &lemma : lemmas)
            endingsOf[stemKey(word, lemmaClass(lemma))].insert(ownEnding(word));
    // The endings of a class's declension (the longer ones, and the soft sign): a noun in -а
    // takes -ей and loses -ь only after a hushing consonant (свечей; лож, not ложь).
    const auto declension = [&](const QByteArray &fine, const QByteArray &stem, const QByteArray &own) {
        const bool hushing = !stem.isEmpty() && f(u"жшчщ").contains(stem.back());
        if (own == f(u"ь"))
            return fine == "n" || fine == "nь" || ((fine == "na" || fine == "no") && !hushing);
        if (own == f(u"ей"))
            return fine != "na" || hushing;
        for (const char16_t *ending : {u"ам", u"ям", u"ами", u"ями", u"ах", u"ях"})
            if (own == f(ending))
                return true;
        static const char16_t *const feminine[] = {u"ой", u"ою", u"ею"};
        static const char16_t *const soft[] = {u"ью", u"ем"};
        static const char16_t *const other[] = {u"ом", u"ем", u"ов", u"ев"};
        const auto has = [&](const auto &list) {
            return std::any_of(std::begin(list), std::end(list), [&](const char16_t *e) { return own == f(e); });
        };
        if (fine == "na" ? has(feminine) : fine == "nь" ? has(soft) : has(other))
            return true;
        return false;
    };
    // The verbs a verb form the dictionary lacks takes from its stem alone: a rule below that
    // places it takes it from them (поднимемся is поднять's, not поднимать's).
    std::map<QByteArray, std::set<QByteArray>> byStem, byRule;
    // An imperative the dictionary makes an entry of its own, joined to its verb by a rule
    // below (стань, станьте; будь, будьте): the two lemmas are one word.
    std::vector<std::pair<QByteArray, QByteArray>> oneWord;
    const auto imperativeOf = [&](const QByteArray &word, const QByteArray &verb) {
        const auto own = lemmasOf.find(word);
        if (word == verb || own == lemmasOf.end() || own->second.size() != 1 || own->second.front() != word)
            return;
        if (imperativeEntries.count(word))
            oneWord.emplace_back("h:" + word, "h:" + verb);
    };
    const auto isName = [&cases](const QByteArray &w) {
        const auto at = cases.find(w.toStdString());
        return at != cases.end() && at->second.first > at->second.second;
    };
    // A name's case forms by the endings of Russian declension (those the text may have).
    const auto caseForms = [&](const QByteArray &name) {
        std::vector<QByteArray> forms;
        const auto with = [&](const QByteArray &head, std::initializer_list<const char16_t *> endings) {
            for (const char16_t *ending : endings)
                forms.push_back(head + f(ending));
        };
        const char last = name.back();
        if (last == f(u"й")[0]) {
            with(name.chopped(1), {u"я", u"ю", u"ем", u"е", u"и", u"ев", u"ям", u"ями", u"ях"});
        } else if (name.endsWith(f(u"ия"))) {
            with(name.chopped(1), {u"и", u"ю", u"ей", u"ею"});
        } else if (last == f(u"я")[0]) {
            with(name.chopped(1), {u"и", u"е", u"ю", u"ей", u"ею"});
        } else if (last == f(u"а")[0]) {
            // Ева, Евы, Еве, Еву, Евой; after a hissing or velar consonant и, ей (Иуда, Саша).
            const char before = name.size() > 1 ? name[name.size() - 2] : 0;
            with(name.chopped(1), {u"ы", u"е", u"у", u"ой", u"ою"});
            if (f(u"жшчщцкгх").contains(before))
                with(name.chopped(1), {u"и", u"ей", u"ею"});
        } else if (last == f(u"ь")[0]) {
            // Господь: Господа, Господу; Израиль: Израиля.
            with(name.chopped(1), {u"я", u"ю", u"ем", u"е", u"и", u"ей", u"ям", u"а", u"у", u"ом"});
        } else if (!isVowel(last)) {
            with(name, {u"а", u"у", u"ом", u"е", u"ы", u"ов", u"ам", u"ами", u"ах", u"ем", u"и", u"ею"});
            if (name.endsWith(f(u"ос")) || name.endsWith(f(u"ус")))
                with(name.chopped(2), {u"а", u"у", u"ом", u"е"});
            // A fleeting vowel: Египет, Египта; where the short stem takes a masculine ending
            // in the text (Египтом), as Орна, Орне are another name's (Орон).
            const QByteArray fleeting = name.chopped(2) + name.back();
            if (name.size() > 3 && (name[name.size() - 2] == f(u"е")[0] || name[name.size() - 2] == f(u"о")[0])
                && (isName(fleeting + f(u"ом")) || isName(fleeting + f(u"у"))))
                with(fleeting, {u"а", u"у", u"ом", u"е"});
            // The peoples in -анин, -янин: мидянин, мидяне, мидян.
            if (name.endsWith(f(u"анин")) || name.endsWith(f(u"янин")))
                with(name.chopped(2), {u"е", u"", u"ам", u"ами", u"ах"});
        }
        // A word in -ов, -ев with cases of its own in the text is a possessive, a word of its
        // own (сын Давидов, дом Давидова), not the name's genitive plural.
        forms.erase(std::remove_if(forms.begin(), forms.end(),
                                   [&](const QByteArray &form) {
                                       return (form.endsWith(f(u"ов")) || form.endsWith(f(u"ев")))
                                              && (isName(form + f(u"а")) || isName(form + f(u"у"))
                                                  || isName(form + f(u"ы")));
                                   }),
                    forms.end());
        return forms;
    };
    std::set<QByteArray> oldEndings;
    for (const char16_t *ending : {u"ию", u"ею", u"ою", u"ия", u"ыя", u"ии", u"ие", u"ое", u"аго", u"яго"})
        oldEndings.insert(f(ending));
    for (const auto &[word, lemmas] : lemmasOf) {
        if (!lemmas.empty())
            continue;
        const QByteArray ending = wordClass(word, stemOf[word]);
        const QByteArray c = ending == "/v" ? "v" : ending == "/a" ? "a" : "n";
        const QByteArray key = stemKey(word, c);
        // A name goes with the names of its stem alone (Узиил is not of узы), and only as
        // one of their case forms (Евеи, the Hivites, are not Ева's, nor Мариам Мария's).
        if (words.at(word.toStdString())) {
            for (const auto &[lemma, count] : lemmasOfStem[key]) {
                if (!proper.count(lemma))
                    continue;
                const std::vector<QByteArray> cased = caseForms(lemma);
                if (std::find(cased.begin(), cased.end(), word) != cased.end())
                    addGroup(word, "h:" + lemma);
            }
            continue;
        }
        // A short adjective in -н the dictionary lacks: блажен, блаженны (блаженный).
        if (c == "n") {
            std::vector<QByteArray> full;
            if (word.endsWith(f(u"н")))
                full = {word + f(u"ный"), word + f(u"ый")};
            if (word.endsWith(f(u"ен")) && word.size() > 4)
                full.push_back(word.chopped(2) + f(u"ный"));  // повинен: повинный
            for (const char16_t *ending : {u"на", u"но", u"ны"})
                if (word.endsWith(f(ending)))
                    full.push_back(word.chopped(1) + f(u"ый"));
            bool adjective = false;
            for (const QByteArray &lemma : full) {
                if (lemmasOfStem[stemKey(word, "a")].count(lemma) || lemmaOfText.count(lemma)) {
                    addGroup(word, "h:" + lemma);
                    adjective = true;
                }
            }
            if (adjective)
                continue;
        }
        if (c == "v") {
            for (const auto &[lemma, count] : lemmasOfStem[key]) {
                addGroup(word, "h:" + lemma);
                byStem[word].insert("h:" + lemma);
            }
            if (lemmasOfStem[key].empty())
                addGroup(word, key);
            continue;
        }
        const auto known = classesOfStem.find(key);
        if (known == classesOfStem.end()) {
            addGroup(word, key);
            continue;
        }
        // A noun's ending in -и and a vowel goes with the nouns in -ия, -ие alone, any other
        // with the other nouns (имени: имя, not имение); and only with an ending the known
        // words of that class have, or an old one (вереи, верей are not вера's; любовию is
        // любовь's).
        bool joined = false;
        const QByteArray own = ownEnding(word);
        for (const QByteArray &fine : known->second) {
            if (c == "n" && (fine == "ni") != (ending == "/i"))
                continue;
            const auto seen = endingsOf.find(stemKey(word, fine));
            if (c == "n" && seen != endingsOf.end() && (own.size() >= 2 || own == f(u"ь")) && !seen->second.count(own)
                && !oldEndings.count(own) && !declension(fine, stemOf[word], own))
                continue;
            addGroup(word, stemKey(word, fine));
            joined = true;
        }
        if (!joined)
            addGroup(word, key);
    }

    // The pronominal adjectives, whose forms the dictionary lists one by one, and быть: their
    // paradigms as the grammar gives them.
    static const char16_t *const Pronominal[] = {
        u"весь вся все всего всей всему всем всю всею всеми всех",
        u"сей сия сие сии сего сему сим сию сиею сими сих",
        u"этот эта это эти этого этой этому этим эту этою этими этих",
        u"один одна одно одни одного одной одному одним одну одною одними одних",
        u"сам сама само сами самого самой самому самим саму самую самою самими самих",
        u"мой моя мое мои моего моей моему моим мою моею моими моих",
        u"твой твоя твое твои твоего твоей твоему твоим твою твоею твоими твоих",
        u"свой своя свое свои своего своей своему своим свою своею своими своих",
        u"наш наша наше наши нашего нашей нашему нашим нашу нашею нашими наших",
        u"ваш ваша ваше ваши вашего вашей вашему вашим вашу вашею вашими ваших",
        // есть and суть are other words as well (to eat, the essence): found by быть's forms,
        // they do not bring them (a search for есть would bring 8,000 verses of был, будет).
        u"быть был была было были буду будешь будет будем будете будут будь будьте будучи бывши ~есть ~суть",
        u"есть ем ешь ест едим едите едят ел ела ело ели ешьте евши едя",
    };
    std::map<QByteArray, std::vector<QByteArray>> listedIn;  // groups a word is found by only
    for (const char16_t *row : Pronominal) {
        const QStringList forms = QString::fromUtf16(row).split(u' ');
        const QByteArray lemma = f(reinterpret_cast<const char16_t *>(forms.front().utf16()));
        for (const QString &form : forms) {
            const QByteArray folded = TextFold::fold(QStringView(form).sliced(form.startsWith(u'~') ? 1 : 0)).bytes;
            if (!isWord(folded))
                continue;
            if (form.startsWith(u'~')) {
                listedIn[folded].push_back("h:" + lemma);
            } else {
                addGroup(folded, "h:" + lemma);
                if (lemmaClass(lemma) == "v")
                    imperativeOf(folded, lemma);
            }
        }
        addGroup(lemma, "h:" + lemma);
    }

    // Irregular verbs, whose forms the dictionary lists as entries of their own: -йти with
    // its -шел, -шла and -йд- (выйти, вышел, выйдет), -ереть with -р- and -ер (умереть, умру,
    // умер), the -чь verbs with -г-/-ж- and -к-/-ч- (сжечь, сожжет, сжег; беречь, берегу),
    // and the others below, each by its rule; a form is joined only where the text has it.
    // The infinitives of the text as well, where the dictionary lacks them (сокрыть).
    for (const auto &[word, capital] : words) {
        const QByteArray w(word.data(), qsizetype(word.size()));
        if (!capital && isRussian(w) && lemmaClass(w) == "v")
            infinitives.insert(w);
    }
    std::set<QByteArray> irregular;  // the infinitives joined so, for the table
    // Each form with its reflexive one (подниму, поднимусь; береги, берегись).
    const auto joinForms = [&](const QByteArray &lemma, const QByteArray &head,
                               std::initializer_list<const char16_t *> endings) {
        for (const char16_t *ending : endings) {
            const QByteArray form = head + f(ending);
            // After a vowel -сь, after a consonant or a soft sign -ся (поднимешься).
            const QByteArray reflexive =
                form + (!form.isEmpty() && isVowel(form.back()) && form.back() != f(u"ь")[0] ? f(u"сь") : f(u"ся"));
            for (const QByteArray &each : {form, reflexive}) {
                if (isWord(each)) {
                    addGroup(each, "h:" + lemma);
                    addGroup(lemma, "h:" + lemma);
                    irregular.insert(lemma);
                    byRule[each].insert("h:" + lemma);
                    imperativeOf(each, lemma);
                }
            }
        }
    };
    // A past form or gerund the dictionary lacks, from a vowel and -л: its infinitive (сокрыл:
    // сокрыть), so that the rules below reach its other forms.
    std::set<QByteArray> derived;  // the infinitives made so
    const auto lemmaLess = [&](const QByteArray &w) {
        const auto at = lemmasOf.find(w);
        return at == lemmasOf.end() || at->second.empty();
    };
    for (const auto &[word, capital] : words) {
        const QByteArray w(word.data(), qsizetype(word.size()));
        if (capital || !isRussian(w) || w.size() < 5 || !lemmaLess(w))
            continue;
        // Not the past of a -йти verb (вышел: выйти, no вышеть).
        if (const qsizetype past = w.endsWith(f(u"шел"))                                                     ? 3
                                   : w.endsWith(f(u"шла")) || w.endsWith(f(u"шло")) || w.endsWith(f(u"шли")) ? 3
                                                                                                             : 0;
            past && infinitives.count(w.chopped(past) + f(u"йти")))
            continue;
        for (const char16_t *ending : {u"л", u"ла", u"ли", u"ло"})
            if (w.endsWith(f(ending)) && isVowel(w[w.size() - f(ending).size() - 1])
                && w[w.size() - f(ending).size() - 1] != f(u"ь")[0]) {
                const QByteArray infinitive = w.chopped(f(ending).size()) + f(u"ть");
                if (!infinitives.count(infinitive))
                    derived.insert(infinitive);
                infinitives.insert(infinitive);
            }
    }
    for (const QByteArray &lemma : infinitives) {
        // The past forms and gerunds of the infinitive's stem that the dictionary lacks
        // (сокрыл, видев, пив): not -ереть's (умер), which has its rule.
        const auto joinLemmaLess = [&](const QByteArray &head, std::initializer_list<const char16_t *> endings) {
            for (const char16_t *ending : endings)
                if (const QByteArray form = head + f(ending); isWord(form) && lemmaLess(form)) {
                    addGroup(form, "h:" + lemma);
                    addGroup(lemma, "h:" + lemma);
                    irregular.insert(lemma);
                    byRule[form].insert("h:" + lemma);
                }
        };
        if (lemma.endsWith(f(u"ться")) && !lemma.endsWith(f(u"ереться")))
            joinLemmaLess(lemma.chopped(4), {u"лся", u"лась", u"лось", u"лись", u"вшись"});
        else if (lemma.endsWith(f(u"ть")) && !lemma.endsWith(f(u"ереть")) && isVowel(lemma[lemma.size() - 3]))
            joinLemmaLess(lemma.chopped(2),
                          {u"л", u"ла", u"ло", u"ли", u"в", u"вши", u"лся", u"лась", u"лось", u"лись", u"вшись"});
        // The reflexive present of an -ить verb, where the dictionary lacks the reflexive verb
        // (вменится: вменить, not вменять).
        if (lemma.endsWith(f(u"ить")) && lemma.size() > 4)
            joinLemmaLess(lemma.chopped(3), {u"ится", u"ятся", u"ишься", u"имся", u"итесь"});
        // The present of an infinitive made from its past forms (произрастил: произрастить,
        // произрастит, произрастят).
        if (derived.count(lemma) && lemma.endsWith(f(u"ить")))
            joinLemmaLess(lemma.chopped(3), {u"ю", u"у", u"ишь", u"ит", u"им", u"ите", u"ят", u"ат", u"и", u"юсь",
                                             u"усь", u"ишься", u"ится", u"имся", u"итесь", u"ятся", u"атся"});
        else if (derived.count(lemma) && (lemma.endsWith(f(u"ать")) || lemma.endsWith(f(u"еть"))))
            joinLemmaLess(lemma.chopped(2), {u"ю", u"ешь", u"ет", u"ем", u"ете", u"ют", u"й", u"йте", u"юсь", u"ешься",
                                             u"ется", u"емся", u"етесь", u"ются"});
        // пить, бить, лить, вить, шить and their prefixed verbs (пьют): пей, пейте, пив.
        if (lemma.endsWith(f(u"ить")) && lemma.size() >= 4 && f(u"пблвш").contains(lemma[lemma.size() - 4])) {
            const QByteArray head = lemma.chopped(3);
            const QString third = QString::fromUtf8(TextFold::toUtf8(head + f(u"ьют")));
            for (const std::string &l : dictionary.stem(third.toStdString()))
                if (TextFold::fold(QString::fromStdString(l)).bytes == lemma)
                    joinForms(lemma, head,
                              {u"ей", u"ейте", u"ив", u"ивши", u"ью", u"ьешь", u"ьет", u"ьем", u"ьете", u"ьют"});
        }
        if (lemma.endsWith(f(u"йти")) || lemma == f(u"идти")) {
            const QByteArray head = lemma == f(u"идти") ? QByteArray() : lemma.chopped(3);
            // прийти: приду; идти: иду.
            const QByteArray go = lemma == f(u"идти")      ? f(u"ид")
                                  : head.endsWith(f(u"и")) ? head + f(u"д")
                                                           : head + f(u"йд");
            joinForms(lemma, head, {u"шел", u"шла", u"шло", u"шли"});
            joinForms(lemma, go, {u"у", u"ешь", u"ет", u"ем", u"ете", u"ут", u"и", u"ите", u"я"});
            // прийти is written придти as well.
            if (head.endsWith(f(u"и")))
                joinForms(lemma, head, {u"дти"});
        } else if (lemma.endsWith(f(u"ереть")) && lemma.size() > 5) {
            const QByteArray head = lemma.chopped(5);
            joinForms(lemma, head + f(u"р"), {u"у", u"ешь", u"ет", u"ем", u"ете", u"ут", u"и", u"ите"});
            joinForms(lemma, head + f(u"ер"), {u"", u"ла", u"ло", u"ли", u"ши"});
        } else if (lemma.endsWith(f(u"жечь"))) {
            const QByteArray head = lemma.chopped(4);
            const QByteArray full = head == f(u"с") ? f(u"сож") : head + f(u"ж");
            joinForms(lemma, full,
                      {u"гу", u"жешь", u"жет", u"жем", u"жете", u"гут", u"ги", u"гите", u"гла", u"гло", u"гли"});
            joinForms(lemma, head + f(u"же"), {u"г"});
            if (head == f(u"с"))
                joinForms(lemma, full, {u"ег"});  // сожег
        } else if ((lemma.endsWith(f(u"зти")) || lemma.endsWith(f(u"сти"))) && lemma.size() > 4) {
            // вывезти: вывез, вывезли, вывезу; спасти: спас, спасла, спасу.
            const QByteArray head = lemma.chopped(2);
            if (!isVowel(head[head.size() - 2]) || lemma.endsWith(f(u"зти")) || lemma.endsWith(f(u"асти"))
                || lemma.endsWith(f(u"нести"))) {
                joinForms(lemma, head,
                          {u"", u"ла", u"ло", u"ли", u"у", u"ешь", u"ет", u"ем", u"ете", u"ут", u"и", u"ите", u"ши"});
            }
        } else if (lemma.endsWith(f(u"нуть")) && lemma.size() > 5 && !isVowel(lemma[lemma.size() - 5])) {
            // разверзнуть: разверз, разверзла; воскреснуть: воскрес.
            joinForms(lemma, lemma.chopped(4), {u"", u"ла", u"ло", u"ли"});
        } else if (lemma.endsWith(f(u"йтись")) && lemma.size() > 5) {
            // найтись: нашелся, нашлась, найдется.
            const QByteArray head = lemma.chopped(5);
            joinForms(lemma, head, {u"шелся", u"шлась", u"шлось", u"шлись"});
            joinForms(lemma, head + f(u"йд"), {u"усь", u"ешься", u"ется", u"емся", u"етесь", u"утся"});
        } else if (lemma.endsWith(f(u"асть")) && lemma.size() > 4) {
            // класть: кладу, клади; красть: краду.
            joinForms(lemma, lemma.chopped(3) + f(u"д"), {u"у", u"ешь", u"ет", u"ем", u"ете", u"ут", u"и", u"ите"});
        } else if ((lemma.endsWith(f(u"стись")) || lemma.endsWith(f(u"зтись"))) && lemma.size() > 6) {
            // разнестись: разнесся, разнеслась, разнесется.
            joinForms(lemma, lemma.chopped(4),
                      {u"ся", u"лась", u"лось", u"лись", u"усь", u"ешься", u"ется", u"емся", u"етесь", u"утся"});
        } else if (lemma.endsWith(f(u"ыть")) && lemma.size() > 4) {
            // сокрыть: сокрою, сокроет, сокрой.
            joinForms(lemma, lemma.chopped(3) + f(u"о"), {u"ю", u"ешь", u"ет", u"ем", u"ете", u"ют", u"й", u"йте"});
        } else if (lemma.endsWith(f(u"нять")) && lemma.size() > 4) {
            // поднять: подниму; снять: сниму; занять: займу; взять: возьму.
            const QByteArray head = lemma.chopped(4);
            const std::initializer_list<const char16_t *> future = {u"у",   u"ешь", u"ет", u"ем",
                                                                    u"ете", u"ут",  u"и",  u"ите"};
            if (head.isEmpty() || !isVowel(head.back()))
                joinForms(lemma, head + f(u"ним"), future);
            else
                joinForms(lemma, head + f(u"йм"), future);
            if (head == f(u"при"))
                joinForms(lemma, head + f(u"м"), future);
        } else if (lemma.endsWith(f(u"зять"))) {
            joinForms(lemma, lemma.chopped(4) + f(u"озьм"), {u"у", u"ешь", u"ет", u"ем", u"ете", u"ут", u"и", u"ите"});
        } else if (lemma.endsWith(f(u"жать")) && lemma.size() > 5) {
            // пожать: пожну, пожнет.
            joinForms(lemma, lemma.chopped(3) + f(u"н"), {u"у", u"ешь", u"ет", u"ем", u"ете", u"ут", u"и", u"ите"});
        } else if (lemma.endsWith(f(u"ить")) && lemma.size() > 4) {
            // The first person's alternating consonant: обратить, обращу; судить, сужу.
            const QByteArray head = lemma.chopped(3);
            for (const auto &[from, to] :
                 {std::pair{u"ст", u"щ"}, std::pair{u"т", u"щ"}, std::pair{u"т", u"ч"}, std::pair{u"д", u"ж"},
                  std::pair{u"д", u"жд"}, std::pair{u"с", u"ш"}, std::pair{u"з", u"ж"}, std::pair{u"б", u"бл"},
                  std::pair{u"п", u"пл"}, std::pair{u"в", u"вл"}, std::pair{u"м", u"мл"}})
                if (head.endsWith(f(from)))
                    joinForms(lemma, head.chopped(f(from).size()) + f(to), {u"у"});
        } else if (lemma.endsWith(f(u"ечь")) && lemma.size() > 3) {
            const QByteArray head = lemma.chopped(3);
            for (const auto &[back, front] : {std::pair{u"г", u"ж"}, std::pair{u"к", u"ч"}}) {
                joinForms(lemma, head + f(u"е"), {back});
                joinForms(lemma, head + f(u"е") + f(back), {u"у", u"ут", u"и", u"ите", u"ла", u"ло", u"ли"});
                joinForms(lemma, head + f(u"е") + f(front), {u"ешь", u"ет", u"ем", u"ете"});
            }
        }
    }

    for (const auto &rule : byRule) {
        const auto stemmed = byStem.find(rule.first);
        if (stemmed == byStem.end())
            continue;
        const auto &verbs = rule.second;
        std::vector<QByteArray> &groups = groupsOf[rule.first];
        groups.erase(std::remove_if(groups.begin(), groups.end(),
                                    [&](const QByteArray &g) { return stemmed->second.count(g) && !verbs.count(g); }),
                     groups.end());
    }

    // The nouns of one syllable with a fleeting vowel, whose other forms have no vowel before
    // the ending and which the dictionary lists one by one: лев, льва, львы; ложь, лжи; пес, пса;
    // where two such forms at least lead to the noun (где is not of год, nor вне of вон).
    std::map<QByteArray, std::set<QByteArray>> fleeting;  // noun -> its forms so found
    for (const auto &[word, capital] : words) {
        const QByteArray w(word.data(), qsizetype(word.size()));
        const auto own = lemmasOf.find(w);
        const auto placed = groupsOf.find(w);
        if (placed != groupsOf.end()
            && std::any_of(placed->second.begin(), placed->second.end(), [&](const QByteArray &group) {
                   return group.startsWith("h:") && group != "h:" + w && lemmaClass(group.sliced(2)) != "np";
               }))
            continue;
        if (capital || !isRussian(w) || own == lemmasOf.end()
            || !std::all_of(own->second.begin(), own->second.end(),
                            [&](const QByteArray &l) { return lemmaClass(l) == "np"; }))
            continue;
        for (const char16_t *ending : {u"а", u"у", u"ом", u"е", u"ы", u"ов", u"ам", u"ами", u"ах", u"и", u"ей", u"ью",
                                       u"ю", u"я", u"ем", u"ям", u"ями", u"ях"}) {
            const QByteArray end = f(ending);
            if (!w.endsWith(end) || w.size() - end.size() < 2)
                continue;
            const QByteArray body = w.chopped(end.size());
            if (std::any_of(body.begin(), body.end(), [&](char ch) { return isVowel(ch) && ch != f(u"ь")[0]; }))
                continue;
            const bool hushing = f(u"жшчщ").contains(body.back());
            const bool soft = f(u"ияюе").contains(end[0]) && end != f(u"е") && end != f(u"ем");
            const QByteArray head = body.size() > 2 && body[body.size() - 2] == f(u"ь")[0] ? body.chopped(2)
                                                                                           : body.chopped(1);
            // After a soft sign the vowel is е (льва: лев, льда: лед), else е or о (пса, сна).
            const bool softSign = head.size() + 1 < body.size();
            for (const char16_t *vowel : {u"е", u"о"}) {
                if (softSign && vowel[0] == u'о')
                    continue;
                const QByteArray noun = head + f(vowel) + body.back() + (soft || hushing ? f(u"ь") : QByteArray());
                const QByteArray hard = head + f(vowel) + body.back();
                for (const QByteArray &candidate : {noun, hard}) {
                    if (!hushing && (candidate == hard) == soft)
                        continue;
                    if (candidate.size() < 3 || !isWord(candidate) || !lemmasOf.count(candidate))
                        continue;
                    const std::vector<QByteArray> &of = lemmasOf[candidate];
                    if ((bare.count(candidate) || std::find(of.begin(), of.end(), candidate) != of.end())
                        && lemmaClass(candidate) != "a") {
                        fleeting[candidate].insert(w);
                    }
                }
            }
        }
    }
    for (const auto &[noun, forms] : fleeting) {
        if (forms.size() < 2)
            continue;
        for (const QByteArray &form : forms)
            addGroup(form, "h:" + noun);
        addGroup(noun, "h:" + noun);
    }

    // The imperatives and present gerunds the dictionary lists one by one (стань, выскажи,
    // берегись, видя): the verb of the third person plural of their stem (станут, выскажут,
    // берегут, видят).
    for (const auto &[word, capital] : words) {
        const QByteArray w(word.data(), qsizetype(word.size()));
        // An imperative the dictionary makes a lemma of its own (выскажи) too, not a gerund
        // (вода is not водить's).
        const auto own = lemmasOf.find(w);
        // An imperative's entry of the dictionary beside a noun's form (побеги: побег) too.
        const bool self = own != lemmasOf.end()
                          && ((own->second.size() == 1 && own->second.front() == w)
                              || (imperativeEntries.count(w)
                                  && std::find(own->second.begin(), own->second.end(), w) != own->second.end()));
        if (capital || !isRussian(w) || w.size() < 3 || (!lemmaLess(w) && !self))
            continue;
        // Not a form a paradigm above has placed (будь is быть's, not будить's); the
        // dictionary's own lemmas of the word place nothing here.
        if (const auto placed = groupsOf.find(w);
            placed != groupsOf.end()
            && std::any_of(placed->second.begin(), placed->second.end(), [&](const QByteArray &g) {
                   return g.startsWith("h:") && g != "h:" + w
                          && (own == lemmasOf.end()
                              || std::find(own->second.begin(), own->second.end(), g.sliced(2)) == own->second.end());
               }))
            continue;
        const bool reflexive = w.endsWith(f(u"сь")) || w.endsWith(f(u"ся"));
        const QByteArray core = reflexive ? w.chopped(2) : w;
        std::vector<QByteArray> bases;
        // -ь alone, which many nouns end in, where the text has -ьте as well (стань, станьте;
        // матерь is not материть's, nor печаль печалить's).
        for (const char16_t *ending : {u"ите", u"ьте", u"йте", u"и", u"й", u"ь", u"я", u"а"})
            if (core.endsWith(f(ending)) && core.size() > f(ending).size() + 1
                && !(self && (ending[0] == u'я' || ending[0] == u'а'))
                && (ending[0] != u'ь' || ending[1] != 0 || isWord(core + f(u"те")))
                // -и, -ите after a consonant (after a vowel it is -й: лишай, so лишаи is a noun's).
                && (ending[0] != u'и' || !isVowel(core[core.size() - f(ending).size() - 1]))
                // A gerund in -а only after a hushing consonant (держа; берега are shores).
                && (ending[0] != u'а' || ending[1] != 0 || f(u"жшчщ").contains(core[core.size() - 2]))) {
                bases.push_back(core.chopped(f(ending).size()));
                break;
            }
        for (const QByteArray &base : bases) {
            for (const char16_t *third : {u"ут", u"ют", u"ат", u"ят"}) {
                const QString plural = QString::fromUtf8(TextFold::toUtf8(base + f(third)));
                for (const std::string &l : dictionary.stem(plural.toStdString())) {
                    const QByteArray lemma = TextFold::fold(QString::fromStdString(l).toLower()).bytes;
                    if (infinitives.count(lemma) && !bare.count(lemma) && lemmaClass(lemma) == "v") {
                        addGroup(w, "h:" + lemma);
                        irregular.insert(lemma);
                        imperativeOf(w, lemma);
                    }
                }
            }
        }
    }

    // An adjective's short forms and comparatives, where the dictionary lists them one by
    // one or as another word's of the same root (зол, зла, зло: злой; долго: долгий; больше,
    // побольше: большой; чище: чистый): the short forms of its stem, with a fleeting vowel
    // before the last consonant (зол, долог, силен), and the comparatives in -ее, -ей, and in
    // -е after the stem's last consonant changed (сух: суше; чист: чище; дорог: дороже).
    std::set<QByteArray> adjectives;
    for (const auto &[word, lemmas] : lemmasOf)
        for (const QByteArray &lemma : lemmas)
            if (lemmaClass(lemma) == "a")
                adjectives.insert(lemma);
    for (const QByteArray &lemma : adjectives) {
        const QByteArray stem = lemma.chopped(2);
        if (stem.size() < 2)
            continue;
        // The noun made of the adjective's neuter (зло, добро) shares its forms; so does the
        // noun of its stem (долг: долга, долги), but not in the masculine (долг is not долгий's,
        // whose short form is долог), and only where a short form the dictionary lacks stands
        // in the text as well (долго; другой has none: друга is друг's alone).
        bool nounShares = false;
        const auto ofRoot = [&](const QByteArray &form) {
            const auto at = lemmasOf.find(form);
            if (at == lemmasOf.end() || at->second.empty())
                return true;
            return std::all_of(at->second.begin(), at->second.end(), [&](const QByteArray &other) {
                return other == stem + f(u"о") || (other == stem && form != stem && nounShares);
            });
        };
        const auto join = [&](const QByteArray &form, bool anyRoot) {
            if (isWord(form) && (anyRoot ? ofRoot(form) : lemmaLess(form)) && form != lemma) {
                addGroup(form, "h:" + lemma);
                addGroup(lemma, "h:" + lemma);
            }
        };
        // Two short forms at least, as one alone may be another word (лев is not левый's).
        std::vector<QByteArray> shortForms;
        const char last = stem.back(), before = stem[stem.size() - 2];
        for (const char16_t *ending : {u"", u"а", u"о", f(u"гкхжшчщ").contains(last) ? u"и" : u"ы"})
            shortForms.push_back(stem + f(ending));
        if (!isVowel(last) && !isVowel(before) && last != f(u"й")[0]) {
            const QByteArray head = before == f(u"ь")[0] ? stem.chopped(2) : stem.chopped(1);
            for (const char16_t *vowel : {u"е", u"о"})
                shortForms.push_back(head + f(vowel) + last);
        }
        nounShares = std::any_of(shortForms.begin() + 1, shortForms.end(),
                                 [&](const QByteArray &form) { return isWord(form) && lemmaLess(form); });
        if (std::count_if(shortForms.begin(), shortForms.end(),
                          [&](const QByteArray &form) { return isWord(form) && ofRoot(form); })
            >= 2)
            for (const QByteArray &form : shortForms)
                join(form, true);
        std::vector<QByteArray> comparatives = {stem + f(u"ее"), stem + f(u"ей")};
        // долгий, тонкий: дольше, тоньше.
        if (stem.size() > 3 && (stem.endsWith(f(u"г")) || stem.endsWith(f(u"к"))) && !isVowel(stem[stem.size() - 2]))
            comparatives.push_back(stem.chopped(1) + f(u"ьше"));
        if (f(u"жшчщ").contains(last))
            comparatives.push_back(stem + f(u"е"));
        QByteArray root = stem;
        for (const char16_t *suffix : {u"ок", u"ек", u"к"})
            if (root.endsWith(f(suffix)) && root.size() > f(suffix).size() + 2) {
                root.chop(f(suffix).size());
                break;
            }
        for (const auto &[from, to] : {std::pair{u"ст", u"щ"}, std::pair{u"ск", u"щ"}, std::pair{u"г", u"ж"},
                                       std::pair{u"д", u"ж"}, std::pair{u"з", u"ж"}, std::pair{u"к", u"ч"},
                                       std::pair{u"т", u"ч"}, std::pair{u"х", u"ш"}, std::pair{u"с", u"ш"}})
            if (root.endsWith(f(from))) {
                // The comparative with the consonant changed, also where it is a noun's form
                // (суше: сухой, суша).
                const QByteArray changed = root.chopped(f(from).size()) + f(to) + f(u"е");
                const auto at = lemmasOf.find(changed);
                if (isWord(changed) && at != lemmasOf.end() && !at->second.empty()
                    && std::all_of(at->second.begin(), at->second.end(),
                                   [&](const QByteArray &other) { return lemmaClass(other).startsWith('n'); })) {
                    addGroup(changed, "h:" + lemma);
                    addGroup(lemma, "h:" + lemma);
                }
                comparatives.push_back(changed);
                break;
            }
        for (const QByteArray &comparative : comparatives) {
            join(comparative, false);
            join(f(u"по") + comparative, false);
        }
    }

    // Names (words capitalised wherever they stand) in their cases, where the dictionary has
    // them not: Иаков, Иакова, Иакову; Авраам, Авраама; Христос, Христа. A case form that is
    // also a common word goes with the name where it stands capitalised more often than not
    // (Господа, 1,500 times so, господа "masters" a few dozen).
    for (const auto &[word, capital] : words) {
        const QByteArray name(word.data(), qsizetype(word.size()));
        if (!capital || !isRussian(name) || name.size() < 3)
            continue;
        const std::vector<QByteArray> forms = caseForms(name);
        bool any = false;
        for (const QByteArray &form : forms) {
            if (isName(form)) {
                addGroup(form, "n:" + name);
                any = true;
            }
        }
        if (any)
            addGroup(name, "n:" + name);
    }

    // The lemmas the text lacks are words of the table too, so that a word typed in its
    // dictionary form finds its forms (бывать: бывает; конный: конных).
    std::set<QByteArray> lemmaWords(irregular.begin(), irregular.end());
    for (const auto &[word, lemmas] : lemmasOf)
        lemmaWords.insert(lemmas.begin(), lemmas.end());
    for (const QByteArray &lemma : lemmaWords)
        if (isRussian(lemma))
            addGroup(lemma, "h:" + lemma);
    // A verb with its reflexive forms, which the dictionary makes a lemma of their own:
    // вменить, вменится; нести, нестись.
    for (auto &[word, groups] : groupsOf) {
        std::vector<QByteArray> more;
        for (const QByteArray &group : groups) {
            if (!group.startsWith("h:") || lemmaClass(group.sliced(2)) != "v")
                continue;
            const QByteArray lemma = group.sliced(2);
            const bool reflexive = lemma.endsWith(f(u"ся")) || lemma.endsWith(f(u"сь"));
            const QByteArray base = reflexive ? lemma.chopped(2) : lemma;
            const QByteArray other = reflexive ? base : base + (base.endsWith(f(u"ти")) ? f(u"сь") : f(u"ся"));
            if (lemmaWords.count(other))
                more.push_back("r:" + base);
        }
        for (const QByteArray &group : more)
            if (std::find(groups.begin(), groups.end(), group) == groups.end())
                groups.push_back(group);
    }

    // A word that is a form of one word alone (its lemmas, a verb with its reflexive, one
    // family) finds what that word's dictionary form finds: the groups of all of them; a form
    // the dictionary lacks, placed by a rule, leaves its stem's group (видев: not вид, вида).
    // A form of two words (стали) keeps both.
    UnionFind families;
    for (const auto &[word, groups] : groupsOf)
        for (const QByteArray &group : groups)
            if (group.startsWith("r:")) {
                const QByteArray base = group.sliced(2);
                for (const QByteArray &other : groups)
                    if (other == "h:" + base + f(u"ся") || other == "h:" + base + f(u"сь"))
                        families.join("h:" + base, other);
            }
    for (const auto &[imperative, verb] : oneWord)
        families.join(imperative, verb);
    const auto rootsOf = [&](const std::vector<QByteArray> &groups) {
        std::set<QByteArray> roots;
        for (const QByteArray &group : groups)
            if (group.startsWith("h:") || group.startsWith("n:"))
                roots.insert(families.find(group));
        return roots;
    };
    std::map<QByteArray, std::vector<QByteArray>> familyGroups;
    for (auto &[word, groups] : groupsOf) {
        const std::set<QByteArray> roots = rootsOf(groups);
        if (roots.size() != 1)
            continue;
        // A form the dictionary lacks, placed by a rule above, is no more of its stem's group.
        if (lemmaLess(word) && !lemmaWords.count(word) && roots.begin()->sliced(2) != word)
            groups.erase(std::remove_if(groups.begin(), groups.end(),
                                        [](const QByteArray &group) { return group.startsWith("s:"); }),
                         groups.end());
        // The stem groups of the lemma's own stem only (верен, of верный, is not of верующий's).
        const QByteArray &root = *roots.begin();
        const QByteArray lemma = root.sliced(2);
        const QByteArray ownStem = stemOf.count(lemma) ? stemOf[lemma] : WordForms::stem(lemma);
        const QByteArray lemmaStem = "s:" + snow.find(ownStem) + '/', adjectiveStem = "s:" + ownStem + "/a";
        std::vector<QByteArray> &family = familyGroups[root];
        for (const QByteArray &group : groups)
            if ((!group.startsWith("s:") || group.startsWith(lemmaStem) || group == adjectiveStem)
                && std::find(family.begin(), family.end(), group) == family.end())
                family.push_back(group);
    }
    // A stem group of another stem that a form leaves still finds it (люди, of человек, for
    // людие and the words the text lacks of the stem люд).
    for (auto &[word, groups] : groupsOf) {
        const std::set<QByteArray> roots = rootsOf(groups);
        if (roots.size() != 1)
            continue;
        const std::vector<QByteArray> &family = familyGroups[*roots.begin()];
        for (const QByteArray &group : groups)
            if (std::find(family.begin(), family.end(), group) == family.end())
                listedIn[word].push_back(group);
        groups = family;
    }

    std::vector<WordForms::Entry> entries;
    std::vector<WordForms::Stem> stemEntries;
    for (const auto &[word, capital] : words) {
        WordForms::Entry entry;
        entry.word = QByteArray(word.data(), qsizetype(word.size()));
        if (const auto groups = groupsOf.find(entry.word); groups != groupsOf.end())
            entry.groups = groups->second;
        entries.push_back(std::move(entry));
    }
    for (const QByteArray &lemma : lemmaWords)
        if (!isWord(lemma) && isRussian(lemma))
            entries.push_back({lemma, groupsOf[lemma]});
    for (WordForms::Entry &entry : entries)
        if (const auto listed = listedIn.find(entry.word); listed != listedIn.end())
            entry.listedIn = listed->second;
    // A verb's reflexive infinitive, or the plain one of a reflexive verb, where neither the
    // text nor the dictionary has it, finds the verb (хулиться: хулить); and an adjective the
    // dictionary lacks is found by its dictionary form (идоложертвенный: идоложертвенного).
    std::set<QByteArray> made;
    for (const QByteArray &lemma : lemmaWords) {
        if (!infinitives.count(lemma) || !isRussian(lemma))
            continue;
        const bool reflexive = lemma.endsWith(f(u"ся")) || lemma.endsWith(f(u"сь"));
        const QByteArray other = reflexive ? lemma.chopped(2)
                                           : lemma + (lemma.endsWith(f(u"ти")) ? f(u"сь") : f(u"ся"));
        if (!isWord(other) && !lemmaWords.count(other) && !infinitives.count(other) && made.insert(other).second)
            entries.push_back({other, groupsOf[lemma]});
    }
    for (const auto &[word, capital] : words) {
        const QByteArray w(word.data(), qsizetype(word.size()));
        if (capital || !isRussian(w) || !lemmaLess(w) || !stemOf.count(w) || wordClass(w, stemOf[w]) != "/a")
            continue;
        // The word less its ending (the stem may have lost more: идоложертвенн-ого, -ен).
        QByteArray ending;
        for (const char16_t *a : adjectival)
            if (w.endsWith(f(a)) && f(a).size() > ending.size())
                ending = f(a);
        if (ending.isEmpty())
            continue;
        const QByteArray lemma = w.chopped(ending.size()) + (f(u"иеяю").contains(ending[0]) ? f(u"ий") : f(u"ый"));
        if (isWord(lemma) || lemmaWords.count(lemma) || !made.insert(lemma).second)
            continue;
        const auto groups = groupsOf.find(w);
        if (groups != groupsOf.end())
            entries.push_back({lemma, groups->second});
    }
    // A word neither in the text nor a lemma is looked up by its Snowball stem: the
    // commonest noun paradigm of that stem's words, or the stem's own group.
    for (const QByteArray &s : stems) {
        const QByteArray key = "s:" + snow.find(s) + "/n";
        QByteArray best;
        int most = 0;
        for (const auto &[lemma, count] : lemmasOfStem[key]) {
            if (count > most) {
                most = count;
                best = lemma;
            }
        }
        stemEntries.push_back({s, best.isEmpty() ? key : "s:" + snow.find(s) + '/' + lemmaClass(best)});
    }
    if (!writeFile(formsFile, WordForms::build(std::move(entries), std::move(stemEntries))))
        return 1;
    return 0;
}
