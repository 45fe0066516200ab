// generate_all_ms: reading and converting the text of all 77 books (checked by the build).
#include "Bench.h"
#include "BookGenerator.h"

static bench::Register generateAll("generate", [] {
    const double ms = bench::medianMs(5, [] {
        BookGenerator::generateAll(QStringLiteral(TARVEL_SCRIPTURE_DIR));
    });
    bench::print("generate_all_ms", ms, "ms");
});
