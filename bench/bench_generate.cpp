// generate_all_ms: reading, checking and converting the text of all 77 books.
#include "Bench.h"
#include "BookGenerator.h"

static bench::Register generateAll("generate", [] {
    const double ms = bench::medianMs(5, [] {
        BookGenerator::generateAll(QStringLiteral(TARVEL_SCRIPTURE_DIR), QStringLiteral(TARVEL_SCRIPTURE_SUMS));
    });
    bench::print("generate_all_ms", ms, "ms");
});
