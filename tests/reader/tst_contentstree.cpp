// The contents tree's look and mouse in the main window: the selection drawn only while
// the tree has the focus, a double-click below the last node acting on the selected node,
// and the lines that connect the nodes; the zoom keys reach the view from the tree.
#include "Catalogue.h"
#include "ContentsTree.h"
#include "ReadingState.h"
#include "RichView.h"
#include "TForm1.h"

#include <QApplication>
#include <QScrollBar>
#include <QStyle>
#include <QTest>

namespace {
// Pixels that differ by more than a shade of antialiasing.
int strongDifferences(const QImage &a, const QImage &b)
{
    int count = 0;
    for (int y = 0; y < std::min(a.height(), b.height()); ++y)
        for (int x = 0; x < std::min(a.width(), b.width()); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            if (std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q)) > 96)
                ++count;
        }
    return count;
}
} // namespace

class TestContentsTree : public QObject
{
    Q_OBJECT

    std::unique_ptr<TForm1> form;

    QImage treePicture() const
    {
        QCoreApplication::processEvents();
        return form->T->viewport()->grab().toImage();
    }

private slots:
    void init()
    {
        ReadingState = {};
        form = std::make_unique<TForm1>();
        form->show();
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
    }
    void cleanup() { form.reset(); }

    void selectionIsDrawnOnlyWithTheFocus()
    {
        ContentsTree *tree = form->T;
        form->r->setFocus();
        const QImage none = treePicture();
        tree->setCurrentItem(tree->topLevelItem(1));
        QCOMPARE(tree->selectedItems().size(), 1);
        QCOMPARE(strongDifferences(treePicture(), none), 0);  // selected, not drawn
        tree->setFocus();
        QVERIFY(strongDifferences(treePicture(), none) > 200);  // highlighted
        form->r->setFocus();
        QCOMPARE(strongDifferences(treePicture(), none), 0);
        QCOMPARE(tree->selectedItems().size(), 1);
    }

    // Showing and hiding the selections sets no palette: a new palette on every change of
    // focus would make the style draw and cache its pixmaps afresh each time.
    void focusChangesSetNoPalette()
    {
        ContentsTree *tree = form->T;
        tree->setCurrentItem(tree->topLevelItem(1));
        form->r->setFocus();
        QCoreApplication::processEvents();
        const qint64 treePalette = tree->palette().cacheKey();
        const qint64 viewPalette = form->r->palette().cacheKey();
        for (int i = 0; i < 10; ++i) {
            tree->setFocus();
            QCoreApplication::processEvents();
            form->r->setFocus();
            QCoreApplication::processEvents();
        }
        QCOMPARE(tree->palette().cacheKey(), treePalette);
        QCOMPARE(form->r->palette().cacheKey(), viewPalette);
    }

    void doubleClickBelowTheLastNodeActivatesTheSelectedNode()
    {
        ContentsTree *tree = form->T;
        QTreeWidgetItem *oldTestament = tree->topLevelItem(0);
        QTreeWidgetItem *book = oldTestament->child(7);  // "Книга Руфи"
        QCOMPARE(book->text(0), BookTitles[7]);
        tree->setCurrentItem(book);
        oldTestament->setExpanded(false);  // two roots only: much empty space below
        const QPoint below(20, tree->viewport()->height() - 5);
        QVERIFY(!tree->indexAt(below).isValid());
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, below);
        QCOMPARE(tree->selectedItems().value(0), book);
        QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, below);
        QCOMPARE(ReadingState.CurrentCode.str(), QString::fromLatin1(BookCodes[7]));
        QCOMPARE(form->windowTitle(), BookTitles[7]);
    }

    // Qt's own "Windows" style draws the connecting lines; the program adds no style.
    void linesConnectTheNodes()
    {
        QCOMPARE(form->T->style()->name().toLower(), u"windows"_qs);
        QVERIFY(form->T->rootIsDecorated());
        ContentsTree *tree = form->T;
        tree->topLevelItem(0)->setExpanded(true);
        // Left of the book nodes' text, where only lines and no text are drawn.
        const QRect first = tree->visualItemRect(tree->topLevelItem(0)->child(0));
        const QRect last = tree->visualItemRect(tree->topLevelItem(0)->child(10));
        const QImage picture = treePicture();
        int dark = 0;
        const int x = tree->indentation() + tree->indentation() / 2;
        for (int y = first.top(); y < last.bottom(); ++y)
            if (qGray(picture.pixel(x, y)) < 200)
                ++dark;
        QVERIFY2(dark > (last.bottom() - first.top()) / 4, qPrintable(QString::number(dark)));
    }

    // Right on a book, which has no node to go into, leaves the tree as it is: no sideways
    // scrolling that would take short titles off the edge. On a group it still expands it
    // and then goes into it.
    void rightOnABookDoesNothing()
    {
        ContentsTree *tree = form->T;
        QTreeWidgetItem *oldTestament = tree->topLevelItem(0);
        oldTestament->setExpanded(true);
        QScrollBar *sideways = tree->horizontalScrollBar();
        QVERIFY(sideways->maximum() > 0);  // long titles: there is room to scroll
        QTreeWidgetItem *book = oldTestament->child(7);  // "Книга Руфи"
        tree->setFocus();
        tree->setCurrentItem(book);
        for (int i = 0; i < 5; ++i)
            QTest::keyClick(tree, Qt::Key_Right);
        QCOMPARE(sideways->value(), 0);
        QCOMPARE(tree->currentItem(), book);

        QTreeWidgetItem *newTestament = tree->topLevelItem(1);
        tree->setCurrentItem(newTestament);
        QTest::keyClick(tree, Qt::Key_Right);
        QVERIFY(newTestament->isExpanded());
        QTest::keyClick(tree, Qt::Key_Right);
        QCOMPARE(tree->currentItem(), newTestament->child(0));
        QCOMPARE(sideways->value(), 0);
    }

    void zoomKeysWorkFromTheTree()
    {
        form->T->setFocus();
        QTest::keyClick(form->T, Qt::Key_Equal, Qt::ControlModifier);
        QCOMPARE(form->r->zoomPercent(), 110);
        QTest::keyClick(form->T, Qt::Key_0, Qt::ControlModifier);
        QCOMPARE(form->r->zoomPercent(), 100);
        QCOMPARE(QApplication::focusWidget(), form->T);
    }
};

QTEST_MAIN(TestContentsTree)
#include "tst_contentstree.moc"
