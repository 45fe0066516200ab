// The labelled edit box: its size rules, focus hand-over, text and its own key events.
#include "GBEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolTip>
#include <QVBoxLayout>

namespace {
// Types text key by key; QTest::keyClicks knows only Latin-1.
void typeText(QWidget *widget, const QString &text)
{
    // The key code comes from the capital and the text keeps the character as given: for 'x' the
    // event carries Qt::Key_X with the text "x", so letter case and Cyrillic reach the edit line
    // unchanged.
    for (QChar ch : text) {
        const auto key = Qt::Key(ch.toUpper().unicode());
        QTest::sendKeyEvent(QTest::Press, widget, key, QString(ch), Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, widget, key, QString(ch), Qt::NoModifier);
    }
}

// Counts the character-0 key presses that reach the box.
class NullCharCounter : public QObject
{
public:
    // Public because a test sets it back to 0 between its phases.
    int count = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (TGBEdit::isNullCharEvent(event))
            ++count;
        // False lets the event go on to the box, so counting doesn't change what is tested.
        return false;
    }
};
} // namespace

// The tests build their own boxes, so no text, handler or size carries over from one to the next.
class TestGBEdit : public QObject
{
    Q_OBJECT
private slots:
    void defaults()
    {
        TGBEdit box;
        QCOMPARE(box.size(), QSize(121, 42));
        QCOMPARE(box.editLine()->pos(), QPoint(5, 13));
        QCOMPARE(box.editLine()->parentWidget(), &box);
        QVERIFY(box.focusPolicy() & Qt::TabFocus);
        // Showing must leave the default size alone; the edit line is 10 narrower than the box, so
        // 121 gives 111.
        box.show();
        QCOMPARE(box.size(), QSize(121, 42));
        QCOMPARE(box.editLine()->width(), 111);
    }

    void sizeRules_data()
    {
        // The rows pin two rules: a width under 70 becomes 70 while a larger one stays, and the
        // height is 42 whatever was asked. So 1 x 1 ends as 70 x 42.
        QTest::addColumn<QSize>("asked");
        QTest::addColumn<QSize>("result");
        QTest::newRow("too narrow") << QSize(50, 42) << QSize(70, 42);
        QTest::newRow("the limit") << QSize(70, 42) << QSize(70, 42);
        QTest::newRow("too high") << QSize(121, 100) << QSize(121, 42);
        QTest::newRow("too low") << QSize(200, 10) << QSize(200, 42);
        QTest::newRow("both wrong") << QSize(1, 1) << QSize(70, 42);
        QTest::newRow("search dialog's") << QSize(253, 42) << QSize(253, 42);
    }
    void sizeRules()
    {
        QFETCH(QSize, asked);
        QFETCH(QSize, result);
        QWidget form;
        auto *box = new TGBEdit(&form);
        form.show();
        box->resize(asked);
        QCOMPARE(box->size(), result);
        QCOMPARE(box->editLine()->width(), result.width() - 10);
        QCOMPARE(box->editLine()->pos(), QPoint(5, 13));

        // A size set before the box is shown is put right when it is.
        TGBEdit hidden;
        // Qt holds back the resize event of a hidden widget until it is shown, so this takes
        // another path than the resize of the visible box above.
        hidden.setGeometry(QRect(QPoint(0, 0), asked));
        hidden.show();
        QCOMPARE(hidden.size(), result);
        QCOMPARE(hidden.editLine()->width(), result.width() - 10);
    }

    void layoutThatAsksTooMuchDoesNotLoop()
    {
        QWidget form;
        auto *layout = new QVBoxLayout(&form);
        auto *box = new TGBEdit;
        layout->addWidget(box);
        // The layout has far more height to give than the 42 the box keeps. If the two kept
        // correcting each other, processEvents would not come to an end.
        form.resize(300, 300);
        form.show();
        QApplication::processEvents();
        QCOMPARE(box->height(), 42);
        QCOMPARE(box->editLine()->width(), box->width() - 10);
    }

    void focusGoesToTheEditLine()
    {
        QWidget form;
        // Created before the box, the button precedes it in the Tab order; the Tab key below
        // relies on that.
        auto *before = new QPushButton(u"x"_qs, &form);
        auto *box = new TGBEdit(&form);
        box->move(0, 30);
        form.show();
        QApplication::setActiveWindow(&form);
        // hasFocus is true only in the active window, so the focus checks must wait for it.
        QVERIFY(QTest::qWaitForWindowActive(&form));

        box->setFocus();
        QVERIFY(box->editLine()->hasFocus());
        before->setFocus();
        QVERIFY(before->hasFocus());
        QTest::keyClick(before, Qt::Key_Tab);
        QVERIFY(box->editLine()->hasFocus());
    }

    void textReadsAndWritesTheEditLine()
    {
        TGBEdit box;
        box.setText(u"слово"_qs);
        QCOMPARE(box.editLine()->text(), u"слово"_qs);
        QCOMPARE(box.property("text").toString(), u"слово"_qs);
        box.editLine()->clear();
        typeText(box.editLine(), u"Свет и тьма"_qs);
        QCOMPARE(box.text(), u"Свет и тьма"_qs);
        box.setProperty("text", u"ab"_qs);
        QCOMPARE(box.editLine()->text(), u"ab"_qs);
    }

