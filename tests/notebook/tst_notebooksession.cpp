// The notebook in the program: marks made by the keys on the caret's verse and on selected
// words, drawn over the text without touching it and staying on their words across zoom,
// reopening and find; the file saved, written at once, reopened at its place; the closing
// question; damaged files and marks not found in the text; the window's keys and filters;
// the look and the reading font kept in the notebook.
#include "BookNames.h"
#include "Forms.h"
#include "LookSwitcher.h"
#include "ModalBoxes.h"
#include "Notebook.h"
#include "NotebookFile.h"
#include "NotebookSession.h"
#include "NotebookWindow.h"
#include "ParallelLayout.h"
#include "ReadingFontDialog.h"
#include "RichView.h"
#include "Startup.h"
#include "TForm1.h"
#include "VerseMap.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTreeWidget>

namespace {
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Answers a message box with the button captioned `caption`, after checking its text.
ModalBoxes::Answer press(const QString &caption, const QString &textPart = {})
{
    return [caption, textPart](QWidget *widget) {
        auto *box = qobject_cast<QMessageBox *>(widget);
        QVERIFY(box);
        if (!textPart.isEmpty())
            QVERIFY2(box->text().contains(textPart), qPrintable(box->text()));
        if (caption.isEmpty() && !box->buttons().isEmpty()) {  // the one button of a message
            box->buttons().first()->click();
            return;
        }
        for (QAbstractButton *button : box->buttons()) {
            if (button->text() == caption) {
                button->click();
                return;
            }
        }
        QFAIL(qPrintable(QStringLiteral("no button %1").arg(caption)));
    };
}
}  // namespace

class TestNotebookSession : public QObject
{
    Q_OBJECT

    std::unique_ptr<TarvelWindows> windows;
    NotebookSession *session = nullptr;
    NotebookWindow *window = nullptr;
    QTemporaryDir dir;
    int john = 0;
    QString savePath;

    VerseSpan verse(int book, int chapter, int v) const
    {
        const VerseMap &map = VerseMap::forBook(book);
        return map.at(map.find(chapter, v));
    }
    void select(int start, int end)
    {
        QTextCursor cursor = Form1->r->textCursor();
        cursor.setPosition(start);
        cursor.setPosition(end, QTextCursor::KeepAnchor);
        Form1->r->setTextCursor(cursor);
    }
    void key(int key)
    {
        // The keys are the main window's: it is active, as after a box has closed.
        if (QApplication::activeWindow() != Form1) {
            Form1->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(Form1));
        }
        QTest::keyClick(Form1->r, Qt::Key(key), Qt::ControlModifier);
        QCoreApplication::processEvents();  // the command runs queued, as from the menu
    }
    QList<std::pair<int, int>> backgrounds() const
    {
        QList<std::pair<int, int>> spans;
        for (const QTextEdit::ExtraSelection &s : Form1->r->markBackgrounds())
            spans.append({s.cursor.selectionStart(), s.cursor.selectionEnd()});
        std::sort(spans.begin(), spans.end());
        return spans;
    }
    void fresh()
    {
        if (session->hasUnsavedMarks() && !session->notebook().marks.isEmpty())
            ModalBoxes::expect(press(QStringLiteral("Не сохранять")));
        session->newNotebook();
        QVERIFY(session->notebook().marks.isEmpty());
        QVERIFY(session->filePath().isEmpty());
    }

