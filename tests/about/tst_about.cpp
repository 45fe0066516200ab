// The About dialog: its design and text, the whole-text selection on show and on a click
// in the text, closing, modality, and the state it keeps between showings.
#include "About.h"
#include "Forms.h"
#include "LabelFlash.h"
#include "ModalBoxes.h"
#include "TForm1.h"

#include <QAccessible>
#include <QClipboard>
#include <QEnterEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>
#include <QTextBlock>

namespace {
// Tests the About dialog TForm3 against its designed geometry, text and behaviour: links,
// selection, copying, closing and modality. Each test builds a dialog of its own and drives it
// through the small helpers below, which send events to a control or read its state. Code that
// must run while a modal box is up is handed to ModalBoxes::expect first, because the call that
// shows the box returns only after it has closed. AboutLines is the expected text, one entry for
// each paragraph of the memo; a comma lost between two entries would join them and lower the count
// that memoHoldsTheTextLineByLine compares.
const char *const AboutLines[] = {
    "   Тарвель (1.11) - программа ",
    "позволяющая работать с текстом ",
    "Священного Писания, а также осуществлять ",
    "поиск как в отдельных книгах Библии, так ",
    "и по всей Библии. За основу взят текст  ",
    "Русского Синодального перевода, содержит ",
    "полное собрание ветхозаветных ",
    "канонических книг и 11 неканонических ",
    "книг.",
    "  Программа создана авторами проекта ",
    "Тарвель и распространяется бесплатно.",
    "  Если Вы столкнетесь с какими-нибудь ",
    "ошибками в работе программы или у Вас",
    " есть какие-то замечания или",
    "предложения по усовершенствованию ",
    "данной программы, великая просьба ",
    "связаться со мной по нижеприведенному ",
    "адресу.",
    "  Поиск в Тарвеле ",
    "осуществляется следующим образом:",
    "  Перед появлением поискового окошка ",
    "пользователю необходимо выбрать ",
    "книгу в которой (или с которой) будет ",
    "осуществляться поиск, затем дважды ",
    "щелкнуть мышью или нажать Enter, ",
    "после этого текст данной книги ",
    "появится в главном окне, теперь ",
    "необходимо щелкнуть в нем на том",
    "месте, с которого будет осуществляться ",
    "поиск.",
    " При появлении поискового окошка ",
    "пользователь вводит текст по которому ",
    "будет идти поиск, пользователь также ",
    "может ",
    "выбрать следующие опции для поиска ",
    "( Если поставить галочку в опции ",
    "\"С учетом регистра\", программа будет ",
    "искать текст обращая внимание на ",
    "заглавные и строчные буквы.",
    "  Если поставить галочку в опции \"Слово ",
    "целиком\" программа будет искать ",
    "искомую комбинацию символов",
    "существующую в виде отдельного слова,",
    "вложенная комбинация символов в словах",
    "будет игнорироваться.",
    "  Если поставить галочку в опции \"Во всей ",
    "Библии\", программа будет искать текст ",
    "по всей Библии, иначе, только в ",
    "отдельной книге).",
    // The source of the parallel places, an addition to the designed text.
    "Параллельные места: OpenBible.info, CC BY",
};

// The links show their state by the WindowText colour of their palette, so the tests compare this
// role before and after hovering and clicking.
QColor textColor(const QWidget *w)
{
    return w->palette().color(QPalette::WindowText);
}

// Delivers the enter event straight to the widget, so hovering is tested without moving the real
// pointer. A call to leave() ends the hover; without it the link would keep its look under the
// pointer for the checks that follow.
void enter(QWidget *w)
{
    QEnterEvent event(QPointF(1, 1), QPointF(1, 1), w->mapToGlobal(QPointF(1, 1)));
    QCoreApplication::sendEvent(w, &event);
}

void leave(QWidget *w)
{
    QEvent event(QEvent::Leave);
    QCoreApplication::sendEvent(w, &event);
}

// The document counts one character more than its text, the final paragraph separator, which a
// selection cannot include. For the text "ab" characterCount() is 3 and a whole selection runs
// from 0 to 2. Start and end are ordered by position, so it does not matter in which direction the
// selection was made.
bool wholeTextSelected(const QPlainTextEdit *memo)
{
    const QTextCursor c = memo->textCursor();
    return c.selectionStart() == 0 && c.selectionEnd() == memo->document()->characterCount() - 1;
}

// Puts the memo into a known state without a selection, so that a whole selection found later must
// come from the action under test. A failed QVERIFY here leaves only this helper: the failure is
// recorded, but the caller runs on.
void collapseSelection(QPlainTextEdit *memo)
{
    // textCursor() returns a copy, so moving it changes nothing in the memo until setTextCursor()
    // hands it back. setPosition() moves the anchor along with the caret, which is what drops the
    // selection.
    QTextCursor c = memo->textCursor();
    c.setPosition(5);
    memo->setTextCursor(c);
    QVERIFY(!memo->textCursor().hasSelection());
}

// `buttons` is the state after the event: the left button for a press or a drag, none for the
// release. The event goes directly to `w`, even when `at` lies outside it, as happens to a widget
// that holds the mouse during a drag.
void sendMouse(QWidget *w, QEvent::Type type, QPoint at, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, at, w->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &event);
}

