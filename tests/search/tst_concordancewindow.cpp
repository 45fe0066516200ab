// The concordance's window among the program's windows: its keys (Ctrl+Shift+F from each
// window, Down from the query, Enter on a row, Ctrl+A and Ctrl+C), opening a verse and a
// place, the summary, the books' counts and the rows as a screen reader gets them.
#include "BibleCorpus.h"
#include "Catalogue.h"
#include "Citation.h"
#include "ConcordanceModel.h"
#include "ConcordanceWindow.h"
#include "FindDialog.h"
#include "Forms.h"
#include "ParallelLayout.h"
#include "ReadingState.h"
#include "Reference.h"
#include "RichView.h"
#include "Startup.h"
#include "TForm1.h"
#include "VerseMap.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QSet>
#include <QRegularExpression>
#include <QTest>
#include <QThread>
#include <QTimer>

namespace {
// The program's books, each slow to read: every query runs long.
class SlowCorpus : public ConcordanceCorpus
{
public:
    int bookCount() const override { return bible().bookCount(); }
    QStringView text(int book) const override { return bible().text(book); }
    const FoldedBook &folded(int book) const override
    {
        QThread::msleep(10);
        return bible().folded(book);
    }
    int verseCount(int book) const override { return bible().verseCount(book); }
    ConcordanceVerse verse(int book, int index) const override { return bible().verse(book, index); }
    int verseAt(int book, int position) const override { return bible().verseAt(book, position); }
    const WordForms &forms() const override { return bible().forms(); }
    void prepare(int firstBook, int lastBook) const override { bible().prepare(firstBook, lastBook); }

private:
    static const BibleCorpus &bible() { return BibleCorpus::instance(); }
};
}  // namespace

#include <algorithm>

class TestConcordanceWindow : public QObject
{
    Q_OBJECT

    std::unique_ptr<TarvelWindows> windows;
    ConcordanceWindow *window = nullptr;

    void searchFor(const QString &text)
    {
        window->query->setText(text);
        QTest::keyClick(window->query, Qt::Key_Return);
        // A query that takes long (a sanitizer's build) answers through the event loop.
        QTRY_VERIFY(!window->searching());
    }

private slots:
    void initTestCase()
    {
        windows = createWindows();
        window = windows->concordance.get();
        Form1->show();
        QVERIFY(QTest::qWaitForWindowExposed(Form1));
    }

    void opensWithCtrlShiftFFromEachWindow()
    {
        const auto pressIn = [](QWidget *widget) {
            QTest::keyClick(widget, Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
        };
        QVERIFY(!window->isVisible());
        pressIn(Form1->r);
        QVERIFY(window->isVisible());
        QCOMPARE(window->windowTitle(), QStringLiteral("Поиск по Библии"));
        QVERIFY(QTest::qWaitForWindowActive(window));
        QCOMPARE(QApplication::focusWidget(), window->query);
        window->query->setText(QStringLiteral("слово"));
        window->query->deselect();
        window->hide();

        Form1->N1Click(Form1->N1);  // the find dialog
        QVERIFY(QTest::qWaitForWindowActive(Form2));
        pressIn(static_cast<TForm2 *>(Form2)->B1);
        QVERIFY(window->isVisible());
        QCOMPARE(window->query->selectedText(), QStringLiteral("слово"));
        Form2->hide();

        QVERIFY(QTest::qWaitForWindowActive(window));
        window->query->deselect();
        window->results->setFocus();
        pressIn(window->results);
        QCOMPARE(QApplication::focusWidget(), window->query);
        QCOMPARE(window->query->selectedText(), QStringLiteral("слово"));

        // Minimised, it comes back.
        window->setWindowState(Qt::WindowMinimized);
        QVERIFY(window->isMinimized());
        Form1->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(Form1));
        pressIn(Form1->r);
        QVERIFY(!window->isMinimized());
        QVERIFY(window->isVisible());
        QCOMPARE(window->allForms->isChecked(), true);
        QCOMPARE(window->matchCase->isChecked(), false);
        QCOMPARE(window->scope->currentText(), QStringLiteral("Вся Библия"));
    }

