// The pane "Параллельные места" among the program's real windows: Ctrl+R and the menu
// command show and hide it; it follows the caret; its rows, most voted first, name their
// places in the short form with the start of their text; Enter and a double-click open the
// place (Alt+Left returns), Ctrl+C copies; the keys of the view keep the focus there, Tab
// reaches the pane; the books the data does not cover say so; the width is kept and the
// pane stays within a small window.
#include "BookTexts.h"
#include "ContentsTree.h"
#include "CrossRefModel.h"
#include "CrossRefPane.h"
#include "Forms.h"
#include "ModalBoxes.h"
#include "Reference.h"
#include "RichView.h"
#include "Startup.h"
#include "TForm1.h"
#include "VerseMap.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QSplitter>
#include <QTest>

class TestCrossRefPane : public QObject
{
    Q_OBJECT

    std::unique_ptr<TarvelWindows> windows;
    RichView *view = nullptr;
    CrossRefPane *pane = nullptr;

    // Goes to a verse as "Перейти к месту" would, the caret at its start.
    void goTo(const QString &reference)
    {
        const ReferenceParse parsed = ParseReference(reference);
        QVERIFY2(parsed.ok(), qPrintable(parsed.error));
        int start = 0, end = 0;
        QVERIFY(ReferencePositions(parsed.reference, start, end));
        Form1->OpenPlace(parsed.reference.book, start, start);
    }

    QStringList references() const
    {
        QStringList list;
        for (int row = 0; row < pane->model()->rowCount(); ++row)
            list << pane->model()->index(row).data(CrossRefModel::ReferenceRole).toString();
        return list;
    }

    static QString verseText(const QString &reference)
    {
        return CrossReferences::referenceText(ParseReference(reference).reference);
    }

private slots:
    void initTestCase()
    {
        ModalBoxes::guard();
        windows = createWindows();
        view = Form1->r;
        pane = Form1->CrossRefs;
        Form1->show();
        QVERIFY(QTest::qWaitForWindowExposed(Form1));
    }

    // Ctrl+R shows the pane beside the text, in the splitter, and hides it again; the
    // pop-up menu's command, last in a block of its own, does the same.
    void ctrlRAndTheMenuShowAndHideThePane()
    {
        goTo(u"Ин 3:16"_qs);
        QVERIFY(!pane->isVisible());
        QCOMPARE(Form1->Sp->indexOf(pane), 2);
        QTest::keyClick(view, Qt::Key_R, Qt::ControlModifier);
        QTRY_VERIFY(pane->isVisible());
        QVERIFY(Form1->CrossRefsCommand->isChecked());
        QCOMPARE(QApplication::focusWidget(), view);  // showing it takes no focus
        QTest::keyClick(view, Qt::Key_R, Qt::ControlModifier);
        QTRY_VERIFY(!pane->isVisible());

        const QList<QAction *> menu = Form1->PopupMenu1->actions();
        // A block of its own after "Поиск по Библии…".
        const qsizetype at = menu.indexOf(Form1->CrossRefsCommand);
        QVERIFY(at > 1 && menu[at - 1]->isSeparator());
        const auto search = std::find_if(menu.begin(), menu.end(),
                                         [](QAction *a) { return a->text() == u"Поиск по Библии…"_qs; });
        QVERIFY(search != menu.end() && search - menu.begin() < at);
        QCOMPARE(Form1->CrossRefsCommand->text(), u"Параллельные места"_qs);
        QCOMPARE(Form1->CrossRefsCommand->shortcut(), QKeySequence(u"Ctrl+R"_qs));
        Form1->CrossRefsCommand->trigger();
        QTRY_VERIFY(pane->isVisible());
    }

