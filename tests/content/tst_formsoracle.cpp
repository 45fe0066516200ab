// "Все формы слова" measured against an independent dictionary used as an oracle only
// (OpenCorpora's, through the npm package "az", installed by the test command into the build
// folder): on the lemmas of forms-oracle/lemmas.txt, the verses the word forms find for the
// lemma typed against the verses holding a form the oracle gives to that lemma, and whether
// every form of the text, typed, finds the same verses.
//
// "The same verses", as a reader means them: a form that belongs to two words (стали: сталь
// and стать; долга: долг and долгий) may find both words. A form typed counts as finding the
// lemma's verses when what it finds differs from what the lemma typed finds only
//   - by words the oracle gives to another word that it gives the typed form to as well
//     (стану brings стан, стана: the oracle reads стану as стан's too), and
//   - by words the lemma typed brings as another word's, where the oracle gives the lemma's
//     own dictionary form to that word as well and the word is not a form of the lemma
//     (пропасть the noun brings пропадет; the form пропасти need not),
// and a word that differs so adds no verse the other side lacks is no difference. Anything
// else fails it: a verse of the lemma's own forms missed, a third word brought, a word the
// oracle does not give the typed form to. With no form of two words this is the strict
// measure (the very same verses), which is printed beside it and holds its own floor.
#include "BibleCorpus.h"
#include "TextFold.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <array>
#include <map>
#include <set>
#include <unordered_map>

namespace {
using Verses = std::vector<int>;  // book << 16 | verse index, sorted

struct TextWords
{
    std::unordered_map<std::string, Verses> verses;  // each folded word's verses
    std::map<std::string, bool> capital;             // whether every occurrence is capitalised
    // Whether the word stands capitalised more often than not: a name's case form that is
    // also a common word (Господа; господа, "masters") counts as the name's, as the table
    // takes it.
    std::map<std::string, bool> mostlyCapital;
};

TextWords textWords()
{
    const BibleCorpus &corpus = BibleCorpus::instance();
    TextWords words;
    std::unordered_map<std::string, std::pair<int, int>> cases;  // capitalised, not
    for (int book = 1; book <= corpus.bookCount(); ++book) {
        const FoldedBook &folded = corpus.folded(book);
        const QByteArrayView bytes = folded.bytes;
        const QStringView text = corpus.text(book);
        for (qsizetype i = 0; i < bytes.size();) {
            if (!TextFold::isLetter(static_cast<unsigned char>(bytes[i]))) {
                ++i;
                continue;
            }
            qsizetype e = i;
            while (e < bytes.size() && TextFold::isLetter(static_cast<unsigned char>(bytes[e])))
                ++e;
            const std::string word(bytes.data() + i, std::size_t(e - i));
            const int start = folded.toOriginal(int(i));
            if (const int v = corpus.verseAt(book, start); v >= 0) {
                Verses &list = words.verses[word];
                if (list.empty() || list.back() != (book << 16 | v))
                    list.push_back(book << 16 | v);
            }
            ++(text[start].isUpper() ? cases[word].first : cases[word].second);
            i = e;
        }
    }
    for (const auto &[word, seen] : cases) {
        words.capital.emplace(word, seen.second == 0);
        words.mostlyCapital.emplace(word, seen.first > seen.second);
    }
    for (auto &[word, list] : words.verses) {
        std::sort(list.begin(), list.end());
        list.erase(std::unique(list.begin(), list.end()), list.end());
    }
    return words;
}

Verses unite(const TextWords &words, const std::vector<QByteArrayView> &forms)
{
    Verses all;
    for (const QByteArrayView form : forms)
        if (const auto at = words.verses.find(form.toByteArray().toStdString()); at != words.verses.end())
            all.insert(all.end(), at->second.begin(), at->second.end());
    std::sort(all.begin(), all.end());
    all.erase(std::unique(all.begin(), all.end()), all.end());
    return all;
}

std::size_t common(const Verses &a, const Verses &b)
{
    std::size_t n = 0;
    for (auto i = a.begin(), j = b.begin(); i != a.end() && j != b.end();) {
        if (*i < *j)
            ++i;
        else if (*j < *i)
            ++j;
        else
            ++n, ++i, ++j;
    }
    return n;
}

// Recall, precision, the share of lemmas with the same verses for every form, and that share
// measured strictly (the very same verses), as the table reaches them now. The first three
// are asked 0.97 with TARVEL_FORMS_GOALS set (see the README); the strict share always holds
// its floor.
const std::map<QString, std::array<double, 4>> Floors = {
    {QStringLiteral("noun"), {0.999, 0.993, 0.988, 0.898}},
    {QStringLiteral("name"), {0.999, 0.999, 0.984, 0.953}},
    {QStringLiteral("verb"), {0.999, 0.996, 0.970, 0.861}},
    {QStringLiteral("adj"), {0.998, 0.987, 0.972, 0.891}},
};

// A lemma's key with a name and a common noun taken as one word (Господа: the oracle gives
// it to господин as a name where it stands capitalised).
QString wordKey(const QString &key)
{
    return key.endsWith(QStringLiteral("/NAME")) ? key.chopped(4) + QStringLiteral("NOUN") : key;
}

// A verb's reflexive infinitive, or a reflexive verb's plain one.
QString reflexiveOf(const QString &verb)
{
    return verb.endsWith(u"ся") || verb.endsWith(u"сь")
               ? verb.chopped(2)
               : verb + (verb.endsWith(u"ти") ? QStringLiteral("сь") : QStringLiteral("ся"));
}

QString utf(QByteArrayView folded)
{
    return QString::fromUtf8(TextFold::toUtf8(folded));
}
}  // namespace

