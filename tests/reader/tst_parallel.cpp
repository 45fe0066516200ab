// The two columns, Synodal beside Church Slavonic, in the main window's view: verses level
// in both columns, the lacking verses and books, positions of the Synodal column kept for
// the reading state, find, copy with the reference and the history, and the view exactly
// the single one when the columns are off.
#include "BookStream.h"
#include "Catalogue.h"
#include "CrossRefPane.h"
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
#include <QGuiApplication>
#include <QLabel>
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

    // Off, a book loads as the single view shows it, exactly; on and off again, the same.
    // The toggle holds for the books opened next and keeps the book shown at its place.
    void offTheViewIsTheSingleOne()
    {
        const auto reader = [](const char *code) {
            BookStream stream{QString::fromLatin1(code)};
            return RtfReader::read(stream.bytes())->toRawText();
        };
        open("Ioan");
        QVERIFY(!form->r->parallelLayout());
        QCOMPARE(form->r->document()->toRawText(), reader("Ioan"));
        QVERIFY(!form->N5->isChecked());
        QVERIFY(form->PopupMenu1->actions().indexOf(form->N5) > form->PopupMenu1->actions().indexOf(form->N4));

        const int book = bookOf("Ioan");
        const VerseMap &map = VerseMap::forBook(book);
        const VerseSpan verse = map.at(map.find(3, 16));
        form->r->setSelStart(verse.start);
        form->r->setSelLength(verse.end - verse.start);
        QTest::keyClick(form->r, Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(form->N5->isChecked());
        QVERIFY(form->r->parallelLayout());
        QCOMPARE(form->windowTitle(), BookTitles[book - 1]);
        // The place is kept, in Synodal text positions.
        QCOMPARE(form->r->selStart(), verse.start);
        QCOMPARE(form->r->selLength(), verse.end - verse.start);
        QCOMPARE(form->r->selText(), reader("Ioan").mid(verse.start, verse.end - verse.start));
        QCOMPARE(form->r->textLength(), int(reader("Ioan").size()));
        QCOMPARE(form->CurrentPlace().start, verse.start);

        open("bit");  // the next book in two columns too
        QVERIFY(form->r->parallelLayout());
        form->N5Click(form->N5);
        QVERIFY(!form->r->parallelLayout());
        QCOMPARE(form->r->document()->toRawText(), reader("bit"));
        QCOMPARE(form->r->accessibleDescription(), QString());
        open("psa");
        QVERIFY(!form->r->parallelLayout());
        QCOMPARE(form->r->document()->toRawText(), reader("psa"));
    }

    // Copy with the reference from either column: the Synodal column's text as the single
    // view copies it, the second column's own text with "ц.-сл.".
    void copyWithTheReferenceFromEitherColumn()
    {
        form->N5Click(form->N5);
        open("Ioan");
        const int book = bookOf("Ioan");
        const VerseMap &map = VerseMap::forBook(book);
        const int i = map.find(3, 16);
        const VerseSpan verse = map.at(i);
        const QString synodal = form->r->parallelLayout()->synodalText().mid(verse.start, verse.end - verse.start);

        // The caret in the Synodal column: its verse.
        form->r->setSelStart(verse.start + 5);
        QCOMPARE(form->r->accessibleDescription(), u"Синодальный перевод"_qs);
        form->N4Click(form->N4);
        QString copied = QGuiApplication::clipboard()->text();
        QVERIFY2(copied.endsWith(u" (Ин 3:16)"), qPrintable(copied));
        QVERIFY(copied.contains(u"жизнь вечную"));
        QCOMPARE(copied, synodal.mid(synodal.indexOf(u' ') + 1).prepend(u"16 "_qs) + u" (Ин 3:16)"_qs);

        // A selection in it: what is selected.
        form->r->setSelStart(verse.start + 3);
        form->r->setSelLength(10);
        form->N4Click(form->N4);
        QCOMPARE(QGuiApplication::clipboard()->text(), synodal.mid(3, 10).trimmed() + u" (Ин 3:16)"_qs);

        // The caret in the second column: its verse, named as the Church Slavonic text's.
        const ParallelLayout *layout = form->r->parallelLayout();
        const SlavonicText &slavonic = SlavonicText::forBook(book);
        const int j = slavonic.map().find(3, 16);
        const int at = layout->slavonicToParallel(slavonic.map().at(j).start) + 2;
        QTextCursor caret = form->r->textCursor();
        caret.setPosition(at);
        form->r->setTextCursor(caret);
        QCOMPARE(layout->columnAt(at), ParallelLayout::SlavonicColumn);
        QCOMPARE(form->r->accessibleDescription(), u"Церковнославянский текст"_qs);  // for screen readers
        QCOMPARE(form->r->selStart(), verse.start);  // the reading state's place: the verse
        form->N4Click(form->N4);
        QCOMPARE(QGuiApplication::clipboard()->text(), slavonic.verseText(j).toString() + u" (Ин 3:16, ц.-сл.)"_qs);

        // A selection there over two verses.
        const int k = slavonic.map().find(3, 17);
        caret.setPosition(layout->slavonicToParallel(slavonic.map().at(j).start + 4));
        caret.setPosition(layout->slavonicToParallel(slavonic.map().at(k).start + 3), QTextCursor::KeepAnchor);
        form->r->setTextCursor(caret);
        form->N4Click(form->N4);
        // (Over rows of one column the selection is of table cells: both verses whole.)
        QCOMPARE(QGuiApplication::clipboard()->text(), slavonic.verseText(j).toString() + u'\n'
                                                           + slavonic.verseText(k).toString()
                                                           + u" (Ин 3:16–17, ц.-сл.)"_qs);
        // Within one verse, what is selected.
        caret.setPosition(layout->slavonicToParallel(slavonic.map().at(j).start + 4));
        caret.setPosition(layout->slavonicToParallel(slavonic.map().at(j).start + 16), QTextCursor::KeepAnchor);
        form->r->setTextCursor(caret);
        form->N4Click(form->N4);
        QCOMPARE(QGuiApplication::clipboard()->text(),
                 slavonic.verseText(j).mid(4, 12).trimmed().toString() + u" (Ин 3:16, ц.-сл.)"_qs);
    }

    // The find dialog's search runs on the Synodal text and selects its hit in its column.
    void findSelectsInTheSynodalColumn()
    {
        form->N5Click(form->N5);
        open("Ioan");
        const QString text = form->r->parallelLayout()->synodalText();
        const int expected = int(text.indexOf(u"возлюбил Бог мир"));
        QVERIFY(expected > 0);
        const int found = form->r->findText(u"возлюбил Бог мир"_qs, 0, form->r->textLength(),
                                            RichView::SelectFoundText);
        QCOMPARE(found, expected);
        QCOMPARE(form->r->selText(), u"возлюбил Бог мир"_qs);
        QCOMPARE(form->r->textCursor().selectedText(), u"возлюбил Бог мир"_qs);
        QCOMPARE(form->r->parallelLayout()->columnAt(form->r->textCursor().position()), ParallelLayout::SynodalColumn);
    }

    // The find in the columns chosen: every match of the chosen text in the document's
    // order (row by row, the Synodal cell first), each selected in its column; in the Church
    // Slavonic text ё is е, as the edition writes it.
    void findInTheChosenColumns()
    {
        form->N5Click(form->N5);
        open("Ioan");
        const int book = bookOf("Ioan");
        const ParallelLayout *layout = form->r->parallelLayout();
        layout->finish();
        const SlavonicText &slavonic = SlavonicText::forBook(book);
        const auto matchesOf = [](const QString &text, const QString &word, const auto &toDocument) {
            QList<int> at;
            for (qsizetype i = text.indexOf(word); i >= 0; i = text.indexOf(word, i + 1))
                at << toDocument(int(i));
            return at;
        };
        const QString word = u"Иисус"_qs;
        const QList<int> synodal = matchesOf(layout->synodalText(), word,
                                             [layout](int p) { return layout->toParallel(p); });
        const QList<int> church = matchesOf(slavonic.text(), word,
                                            [layout](int p) { return layout->slavonicToParallel(p); });
        QVERIFY(synodal.size() > 100 && church.size() > 100);
        QList<int> both = synodal + church;
        std::sort(both.begin(), both.end());
        for (const bool inBoth : {false, true}) {
            const QList<int> expected = (inBoth ? both : church).mid(0, 60);
            QList<int> hits;
            int from = 0;
            while (hits.size() < expected.size()) {
                const int at = form->r->findInColumns(word, from, RichView::MatchCase, inBoth, true);
                if (at < 0)
                    break;
                QCOMPARE(form->r->textCursor().selectedText(), word);
                QCOMPARE(form->r->textCursor().selectionStart(), at);
                hits << at;
                from = form->r->shownSelection().second;
            }
            QCOMPARE(hits, expected);
        }
        QCOMPARE(layout->columnAt(church.first()), ParallelLayout::SlavonicColumn);
        // The caret in the Synodal column of a row: that row's second cell comes next.
        const int i = VerseMap::forBook(book).find(1, 1);
        const int first = form->r->findInColumns(u"Слово"_qs, layout->toParallel(VerseMap::forBook(book).at(i).start),
                                                 RichView::MatchCase, false, true);
        QCOMPARE(first, layout->slavonicToParallel(slavonic.map().at(slavonic.map().find(1, 1)).start)
                            + int(slavonic.verseText(slavonic.map().find(1, 1)).indexOf(u"Слово")));
        // ё as е; no match past the end.
        QVERIFY(!slavonic.text().contains(u"ещё"));
        QVERIFY(form->r->findInColumns(u"ещё"_qs, 0, {}, false, true) > 0);
        QCOMPARE(form->r->textCursor().selectedText().toLower(), u"еще"_qs);
        QCOMPARE(form->r->findInColumns(word, form->r->document()->characterCount() - 1, {}, true, true), -1);
        // With one column there is none.
        form->N5Click(form->N5);
        QCOMPARE(form->r->findInColumns(word, 0, {}, true, true), -1);
    }

    // The pane of parallel places follows the caret in either column: in the second, its
    // row's verse.
    void crossReferencesFromEitherColumn()
    {
        form->N5Click(form->N5);
        open("Ioan");
        form->SetCrossRefsShown(true);
        const int book = bookOf("Ioan");
        const ParallelLayout *layout = form->r->parallelLayout();
        layout->finish();
        const SlavonicText &slavonic = SlavonicText::forBook(book);
        const auto caretAt = [this](int position) {
            QTextCursor caret = form->r->textCursor();
            caret.setPosition(position);
            form->r->setTextCursor(caret);
        };
        const QLabel *header = form->CrossRefs->headerLabel();
        caretAt(layout->slavonicToParallel(slavonic.map().at(slavonic.map().find(3, 16)).start) + 3);
        QTRY_VERIFY2(header->text().startsWith(u"Параллельные места к Ин 3:16 \u2014 "_qs), qPrintable(header->text()));
        const QString of316 = header->text();
        caretAt(layout->slavonicToParallel(slavonic.map().at(slavonic.map().find(3, 17)).start) + 3);
        QTRY_VERIFY2(header->text().startsWith(u"Параллельные места к Ин 3:17 \u2014 "_qs), qPrintable(header->text()));
        // The same verse in the Synodal column: the same rows.
        caretAt(layout->toParallel(VerseMap::forBook(book).at(VerseMap::forBook(book).find(3, 16)).start) + 3);
        QTRY_COMPARE(header->text(), of316);
    }

    // Going to a place and back in two columns: the Synodal place, selected in its column.
    void placesAndHistory()
    {
        form->N5Click(form->N5);
        open("Ioan");
        const int psalter = bookOf("psa");
        const VerseMap &map = VerseMap::forBook(psalter);
        const VerseSpan verse = map.at(map.find(118, 105));
        form->OpenPlace(psalter, verse.start, verse.end);
        QVERIFY(form->r->parallelLayout());
        QCOMPARE(form->r->selStart(), verse.start);
        QCOMPARE(form->r->selLength(), verse.end - verse.start);
        QVERIFY(form->r->selText().contains(u"Слово Твое"));
        const QRect shown = form->r->cursorRect();
        QVERIFY(form->r->viewport()->rect().contains(shown.center()));
        // The lines at the top edge are whole, in both columns.
        for (const int x : {8, form->r->viewport()->width() * 3 / 4}) {
            const QRect top = form->r->cursorRect(form->r->cursorForPosition(QPoint(x, 0)));
            QVERIFY2(top.top() >= 0 || top.bottom() < 0, qPrintable(QStringLiteral("%1: %2").arg(x).arg(top.top())));
        }
        // The rows above the place come back in the background, whole rows at a time: it
        // stays where it was shown to the pixel, every verse level.
        QVERIFY(form->r->isRevealing());
        QTRY_VERIFY_WITH_TIMEOUT(!form->r->isRevealing(), 10000);
        QCOMPARE(form->r->cursorRect(), shown);
        const ParallelLayout *layout = form->r->parallelLayout();
        QTextDocument &document = *form->r->document();
        for (int i = 0; i < map.size(); i += 7) {
            const int left = layout->toParallel(map.at(i).start);
            QTextCursor cell(&document);
            cell.setPosition(left);
            QTextTable *table = cell.currentTable();
            const int right = table->cellAt(table->cellAt(left).row(), 1).firstPosition();
            QVERIFY2(qAbs(lineTop(document, left) - lineTop(document, right)) < 0.5, qPrintable(QString::number(i)));
        }
        const QString shot = qEnvironmentVariable("TARVEL_PARALLEL_SCREENSHOT");
        if (!shot.isEmpty())
            form->grab().save(shot + u"-jump.png"_qs);
        QVERIFY(form->GoBack());
        QCOMPARE(form->ShownBook(), bookOf("Ioan"));
        QVERIFY(form->GoForward());
        QCOMPARE(form->ShownBook(), psalter);
        QCOMPARE(form->r->selStart(), verse.start);
    }

    // The verses and the books the edition lacks.
    void lackingVersesAndBooks()
    {
        form->N5Click(form->N5);
        open("ish");
        const auto secondColumnOf = [this](int chapter, int verse) {
            const int book = FindBookByCode(ReadingState.CurrentCode);
            const VerseMap &map = VerseMap::forBook(book);
            const int left = form->r->parallelLayout()->toParallel(map.at(map.find(chapter, verse)).start);
            QTextCursor cell(form->r->document());
            cell.setPosition(left);
            QTextTable *table = cell.currentTable();
            const QTextTableCell right = table->cellAt(table->cellAt(left).row(), 1);
            cell.setPosition(right.firstPosition());
            cell.setPosition(right.lastPosition(), QTextCursor::KeepAnchor);
            return cell.selectedText();
        };
        QCOMPARE(secondColumnOf(37, 22), u"22 —"_qs);
        QCOMPARE(secondColumnOf(39, 43), u"43 —"_qs);
        QVERIFY(secondColumnOf(37, 21).size() > 10);
        open("3ez");
        QCOMPARE(secondColumnOf(1, 1), ParallelLayout::absentBookText());
        QCOMPARE(secondColumnOf(1, 2), QString());
        QCOMPARE(secondColumnOf(16, 1), QString());
        open("3ma");
        QCOMPARE(secondColumnOf(1, 1), ParallelLayout::absentBookText());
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
