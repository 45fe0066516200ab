// The link label: its looks under the pointer before and after a click, the state all link
// labels share, and the addresses it hands to the desktop.
#include "LabelFlash.h"

#include <QAccessible>
#include <QApplication>
#include <QEnterEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace {
// Reads WindowText from the palette's current colour group. Designed sets that role without naming
// a group, which fills all groups, so the result does not depend on whether the window is active.
QColor textColor(const QWidget &w)
{
    return w.palette().color(QPalette::WindowText);
}

// Delivers the event synchronously and straight to the widget, so the real pointer does not have
// to move and the effects can be checked on the next line. leave() works the same way.
void enter(QWidget &w)
{
    QEnterEvent event(QPointF(1, 1), QPointF(1, 1), w.mapToGlobal(QPointF(1, 1)));
    QCoreApplication::sendEvent(&w, &event);
}

void leave(QWidget &w)
{
    QEvent event(QEvent::Leave);
    QCoreApplication::sendEvent(&w, &event);
}

// Press and release both land at (2, 2), so the widget must be larger than that. No Enter event is
// sent here; tests that need the hover look call enter() first.
void click(QWidget &w)
{
    QTest::mouseClick(&w, Qt::LeftButton, {}, QPoint(2, 2));
}

bool isRegular(const QFont &f)
{
    return f.weight() == QFont::Normal && !f.italic() && !f.underline() && !f.strikeOut();
}

// A label as a design would set it up: own colour and caption, shown on a window.
struct Designed
{
    // Owns the label as its parent widget, so the raw pointer below is valid exactly as long as
    // this struct and must not be deleted separately.
    QWidget window;
    TLabelFlash *label;

    // The default dark blue differs from the blue and red set below, so a single colour comparison
    // tells whether a label is at rest, under the pointer or clicked.
    explicit Designed(const QString &caption = QStringLiteral("ab@example.org"), const QColor &color = Qt::darkBlue)
    {
        window.resize(200, 60);
        // Constructing a label also clears the shared LabelFlash::LinkClicked, so a test that
        // begins with a Designed starts unclicked whatever the previous test did. init() does not
        // reset that flag.
        label = new TLabelFlash(&window);
        label->setText(caption);
        label->adjustSize();
        QPalette p = label->palette();
        p.setColor(QPalette::WindowText, color);
        label->setPalette(p);
        label->ColorFlash = Qt::blue;
        label->ColorAfterFlash = Qt::red;
        window.show();
    }
};
} // namespace

// Each private slot is a test, except init() and the _data slots that feed rows to the slot of the
// same name. Labels report what they would open through LabelFlash::OpenTarget, and the tests
// compare the whole recorded list, so a missing, repeated or extra address fails as well as a
// wrong one.
class TestLabelFlash : public QObject
{
    Q_OBJECT
    QStringList opened;

private slots:
    // QTest runs this before every test function and again before every data row, so addresses
    // recorded by one row never reach the next.
    void init()
    {
        opened.clear();
        // Replaces the shared opener with a recorder, so clicks in these tests start no mail
        // program or browser.
        LabelFlash::OpenTarget = [this](const QString &target) { opened << target; };
    }

    void valuesAfterConstructionAndFromDesign()
    {
        TLabelFlash label;
        QCOMPARE(label.KindOfAddr, TLabelFlash::Mail);
        QVERIFY(label.AllowExecute);
        QCOMPARE(label.ColorFlash, QColor(0, 128, 0));
        QCOMPARE(label.ColorAfterFlash, QColor(0, 0, 0));

        // A design sets them by name, as the About dialog's does.
        QVERIFY(label.setProperty("KindOfAddr", QVariant::fromValue(TLabelFlash::Site)));
        // setProperty returns true only for a declared property that accepts the value. A misspelt
        // name would merely add a dynamic property and return false, so the return value is
        // checked as well as the field.
        QVERIFY(label.setProperty("AllowExecute", false));
        QVERIFY(label.setProperty("ColorFlash", QColor(Qt::blue)));
        QVERIFY(label.setProperty("ColorAfterFlash", QColor(Qt::red)));
        QCOMPARE(label.KindOfAddr, TLabelFlash::Site);
        QVERIFY(!label.AllowExecute);
        QCOMPARE(label.ColorFlash, QColor(Qt::blue));
        QCOMPARE(label.ColorAfterFlash, QColor(Qt::red));
    }

