// Word forms on the real text: for nouns whose case forms are written out by hand here,
// the verses "Все формы слова" lists against the verses that hold one of those forms.
#include "BibleCorpus.h"
#include "TextFold.h"

#include <QTest>

#include <algorithm>

#include <set>

class WordFormsTest : public QObject
{
    Q_OBJECT
private slots:
    void nounsWithTheirCaseForms();
    void aWordNotInTheTextGoesByItsStem();
    void faults_data();
    void faults();
    void groupingRules_data();
    void groupingRules();
};

namespace {
// Each noun and its case forms, singular and plural, as a grammar writes them (ё as е),
// with the Church Slavonic forms the text uses (отче, любовию, матерь).
const char *const Nouns[][2] = {
    {"любовь", "любовь любви любовью любовию"},
    {"отец", "отец отца отцу отцом отце отче отцы отцов отцам отцами отцах"},
    {"день", "день дня дню днем дне дни дней дням днями днях"},
    {"церковь", "церковь церкви церковью церквей церквам церквами церквах"},
    {"огонь", "огонь огня огню огнем огне огни огней огням огнями огнях"},
    {"дочь", "дочь дочери дочерью дочерей дочерям дочерями дочерях"},
    {"мать", "мать матерь матери матерью матерей матерям матерями матерях"},
    {"имя", "имя имени именем имена имен именам именами именах"},
    {"сердце", "сердце сердца сердцу сердцем сердец сердцам сердцами сердцах"},
    {"земля", "земля земли земле землю землею землей земель землям землями землях"},
    {"небо", "небо неба небу небом небе небеса небес небесам небесами небесах"},
    {"царь", "царь царя царю царем царе цари царей царям царями царях"},
    {"город", "город города городу городом городе городов городам городами городах"},
    {"народ", "народ народа народу народом народе народы народов народам народами народах"},
    {"слово", "слово слова слову словом слове слов словам словами словах"},
    {"рука", "рука руки руке руку рукою рукой рук рукам руками руках"},
    {"дом", "дом дома дому домом доме домов домам домами домах"},
    {"сын", "сын сына сыну сыном сыне сыны сынов сынам сынами сынах сыновья сыновей сыновьям сыновьями "
            "сыновьях"},
    {"брат", "брат брата брату братом брате братья братьев братьям братьями братьях"},
    {"жена", "жена жены жене жену женою женой жен женам женами женах"},
    {"душа", "душа души душе душу душою душой душ душам душами душах"},
    {"вода", "вода воды воде воду водою водой вод водам водами водах"},
    {"путь", "путь пути путем путей путям путями путях"},
    {"ветер", "ветер ветра ветру ветром ветре ветры ветров ветрам ветрами ветрах"},
    {"камень", "камень камня камню камнем камне камни камней камням камнями камнях"},
    {"овца", "овца овцы овце овцу овцою овцой овец овцам овцами овцах"},
    {"хлеб", "хлеб хлеба хлебу хлебом хлебе хлебы хлебов хлебам хлебами хлебах"},
    {"пророк", "пророк пророка пророку пророком пророке пророки пророков пророкам пророками пророках"},
    {"храм", "храм храма храму храмом храме храмы храмов храмам храмами храмах"},
    {"ночь", "ночь ночи ночью ночей ночам ночами ночах"},
};

// Every verse of the Bible that holds one of the words, as (book, verse) pairs.
std::set<std::pair<int, int>> versesHolding(const std::set<QByteArray> &words)
{
    const BibleCorpus &corpus = BibleCorpus::instance();
    std::set<std::pair<int, int>> verses;
    for (int book = 1; book <= corpus.bookCount(); ++book) {
        const FoldedBook &folded = corpus.folded(book);
        const QByteArray bytes = folded.bytes.toByteArray();
        for (qsizetype i = 0; i < bytes.size();) {
            if (!TextFold::isLetter(static_cast<unsigned char>(bytes[i]))) {
                ++i;
                continue;
            }
            qsizetype e = i;
            while (e < bytes.size() && TextFold::isLetter(static_cast<unsigned char>(bytes[e])))
                ++e;
            if (words.count(bytes.mid(i, e - i)))
                if (const int v = corpus.verseAt(book, folded.toOriginal(int(i))); v >= 0)
                    verses.emplace(book, v);
            i = e;
        }
    }
    return verses;
}
}  // namespace