    // After the menu's commands of the reading window, before the parallel places' and the
    // looks' and the export's blocks.
    void popupMenuCommandFollowsTheOthers()
    {
        const QList<QAction *> actions = Form1->PopupMenu1->actions();
        const qsizetype place = actions.indexOf(Form1->N4) + 1;
        QVERIFY(place > 0 && place < actions.size());
        QAction *command = actions[place];
        QCOMPARE(command->text(), QStringLiteral("Поиск по Библии…"));
        QVERIFY(place + 1 == actions.size() || actions[place + 1]->isSeparator());
        QVERIFY(actions.indexOf(Form1->CrossRefsCommand) > place);
        window->hide();
        command->trigger();
        QTRY_VERIFY(window->isVisible());
    }

    // Патмос stands once in the Bible, in Откр 1:9.
    void downEnterOpensTheVerseWithTheWordSelected()
    {
        window->present();
        searchFor(QStringLiteral("Патмос"));
        QCOMPARE(window->summary->text(), QStringLiteral("Найдено: 1 стих в 1 книге"));
        QCOMPARE(window->model->rowCount(), 1);
        const QModelIndex row = window->model->index(0);
        QCOMPARE(row.data(ConcordanceModel::ReferenceRole).toString(), QStringLiteral("Откр 1:9"));
        const QString accessible = row.data(Qt::AccessibleTextRole).toString();
        QVERIFY(accessible.startsWith(QStringLiteral("Откр 1:9 ")));
        QVERIFY(accessible.contains(QStringLiteral("Патмос")));

        window->query->setFocus();
        QTest::keyClick(window->query, Qt::Key_Down);
        QCOMPARE(QApplication::focusWidget(), window->results);
        QTest::keyClick(window->results, Qt::Key_Return);
        QCOMPARE(ReadingState.CurrentCode.str(), QString::fromLatin1(BookCodes[BookCount - 1]));
        QCOMPARE(Form1->r->selText(), QStringLiteral("Патмос"));
        const VerseMap &map = VerseMap::forBook(BookCount);
        const VerseSpan &verse = map.at(map.indexAt(Form1->r->selStart()));
        QCOMPARE(verse.chapter, 1);
        QCOMPARE(verse.verse, 9);
    }

    // The text to search: the Church Slavonic text alone or both; its rows say so, ё is е and
    // case counts only when asked; a row of it opens in the second column of the main window.
    void searchesEitherText()
    {
        window->present();
        // The other tests search the Synodal text, in one column.
        const auto restore = qScopeGuard([this] {
            window->texts->setCurrentIndex(0);
            window->matchCase->setChecked(false);
            if (Form1->r->parallelWanted())
                Form1->N5Click(Form1->N5);
        });
        window->scope->setCurrentIndex(ConcordanceWindow::WholeBible);
        window->texts->setCurrentIndex(1);
        searchFor(QStringLiteral("Единороднаго"));
        QVERIFY(window->model->rowCount() >= 1);
        QStringList references;
        for (int row = 0; row < window->model->rowCount(); ++row)
            references << window->model->index(row).data(ConcordanceModel::ReferenceRole).toString();
        QVERIFY2(references.contains(u"Ин 3:16, ц.-сл."_qs), qPrintable(references.join(u"; ")));
        QVERIFY(std::all_of(references.begin(), references.end(),
                            [](const QString &r) { return r.endsWith(u", ц.-сл."); }));
        QVERIFY(window->books->item(1)->text().contains(u"(ц.-сл.)"));

        // ё is е (the edition writes none), case only with "С учётом регистра".
        searchFor(QStringLiteral("\"и всё\" ЖИВОТ"));
        const int folded = window->model->rowCount();
        QVERIFY(folded > 0);
        window->matchCase->setChecked(true);
        searchFor(QStringLiteral("\"и всё\" ЖИВОТ"));
        QCOMPARE(window->model->rowCount(), 0);
        window->matchCase->setChecked(false);

        // Both texts, book by book, the Synodal text's rows first.
        window->texts->setCurrentIndex(2);
        searchFor(QStringLiteral("\"в начале\" слово"));
        references.clear();
        for (int row = 0; row < window->model->rowCount(); ++row)
            references << window->model->index(row).data(ConcordanceModel::ReferenceRole).toString();
        const qsizetype synodal = references.indexOf(u"Ин 1:1"_qs), slavonic = references.indexOf(u"Ин 1:1, ц.-сл."_qs);
        QVERIFY2(synodal >= 0 && slavonic > synodal, qPrintable(references.join(u"; ")));

        // A row of the Church Slavonic text: the two columns, the words selected in the second.
        window->results->setCurrentIndex(window->model->index(int(slavonic)));
        QTest::keyClick(window->results, Qt::Key_Return);
        const int john = FindBookByCode(u"Ioan"_qs);
        QCOMPARE(Form1->ShownBook(), john);
        QVERIFY(Form1->r->parallelLayout());
        // From the first word found to the last, as a row of the Synodal text selects.
        const QString selected = Form1->r->selText();
        QVERIFY2(selected.startsWith(u"В начале бе Слово") && selected.endsWith(u"Слово"), qPrintable(selected));
        QCOMPARE(Form1->r->parallelLayout()->columnAt(Form1->r->textCursor().position()),
                 ParallelLayout::SlavonicColumn);
        const VerseMap &map = VerseMap::forBook(john);
        QCOMPARE(Form1->r->selStart(), map.at(map.find(1, 1)).start);  // the Synodal verse is the place
    }

