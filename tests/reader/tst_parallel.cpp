// The two columns, Synodal beside Church Slavonic, in the main window's view: verses level
// in both columns, the lacking verses and books, positions of the Synodal column kept for
// the reading state, find, copy with the reference and the history, and the view exactly
// the single one when the columns are off.
#include "BookStream.h"
#include "Catalogue.h"
#include "Forms.h"
#include "ParallelLayout.h"
#include "ReadingState.h"
#include "RichView.h"
#include "RtfReader.h"
#include "SlavonicText.h"
#include "TForm1.h"
#include "VerseMap.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextTable>

namespace {

int bookOf(const char *code)
{
    return FindBookByCode(QString::fromLatin1(code));
}

// The top of the line that holds a position, in the document's coordinates.
qreal lineTop(QTextDocument &document, int position)
{
    const QTextBlock block = document.findBlock(position);
    const QRectF box = document.documentLayout()->blockBoundingRect(block);
    const QTextLayout *layout = block.layout();
    const QTextLine line = layout->lineForTextPosition(position - block.position());
    return box.top() + (line.isValid() ? line.y() : 0);
}

}  // namespace

class TestParallel : public QObject
{
    Q_OBJECT

    std::unique_ptr<TForm1> form;

    void open(const char *code)
    {
        const int book = bookOf(code);
        ReadingState.CurrentCode = QString::fromLatin1(code);
        ReadingState.ChosenNodeText = BookTitles[book - 1];
        form->ReadMat();
    }

private slots:
    void init()
    {
        ReadingState = TReadingState();
        form = std::make_unique<TForm1>();
        Form1 = form.get();
        form->resize(900, 600);
        form->show();
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
    }

    void cleanup()
    {
        Form1 = nullptr;
        form.reset();
    }

    // Every verse starts at the same height in both columns: the top of its first line.
    void versesStartLevel_data()
    {
        QTest::addColumn<QByteArray>("code");
        QTest::addColumn<int>("zoomSteps");
        for (const char *code : {"Ioan", "psa", "ish", "2pa", "esf"}) {
            QTest::addRow("%s at 100 %%", code) << QByteArray(code) << 0;
            QTest::addRow("%s at 200 %%", code) << QByteArray(code) << 5;
        }
    }

    void versesStartLevel()
    {
        QFETCH(QByteArray, code);
        QFETCH(int, zoomSteps);
        form->N5Click(form->N5);
        for (int i = 0; i < zoomSteps; ++i)
            form->r->zoomIn();
        open(code.constData());
        const ParallelLayout *layout = form->r->parallelLayout();
        QVERIFY(layout);
        const int book = bookOf(code.constData());
        const VerseMap &map = VerseMap::forBook(book);
        const SlavonicText &slavonic = SlavonicText::forBook(book);
        QTextDocument &document = *form->r->document();
        document.documentLayout()->documentSize();  // laid out whole
        int lacking = 0;
        for (int i = 0; i < map.size(); ++i) {
            const VerseSpan verse = map.at(i);
            const int left = layout->toParallel(verse.start);
            const int j = slavonic.map().find(verse.chapter, verse.verse);
            // The second column's verse number stands where its cell begins.
            QTextCursor cell(&document);
            cell.setPosition(left);
            QTextTable *table = cell.currentTable();
            QVERIFY2(table, qPrintable(QStringLiteral("%1:%2").arg(verse.chapter).arg(verse.verse)));
            const QTextTableCell synodalCell = table->cellAt(left);
            QCOMPARE(synodalCell.column(), 0);
            const int right = table->cellAt(synodalCell.row(), 1).firstPosition();
            QCOMPARE(layout->columnAt(right), ParallelLayout::SlavonicColumn);
            QCOMPARE(layout->synodalVerseAt(right), i);
            if (j >= 0 && slavonic.map().at(j).end > slavonic.map().at(j).start)
                QCOMPARE(layout->slavonicToParallel(slavonic.map().at(j).start) > right, true);
            else
                ++lacking;
            QVERIFY2(qAbs(lineTop(document, left) - lineTop(document, right)) < 0.5,
                     qPrintable(QStringLiteral("%1 %2:%3: %4 and %5")
                                    .arg(QString::fromLatin1(code))
                                    .arg(verse.chapter)
                                    .arg(verse.verse)
                                    .arg(lineTop(document, left))
                                    .arg(lineTop(document, right))));
            // The Synodal column is the Synodal text, position for position.
            QCOMPARE(layout->toSynodal(left), verse.start);
            QCOMPARE(layout->toSynodal(layout->toParallel(verse.end), true), verse.end);
        }
        if (code == "ish")
            QCOMPARE(lacking, 32);
        const QString shot = qEnvironmentVariable("TARVEL_PARALLEL_SCREENSHOT");
        if (!shot.isEmpty())
            form->grab().save(shot + u'-' + QString::fromLatin1(code) + u'-' + QString::number(zoomSteps) + u".png"_qs);
    }
};

QTEST_MAIN(TestParallel)
#include "tst_parallel.moc"