void WordFormsTest::nounsWithTheirCaseForms()
{
    const BibleCorpus &corpus = BibleCorpus::instance();
    QVERIFY2(corpus.forms().wordCount() > 10000, "the build stores the word forms");
    qint64 relevant = 0, found = 0, foundRelevant = 0;
    QStringList report, failed;
    for (const auto &[noun, forms] : Nouns) {
        std::set<QByteArray> words;
        for (const QString &form : QString::fromUtf8(forms).split(u' '))
            words.insert(TextFold::fold(form).bytes);
        const std::set<std::pair<int, int>> truth = versesHolding(words);
        const ConcordanceResult result = findVerses(corpus, ConcordanceQuery::parse(QString::fromUtf8(noun)),
                                                    ConcordanceOptions());
        qint64 hits = 0;
        for (const ConcordanceHit &hit : result.verses)
            hits += truth.count({hit.book, hit.verse});
        const double recall = double(hits) / double(truth.size());
        const double precision = result.verses.empty() ? 0 : double(hits) / double(result.verses.size());
        report << QStringLiteral("%1 %2/%3 %4")
                      .arg(QString::fromUtf8(noun))
                      .arg(recall, 0, 'f', 3)
                      .arg(precision, 0, 'f', 3)
                      .arg(truth.size());
        if (truth.size() < 10 || recall < 0.98 || precision < 0.90)
            failed << report.back();
        if (qEnvironmentVariableIsSet("TARVEL_FORMS_REPORT")) {
            std::vector<QByteArrayView> grouped;
            const QByteArray folded = TextFold::fold(QString::fromUtf8(noun)).bytes;
            corpus.forms().formsOf(folded, grouped);
            QStringList extra;
            for (const QByteArrayView form : grouped)
                if (!words.count(form.toByteArray()))
                    extra << QString::fromUtf8(TextFold::toUtf8(form));
            QStringList missing;
            for (const QByteArray &form : words)
                if (std::find(grouped.begin(), grouped.end(), QByteArrayView(form)) == grouped.end())
                    missing << QString::fromUtf8(TextFold::toUtf8(form));
            qInfo().noquote() << report.back() << "extra:" << extra.join(u' ') << "missing:" << missing.join(u' ');
        }
        relevant += qint64(truth.size());
        found += qint64(result.verses.size());
        foundRelevant += hits;
    }
    report << QStringLiteral("all %1/%2")
                  .arg(double(foundRelevant) / double(relevant), 0, 'f', 4)
                  .arg(double(foundRelevant) / double(found), 0, 'f', 4);
    if (qEnvironmentVariableIsSet("TARVEL_FORMS_REPORT"))
        qInfo().noquote() << report.back();
    QVERIFY2(failed.isEmpty(), qPrintable(failed.join(u", ")));
    QVERIFY2(double(foundRelevant) / double(relevant) >= 0.99, qPrintable(report.join(u", ")));
    QVERIFY2(double(foundRelevant) / double(found) >= 0.95, qPrintable(report.join(u", ")));
}

// "любовию" is not in the text: its stem finds the verses of любовь's forms.
void WordFormsTest::aWordNotInTheTextGoesByItsStem()
{
#ifndef TARVEL_HAVE_STEMMER
    QSKIP("built without the Snowball stemmer (Windows)");
#endif
    const BibleCorpus &corpus = BibleCorpus::instance();
    const QByteArray absent = TextFold::fold(u"любовию").bytes;
    QVERIFY(versesHolding({absent}).empty());
    const std::set<std::pair<int, int>> truth = versesHolding(
        {TextFold::fold(u"любовь").bytes, TextFold::fold(u"любви").bytes, TextFold::fold(u"любовью").bytes});
    const ConcordanceResult result = findVerses(corpus, ConcordanceQuery::parse(u"любовию"), ConcordanceOptions());
    std::size_t hits = 0;
    for (const ConcordanceHit &hit : result.verses)
        hits += truth.count({hit.book, hit.verse});
    QCOMPARE(hits, truth.size());
    QCOMPARE(result.verses.size(), truth.size());
}

