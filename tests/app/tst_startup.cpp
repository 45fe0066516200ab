// Start-up order, shutdown order, exit codes and the error box for escaping errors.
#include "Catalogue.h"
#include "Errors.h"
#include "FindDialog.h"
#include "About.h"
#include "Forms.h"
#include "Startup.h"
#include "TForm1.h"
#include "TarvelApplication.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QWindow>

namespace {
// Answers the next modal box, handing what it showed to the caller.
void answerNextBox(QString *title, QString *text, QMessageBox::Icon *icon)
{
    QTimer::singleShot(50, [=] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return answerNextBox(title, text, icon);
        *title = box->windowTitle();
        *text = box->text();
        *icon = box->icon();
        box->button(QMessageBox::Ok)->click();
    });
}
} // namespace

class TestStartup : public QObject
{
    Q_OBJECT
private slots:
    void applicationTitleAndVersion()
    {
        QCOMPARE(TarvelApplication::title(), u"Тарвель 1.11"_qs);
        // No display name of its own, which X11 and Wayland would append to every window
        // title: what Qt reports is the application's name.
        QCOMPARE(QGuiApplication::applicationDisplayName(), QCoreApplication::applicationName());
        QCOMPARE(QCoreApplication::applicationVersion(), u"1.1.0.0"_qs);
        QVERIFY(!QGuiApplication::windowIcon().isNull());
        QVERIFY(!QGuiApplication::windowIcon().pixmap(32).isNull());  // the image is in the program
    }

    // Each window's title, as its platform window has it, is its designed caption.
    void windowsHaveTheirDesignedCaptions()
    {
        const std::unique_ptr<TarvelWindows> windows = createWindows();
        const std::pair<QWidget *, QString> expected[] = {
            {Form1, u"Священные книги Ветхого и Нового Заветa"_qs},
            {Form2, u"Поиск"_qs},
            {Form3, u"О программе"_qs},
        };
        for (const auto &[window, caption] : expected) {
            window->show();
            QVERIFY(QTest::qWaitForWindowExposed(window));
            QCOMPARE(window->windowHandle()->title(), caption);
            window->hide();
        }
    }

    void runShowsMainWindowAndEndsWithZero()
    {
        QStringList destroyed;
        bool checked = false;
        QTimer::singleShot(0, [&] {
            QVERIFY(Form1 && Form2 && Form3);
            QVERIFY(Form1->isVisible());
            QVERIFY(!Form2->isVisible());
            QVERIFY(!Form3->isVisible());
            QVERIFY(qobject_cast<TForm2 *>(Form2));
            QVERIFY(qobject_cast<TForm3 *>(Form3));
            QCOMPARE(BookTitles[0], u"Бытие"_qs);
            QCOMPARE(BookTitles[76], u"Откровение Иоанна Богослова (Апокалипсис)"_qs);
            QCOMPARE(Form1->windowTitle(), u"Священные книги Ветхого и Нового Заветa"_qs);
            QVERIFY(!Form1->windowIcon().isNull());
            QObject::connect(Form1, &QObject::destroyed, [&] { destroyed << "Form1"; });
            QObject::connect(Form2, &QObject::destroyed, [&] { destroyed << "Form2"; });
            QObject::connect(Form3, &QObject::destroyed, [&] { destroyed << "Form3"; });
            // Closing a dialog never ends the program; closing the main window does,
            // also while the search dialog is open.
            Form2->show();
            Form2->close();
            Form2->show();
            checked = true;
            Form1->close();
        });
        const int code = runTarvel(*static_cast<TarvelApplication *>(qApp));
        QVERIFY(checked);
        QCOMPARE(code, 0);
        QCOMPARE(destroyed, QStringList({"Form3", "Form2", "Form1"}));
        QCOMPARE(Form1, nullptr);
    }

    void escapingErrorIsShownAndProgramCarriesOn()
    {
        QString title, text;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        answerNextBox(&title, &text, &icon);
        bool after = false;
        QTimer::singleShot(0, [] { throw ResourceNotFound(u"xyz"_qs); });
        QTimer::singleShot(10, [&] { after = true; });
        QTRY_VERIFY(after);
        QTRY_COMPARE(text, u"Resource xyz not found"_qs);
        QCOMPARE(title, u"Тарвель 1.11"_qs);
        QCOMPARE(icon, QMessageBox::Critical);
    }

    void failedStartupShowsMessageAndEndsWithOne()
    {
        QString title, text;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        answerNextBox(&title, &text, &icon);
        const int code = runTarvel(*static_cast<TarvelApplication *>(qApp), []() -> std::unique_ptr<TarvelWindows> {
            throw TarvelError(u"Окно не создано"_qs);
        });
        QCOMPARE(code, 1);
        QCOMPARE(text, u"Окно не создано"_qs);
        QCOMPARE(title, u"Тарвель 1.11"_qs);
    }
};

int main(int argc, char **argv)
{
    TarvelApplication app(argc, argv);
    TestStartup test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_startup.moc"
