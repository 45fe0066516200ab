// libFuzzer target: any bytes given to the notebook's reader are read as a notebook or
// named by their first bad line; a notebook read whole is written back, reads again as the
// same notebook (its marks in the file's order) and is written back to the same bytes. Nothing else may happen.
#include "Notebook.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const NotebookRead read = Notebook::parse(QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size)));
    if (!read.ok()) {
        if (read.badLine < 1 || read.error.isEmpty())
            std::abort();
        return 0;
    }
    const QByteArray written = read.notebook.serialize();
    const NotebookRead again = Notebook::parse(written);
    // The file holds the marks in its order: book, place, kind.
    Notebook sorted = read.notebook;
    std::stable_sort(sorted.marks.begin(), sorted.marks.end());
    if (!again.ok() || !(again.notebook == sorted) || again.notebook.serialize() != written)
        std::abort();
    return 0;
}