    // The header names the verse at the caret and the count; the rows, most voted first,
    // give the reference in the short form and the start of its text; a reference from
    // elsewhere shows at its place too (Rom 5:8 names John 3:16).
    void rowsFollowTheCaret()
    {
        Form1->SetCrossRefsShown(true);
        goTo(u"Ин 3:16"_qs);
        const QStringList john = references();
        QVERIFY(john.size() > 20);
        QCOMPARE(pane->headerLabel()->text(), u"Параллельные места к Ин 3:16 \u2014 %1"_qs.arg(john.size()));
        // The data's most voted references of John 3:16, in its order (Rom 8:32 and John
        // 3:15 voted as many times both ways, merged).
        QCOMPARE(john.mid(0, 5),
                 QStringList({u"Рим 5:8"_qs, u"1 Ин 4:9–10"_qs, u"Рим 8:32"_qs, u"Ин 3:15"_qs, u"Ин 11:25–26"_qs}));
        QCOMPARE(john.count(u"Рим 5:8"_qs), 1);
        const QModelIndex first = pane->model()->index(0);
        QCOMPARE(first.data(CrossRefModel::VerseTextRole).toString(), verseText(u"Рим 5:8"_qs));
        QVERIFY(verseText(u"Рим 5:8"_qs).startsWith(u"Но Бог Свою любовь к нам доказывает"_qs));
        // Screen readers hear each row's reference and text.
        QCOMPARE(first.data(Qt::AccessibleTextRole).toString(), u"Рим 5:8 "_qs + verseText(u"Рим 5:8"_qs));
        QAccessibleInterface *list = QAccessible::queryAccessibleInterface(pane->list());
        QVERIFY(list && list->childCount() > 0);
        QCOMPARE(list->text(QAccessible::Name), pane->headerLabel()->text());

        goTo(u"Рим 5:8"_qs);
        QVERIFY(references().contains(u"Ин 3:16"_qs));
        QVERIFY(pane->headerLabel()->text().startsWith(u"Параллельные места к Рим 5:8 \u2014 "_qs));

        // A selection counts for its first verse.
        goTo(u"Ин 3:16"_qs);
        const VerseMap &map = VerseMap::forBook(54);
        view->setSelStart(map.at(map.find(3, 17)).start + 3);
        view->setSelLength(map.at(map.find(3, 18)).end - view->selStart());
        QVERIFY(pane->headerLabel()->text().startsWith(u"Параллельные места к Ин 3:17 \u2014 "_qs));
    }

    // The places are renumbered: the Psalter's references land on its own numbers.
    void placesAreInTheSynodalNumbering()
    {
        Form1->SetCrossRefsShown(true);
        goTo(u"Ин 10:11"_qs);
        QVERIFY2(references().contains(u"Пс 22:1"_qs), qPrintable(references().join(u", ")));
        goTo(u"Пс 22:1"_qs);
        QVERIFY(references().contains(u"Ин 10:11"_qs));
        goTo(u"Рим 14:24"_qs);
        QVERIFY(!references().isEmpty());
    }

    // Down in the view moves the caret and the pane follows, the focus staying in the view;
    // Tab reaches the pane's list; Enter opens the row's place, Alt+Left comes back.
    void keysOpenAndComeBack()
    {
        Form1->SetCrossRefsShown(true);
        Form1->activateWindow();
        goTo(u"Ин 3:16"_qs);
        view->setFocus();
        const QString before = pane->headerLabel()->text();
        for (int i = 0; i < 12 && pane->headerLabel()->text() == before; ++i)
            QTest::keyClick(view, Qt::Key_Down);
        QCOMPARE(QApplication::focusWidget(), view);
        QVERIFY2(pane->headerLabel()->text().startsWith(u"Параллельные места к Ин 3:17"_qs),
                 qPrintable(pane->headerLabel()->text()));

        goTo(u"Ин 3:16"_qs);
        view->setFocus();
        QTest::keyClick(view, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), pane->list());
        QTest::keyClick(pane->list(), Qt::Key_Down);
        QCOMPARE(pane->list()->currentIndex().row(), 1);
        const QString target = pane->list()->currentIndex().data(CrossRefModel::ReferenceRole).toString();
        const Reference place = ParseReference(target).reference;
        int start = 0, end = 0;
        QVERIFY(ReferencePositions(place, start, end));
        QTest::keyClick(pane->list(), Qt::Key_Return);
        QCOMPARE(Form1->ShownBook(), place.book);
        QCOMPARE(view->selStart(), start);
        QCOMPARE(view->selStart() + view->selLength(), end);
        QVERIFY(pane->headerLabel()->text().startsWith(
            u"Параллельные места к "_qs
            + FormatReference({place.book, place.chapterFrom, place.verseFrom, place.chapterFrom, place.verseFrom})));
        QVERIFY(Form1->GoBack());
        QCOMPARE(Form1->ShownBook(), 54);
        QVERIFY(pane->headerLabel()->text().startsWith(u"Параллельные места к Ин 3:16"_qs));

        // A double-click opens a row as well.
        const QModelIndex first = pane->model()->index(0);
        QTRY_VERIFY(pane->list()->visualRect(first).isValid());
        QTest::mouseClick(pane->list()->viewport(), Qt::LeftButton, {}, pane->list()->visualRect(first).center());
        QTest::mouseDClick(pane->list()->viewport(), Qt::LeftButton, {}, pane->list()->visualRect(first).center());
        QCOMPARE(Form1->ShownBook(), 63);  // Рим 5:8
        QVERIFY(Form1->GoBack());

