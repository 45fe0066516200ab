// libFuzzer target: the TrueType subset the PDF export embeds, made from any tables (the
// input is records of a four-letter tag, a big-endian length and the table's bytes). The
// subset is either empty or a font whose table directory holds its tables within it, with
// as many glyphs as the tables said and a loca table of one offset more; nothing else may
// happen.
#include "PdfTextWriter.h"

#include <QByteArray>

#include <cstdint>
#include <cstdlib>
#include <map>

namespace {
quint32 u32(const QByteArray &data, qsizetype at)
{
    return (quint32(uchar(data[at])) << 24) | (quint32(uchar(data[at + 1])) << 16) | (quint32(uchar(data[at + 2])) << 8)
           | uchar(data[at + 3]);
}
quint16 u16(const QByteArray &data, qsizetype at)
{
    return quint16((uchar(data[at]) << 8) | uchar(data[at + 1]));
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    std::map<QByteArray, QByteArray> tables;
    for (qsizetype at = 0; at + 8 <= input.size();) {
        const QByteArray tag = input.mid(at, 4);
        const qsizetype length = std::min<qsizetype>(u32(input, at + 4), input.size() - at - 8);
        tables[tag] = input.mid(at + 8, length);
        at += 8 + length;
    }
    std::vector<bool> used(4096);
    for (size_t g = 0; g < used.size(); ++g)
        used[g] = g % 3 != 1;
    const QByteArray font = PdfFont::subset(
        [&tables](const char *tag) {
            const auto found = tables.find(QByteArray(tag));
            return found == tables.end() ? QByteArray() : found->second;
        },
        used);
    if (font.isEmpty())
        return 0;

    if (font.size() < 12 || font.size() % 4 != 0)
        std::abort();
    const int count = u16(font, 4);
    if (font.size() < 12 + 16 * count)
        std::abort();
    std::map<QByteArray, QByteArray> written;
    for (int i = 0; i < count; ++i) {
        const qsizetype record = 12 + 16 * i;
        const quint32 offset = u32(font, record + 8), length = u32(font, record + 12);
        if (offset % 4 != 0 || offset > quint32(font.size()) || length > quint32(font.size()) - offset)
            std::abort();
        written[font.mid(record, 4)] = font.mid(offset, length);
    }
    for (const char *tag : {"head", "maxp", "hhea", "hmtx", "loca", "glyf"})
        if (!written.count(QByteArray(tag)))
            std::abort();
    const QByteArray &head = written["head"], &maxp = written["maxp"];
    if (head.size() < 54 || maxp.size() < 6 || u16(maxp, 4) != u16(tables["maxp"], 4))
        std::abort();
    const qsizetype offsetSize = u16(head, 50) == 1 ? 4 : 2;
    if (written["loca"].size() != (u16(maxp, 4) + 1) * offsetSize)
        std::abort();
    return 0;
}
