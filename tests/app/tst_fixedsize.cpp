// Windows of fixed size are never maximised, by a frame's button (a request on the window's
// QWindow, as Qt's own frame on Wayland makes it) or by the program; others are, as before.
#include "FixedSize.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QTest>
#include <QWindow>

#include <functional>

// Shows a window built by the row's factory, asks for it to be maximised in one of two ways, and
// checks that this takes effect just when the window is resizable. maximise_data() supplies the
// factory, the expected answer and the way of asking; Qt Test runs maximise() once for each row.
// Each run makes its own FixedSize and window, so the rows share neither.
class TestFixedSize : public QObject
{
    Q_OBJECT

private slots:
    void maximise_data()
    {
        // A factory, not a widget, because the table is filled before the first row runs; QFETCH
        // needs this exact type, so the rows wrap their lambdas in it.
        QTest::addColumn<std::function<QWidget *()>>("make");
        QTest::addColumn<bool>("fixed");
        QTest::addColumn<bool>("byFrame");
        const auto fixedDialog = [] {
            auto *dialog = new QDialog;
            dialog->setFixedSize(240, 90);
            return static_cast<QWidget *>(dialog);
        };
        // No size is set here: the row expects the message box to be fixed by itself.
        const auto messageBox = [] {
            return static_cast<QWidget *>(new QMessageBox(QMessageBox::Question, u"Confirm"_qs, u"Искать сначала?"_qs,
                                                          QMessageBox::Ok | QMessageBox::Cancel));
        };
        const auto resizable = [] {
            auto *window = new QWidget;
            window->resize(240, 90);
            return window;
        };
        QTest::newRow("fixed dialog, frame") << std::function<QWidget *()>(fixedDialog) << true << true;
        QTest::newRow("fixed dialog, program") << std::function<QWidget *()>(fixedDialog) << true << false;
        QTest::newRow("message box, frame") << std::function<QWidget *()>(messageBox) << true << true;
        QTest::newRow("resizable, frame") << std::function<QWidget *()>(resizable) << false << true;
        QTest::newRow("resizable, program") << std::function<QWidget *()>(resizable) << false << false;
    }

    void maximise()
    {
        QFETCH(std::function<QWidget *()>, make);
        QFETCH(bool, fixed);
        QFETCH(bool, byFrame);
        // Declared before the window, so it is destroyed after it.
        FixedSize fixedSize;
        std::unique_ptr<QWidget> window(make());
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QWindow *handle = window->windowHandle();
        QCOMPARE(FixedSize::isFixed(handle), fixed);
        const QSize size = window->size();
        // The exclusive or flips just the maximised bit: clear after a plain show(), it becomes
        // set, and the other states stay.
        if (byFrame)
            handle->setWindowStates(handle->windowStates() ^ Qt::WindowMaximized);
        else
            window->showMaximized();
        QCoreApplication::processEvents();
        QCOMPARE(bool(handle->windowStates() & Qt::WindowMaximized), !fixed);
        if (fixed) {
            QVERIFY(!(window->windowState() & Qt::WindowMaximized));
            QCOMPARE(window->size(), size);
        }
    }
};

QTEST_MAIN(TestFixedSize)
#include "tst_fixedsize.moc"
