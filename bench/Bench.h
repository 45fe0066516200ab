// The benchmark runner's small toolkit: figures register themselves and are printed
// in registration order as "name: value unit".
#pragma once

#include <QElapsedTimer>
#include <QFile>

#include <malloc.h>

#ifdef Q_OS_WIN
#include <windows.h>
// windows.h first: psapi.h builds on its types.
#include <psapi.h>
#endif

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

#ifdef Q_OS_WIN
// The resident figures in kB as Windows counts them: "VmRSS" is the working set, "VmHWM"
// the peak working set (GetProcessMemoryInfo).
inline double statusKb(const char *field)
{
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters))
        return 0;
    const QByteArray name(field);
    if (name == "VmRSS")
        return double(counters.WorkingSetSize) / 1024;
    if (name == "VmHWM")
        return double(counters.PeakWorkingSetSize) / 1024;
    return 0;
}

// Windows cannot start the peak working set afresh: the heap goes back to the system and
// the working set is trimmed, but the peak stays that of the whole run so far.
inline void resetPeakRss()
{
    _heapmin();
    SetProcessWorkingSetSize(GetCurrentProcess(), SIZE_T(-1), SIZE_T(-1));
}
#else
// A value in kB from /proc/self/status ("VmRSS", "VmHWM").
inline double statusKb(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray key = QByteArray(field) + ':';
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').value(0).toDouble();
    return 0;
}

// Starts the peak resident size afresh, so earlier figures do not count: the heap they
// freed goes back to the system first.
inline void resetPeakRss()
{
    malloc_trim(0);
    QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
    if (clearRefs.open(QIODevice::WriteOnly))
        clearRefs.write("5");
}
#endif

} // namespace bench