    void keyEventsComeFromTheBox()
    {
        TGBEdit box;
        QList<QObject *> senders;
        QList<int> keys;
        QString chars;
        box.OnKeyDown = [&](QObject *sender, int &key, Qt::KeyboardModifiers) {
            senders << sender;
            keys << key;
        };
        box.OnKeyPress = [&](QObject *sender, QChar &key) {
            senders << sender;
            chars += key;
        };
        // Three keys go down (Shift, A, Left) but only A yields a character: three OnKeyDown calls
        // and one OnKeyPress make the four senders.
        QTest::keyClick(box.editLine(), Qt::Key_A, Qt::ShiftModifier);  // Shift comes down first
        QTest::keyClick(box.editLine(), Qt::Key_Left);
        QCOMPARE(senders, QList<QObject *>({&box, &box, &box, &box}));
        QCOMPARE(keys, QList<int>({Qt::Key_Shift, Qt::Key_A, Qt::Key_Left}));
        QCOMPARE(chars, u"a"_qs);  // the test's key events carry no capital
        QCOMPARE(box.text(), u"a"_qs);
    }

    void handlersThatZeroTheKeyKeepItFromTheEditLine()
    {
        TGBEdit box;
        box.setText(u"abc"_qs);
        // The key is passed by reference, so what the handler writes into it decides what the edit
        // line gets; 0 drops the key.
        box.OnKeyDown = [](QObject *, int &key, Qt::KeyboardModifiers) {
            if (key == Qt::Key_Backspace)
                key = 0;
        };
        box.OnKeyPress = [](QObject *, QChar &key) {
            if (key == u'x')
                key = QChar(0);
            else if (key == u'1')
                key = u'2';
        };
        QTest::keyClick(box.editLine(), Qt::Key_Backspace);
        // After the dropped Backspace the text is still "abc". Both x are dropped, d is added and
        // 1 arrives as 2, which gives "abcd2".
        QTest::keyClicks(box.editLine(), u"xdx1"_qs);
        QCOMPARE(box.text(), u"abcd2"_qs);
    }

    void eachKeyDownQueuesOneNullCharFirst()
    {
        TGBEdit box;
        NullCharCounter counter;
        box.installEventFilter(&counter);
        int seenInHandler = -1;
        bool nullCharPressRaised = false;
        box.OnKeyDown = [&](QObject *, int &, Qt::KeyboardModifiers) {
            // Queued, not yet delivered; but it was queued before this handler ran.
            QCOMPARE(counter.count, 0);
            // Delivers the waiting event from inside the handler. A count of 1 here proves it was
            // queued before the handler was called.
            QCoreApplication::sendPostedEvents(&box, QEvent::KeyPress);
            seenInHandler = counter.count;
            counter.count = 0;
        };
        box.OnKeyPress = [&](QObject *, QChar &key) {
            if (key.isNull())
                nullCharPressRaised = true;
        };
        QTest::keyClick(box.editLine(), Qt::Key_B);
        QCOMPARE(seenInHandler, 1);

        // Without a handler the three events wait in the queue, so the count stays 0 until
        // processEvents delivers them.
        box.OnKeyDown = nullptr;
        counter.count = 0;
        QTest::keyClick(box.editLine(), Qt::Key_C);
        QTest::keyClick(box.editLine(), Qt::Key_Home);
        QTest::keyClick(box.editLine(), Qt::Key_Return);
        QCOMPARE(counter.count, 0);
        QApplication::processEvents();
        QCOMPARE(counter.count, 3);
        // The null character reaches the box as an event but is not passed to OnKeyPress, nor does
        // it enter the text.
        QVERIFY(!nullCharPressRaised);
        QCOMPARE(box.text(), u"bc"_qs);
    }

    // A text longer than the box keeps, set, pasted or typed: the start is kept and the
    // user is told beside the box.
    void aLongTextIsCutShortAndTheUserTold()
    {
        TGBEdit box;
        box.setMaxLength(10);
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        QVERIFY(box.cutNotice().contains(u"не больше 10 знаков"_qs));
        QCOMPARE(TGBEdit().cutNotice(),
                 u"Поле вмещает не больше 32\u00a0767 знаков: остальной текст в него не вошёл."_qs);

        box.setText(u"0123456789"_qs);  // just fits: nothing to tell
        QVERIFY(!QToolTip::isVisible());
        // Fifteen letters against a limit of 10: the last five are dropped.
        box.setText(u"абвгдеёжзийклмн"_qs);
        QCOMPARE(box.text(), u"абвгдеёжзи"_qs);
        QTRY_VERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(), box.cutNotice());
        QToolTip::hideText();
        // The old tip must be gone first, or the next visibility check would pass on it.
        QTRY_VERIFY(!QToolTip::isVisible());

        box.setText(u"abc"_qs);
        QApplication::clipboard()->setText(u"0123456789"_qs);
        box.editLine()->setFocus();
        // With the caret at the end, three letters stand and seven of the ten pasted digits fit.
        box.editLine()->end(false);
        QTest::keyClick(box.editLine(), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(box.text(), u"abc0123456"_qs);
        QTRY_VERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(), box.cutNotice());
        QToolTip::hideText();
        QTRY_VERIFY(!QToolTip::isVisible());
        // The box is already full, so the typed letter is refused and the notice comes up again.
        typeText(box.editLine(), u"x"_qs);
        QCOMPARE(box.text(), u"abc0123456"_qs);
        QTRY_VERIFY(QToolTip::isVisible());
        QToolTip::hideText();
    }
};

// Runs the private slots as tests; sizeRules runs once for each row of sizeRules_data.
QTEST_MAIN(TestGBEdit)
#include "tst_gbedit.moc"
