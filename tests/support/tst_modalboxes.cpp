// The modal-box guard's own test. A probe suite, run as a child process of this one, opens
// boxes in the ways the suites do; its output must show each test passed or failed as the
// guard promises, a box nobody expected failing its test at once, named, and closed.
#include "ModalBoxes.h"

#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {
QMessageBox::StandardButton ask()
{
    return QMessageBox::question(nullptr, QStringLiteral("Question"), QStringLiteral("Search on?"));
}

void clickYes(QWidget *box)
{
    auto *message = qobject_cast<QMessageBox *>(box);
    QVERIFY(message);
    message->button(QMessageBox::Yes)->click();
}
}  // namespace

// The probe: each of its tests passes or fails as the outer test's table says. Its box
// speaks ASCII, as QtTest writes its results file in the local code page on Windows.
class Probe : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { ModalBoxes::guard(); }
    void unexpectedBoxFails() { ask(); }
    void declaredBoxIsAnswered()
    {
        ModalBoxes::expect(clickYes);
        QCOMPARE(ask(), QMessageBox::Yes);
    }
    void declarationLeftOver() { ModalBoxes::expect(clickYes); }
    void earlierDeclarationAnswersNothing() { ask(); }
    void answerThatLeavesTheBoxOpenFails()
    {
        ModalBoxes::expect([](QWidget *) {});
        ask();
    }
    void answeringAnswersEveryBox()
    {
        const ModalBoxes::Answering answering(clickYes);
        QCOMPARE(ask(), QMessageBox::Yes);
        QCOMPARE(ask(), QMessageBox::Yes);
    }
    void answeringEndsWithItsScope()
    {
        {
            const ModalBoxes::Answering answering(clickYes);
        }
        ask();
    }
    void dataRow_data()
    {
        QTest::addColumn<bool>("declare");
        QTest::newRow("declared") << true;
        QTest::newRow("not declared") << false;
    }
    void dataRow()
    {
        QFETCH(bool, declare);
        if (declare)
            ModalBoxes::expect(clickYes);
        ask();
    }
};

class TestModalBoxes : public QObject
{
    Q_OBJECT
    QString output;

private slots:
    void initTestCase()
    {
        // The probe writes its results to a file (a child's standard output does not come
        // back through every platform's pipes: Wine's).
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString results = dir.filePath(QStringLiteral("probe.txt"));
        QProcess probe;
        probe.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--probe"), results});
        QVERIFY(probe.waitForStarted());
        // A box left waiting would hang the probe: it must end long before that.
        QVERIFY2(probe.waitForFinished(60000), "the probe hangs on a modal box");
        QFile file(results);
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(QStringLiteral("exit %1").arg(probe.exitCode())));
        output = QString::fromUtf8(file.readAll());
        QVERIFY2(output.contains(QStringLiteral("Totals:")), qPrintable(output.left(2000)));
    }

    void eachProbeEndsAsPromised_data()
    {
        QTest::addColumn<QString>("function");
        QTest::addColumn<bool>("passes");
        QTest::addColumn<QString>("message");
        const QString unexpected = QStringLiteral(
            "A modal box the test did not expect opened: \"Question\": Search on?");
        QTest::newRow("an unexpected box") << "unexpectedBoxFails" << false << unexpected;
        QTest::newRow("a declared box") << "declaredBoxIsAnswered" << true << QString();
        QTest::newRow("a declaration no box took") << "declarationLeftOver" << true << QString();
        QTest::newRow("an earlier test's declaration") << "earlierDeclarationAnswersNothing" << false << unexpected;
        QTest::newRow("an answer that leaves the box open")
            << "answerThatLeavesTheBoxOpenFails" << false << QStringLiteral("stayed open after the test's answer");
        QTest::newRow("answering every box") << "answeringAnswersEveryBox" << true << QString();
        QTest::newRow("answering past its scope") << "answeringEndsWithItsScope" << false << unexpected;
        QTest::newRow("a declaring row") << "dataRow(declared)" << true << QString();
        QTest::newRow("a row after it") << "dataRow(not declared)" << false << unexpected;
    }

    void eachProbeEndsAsPromised()
    {
        QFETCH(QString, function);
        QFETCH(bool, passes);
        QFETCH(QString, message);
        const QString name = QStringLiteral("Probe::")
                             + (function.contains(u'(') ? function : function + QStringLiteral("()"));
        const QString pass = QStringLiteral("PASS   : ") + name, fail = QStringLiteral("FAIL!  : ") + name;
        QVERIFY2(output.contains(passes ? pass : fail), qPrintable(output));
        QVERIFY2(!output.contains(passes ? fail : pass), qPrintable(output));
        if (!message.isEmpty()) {
            // The failure's own line, up to where QtTest names the place.
            const qsizetype at = output.indexOf(fail);
            QVERIFY2(output.mid(at, output.indexOf(QStringLiteral("Loc:"), at) - at).contains(message),
                     qPrintable(output.mid(at, 300)));
        }
    }
};

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc > 2 && QByteArrayView(argv[1]) == "--probe") {
        Probe probe;
        return QTest::qExec(&probe, {QString::fromLocal8Bit(argv[0]), QStringLiteral("-o"),
                                     QString::fromLocal8Bit(argv[2]) + QStringLiteral(",txt")});
    }
    TestModalBoxes test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_modalboxes.moc"
