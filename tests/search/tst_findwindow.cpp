// The search dialog as a window among the others: Ctrl+F and F3, Enter on its focused
// buttons, a minimised dialog brought back, the not-found box with any search text, search
// texts as long as the box keeps, and an edit line that shows whole at any font.
#include "Catalogue.h"
#include "ContentsTree.h"
#include "FindDialog.h"
#include "Forms.h"
#include "GBEdit.h"
#include "ModalBoxes.h"
#include "ReadingState.h"
#include "RichView.h"
#include "Startup.h"
#include "TForm1.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QTest>
#include <QTimer>

namespace {
const QString Nowhere = u"щъщыъы"_qs;

struct BoxSeen
{
    int count = 0;
    QString text;
    Qt::TextFormat format = Qt::AutoText;
    QRect geometry;
    QFont font;  // the message's
};

// Answers the next `times` not-found boxes with "OK", noting what they showed; any other
// modal box fails the test at once.
void answerBoxes(BoxSeen *seen, int times = 1)
{
    for (int i = 0; i < times; ++i)
        ModalBoxes::expect([seen](QWidget *opened) {
            auto *box = qobject_cast<QMessageBox *>(opened);
            if (!box)
                return;
            ++seen->count;
            seen->text = box->text();
            seen->format = box->textFormat();
            seen->geometry = box->frameGeometry();
            if (const auto *label = box->findChild<QLabel *>(u"qt_msgbox_label"_qs))
                seen->font = label->font();
            box->button(QMessageBox::Ok)->click();
        });
}
} // namespace

class TestFindWindow : public QObject
{
    Q_OBJECT

    std::unique_ptr<TarvelWindows> windows;
    TForm2 *dialog = nullptr;
    RichView *view = nullptr;

    void openBook(int book)
    {
        const auto nodes = Form1->T->findItems(BookTitles[book - 1], Qt::MatchExactly | Qt::MatchRecursive);
        QVERIFY(!nodes.isEmpty());
        Form1->T->setCurrentItem(nodes.first());
        QTest::keyClick(Form1->T, Qt::Key_Return);
        QCOMPARE(ReadingState.CurrentCode.str(), QString::fromLatin1(BookCodes[book - 1]));
    }

    void activateMainWindow()
    {
        Form1->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(Form1));
        view->setFocus();
    }