    // Books and places typed in the scope box, as "Перейти к месту" takes them; the fixed
    // choices stay in the list; a scope not understood is said and nothing is searched.
    void typedScope()
    {
        QVERIFY(window->scope->isEditable());
        QCOMPARE(window->scope->count(), 4);
        window->scope->setEditText(QStringLiteral("Мф–Ин"));
        searchFor(QStringLiteral("любовь"));
        QVERIFY2(window->model->rowCount() > 5, qPrintable(window->summary->text()));
        for (int i = 0; i < window->model->rowCount(); ++i) {
            const int book = window->model->index(i).data(ConcordanceModel::BookRole).toInt();
            QVERIFY2(book >= 51 && book <= 54, qPrintable(QString::number(book)));
        }
        window->scope->setEditText(QStringLiteral("Рим 1–8"));
        searchFor(QStringLiteral("закон ИЛИ благодать"));
        QVERIFY(window->model->rowCount() > 10);
        for (int i = 0; i < window->model->rowCount(); ++i) {
            const QString reference = window->model->index(i).data(ConcordanceModel::ReferenceRole).toString();
            const int chapter = reference.section(u' ', 1).section(u':', 0, 0).toInt();
            QVERIFY2(reference.startsWith(u"Рим ") && chapter >= 1 && chapter <= 8, qPrintable(reference));
        }
        window->scope->setEditText(QStringLiteral("Щщщ"));
        searchFor(QStringLiteral("любовь"));
        QCOMPARE(window->model->rowCount(), 0);
        QVERIFY(window->summary->text().startsWith(u"Где искать: не понято «Щщщ». Нет книги"));
        window->scope->setCurrentIndex(ConcordanceWindow::WholeBible);
        QCOMPARE(window->scope->currentText(), QStringLiteral("Вся Библия"));
        searchFor(QStringLiteral("вера -любовь"));
        const int without = window->model->rowCount();
        searchFor(QStringLiteral("вера"));
        QVERIFY(without > 0 && without < window->model->rowCount());
    }

    void doubleClickOpensTheVerse()
    {
        window->scope->setCurrentIndex(ConcordanceWindow::NewTestament);
        searchFor(QStringLiteral("\"в начале было Слово\""));
        window->scope->setCurrentIndex(ConcordanceWindow::WholeBible);
        QCOMPARE(window->model->rowCount(), 1);
        QCOMPARE(window->model->index(0).data(ConcordanceModel::ReferenceRole).toString(), QStringLiteral("Ин 1:1"));
        QTest::qWait(0);  // the view lays out its rows
        const QRect rect = window->results->visualRect(window->model->index(0));
        QVERIFY(rect.isValid());
        QTest::mouseClick(window->results->viewport(), Qt::LeftButton, {}, rect.center());
        QTest::mouseDClick(window->results->viewport(), Qt::LeftButton, {}, rect.center());
        QCOMPARE(Form1->r->selText().toLower(), QStringLiteral("в начале было слово"));
    }

