// tarvel-rtfcompare: reads every RTF file of a folder with our reader and compares its plain
// text with the plain text another word processor made of the same file (NAME.rtf beside
// NAME.txt, UTF-8). Prints one line per differing file, then the share read identically;
// a file that the other made no text of counts apart, by whether our reader refuses it too.
// With --write DIR it only writes our plain text of each given file to DIR/NAME.txt.
//
// Both texts are normalised alike before comparing: a byte order mark dropped, CR LF and CR
// read as LF, no-break spaces read as blanks, within each line every run of blanks and tabs
// read as one blank and the line trimmed, empty lines at the start and end dropped. (The
// word processor's text export indents list paragraphs with blanks where the document has
// a label and a tab.) With --no-empty-lines every empty line is dropped as well, for word
// processors whose text export puts one between paragraphs (AbiWord).
#include "Errors.h"
#include "RtfReader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTextStream>

#include <cstdio>
#include <optional>

namespace {
bool dropEmptyLines = false;

QString normalised(QString text)
{
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    text.replace(u"\r\n"_qs, u"\n"_qs);
    text.replace(u'\r', u'\n');
    text.replace(QChar(0x00A0), u' ');
    QStringList lines = text.split(u'\n');
    for (QString &line : lines) {
        line.replace(u'\t', u' ');
        line = line.simplified();
    }
    if (dropEmptyLines)
        lines.removeAll(QString());
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    while (!lines.isEmpty() && lines.first().isEmpty())
        lines.removeFirst();
    return lines.join(u'\n');
}

// Our plain text of a file, or an empty optional when the reader refuses it.
std::optional<QString> ourText(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    try {
        return RtfReader::read(file.readAll())->toPlainText();
    } catch (const StreamLoadError &) {
        return std::nullopt;
    }
}

// The first line where the two texts part, for the report.
QString firstDifference(const QString &ours, const QString &theirs)
{
    const QStringList a = ours.split(u'\n');
    const QStringList b = theirs.split(u'\n');
    for (qsizetype i = 0; i < std::max(a.size(), b.size()); ++i) {
        const QString x = a.value(i), y = b.value(i);
        if (x != y)
            return QStringLiteral("line %1: ours \"%2\" / theirs \"%3\"").arg(i + 1).arg(x.left(80), y.left(80));
    }
    return {};
}
} // namespace

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (!args.isEmpty() && args[0] == u"--no-empty-lines") {
        dropEmptyLines = true;
        args.removeFirst();
    }
    QTextStream out(stdout);
    if (args.size() >= 2 && args[0] == u"--write") {
        const QDir target(args[1]);
        int failed = 0;
        for (const QString &path : args.mid(2)) {
            const std::optional<QString> text = ourText(path);
            QFile file(target.filePath(QFileInfo(path).fileName() + u".txt"_qs));
            if (!text || !file.open(QIODevice::WriteOnly)) {
                ++failed;
                continue;
            }
            file.write(text->toUtf8());
        }
        return failed ? 1 : 0;
    }
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: tarvel-rtfcompare [--no-empty-lines] FOLDER | --write DIR FILE...\n");
        return 2;
    }
    const QDir folder(args[0]);
    int total = 0, same = 0, bothRefuse = 0, onlyTheyRefuse = 0;
    for (const QString &name : folder.entryList({u"*.rtf"_qs}, QDir::Files, QDir::Name)) {
        QFile theirsFile(folder.filePath(QFileInfo(name).completeBaseName() + u".txt"_qs));
        if (!theirsFile.open(QIODevice::ReadOnly)) {
            if (ourText(folder.filePath(name)))
                ++onlyTheyRefuse;
            else
                ++bothRefuse;
            continue;
        }
        ++total;
        const QString theirs = normalised(QString::fromUtf8(theirsFile.readAll()));
        const std::optional<QString> ours = ourText(folder.filePath(name));
        if (!ours) {
            out << name << ": refused (Failed to Load Stream)\n";
            continue;
        }
        const QString mine = normalised(*ours);
        if (mine == theirs)
            ++same;
        else
            out << name << ": " << firstDifference(mine, theirs) << '\n';
    }
    out << QStringLiteral("identical: %1 of %2 (%3 %)\n")
               .arg(same)
               .arg(total)
               .arg(total ? 100.0 * same / total : 0.0, 0, 'f', 1);
    out << QStringLiteral("no text from the other: %1, of which our reader refuses %2\n")
               .arg(bothRefuse + onlyTheyRefuse)
               .arg(bothRefuse);
    return 0;
}
