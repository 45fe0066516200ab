// The benchmark runner's small toolkit: figures register themselves and are printed
// in registration order as "name: value unit".
#pragma once

#include <QElapsedTimer>

#include <algorithm>
#include <functional>
#include <vector>

namespace bench {

struct Figure
{
    const char *group;                     // figures of one group run together, in order
    std::function<void()> run;             // measures and prints its figures with print()
};

std::vector<Figure> &registry();
void print(const char *name, double value, const char *unit);

struct Register
{
    Register(const char *group, std::function<void()> run) { registry().push_back({group, std::move(run)}); }
};

// The middle value of a set of figures.
inline double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Median of several timings in milliseconds.
inline double medianMs(int runs, const std::function<void()> &once)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        once();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    return median(std::move(times));
}

} // namespace bench