    // The rows copy as "Копировать со ссылкой" copies their verses: the text without its
    // number, then the reference.
    void ctrlACtrlCCopiesTheVersesWithTheirReferences()
    {
        window->present();
        searchFor(QStringLiteral("Патмос* Иоанн"));
        QVERIFY(window->model->rowCount() >= 1);
        searchFor(QStringLiteral("\"в начале\""));
        const int rows = window->model->rowCount();
        QVERIFY(rows > 5);
        window->results->setFocus();
        QTest::keyClick(window->results, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(window->results, Qt::Key_C, Qt::ControlModifier);
        const QStringList lines = QApplication::clipboard()->text().split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), rows);
        QCOMPARE(lines.first(), QStringLiteral("В начале сотворил Бог небо и землю. (Быт 1:1)"));
        for (int i = 0; i < rows; ++i) {
            const ConcordanceHit &hit = window->model->hit(i);
            const ConcordanceVerse verse = BibleCorpus::instance().verse(hit.book, hit.verse);
            QCOMPARE(lines[i], Citation::of(hit.book, verse.start, verse.end));
            QVERIFY(!lines[i].front().isDigit());
        }
    }

    void booksListFiltersTheRows()
    {
        searchFor(QStringLiteral("Господь"));
        const int all = window->model->rowCount();
        QVERIFY(all > 1000);
        QVERIFY(window->books->count() > 40);
        QCOMPARE(window->books->item(0)->text(), QStringLiteral("Все книги — %1").arg(all));
        QCOMPARE(window->books->item(1)->text().section(u' ', 0, 0), QStringLiteral("Быт"));
        window->books->setCurrentRow(1);
        const int genesis = window->books->item(1)->text().section(u' ', -1).toInt();
        QCOMPARE(window->model->rowCount(), genesis);
        for (int i = 0; i < genesis; ++i)
            QCOMPARE(window->model->index(i).data(ConcordanceModel::BookRole).toInt(), 1);
        window->books->setCurrentRow(0);
        QCOMPARE(window->model->rowCount(), all);
    }

    void nothingFoundIsSaidInTheSummary_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("said");
        QTest::newRow("no such word") << QStringLiteral("щъщыъы") << QStringLiteral("Ничего не найдено");
        // What was not searched is named.
        QTest::newRow("punctuation and digits")
            << QStringLiteral("12, 34 !") << QStringLiteral("Ничего не найдено. Не понято: «12», «34»");
        QTest::newRow("a star") << QStringLiteral("*") << QStringLiteral("Ничего не найдено. Не понято: «*»");
        QTest::newRow("only an exclusion")
            << QStringLiteral("-щъщыъы") << QStringLiteral("Ничего не найдено. Не понято: «-щъщыъы»");
    }

    void nothingFoundIsSaidInTheSummary()
    {
        QFETCH(QString, query);
        QFETCH(QString, said);
        searchFor(query);
        QCOMPARE(window->summary->text(), said);
        QCOMPARE(window->model->rowCount(), 0);
        QCOMPARE(window->books->count(), 0);
        QVERIFY(!QApplication::activeModalWidget());
    }

    void emptyQueryDoesNothing()
    {
        searchFor(QStringLiteral("Патмос"));
        searchFor(QStringLiteral("   "));
        QCOMPARE(window->model->rowCount(), 1);
    }

    void longPasteIsCutAndSaidSo()
    {
        QString pasted;
        for (int i = 0; i < 5000; ++i)
            pasted += QStringLiteral("и ");
        searchFor(pasted);
        QVERIFY(window->summary->text().startsWith(QStringLiteral("Найдено: ")));
        QVERIFY(window->summary->text().contains(QStringLiteral("первые 64")));
    }

    void referenceGoesThere()
    {
        searchFor(QStringLiteral("любовь"));
        QVERIFY(window->model->rowCount() > 0);
        searchFor(QStringLiteral("Ин 3:16"));
        QCOMPARE(ReadingState.CurrentCode.str(), QStringLiteral("Ioan"));
        const VerseMap &map = VerseMap::forBook(FindBookByCode(ReadingState.CurrentCode));
        // The verse selected, as Ctrl+L does, and the old rows gone.
        const VerseSpan verse = map.at(map.find(3, 16));
        QCOMPARE(Form1->r->selStart(), verse.start);
        QCOMPARE(Form1->r->selStart() + Form1->r->selLength(), verse.end);
        QCOMPARE(window->model->rowCount(), 0);
        QCOMPARE(window->books->count(), 0);
        // A change of option then searches nothing.
        window->matchCase->setChecked(true);
        window->matchCase->setChecked(false);
        QCOMPARE(window->model->rowCount(), 0);
        // A name with its carried words abbreviated, as printed Bibles write it.
        searchFor(QStringLiteral("Деян. св. апост. 2:1"));
        QCOMPARE(ReadingState.CurrentCode.str(), QStringLiteral("Dean"));
        QCOMPARE(window->model->rowCount(), 0);
        // Words that name no book are searched for; the number is no word.
        searchFor(QStringLiteral("любовь 12"));
        QVERIFY(window->summary->text().startsWith(QStringLiteral("Найдено: ")));
    }

    void shownBookScope()
    {
        window->scope->setCurrentIndex(ConcordanceWindow::ShownBook);
        searchFor(QStringLiteral("любовь"));
        const int shown = Form1->ShownBook();
        QVERIFY(window->model->rowCount() > 0);
        for (int i = 0; i < window->model->rowCount(); ++i)
            QCOMPARE(window->model->hit(i).book, shown);
    }

    // A change of scope or option after a search searches again: no rows stand under a
    // choice they were not found with.
    void changedChoiceSearchesAgain()
    {
        window->scope->setCurrentIndex(ConcordanceWindow::WholeBible);
        searchFor(QStringLiteral("любовь"));
        const int all = window->model->rowCount();
        const auto books = [this] {
            QSet<int> seen;
            for (int i = 0; i < window->model->rowCount(); ++i)
                seen.insert(window->model->hit(i).book);
            return seen;
        };
        QVERIFY(books().size() > 1);
        window->scope->setCurrentIndex(ConcordanceWindow::NewTestament);
        QVERIFY(window->model->rowCount() > 0 && window->model->rowCount() < all);
        for (const int book : books())
            QVERIFY(book > 50);
        window->scope->setCurrentIndex(ConcordanceWindow::OldTestament);
        for (const int book : books())
            QVERIFY(book <= 50);
        window->scope->setCurrentIndex(ConcordanceWindow::WholeBible);
        QCOMPARE(window->model->rowCount(), all);
        window->allForms->setChecked(false);
        QVERIFY(window->model->rowCount() < all);
        window->allForms->setChecked(true);
        QCOMPARE(window->model->rowCount(), all);
        QCOMPARE(window->summary->text(), concordanceSummary(all, int(window->model->result().books().size())));
    }

    // Ctrl+L opens "Перейти к месту" from this window and the find dialog too; the window
    // has the windows' font.
    void goToPlaceFromEveryWindow()
    {
        QCOMPARE(window->font().family(), QStringLiteral("MS Sans Serif"));
        for (QWidget *from : {static_cast<QWidget *>(window), Form2}) {
            from == window ? window->present() : Form1->N1Click(Form1->N1);
            QTRY_VERIFY(from->isActiveWindow());
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_L, Qt::ControlModifier);
            QTRY_VERIFY(Form1->PlaceForm->isVisible());
            Form1->PlaceForm->hide();
            from->hide();
        }
    }

    void escapeHidesIt()
    {
        window->present();
        QVERIFY(QTest::qWaitForWindowActive(window));
        QTest::keyClick(window->query, Qt::Key_Escape);
        QVERIFY(!window->isVisible());
        window->present();
        QVERIFY(window->isVisible());
    }

    // The query's rules on the real text, where the made-up books cannot show them: verses
    // that must be found and verses that must not.
    void rulesOnTheRealText_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<bool>("matchCase");
        QTest::addColumn<QStringList>("found");
        QTest::addColumn<QStringList>("notFound");
        const auto row = [](const char *name, const char *query, bool matchCase, QStringList found,
                            QStringList notFound) {
            QTest::newRow(name) << QString::fromUtf8(query) << matchCase << found << notFound;
        };
        // Быт 1:1 ends "небо и землю.", Быт 1:2 begins "Земля же была".
        row("a phrase stops at a verse number", "\"и землю земля\"", false, {}, {"Быт 1:1", "Быт 1:2"});
        row("a phrase inside a verse", "\"небо и землю\"", false, {"Быт 1:1"}, {});
        row("case in a phrase's later words", "\"в начале было слово\"", true, {}, {"Ин 1:1"});
        row("case in a phrase's earlier words", "\"в начале сотворил\"", true, {}, {"Быт 1:1"});
        row("case kept in every word", "\"В начале было Слово\"", true, {"Ин 1:1"}, {});
        row("a prefix inside a phrase", "\"в начале был*\"", false, {"Ин 1:1"}, {});
        row("a prefix first in a phrase", "\"в нач* было\"", false, {"Ин 1:1"}, {});
    }

    void rulesOnTheRealText()
    {
        QFETCH(QString, query);
        QFETCH(bool, matchCase);
        QFETCH(QStringList, found);
        QFETCH(QStringList, notFound);
        ConcordanceOptions options;
        options.allForms = false;
        options.matchCase = matchCase;
        const BibleCorpus &corpus = BibleCorpus::instance();
        const ConcordanceResult result = findVerses(corpus, ConcordanceQuery::parse(query), options);
        QStringList references;
        for (const ConcordanceHit &hit : result.verses) {
            const ConcordanceVerse v = corpus.verse(hit.book, hit.verse);
            references << FormatReference(Reference{hit.book, v.chapter, v.verse, v.chapter, v.verse});
        }
        for (const QString &reference : found)
            QVERIFY2(references.contains(reference), qPrintable(reference));
        for (const QString &reference : notFound)
            QVERIFY2(!references.contains(reference), qPrintable(reference));
        if (found.isEmpty())
            QVERIFY2(references.size() < 50, qPrintable(references.mid(0, 5).join(u' ')));
    }

    // More than 64 verses left after the first word: the later ones still narrow them.
    void manyVersesAreIntersected()
    {
        const BibleCorpus &corpus = BibleCorpus::instance();
        ConcordanceOptions options;
        options.allForms = false;
        const ConcordanceResult first = findVerses(corpus, ConcordanceQuery::parse(QStringLiteral("Моисею")), options);
        QVERIFY(first.books().front().second > 64);
        const ConcordanceResult both = findVerses(
            corpus, ConcordanceQuery::parse(QStringLiteral("Моисею сказал Господь")), options);
        QVERIFY(both.verses.size() > 64);
        QVERIFY(both.verses.size() < first.verses.size());
        for (const ConcordanceHit &hit : both.verses) {
            const QString text = corpus.verseText(hit.book, hit.verse).toString().toLower();
            const QStringList words = text.split(QRegularExpression(QStringLiteral("[^\\p{L}]+")));
            for (const QString &word : {QStringLiteral("моисею"), QStringLiteral("сказал"), QStringLiteral("господь")})
                QVERIFY2(words.contains(word), qPrintable(text));
        }
    }

    // The scopes hold their books and no other: the Old Testament's last book is not the
    // New Testament's, the shown book alone is searched.
    void scopesHoldTheirBooks_data()
    {
        QTest::addColumn<int>("scope");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("last");
        QTest::newRow("Ветхий Завет") << int(ConcordanceWindow::OldTestament) << 1 << 50;
        QTest::newRow("Новый Завет") << int(ConcordanceWindow::NewTestament) << 51 << BookCount;
        QTest::newRow("Вся Библия") << int(ConcordanceWindow::WholeBible) << 1 << BookCount;
    }

    void scopesHoldTheirBooks()
    {
        QFETCH(int, scope);
        QFETCH(int, first);
        QFETCH(int, last);
        window->scope->setCurrentIndex(scope);
        // Put back after the checks: a change of scope searches again.
        const auto restore = qScopeGuard([this] { window->scope->setCurrentIndex(ConcordanceWindow::WholeBible); });
        searchFor(QStringLiteral("и"));
        const std::vector<std::pair<int, int>> books = window->model->result().books();
        QCOMPARE(books.front().first, first);
        QCOMPARE(books.back().first, last);
        QCOMPARE(int(books.size()), last - first + 1);
    }

    // A book's name alone is a word to search for, not a place to go to.
    void aBookNameAloneIsSearched_data()
    {
        QTest::addColumn<QString>("query");
        QTest::newRow("Иов") << QStringLiteral("Иов");
        QTest::newRow("Руфь") << QStringLiteral("Руфь");
        QTest::newRow("Даниил") << QStringLiteral("Даниил");
    }

    void aBookNameAloneIsSearched()
    {
        QFETCH(QString, query);
        Form1->OpenPlace(1, 0, 0);
        const QString shown = ReadingState.CurrentCode.str();
        searchFor(query);
        QVERIFY2(window->summary->text().startsWith(QStringLiteral("Найдено: ")), qPrintable(window->summary->text()));
        QVERIFY(window->model->rowCount() > 1);
        QCOMPARE(ReadingState.CurrentCode.str(), shown);
    }

    // A query that runs long leaves the window answering; a new query replaces it, Escape
    // and closing the window stop it. The books here are slow to read.
    void longQueryLeavesTheWindowAnswering()
    {
        SlowCorpus slow;
        const int actions = int(Form1->PopupMenu1->actions().size());
        auto *slowWindow = new ConcordanceWindow(&slow);
        const auto start = [&](const QString &text) {
            slowWindow->query->setText(text);
            QTest::keyClick(slowWindow->query, Qt::Key_Return);
        };
        slowWindow->present();
        QVERIFY(QTest::qWaitForWindowExposed(slowWindow));

        start(QStringLiteral("Господь"));
        QVERIFY(slowWindow->searching());
        QCOMPARE(slowWindow->summary->text(), QStringLiteral("Идёт поиск…"));
        // The event loop goes on: a timer fires, typing reaches the field.
        QElapsedTimer timer;
        timer.start();
        bool fired = false;
        QTimer::singleShot(0, slowWindow, [&] { fired = true; });
        QTRY_VERIFY_WITH_TIMEOUT(fired, 2000);
        QVERIFY2(timer.elapsed() < 500, qPrintable(QString::number(timer.elapsed())));
        QVERIFY(slowWindow->searching());
        QTest::keyClicks(slowWindow->query, QStringLiteral("x"));
        QCOMPARE(slowWindow->query->text(), QStringLiteral("Господьx"));

        // A new query replaces it: its answer, not the first one's.
        start(QStringLiteral("Патмос"));
        QTRY_VERIFY_WITH_TIMEOUT(!slowWindow->searching(), 20000);
        QCOMPARE(slowWindow->summary->text(), QStringLiteral("Найдено: 1 стих в 1 книге"));
        QCOMPARE(slowWindow->model->rowCount(), 1);

        // Escape stops it at once, and the window stays; Escape again closes it.
        start(QStringLiteral("Господь"));
        QVERIFY(slowWindow->searching());
        timer.restart();
        QTest::keyClick(slowWindow->query, Qt::Key_Escape);
        QVERIFY(timer.elapsed() < 500);
        QVERIFY(!slowWindow->searching());
        QCOMPARE(slowWindow->summary->text(), QStringLiteral("Поиск остановлен"));
        QVERIFY(slowWindow->isVisible());
        QCOMPARE(slowWindow->model->rowCount(), 1);
        QTest::keyClick(slowWindow->query, Qt::Key_Escape);
        QVERIFY(!slowWindow->isVisible());

        // Closing stops it too.
        slowWindow->present();
        start(QStringLiteral("Господь"));
        QVERIFY(slowWindow->searching());
        timer.restart();
        slowWindow->close();
        QVERIFY(timer.elapsed() < 500);
        QVERIFY(!slowWindow->searching());
        start(QStringLiteral("Господь"));
        QVERIFY(slowWindow->searching());
        delete slowWindow;  // and so does its end
        while (Form1->PopupMenu1->actions().size() > actions)
            Form1->PopupMenu1->removeAction(Form1->PopupMenu1->actions().last());
    }

    void cleanupTestCase() { windows.reset(); }
};

QTEST_MAIN(TestConcordanceWindow)
#include "tst_concordancewindow.moc"
