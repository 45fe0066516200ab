// "Перейти к месту" among the program's real windows: Ctrl+L, a reference typed and Enter
// select exactly that verse near the top of the view, not under the search dialog; a
// reference that names no place is answered and nothing moves; copy with the reference;
// back and forward over jumps, tree openings and search hits.
#include "BookTexts.h"
#include "Catalogue.h"
#include "ContentsTree.h"
#include "FindDialog.h"
#include "Forms.h"
#include "GBEdit.h"
#include "GoToDialog.h"
#include "ReadingState.h"
#include "Reference.h"
#include "RichView.h"
#include "Startup.h"
#include "TForm1.h"
#include "VerseMap.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyleHints>
#include <QRegularExpression>
#include <QTest>
#include <QTextBlock>
#include <QTimer>

namespace {
// Counts the changes of a widget's pixels: after each of its paints it is grabbed, once
// control is back in the event loop, and compared with the grab before.
class PixelChanges : public QObject
{
public:
    explicit PixelChanges(QWidget *watched) : last(watched->grab().toImage()), widget(watched)
    {
        widget->installEventFilter(this);
    }
    ~PixelChanges() override { widget->removeEventFilter(this); }
    int count = 0;
    QImage last;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // A view held paints nothing, and its pixels on the screen stay as they were; a grab
        // then would show what the screen does not.
        if (event->type() == QEvent::Paint && !grabbing && !pending && widget->updatesEnabled()) {
            pending = true;
            QTimer::singleShot(0, this, [this] {
                pending = false;
                if (!widget->updatesEnabled())
                    return;
                grabbing = true;
                QImage now = widget->grab().toImage();
                grabbing = false;
                if (now != last)
                    ++count;
                last = std::move(now);
            });
        }
        return false;
    }

private:
    QWidget *widget;
    bool grabbing = false, pending = false;
};
}  // namespace

class TestGoToPlace : public QObject
{
    Q_OBJECT

    std::unique_ptr<TarvelWindows> windows;
    TGoToForm *place = nullptr;
    RichView *view = nullptr;

    void activateMainWindow()
    {
        Form1->activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), Form1);
        view->setFocus();
    }

    // Ctrl+L, the reference pasted into the edit line, Enter.
    void goTo(const QString &reference)
    {
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : Form1, Qt::Key_L,
                        Qt::ControlModifier);
        QVERIFY(place->isVisible());
        QTRY_COMPARE(QApplication::activeWindow(), place);
        QCOMPARE(QApplication::focusWidget(), place->E);
        place->E->setText(reference);
        QTest::keyClick(place->E, Qt::Key_Return);
        if (!place->isVisible())
            QTRY_COMPARE(QApplication::activeWindow(), Form1);
    }

    // The text of a verse in the view, as the map has it.
    static QString verseText(int book, int chapter, int verse)
    {
        const VerseMap &map = VerseMap::forBook(book);
        const VerseSpan &span = map.at(map.find(chapter, verse));
        return BookTexts::text(book).mid(span.start, span.end - span.start);
    }

    // Where the selection starts, in the view's coordinates.
    int selectionTop() const
    {
        QTextCursor at(view->document());
        at.setPosition(view->textCursor().selectionStart());
        return view->cursorRect(at).top();
    }

