// A helper of tst_notebook: writes a notebook's file through NotebookFile again and again,
// two sets of marks in turn, until it is killed. With --sets it writes the two files' bytes
// beside the file as FILE.set0 and FILE.set1 and ends.
#include "Notebook.h"
#include "NotebookFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringList>
#include <QTimeZone>

#include <cstdio>

namespace {
Notebook makeSet(int which)
{
    Notebook notebook;
    const QDateTime made(QDate(2026, 12, 1), QTime(10, 0), Qt::UTC);
    // Large enough that a write takes a while: a kill lands inside one.
    for (int i = 0; i < 1000; ++i) {
        Mark m;
        m.book = 1 + i % 77;
        m.chapterFrom = m.chapterTo = 1 + i % 5;
        m.verseFrom = m.verseTo = 1 + i / 77;
        m.kind = which == 0 ? MarkKind::Yellow : MarkKind::Note;
        m.made = m.changed = made;
        m.firstWords = QStringLiteral("Первые слова стиха");
        if (which == 1)
            m.note = QStringLiteral("Заметка %1\nна две строки").arg(i);
        notebook.marks.append(m);
    }
    return notebook;
}
}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2)
        return 2;
    Notebook sets[2] = {makeSet(0), makeSet(1)};
    if (args.value(2) == QLatin1String("--sets")) {
        for (int i = 0; i < 2; ++i) {
            QFile out(args[1] + QStringLiteral(".set%1").arg(i));
            if (!out.open(QIODevice::WriteOnly) || out.write(sets[i].serialize()) < 0)
                return 1;
        }
        return 0;
    }
    NotebookFile file;
    NotebookRead read;
    QString error;
    if (!file.open(args[1], read, error))
        file.bind(args[1]);
    // Ready: from here on it only writes.
    std::fputs("ready\n", stdout);
    std::fflush(stdout);
    for (int i = 1;; ++i) {
        Notebook notebook = sets[i % 2];
        if (file.write(notebook, error) == NotebookFile::Outcome::Failed) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
    }
}
