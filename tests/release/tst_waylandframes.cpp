// The windows of fixed size on a real Wayland compositor (run by windows-wayland.sh under
// weston): Qt's own frame offers a maximise button whatever the window asks for, and weston
// answers a maximise with the whole screen, which a window of fixed size cannot take, so
// it ends the program. Each fixed window is maximised as the frame's button does it: it
// must stay as it was, and the program connected. Also: the main window's zoom badge and
// the find dialog on Wayland, and no warnings from the whole run.
#include "About.h"
#include "Catalogue.h"
#include "FindDialog.h"
#include "FixedSize.h"
#include "Forms.h"
#include "GoToDialog.h"
#include "ReadingState.h"
#include "RichView.h"
#include "Startup.h"
#include "TForm1.h"
#include "ZoomBadge.h"

#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QWindow>

#include <functional>

namespace {
QStringList warnings;
QtMessageHandler testHandler = nullptr;

void recordWarnings(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtWarningMsg || type == QtCriticalMsg || type == QtFatalMsg)
        warnings.append(message);
    testHandler(type, context, message);
}
}  // namespace

class TestWaylandFrames : public QObject
{
    Q_OBJECT

    std::unique_ptr<TarvelWindows> windows;
    std::unique_ptr<QMessageBox> box;

private slots:
    void initTestCase()
    {
        QVERIFY2(QGuiApplication::platformName().startsWith(u"wayland"_qs),
                 qPrintable(QGuiApplication::platformName()));
        testHandler = qInstallMessageHandler(recordWarnings);
        windows = createWindows();
        Form1->show();
        QVERIFY(QTest::qWaitForWindowExposed(Form1));
        ReadingState.CurrentCode = QString::fromLatin1(BookCodes[42]);
        ReadingState.ChosenNodeText = BookTitles[42];
        Form1->ReadMat();
    }

    void fixedWindowsAreNotMaximised_data()
    {
        QTest::addColumn<std::function<QWidget *()>>("open");
        TarvelWindows *w = windows.get();
        // What Ctrl+F, the menu's "О программе" (without its modal loop) and Ctrl+L run:
        // weston's headless back end has no keyboard to press them with.
        QTest::newRow("Поиск") << std::function<QWidget *()>([] {
            Form1->N1Click(Form1->N1);
            return static_cast<QWidget *>(Form2);
        });
        QTest::newRow("О программе") << std::function<QWidget *()>([] {
            Form3->winId();
            Form3->windowHandle()->setTransientParent(Form1->windowHandle());
            Form3->show();
            return static_cast<QWidget *>(Form3);
        });
        QTest::newRow("Перейти к месту") << std::function<QWidget *()>([w] {
            Form1->N3Click(Form1);
            return static_cast<QWidget *>(w->placeForm.get());
        });
        // A message box is of fixed size too.
        QTest::newRow("Confirm") << std::function<QWidget *()>([this] {
            box = std::make_unique<QMessageBox>(QMessageBox::Question, u"Confirm"_qs, u"Искать сначала?"_qs,
                                                QMessageBox::Ok | QMessageBox::Cancel, Form1);
            box->show();
            return static_cast<QWidget *>(box.get());
        });
    }

    void fixedWindowsAreNotMaximised()
    {
        QFETCH(std::function<QWidget *()>, open);
        QWidget *window = open();
        QVERIFY(window->isVisible());
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QTest::qWait(200);  // the compositor's first configure applied
        QWindow *handle = window->windowHandle();
        QVERIFY2(FixedSize::isFixed(handle), qPrintable(u"%1: %2 to %3"_qs.arg(window->windowTitle())
                                                            .arg(QVariant(handle->minimumSize()).toString(),
                                                                 QVariant(handle->maximumSize()).toString())));
        QVERIFY(!(window->windowFlags() & Qt::WindowMaximizeButtonHint));
        const QSize size = handle->size();

        // The frame's maximise button, twice: each press toggles the state it asks for.
        for (int press = 0; press < 2; ++press) {
            handle->setWindowStates(handle->windowStates() ^ Qt::WindowMaximized);
            QVERIFY(!(handle->windowStates() & Qt::WindowMaximized));
            QTest::qWait(300);  // whatever the compositor answers
            QVERIFY(!(handle->windowStates() & Qt::WindowMaximized));
            QVERIFY(!(window->windowState() & Qt::WindowMaximized));
            QCOMPARE(handle->size(), size);
            QVERIFY(window->isVisible());
        }
        window->hide();
    }

    // The zoom badge shows over the text's top right corner, within the main window; the
    // find dialog goes with the main window and keeps its size.
    void zoomBadgeAndFindDialog()
    {
        RichView *view = Form1->r;
        view->setFocus();
        QTest::keyClick(view, Qt::Key_Plus, Qt::ControlModifier);
        ZoomBadge *badge = view->zoomBadge();
        QTRY_VERIFY(badge->isVisible());
        QVERIFY2(!badge->shownText().isEmpty(), "the badge shows no figure");
        const QRect inWindow(badge->mapTo(Form1, QPoint()), badge->size());
        QVERIFY2(Form1->rect().contains(inWindow), qPrintable(u"badge at %1,%2 %3×%4"_qs.arg(inWindow.x())
                                                                  .arg(inWindow.y())
                                                                  .arg(inWindow.width())
                                                                  .arg(inWindow.height())));
        QWidget *area = view->viewport();
        const QRect areaInWindow(area->mapTo(Form1, QPoint()), area->size());
        QVERIFY(areaInWindow.contains(inWindow) && inWindow.top() < areaInWindow.center().y()
                && inWindow.left() > areaInWindow.center().x());
        QTest::keyClick(view, Qt::Key_Minus, Qt::ControlModifier);

        Form1->N1Click(Form1->N1);
        QVERIFY(QTest::qWaitForWindowExposed(Form2));
        QCOMPARE(Form2->windowHandle()->transientParent(), Form1->windowHandle());
        QCOMPARE(Form2->size(), Form2->minimumSize());
        QVERIFY(Form2->screen()->availableGeometry().size().boundedTo(Form2->frameGeometry().size())
                == Form2->frameGeometry().size());
        Form2->hide();
    }

    void cleanupTestCase()
    {
        QTest::qWait(200);
        qInstallMessageHandler(testHandler);
        QVERIFY2(warnings.isEmpty(), qPrintable(u"warnings:\n"_qs + warnings.join(u'\n')));
    }
};

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    TestWaylandFrames test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_waylandframes.moc"
