// Nothing is written without a save: a run that opens books, makes every kind of mark,
// changes the look and the reading font, shows the notebook's window and opens and cancels the open and save dialogs (Qt's own
// file dialog, which keeps a history in the settings unless kept from it), then closes
// without saving, leaves its home, settings, data, cache and temporary folders as empty as
// they were. The folders are the run's own, named through the environment before Qt starts.
#include "BookNames.h"
#include "Forms.h"
#include "LookSwitcher.h"
#include "ModalBoxes.h"
#include "NotebookSession.h"
#include "NotebookWindow.h"
#include "RichView.h"
#include "Startup.h"
#include "TForm1.h"
#include "VerseMap.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QDirIterator>
#include <QFileDialog>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>

namespace {
const char *const Folders[][2] = {{"HOME", "home"},
                                  {"XDG_CONFIG_HOME", "home/.config"},
                                  {"XDG_DATA_HOME", "home/.local/share"},
                                  {"XDG_CACHE_HOME", "home/.cache"},
                                  {"XDG_STATE_HOME", "home/.local/state"},
                                  {"TMPDIR", "tmp"}};
QString root;

QStringList filesUnder(const QString &folder)
{
    QStringList found;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (!QFileInfo(path).isDir())
            found.append(path);
    }
    return found;
}
}  // namespace

class TestNothingWritten : public QObject
{
    Q_OBJECT
private slots:
    void aRunWithMarksAndNoSaveWritesNothing()
    {
        ModalBoxes::guard();
        QVERIFY(filesUnder(root).isEmpty());
        {
            std::unique_ptr<TarvelWindows> windows = createWindows();
            NotebookSession *session = windows->notebook.get();
            Form1->show();
            QVERIFY(QTest::qWaitForWindowExposed(Form1));
            const int john = FindBookByName(u"Ин").book;
            const VerseMap &map = VerseMap::forBook(john);
            const VerseSpan v = map.at(map.find(3, 16));
            Form1->OpenPlace(john, v.start, v.start + 20);
            session->setColour(MarkKind::Yellow);
            session->toggleBookmark();
            session->askNote = [](const QString &, QString &text) {
                text = QStringLiteral("заметка");
                return true;
            };
            session->editNote();
            QCOMPARE(session->notebook().marks.size(), 3);
            windows->looks->setLook(Look::Dark);
            Form1->r->setReadingFont(QStringLiteral("DejaVu Serif"), 15);
            windows->notebookWindow->present();

            // The real dialogs, cancelled.
            for (int saving = 0; saving < 2; ++saving) {
                bool shown = false;
                ModalBoxes::expect([&shown](QWidget *box) {
                    auto *dialog = qobject_cast<QFileDialog *>(box);
                    QVERIFY(dialog);
                    shown = true;
                    dialog->reject();
                });
                QVERIFY(saving ? !session->saveAs() : !session->openWithDialog());
                QVERIFY(shown);
            }
            ModalBoxes::expect([](QWidget *box) {
                auto *question = qobject_cast<QMessageBox *>(box);
                QVERIFY(question);
                QCOMPARE(question->text(), QStringLiteral("Сохранить пометки в тетрадь?"));
                for (QAbstractButton *button : question->buttons())
                    if (button->text() == QStringLiteral("Не сохранять"))
                        button->click();
            });
            QVERIFY(Form1->close());
            QCoreApplication::processEvents();
        }
        QCoreApplication::processEvents();
        const QStringList written = filesUnder(root);
        QVERIFY2(written.isEmpty(), qPrintable(written.join(u'\n')));
    }
};

int main(int argc, char **argv)
{
    // The run's own folders, made before the temporary folder is set to one of them.
    QTemporaryDir base;
    if (!base.isValid())
        return 1;
    root = base.path();
    for (const auto &[variable, folder] : Folders) {
        const QString path = root + u'/' + QString::fromLatin1(folder);
        QDir().mkpath(path);
        qputenv(variable, QFile::encodeName(path));
    }
    QApplication app(argc, argv);
    TestNothingWritten test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_nothingwritten.moc"
