// tarvel-crossrefs: the cross references of the data renumbered to this text and written as
// the table the program reads in place. The rules are checked against both numberings
// first (the King James verse counts and this text's verse maps); any fault stops the
// build, naming it. The report says how many rows were mapped, left out and dropped.
// Usage: tarvel-crossrefs --rules FILE --data DIR --maps DIR --out FILE --report FILE NAME...
//   DIR of --data holds cross_references.txt and kjv-verse-counts.tsv; NAME... are the
//   books' verse maps in the order of the table of the books.
#include "Renumbering.h"
#include "SameBytes.h"
#include "TableBuilder.h"
#include "VerseMap.h"

#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>

#include <cstdio>
#include <exception>

namespace {

QByteArray readAll(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + path.toStdString());
    return file.readAll();
}

void writeAll(const QString &path, const QByteArray &bytes)
{
    // Left untouched when it holds these bytes already: nothing after it has to be redone.
    if (holdsBytes(path, bytes))
        return;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw std::runtime_error("cannot write " + path.toStdString());
}

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    QString rules, data, maps, out, report;
    QStringList names;
    for (qsizetype i = 1; i < args.size(); ++i) {
        const auto value = [&](QString &to) {
            if (i + 1 < args.size())
                to = args[++i];
        };
        if (args[i] == u"--rules")
            value(rules);
        else if (args[i] == u"--data")
            value(data);
        else if (args[i] == u"--maps")
            value(maps);
        else if (args[i] == u"--out")
            value(out);
        else if (args[i] == u"--report")
            value(report);
        else
            names << args[i];
    }
    if (rules.isEmpty() || data.isEmpty() || maps.isEmpty() || out.isEmpty() || report.isEmpty() || names.isEmpty()) {
        std::fprintf(stderr,
                     "usage: tarvel-crossrefs --rules FILE --data DIR --maps DIR --out FILE --report FILE NAME...\n");
        return 2;
    }
    try {
        const Renumbering renumbering = Renumbering::parse(QString::fromUtf8(readAll(rules)));
        const KjvCounts counts = KjvCounts::parse(readAll(data + QStringLiteral("/kjv-verse-counts.tsv")));
        std::vector<QByteArray> stored;
        std::vector<VerseMap> verseMaps;
        for (const QString &name : names) {
            stored.push_back(readAll(maps + u'/' + name));
            verseMaps.push_back(VerseMap::fromStored(stored.back()));
            if (verseMaps.back().size() == 0)
                throw std::runtime_error("no verse map in " + (maps + u'/' + name).toStdString());
        }
        const auto verseCount = [&](int book, int chapter) {
            return book >= 1 && book <= int(verseMaps.size()) ? verseMaps[std::size_t(book - 1)].verseCount(chapter)
                                                              : 0;
        };
        const Renumbering::Check check = renumbering.check(counts, verseCount);
        if (!check.errors.isEmpty()) {
            std::fprintf(stderr, "tarvel-crossrefs: the rules in %s do not fit the numberings:\n  %s\n",
                         qPrintable(rules), qPrintable(check.errors.join(QStringLiteral("\n  "))));
            return 1;
        }
        std::vector<SynodalBook> books;
        for (const VerseMap &map : verseMaps) {
            books.push_back({map.size(), [&map](int c, int v) { return map.find(c, v); },
                             [&map](int c) { return map.verseCount(c); }});
        }
        const CrossRefBuild build = BuildCrossRefTable(renumbering, counts,
                                                       readAll(data + QStringLiteral("/cross_references.txt")), books);
        writeAll(out, build.table);
        writeAll(report, build.report(check).toUtf8());
        std::printf(
            "tarvel-crossrefs: %d rows, %d mapped, %d left out (votes <= 0), %d dropped; %d entries, %lld bytes\n",
            build.rows, build.mapped, build.leftOut, build.droppedCount(), build.entries,
            static_cast<long long>(build.table.size()));
        if (build.droppedCount() > 0)
            std::printf("%s", qPrintable(build.report(check)));
    } catch (const std::exception &e) {
        std::fprintf(stderr, "tarvel-crossrefs: %s\n", e.what());
        return 1;
    }
    return 0;
}
