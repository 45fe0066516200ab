// tarvel-bookgen --source DIR --out DIR: writes the 77 book documents from the text in DIR,
// which the build has checked against its sums (cmake/check-scripture.cmake).
#include "BookGenerator.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    QString source, out;
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == u"--source")
            source = args[i + 1];
        else if (args[i] == u"--out")
            out = args[i + 1];
    }
    if (source.isEmpty() || out.isEmpty()) {
        std::fprintf(stderr, "usage: tarvel-bookgen --source DIR --out DIR\n");
        return 2;
    }
    try {
        BookGenerator::writeAll(source, out);
    } catch (const BookGenError &error) {
        std::fprintf(stderr, "tarvel-bookgen: %s\n", error.what());
        return 1;
    }
    return 0;
}
