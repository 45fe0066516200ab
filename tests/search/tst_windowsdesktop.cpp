// The program on the windows platform (under Wine in the cross build's tests): its dialogs
// and boxes are owned windows, which Windows gives no task bar button of their own and keeps
// above their owner; the windows' face is drawn with the program's text engine, also where
// Wine's own fonts (with their "MS Sans Serif") are installed.
#include "FindDialog.h"
#include "Forms.h"
#include "GBEdit.h"
#include "ModalBoxes.h"
#include "Startup.h"
#include "TForm1.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QWindow>

#include <windows.h>

namespace {
HWND handle(const QWidget *widget)
{
    return reinterpret_cast<HWND>(widget->winId());
}

// Owned, and not asking for a button of its own.
bool ownedBy(const QWidget *window, const QWidget *owner)
{
    const HWND hwnd = handle(window);
    return GetWindow(hwnd, GW_OWNER) == handle(owner) && !(GetWindowLongPtrW(hwnd, GWL_EXSTYLE) & WS_EX_APPWINDOW);
}
}  // namespace

class TestWindowsDesktop : public QObject
{
    Q_OBJECT

    std::unique_ptr<TarvelWindows> windows;

private slots:
    void initTestCase()
    {
        if (QGuiApplication::platformName() != u"windows")
            QSKIP("needs the windows platform");
        ModalBoxes::guard();
        windows = createWindows();
        Form1->show();
        QVERIFY(QTest::qWaitForWindowExposed(Form1));
    }

    void findDialogAndItsBox()
    {
        TForm2 *dialog = windows->form2.get();
        Form1->N1Click(nullptr);
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        QVERIFY(ownedBy(dialog, Form1));

        bool boxOwned = false;
        ModalBoxes::expect([&](QWidget *box) {
            boxOwned = ownedBy(box, dialog);
            static_cast<QMessageBox *>(box)->button(QMessageBox::Cancel)->click();
        });
        dialog->E->setText(u"щъщыъы"_qs);
        dialog->B1->click();
        QVERIFY(boxOwned);
        dialog->hide();
    }

    // The captions in the design's face come out as letters, whatever the system's "MS Sans
    // Serif" is: a face the engine cannot draw (a bitmap face, as Wine's fonts have one)
    // must not be the one chosen.
    void windowsFaceIsDrawn()
    {
        QLabel label(u"Во всей Библии"_qs);
        label.setFont(QFont(u"MS Sans Serif"_qs, 8));
        label.adjustSize();
        const QString drawn = QFontInfo(label.font()).family();
        if (QFontDatabase::families().contains(u"MS Sans Serif"_qs)
            && !QFontDatabase::isSmoothlyScalable(u"MS Sans Serif"_qs))
            QVERIFY2(drawn != u"MS Sans Serif"_qs, qPrintable(drawn));
        const QImage image = label.grab().toImage();
        int dark = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                dark += qGray(image.pixel(x, y)) < 128;
        QVERIFY2(dark > 20, qPrintable(u"%1 dark pixels in %2"_qs.arg(dark).arg(drawn)));
    }
};

QTEST_MAIN(TestWindowsDesktop)
#include "tst_windowsdesktop.moc"
