// Keeping the windows on the screen: the rule for a frame and an area, and the three
// windows as start-up makes them, placed where they do not fit.
#include "About.h"
#include "ConcordanceWindow.h"
#include "FindDialog.h"
#include "Forms.h"
#include "GoToDialog.h"
#include "ModalBoxes.h"
#include "ScreenFit.h"
#include "Startup.h"
#include "TForm1.h"

#include <QApplication>
#include <QPushButton>
#include <QScreen>
#include <QTest>

class TestScreenFit : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { ModalBoxes::guard(); }

    void fitted_data()
    {
        QTest::addColumn<QRect>("frame");
        QTest::addColumn<QRect>("expected");
        const QRect area(0, 30, 800, 570);  // a panel above
        QTest::newRow("fits: kept") << QRect(175, 154, 544, 375) << QRect(175, 154, 544, 375);
        QTest::newRow("past the right edge") << QRect(350, 308, 544, 200) << QRect(256, 308, 544, 200);
        QTest::newRow("past the bottom") << QRect(280, 400, 253, 332) << QRect(280, 268, 253, 332);
        QTest::newRow("under the panel") << QRect(261, 0, 332, 100) << QRect(261, 30, 332, 100);
        QTest::newRow("left of the screen") << QRect(-50, 100, 300, 100) << QRect(0, 100, 300, 100);
        QTest::newRow("too large: shrunk") << QRect(350, 308, 1088, 750) << QRect(0, 30, 800, 570);
        QTest::newRow("too high only") << QRect(100, 226, 253, 664) << QRect(100, 30, 253, 570);
        (void)area;
    }
    void fitted()
    {
        QFETCH(QRect, frame);
        QFETCH(QRect, expected);
        QCOMPARE(ScreenFit::fitted(frame, QRect(0, 30, 800, 570)), expected);
    }

    // The real windows, shown where they do not fit on the screen, come onto it; the
    // designed places, which fit, are kept.
    void windowsComeOntoTheScreen()
    {
        auto windows = createWindows();
        const QRect screen = Form1->screen()->availableGeometry();
        Form1->show();
        QVERIFY(QTest::qWaitForWindowExposed(Form1));
        QCOMPARE(Form1->pos(), QPoint(175, 154));
        const QSize designed = Form1->size();
        Form1->hide();

        Form1->move(screen.right() - 100, screen.bottom() - 100);
        Form1->show();
        QVERIFY(QTest::qWaitForWindowExposed(Form1));
        QTRY_VERIFY(screen.contains(Form1->frameGeometry().marginsRemoved(QMargins(2, 2, 2, 2))));
        QCOMPARE(Form1->size(), designed);  // moved only

        Form1->resize(screen.width() + 300, screen.height() + 300);
        Form1->hide();
        Form1->show();
        QTRY_VERIFY(screen.contains(Form1->frameGeometry().topLeft()));
        QVERIFY(Form1->width() <= screen.width() && Form1->height() <= screen.height());

        Form2->move(screen.right() - 50, 0);
        Form2->show();
        QTRY_VERIFY(screen.contains(Form2->frameGeometry().marginsRemoved(QMargins(2, 2, 2, 2))));
        Form2->hide();

        // The About box, too high for its place: moved up, and shrunk where it must be.
        auto *about = windows->form3.get();
        about->move(280, screen.bottom() - 100);
        ModalBoxes::expect([about, screen](QWidget *) {
            QTRY_VERIFY(screen.contains(about->frameGeometry().marginsRemoved(QMargins(2, 2, 2, 2))));
            QVERIFY(about->rect().contains(about->Button1->geometry()));
            about->reject();
        });
        about->exec();
    }

    // On the test's screen (800 x 600, so 400 x 300 at scale factor 2, in the run made for it) every window
    // fits whole with its frame: its layout's minimum too, not only the place it is put.
    void everyWindowFitsTheScreen()
    {
        auto windows = createWindows();
        const QRect screen = Form1->screen()->availableGeometry();
        const auto fits = [screen](QWidget *window) {
            const QRect frame = window->frameGeometry();
            const QSize least = window->minimumSizeHint().expandedTo(window->minimumSize());
            const QString where = QStringLiteral("%1: frame %2,%3 %4x%5, least %6x%7 on %8x%9")
                                      .arg(window->windowTitle())
                                      .arg(frame.x())
                                      .arg(frame.y())
                                      .arg(frame.width())
                                      .arg(frame.height())
                                      .arg(least.width())
                                      .arg(least.height())
                                      .arg(screen.width())
                                      .arg(screen.height());
            // The thin border of a frame may lie off the edge (and a pixel more, rounded at a
            // scale factor); the caption and the window may not.
            QVERIFY2(screen.adjusted(-2, -2, 2, 2).contains(window->geometry()) && frame.top() >= screen.top() - 2,
                     qPrintable(where));
            QVERIFY2(least.width() <= screen.width() && least.height() <= screen.height(), qPrintable(where));
        };
        Form1->show();
        QVERIFY(QTest::qWaitForWindowExposed(Form1));
        QTest::qWait(50);
        fits(Form1);
        for (QWidget *window : {Form2, static_cast<QWidget *>(windows->placeForm.get()),
                                static_cast<QWidget *>(windows->concordance.get())}) {
            if (window == windows->concordance.get())
                windows->concordance->present();
            else
                window->show();
            QVERIFY(QTest::qWaitForWindowExposed(window));
            QTest::qWait(50);
            fits(window);
            window->hide();
        }
        auto *about = windows->form3.get();
        ModalBoxes::expect([about, &fits](QWidget *) {
            fits(about);
            about->reject();
        });
        about->exec();
    }
};

QTEST_MAIN(TestScreenFit)
#include "tst_screenfit.moc"