    void hoverBeforeAnyClick()
    {
        Designed d;
        QVERIFY(!LabelFlash::LinkClicked);
        enter(*d.label);
        // Entering stores the colour the label had before it was repainted; leaving an unclicked
        // label puts that colour back, as checked below.
        QCOMPARE(LabelFlash::SavedColor, QColor(Qt::darkBlue));
        QCOMPARE(textColor(*d.label), QColor(Qt::blue));
        QCOMPARE(d.label->font().weight(), QFont::Bold);
        QCOMPARE(d.label->cursor().shape(), Qt::PointingHandCursor);
        // The bold caption still fits.
        QVERIFY(d.label->width() >= d.label->sizeHint().width());

        leave(*d.label);
        QCOMPARE(textColor(*d.label), QColor(Qt::darkBlue));
        QVERIFY(isRegular(d.label->font()));
        // The cursor must be unset, not set to an arrow: without WA_SetCursor the label takes its
        // parent's cursor, which is the default arrow here.
        QVERIFY(!d.label->testAttribute(Qt::WA_SetCursor));
        QCOMPARE(d.label->cursor().shape(), Qt::ArrowCursor);
        QVERIFY(opened.isEmpty());
    }

    void clickAndAfterwards()
    {
        Designed d;
        // Both labels have to exist before the first click, because constructing one afterwards
        // would clear LinkClicked and undo the clicked state under test.
        Designed other(QStringLiteral("other"), Qt::darkGreen);
        other.label->KindOfAddr = TLabelFlash::Site;
        QSignalSpy clicks(d.label, &TLabelFlash::clicked);
        // The click event comes after the colour change and before the address is opened.
        QColor colourAtClick;
        // Starts at -1 so that a handler that never ran cannot be mistaken for one that ran before
        // anything was opened, which gives 0.
        int openedAtClick = -1;
        // The connection is direct, so the lambda runs inside the emit and sees the label's state
        // at that very moment.
        connect(d.label, &TLabelFlash::clicked, this, [&] {
            colourAtClick = textColor(*d.label);
            openedAtClick = opened.size();
        });

        enter(*d.label);
        click(*d.label);
        QCOMPARE(clicks.count(), 1);
        QCOMPARE(colourAtClick, QColor(Qt::red));
        QCOMPARE(openedAtClick, 0);
        QCOMPARE(opened, QStringList{u"mailto:ab@example.org"_qs});
        QVERIFY(LabelFlash::LinkClicked);
        QCOMPARE(textColor(*d.label), QColor(Qt::red));

        // Leaving keeps the clicked colour and the hand; only the style goes back.
        leave(*d.label);
        QCOMPARE(textColor(*d.label), QColor(Qt::red));
        QVERIFY(isRegular(d.label->font()));
        QCOMPARE(d.label->cursor().shape(), Qt::PointingHandCursor);

        // Entering it again, or the other label, shows the clicked colour, which stays.
        enter(*d.label);
        QCOMPARE(textColor(*d.label), QColor(Qt::red));
        leave(*d.label);
        QCOMPARE(textColor(*d.label), QColor(Qt::red));
        enter(*other.label);
        // The saved colour is the label's own dark green, although the label is already painted
        // red; after a click it is no longer used on leaving.
        QCOMPARE(LabelFlash::SavedColor, QColor(Qt::darkGreen));
        QCOMPARE(textColor(*other.label), QColor(Qt::red));
        QCOMPARE(other.label->font().weight(), QFont::Bold);
        leave(*other.label);
        QCOMPARE(textColor(*other.label), QColor(Qt::red));
        QVERIFY(isRegular(other.label->font()));

        click(*other.label);
        QCOMPARE(opened, (QStringList{u"mailto:ab@example.org"_qs, u"http://www.other"_qs}));
        // Still 1, because the spy listens to the first label only, while the list of addresses is
        // shared by both.
        QCOMPARE(clicks.count(), 1);
    }

    void onlyAFullClickOfTheLeftButtonCounts()
    {
        Designed d;
        QSignalSpy clicks(d.label, &TLabelFlash::clicked);
        QTest::mouseClick(d.label, Qt::RightButton, {}, QPoint(2, 2));
        QTest::mousePress(d.label, Qt::LeftButton, {}, QPoint(2, 2));
        // The release is delivered to the label but lies 5 pixels past its right edge, so press
        // and release do not make a click.
        QTest::mouseRelease(d.label, Qt::LeftButton, {}, QPoint(d.label->width() + 5, 2));
        QCOMPARE(clicks.count(), 0);
        QVERIFY(opened.isEmpty());
        QVERIFY(!LabelFlash::LinkClicked);
    }

