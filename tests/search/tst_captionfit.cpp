// Caption fitting on its own: controls at fixed places with captions longer than their
// width, in rows, given in any order; what must hold after the fit.
#include "CaptionFit.h"

#include <QCheckBox>
#include <QTest>

// Qt Test runs fit() once for each row that fit_data() adds. A row describes its controls as
// strings; fit() builds real check boxes from them, keeps their geometry, lets CaptionFit widen
// them and compares the two states. No exact positions are expected, since caption widths depend
// on the font and style.
class TestCaptionFit : public QObject
{
    Q_OBJECT
private slots:
    void fit_data();
    void fit();
};

void TestCaptionFit::fit_data()
{
    // Each control as "x y width caption", in the order the list gives them to the fit.
    QTest::addColumn<QStringList>("controls");
    QTest::addColumn<int>("windowWidth");
    QTest::newRow("one control, room enough") << QStringList{"10 10 20 Во всей Библии"} << 400;
    QTest::newRow("one control past the window's edge") << QStringList{"10 10 20 Во всей Библии"} << 40;
    QTest::newRow("a row of three, left to right")
        << QStringList{"10 10 40 С учётом регистра", "60 10 40 Слово целиком", "110 10 40 Во всей Библии"} << 400;
    QTest::newRow("a row of three, listed right to left")
        << QStringList{"110 10 40 Во всей Библии", "60 10 40 Слово целиком", "10 10 40 С учётом регистра"} << 400;
    QTest::newRow("a row of three past the edge")
        << QStringList{"60 10 40 Слово целиком", "10 10 40 С учётом регистра", "110 10 40 Во всей Библии"} << 150;
    // The control at y 40 spans the columns of both upper ones, yet has nothing to its left in its
    // own row, so its x must stay 10 even if the one at x 60 moves.
    QTest::newRow("two rows: the lower one is not pushed")
        << QStringList{"10 10 40 С учётом регистра", "10 40 200 Слово", "60 10 40 Во всей Библии"} << 400;
    QTest::newRow("wide enough already") << QStringList{"10 10 300 Слово", "320 10 60 Дело"} << 400;
}

void TestCaptionFit::fit()
{
    QFETCH(QStringList, controls);
    QFETCH(int, windowWidth);
    QWidget window;
    window.resize(windowWidth, 100);
    QList<QWidget *> list;
    // Shares its indexes with list and controls. Rows and neighbours are judged from these places,
    // because the fit may move the controls.
    QList<QRect> before;
    for (const QString &control : controls) {
        // "10 10 40 С учётом регистра" gives x 10, y 10 and width 40; the parts from the fourth on
        // are joined again, so a caption may contain spaces.
        const QStringList parts = control.split(u' ');
        auto *box = new QCheckBox(parts.mid(3).join(u' '), &window);
        box->setGeometry(parts[0].toInt(), parts[1].toInt(), parts[2].toInt(), 17);
        list << box;
        before << box->geometry();
    }
    CaptionFit::widenToText(&window, list);

    for (qsizetype i = 0; i < list.size(); ++i) {
        const QWidget *a = list[i];
        const QString name = controls[i];
        QVERIFY2(a->width() >= a->sizeHint().width(), qPrintable(name + QStringLiteral(": narrower than its caption")));
        QVERIFY2(a->width() >= before[i].width(), qPrintable(name + QStringLiteral(": made narrower")));
        // The window's width is read after the fit, so a window that has grown to hold its
        // controls passes.
        QVERIFY2(a->x() + a->width() <= window.width(), qPrintable(name + QStringLiteral(": past the window's edge")));
        QCOMPARE(a->y(), before[i].y());
        bool hasLeftNeighbour = false;
        for (qsizetype j = 0; j < list.size(); ++j) {
            const QWidget *b = list[j];
            const bool sameRow = before[i].y() == before[j].y();
            // This also skips the control itself, as its x is equal. Each pair in a row is checked
            // once, from its left member.
            if (!sameRow || before[j].x() <= before[i].x())
                continue;
            // b stands to the right of a in its row: still so, and not touching it.
            QVERIFY2(b->x() > a->x() + a->width(), qPrintable(name + QStringLiteral(" reaches ") + controls[j]));
        }
        for (qsizetype j = 0; j < list.size(); ++j)
            hasLeftNeighbour = hasLeftNeighbour || (before[j].y() == before[i].y() && before[j].x() < before[i].x());
        if (!hasLeftNeighbour)
            QVERIFY2(a->x() == before[i].x(),
                     qPrintable(name + QStringLiteral(": moved though nothing stands to its left")));
    }
}

QTEST_MAIN(TestCaptionFit)
#include "tst_captionfit.moc"