class FormsOracleTest : public QObject
{
    Q_OBJECT
private slots:
    void againstTheOracle();
};

void FormsOracleTest::againstTheOracle()
{
    const QString modules = qEnvironmentVariable("TARVEL_ORACLE_MODULES");
    QVERIFY2(QFile::exists(modules + QStringLiteral("/az/dicts/words.dawg")),
             "the oracle is installed by the test command");
    const BibleCorpus &corpus = BibleCorpus::instance();
    const WordForms &table = corpus.forms();
    QVERIFY(table.wordCount() > 10000);
    const TextWords words = textWords();

    // The chosen lemmas: "class lemma", then the oracle's forms set aside, each as "-form"
    // (lemmas.txt says why).
    std::vector<QStringList> chosen;
    {
        QFile list(QStringLiteral(TARVEL_SOURCE_DIR "/tests/content/forms-oracle/lemmas.txt"));
        QVERIFY(list.open(QIODevice::ReadOnly));
        while (!list.atEnd()) {
            const QString line = QString::fromUtf8(list.readLine()).trimmed();
            if (!line.isEmpty() && !line.startsWith(u'#'))
                chosen.push_back(line.split(u' ', Qt::SkipEmptyParts));
        }
    }

    // The oracle's lemmas for every word of the text, written as the text has it, and for
    // the chosen lemmas the text lacks (which other words their dictionary form is).
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    {
        QFile list(dir.filePath(QStringLiteral("words.txt")));
        QVERIFY(list.open(QIODevice::WriteOnly));
        for (const auto &[word, capital] : words.mostlyCapital) {
            QString shown = utf(QByteArrayView(word.data(), qsizetype(word.size())));
            if (capital)
                shown[0] = shown[0].toUpper();
            list.write(shown.toUtf8() + '\n');
        }
        for (const QStringList &parts : chosen) {
            QString shown = parts.value(1);
            if (shown.isEmpty() || words.verses.count(TextFold::fold(shown).bytes.toStdString()))
                continue;
            if (parts.front() == u"name")
                shown[0] = shown[0].toUpper();
            list.write(shown.toUtf8() + '\n');
        }
    }
    QProcess node;
    node.start(QStringLiteral("node"),
               {QStringLiteral(TARVEL_SOURCE_DIR "/tests/content/forms-oracle/forms-oracle.js"), modules,
                dir.filePath(QStringLiteral("words.txt")), dir.filePath(QStringLiteral("lemmas.txt"))});
    QVERIFY2(node.waitForFinished(300000), "node runs the oracle");
    QVERIFY2(node.exitStatus() == QProcess::NormalExit && node.exitCode() == 0,
             node.readAllStandardError().constData());
    std::map<QString, std::vector<QByteArray>> formsOfLemma;  // "lemma/CLASS" -> text words
    std::map<QByteArray, QStringList> lemmasOfWord;           // each word's "lemma/CLASS"
    std::map<QString, std::set<QByteArray>> formsOfWord;      // the same, a name as a noun
    {
        QFile analysed(dir.filePath(QStringLiteral("lemmas.txt")));
        QVERIFY(analysed.open(QIODevice::ReadOnly));
        while (!analysed.atEnd()) {
            const QStringList line = QString::fromUtf8(analysed.readLine()).trimmed().split(u'\t');
            if (line.size() < 2)
                continue;
            const QByteArray word = TextFold::fold(line[0]).bytes;
            for (const QString &lemma : line[1].split(u' ', Qt::SkipEmptyParts)) {
                formsOfLemma[lemma].push_back(word);
                lemmasOfWord[word] << lemma;
                formsOfWord[wordKey(lemma)].insert(word);
            }
        }
    }

    struct Figures
    {
        qint64 truth = 0, found = 0, right = 0;
        int lemmas = 0, same = 0, strict = 0;
    };
    std::map<QString, Figures> classes;
    struct Worst
    {
        double score;
        QString line;
    };
    std::vector<Worst> worst;
    for (const QStringList &parts : chosen) {
        const QString line = parts.join(u' ');
        const QString kind = parts.value(0), lemma = parts.value(1);
        std::vector<QByteArray> setAside;
        for (const QString &part : parts.mid(2))
            if (part.startsWith(u'-'))
                setAside.push_back(TextFold::fold(part.mid(1)).bytes);
        const auto oracle = formsOfLemma.find(lemma + QStringLiteral("/") + kind.toUpper());
        QVERIFY2(oracle != formsOfLemma.end(), qPrintable(QStringLiteral("the oracle knows ") + line));
        // A verb with its reflexive forms (вменить, вменится); a name only where it stands
        // capitalised, another word only where it does not.
        std::vector<QByteArray> lemmaForms = oracle->second;
        std::set<QString> ownKeys = {wordKey(oracle->first)};  // the lemma (a verb with its reflexive)
        if (kind == u"verb") {
            const QString other = reflexiveOf(lemma);
            ownKeys.insert(other + QStringLiteral("/VERB"));
            if (const auto reflexive = formsOfLemma.find(other + QStringLiteral("/VERB"));
                reflexive != formsOfLemma.end())
                lemmaForms.insert(lemmaForms.end(), reflexive->second.begin(), reflexive->second.end());
        }
        std::set<QByteArray> ownForms;  // the oracle's forms of the lemma, in the text or not
        for (const QString &key : ownKeys)
            if (const auto at = formsOfWord.find(key); at != formsOfWord.end())
                ownForms.insert(at->second.begin(), at->second.end());
        // The forms of the other words the oracle gives the typed word to as well (not its
        // guesses, for a word it does not know), a verb with its reflexive as above.
        const auto othersOf = [&](QByteArrayView typed) {
            std::set<QByteArray> forms;
            const auto add = [&](const QString &key) {
                if (const auto at = formsOfWord.find(key); at != formsOfWord.end())
                    forms.insert(at->second.begin(), at->second.end());
            };
            if (const auto at = lemmasOfWord.find(typed.toByteArray()); at != lemmasOfWord.end())
                for (const QString &key : at->second) {
                    if (key.endsWith(u'?') || ownKeys.count(wordKey(key)))
                        continue;
                    add(wordKey(key));
                    if (key.endsWith(QStringLiteral("/VERB")))
                        add(reflexiveOf(key.chopped(5)) + QStringLiteral("/VERB"));
                }
            return forms;
        };
        std::vector<QByteArray> kept;
        for (const QByteArray &form : lemmaForms) {
            const bool name = kind == u"name";
            const std::map<std::string, bool> &capitals = name ? words.mostlyCapital : words.capital;
            const auto capital = capitals.find(form.toStdString());
            if (capital != capitals.end() && capital->second == name
                && std::find(kept.begin(), kept.end(), form) == kept.end()
                && std::find(setAside.begin(), setAside.end(), form) == setAside.end())
                kept.push_back(form);
        }
        const auto *truthForms = &kept;
        QVERIFY2(!kept.empty(), qPrintable(QStringLiteral("the text has forms of ") + line));
        std::vector<QByteArrayView> truthViews(truthForms->begin(), truthForms->end());
        const Verses truth = unite(words, truthViews);

        const QByteArray typed = TextFold::fold(lemma).bytes;
        std::vector<QByteArrayView> found;
        table.formsOf(typed, found);
        const Verses verses = unite(words, found);
        const std::size_t right = common(truth, verses);

        // Every form of the text, typed, finds what the lemma finds: strictly, the very same
        // verses; in the reader's sense, those but for another word's forms where the oracle
        // gives the typed form (or the lemma) to that word too (see the top of the file).
        const auto inText = [&](QByteArrayView w) { return words.verses.count(w.toByteArray().toStdString()) > 0; };
        const std::set<QByteArray> lemmaOthers = othersOf(typed);
        bool same = true, strict = true;
        QString differs;
        for (const QByteArray &form : *truthForms) {
            std::vector<QByteArrayView> other;
            table.formsOf(form, other);
            const Verses formVerses = unite(words, other);
            if (formVerses == verses)
                continue;
            strict = false;
            // What that form brings that the lemma does not, and what it lacks; each split
            // into another word's (as the oracle gives the form or the lemma to it) and not.
            const std::set<QByteArray> formOthers = othersOf(form);
            std::vector<QByteArrayView> more, less, wrongMore, wrongLess;
            for (const QByteArrayView w : other)
                if (inText(w) && std::find(found.begin(), found.end(), w) == found.end()) {
                    more.push_back(w);
                    if (!formOthers.count(w.toByteArray()))
                        wrongMore.push_back(w);
                }
            for (const QByteArrayView w : found)
                if (inText(w) && std::find(other.begin(), other.end(), w) == other.end()) {
                    less.push_back(w);
                    if (!lemmaOthers.count(w.toByteArray()) || ownForms.count(w.toByteArray()))
                        wrongLess.push_back(w);
                }
            const Verses brought = unite(words, wrongMore), lacked = unite(words, wrongLess);
            const bool alike = common(brought, verses) == brought.size() && common(lacked, formVerses) == lacked.size();
            const auto described = [&](const char *whose, const std::vector<QByteArrayView> &brings,
                                       const std::vector<QByteArrayView> &lacks) {
                QStringList shownMore, shownLess;
                for (const QByteArrayView w : brings)
                    shownMore << utf(w);
                for (const QByteArrayView w : lacks)
                    shownLess << utf(w);
                return QStringLiteral("%1»%2 bringing %3, lacking %4")
                    .arg(utf(form), QLatin1String(whose), shownMore.mid(0, 6).join(u' '),
                         shownLess.mid(0, 6).join(u' '));
            };
            if (!alike && same) {
                same = false;
                differs = described("", wrongMore, wrongLess);
            }
            if (differs.isEmpty())
                differs = described(" (another word's)", more, less);
        }
        Figures &f = classes[kind];
        f.truth += qint64(truth.size());
        f.found += qint64(verses.size());
        f.right += qint64(right);
        ++f.lemmas;
        f.same += same ? 1 : 0;
        f.strict += strict ? 1 : 0;

        const double recall = truth.empty() ? 1 : double(right) / double(truth.size());
        const double precision = verses.empty() ? 0 : double(right) / double(verses.size());
        QStringList missing, extra;
        for (const QByteArray &form : *truthForms)
            if (std::find(found.begin(), found.end(), QByteArrayView(form)) == found.end())
                missing << utf(form);
        for (const QByteArrayView form : found)
            if (std::find(truthForms->begin(), truthForms->end(), form) == truthForms->end()
                && words.verses.count(form.toByteArray().toStdString()))
                extra << utf(form);
        worst.push_back(
            {std::min(recall, precision) - (same ? 0 : 0.002) - (strict ? 0 : 0.001),
             QStringLiteral("%1 %2: recall %3, precision %4%5 (%8 of %9 verses, %10 found); missing: %6; extra: %7")
                 .arg(kind, lemma)
                 .arg(recall, 0, 'f', 3)
                 .arg(precision, 0, 'f', 3)
                 .arg(strict ? QString() : QStringLiteral(", other verses for «%1").arg(differs))
                 .arg(missing.mid(0, 8).join(u' '), extra.mid(0, 8).join(u' '))
                 .arg(right)
                 .arg(truth.size())
                 .arg(verses.size())});
    }
    std::sort(worst.begin(), worst.end(), [](const Worst &a, const Worst &b) { return a.score < b.score; });
    QStringList failed;
    for (const auto &[kind, f] : classes) {
        const double recall = double(f.right) / double(f.truth), precision = double(f.right) / double(f.found);
        const double same = double(f.same) / f.lemmas, strict = double(f.strict) / f.lemmas;
        qInfo().noquote() << QStringLiteral("%1: %2 lemmas, recall %3, precision %4, same verses for every form "
                                            "%5/%2 (strictly the same: %6/%2)")
                                 .arg(kind)
                                 .arg(f.lemmas)
                                 .arg(recall, 0, 'f', 3)
                                 .arg(precision, 0, 'f', 3)
                                 .arg(f.same)
                                 .arg(f.strict);
        // The goals, with TARVEL_FORMS_GOALS set; else the figures reached so far, so that
        // a change that loses ground fails.
        const auto floor = Floors.find(kind);
        const bool goals = qEnvironmentVariableIsSet("TARVEL_FORMS_GOALS") || floor == Floors.end();
        const double least[3] = {goals ? 0.97 : floor->second[0], goals ? 0.97 : floor->second[1],
                                 goals ? 0.97 : floor->second[2]};
        if (f.lemmas < 50 || recall < least[0] || precision < least[1] || same < least[2]
            || (floor != Floors.end() && strict < floor->second[3]))
            failed << kind;
    }
    const std::size_t shown = std::size_t(qEnvironmentVariableIntValue("TARVEL_FORMS_WORST")) + 10;
    for (std::size_t i = 0; i < worst.size() && i < shown; ++i)
        qInfo().noquote() << "worst:" << worst[i].line;
    QVERIFY2(failed.isEmpty(), qPrintable(QStringLiteral("below: ") + failed.join(u", ")));
}

QTEST_MAIN(FormsOracleTest)
#include "tst_formsoracle.moc"
