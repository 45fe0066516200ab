// libFuzzer target: any text given to the reference parser (and read as a search scope)
// either reads as a place that exists or gives a message; a place read is written back in
// the short form, reads again as the same place and has text positions in its book.
// Nothing else may happen.
#include "BookNames.h"
#include "Reference.h"
#include "SearchScope.h"

#include <QGuiApplication>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // The verse maps are made by the reader where the build stored none; it wants a GUI
    // application, and the offscreen platform needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "fuzz_reference";
    static char *argv[] = {name, nullptr};
    static QGuiApplication app(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    (void)FindBookByName(text);
    // A search scope is books that exist, or a message.
    const SearchScope scope = SearchScope::parse(text);
    if (scope.ok() == scope.places.empty())
        std::abort();
    for (const ConcordancePlace &place : scope.places)
        if (place.book < 1 || place.book > 77)
            std::abort();
    const ReferenceParse parsed = ParseReference(text);
    if (!parsed.ok()) {
        // A message, and no place with it.
        if (!(parsed.reference == Reference()))
            std::abort();
        return 0;
    }
    const Reference &r = parsed.reference;
    const ReferenceParse again = ParseReference(FormatReference(r));
    int start = -1, end = -1;
    if (!again.ok() || !(again.reference == r) || !ReferencePositions(r, start, end) || start < 0 || end < start)
        std::abort();
    return 0;
}
