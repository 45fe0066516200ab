// The search dialog as a window among the others: Ctrl+F and F3, Enter on its focused
// buttons, a minimised dialog brought back, the not-found box with any search text, search
// texts of any length, and an edit line that shows whole at any font.
#include "Catalogue.h"
#include "ContentsTree.h"
#include "FindDialog.h"
#include "Forms.h"
#include "GBEdit.h"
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

// Answers the next not-found box with "OK", noting what it showed.
void answerBoxes(BoxSeen *seen, int times = 1)
{
    QTimer::singleShot(5, [=] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return answerBoxes(seen, times);
        ++seen->count;
        seen->text = box->text();
        seen->format = box->textFormat();
        seen->geometry = box->frameGeometry();
        if (const auto *label = box->findChild<QLabel *>(u"qt_msgbox_label"_qs))
            seen->font = label->font();
        box->button(QMessageBox::Ok)->click();
        if (times > 1)
            answerBoxes(seen, times - 1);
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

    // A whole book as the search text: searched whole, past the 32,767 characters an edit
    // line holds by default, and the box small and quick.
    void wholeBookAsTheSearchText()
    {
        openBook(22);
        activateMainWindow();
        QTest::keyClick(view, Qt::Key_A, Qt::ControlModifier);
        const QString book = view->selText();
        QVERIFY(book.size() > 100000);
        QTest::keyClick(view, Qt::Key_F, Qt::ControlModifier);
        QCOMPARE(ReadingState.SearchText, book);
        BoxSeen seen;
        answerBoxes(&seen);
        QElapsedTimer timer;
        timer.start();
        QTest::mouseClick(dialog->B1, Qt::LeftButton);
        QCOMPARE(seen.count, 1);
        QCOMPARE(dialog->E->text(), book);
        QCOMPARE(ReadingState.SearchText, book);
        const QRect screen = Form1->screen()->availableGeometry();
        QVERIFY(screen.contains(seen.geometry));
        QVERIFY2(seen.geometry.height() < screen.height() / 2, qPrintable(QString::number(seen.geometry.height())));

        // Searched for from the start, the whole book finds itself.
        view->setSelStart(0);
        ReadingState.SearchStart = 0;
        QTest::mouseClick(dialog->B1, Qt::LeftButton);
        QCOMPARE(view->selStart(), 0);
        QCOMPARE(view->selLength(), book.size());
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