// Words typed in their dictionary form, irregular verbs, names, and words that share only
// letters: each finds the forms it must, and none of another word.
void WordFormsTest::faults_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("forms");   // each must be among its forms
    QTest::addColumn<QString>("others");  // none may be
    QTest::newRow("бывать") << u"бывать"_qs << u"бывает бывало бывают"_qs << u""_qs;
    QTest::newRow("конный") << u"конный"_qs << u"конных конные"_qs << u"конь коня"_qs;
    QTest::newRow("выйти") << u"выйти"_qs << u"вышел вышли выйдет"_qs << u""_qs;
    QTest::newRow("вышел") << u"вышел"_qs << u"выйти вышли выйдет"_qs << u""_qs;
    QTest::newRow("умереть") << u"умереть"_qs << u"умер умерли умрет умрешь"_qs << u""_qs;
    QTest::newRow("сжечь") << u"сжечь"_qs << u"сожжет сжег сожгли"_qs << u""_qs;
    QTest::newRow("пройти") << u"пройти"_qs << u"прошел прошли пройдет"_qs << u""_qs;
    QTest::newRow("Иаков") << u"иаков"_qs << u"иакова иакову иаковом"_qs << u""_qs;
    QTest::newRow("Авраам") << u"авраам"_qs << u"авраама аврааму авраамом"_qs << u""_qs;
    QTest::newRow("Христос") << u"христос"_qs << u"христа христу христом"_qs << u""_qs;
    QTest::newRow("Христа") << u"христа"_qs << u"христос христу христом"_qs << u""_qs;
    QTest::newRow("воля") << u"воля"_qs << u"воли волю"_qs << u"вол вола волов"_qs;
    QTest::newRow("медь") << u"медь"_qs << u"меди медью"_qs << u"мед меда"_qs;
    QTest::newRow("тесто") << u"тесто"_qs << u"теста тестом"_qs << u"тесть тестя"_qs;
    QTest::newRow("будить") << u"будить"_qs << u"будите будят"_qs << u"буду будем"_qs;
    QTest::newRow("блаженный") << u"блаженный"_qs << u"блажен блаженны блаженных"_qs << u""_qs;
    QTest::newRow("идти") << u"идти"_qs << u"иду идет шел шли"_qs << u"идей"_qs;
    QTest::newRow("весь") << u"весь"_qs << u"все всего всех"_qs << u""_qs;
    QTest::newRow("вера") << u"вера"_qs << u"веры веру верою"_qs << u"верен верующим вереи верей"_qs;
    QTest::newRow("лев") << u"лев"_qs << u"льва львы львов"_qs << u"левит левой"_qs;
    QTest::newRow("ложь") << u"ложь"_qs << u"лжи"_qs << u"ложе ложа"_qs;
    QTest::newRow("быть") << u"быть"_qs << u"есть суть был будет"_qs << u""_qs;
    QTest::newRow("есть") << u"есть"_qs << u"ел ели едят"_qs << u"был будет"_qs;
    QTest::newRow("злой") << u"злой"_qs << u"зол зла злы"_qs << u""_qs;
    QTest::newRow("другой") << u"другой"_qs << u"другого"_qs << u"друг друга"_qs;
    QTest::newRow("большой") << u"большой"_qs << u"больше"_qs << u""_qs;
    QTest::newRow("стать") << u"стать"_qs << u"стану станет"_qs << u""_qs;
    QTest::newRow("видеть") << u"видеть"_qs << u"видя видев"_qs << u""_qs;
    QTest::newRow("поднять") << u"поднять"_qs << u"поднимется поднимись"_qs << u""_qs;
    QTest::newRow("сокрыть") << u"сокрыть"_qs << u"сокрыл сокроет"_qs << u""_qs;
    QTest::newRow("идоложертвенный") << u"идоложертвенный"_qs << u"идоложертвенного"_qs << u""_qs;
    QTest::newRow("хулиться") << u"хулиться"_qs << u"хулит хулил"_qs << u"хула хулы"_qs;
    QTest::newRow("Господь") << u"господь"_qs << u"господа господу господом господи"_qs << u""_qs;
    QTest::newRow("Господа") << u"господа"_qs << u"господь господу господом"_qs << u""_qs;
    // A past in -шел is its -йти verb's alone (no вышеть, нашеть), and вышли's other verb
    // (выслать) stays out of вышел.
    QTest::newRow("вышел, not вышлите") << u"вышел"_qs << u"выйти вышли"_qs << u"вышлите"_qs;
    QTest::newRow("нашелся, not нашею") << u"нашелся"_qs << u"найтись найдется"_qs << u"нашею наш"_qs;
    // A gerund in -а only after a hushing consonant (держа; берега are shores).
    QTest::newRow("беречь, not берега") << u"беречь"_qs << u"берегите"_qs << u"берега берегам"_qs;
    // An imperative the dictionary makes an entry of its own is its verb's, not a plural noun.
    QTest::newRow("побежать: побеги") << u"побежать"_qs << u"побеги"_qs << u""_qs;
    QTest::newRow("клади, not клад") << u"клади"_qs << u"класть кладет"_qs << u"клад"_qs;
    QTest::newRow("займи, not займе") << u"займи"_qs << u"занять"_qs << u"займе"_qs;
    QTest::newRow("берегите, not берегам") << u"берегите"_qs << u"беречь"_qs << u"берегам береге"_qs;
    QTest::newRow("стать: станьте") << u"стать"_qs << u"станьте"_qs << u""_qs;
    QTest::newRow("будьте, not будто") << u"будьте"_qs << u"быть был"_qs << u"будто"_qs;
    // A verb form placed by its verb's rule leaves the other verbs of its stem.
    QTest::newRow("поднимемся, not поднимает") << u"поднимемся"_qs << u"поднять поднимется"_qs << u"поднимает"_qs;
    QTest::newRow("вменилась, not вменяет") << u"вменилась"_qs << u"вменить вменится"_qs << u"вменяет"_qs;
    QTest::newRow("лев: львам") << u"лев"_qs << u"львам львами"_qs << u""_qs;
    QTest::newRow("разнести: разнес") << u"разнести"_qs << u"разнес разнесет"_qs << u""_qs;
    QTest::newRow("сжечь: сожег") << u"сжечь"_qs << u"сожег"_qs << u""_qs;
    // Names: a case form the dictionary lacks joins a name of its stem only with that name's
    // ending (Евеи, the Hivites, are not Ева's); a fleeting vowel only where the short stem
    // takes a masculine ending (Египта, Египтом; Орна is a name of its own).
    QTest::newRow("Аморрей: Аморреями") << u"аморрей"_qs << u"аморреями"_qs << u""_qs;
    QTest::newRow("Ева, not Евеи") << u"ева"_qs << u""_qs << u"евеи евей"_qs;
    QTest::newRow("Мария, not Мариам") << u"мария"_qs << u"марии марию"_qs << u"мариам"_qs;
    QTest::newRow("Орон, not Орна") << u"орон"_qs << u""_qs << u"орна"_qs;
    QTest::newRow("Египет: Египта") << u"египет"_qs << u"египта египте"_qs << u""_qs;
    QTest::newRow("Давидов, a possessive") << u"давидов"_qs << u"давидова давидову"_qs << u"давида давиду"_qs;
    // A reflexive form after a soft sign takes -ся; the reflexive present of an -ить verb
    // the dictionary lacks is its verb's.
    QTest::newRow("поднять: поднимешься") << u"поднять"_qs << u"поднимешься"_qs << u""_qs;
    QTest::newRow("вменится, not вменяет") << u"вменится"_qs << u"вменить вменил"_qs << u"вменяет"_qs;
    QTest::newRow("долгий: дольше") << u"долгий"_qs << u"дольше"_qs << u""_qs;
    // An adjective's stem takes no fleeting vowel: смиренный is not смирный (смирна, смирны).
    QTest::newRow("смиренный, not смирна") << u"смиренный"_qs << u""_qs << u"смирна смирною смирны"_qs;
    QTest::newRow("усиленный, not усильно") << u"усиленный"_qs << u""_qs << u"усильно"_qs;
    // An adjective's short form or comparative that is also a noun's form is both words'.
    QTest::newRow("долгий: долго") << u"долгий"_qs << u"долга долги долго"_qs << u""_qs;
    QTest::newRow("долг: долга") << u"долг"_qs << u"долга долги"_qs << u"долгий долгие"_qs;
    QTest::newRow("сухой: суше") << u"сухой"_qs << u"суше"_qs << u""_qs;
    QTest::newRow("суша: суше") << u"суша"_qs << u"суше суши"_qs << u"сухой"_qs;
}

