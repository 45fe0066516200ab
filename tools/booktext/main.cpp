// tarvel-booktext: writes the plain text of each book document as the text view will hold
// it once the book is loaded, for the whole-Bible search to test books on without loading
// them. The text is made by the program's own RTF reader (the document's raw text, in text
// positions), so the two cannot differ; it is stored as UTF-16 in the host's byte order,
// the in-memory form of a QString, to be searched in place. With --maps, beside it the
// book's verse map (VerseMap), from the same document: every numbered verse's chapter,
// verse and text positions.
// Usage: tarvel-booktext --in DIR --out DIR [--maps DIR] NAME...
#include "RtfReader.h"
#include "VerseMap.h"
#include "SameBytes.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QSaveFile>
#include <QTextDocument>

#include <cstdio>
#include <exception>

int main(int argc, char **argv)
{
    // The reader builds a QTextDocument, which wants a GUI application; no window is shown.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    QString in, out, maps;
    QStringList names;
    for (qsizetype i = 1; i < args.size(); ++i) {
        if (args[i] == u"--in" && i + 1 < args.size())
            in = args[++i];
        else if (args[i] == u"--out" && i + 1 < args.size())
            out = args[++i];
        else if (args[i] == u"--maps" && i + 1 < args.size())
            maps = args[++i];
        else
            names << args[i];
    }
    if (in.isEmpty() || out.isEmpty() || names.isEmpty()) {
        std::fprintf(stderr, "usage: tarvel-booktext --in DIR --out DIR [--maps DIR] NAME...\n");
        return 2;
    }
    for (const QString &dir : {out, maps}) {
        if (!dir.isEmpty() && !QDir().mkpath(dir)) {
            std::fprintf(stderr, "tarvel-booktext: cannot create %s\n", qPrintable(dir));
            return 1;
        }
    }
    for (const QString &name : names) {
        QFile document(in + u'/' + name);
        if (!document.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "tarvel-booktext: cannot read %s\n", qPrintable(document.fileName()));
            return 1;
        }
        QString text;
        QByteArray map;
        try {
            const std::unique_ptr<QTextDocument> read = RtfReader::read(document.readAll());
            text = read->toRawText();
            if (!maps.isEmpty())
                map = VerseMap::build(*read);
        } catch (const std::exception &error) {
            std::fprintf(stderr, "tarvel-booktext: %s: %s\n", qPrintable(name), error.what());
            return 1;
        }
        QSaveFile plain(out + u'/' + name);
        const auto bytes = QByteArrayView(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
        if (!holdsBytes(plain.fileName(), bytes)
            && (!plain.open(QIODevice::WriteOnly) || plain.write(bytes.data(), bytes.size()) != bytes.size()
                || !plain.commit())) {
            std::fprintf(stderr, "tarvel-booktext: cannot write %s\n", qPrintable(plain.fileName()));
            return 1;
        }
        if (!maps.isEmpty() && !holdsBytes(maps + u'/' + name, map)) {
            QSaveFile stored(maps + u'/' + name);
            if (!stored.open(QIODevice::WriteOnly) || stored.write(map) != map.size() || !stored.commit()) {
                std::fprintf(stderr, "tarvel-booktext: cannot write %s\n", qPrintable(stored.fileName()));
                return 1;
            }
        }
    }
    return 0;
}
