// The switch to the Russian input layout: nothing happens without an X server, and on one
// whose keymap holds a Russian group that group becomes the active one. The X part runs
// only under its own throw-away server (TARVEL_XVFB set), since it changes the keymap.
#include "KeyboardLayout.h"

#include <QGuiApplication>
#include <QProcess>
#include <QTest>

#ifdef TARVEL_HAVE_X11
#include <X11/XKBlib.h>
#endif

#ifdef Q_OS_WIN
#include <algorithm>
#include <vector>

#include <windows.h>
#endif

class TestKeyboardLayout : public QObject
{
    Q_OBJECT

#ifdef TARVEL_HAVE_X11
    static Display *display()
    {
        auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        return x11 ? x11->display() : nullptr;
    }
    static int activeGroup()
    {
        XkbStateRec state{};
        XkbGetState(display(), XkbUseCoreKbd, &state);
        return state.group;
    }
    static void setLayouts(const QString &layouts)
    {
        QCOMPARE(QProcess::execute(u"setxkbmap"_qs, {u"-layout"_qs, layouts}), 0);
        XkbLockGroup(display(), XkbUseCoreKbd, 0);
        XSync(display(), False);
    }
#endif

private slots:
    void nothingHappensWithoutAnXServer()
    {
        if (QGuiApplication::platformName() == u"xcb" || QGuiApplication::platformName() == u"windows")
            QSKIP("runs on a platform other than xcb and windows");
        QVERIFY(!KeyboardLayout::activateRussian());
        QVERIFY(!KeyboardLayout::activateRussian());
    }

    void russianGroupBecomesActive_data()
    {
        QTest::addColumn<QString>("layouts");
        QTest::addColumn<bool>("switched");
        QTest::addColumn<int>("group");
        QTest::newRow("us,ru") << u"us,ru"_qs << true << 1;
        QTest::newRow("ru alone") << u"ru"_qs << true << 0;
        QTest::newRow("de,us,ru") << u"de,us,ru"_qs << true << 2;
        QTest::newRow("no Russian") << u"us,de"_qs << false << 0;
    }
    void russianGroupBecomesActive()
    {
#ifdef TARVEL_HAVE_X11
        if (QGuiApplication::platformName() != u"xcb" || !qEnvironmentVariableIsSet("TARVEL_XVFB"))
            QSKIP("needs a throw-away X server (run through xvfb-run with TARVEL_XVFB set)");
        QFETCH(QString, layouts);
        QFETCH(bool, switched);
        QFETCH(int, group);
        setLayouts(layouts);
        QCOMPARE(KeyboardLayout::activateRussian(), switched);
        QCOMPARE(activeGroup(), group);
        // The keymap itself is left as the user had it.
        QProcess query;
        query.start(u"setxkbmap"_qs, {u"-query"_qs});
        QVERIFY(query.waitForFinished());
        QVERIFY(QString::fromLatin1(query.readAllStandardOutput()).contains(u"layout:     "_qs + layouts));
#else
        QSKIP("built without X11");
#endif
    }

    // On Windows: a Russian layout among the user's becomes the thread's layout, and the
    // list of layouts stays as it was; without one nothing changes.
    void installedRussianLayoutBecomesActive()
    {
#ifdef Q_OS_WIN
        if (QGuiApplication::platformName() != u"windows")
            QSKIP("needs the windows platform");
        const auto layouts = [] {
            std::vector<HKL> list(size_t(GetKeyboardLayoutList(0, nullptr)), nullptr);
            list.resize(size_t(GetKeyboardLayoutList(int(list.size()), list.data())));
            return list;
        };
        const auto isRussian = [](HKL layout) {
            return PRIMARYLANGID(LANGID(reinterpret_cast<UINT_PTR>(layout) & 0xFFFF)) == LANG_RUSSIAN;
        };
        const std::vector<HKL> before = layouts();
        QVERIFY(!before.empty());
        const bool hasRussian = std::any_of(before.cbegin(), before.cend(), isRussian);
        const HKL active = GetKeyboardLayout(0);
        QCOMPARE(KeyboardLayout::activateRussian(), hasRussian);
        QVERIFY(layouts() == before);
        if (hasRussian)
            QVERIFY(isRussian(GetKeyboardLayout(0)));
        else
            QCOMPARE(GetKeyboardLayout(0), active);
#else
        QSKIP("Windows only");
#endif
    }
};

QTEST_MAIN(TestKeyboardLayout)
#include "tst_keyboardlayout.moc"
