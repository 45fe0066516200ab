// tarvel-bench: runs every registered figure and prints it.
#include "Bench.h"
#include "TarvelApplication.h"

#include <QStringList>

#include <cstdio>

namespace bench {
std::vector<Figure> &registry()
{
    static std::vector<Figure> figures;
    return figures;
}

void print(const char *name, double value, const char *unit)
{
    std::printf("%s: %.2f %s\n", name, value, unit);
    std::fflush(stdout);
}
} // namespace bench

int main(int argc, char **argv)
{
    // The figures are measured on an offscreen screen unless a platform is asked for.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TarvelApplication app(argc, argv);
    // Groups named on the command line ("load", "search", "zoom"...) run alone.
    const QStringList groups = QCoreApplication::arguments().mid(1);
    for (const bench::Figure &figure : bench::registry())
        if (groups.isEmpty() || groups.contains(QString::fromLatin1(figure.group)))
            figure.run();
    return 0;
}