// Runs the dialog's modal show; `whileUp` runs once it is up and must close it (should it
// not, because a check in it failed, the box is closed and the test fails).
int runModal(QDialog &dialog, const std::function<void()> &whileUp)
{
    bool ran = false;
    // Registered before exec(), which blocks until the dialog closes. The lambda captures locals
    // by reference; that holds because exec() returns within this function.
    ModalBoxes::expect([&](QWidget *) {
        ran = true;
        whileUp();
    });
    const int result = dialog.exec();
    if (!ran)
        qWarning("the dialog was closed before the check ran");
    return result;
}
} // namespace

// Qt Test runs the private slots in the order of their declaration, in one process, and init()
// before each of them and before each data row. What a test changes globally, such as
// LabelFlash::LinkClicked, Form3 or a font substitution, is therefore seen by the tests after it
// unless something resets it.
class TestAbout : public QObject
{
    Q_OBJECT
    QStringList opened;

private slots:
    void initTestCase() { ModalBoxes::guard(); }

    void init()
    {
        opened.clear();
        // Replaces the opening of a link by a recorder, so a test sees which targets were asked
        // for and in what order. `opened` is emptied for each test, which lets them compare the
        // complete list.
        LabelFlash::OpenTarget = [this](const QString &target) { opened << target; };
    }

    void design()
    {
        TForm3 dialog;
        QCOMPARE(dialog.windowTitle(), u"О программе"_qs);
        QCOMPARE(dialog.size(), QSize(253, 332));
        // Equal minimum and maximum sizes mean that the user cannot resize the dialog.
        QCOMPARE(dialog.minimumSize(), dialog.maximumSize());
        const Qt::WindowFlags flags = dialog.windowFlags();
        QVERIFY(flags & Qt::WindowCloseButtonHint);
        QVERIFY(!(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint |
                           Qt::WindowContextHelpButtonHint)));
        dialog.show();
        // Checked after show(), since the position has to survive the showing and not only be set
        // by the design.
        QCOMPARE(dialog.pos(), QPoint(280, 113));
        QCOMPARE(dialog.font().family(), u"MS Sans Serif"_qs);
        QCOMPARE(dialog.font().pointSize(), 8);

        QCOMPARE(dialog.Panel1->geometry(), QRect(0, 0, 253, 332));
        QCOMPARE(dialog.Panel1->frameWidth(), 2);
        const QList<QWidget *> controls{dialog.Memo1, dialog.LabelFlash1, dialog.Button1, dialog.LabelFlash2};
        for (QWidget *w : controls)
            QCOMPARE(w->parentWidget(), dialog.Panel1);

        QPlainTextEdit *memo = dialog.Memo1;
        // The memo lies inside the panel's frame of 2: it starts at 2 and is 253 - 2 * 2 = 249
        // wide. It ends at 2 + 263 = 265, just above the first link at 267.
        QCOMPARE(memo->geometry(), QRect(2, 2, 249, 263));
        QVERIFY(memo->isReadOnly());
        QCOMPARE(memo->frameShape(), QFrame::NoFrame);
        QCOMPARE(memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        QCOMPARE(memo->lineWrapMode(), QPlainTextEdit::WidgetWidth);
        QCOMPARE(memo->wordWrapMode(), QTextOption::WordWrap);
        // The memo's background must equal the window's, so that it looks like part of the dialog
        // and not like an input field.
        QCOMPARE(memo->palette().color(QPalette::Base), dialog.palette().color(QPalette::Window));

        QCOMPARE(dialog.Button1->text(), u"Закрыть"_qs);
        QCOMPARE(dialog.Button1->geometry(), QRect(78, 298, 75, 25));
        QVERIFY(!dialog.Button1->isDefault());
        // A push button in a QDialog is autoDefault unless told otherwise, and would then answer
        // Enter pressed elsewhere in the dialog. Both properties have to be off.
        QVERIFY(!dialog.Button1->autoDefault());

        for (QWidget *w : controls)
            QVERIFY2(!w->accessibleName().isEmpty(), qPrintable(w->objectName()));
        // Screen readers see a dialog, not a "filler".
        QCOMPARE(QAccessible::queryAccessibleInterface(&dialog)->role(), QAccessible::Dialog);
        QCOMPARE(QAccessible::queryAccessibleInterface(&dialog)->text(QAccessible::Name), u"О программе"_qs);
    }