private slots:
    void initTestCase()
    {
        ModalBoxes::guard();
        windows = createWindows();
        dialog = windows->form2.get();
        view = Form1->r;
        Form1->show();
        QVERIFY(QTest::qWaitForWindowExposed(Form1));
    }

    void cleanup()
    {
        dialog->hide();
        dialog->CB1->setChecked(false);
        dialog->CB2->setChecked(false);
        dialog->CB3->setChecked(false);
    }

    // Ctrl+F is "Найти текст" after a press at the caret: the start and the selected text
    // recorded, the dialog shown and cleared.
    void ctrlFOpensTheDialogAtTheCaret()
    {
        openBook(61);
        activateMainWindow();
        view->setSelStart(40);
        view->setSelLength(6);
        const QString selected = view->selText();
        ReadingState.SearchStopped = true;
        QTest::keyClick(view, Qt::Key_F, Qt::ControlModifier);
        QVERIFY(dialog->isVisible());
        QCOMPARE(ReadingState.SearchStart, 40);
        QCOMPARE(ReadingState.SearchText, selected);
        QCOMPARE(ReadingState.CurrentBook, 61);
        QVERIFY(!ReadingState.SearchStopped);
        QCOMPARE(dialog->E->text(), QString());

        // Typed characters still do nothing in the view.
        activateMainWindow();
        const QString text = view->document()->toRawText();
        QTest::keyClicks(view, u"f3+"_qs);
        QCOMPARE(view->document()->toRawText(), text);
    }

    // F3 presses "Найти" while the dialog is shown, in the dialog or in the main window,
    // and does nothing while it is hidden.
    void f3FindsAgain()
    {
        openBook(61);
        activateMainWindow();
        QTest::keyClick(view, Qt::Key_F, Qt::ControlModifier);
        dialog->E->setText(u"и"_qs);
        QTest::keyClick(dialog->E->editLine(), Qt::Key_F3);
        const int first = view->selStart();
        QCOMPARE(view->selLength(), 1);
        QCOMPARE(dialog->B1->text(), u"Найти далее"_qs);
        activateMainWindow();
        QTest::keyClick(view, Qt::Key_F3);
        QVERIFY(view->selStart() > first);
        const int second = view->selStart();
        QTest::keyClick(Form1->T, Qt::Key_F3);
        QVERIFY(view->selStart() > second);

        dialog->hide();
        const int third = view->selStart();
        QTest::keyClick(view, Qt::Key_F3);
        QCOMPARE(view->selStart(), third);
        QVERIFY(!dialog->isVisible());
    }

    // F3 and "Найти" pressed again and again while a whole-Bible search pauses, or while
    // its not-found box is open, do nothing: one search, one box, and presses work again
    // once it has ended.
    void pressesWhileASearchRunsDoNothing()
    {
        openBook(70);
        activateMainWindow();
        QTest::keyClick(view, Qt::Key_F, Qt::ControlModifier);
        dialog->CB2->setChecked(true);
        dialog->E->setText(Nowhere);
        int presses = 0;
        const auto watch = connect(Form1, &QWidget::windowTitleChanged, [&](const QString &caption) {
            if (caption != BookTitles[71] || presses)  // book 72 reached
                return;
            QTimer::singleShot(0, dialog, [&] {
                QVERIFY(dialog->isSearching());
                activateMainWindow();
                for (int i = 0; i < 5; ++i, ++presses)
                    QTest::keyClick(view, Qt::Key_F3);
                dialog->activateWindow();
                QVERIFY(QTest::qWaitForWindowActive(dialog));
                for (int i = 0; i < 5; ++i, ++presses) {
                    QTest::keyClick(dialog->E->editLine(), Qt::Key_F3);
                    QTest::mouseClick(dialog->B1, Qt::LeftButton);
                }
            });
        });
        int boxes = 0;
        bool searchingWhileAsked = false;
        ModalBoxes::expect([&](QWidget *box) {
            ++boxes;
            searchingWhileAsked = dialog->isSearching();
            dialog->B1->click();
            static_cast<QMessageBox *>(box)->button(QMessageBox::Ok)->click();
        });
        QTest::mouseClick(dialog->B1, Qt::LeftButton);
        disconnect(watch);
        QCOMPARE(presses, 10);
        QCOMPARE(boxes, 1);  // a second box would have failed the test as unexpected
        QVERIFY(searchingWhileAsked);
        QVERIFY(!dialog->isSearching());
        QCOMPARE(ReadingState.CurrentBook, 78);

        BoxSeen seen;
        answerBoxes(&seen);
        activateMainWindow();
        QTest::keyClick(view, Qt::Key_F3);
        QCOMPARE(seen.count, 1);
        QCOMPARE(ReadingState.CurrentBook, 79);
    }

    // Keys typed in the edit box leave the next key, wherever it is pressed, to its widget:
    // the character 0 the box queues after each key is never taken for the start of a
    // shortcut of the dialog (F3 is one), which would swallow the next key, here an Enter in
    // the tree.
    void keysInTheBoxLoseNoLaterKey()
    {
        Form1->N1Click(Form1->N1);
        QVERIFY(QTest::qWaitForWindowActive(dialog));
        for (const Qt::Key key : {Qt::Key_A, Qt::Key_Return, Qt::Key_Escape}) {
            QTest::keyClick(dialog->E->editLine(), key);
            QCoreApplication::processEvents();
            openBook(key == Qt::Key_A ? 8 : key == Qt::Key_Return ? 9 : 10);
        }
    }

    // As on the platform of the design: Enter on a focused button presses it; in the
    // edit box it still presses nothing.
    void enterPressesTheFocusedButton()
    {
        openBook(61);
        Form1->N1Click(Form1->N1);
        dialog->E->setText(u"и"_qs);
        dialog->B1->setFocus();
        QTest::keyClick(dialog->B1, Qt::Key_Return);
        QCOMPARE(view->selLength(), 1);
        const int first = view->selStart();
        dialog->B1->setFocus();
        QTest::keyClick(dialog->B1, Qt::Key_Enter, Qt::KeypadModifier);
        QVERIFY(view->selStart() > first);
        const int second = view->selStart();
        QTest::keyClick(dialog->E->editLine(), Qt::Key_Return);
        QCOMPARE(view->selStart(), second);

        dialog->B2->setFocus();
        QTest::keyClick(dialog->B2, Qt::Key_Return);
        QVERIFY(!dialog->isVisible());
        QVERIFY(ReadingState.SearchStopped);
    }

    void minimisedDialogComesBack()
    {
        Form1->N1Click(Form1->N1);
        dialog->setWindowState(Qt::WindowMinimized);
        QVERIFY(dialog->isMinimized());
        Form1->N1Click(Form1->N1);
        QVERIFY(!dialog->isMinimized());
        QVERIFY(dialog->isVisible());
        QVERIFY(!(dialog->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    }

    // The box shows the search text as it is, on one line and cut short to fit the
    // screen with its buttons; the search uses all of it.
    void notFoundBoxShowsAnyTextPlainAndFitting_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");  // what the box shows between the quotation marks; empty: shortened
        QTest::newRow("markup") << u"<b>щъщ</b>"_qs << u"<b>щъщ</b>"_qs;
        QTest::newRow("long, unbroken") << QString(3000, u'ъ') << QString();
        QTest::newRow("lines") << (Nowhere + u"\u2029второй\nтретий"_qs) << (Nowhere + u" второй третий"_qs);
    }
    void notFoundBoxShowsAnyTextPlainAndFitting()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        const QFont applicationFont = QApplication::font();
        QApplication::setFont(QFont(u"DejaVu Serif"_qs, 12));
        const auto restoreFont = qScopeGuard([&] { QApplication::setFont(applicationFont); });
        openBook(61);
        Form1->N1Click(Form1->N1);
        dialog->E->setText(text);
        BoxSeen seen;
        answerBoxes(&seen);
        QTest::mouseClick(dialog->B1, Qt::LeftButton);
        QCOMPARE(seen.count, 1);
        QCOMPARE(seen.format, Qt::PlainText);
        QCOMPARE(ReadingState.SearchText, text);  // searched for whole
        QVERIFY(seen.text.startsWith(u"Текст \""_qs));
        QVERIFY(seen.text.endsWith(u"\" не найден. Продолжить диалог?"_qs));
        const QString between = seen.text.mid(7, seen.text.size() - 7 - 31);
        if (!shown.isEmpty()) {
            QCOMPARE(between, shown);
        } else {
            QVERIFY(between.endsWith(QChar(0x2026)));
            QVERIFY(text.startsWith(between.chopped(1)));
        }
        QVERIFY(Form1->screen()->availableGeometry().contains(seen.geometry));
        // In the dialog's font, not the application's.
        QCOMPARE(QFontInfo(seen.font).family(), QFontInfo(dialog->font()).family());
        QCOMPARE(QFontInfo(seen.font).pointSizeF(), QFontInfo(dialog->font()).pointSizeF());
    }

    // A whole book as the search text: the box keeps its first 32,767 characters, so
    // that typing there stays quick (it says so, as the box's tests show); that start is what is searched for.
    void wholeBookAsTheSearchText()
    {
        openBook(22);
        activateMainWindow();
        QTest::keyClick(view, Qt::Key_A, Qt::ControlModifier);
        const QString book = view->selText();
        QVERIFY(book.size() > 100000);
        QTest::keyClick(view, Qt::Key_F, Qt::ControlModifier);
        QCOMPARE(ReadingState.SearchText, book);
        const QString kept = book.left(32767);
        BoxSeen seen;
        answerBoxes(&seen);
        QTest::mouseClick(dialog->B1, Qt::LeftButton);
        QCOMPARE(seen.count, 1);  // after the end of the selection, the start is not found again
        QCOMPARE(dialog->E->text(), kept);
        QCOMPARE(ReadingState.SearchText, kept);
        const QRect screen = Form1->screen()->availableGeometry();
        QVERIFY(screen.contains(seen.geometry));
        QVERIFY2(seen.geometry.height() < screen.height() / 2, qPrintable(QString::number(seen.geometry.height())));

        // Searched for from the start, it finds the book's start.
        view->setSelStart(0);
        ReadingState.SearchStart = 0;
        QTest::mouseClick(dialog->B1, Qt::LeftButton);
        QCOMPARE(view->selStart(), 0);
        QCOMPARE(view->selLength(), kept.size());
    }

    // Every caption shows whole in its control, in a dialog made while the application's
    // font is larger than the dialog's own. CTest runs this again at scale factors 1.5
    // and 2, with fonts at 120 dpi, and on an X server.
    void captionsFitTheirControls()
    {
        const QFont applicationFont = QApplication::font();
        QApplication::setFont(QFont(u"DejaVu Sans"_qs, 14));
        const auto restoreFont = qScopeGuard([&] { QApplication::setFont(applicationFont); });
        TForm2 fresh;
        fresh.show();
        QVERIFY(QTest::qWaitForWindowExposed(&fresh));
        const auto fits = [](QWidget *control, int needed, const QString &caption) {
            const QString what = u"\"%1\" needs %2 x %3, has %4 x %5"_qs.arg(caption)
                                     .arg(needed)
                                     .arg(control->fontMetrics().height())
                                     .arg(control->width())
                                     .arg(control->height());
            QVERIFY2(needed <= control->width() && control->fontMetrics().height() <= control->height(),
                     qPrintable(what));
        };
        for (QCheckBox *box : {fresh.CB1, fresh.CB2, fresh.CB3}) {
            fits(box, box->sizeHint().width(), box->text());
            if (QTest::currentTestFailed())
                return;
        }
        for (const QString &caption : {u"Найти"_qs, u"Найти далее"_qs}) {
            fresh.B1->setText(caption);
            fits(fresh.B1, fresh.B1->fontMetrics().horizontalAdvance(caption) + 8, caption);
        }
        fits(fresh.B2, fresh.B2->fontMetrics().horizontalAdvance(fresh.B2->text()) + 8, fresh.B2->text());
        const int titleWidth = fresh.E->fontMetrics().horizontalAdvance(fresh.E->title());
        QVERIFY(titleWidth + 16 <= fresh.E->width());
        // Side by side, none covering another (the design's rows share a line of pixels), all
        // inside the dialog.
        const QList<QWidget *> controls = {fresh.B1, fresh.B2, fresh.E, fresh.CB1, fresh.CB2, fresh.CB3};
        for (QWidget *a : controls) {
            QVERIFY2(fresh.rect().contains(a->geometry()), qPrintable(a->objectName()));
            for (QWidget *b : controls) {
                const QRect common = a->geometry().intersected(b->geometry());
                QVERIFY2(a == b || common.height() <= 1,
                         qPrintable(a->objectName() + u" covers "_qs + b->objectName()));
            }
        }
    }

    // The designed 42 where the font allows; a larger font makes the box higher, never
    // cuts the edit line, and the dialog makes room for it.
    void editLineShowsWholeAtAnyFont_data()
    {
        QTest::addColumn<int>("points");
        QTest::newRow("design") << 8;
        QTest::newRow("large") << 20;
        QTest::newRow("very large") << 36;
    }
    void editLineShowsWholeAtAnyFont()
    {
        QFETCH(int, points);
        TGBEdit box;
        QFont font(u"MS Sans Serif"_qs);
        font.setPointSize(points);
        box.setFont(font);
        box.resize(253, 42);
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        QLineEdit *line = box.editLine();
        QCOMPARE(line->height(), line->sizeHint().height());
        QVERIFY(line->geometry().bottom() < box.height() - 1);
        if (points == 8)
            QCOMPARE(box.height(), 42);
        else
            QVERIFY(box.height() > 42);
        QCOMPARE(line->pos(), QPoint(5, 13));
        QCOMPARE(line->width(), 243);
    }
};

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    TestFindWindow test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_findwindow.moc"