void WordFormsTest::faults()
{
    QFETCH(QString, typed);
    QFETCH(QString, forms);
    QFETCH(QString, others);
    std::vector<QByteArrayView> found;
    // The forms may include the word itself, a view of these bytes: they outlive the look-up.
    const QByteArray word = TextFold::fold(typed).bytes;
    BibleCorpus::instance().forms().formsOf(word, found);
    const auto has = [&found](const QString &word) {
        const QByteArray folded = TextFold::fold(word).bytes;
        return std::find(found.begin(), found.end(), QByteArrayView(folded)) != found.end();
    };
    for (const QString &form : forms.split(u' ', Qt::SkipEmptyParts))
        QVERIFY2(has(form), qPrintable(form));
    for (const QString &other : others.split(u' ', Qt::SkipEmptyParts))
        QVERIFY2(!has(other), qPrintable(other));
}

void WordFormsTest::groupingRules_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("form");
    QTest::addColumn<bool>("joined");
    const auto row = [](const char *name, const char *word, const char *form, bool joined) {
        QTest::newRow(name) << QString::fromUtf8(word) << QString::fromUtf8(form) << joined;
    };
    row("fleeting vowel: любовь, любви", "любовь", "любви", true);
    row("fleeting vowel: отец, отца", "отец", "отца", true);
    row("fleeting vowel: день, дня", "день", "дня", true);
    row("fleeting vowel: церковь, церкви", "церковь", "церкви", true);
    row("fleeting vowel, back: дня, день", "дня", "день", true);
    row("short stem that is a word: город, горд", "город", "горд", false);
    row("short stem that is a word: горд, город", "горд", "города", false);
    row("-ер-: мать, матери", "мать", "матери", true);
    row("-ер-: дочь, дочерей", "дочь", "дочерей", true);
    row("-ес-: небо, небеса", "небо", "небеса", true);
    row("-ес-: небо, небес", "небо", "небес", true);
    row("-ов-: сын, сыновья", "сын", "сыновья", true);
    row("-ов-: сын, сыновей", "сын", "сыновей", true);
    row("-мя: имя, имени", "имя", "имени", true);
    row("-мя: имя, имена", "имя", "имена", true);
    row("-мя: племя, племени", "племя", "племени", true);
}

// The rules the forms are grouped by, each on words of the text.
void WordFormsTest::groupingRules()
{
    QFETCH(QString, word);
    QFETCH(QString, form);
    QFETCH(bool, joined);
    const WordForms &forms = BibleCorpus::instance().forms();
    QVERIFY2(forms.wordCount() > 10000, "the build stores the word forms");
    const QByteArray w = TextFold::fold(word).bytes, f = TextFold::fold(form).bytes;
    // Both are words of the text, so the row tests the grouping, not the stemmer.
    for (const QByteArray &each : {w, f}) {
        std::vector<QByteArrayView> own;
        forms.formsOf(each, own);
        QVERIFY2(own.size() > 1 || !joined, qPrintable(QString::fromUtf8(TextFold::toUtf8(each))));
    }
    std::vector<QByteArrayView> grouped;
    forms.formsOf(w, grouped);
    QCOMPARE(std::find(grouped.begin(), grouped.end(), QByteArrayView(f)) != grouped.end(), joined);
}

QTEST_MAIN(WordFormsTest)
#include "tst_wordforms.moc"
