// Entry point of Тарвель.
#include "Startup.h"
#include "TarvelApplication.h"

#ifdef Q_OS_WIN
#include <windows.h>

#include <vector>

namespace {
// Wine's DirectWrite is slow beyond use (one zoom step on a long book takes seconds, the
// benchmark's zoom group does not end in minutes); Qt's FreeType engine there finds none of
// the faces the windows name. Under Wine the text is drawn by Qt's default engine on
// Windows, GDI (a zoom step about 30 ms); on Windows itself by DirectWrite.
bool underWine()
{
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version");
}
}  // namespace
#endif

int main(int argc, char **argv)
{
#ifdef Q_OS_WIN
    // On Windows the text is drawn by DirectWrite (antialiased, the outlines at fractional
    // sizes) rather than by Qt's default GDI engine there, unless QT_QPA_PLATFORM names a
    // platform of its own. The option goes to Qt as its own command-line argument, so that
    // nothing of it reaches the programs the links start.
    static char platformOption[] = "-platform";
    static char platformValue[] = "windows:fontengine=directwrite";
    std::vector<char *> arguments(argv, argv + argc);
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM") && !underWine())
        arguments.insert(arguments.begin() + (argc > 0 ? 1 : 0), {platformOption, platformValue});
    int count = int(arguments.size());
    arguments.push_back(nullptr);
    TarvelApplication app(count, arguments.data());
#else
    TarvelApplication app(argc, argv);
#endif
    // The one argument: a notebook's file (what is left after Qt has taken its own).
    QString notebook, error;
    if (!readArguments(QCoreApplication::arguments(), notebook, error)) {
        TarvelApplication::showError(error);
        return 2;
    }
    return runTarvel(app, createWindows, notebook);
}