        // Ctrl+R from the list hides the pane and gives the focus back to the text.
        pane->list()->setFocus();
        QTest::keyClick(pane->list(), Qt::Key_R, Qt::ControlModifier);
        QTRY_VERIFY(!pane->isVisible());
        QCOMPARE(QApplication::focusWidget(), view);
    }

    // Ctrl+C in the list copies the selected rows, "reference<TAB>text", one a line.
    void ctrlCCopiesTheRows()
    {
        Form1->SetCrossRefsShown(true);
        goTo(u"Ин 3:16"_qs);
        pane->list()->setFocus();
        pane->list()->selectionModel()->select(pane->model()->index(0), QItemSelectionModel::ClearAndSelect);
        pane->list()->selectionModel()->select(pane->model()->index(2), QItemSelectionModel::Select);
        QApplication::clipboard()->clear();
        QTest::keyClick(pane->list(), Qt::Key_C, Qt::ControlModifier);
        const QStringList rows = references();
        QCOMPARE(QApplication::clipboard()->text(),
                 rows[0] + u'\t' + verseText(rows[0]) + u'\n' + rows[2] + u'\t' + verseText(rows[2]) + u'\n');
    }

    // The books the data does not cover, the parts the Greek Bible adds and the Prayer of
    // Manasseh say so in one line; a verse the King James numbering has not (a psalm's title,
    // the Song of the Three) says that.
    void notCoveredPlacesSaySo_data()
    {
        QTest::addColumn<QString>("place");
        QTest::addColumn<QString>("line");
        const QString noData =
            u"Данные о параллельных местах не охватывают неканонические книги и Молитву Манассии."_qs;
        QTest::newRow("Tobit") << u"Тов 1:1"_qs << noData;
        QTest::newRow("Sirach") << u"Сир 1:1"_qs << noData;
        QTest::newRow("Prayer of Manasseh") << u"Мол Ман 1"_qs << noData;
        QTest::newRow("Susanna") << u"Дан 13:1"_qs << noData;
        const QString notNumbered = u"Этого стиха нет в нумерации данных о параллельных местах."_qs;
        QTest::newRow("psalm title") << u"Пс 50:1"_qs << notNumbered;
        QTest::newRow("Song of the Three") << u"Дан 3:52"_qs << notNumbered;
    }
    void notCoveredPlacesSaySo()
    {
        QFETCH(QString, place);
        QFETCH(QString, line);
        Form1->SetCrossRefsShown(true);
        goTo(place);
        QCOMPARE(pane->model()->rowCount(), 0);
        QVERIFY(pane->noteLabel()->isVisible());
        QCOMPARE(pane->noteLabel()->text(), line);
        QCOMPARE(pane->headerLabel()->text(),
                 u"Параллельные места к "_qs + FormatReference(ParseReference(place).reference));
        goTo(u"Быт 1:1"_qs);
        QVERIFY(!pane->noteLabel()->isVisible());
        QVERIFY(pane->model()->rowCount() > 0);
    }

    // The width set by the splitter is kept when the pane is hidden and shown again; in a
    // small window the pane and the text both stay within it.
    void widthIsKeptAndStaysWithinTheWindow()
    {
        Form1->SetCrossRefsShown(true);
        Form1->resize(900, 500);
        QTRY_COMPARE(Form1->width(), 900);
        QList<int> sizes = Form1->Sp->sizes();
        sizes[1] += sizes[2] - 250;
        sizes[2] = 250;
        Form1->Sp->setSizes(sizes);
        emit Form1->Sp->splitterMoved(0, 2);
        Form1->SetCrossRefsShown(false);
        QVERIFY(!pane->isVisible());
        QTRY_COMPARE(view->geometry().right() + 1, Form1->Sp->width());
        // The splitter may still be taking the window's new width (a resize delivered late
        // by a loaded machine's window system): the kept width comes back once it has.
        Form1->SetCrossRefsShown(true);
        QTRY_COMPARE(pane->width(), 250);

        Form1->resize(320, 240);
        QTRY_COMPARE(Form1->width(), 320);
        QTRY_VERIFY(pane->geometry().right() <= Form1->Sp->width());
        QTRY_VERIFY(pane->width() <= view->width() + 1);
        QVERIFY(view->width() > 0);
        Form1->resize(900, 500);
        QTRY_COMPARE(pane->width(), 250);
    }
};

QTEST_MAIN(TestCrossRefPane)
#include "tst_crossrefpane.moc"
