// libFuzzer target: the readers of the cross references' build (tools/crossrefs) on any
// input: the renumbering rules up to the first NUL byte, the data's rows after it. Rules are
// read or refused with a message; every row of the data is mapped, left out or dropped with
// its reason, and the table made has the form the program reads. Nothing else may happen.
#include "Renumbering.h"
#include "TableBuilder.h"

#include <QtEndian>

#include <cstdint>
#include <cstdlib>
#include <stdexcept>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    const qsizetype nul = input.indexOf('\0');
    const QString rulesText = QString::fromUtf8(nul < 0 ? input : input.first(nul));
    const QByteArray rows = nul < 0 ? QByteArray() : input.sliced(nul + 1);

    // Two made-up books of this text: Быт with chapters of 3 and 2 verses, Исх with one of 4.
    KjvCounts counts;
    counts.books = {QStringLiteral("Gen"), QStringLiteral("Exod")};
    counts.verses[QStringLiteral("Gen")] = {3, 2};
    counts.verses[QStringLiteral("Exod")] = {4};
    const auto verseCount = [](int book, int chapter) {
        if (book == 1)
            return chapter == 1 ? 3 : chapter == 2 ? 2 : 0;
        return book == 2 && chapter == 1 ? 4 : 0;
    };
    std::vector<SynodalBook> books(77, SynodalBook{0, [](int, int) { return -1; }, [](int) { return 0; }});
    books[0] = {5,
                [](int c, int v) {
                    return c == 1 && v >= 1 && v <= 3 ? v - 1 : c == 2 && v >= 1 && v <= 2 ? v + 2 : -1;
                },
                [](int c) { return c == 1   ? 3
                                   : c == 2 ? 2
                                            : 0; }};
    books[1] = {4, [](int c, int v) { return c == 1 && v >= 1 && v <= 4 ? v - 1 : -1; },
                [](int c) { return c == 1 ? 4 : 0; }};

    Renumbering renumbering;
    try {
        renumbering = Renumbering::parse(rulesText);
    } catch (const std::runtime_error &) {
        return 0;  // refused with a message
    }
    (void)renumbering.check(counts, verseCount);
    const CrossRefBuild build = BuildCrossRefTable(renumbering, counts, QByteArray("header\n") + rows, books);
    if (build.mapped + build.droppedCount() != build.rows || build.leftOut > build.mapped)
        std::abort();
    const QByteArray &t = build.table;
    if (t.size() < 20 || !t.startsWith("TXRF") || qFromLittleEndian<quint32>(t.constData() + 12) != 9
        || qFromLittleEndian<quint32>(t.constData() + 16) != quint32(build.entries))
        std::abort();
    return 0;
}
