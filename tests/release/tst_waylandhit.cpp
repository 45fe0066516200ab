// The find dialog's hit on a real Wayland compositor (run by smoke-wayland.sh under
// weston): the compositor does not hand the activation to the main window on request, so
// the hit must be drawn while the main window stays inactive and the dialog is open. The
// dialog is tied to the main window, so that the compositor keeps it above it.
#include "Catalogue.h"
#include "FindDialog.h"
#include "Forms.h"
#include "GBEdit.h"
#include "ReadingState.h"
#include "RichView.h"
#include "Startup.h"
#include "TForm1.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QWindow>

class TestWaylandHit : public QObject
{
    Q_OBJECT

    std::unique_ptr<TarvelWindows> windows;

    // Pixels of the picture within `rect` in about the colour `colour`.
    static int pixelsLike(const QImage &picture, const QRect &rect, const QColor &colour)
    {
        int count = 0;
        for (int y = rect.top(); y <= rect.bottom(); ++y)
            for (int x = rect.left(); x <= rect.right(); ++x) {
                const QColor c = picture.pixelColor(x, y);
                if (std::abs(c.red() - colour.red()) + std::abs(c.green() - colour.green())
                        + std::abs(c.blue() - colour.blue())
                    < 30)
                    ++count;
            }
        return count;
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(QGuiApplication::platformName().startsWith(u"wayland"_qs),
                 qPrintable(QGuiApplication::platformName()));
        windows = createWindows();
        Form1->show();
        QVERIFY(QTest::qWaitForWindowExposed(Form1));
    }

    void hitIsDrawnWhileTheDialogKeepsTheFocus()
    {
        ReadingState.CurrentCode = QString::fromLatin1(BookCodes[0]);
        ReadingState.ChosenNodeText = BookTitles[0];
        Form1->ReadMat();
        RichView *view = Form1->r;
        // What Ctrl+F runs: weston's headless back end has no keyboard to press it with,
        // and gives no window the activation.
        Form1->N1Click(Form1->N1);
        TForm2 *dialog = windows->form2.get();
        QVERIFY(dialog->isVisible());
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        // The dialog goes with the main window and stays above it.
        QCOMPARE(dialog->windowHandle()->transientParent(), Form1->windowHandle());

        dialog->E->setText(u"Бог"_qs);
        QTest::mouseClick(dialog->B1, Qt::LeftButton);
        QCOMPARE(view->selText(), u"Бог"_qs);
        QCOMPARE(dialog->B1->text(), u"Найти далее"_qs);
        QTest::qWait(300);  // whatever the compositor makes of the request to activate

        // Drawn in the colours of the focused view, wherever the focus is now.
        QVERIFY(view->isSelectionDrawn());
        QCoreApplication::processEvents();
        const QImage picture = view->viewport()->grab().toImage();
        QTextCursor start = view->textCursor();
        start.setPosition(view->selStart());
        QTextCursor end = view->textCursor();
        end.setPosition(view->selStart() + view->selLength());
        const QRect hit = view->cursorRect(start).united(view->cursorRect(end)).adjusted(2, 2, -2, -2);
        const qreal ratio = picture.devicePixelRatio();
        const QRect inPicture(QPoint(int(hit.left() * ratio), int(hit.top() * ratio)),
                              QPoint(int(hit.right() * ratio), int(hit.bottom() * ratio)));
        const QColor highlight = view->palette().color(QPalette::Active, QPalette::Highlight);
        const int highlighted = pixelsLike(picture, inPicture, highlight);
        QVERIFY2(highlighted > inPicture.width() * inPicture.height() / 3,
                 qPrintable(
                     u"%1 of %2 pixels highlighted; focus window %3"_qs.arg(highlighted)
                         .arg(inPicture.width() * inPicture.height())
                         .arg(QGuiApplication::focusWindow() ? QGuiApplication::focusWindow()->title() : u"none"_qs)));
        qInfo("hit drawn: %d highlighted pixels; focus window: %s", highlighted,
              QGuiApplication::focusWindow() ? qPrintable(QGuiApplication::focusWindow()->title()) : "none");
    }
};

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    TestWaylandHit test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_waylandhit.moc"
