#pragma once
// The two sides of a growth figure (the same path on a small and a large file) timed in turn, run
// against run, so that whatever else the machine does in the meantime falls on both sides alike rather
// than on the one that happens to run while it lasts. Each run is a unit of work long enough for the
// clock not to count (the path repeated), timed in the process's CPU time. The figure is the median of
// the rounds' ratios, each round's two runs taken one right after the other: on a loaded machine a run
// may cost half as much again as another, but both runs of a round pay alike. The fastest runs of each
// side are printed beside it.

#include "support/BenchmarkStart.h"

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace bench {

// Adds up the process's CPU time between start() and stop(), over as many laps as the run makes: a run
// leaves what it must not count (taking out the rows its previous lap wrote) outside its laps.
class CpuStopwatch {
public:
    void start() { m_started = now(); }
    void stop() { m_total += now() - m_started; }
    double milliseconds() const { return m_total; }

private:
    static double now()
    {
        timespec t{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
        return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
    }
    double m_started = 0, m_total = 0;
};

// One side: its name as printed and its run, which times its unit of work on the stopwatch it is given.
struct TurnSide {
    std::string name;
    std::function<void(CpuStopwatch&)> run;
};

struct TurnTimes {
    std::string name;
    std::vector<double> runs;   // CPU milliseconds, one per run
    double fastest() const { return runs.empty() ? 0 : *std::min_element(runs.begin(), runs.end()); }
    double median() const
    {
        std::vector<double> sorted = runs;
        std::sort(sorted.begin(), sorted.end());
        return sorted.empty() ? 0 : sorted[sorted.size() / 2];
    }
};

// One untimed run of each side first (what a connection reads once is read), then `runs` runs of each,
// the order turning every round (a b, b a, a b, …) so that neither side always follows the other.
inline std::pair<TurnTimes, TurnTimes> TimeInTurn(const TurnSide& a, const TurnSide& b, int runs)
{
    TurnTimes ta{a.name, {}}, tb{b.name, {}};
    const auto once = [](const TurnSide& side) {
        CpuStopwatch watch;
        side.run(watch);
        return watch.milliseconds();
    };
    once(a);
    once(b);
    for (int round = 0; round < runs; ++round) {
        if (round % 2 == 0) {
            ta.runs.push_back(once(a));
            tb.runs.push_back(once(b));
        } else {
            tb.runs.push_back(once(b));
            ta.runs.push_back(once(a));
        }
    }
    return {ta, tb};
}

// The median of the ratios of the two sides' runs, round by round; 0 when a run took no time.
inline double MedianRatio(const TurnTimes& larger, const TurnTimes& smaller)
{
    std::vector<double> ratios;
    for (size_t i = 0; i < std::min(larger.runs.size(), smaller.runs.size()); ++i) {
        if (smaller.runs[i] <= 0)
            return 0;
        ratios.push_back(larger.runs[i] / smaller.runs[i]);
    }
    std::sort(ratios.begin(), ratios.end());
    return ratios.empty() ? 0 : ratios[ratios.size() / 2];
}

// Prints the larger side against the smaller, the median of the rounds' ratios with the fastest runs
// and the medians of each side beside it; true when that ratio is within `goal`.
inline bool PrintGrowth(const char* what, const TurnTimes& larger, const TurnTimes& smaller, double goal, const char* unit)
{
    const double ratio = MedianRatio(larger, smaller);
    const double fastest = smaller.fastest() > 0 ? larger.fastest() / smaller.fastest() : 0;
    const bool met = ratio > 0 && ratio <= goal;
    std::printf("%-16s %s against %s = %.2f in CPU time (median of %zu rounds of %s a side in turn; medians %.1f ms against "
                "%.1f ms, fastest %.1f ms against %.1f ms = %.2f), goal %.1f %s\n",
                what, larger.name.c_str(), smaller.name.c_str(), ratio, larger.runs.size(), unit, larger.median(), smaller.median(),
                larger.fastest(), smaller.fastest(), fastest, goal, Verdict(met));
    return met;
}

}  // namespace bench