    // Tab goes from the memo through both links to "Закрыть"; Enter or Space on a link
    // opens it, and screen readers see the links as links.
    void linksByKeyboard()
    {
        TForm3 dialog;
        dialog.show();
        dialog.activateWindow();
        // Key focus exists only in an active window; without this wait QApplication::focusWidget()
        // could still be null.
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        QCOMPARE(QApplication::focusWidget(), dialog.Memo1);
        const QList<QWidget *> order = {dialog.LabelFlash1, dialog.LabelFlash2, dialog.Button1, dialog.Memo1};
        for (QWidget *next : order) {
            // The key goes to whichever widget has the focus, so each step starts where the last
            // one ended. Four steps lead round the circle and back to the memo, from where the
            // next part of the test begins.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), next);
        }
        QTest::keyClick(dialog.Memo1, Qt::Key_Tab);
        QTest::keyClick(dialog.LabelFlash1, Qt::Key_Return);
        QTest::keyClick(dialog.LabelFlash1, Qt::Key_Tab);
        QTest::keyClick(dialog.LabelFlash2, Qt::Key_Space);
        QCOMPARE(opened, QStringList({u"mailto:tarvel@example.org"_qs, u"http://www.tarvel.example.org"_qs}));
        // Opening a link by Enter or Space must not close the dialog as a side effect.
        QVERIFY(dialog.isVisible());
        for (TLabelFlash *link : {dialog.LabelFlash1, dialog.LabelFlash2}) {
            QAccessibleInterface *a = QAccessible::queryAccessibleInterface(link);
            QCOMPARE(a->role(), QAccessible::Link);
            QCOMPARE(a->text(QAccessible::Name), link->accessibleName());
            QCOMPARE(a->text(QAccessible::Description), link->target());
        }
    }

    // The links and "Закрыть" hold their captions whole, bold under the pointer too. CTest
    // runs this again at scale factors 1.5 and 2, with fonts at 120 dpi, and on an X server.
    void captionsFitTheirControls()
    {
        TForm3 dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        for (TLabelFlash *link : {dialog.LabelFlash1, dialog.LabelFlash2}) {
            // The first pass measures the link at rest, the second after enter(), when the bold
            // caption needs more room. The order matters, since the hover lasts until leave()
            // below.
            for (const bool under : {false, true}) {
                if (under)
                    enter(link);
                QVERIFY2(link->sizeHint().width() <= link->width() && link->sizeHint().height() <= link->height(),
                         qPrintable(link->text()));
                QVERIFY(dialog.Panel1->rect().contains(link->geometry()));
            }
            leave(link);
        }
        QPushButton *button = dialog.Button1;
        // The caption needs 8 pixels to spare: in the designed width of 75 it may be at most 67
        // wide.
        QVERIFY(button->fontMetrics().horizontalAdvance(button->text()) + 8 <= button->width());
        QVERIFY(button->fontMetrics().height() <= button->height());
    }

    void links()
    {
        TForm3 dialog;
        struct Expected
        {
            TLabelFlash *label;
            TLabelFlash::TAddress kind;
            int top;
            QString target;
        };
        const Expected expected[] = {
            {dialog.LabelFlash1, TLabelFlash::Mail, 267, u"mailto:tarvel@example.org"_qs},
            {dialog.LabelFlash2, TLabelFlash::Site, 281, u"http://www.tarvel.example.org"_qs},
        };
        for (const Expected &e : expected) {
            QCOMPARE(e.label->KindOfAddr, e.kind);
            QVERIFY(e.label->AllowExecute);
            QCOMPARE(e.label->ColorFlash, QColor(0, 0, 255));
            QCOMPARE(e.label->ColorAfterFlash, QColor(255, 0, 0));
            QCOMPARE(textColor(e.label), QColor(0, 0, 128));
            QCOMPARE(e.label->target(), e.target);
            // Each fits its caption, and the two end at the same x.
            QCOMPARE(e.label->y(), e.top);
            // The width follows the caption in the font in use, while the right end stays fixed. A
            // link 125 wide would thus start at x = 80, since 80 + 125 = 205.
            QCOMPARE(e.label->width(), e.label->sizeHint().width());
            QCOMPARE(e.label->geometry().x() + e.label->width(), 205);
        }
        // linksByKeyboard has already opened both links in this process, yet the flag must be
        // clear here.
        QVERIFY(!LabelFlash::LinkClicked);
    }

