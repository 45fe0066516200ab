// tarvel-wordforms: from the books' plain texts, writes each book's folded text (what the
// concordance searches) and the table of word forms (which words of the text are forms of
// one another).
//
// Grouping: every distinct word (a run of letters, folded) gets the groups
//   s:<stem>   its Russian Snowball stem, where stems that differ only by a fleeting vowel
//              (любов/любв, отец/отц, церков/церкв, день -> ден/дн; not when the short stem
//              is a word of its own: город/горд), by the -ер- of мать/дочь (мат/матер), by
//              the -ес- of небо/небеса or the -ов- of сын/сыновья are one group; the -мя
//              nouns take the stem of their other forms (имя, имена -> имен). Within a stem,
//              a verb's forms (what the stemmer took off is a verb's ending, or every
//              dictionary stem of the word is a verb), an adjective's and those of the nouns
//              in -ия/-ие/-ий each have a group of their own (брат/брать, камень/каменный,
//              брат/братия);
//   h:<lemma>  each dictionary stem hunspell gives for it (дня -> день, отца -> отец).
// Two words are forms of one another when they share a group; groups are not chained
// further, so that one ambiguous word (стали: сталь, стать) does not join two families.
// What it gets wrong: homonyms that share a stem and an ending class stay together (дом
// takes домой; жена takes жених; имя takes именно; путь takes путы), and forms whose stem
// alternates a consonant are missed (отче for отец). On thirty nouns with hand-written case
// forms (tests/content/tst_wordforms.cpp) it finds 99.9 % of their verses, 99.6 % of what
// it lists holds one of the forms.
// Usage: tarvel-wordforms --texts DIR --folded DIR --forms FILE --aff FILE --dic FILE NAME...
#include "TextFold.h"
#include "WordForms.h"
#include "SameBytes.h"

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
            i = e;
        }
    }

    Hunspell dictionary(aff.toLocal8Bit().constData(), dic.toLocal8Bit().constData());
    // The dictionary's verbs: the entries with the past-tense flag L, and the reflexive
    // infinitives.
    std::set<QByteArray> verbs;
    {
        QFile entries(dic);
        if (!entries.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "tarvel-wordforms: cannot read %s\n", qPrintable(dic));
            return 1;
        }
        while (!entries.atEnd()) {
            const QString line = QString::fromUtf8(entries.readLine()).trimmed();
            const qsizetype slash = line.indexOf(u'/');
            const QString lemma = line.left(slash);
            if ((slash > 0 && line.indexOf(u'L', slash) > 0) || lemma.endsWith(u"ться") || lemma.endsWith(u"тись")
                || lemma.endsWith(u"чься"))
                verbs.insert(TextFold::fold(lemma.toLower()).bytes);
        }
    }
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

    std::vector<WordForms::Entry> entries;
    std::vector<WordForms::Stem> stemEntries;
    for (const auto &[word, capital] : words) {
        WordForms::Entry entry;
        entry.word = QByteArray(word.data(), qsizetype(word.size()));
        const auto stem = stemOf.find(entry.word);
        if (stem != stemOf.end()) {
            entry.groups.push_back("s:" + snow.find(stem->second) + wordClass(entry.word, stem->second));
            QString utf = QString::fromUtf8(TextFold::toUtf8(entry.word));
            std::vector<std::string> lemmas = dictionary.stem(utf.toStdString());
            if (lemmas.empty() && capital) {
                utf[0] = utf[0].toUpper();
                lemmas = dictionary.stem(utf.toStdString());
            }
            bool allVerbs = !lemmas.empty();
            for (const std::string &lemma : lemmas) {
                const QByteArray folded = TextFold::fold(QString::fromStdString(lemma)).bytes;
                entry.groups.push_back("h:" + folded);
                allVerbs = allVerbs && verbs.count(folded);
            }
            // A verb's form that looks like a noun's (брать: брат-ь) goes with the verbs.
            if (allVerbs && entry.groups.front().endsWith("s:" + snow.find(stem->second)))
                entry.groups.front() += "/v";
        }
        entries.push_back(std::move(entry));
    }
    // A word not in the text is looked up by its stem, as a noun.
    for (const QByteArray &s : stems)
        stemEntries.push_back({s, "s:" + snow.find(s)});
    if (!writeFile(formsFile, WordForms::build(std::move(entries), std::move(stemEntries))))
        return 1;
    return 0;
}
