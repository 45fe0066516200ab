// Entry point of Тарвель.
#include "Startup.h"
#include "TarvelApplication.h"

int main(int argc, char **argv)
{
    TarvelApplication app(argc, argv);
    return runTarvel(app);
}
