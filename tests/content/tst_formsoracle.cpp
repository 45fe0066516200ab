// "Все формы слова" measured against an independent dictionary used as an oracle only
// (OpenCorpora's, through the npm package "az", installed by the test command into the build
// folder): on the lemmas of forms-oracle/lemmas.txt, the verses the word forms find for the
// lemma typed against the verses holding a form the oracle gives to that lemma, and whether
// every form of the text, typed, finds the same verses.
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

// Recall, precision and the share of lemmas with the same verses for every form, as the
// table reaches them now, where they are below the goals of 0.97 (see the README). A name's
// case form that is also a common word (Господа: господин's too) brings both words, so the
// name and that form find different verses.
const std::map<QString, std::array<double, 3>> Floors = {
    {QStringLiteral("noun"), {0.99, 0.99, 0.86}},
    {QStringLiteral("name"), {0.99, 0.98, 0.87}},
    {QStringLiteral("verb"), {0.99, 0.99, 0.74}},
    {QStringLiteral("adj"), {0.99, 0.98, 0.82}},
};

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

    // The oracle's lemmas for every word of the text, written as the text has it.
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
    }
    QProcess node;
    node.start(QStringLiteral("node"),
               {QStringLiteral(TARVEL_SOURCE_DIR "/tests/content/forms-oracle/forms-oracle.js"), modules,
                dir.filePath(QStringLiteral("words.txt")), dir.filePath(QStringLiteral("lemmas.txt"))});
    QVERIFY2(node.waitForFinished(300000), "node runs the oracle");
    QVERIFY2(node.exitStatus() == QProcess::NormalExit && node.exitCode() == 0,
             node.readAllStandardError().constData());
    std::map<QString, std::vector<QByteArray>> formsOfLemma;  // "lemma/CLASS" -> text words
    {
        QFile analysed(dir.filePath(QStringLiteral("lemmas.txt")));
        QVERIFY(analysed.open(QIODevice::ReadOnly));
        while (!analysed.atEnd()) {
            const QStringList line = QString::fromUtf8(analysed.readLine()).trimmed().split(u'\t');
            if (line.size() < 2)
                continue;
            const QByteArray word = TextFold::fold(line[0]).bytes;
            for (const QString &lemma : line[1].split(u' ', Qt::SkipEmptyParts))
                formsOfLemma[lemma].push_back(word);
        }
    }

    struct Figures
    {
        qint64 truth = 0, found = 0, right = 0;
        int lemmas = 0, same = 0;
    };
    std::map<QString, Figures> classes;
    struct Worst
    {
        double score;
        QString line;
    };
    std::vector<Worst> worst;
    QFile chosen(QStringLiteral(TARVEL_SOURCE_DIR "/tests/content/forms-oracle/lemmas.txt"));
    QVERIFY(chosen.open(QIODevice::ReadOnly));
    while (!chosen.atEnd()) {
        const QString line = QString::fromUtf8(chosen.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        // "class lemma", then the oracle's forms set aside, each as "-form" (lemmas.txt says why).
        const QStringList parts = line.split(u' ', Qt::SkipEmptyParts);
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
        if (kind == u"verb") {
            const QString other = lemma.endsWith(u"ся") || lemma.endsWith(u"сь")
                                      ? lemma.chopped(2)
                                      : lemma + (lemma.endsWith(u"ти") ? QStringLiteral("сь") : QStringLiteral("ся"));
            if (const auto reflexive = formsOfLemma.find(other + QStringLiteral("/VERB"));
                reflexive != formsOfLemma.end())
                lemmaForms.insert(lemmaForms.end(), reflexive->second.begin(), reflexive->second.end());
        }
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

        // Every form of the text, typed, finds what the lemma finds.
        bool same = true;
        QString differs;
        for (const QByteArray &form : *truthForms) {
            std::vector<QByteArrayView> other;
            table.formsOf(form, other);
            if (unite(words, other) != verses) {
                same = false;
                // What that form brings that the lemma does not, and what it lacks.
                QStringList more, less;
                for (const QByteArrayView w : other)
                    if (words.verses.count(w.toByteArray().toStdString())
                        && std::find(found.begin(), found.end(), w) == found.end())
                        more << utf(w);
                for (const QByteArrayView w : found)
                    if (words.verses.count(w.toByteArray().toStdString())
                        && std::find(other.begin(), other.end(), w) == other.end())
                        less << utf(w);
                differs = QStringLiteral("%1» bringing %2, lacking %3")
                              .arg(utf(form), more.mid(0, 6).join(u' '), less.mid(0, 6).join(u' '));
                break;
            }
        }
        Figures &f = classes[kind];
        f.truth += qint64(truth.size());
        f.found += qint64(verses.size());
        f.right += qint64(right);
        ++f.lemmas;
        f.same += same ? 1 : 0;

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
            {std::min(recall, precision) - (same ? 0 : 0.001),
             QStringLiteral("%1 %2: recall %3, precision %4%5 (%8 of %9 verses, %10 found); missing: %6; extra: %7")
                 .arg(kind, lemma)
                 .arg(recall, 0, 'f', 3)
                 .arg(precision, 0, 'f', 3)
                 .arg(same ? QString() : QStringLiteral(", other verses for «%1").arg(differs))
                 .arg(missing.mid(0, 8).join(u' '), extra.mid(0, 8).join(u' '))
                 .arg(right)
                 .arg(truth.size())
                 .arg(verses.size())});
    }
    std::sort(worst.begin(), worst.end(), [](const Worst &a, const Worst &b) { return a.score < b.score; });
    QStringList failed;
    for (const auto &[kind, f] : classes) {
        const double recall = double(f.right) / double(f.truth), precision = double(f.right) / double(f.found);
        const double same = double(f.same) / f.lemmas;
        qInfo().noquote() << QStringLiteral("%1: %2 lemmas, recall %3, precision %4, same verses for every form %5/%2")
                                 .arg(kind)
                                 .arg(f.lemmas)
                                 .arg(recall, 0, 'f', 3)
                                 .arg(precision, 0, 'f', 3)
                                 .arg(f.same);
        // The goals, with TARVEL_FORMS_GOALS set; else the figures reached so far, so that
        // a change that loses ground fails.
        const auto floor = Floors.find(kind);
        const bool goals = qEnvironmentVariableIsSet("TARVEL_FORMS_GOALS") || floor == Floors.end();
        const double least[3] = {goals ? 0.97 : floor->second[0], goals ? 0.97 : floor->second[1],
                                 goals ? 0.97 : floor->second[2]};
        if (f.lemmas < 50 || recall < least[0] || precision < least[1] || same < least[2])
            failed << kind;
    }
    const std::size_t shown = std::size_t(qEnvironmentVariableIntValue("TARVEL_FORMS_WORST")) + 10;
    for (std::size_t i = 0; i < worst.size() && i < shown; ++i)
        qInfo().noquote() << "worst:" << worst[i].line;
    QVERIFY2(failed.isEmpty(), qPrintable(QStringLiteral("below: ") + failed.join(u", ")));
}

QTEST_MAIN(FormsOracleTest)
#include "tst_formsoracle.moc"