    void labelThatMayNotExecute()
    {
        Designed d;
        d.label->AllowExecute = false;
        d.label->setCursor(Qt::IBeamCursor);
        QFont italic = d.label->font();
        italic.setItalic(true);
        d.label->setFont(italic);
        QSignalSpy clicks(d.label, &TLabelFlash::clicked);
        // A colour no label here uses, so the next check proves that entering records the label's
        // colour even when it may not execute.
        LabelFlash::SavedColor = Qt::magenta;

        enter(*d.label);
        QCOMPARE(LabelFlash::SavedColor, QColor(Qt::darkBlue));
        QCOMPARE(textColor(*d.label), QColor(Qt::darkBlue));
        // Nothing is restyled on entry, so the designed italic survives both entering and leaving,
        // unlike on a label that may execute.
        QCOMPARE(d.label->font(), italic);
        QCOMPARE(d.label->cursor().shape(), Qt::IBeamCursor);
        click(*d.label);
        leave(*d.label);
        QCOMPARE(clicks.count(), 0);
        QVERIFY(opened.isEmpty());
        QVERIFY(!LabelFlash::LinkClicked);
        QCOMPARE(textColor(*d.label), QColor(Qt::darkBlue));
        QCOMPARE(d.label->font(), italic);
    }

    // Enter (either) and Space open the focused link, as a click does; other keys do not.
    void keysOpenTheFocusedLink_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<bool>("opens");
        QTest::newRow("Return") << int(Qt::Key_Return) << Qt::KeyboardModifiers() << true;
        // The keypad key arrives with KeypadModifier set, so a label that demanded no modifiers at
        // all would fail this row, while Ctrl must still be refused.
        QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << Qt::KeyboardModifiers(Qt::KeypadModifier) << true;
        QTest::newRow("Space") << int(Qt::Key_Space) << Qt::KeyboardModifiers() << true;
        QTest::newRow("Ctrl+Return") << int(Qt::Key_Return) << Qt::KeyboardModifiers(Qt::ControlModifier) << false;
        QTest::newRow("letter") << int(Qt::Key_A) << Qt::KeyboardModifiers() << false;
    }
    void keysOpenTheFocusedLink()
    {
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(bool, opens);
        Designed d;
        QSignalSpy clicks(d.label, &TLabelFlash::clicked);
        // The key goes straight to the label, so it needs no focus here; reaching it by Tab is
        // tested separately.
        QTest::keyClick(d.label, Qt::Key(key), modifiers);
        QCOMPARE(opened, opens ? QStringList{u"mailto:ab@example.org"_qs} : QStringList());
        QCOMPARE(clicks.count(), opens ? 1 : 0);
        // No enter() came before, so the red comes from the activation itself and not from
        // hovering.
        QCOMPARE(textColor(*d.label), opens ? QColor(Qt::red) : QColor(Qt::darkBlue));

        d.label->AllowExecute = false;
        opened.clear();
        QTest::keyClick(d.label, Qt::Key(key), modifiers);
        QVERIFY(opened.isEmpty());
    }

    // Tab stops at a link, not at a label that may not execute; the focused link shows a
    // focus frame.
    void tabReachesTheLinksAndFocusIsShown()
    {
        QWidget window;
        auto *first = new QPushButton(u"first"_qs, &window);
        auto *link = new TLabelFlash(&window);
        link->setText(u"ab@example.org"_qs);
        link->move(0, 30);
        link->adjustSize();
        // Created between the link and the last button. Tab order follows creation order, so this
        // label would be the next stop after the link if it took focus.
        auto *plain = new TLabelFlash(&window);
        plain->setText(u"plain"_qs);
        plain->AllowExecute = false;
        plain->move(0, 50);
        auto *last = new QPushButton(u"last"_qs, &window);
        last->move(0, 70);
        window.show();
        window.activateWindow();
        // Focus moves only within an active window; without this wait focusWidget() could be null
        // and the checks below would fail by timing.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // Grabbed before the link gets the focus, to be compared with the same label once Tab has
        // reached it.
        const QImage unfocused = link->grab().toImage();
        first->setFocus();
        QTest::keyClick(first, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), link);
        QVERIFY(link->grab().toImage() != unfocused);
        QTest::keyClick(link, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), last);
        QTest::keyClick(last, Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), link);
        QVERIFY(opened.isEmpty());
    }

    // Screen readers see a link with a press action that opens it, named by its accessible
    // name or else its caption; a label that may not execute is plain text.
    void accessibleAsALink()
    {
        Designed d;
        QAccessibleInterface *link = QAccessible::queryAccessibleInterface(d.label);
        QVERIFY(link);
        QCOMPARE(link->role(), QAccessible::Link);
        QCOMPARE(link->text(QAccessible::Name), u"ab@example.org"_qs);
        QCOMPARE(link->text(QAccessible::Description), u"mailto:ab@example.org"_qs);
        d.label->setAccessibleName(u"Написать письмо"_qs);
        QCOMPARE(link->text(QAccessible::Name), u"Написать письмо"_qs);
        QVERIFY(link->state().focusable);
        QVERIFY(link->state().linked);
        QAccessibleActionInterface *actions = link->actionInterface();
        QVERIFY(actions);
        QCOMPARE(actions->actionNames().value(0), QAccessibleActionInterface::pressAction());
        actions->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(opened, QStringList{u"mailto:ab@example.org"_qs});
        QVERIFY(link->state().traversed);

        // The interfaces fetched earlier are kept on purpose: role and actions must follow
        // AllowExecute on each call, not be fixed when the interface is created.
        d.label->AllowExecute = false;
        QCOMPARE(link->role(), QAccessible::StaticText);
        QVERIFY(!actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
    }

    void designedStyleIsDroppedUnderThePointer_data()
    {
        QTest::addColumn<int>("style");
        QTest::newRow("italic") << 0;
        QTest::newRow("underline") << 1;
        QTest::newRow("strike-out") << 2;
    }

    void designedStyleIsDroppedUnderThePointer()
    {
        QFETCH(int, style);
        Designed d;
        QFont f = d.label->font();
        // Exactly one attribute is set per row: style 1 gives italic off, underline on, strike-out
        // off.
        f.setItalic(style == 0);
        f.setUnderline(style == 1);
        f.setStrikeOut(style == 2);
        d.label->setFont(f);
        enter(*d.label);
        QCOMPARE(d.label->font().weight(), QFont::Bold);
        QVERIFY(!d.label->font().italic() && !d.label->font().underline() && !d.label->font().strikeOut());
        leave(*d.label);
        // Leaving ends in the regular font, not in the style the design gave.
        QVERIFY(isRegular(d.label->font()));
    }

    void targets_data()
    {
        QTest::addColumn<TLabelFlash::TAddress>("kind");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("target");
        QTest::newRow("mail") << TLabelFlash::Mail << u"ab@example.org"_qs << u"mailto:ab@example.org"_qs;
        QTest::newRow("site") << TLabelFlash::Site << u"example.org"_qs << u"http://www.example.org"_qs;
        QTest::newRow("empty mail") << TLabelFlash::Mail << QString() << u"mailto:"_qs;
        QTest::newRow("empty site") << TLabelFlash::Site << QString() << u"http://www."_qs;
        QTest::newRow("site with www")
            << TLabelFlash::Site << u"www.example.org"_qs << u"http://www.www.example.org"_qs;
        QTest::newRow("site with scheme")
            << TLabelFlash::Site << u"http://example.org"_qs << u"http://www.http://example.org"_qs;
        QTest::newRow("blanks and markup kept")
            << TLabelFlash::Mail << u" a b&<i>c</i> "_qs << u"mailto: a b&<i>c</i> "_qs;
    }

    void targets()
    {
        QFETCH(TLabelFlash::TAddress, kind);
        QFETCH(QString, caption);
        QFETCH(QString, target);
        Designed d(caption);
        d.label->KindOfAddr = kind;
        // An empty caption may size the label too small for the click at (2, 2); 40 by 13 contains
        // that point for every row.
        d.label->resize(40, 13);
        click(*d.label);
        QCOMPARE(opened, QStringList{target});
        QCOMPARE(d.label->text(), caption);
        QVERIFY(LabelFlash::LinkClicked);
    }

    void constructingALabelClearsTheSharedFlag()
    {
        Designed d;
        click(*d.label);
        QVERIFY(LabelFlash::LinkClicked);
        // Never shown or used; its constructor alone clears the flag the click has just set.
        TLabelFlash another;
        QVERIFY(!LabelFlash::LinkClicked);
        // The label already on screen answers the pointer as before any click again.
        enter(*d.label);
        QCOMPARE(textColor(*d.label), QColor(Qt::blue));
        leave(*d.label);
        // Entering saved the red left by the click, so leaving restores red and not the designed
        // dark blue. With the flag clear the hand cursor is dropped too.
        QCOMPARE(textColor(*d.label), QColor(Qt::red));
        QCOMPARE(d.label->cursor().shape(), Qt::ArrowCursor);
    }
};

// Supplies main() with a QApplication, which widgets need. The moc output is included after it
// because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestLabelFlash)
#include "tst_labelflash.moc"
