// The watch over modal windows: an application-wide event filter that sees each window
// shown modally, hands it to the answer the test declared, and fails the test and closes
// the window otherwise.
#include "ModalBoxes.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <deque>
#include <map>

namespace ModalBoxes {
namespace {

// The running test function and data row; declarations belong to one of them.
QByteArray runningTest()
{
    const char *function = QTest::currentTestFunction();
    const char *tag = QTest::currentDataTag();
    return QByteArray(function ? function : "") + '/' + (tag ? tag : "");
}

void fail(const QString &message)
{
    if (QTest::currentTestFunction())
        QTest::qFail(qPrintable(message), __FILE__, __LINE__);
    else
        qWarning("%s", qPrintable(message));
}

// Closes the box as its cancel button or its close box would.
void closeBox(QWidget *box)
{
    if (!box->isVisible())
        return;
    if (auto *dialog = qobject_cast<QDialog *>(box))
        dialog->reject();
    else
        box->close();
}

struct Declared
{
    Answer answer;
    QByteArray test;
};

class Watch : public QObject
{
public:
    std::deque<Declared> once;       // expect(), in order
    std::map<int, Declared> always;  // Answering, by id
    int lastId = 0;

    Answer take()
    {
        const QByteArray test = runningTest();
        while (!once.empty()) {
            Declared next = std::move(once.front());
            once.pop_front();
            if (next.test == test)
                return next.answer;
        }
        for (auto it = always.rbegin(); it != always.rend(); ++it)
            if (it->second.test == test)
                return it->second.answer;
        return {};
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Spontaneous showing (after minimising) is no new box.
        if (event->type() != QEvent::Show || event->spontaneous() || !watched->isWidgetType())
            return false;
        auto *box = static_cast<QWidget *>(watched);
        if (!box->isWindow() || !box->isModal())
            return false;
        const QPointer<QWidget> guarded(box);
        if (Answer answer = take()) {
            // Once the box is up, inside its own event loop.
            QTimer::singleShot(0, box, [guarded, answer] {
                if (!guarded || !guarded->isVisible())
                    return;
                const QString named = describe(guarded);
                answer(guarded);
                if (guarded && guarded->isVisible()) {
                    fail(QStringLiteral("The modal box %1 stayed open after the test's answer").arg(named));
                    closeBox(guarded);
                }
            });
            return false;
        }
        fail(QStringLiteral("A modal box the test did not expect opened: %1").arg(describe(box)));
        // Closed as soon as it runs its event loop, so that the code that opened it returns.
        QTimer::singleShot(0, box, [guarded] {
            if (guarded)
                closeBox(guarded);
        });
        return false;
    }
};

Watch *watch()
{
    static Watch *const instance = new Watch;
    return instance;
}

}  // namespace

void guard()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QCoreApplication::instance()->installEventFilter(watch());
}

void expect(Answer answer)
{
    guard();
    watch()->once.push_back({std::move(answer), runningTest()});
}

Answering::Answering(Answer answer) : m_id(++watch()->lastId)
{
    guard();
    watch()->always[m_id] = {std::move(answer), runningTest()};
}

Answering::~Answering()
{
    watch()->always.erase(m_id);
}

QString describe(const QWidget *box)
{
    QString text;
    if (const auto *message = qobject_cast<const QMessageBox *>(box))
        text = message->text();
    QString named = QStringLiteral("\"%1\"").arg(box->windowTitle());
    if (!text.isEmpty())
        named += QStringLiteral(": ") + text;
    return named + QStringLiteral(" (%1)").arg(QString::fromLatin1(box->metaObject()->className()));
}

}  // namespace ModalBoxes
