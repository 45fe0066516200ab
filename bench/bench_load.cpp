// Figures of the load benchmarks (placeholder).
#include "Bench.h"
