// Figures of the search benchmarks (placeholder).
#include "Bench.h"