    void memoHoldsTheTextLineByLine()
    {
        TForm3 dialog;
        const QTextDocument *doc = dialog.Memo1->document();
        // Compared before the loop, because a failed QCOMPARE leaves the test: with equal counts
        // `n` cannot run past the end of AboutLines. The loop then compares whole paragraphs,
        // leading and trailing spaces included.
        QCOMPARE(doc->blockCount(), int(std::size(AboutLines)));
        int n = 0;
        for (QTextBlock block = doc->begin(); block.isValid(); block = block.next(), ++n)
            QCOMPARE(block.text(), QString::fromUtf8(AboutLines[n]));
    }

    void designedLinesAreNotBrokenAgain()
    {
        // Measured in the metric-compatible face that stands in for the windows' "MS Sans Serif".
        QFont::insertSubstitution(u"MS Sans Serif"_qs, u"Liberation Sans"_qs);
        TForm3 dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // The face comes with the program's dependencies (fonts-liberation2).
        QCOMPARE(QFontInfo(dialog.Memo1->font()).family(), u"Liberation Sans"_qs);
        const QTextDocument *doc = dialog.Memo1->document();
        auto *layout = qobject_cast<QPlainTextDocumentLayout *>(doc->documentLayout());
        QVERIFY(layout);
        for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
            // A plain text document lays out its paragraphs only when they are needed, and one not
            // yet laid out reports no lines. Without this call, paragraphs below the visible part
            // could fail the check for exactly one line.
            layout->ensureBlockLayout(block);
            QVERIFY2(block.layout()->lineCount() == 1, qPrintable(block.text()));
        }
        // The links still end together in that face.
        QCOMPARE(dialog.LabelFlash1->geometry().right(), dialog.LabelFlash2->geometry().right());
        QCOMPARE(dialog.LabelFlash1->x() + dialog.LabelFlash1->width(), 205);
    }

    void wholeTextSelectedOnEveryShowing()
    {
        TForm3 dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QVERIFY(wholeTextSelected(dialog.Memo1));
        // Once the window is active, the first control in tab order has the focus; Tab goes
        // on to the first link. (Without a window manager nothing activates a new window.)
        dialog.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        QCOMPARE(dialog.focusWidget(), dialog.Memo1);
        QTest::keyClick(dialog.Memo1, Qt::Key_Tab);
        QCOMPARE(dialog.focusWidget(), dialog.LabelFlash1);

        // Leaves the memo without a selection and the focus on the first link. The second showing
        // must select the whole text again but leave the focus where it was: selecting must not
        // draw it back to the memo.
        collapseSelection(dialog.Memo1);
        dialog.hide();
        dialog.show();
        QVERIFY(wholeTextSelected(dialog.Memo1));
        QCOMPARE(dialog.focusWidget(), dialog.LabelFlash1);
    }

    void releaseInTheMemoSelectsTheWholeText_data()
    {
        QTest::addColumn<QPoint>("press");
        QTest::addColumn<QPoint>("release");
        QTest::addColumn<bool>("whole");
        QTest::newRow("click") << QPoint(30, 20) << QPoint(30, 20) << true;
        QTest::newRow("drag over part of the text") << QPoint(10, 5) << QPoint(120, 60) << true;
        // The memo is 263 high, so a release at y = 300 falls below it. That release must leave
        // the partial selection of the drag as it is.
        QTest::newRow("drag ending outside the memo") << QPoint(10, 5) << QPoint(120, 300) << false;
    }

    void releaseInTheMemoSelectsTheWholeText()
    {
        QFETCH(QPoint, press);
        QFETCH(QPoint, release);
        QFETCH(bool, whole);
        TForm3 dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // A scroll area takes its mouse events through the viewport, so the events are sent there
        // and their positions are in its coordinates.
        QWidget *viewport = dialog.Memo1->viewport();
        collapseSelection(dialog.Memo1);

        sendMouse(viewport, QEvent::MouseButtonPress, press, Qt::LeftButton);
        // The drag passes through the middle on its way: from (10, 5) to (120, 60) that is (65,
        // 33). In the "click" row all points are the same, so nothing is selected before the
        // release.
        sendMouse(viewport, QEvent::MouseMove, (press + release) / 2, Qt::LeftButton);
        sendMouse(viewport, QEvent::MouseMove, release, Qt::LeftButton);
        // The drag itself selects only part of the text.
        QVERIFY(!wholeTextSelected(dialog.Memo1));
        sendMouse(viewport, QEvent::MouseButtonRelease, release, Qt::NoButton);
        QCOMPARE(wholeTextSelected(dialog.Memo1), whole);

        // A click inside the selection (a possible drag start) must not collapse it either.
        if (whole) {
            QTest::mouseClick(viewport, Qt::LeftButton, {}, QPoint(40, 30));
            QVERIFY(wholeTextSelected(dialog.Memo1));
        }
    }

    void textCanBeCopiedButNotChanged()
    {
        TForm3 dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        const QString text = dialog.Memo1->toPlainText();
        // The test makes no selection itself. Ctrl+C yields the full text only because showing the
        // dialog has selected all of it.
        QTest::keyClick(dialog.Memo1, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), text);
        QTest::keyClicks(dialog.Memo1, u"abc"_qs);
        QTest::keyClick(dialog.Memo1, Qt::Key_Delete);
        QTest::keyClick(dialog.Memo1, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(dialog.Memo1->toPlainText(), text);
    }

    // Escape is "Закрыть" (a departure from the design, where Escape presses no button).
    void closingByButtonOrCloseBox_data()
    {
        QTest::addColumn<QString>("by");
        QTest::newRow("Закрыть") << u"button"_qs;
        QTest::newRow("close box") << u"close box"_qs;
        QTest::newRow("Escape") << u"Escape"_qs;
    }

    void closingByButtonOrCloseBox()
    {
        QFETCH(QString, by);
        QWidget mainWindow;
        QPushButton *mainButton = new QPushButton(u"main"_qs, &mainWindow);
        mainWindow.show();
        QVERIFY(QTest::qWaitForWindowExposed(&mainWindow));
        // Counts over both showings, so a click that reached the main window in either of them
        // would show up.
        QSignalSpy mainClicks(mainButton, &QPushButton::clicked);

        // The QPointer becomes null if the dialog is destroyed, which lets the test tell a hidden
        // dialog from a deleted one after closing.
        QPointer<TForm3> dialog = new TForm3;
        // Two rounds with the same object: closing must only hide the dialog and leave it fit for
        // another exec().
        for (int showing = 0; showing < 2; ++showing) {
            const int result = runModal(*dialog, [&] {
                QVERIFY(dialog->isVisible());
                QCOMPARE(QApplication::activeModalWidget(), dialog.data());
                QCOMPARE(dialog->windowModality(), Qt::ApplicationModal);
                // The main window takes no input while the dialog is up: a press that comes
                // from the window system is held back.
                QTest::mouseClick(mainWindow.windowHandle(), Qt::LeftButton, {}, mainButton->geometry().center());
                if (by == u"button")
                    QTest::mouseClick(dialog->Button1, Qt::LeftButton);
                else if (by == u"Escape")
                    QTest::keyClick(dialog->Memo1, Qt::Key_Escape);
                else
                    dialog->windowHandle()->close();
                if (dialog->isVisible())
                    dialog->reject();
            });
            // All three ways of closing end as Rejected; "Закрыть" does not count as accepting.
            QCOMPARE(result, int(QDialog::Rejected));
            QVERIFY(dialog);
            QVERIFY(!dialog->isVisible());
            QCOMPARE(mainClicks.count(), 0);
        }
        delete dialog;
        // The main window carries on.
        QTest::mouseClick(mainWindow.windowHandle(), Qt::LeftButton, {}, mainButton->geometry().center());
        // The same click as during the showings now arrives. This proves that the zero counts
        // above came from the modal block and not from a click that misses the button.
        QCOMPARE(mainClicks.count(), 1);
    }

    void shownModallyFromTheMainWindowAndKeepsItsState()
    {
        TForm1 main;
        TForm3 dialog;
        // The main window reaches the About dialog through this global pointer, so it has to be
        // set before N2Click.
        Form3 = &dialog;
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));

        // Starts as false and is set only while the box is up, so the first N2Click fails the test
        // if it shows no box or a different one.
        bool up = false;
        ModalBoxes::expect([&](QWidget *) {
            up = QApplication::activeModalWidget() == &dialog;
            // Away from the designed (280, 113), so that the second showing can tell a kept
            // position from a restored one.
            dialog.move(300, 150);
            enter(dialog.LabelFlash1);
            QTest::mouseClick(dialog.LabelFlash1, Qt::LeftButton, {}, QPoint(2, 2));
            leave(dialog.LabelFlash1);
            // After a click the other link turns red under the pointer too, and stays red.
            enter(dialog.LabelFlash2);
            leave(dialog.LabelFlash2);
            dialog.Button1->click();
        });
        main.N2Click(main.N2);
        QVERIFY(up);
        // Exactly one entry: hovering over the second link colours it but must not open it.
        QCOMPARE(opened, QStringList{u"mailto:tarvel@example.org"_qs});

        ModalBoxes::expect([&](QWidget *) {
            up = QApplication::activeModalWidget() == &dialog;
            QCOMPARE(dialog.pos(), QPoint(300, 150));
            // Both the flag and the red captions were set during the first showing and must
            // outlast the hiding of the dialog.
            QVERIFY(LabelFlash::LinkClicked);
            QCOMPARE(textColor(dialog.LabelFlash1), QColor(Qt::red));
            QCOMPARE(textColor(dialog.LabelFlash2), QColor(Qt::red));
            QVERIFY(wholeTextSelected(dialog.Memo1));
            dialog.close();
        });
        main.N2Click(main.N2);
        QVERIFY(up);
        QVERIFY(main.isVisible());
        // `dialog` is a local object, so the global pointer must not go on pointing to it after
        // the test.
        Form3 = nullptr;
    }

    // Enter on the focused "Закрыть" closes the box; a minimised box comes back at once,
    // so the blocked main window is never left without it; it is tied to the main window.
    void enterOnCloseAndNoMinimising()
    {
        TForm1 main;
        TForm3 dialog;
        Form3 = &dialog;
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        QVERIFY(!(dialog.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
        bool restored = false;
        ModalBoxes::expect([&](QWidget *) {
            // The dialog was created without a parent, so this tie has to come from the way the
            // main window shows it. It keeps the box above the main window.
            QCOMPARE(dialog.windowHandle()->transientParent(), main.windowHandle());
            dialog.setWindowState(Qt::WindowMinimized);
            // A change of window state comes back through the event loop, so the check is repeated
            // for a while instead of made once.
            QTRY_VERIFY(!dialog.isMinimized());
            restored = dialog.isVisible();
            // The button is neither default nor autoDefault, as design() demands, so it needs the
            // focus for Enter to concern it.
            dialog.Button1->setFocus();
            QTest::keyClick(dialog.Button1, Qt::Key_Return);
            if (dialog.isVisible())
                dialog.reject();
        });
        main.N2Click(main.N2);
        QVERIFY(restored);
        QVERIFY(!dialog.isVisible());
        Form3 = nullptr;
    }

    // On a screen too low for the design the box loses height from the memo, which
    // scrolls; the links and "Закрыть" keep their distance from the bottom edge.
    void shrunkHeightKeepsTheButtonInside()
    {
        TForm3 dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        const QRect button = dialog.Button1->geometry();
        const int memo = dialog.Memo1->height();
        // The dialog's size is fixed, so a plain resize() would be held to the old limits;
        // setFixedSize() moves the limits as well.
        dialog.setFixedSize(253, 250);
        // The whole loss of 332 - 250 = 82 falls on the memo, which shrinks from 263 to 181. The
        // links move up to 185 and 199 and the button to 216, so the memo, now ending at 182,
        // still clears the first link.
        QCOMPARE(dialog.Memo1->height(), memo - 82);
        QCOMPARE(dialog.Button1->geometry(), button.translated(0, -82));
        QCOMPARE(dialog.Panel1->size(), QSize(253, 250));
        QVERIFY(dialog.LabelFlash2->geometry().bottom() < dialog.Button1->y());
        QVERIFY(dialog.Memo1->geometry().bottom() < dialog.LabelFlash1->y());
        dialog.setFixedSize(253, 332);
        // Growing back must restore the exact layout, so that no rounding or leftover offset
        // builds up over repeated size changes.
        QCOMPARE(dialog.Button1->geometry(), button);
        QCOMPARE(dialog.Memo1->height(), memo);
    }
};

// Supplies main() with the QApplication that widgets need. The moc output is included after it
// because the Q_OBJECT class is declared in this source and not in a header.
QTEST_MAIN(TestAbout)
#include "tst_about.moc"