private slots:
    void initTestCase()
    {
        windows = createWindows();
        place = windows->placeForm.get();
        view = Form1->r;
        Form1->show();
        QVERIFY(QTest::qWaitForWindowExposed(Form1));
    }

    void cleanup()
    {
        place->hide();
        windows->form2->hide();
    }

    // Ctrl+L opens the small window with the last text selected; Enter selects exactly
    // the verse, from its number to the end of its text, near the top, focus in the view.
    void goingToAVerseSelectsIt()
    {
        activateMainWindow();
        goTo(u"Ин 3:16"_qs);
        QVERIFY(!place->isVisible());
        QCOMPARE(Form1->windowTitle(), u"Евангелие от Иоанна"_qs);
        QCOMPARE(ReadingState.CurrentCode.str(), u"Ioan"_qs);
        QCOMPARE(ReadingState.CurrentBook, 54);
        QCOMPARE(view->selText(), verseText(54, 3, 16));
        QVERIFY(view->selText().startsWith(u"16 "));
        QCOMPARE(QApplication::focusWidget(), view);
        const int line = view->fontMetrics().height();
        QVERIFY2(selectionTop() >= 0 && selectionTop() < 4 * line, qPrintable(QString::number(selectionTop())));

        // Ctrl+C copies the verse as it is.
        QApplication::clipboard()->clear();
        QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), verseText(54, 3, 16));

        // The window opens again with the last reference selected.
        QTest::keyClick(view, Qt::Key_L, Qt::ControlModifier);
        QTRY_COMPARE(QApplication::activeWindow(), place);
        QCOMPARE(place->windowTitle(), u"Перейти к месту"_qs);
        QCOMPARE(place->E->selectedText(), u"Ин 3:16"_qs);
        // Escape closes it, and nothing moves.
        QTest::keyClick(place->E, Qt::Key_Escape);
        QVERIFY(!place->isVisible());
        QCOMPARE(view->selText(), verseText(54, 3, 16));
    }

    // The line at the view's top edge after a jump is shown whole, at every size of the text.
    void topLineIsWhole_data()
    {
        QTest::addColumn<QString>("reference");
        QTest::addColumn<int>("zoomSteps");
        QTest::newRow("verse") << u"Ин 3:16"_qs << 0;
        QTest::newRow("verse, larger") << u"Ин 3:16"_qs << 3;
        QTest::newRow("verse, smaller") << u"Рим 8:28"_qs << -2;
        QTest::newRow("deep in a book just loaded") << u"Пс 118:105"_qs << 1;
        QTest::newRow("chapter") << u"Мф 5"_qs << 2;
    }
    void topLineIsWhole()
    {
        QFETCH(QString, reference);
        QFETCH(int, zoomSteps);
        activateMainWindow();
        view->resetZoom();
        for (int i = 0; i < std::abs(zoomSteps); ++i)
            zoomSteps > 0 ? view->zoomIn() : view->zoomOut();
        goTo(u"Быт 1:1"_qs);
        goTo(reference);
        const QRect top = view->cursorRect(view->cursorForPosition(QPoint(0, 0)));
        view->resetZoom();
        QVERIFY2(top.top() >= 0, qPrintable(QStringLiteral("the line at the top starts at %1").arg(top.top())));
    }

    // Zooming keeps the verse gone to where it was, near the top: not at the bottom edge.
    void zoomKeepsTheVerse()
    {
        activateMainWindow();
        view->resetZoom();
        goTo(u"Ин 3:16"_qs);
        const int before = selectionTop();
        for (const auto key : {Qt::Key_Plus, Qt::Key_Plus, Qt::Key_Minus, Qt::Key_Minus, Qt::Key_Minus}) {
            QTest::keyClick(view, key, Qt::ControlModifier);
            QTRY_VERIFY(!view->zoomPending());
            QVERIFY2(
                std::abs(selectionTop() - before) <= 2,
                qPrintable(
                    QStringLiteral("at %1 %: %2, was %3").arg(view->zoomPercent()).arg(selectionTop()).arg(before)));
        }
        view->resetZoom();
        QCOMPARE(view->selText(), verseText(54, 3, 16));
    }

    // A range is selected from its first number to the end of its last verse; a chapter puts
    // the caret at its heading; a psalm beyond 150 and the Prayer of Manasseh are found.
    void rangesChaptersAndBooks()
    {
        activateMainWindow();
        goTo(u"Быт 1:31–2:3"_qs);
        const VerseMap &genesis = VerseMap::forBook(1);
        QCOMPARE(view->selStart(), genesis.at(genesis.find(1, 31)).start);
        QCOMPARE(view->selStart() + view->selLength(), genesis.at(genesis.find(2, 3)).end);

        goTo(u"Пс 22"_qs);
        QCOMPARE(Form1->windowTitle(), u"Псалтырь"_qs);
        QCOMPARE(view->selLength(), 0);
        QCOMPARE(view->selStart(), VerseMap::forBook(22).chapterStart(22));
        QVERIFY(selectionTop() >= 0 && selectionTop() < 4 * view->fontMetrics().height());

        goTo(u"Пс 151:1"_qs);
        QCOMPARE(view->selText(), verseText(22, 151, 1));

        goTo(u"Мол Ман 1"_qs);
        QCOMPARE(Form1->windowTitle(), u"Вторая книга Паралипоменон"_qs);
        QCOMPARE(view->selText(), verseText(14, 37, 1));

        goTo(u"Иов"_qs);
        QCOMPARE(Form1->windowTitle(), u"Книга Иова"_qs);
        QCOMPARE(view->selStart(), 0);
        QCOMPARE(view->selLength(), 0);
    }

    // A place deep in a book just loaded is shown before the book above it is laid out; what
    // was left out comes back while the text stays still, or at once when the selection is
    // set from elsewhere.
    void theTextAboveComesBack()
    {
        const auto allShown = [this] {
            for (QTextBlock block = view->document()->begin(); block.isValid(); block = block.next())
                if (!block.isVisible())
                    return false;
            return true;
        };
        activateMainWindow();
        goTo(u"Ин 1:1"_qs);
        goTo(u"Пс 118:105"_qs);
        const int top = selectionTop();
        QTRY_VERIFY(!view->isRevealing());
        QVERIFY(allShown());
        QVERIFY2(qAbs(selectionTop() - top) <= 1,
                 qPrintable(QStringLiteral("%1, was %2").arg(selectionTop()).arg(top)));
        QCOMPARE(view->selText(), verseText(22, 118, 105));
        view->verticalScrollBar()->setValue(0);
        QVERIFY(view->cursorForPosition(QPoint(0, 0)).position() < 10);

        goTo(u"Ин 1:1"_qs);
        goTo(u"Пс 118:105"_qs);
        view->setSelStart(3);
        QVERIFY(!view->isRevealing());
        QVERIFY(allShown());

        // The text after the place is laid out too, at once where the place stands and
        // the rest in the view's own time: a chapter shown is shown with its verses.
        goTo(u"Ин 1:1"_qs);
        goTo(u"Пс 22"_qs);
        const QTextBlock heading = view->document()->findBlock(view->selStart());
        QVERIFY(heading.next().isValid());
        QVERIFY(heading.next().layout()->lineCount() > 0);
        QTRY_VERIFY(view->document()->lastBlock().layout()->lineCount() > 0);
        QVERIFY(view->cursorForPosition(QPoint(5, view->viewport()->height() - 5)).position()
                > heading.position() + 200);
    }

    // From another book, a place deep in a book, a chapter's heading and a place near the
    // start are each painted once: the text area changes once after Enter (not first at the book's start, not again
    // while the text above comes back), to the place as it stays.
    void aJumpPaintsItsPlaceOnce_data()
    {
        QTest::addColumn<QString>("reference");
        QTest::newRow("deep in the Psalter") << u"Пс 118:105"_qs;
        QTest::newRow("a chapter's heading") << u"Пс 77"_qs;
        QTest::newRow("near the start") << u"Быт 1:3"_qs;
    }

    void aJumpPaintsItsPlaceOnce()
    {
        QFETCH(QString, reference);
        const int flash = QGuiApplication::styleHints()->cursorFlashTime();
        QGuiApplication::styleHints()->setCursorFlashTime(0);  // only the program's changes
        activateMainWindow();
        goTo(u"Ин 3:16"_qs);
        QTRY_VERIFY(!view->isRevealing());
        QTest::keyClick(view, Qt::Key_L, Qt::ControlModifier);
        QTRY_COMPARE(QApplication::activeWindow(), place);
        place->E->setText(reference);
        QTest::qWait(50);
        PixelChanges changes(view->viewport());
        QTest::keyClick(place->E, Qt::Key_Return);
        QTRY_COMPARE(QApplication::activeWindow(), Form1);
        QTRY_VERIFY(!view->isRevealing());
        QTest::qWait(100);
        QGuiApplication::styleHints()->setCursorFlashTime(flash);
        QCOMPARE(changes.count, 1);
        QCOMPARE(changes.last, view->viewport()->grab().toImage());
    }

    // A reference that names no place is answered in the window, which stays; nothing moves.
    void errorsMoveNothing()
    {
        activateMainWindow();
        goTo(u"Ин 3:16"_qs);
        const QString before = view->selText();
        goTo(u"Ин 22"_qs);
        QVERIFY(place->isVisible());
        QVERIFY(place->M->isVisible());
        QCOMPARE(place->M->text(), u"В книге «Евангелие от Иоанна» 21 глава."_qs);
        QCOMPARE(place->E->selectedText(), u"Ин 22"_qs);
        QCOMPARE(view->selText(), before);
        // Typing again clears the answer.
        QTest::keyClick(place->E, Qt::Key_Backspace);
        QVERIFY(!place->M->isVisible());
        place->E->setText(u"Иоаг 3"_qs);
        QTest::keyClick(place->E, Qt::Key_Return);
        QVERIFY(place->M->text().startsWith(u"Нет книги «Иоаг». Похожие: Ин (Евангелие от Иоанна)"));
        QCOMPARE(view->selText(), before);
    }

    // The search dialog stays on top: the place goes below it, not under it.
    void notUnderTheSearchDialog()
    {
        activateMainWindow();
        QWidget *search = windows->form2.get();
        search->show();
        const QPoint viewTop = view->viewport()->mapToGlobal(QPoint(0, 0));
        search->move(viewTop + QPoint(10, 0));
        QTRY_COMPARE(search->frameGeometry().top(), viewTop.y());
        activateMainWindow();
        goTo(u"Пс 118:105"_qs);
        QCOMPARE(view->selText(), verseText(22, 118, 105));
        const int top = view->viewport()->mapToGlobal(QPoint(0, selectionTop())).y();
        QVERIFY2(top > search->frameGeometry().bottom(),
                 qPrintable(QStringLiteral("%1 <= %2").arg(top).arg(search->frameGeometry().bottom())));
    }

    // Opened over a main window that stands mostly off the screen, the window still comes
    // up whole on the screen.
    void staysOnTheScreen()
    {
        const QPoint designed = Form1->pos();
        const QRect area = Form1->screen()->availableGeometry();
        Form1->move(area.right() - 150, area.bottom() - 120);
        activateMainWindow();
        QTest::keyClick(view, Qt::Key_L, Qt::ControlModifier);
        // The window and its caption; the thin border of a frame may lie off the edge.
        QTRY_VERIFY2(area.contains(place->geometry()), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                                      .arg(place->geometry().x())
                                                                      .arg(place->geometry().y())
                                                                      .arg(place->geometry().width())
                                                                      .arg(place->geometry().height())));
        QTest::keyClick(place->E, Qt::Key_Escape);
        Form1->move(designed);
    }

    // Ctrl+Shift+C: the selected text, then its reference in the short form.
    void copyWithReference()
    {
        activateMainWindow();
        goTo(u"Ин 3:16"_qs);
        QApplication::clipboard()->clear();
        QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
        // The verse without its number.
        QCOMPARE(QApplication::clipboard()->text(), verseText(54, 3, 16).mid(3).trimmed() + u" (Ин 3:16)"_qs);
        QVERIFY(QApplication::clipboard()->text().startsWith(u"Ибо так возлюбил"));
        QVERIFY(QApplication::clipboard()->text().endsWith(u"жизнь вечную. (Ин 3:16)"));

        // A part of a verse counts for the verse; verses across chapters for the range.
        view->setSelStart(view->selStart() + 3);
        view->setSelLength(10);
        const QString part = view->selText();
        QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(QApplication::clipboard()->text(), part + u" (Ин 3:16)"_qs);

        // Several verses: numbers dropped, one blank between them, a line break between
        // chapters and never a blank before it.
        goTo(u"Быт 1:1-5"_qs);
        QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
        QString copied = QApplication::clipboard()->text();
        QVERIFY(copied.startsWith(u"В начале сотворил Бог небо и землю. Земля же"));
        QVERIFY(copied.endsWith(u"И был вечер, и было утро: день один. (Быт 1:1–5)"));
        QVERIFY(!copied.contains(u'\n'));
        goTo(u"Быт 1:31-2:3"_qs);
        QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
        copied = QApplication::clipboard()->text();
        QVERIFY(copied.endsWith(u" (Быт 1:31–2:3)"));
        QCOMPARE(copied.count(u'\n'), 1);
        QVERIFY2(copied.contains(u"день шестой.\nТак совершены"), qPrintable(copied));
        QVERIFY(!copied.contains(QChar::LineSeparator) && !copied.contains(u"  "));
        QVERIFY(!copied.contains(u" 2 ") && !copied.contains(u" 3 "));
    }

    // A chapter's first verse is shown with its heading (and a psalm's title) above it.
    void firstVerseShowsItsHeading_data()
    {
        QTest::addColumn<QString>("place");
        QTest::addColumn<int>("book");
        QTest::addColumn<int>("chapter");
        QTest::newRow("a Gospel's chapter") << u"Ин 3:1"_qs << 54 << 3;
        QTest::newRow("a psalm with its title") << u"Пс 50:1"_qs << 22 << 50;
        QTest::newRow("deep in a long book") << u"Ис 53:1"_qs << 28 << 53;
    }

    void firstVerseShowsItsHeading()
    {
        QFETCH(QString, place);
        QFETCH(int, book);
        QFETCH(int, chapter);
        activateMainWindow();
        goTo(u"Быт 1:1"_qs);
        goTo(place);
        const int heading = VerseMap::forBook(book).chapterStart(chapter);
        QTextCursor at(view->document());
        at.setPosition(heading);
        QTRY_VERIFY2(view->cursorRect(at).top() >= 0, qPrintable(QString::number(view->cursorRect(at).top())));
        QVERIFY(selectionTop() < view->viewport()->height());
    }

    // What Ctrl+Shift+C copies, for selections that end in a blank or a paragraph's end and
    // for none: the text without what trails it, then the reference.
    void copyWithReferenceTrims_data()
    {
        QTest::addColumn<QString>("place");
        QTest::addColumn<int>("extra");  // characters selected past the verse's end; -1: none selected
        QTest::addColumn<QString>("reference");
        QTest::newRow("the verse and the blank after it") << u"Ин 3:16"_qs << 1 << u"Ин 3:16"_qs;
        QTest::newRow("the last verse and its paragraph's end") << u"Ин 3:36"_qs << 1 << u"Ин 3:36"_qs;
        QTest::newRow("nothing selected: the verse at the caret") << u"Ин 3:16"_qs << -1 << u"Ин 3:16"_qs;
    }

    void copyWithReferenceTrims()
    {
        QFETCH(QString, place);
        QFETCH(int, extra);
        QFETCH(QString, reference);
        activateMainWindow();
        goTo(place);
        const QString verse = view->selText();
        QVERIFY(!verse.isEmpty());
        if (extra < 0) {
            view->setSelStart(view->selStart() + 5);
        } else {
            view->setSelLength(view->selLength() + extra);
            QVERIFY(view->selText().back().isSpace() || view->selText().back() == QChar::ParagraphSeparator);
        }
        QApplication::clipboard()->clear();
        QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
        // The verse's own text, without its number.
        const QString text = QString(verse).remove(QRegularExpression(u"^\\d+\\s*"_qs));
        QCOMPARE(QApplication::clipboard()->text(), text + u" ("_qs + reference + u')');
    }

    // The history's rules: a jump after going back drops what was ahead; a full history
    // forgets its oldest places, never the newest.
    void historyKeepsTheNewest()
    {
        activateMainWindow();
        goTo(u"Ин 1:1"_qs);
        goTo(u"Ин 1:2"_qs);
        QTest::keyClick(view, Qt::Key_Left, Qt::AltModifier);
        QCOMPARE(view->selText(), verseText(54, 1, 1));
        goTo(u"Ин 1:3"_qs);
        QTest::keyClick(view, Qt::Key_Right, Qt::AltModifier);
        QCOMPARE(view->selText(), verseText(54, 1, 3));

        // Far more jumps than the history holds, one verse after another of John.
        const VerseMap &john = VerseMap::forBook(54);
        const int jumps = 130;
        for (int i = 0; i < jumps; ++i) {
            const VerseSpan v = john.at(i);
            view->setSelStart(v.start);
            view->setSelLength(v.end - v.start);
            goTo(u"Ин %1:%2"_qs.arg(john.at(i + 1).chapter).arg(john.at(i + 1).verse));
        }
        QTest::keyClick(view, Qt::Key_Left, Qt::AltModifier);
        QCOMPARE(view->selStart(), john.at(jumps - 1).start);
        int back = 1;
        for (int previous = -1; previous != view->selStart(); ++back) {
            previous = view->selStart();
            QTest::keyClick(view, Qt::Key_Left, Qt::AltModifier);
        }
        // As many steps back as the history holds, and the oldest places are the ones gone.
        QVERIFY2(back > 50 && back < jumps, qPrintable(QString::number(back)));
        QVERIFY(view->selStart() > john.at(0).start);
    }

    // Alt+Left and Alt+Right, and the mouse's back and forward buttons, over jumps, tree
    // openings and search hits.
    void backAndForward()
    {
        activateMainWindow();
        goTo(u"Ин 3:16"_qs);
        goTo(u"Быт 1:1"_qs);
        const QString genesis = view->selText();
        QTest::keyClick(view, Qt::Key_Left, Qt::AltModifier);
        QCOMPARE(Form1->windowTitle(), u"Евангелие от Иоанна"_qs);
        QCOMPARE(view->selText(), verseText(54, 3, 16));
        QTest::keyClick(view, Qt::Key_Right, Qt::AltModifier);
        QCOMPARE(view->selText(), genesis);
        QTest::mouseClick(view->viewport(), Qt::BackButton, {}, QPoint(20, 20));
        QCOMPARE(view->selText(), verseText(54, 3, 16));
        QTest::mouseClick(view->viewport(), Qt::ForwardButton, {}, QPoint(20, 20));
        QCOMPARE(view->selText(), genesis);
        // Nothing further forward: it stays.
        QTest::keyClick(view, Qt::Key_Right, Qt::AltModifier);
        QCOMPARE(view->selText(), genesis);

        // An opening from the tree, and back to the verse before it, scrolled as it was.
        const int scrolled = view->verticalScrollBar()->value();
        const auto nodes = Form1->T->findItems(BookTitles[61 - 1], Qt::MatchExactly | Qt::MatchRecursive);
        Form1->T->setCurrentItem(nodes.first());
        QTest::keyClick(Form1->T, Qt::Key_Return);
        QCOMPARE(Form1->windowTitle(), BookTitles[61 - 1]);
        QTest::keyClick(view, Qt::Key_Left, Qt::AltModifier);
        QCOMPARE(view->selText(), genesis);
        QCOMPARE(view->verticalScrollBar()->value(), scrolled);

        // A search hit: back goes to where the reader was before "Найти".
        goTo(u"Ин 3:16"_qs);
        view->setSelStart(view->selStart());
        const int caret = view->selStart();
        QTest::keyClick(view, Qt::Key_F, Qt::ControlModifier);
        TForm2 *search = windows->form2.get();
        search->E->setText(u"мир"_qs);
        search->B1->click();
        QVERIFY(view->selStart() > caret);
        QCOMPARE(view->selText(), u"мир"_qs);
        search->hide();
        activateMainWindow();
        QTest::keyClick(view, Qt::Key_Left, Qt::AltModifier);
        QCOMPARE(view->selStart(), caret);
        QCOMPARE(view->selLength(), 0);
        QTest::keyClick(view, Qt::Key_Left, Qt::AltModifier);
        QCOMPARE(view->selText(), genesis);
    }

    // The contents tree's current node is the book shown after every move: a jump, back and
    // forward, a search hit; Enter in the tree then opens that book, not the one before.
    void theTreeFollowsTheBookShown()
    {
        const auto currentNode = [] { return Form1->T->currentItem() ? Form1->T->currentItem()->text(0) : QString(); };
        activateMainWindow();
        const auto nodes = Form1->T->findItems(BookTitles[0], Qt::MatchExactly | Qt::MatchRecursive);
        Form1->T->setCurrentItem(nodes.first());
        QTest::keyClick(Form1->T, Qt::Key_Return);
        QCOMPARE(Form1->ShownBook(), 1);
        goTo(u"Ин 3:16"_qs);
        QCOMPARE(currentNode(), BookTitles[54 - 1]);
        QVERIFY(!Form1->T->currentItem()->parent() || Form1->T->currentItem()->parent()->isExpanded());
        Form1->T->setFocus();
        QTest::keyClick(Form1->T, Qt::Key_Return);
        QCOMPARE(Form1->ShownBook(), 54);
        QCOMPARE(Form1->windowTitle(), BookTitles[54 - 1]);

        goTo(u"Пс 22"_qs);
        QCOMPARE(currentNode(), BookTitles[22 - 1]);
        QTest::keyClick(view, Qt::Key_Left, Qt::AltModifier);
        QCOMPARE(Form1->ShownBook(), 54);
        QCOMPARE(currentNode(), BookTitles[54 - 1]);
        QTest::keyClick(view, Qt::Key_Right, Qt::AltModifier);
        QCOMPARE(currentNode(), BookTitles[22 - 1]);

        // A group node opened from the tree stays current: it reloads the book shown.
        const auto group = Form1->T->findItems(u"Ветхий Завет"_qs, Qt::MatchExactly);
        Form1->T->setCurrentItem(group.first());
        QTest::keyClick(Form1->T, Qt::Key_Return);
        QCOMPARE(Form1->ShownBook(), 22);
        QCOMPARE(currentNode(), u"Ветхий Завет"_qs);
    }
};

QTEST_MAIN(TestGoToPlace)
#include "tst_gotoplace.moc"