private slots:
    void initTestCase()
    {
        ModalBoxes::guard();
        windows = createWindows();
        session = windows->notebook.get();
        window = windows->notebookWindow.get();
        session->askFile = [this](bool) { return savePath; };
        Form1->show();
        QVERIFY(QTest::qWaitForWindowActive(Form1));
        john = FindBookByName(u"Ин").book;
        Form1->OpenPlace(john, verse(john, 3, 16).start, verse(john, 3, 16).start);
    }

    void commandsInTheMenuAfterTheOthers()
    {
        QStringList captions;
        const QList<QAction *> items = Form1->PopupMenu1->actions();
        for (QAction *action : items)
            captions.append(action->isSeparator() ? QStringLiteral("|") : action->text());
        const qsizetype at = captions.indexOf(QStringLiteral("Закладка"));
        QVERIFY(at > 1);
        QCOMPARE(captions[at - 1], QStringLiteral("|"));
        QCOMPARE(captions.mid(at),
                 (QStringList{u"Закладка"_qs, u"Цвет"_qs, u"Снять цвет"_qs, u"Заметка…"_qs, u"Тетрадь"_qs, u"|"_qs,
                              u"Сохранить тетрадь"_qs, u"Сохранить тетрадь как…"_qs, u"Открыть тетрадь…"_qs,
                              u"Новая тетрадь"_qs}));
        QCOMPARE(session->saveAction->shortcut(), QKeySequence(u"Ctrl+S"_qs));
        QCOMPARE(session->colourActions[4]->shortcut(), QKeySequence(u"Ctrl+5"_qs));
    }

    // A jump into a long book lays out the place alone at first, the paragraphs above it
    // left out for a moment: a mark there is drawn at once, and still when they are back.
    void markDrawnAtAPlaceJumpedTo()
    {
        fresh();
        const int psalms = FindBookByName(u"Пс").book;
        const VerseSpan v = verse(psalms, 118, 105);
        RichView *r = Form1->r;
        Form1->OpenPlace(psalms, v.start, v.start);
        r->setSelStart(v.start);
        session->toggleBookmark();
        QCOMPARE(r->markSigns().size(), 1);
        const auto ribbonShown = [r] {
            const QImage shown = r->viewport()->grab().toImage();
            for (int y = 0; y < shown.height(); ++y)
                for (int x = 0; x < shown.width(); ++x)
                    if (QColor(shown.pixel(x, y)) == QColor(0xB2, 0x22, 0x22))
                        return true;
            return false;
        };
        const VerseSpan there = verse(john, 3, 16);
        Form1->OpenPlace(john, there.start, there.start);
        QVERIFY(!ribbonShown());
        Form1->OpenPlace(psalms, v.start, v.start);
        QVERIFY(!r->document()->firstBlock().isVisible());  // the paragraphs above are left out
        QVERIFY(ribbonShown());
        QTRY_VERIFY(r->document()->firstBlock().isVisible());
        QVERIFY(ribbonShown());
        r->setSelStart(v.start);
        session->toggleBookmark();
        QVERIFY(!ribbonShown());
        Form1->OpenPlace(john, there.start, there.start);
    }

    void marksByKeysDrawnWithoutTouchingTheText()
    {
        fresh();
        RichView *r = Form1->r;
        const QString text = r->toPlainText();
        const VerseSpan v16 = verse(john, 3, 16), v17 = verse(john, 3, 17);
        // A bookmark on the caret's verse; again, it goes.
        r->setSelStart(v16.start + 5);
        key(Qt::Key_D);
        QCOMPARE(session->notebook().marks.size(), 1);
        QCOMPARE(session->notebook().marks[0].kind, MarkKind::Bookmark);
        QCOMPARE(r->markSigns().size(), 1);
        QCOMPARE(r->markSigns()[0].position, v16.start);
        QVERIFY(!r->markSignRect(0).isEmpty());
        key(Qt::Key_D);
        QVERIFY(session->notebook().marks.isEmpty());
        QVERIFY(r->markSigns().isEmpty());

        // Selected words in yellow; across two verses, one mark.
        select(v16.start + 4, v16.start + 20);
        key(Qt::Key_1);
        QCOMPARE(backgrounds(), (QList<std::pair<int, int>>{{v16.start + 4, v16.start + 20}}));
        const Mark yellow = session->notebook().marks.value(0);
        QCOMPARE(yellow.offsetFrom, 4);
        QCOMPARE(yellow.offsetTo, 20);
        QCOMPARE(yellow.firstWords, QStringLiteral("Ибо так возлюбил Бог"));
        // Green over the end of it and into the next verse: the yellow is cut.
        select(v16.start + 10, v17.start + 8);
        key(Qt::Key_2);
        QCOMPARE(backgrounds(),
                 (QList<std::pair<int, int>>{{v16.start + 4, v16.start + 10}, {v16.start + 10, v17.start + 8}}));
        // "Снять цвет" in the middle of the green.
        select(v16.start + 30, v16.start + 40);
        key(Qt::Key_6);
        QCOMPARE(backgrounds(), (QList<std::pair<int, int>>{{v16.start + 4, v16.start + 10},
                                                            {v16.start + 10, v16.start + 30},
                                                            {v16.start + 40, v17.start + 8}}));
        // The whole verse in lilac when nothing is selected.
        r->setSelStart(verse(john, 3, 18).start + 3);
        key(Qt::Key_5);
        QCOMPARE(backgrounds().last(), std::pair(verse(john, 3, 18).start, verse(john, 3, 18).end));
        QVERIFY(session->notebook().marks.last().wholeVerses());

        // A note on two verses; an empty note removes it.
        QString asked;
        session->askNote = [&](const QString &where, QString &note) {
            asked = where;
            note = QStringLiteral("Любовь Божия\nко всему миру");
            return true;
        };
        select(v16.start + 2, v17.start + 2);
        key(Qt::Key_M);
        QCOMPARE(asked, QStringLiteral("Ин 3:16–17"));
        QCOMPARE(session->notebook().marks.last().kind, MarkKind::Note);
        QCOMPARE(r->markSigns().size(), 1);
        QCOMPARE(r->markSigns()[0].tip, QStringLiteral("Любовь Божия\nко всему миру"));
        QString shown;
        session->askNote = [&](const QString &, QString &note) {
            shown = note;
            note.clear();
            return true;
        };
        select(v16.start + 2, v17.start + 2);
        key(Qt::Key_M);
        QCOMPARE(shown, QStringLiteral("Любовь Божия\nко всему миру"));
        QVERIFY(r->markSigns().isEmpty());

        // The document is the book's own: the same text, find and copy as before.
        QCOMPARE(r->toPlainText(), text);
        QCOMPARE(r->findText(QStringLiteral("возлюбил"), v16.start, 200, {}), text.indexOf(u"возлюбил", v16.start));
        select(v16.start + 4, v16.start + 20);
        QCOMPARE(r->selText(), text.mid(v16.start + 4, 16));
    }

    void marksStayOnTheirWords()
    {
        RichView *r = Form1->r;
        const QList<std::pair<int, int>> before = backgrounds();
        QVERIFY(!before.isEmpty());
        r->zoomIn();
        r->zoomIn();
        QCOMPARE(backgrounds(), before);
        r->resetZoom();
        // Another book and back: drawn again, the same words.
        Form1->OpenPlace(1, 0, 0);
        QVERIFY(backgrounds().isEmpty());
        Form1->OpenPlace(john, verse(john, 3, 16).start, verse(john, 3, 16).start);
        QCOMPARE(backgrounds(), before);
        // A find selects over the colours; they stay.
        const int at = r->findText(QStringLiteral("Бог"), verse(john, 3, 16).start, 400, RichView::SelectFoundText);
        QVERIFY(at > 0);
        QCOMPARE(r->selStart(), at);
        QCOMPARE(backgrounds(), before);
    }

    void savedWrittenAtOnceAndReopenedAtThePlace()
    {
        fresh();
        savePath = dir.filePath(QStringLiteral("моя.tarvel"));
        const VerseSpan v16 = verse(john, 3, 16);
        Form1->r->setSelStart(v16.start);
        key(Qt::Key_D);
        QVERIFY(session->hasUnsavedMarks());
        QVERIFY(!QFile::exists(savePath));
        key(Qt::Key_S);
        QVERIFY(QFile::exists(savePath));
        QVERIFY(!session->hasUnsavedMarks());
        QCOMPARE(Notebook::parse(readFile(savePath)).notebook.marks.size(), 1);
        // Every change is written at once; the previous version kept.
        Form1->r->setSelStart(verse(john, 3, 17).start);
        key(Qt::Key_3);
        QCOMPARE(Notebook::parse(readFile(savePath)).notebook.marks.size(), 2);
        QCOMPARE(Notebook::parse(readFile(NotebookFile::backupPath(savePath))).notebook.marks.size(), 1);

        // The place, written as the reader moves, with the text size.
        const int psalms = FindBookByName(u"Пс").book;
        const VerseSpan psalm = verse(psalms, 22, 1);
        Form1->r->zoomIn();
        Form1->OpenPlace(psalms, psalm.start, psalm.start);
        QTRY_COMPARE_WITH_TIMEOUT(Notebook::parse(readFile(savePath)).notebook.place.book, psalms, 3000);
        const NotebookPlace written = Notebook::parse(readFile(savePath)).notebook.place;
        QCOMPARE(written.zoom, Form1->r->zoomPercent());
        QVERIFY(written.chapter >= 21 && written.chapter <= 22);

        // A new notebook, then this one again: its marks, its place, its size.
        session->newNotebook();
        Form1->r->resetZoom();
        Form1->OpenPlace(1, 0, 0);
        QVERIFY(session->open(savePath));
        QCOMPARE(session->notebook().marks.size(), 2);
        QCOMPARE(Form1->ShownBook(), psalms);
        QCOMPARE(Form1->r->zoomPercent(), written.zoom);
        Form1->r->resetZoom();
    }

    void closingAsksForMarksNeverSaved()
    {
        fresh();
        QVERIFY(session->mayClose());  // nothing to lose
        Form1->OpenPlace(john, verse(john, 3, 16).start, verse(john, 3, 16).start);
        key(Qt::Key_D);
        ModalBoxes::expect(press(QStringLiteral("Отмена"), QStringLiteral("Сохранить пометки в тетрадь?")));
        QVERIFY(!session->mayClose());
        ModalBoxes::expect(press(QStringLiteral("Не сохранять")));
        QVERIFY(session->mayClose());
        savePath = dir.filePath(QStringLiteral("при-выходе.tarvel"));
        ModalBoxes::expect(press(QStringLiteral("Сохранить…")));
        QVERIFY(session->mayClose());
        QCOMPARE(Notebook::parse(readFile(savePath)).notebook.marks.size(), 1);
        // The main window's close asks too, and "Отмена" keeps it open.
        fresh();
        key(Qt::Key_D);
        ModalBoxes::expect(press(QStringLiteral("Отмена")));
        QVERIFY(!Form1->close());
        QVERIFY(Form1->isVisible());
        QVERIFY(!Form1->isClosing());
        fresh();
    }

    void damagedFileReadOnlyAndMarksNotFound()
    {
        const QString path = dir.filePath(QStringLiteral("чужая.tarvel"));
        const QByteArray good =
            u"пометка\tИн 3:16\tзакладка\t\t2026-12-01T10:00:00Z\t2026-12-01T10:00:00Z\tИбо так возлюбил Бог\t\n"_qs
                .toUtf8();
        const QByteArray lost =
            u"пометка\tИн 3:17\tзаметка\t\t2026-12-01T10:00:00Z\t2026-12-01T10:00:00Z\tИ сказал Бог\tиз другого перевода\n"_qs
                .toUtf8();
        const QByteArray damaged = Notebook::header().toUtf8() + "\n" + good + "сломанная строка\n";
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(damaged);
        }
        ModalBoxes::expect(press(QString(), QStringLiteral("Строка 3: строка не прочитана")));
        QVERIFY(session->open(path));
        QVERIFY(session->isReadOnly());
        Form1->r->setSelStart(verse(john, 3, 18).start);
        key(Qt::Key_D);
        QCOMPARE(readFile(path), damaged);

        // A mark whose first words are not the verse's: listed apart and kept as it was.
        const QString other = dir.filePath(QStringLiteral("другая.tarvel"));
        {
            QFile file(other);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(Notebook::header().toUtf8() + "\n" + good + lost);
        }
        ModalBoxes::expect(press(QStringLiteral("Не сохранять")));
        QVERIFY(session->open(other));
        QVERIFY(!session->isReadOnly());
        window->present();
        QCOMPARE(window->list->topLevelItemCount(), 1);
        QVERIFY(window->missing->isVisible());
        QCOMPARE(window->missing->topLevelItemCount(), 1);
        QCOMPARE(window->missing->topLevelItem(0)->text(0), QStringLiteral("Ин 3:17"));
        Form1->r->setSelStart(verse(john, 3, 18).start);
        key(Qt::Key_D);
        QVERIFY(readFile(other).contains(lost));
        window->hide();
        fresh();
    }

    // The marks of the books not shown are checked against the text when they are needed:
    // their book shown, the window listing them (open at the time), the file written.
    void marksOfOtherBooksCheckedWhenNeeded()
    {
        const int genesis = FindBookByName(u"Быт").book;
        const auto line = [](const QString &place, const QString &kind, const QString &words) {
            return (u"пометка\t"_qs + place + u'\t' + kind + u"\t\t2026-12-01T10:00:00Z\t2026-12-01T10:00:00Z\t"_qs
                    + words + u"\t\n"_qs)
                .toUtf8();
        };
        const QByteArray good = line(u"Ин 3:16"_qs, u"закладка"_qs, verseFirstWords(john, 3, 16));
        const QByteArray lostGenesis = line(u"Быт 1:2"_qs, u"закладка"_qs, u"не те слова"_qs);
        const QByteArray byHand = line(u"Быт 1:3"_qs, u"закладка"_qs, QString());
        const QByteArray lostRomans = line(u"Рим 1:1"_qs, u"жёлтый"_qs, u"не те слова"_qs);
        const QString path = dir.filePath(QStringLiteral("книги.tarvel"));
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(Notebook::header().toUtf8() + "\n" + good + lostGenesis + byHand + lostRomans);
        }
        Form1->OpenPlace(john, verse(john, 3, 16).start, verse(john, 3, 16).start);
        window->present();
        QVERIFY(session->open(path));
        QCOMPARE(window->list->topLevelItemCount(), 2);
        QCOMPARE(window->missing->topLevelItemCount(), 2);
        QCOMPARE(window->missing->topLevelItem(0)->text(0), QStringLiteral("Быт 1:2"));
        QCOMPARE(window->missing->topLevelItem(1)->text(0), QStringLiteral("Рим 1:1"));
        window->hide();

        QVERIFY(session->open(path));
        Form1->OpenPlace(genesis, verse(genesis, 1, 1).start, verse(genesis, 1, 1).start);
        QCOMPARE(Form1->r->markSigns().size(), 1);
        QCOMPARE(Form1->r->markSigns().first().position, verse(genesis, 1, 3).start);

        // Written: the line without first words gets them, the marks not found stay as read.
        Form1->OpenPlace(john, verse(john, 3, 16).start, verse(john, 3, 16).start);
        QVERIFY(session->open(path));
        Form1->r->setSelStart(verse(john, 3, 18).start);
        key(Qt::Key_D);
        const QByteArray written = readFile(path);
        QVERIFY(written.contains(good));
        QVERIFY(written.contains(lostGenesis));
        QVERIFY(written.contains(lostRomans));
        QVERIFY(written.contains(line(u"Быт 1:3"_qs, u"закладка"_qs, verseFirstWords(genesis, 1, 3))));
        fresh();
    }

    void windowListsFiltersAndKeys()
    {
        fresh();
        const auto mark = [&](int book, int c, int v, int keyPressed) {
            const VerseSpan s = verse(book, c, v);
            Form1->OpenPlace(book, s.start, s.start);
            key(keyPressed);
        };
        session->askNote = [](const QString &, QString &note) {
            note = QStringLiteral("о любви\tи вере");
            return true;
        };
        mark(john, 3, 16, Qt::Key_D);
        mark(john, 3, 17, Qt::Key_1);
        mark(john, 3, 18, Qt::Key_2);
        mark(1, 1, 1, Qt::Key_1);
        mark(1, 1, 3, Qt::Key_M);

        QTest::keyClick(Form1->r, Qt::Key_B, Qt::ControlModifier);
        QCoreApplication::processEvents();
        QVERIFY(window->isVisible());
        QCOMPARE(window->windowTitle(), QStringLiteral("Тетрадь"));
        QVERIFY(QTest::qWaitForWindowActive(window));
        QCOMPARE(window->summary->text(), QStringLiteral("В тетради: 5 пометок (не сохранена)"));
        QCOMPARE(window->list->topLevelItemCount(), 5);
        QCOMPARE(window->list->topLevelItem(0)->text(0), QStringLiteral("Быт 1:1"));
        QCOMPARE(window->list->topLevelItem(0)->text(1), QStringLiteral("жёлтый"));
        QCOMPARE(window->list->topLevelItem(0)->text(2), QStringLiteral("В начале сотворил Бог"));
        QCOMPARE(window->list->topLevelItem(1)->text(3), QStringLiteral("о любви и вере"));
        QCOMPARE(window->books->count(), 3);
        QCOMPARE(window->books->item(0)->text(), QStringLiteral("Все книги — 5"));
        QCOMPARE(window->books->item(2)->text(), QStringLiteral("Ин — 3"));

        window->kindFilter->setCurrentIndex(NotebookWindow::Colours);
        QCOMPARE(window->list->topLevelItemCount(), 3);
        window->colourFilter->setCurrentIndex(1);  // жёлтый
        QCOMPARE(window->list->topLevelItemCount(), 2);
        QCOMPARE(window->summary->text(), QStringLiteral("В тетради: 5 пометок, показано 2 (не сохранена)"));
        window->books->setCurrentRow(2);
        QCOMPARE(window->list->topLevelItemCount(), 1);
        QCOMPARE(window->list->topLevelItem(0)->text(0), QStringLiteral("Ин 3:17"));
        window->books->setCurrentRow(0);
        window->kindFilter->setCurrentIndex(NotebookWindow::AllKinds);
        window->colourFilter->setCurrentIndex(0);
        // The text line: word forms in the notes ("любовь": "любви") and the verses.
        window->filterText->setText(QStringLiteral("любовь"));
        window->refresh();
        QCOMPARE(window->list->topLevelItemCount(), 1);
        QCOMPARE(window->list->topLevelItem(0)->text(0), QStringLiteral("Быт 1:3"));
        window->filterText->setText(QStringLiteral("возлюбил"));
        window->refresh();
        QCOMPARE(window->list->topLevelItemCount(), 1);
        QCOMPARE(window->list->topLevelItem(0)->text(0), QStringLiteral("Ин 3:16"));
        window->filterText->clear();
        window->refresh();

        // Ctrl+C, Enter, Delete, Ctrl+Z.
        window->list->setFocus();
        window->list->setCurrentItem(window->list->topLevelItem(1));
        QTest::keyClick(window->list, Qt::Key_C, Qt::ControlModifier);
        QVERIFY2(QApplication::clipboard()->text().startsWith(
                     u"Быт 1:3\tИ сказал Бог: да будет свет. И стал свет.\tо любви и вере"_qs),
                 qPrintable(QApplication::clipboard()->text()));
        window->list->setCurrentItem(window->list->topLevelItem(2));
        QTest::keyClick(window->list, Qt::Key_Return);
        QCOMPARE(Form1->ShownBook(), john);
        QCOMPARE(Form1->r->selStart(), verse(john, 3, 16).start);
        QVERIFY(QTest::qWaitForWindowActive(Form1));
        window->present();
        window->list->setCurrentItem(window->list->topLevelItem(0));
        QTest::keyClick(window->list, Qt::Key_Delete);
        QCOMPARE(session->notebook().marks.size(), 4);
        QCOMPARE(window->list->topLevelItemCount(), 4);
        QTest::keyClick(window->list, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(session->notebook().marks.size(), 5);
        QCOMPARE(window->summary->text(), QStringLiteral("В тетради: 5 пометок (не сохранена)"));
        window->hide();
        fresh();
    }

    void openedByDrop()
    {
        const QString path = dir.filePath(QStringLiteral("брошенная.tarvel"));
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(
                Notebook::header().toUtf8()
                + u"\nпометка\tИн 3:16\tзакладка\t\t2026-12-01T10:00:00Z\t2026-12-01T10:00:00Z\tИбо так возлюбил Бог\t\n"_qs
                      .toUtf8());
        }
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(path)});
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(Form1, &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(Form1, &drop);
        QTRY_COMPARE(session->filePath(), QFileInfo(path).absoluteFilePath());
        QCOMPARE(session->notebook().marks.size(), 1);
        fresh();
    }

    // The look and the reading font: written with the notebook, at once when changed, and
    // brought back when it is opened. Values this program cannot use are not applied and
    // stay in the file as they were, until the reader chooses anew.
    void lookAndFontKeptInTheNotebook()
    {
        fresh();
        LookSwitcher *looks = windows->looks.get();
        RichView *r = Form1->r;
        QString face;
        for (const QString &candidate : {u"DejaVu Serif"_qs, u"DejaVu Sans"_qs, u"Liberation Serif"_qs})
            if (ReadingFontDialog::hasCyrillic(candidate)) {
                face = candidate;
                break;
            }
        QVERIFY(!face.isEmpty());
        const auto kept = [this](const QString &key) {
            return Notebook::parse(readFile(savePath)).notebook.setting(key);
        };
        looks->setLook(Look::Sepia);
        r->setReadingFont(face, 14);
        savePath = dir.filePath(QStringLiteral("вид.tarvel"));
        QVERIFY(session->save());
        QCOMPARE(kept(u"вид"_qs), u"сепия"_qs);
        QCOMPARE(kept(u"шрифт"_qs), face);
        QCOMPARE(kept(u"размер шрифта"_qs), u"14"_qs);
        looks->setLook(Look::Dark);
        QCOMPARE(kept(u"вид"_qs), u"тёмное"_qs);
        r->setReadingFont(QString(), 0);
        QCOMPARE(kept(u"шрифт"_qs), QString(u""_qs));
        QCOMPARE(kept(u"размер шрифта"_qs), QString(u""_qs));
        r->setReadingFont(face, 16.5);
        QCOMPARE(kept(u"размер шрифта"_qs), u"16.5"_qs);

        // Another notebook and another look; this one opened again brings its own back.
        session->newNotebook();
        looks->setLook(Look::Light);
        r->setReadingFont(QString(), 0);
        QVERIFY(session->open(savePath));
        QCOMPARE(looks->look(), Look::Dark);
        QCOMPARE(r->readingFamily(), face);
        QCOMPARE(r->readingPointSize(), 16.5);

        // Values of no use here: the notebook opens as usual (no message, not read-only),
        // the look and the font stay, and the file keeps the values.
        const QByteArray odd = u"параметр\tвид=радужное\nпараметр\tшрифт=Нет Такого Шрифта\n"
                               "параметр\tразмер шрифта=300\n"_qs.toUtf8();
        savePath = dir.filePath(QStringLiteral("чудная.tarvel"));
        {
            QFile file(savePath);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(Notebook::header().toUtf8() + "\n" + odd);
        }
        QVERIFY(session->open(savePath));
        QVERIFY(!session->isReadOnly());
        QCOMPARE(looks->look(), Look::Dark);
        QCOMPARE(r->readingFamily(), face);
        QCOMPARE(r->readingPointSize(), 16.5);
        Form1->r->setSelStart(verse(john, 3, 16).start);
        key(Qt::Key_D);
        QCOMPARE(Notebook::parse(readFile(savePath)).notebook.marks.size(), 1);
        QVERIFY(readFile(savePath).contains(odd));
        looks->setLook(Look::Sepia);
        QCOMPARE(kept(u"вид"_qs), u"сепия"_qs);
        QCOMPARE(kept(u"шрифт"_qs), u"Нет Такого Шрифта"_qs);
        // Sizes as a hand may write them; a blank name is the books' own face.
        {
            QFile file(savePath);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(Notebook::header().toUtf8()
                       + u"\nпараметр\tвид=Тёмное\nпараметр\tшрифт=\n"
                         "параметр\tразмер шрифта=13,5\n"_qs.toUtf8());
        }
        QVERIFY(session->open(savePath));
        QCOMPARE(looks->look(), Look::Dark);
        QCOMPARE(r->readingFamily(), QString());
        QCOMPARE(r->readingPointSize(), 13.5);

        looks->setLook(Look::System);
        r->setReadingFont(QString(), 0);
        fresh();
    }

    void oneArgument()
    {
        QString path, error;
        QVERIFY(readArguments({u"tarvel"_qs}, path, error));
        QVERIFY(path.isEmpty());
        QVERIFY(readArguments({u"tarvel"_qs, u"моя.tarvel"_qs}, path, error));
        QCOMPARE(path, QStringLiteral("моя.tarvel"));
        QVERIFY(!readArguments({u"tarvel"_qs, u"--help"_qs}, path, error));
        QCOMPARE(error, QStringLiteral("Неизвестный параметр «--help».\nТарвель принимает один аргумент, файл тетради: "
                                       "tarvel ФАЙЛ.tarvel"));
        QVERIFY(!readArguments({u"tarvel"_qs, u"a.tarvel"_qs, u"b.tarvel"_qs}, path, error));
        QVERIFY(error.startsWith(QStringLiteral("Аргументов 2, а нужен один.")));
    }

    // In two columns the marks are on the Synodal verses, made from either column (a caret
    // or words in the second column stand for their verses whole), and drawn in both: a
    // sign before each column's verse number, a colour of whole verses in both cells, words
    // coloured in the Synodal column alone; those past the first chapters once they are made.
    void marksFromEitherColumn()
    {
        fresh();
        RichView *r = Form1->r;
        const VerseSpan v16 = verse(john, 3, 16), v17 = verse(john, 3, 17), last = verse(john, 21, 25);
        // A bookmark at the book's end, made with one column.
        Form1->OpenPlace(john, last.start, last.start);
        key(Qt::Key_D);
        Form1->OpenPlace(1, 0, 0);
        Form1->N5Click(Form1->N5);
        Form1->OpenPlace(john, 0, 0);
        const ParallelLayout *layout = r->parallelLayout();
        QVERIFY(layout);
        const bool madeInParts = !layout->isComplete();
        if (madeInParts)
            QVERIFY(r->markSigns().isEmpty());
        QTRY_VERIFY(layout->isComplete());
        QTRY_VERIFY(!r->markSigns().isEmpty());
        const VerseMap &map = VerseMap::forBook(john);
        const auto cellOf = [&](const VerseSpan &v) { return layout->slavonicCellOf(map.find(v.chapter, v.verse)); };
        const auto signsAt = [r] {
            QList<int> at;
            for (const RichView::MarkSign &sign : r->markSigns())
                at << sign.position;
            return at;
        };
        QCOMPARE(signsAt(), (QList<int>{layout->toParallel(last.start), cellOf(last).first}));
        fresh();

        // The caret in the second column: its verse, signed in both columns.
        const auto [cell16, cell16End] = cellOf(v16);
        const auto [cell17, cell17End] = cellOf(v17);
        QVERIFY(cell16 > layout->toParallel(v16.end) && cell17 > cell16End);
        select(cell16 + 5, cell16 + 5);
        key(Qt::Key_D);
        QCOMPARE(session->notebook().marks.size(), 1);
        Mark mark = session->notebook().marks[0];
        QCOMPARE(std::tuple(mark.kind, mark.chapterFrom, mark.verseFrom, mark.chapterTo, mark.verseTo),
                 std::tuple(MarkKind::Bookmark, 3, 16, 3, 16));
        QCOMPARE(signsAt(), (QList<int>{layout->toParallel(v16.start), cell16}));
        QVERIFY(!r->markSignRect(0).isEmpty() && !r->markSignRect(1).isEmpty());
        QVERIFY(r->markSignRect(1).left() > r->markSignRect(0).right());
        key(Qt::Key_D);
        QVERIFY(session->notebook().marks.isEmpty());
        QVERIFY(r->markSigns().isEmpty());

        // Words in the second column: their verse whole, in both columns.
        select(cell16 + 4, cell16 + 12);
        key(Qt::Key_1);
        mark = session->notebook().marks.value(0);
        QVERIFY(mark.wholeVerses());
        QCOMPARE(std::tuple(mark.chapterFrom, mark.verseFrom, mark.chapterTo, mark.verseTo), std::tuple(3, 16, 3, 16));
        QCOMPARE(backgrounds(),
                 (QList<std::pair<int, int>>{{layout->toParallel(v16.start), layout->toParallel(v16.end)},
                                             {cell16, cell16End}}));
        // Words in the Synodal column: the same mark as with one column, drawn there alone.
        select(layout->toParallel(v17.start + 4), layout->toParallel(v17.start + 20));
        key(Qt::Key_2);
        mark = session->notebook().marks.value(1);
        QCOMPARE(std::tuple(mark.chapterFrom, mark.verseFrom, mark.offsetFrom, mark.offsetTo),
                 std::tuple(3, 17, 4, 20));
        QCOMPARE(backgrounds().size(), 3);
        QVERIFY(
            backgrounds().contains(std::pair(layout->toParallel(v17.start + 4), layout->toParallel(v17.start + 20))));
        // A note over rows of the second column: on their verses.
        QString asked;
        session->askNote = [&](const QString &where, QString &note) {
            asked = where;
            note = QStringLiteral("Во втором столбце");
            return true;
        };
        select(cell16 + 2, cell17 + 2);
        key(Qt::Key_M);
        QCOMPARE(asked, QStringLiteral("Ин 3:16–17"));
        QCOMPARE(signsAt(), (QList<int>{layout->toParallel(v16.start), cell16}));
        QCOMPARE(r->markSigns()[1].tip, QStringLiteral("Во втором столбце"));

        // One column again: the same marks, drawn as ever.
        Form1->N5Click(Form1->N5);
        QVERIFY(!r->parallelLayout());
        QCOMPARE(backgrounds(), (QList<std::pair<int, int>>{{v16.start, v16.end}, {v17.start + 4, v17.start + 20}}));
        QCOMPARE(signsAt(), QList<int>{v16.start});
    }

    void cleanupTestCase()
    {
        fresh();
        windows.reset();
    }
};

QTEST_MAIN(TestNotebookSession)
#include "tst_notebooksession.moc"
