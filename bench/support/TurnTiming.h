#pragma once
// The two sides of a figure (the same path on a small and a large file, or the program's path and the raw
// one) timed in turn, run against run, so that whatever else the machine does in the meantime falls on
// both sides alike rather than on the one that happens to run while it lasts. Each run is a unit of work
// long enough for the clock not to count (the path repeated), timed in the process's CPU time, or in
// wall-clock time for a path the user waits on the disk for. The figure
// is the median of the rounds' ratios, each round's two runs taken one right after the other: on a loaded
// machine a run may cost half as much again as another, but both runs of a round pay alike. The fastest
// runs of each side are printed beside it.
// The first use after an opening, the one a user makes of the day, is timed apart: each side's file opened
// afresh (its connection's cache empty, the statement translations the process shares forgotten), then
// its path once, the two sides again in turn, and that ratio printed beside the steady one with a goal of
// its own.

#include "support/BenchmarkStart.h"

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace bench {

// Which clock a pair is judged on: the process's CPU time, or wall-clock time for a path that waits
// for the disk (a commit) and whose cost the user feels as waiting.
enum class Clock { Cpu, Wall };

inline const char* ClockName(Clock clock)
{
    return clock == Clock::Wall ? "wall-clock" : "CPU";
}

// Adds up the time of its clock between start() and stop(), over as many laps as the run makes: a run
// leaves what it must not count (taking out the rows its previous lap wrote) outside its laps.
class Stopwatch {
public:
    explicit Stopwatch(Clock clock = Clock::Cpu) : m_clock(clock) {}
    void start() { m_started = now(); }
    void stop() { m_total += now() - m_started; }
    double milliseconds() const { return m_total; }

private:
    double now() const
    {
        timespec t{};
        clock_gettime(m_clock == Clock::Wall ? CLOCK_MONOTONIC : CLOCK_PROCESS_CPUTIME_ID, &t);
        return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
    }
    Clock m_clock;
    double m_started = 0, m_total = 0;
};

// One side: its name as printed and its run, which times its unit of work on the stopwatch it is given;
// `first` opens the side's file afresh, untimed, and times the path once on it, the first use after the
// opening (empty: the side has no first-use figure).
struct TurnSide {
    std::string name;
    std::function<void(Stopwatch&)> run;
    std::function<void(Stopwatch&)> first;
};

// A side whose run does `work` `perRun` times on its open connection and whose first use opens that
// connection afresh with `reopen`, untimed, and does `work` once.
inline TurnSide RepeatedSide(const std::string& name, int perRun, const std::function<void()>& work, const std::function<void()>& reopen)
{
    return {name,
            [=](Stopwatch& watch) {
                watch.start();
                for (int i = 0; i < perRun; ++i)
                    work();
                watch.stop();
            },
            [=](Stopwatch& watch) {
                reopen();
                watch.start();
                work();
                watch.stop();
            }};
}

struct TurnTimes {
    std::string name;
    std::vector<double> runs;     // milliseconds of `clock`, one per run
    std::vector<double> firsts;   // milliseconds of the first use after each fresh opening
    Clock clock = Clock::Cpu;
    double fastest() const { return runs.empty() ? 0 : *std::min_element(runs.begin(), runs.end()); }
    double median() const
    {
        std::vector<double> sorted = runs;
        std::sort(sorted.begin(), sorted.end());
        return sorted.empty() ? 0 : sorted[sorted.size() / 2];
    }
};

// How many fresh openings of each side the first use is timed on, unless the call says otherwise.
constexpr int FirstUseOpenings = 11;

// First, when both sides have a first use, `openings` fresh openings of each with the first use timed
// after each. Then one untimed run of each side (what a connection reads once is read), then `runs` runs
// of each. The order turns every round (a b, b a, a b, …) so that neither side always follows the other.
inline std::pair<TurnTimes, TurnTimes> TimeInTurn(const TurnSide& a, const TurnSide& b, int runs, int openings = FirstUseOpenings,
                                                  Clock clock = Clock::Cpu)
{
    TurnTimes ta{a.name, {}, {}, clock}, tb{b.name, {}, {}, clock};
    const auto once = [clock](const std::function<void(Stopwatch&)>& run) {
        Stopwatch watch(clock);
        run(watch);
        return watch.milliseconds();
    };
    const auto inTurn = [](int rounds, const std::function<void()>& first, const std::function<void()>& second) {
        for (int round = 0; round < rounds; ++round) {
            if (round % 2 == 0) {
                first();
                second();
            } else {
                second();
                first();
            }
        }
    };
    if (a.first && b.first)
        inTurn(openings, [&] { ta.firsts.push_back(once(a.first)); }, [&] { tb.firsts.push_back(once(b.first)); });
    once(a.run);
    once(b.run);
    inTurn(runs, [&] { ta.runs.push_back(once(a.run)); }, [&] { tb.runs.push_back(once(b.run)); });
    return {ta, tb};
}

// The median of the ratios of two series of times taken in turn, round by round; 0 when one took no time.
inline double MedianRatio(const std::vector<double>& larger, const std::vector<double>& smaller)
{
    std::vector<double> ratios;
    for (size_t i = 0; i < std::min(larger.size(), smaller.size()); ++i) {
        if (smaller[i] <= 0)
            return 0;
        ratios.push_back(larger[i] / smaller[i]);
    }
    std::sort(ratios.begin(), ratios.end());
    return ratios.empty() ? 0 : ratios[ratios.size() / 2];
}

inline double MedianRatio(const TurnTimes& larger, const TurnTimes& smaller)
{
    return MedianRatio(larger.runs, smaller.runs);
}

inline double Median(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    return times.empty() ? 0 : times[times.size() / 2];
}

// Prints the first use after an opening of the larger side against the smaller, the median of the
// openings' ratios with each side's median beside it; true when that ratio is within `goal`, and when
// neither side was timed so.
inline bool PrintFirstUse(const char* what, const TurnTimes& larger, const TurnTimes& smaller, double goal)
{
    if (larger.firsts.empty() || smaller.firsts.empty())
        return true;
    const double ratio = MedianRatio(larger.firsts, smaller.firsts);
    const bool met = ratio > 0 && ratio <= goal;
    std::printf("%-16s first use after opening: %s against %s = %.2f in %s time (median of %zu fresh openings of each in turn; "
                "medians %.1f ms against %.1f ms), goal %.1f %s\n",
                what, larger.name.c_str(), smaller.name.c_str(), ratio, ClockName(larger.clock), larger.firsts.size(), Median(larger.firsts),
                Median(smaller.firsts), goal, Verdict(met));
    return met;
}

// Prints the first use after an opening of the larger side judged on its own time: its median over the
// openings within `goalMs` milliseconds of its clock, the ratio against the smaller side printed beside
// it without a goal (for a path whose other side takes half a millisecond, a ratio judges the machine's
// noise rather than what the user waits for). True when met, and when neither side was timed so.
inline bool PrintFirstUseWithin(const char* what, const TurnTimes& larger, const TurnTimes& smaller, double goalMs)
{
    if (larger.firsts.empty() || smaller.firsts.empty())
        return true;
    const double first = Median(larger.firsts);
    const bool met = first > 0 && first <= goalMs;
    std::printf("%-16s first use after opening: %s = %.1f ms of %s time (median of %zu fresh openings), goal %.0f ms %s; against %s "
                "%.1f ms = %.2f (median of the openings' ratios, no goal)\n",
                what, larger.name.c_str(), first, ClockName(larger.clock), larger.firsts.size(), goalMs, Verdict(met), smaller.name.c_str(),
                Median(smaller.firsts), MedianRatio(larger.firsts, smaller.firsts));
    return met;
}

// Prints the larger side against the smaller, the median of the rounds' ratios with the fastest runs
// and the medians of each side beside it; true when that ratio is within `goal`. The first use after
// an opening, when timed, is printed beside it with `firstGoal` (0: the same goal).
inline bool PrintGrowth(const char* what, const TurnTimes& larger, const TurnTimes& smaller, double goal, const char* unit,
                        double firstGoal = 0)
{
    const double ratio = MedianRatio(larger, smaller);
    const double fastest = smaller.fastest() > 0 ? larger.fastest() / smaller.fastest() : 0;
    const bool met = ratio > 0 && ratio <= goal;
    std::printf("%-16s %s against %s = %.2f in %s time (median of %zu rounds of %s a side in turn; medians %.1f ms against "
                "%.1f ms, fastest %.1f ms against %.1f ms = %.2f), goal %.1f %s\n",
                what, larger.name.c_str(), smaller.name.c_str(), ratio, ClockName(larger.clock), larger.runs.size(), unit, larger.median(), smaller.median(),
                larger.fastest(), smaller.fastest(), fastest, goal, Verdict(met));
    const bool firstMet = PrintFirstUse(what, larger, smaller, firstGoal > 0 ? firstGoal : goal);
    return met && firstMet;
}

// Prints a comparison timed in turn that is shown for what it tells, without a goal: the median of the
// rounds' ratios, and of the first uses' when they were timed.
inline void PrintWithoutGoal(const char* what, const TurnTimes& a, const TurnTimes& b, const char* unit)
{
    std::printf("%-16s %s against %s = %.2f in %s time (median of %zu rounds of %s a side in turn; medians %.1f ms against %.1f ms), "
                "no goal\n",
                what, a.name.c_str(), b.name.c_str(), MedianRatio(a, b), ClockName(a.clock), a.runs.size(), unit, a.median(), b.median());
    if (!a.firsts.empty() && !b.firsts.empty())
        std::printf("%-16s first use after opening: %s against %s = %.2f in %s time (median of %zu fresh openings of each in turn; "
                    "medians %.1f ms against %.1f ms), no goal\n",
                    what, a.name.c_str(), b.name.c_str(), MedianRatio(a.firsts, b.firsts), ClockName(a.clock), a.firsts.size(),
                    Median(a.firsts), Median(b.firsts));
}

// Prints the time one path takes on a side timed in turn, its steady runs being `perRun` times the path:
// the median run's share of one path and the median first use after an opening, each judged against
// `goalMs` milliseconds of the side's clock; true when both are within it (the first use too when it
// was timed).
inline bool PrintTimeWithin(const char* what, const TurnTimes& side, int perRun, const char* path, double goalMs)
{
    const double steady = side.median() / perRun;
    const double first = Median(side.firsts);
    const bool met = steady > 0 && steady <= goalMs && (side.firsts.empty() || first <= goalMs);
    std::printf("%-16s %s = %.1f ms of %s time %s (median of %zu runs of %d in turn), first use after opening %.1f ms (median of %zu "
                "fresh openings), goal %.0f ms %s\n",
                what, side.name.c_str(), steady, ClockName(side.clock), path, side.runs.size(), perRun, first, side.firsts.size(), goalMs,
                Verdict(met));
    return met;
}

// A pair of the program's path and the raw one, timed in turn with its first use after an opening
// and judged: the steady ratio within `goal`, the first use within `firstGoal` (0: the same goal).
// `unit` says what one run does, as printed ("3 × one balance").
struct TurnPair {
    std::string name;
    TurnSide layer, raw;
    double goal = 0;
    double firstGoal = 0;
    std::string unit;
    int runs = 15;
    int openings = FirstUseOpenings;
    Clock clock = Clock::Cpu;
    // When set, the first use is judged on its own time instead (PrintFirstUseWithin), in milliseconds.
    double firstWithinMs = 0;
};

// Times a pair in turn and prints it with its goals; true when both are met.
inline bool TimePairInTurn(const TurnPair& pair)
{
    const auto [layer, raw] = TimeInTurn(pair.layer, pair.raw, pair.runs, pair.openings, pair.clock);
    if (pair.firstWithinMs > 0) {
        TurnTimes steadyLayer = layer, steadyRaw = raw;
        steadyLayer.firsts.clear();
        steadyRaw.firsts.clear();
        const bool steady = PrintGrowth(pair.name.c_str(), steadyLayer, steadyRaw, pair.goal, pair.unit.c_str());
        const bool first = PrintFirstUseWithin(pair.name.c_str(), layer, raw, pair.firstWithinMs);
        return steady && first;
    }
    return PrintGrowth(pair.name.c_str(), layer, raw, pair.goal, pair.unit.c_str(), pair.firstGoal);
}

// Times every pair, each judged, whatever the earlier ones found; true when every goal is met.
inline bool TimePairsInTurn(const std::vector<TurnPair>& pairs)
{
    bool met = true;
    for (const TurnPair& pair : pairs)
        met = TimePairInTurn(pair) && met;
    return met;
}

// Wall-clock and CPU milliseconds of one timed run.
struct RunTime {
    double wall = 0, cpu = 0;
};

// Times `work`, in wall-clock and in the process's CPU time.
inline RunTime TimeOf(const std::function<void()>& work)
{
    timespec wall0{}, cpu0{}, wall1{}, cpu1{};
    clock_gettime(CLOCK_MONOTONIC, &wall0);
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu0);
    work();
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu1);
    clock_gettime(CLOCK_MONOTONIC, &wall1);
    const auto ms = [](const timespec& a, const timespec& b) { return double(b.tv_sec - a.tv_sec) * 1e3 + double(b.tv_nsec - a.tv_nsec) / 1e6; };
    return {ms(wall0, wall1), ms(cpu0, cpu1)};
}

// Sides whose runs cannot repeat on one connection (each run on a fresh copy of its file, or in a
// program of its own) taken in turn as TimeInTurn takes two: every round runs each side once, the order
// turned every round (forward, then backward), so that a busy spell of the machine falls on the sides of
// a round alike. Each side does its own untimed preparation and returns the time of what it times.
// Returns each side's times, one per round, in the order of `sides`.
inline std::vector<std::vector<RunTime>> TimeRoundsInTurn(int rounds, const std::vector<std::function<RunTime()>>& sides)
{
    std::vector<std::vector<RunTime>> times(sides.size());
    for (int round = 0; round < rounds; ++round)
        for (size_t k = 0; k < sides.size(); ++k) {
            const size_t i = round % 2 == 0 ? k : sides.size() - 1 - k;
            times[i].push_back(sides[i]());
        }
    return times;
}

inline std::vector<double> Walls(const std::vector<RunTime>& runs)
{
    std::vector<double> v;
    for (const RunTime& r : runs)
        v.push_back(r.wall);
    return v;
}

inline std::vector<double> Cpus(const std::vector<RunTime>& runs)
{
    std::vector<double> v;
    for (const RunTime& r : runs)
        v.push_back(r.cpu);
    return v;
}

// Prints one side of rounds taken in turn against another: the median of the rounds' ratios in the
// time judged (wall-clock or CPU), the other beside it, with each side's medians, against `goal` scaled
// by `scale` (the ratio printed is the rounds' ratio times `scale`, for a figure per unit of work);
// true when within the goal.
inline bool PrintRoundsRatio(const char* what, const std::string& larger, const std::vector<RunTime>& a, const std::string& smaller,
                             const std::vector<RunTime>& b, double goal, bool wallClock, const char* kind, double scale = 1)
{
    const double wall = MedianRatio(Walls(a), Walls(b)) * scale, cpu = MedianRatio(Cpus(a), Cpus(b)) * scale;
    const double judged = wallClock ? wall : cpu;
    const bool met = judged > 0 && judged <= goal;
    std::printf("%-16s %s: %s against %s = %.2f in %s time (%.2f in %s; median of %zu rounds in turn; medians %.1f ms against %.1f ms "
                "wall, %.1f ms against %.1f ms CPU), goal %.1f %s\n",
                what, kind, larger.c_str(), smaller.c_str(), judged, wallClock ? "wall-clock" : "CPU", wallClock ? cpu : wall,
                wallClock ? "CPU" : "wall-clock", a.size(), Median(Walls(a)), Median(Walls(b)), Median(Cpus(a)), Median(Cpus(b)), goal,
                Verdict(met));
    return met;
}

}  // namespace bench

namespace bench {

// Several sizes of one path (the same analysis with 2, 4, … 20 eater types) timed in turn, as TimeInTurn
// times two: every round runs each size once, the order turned from round to round (its first size moved
// on by one, every second pass over the sizes backwards), so that a busy spell of the machine falls on
// every size alike and each size's run of a round is compared with the others' of the same round. When
// every size has a first use, `openings` rounds of fresh openings come first, in turn too.
inline std::vector<TurnTimes> TimeSizesInTurn(const std::vector<TurnSide>& sides, int runs, int openings = FirstUseOpenings)
{
    std::vector<TurnTimes> times;
    for (const TurnSide& side : sides)
        times.push_back({side.name, {}, {}});
    const auto once = [](const std::function<void(Stopwatch&)>& run) {
        Stopwatch watch(Clock::Cpu);
        run(watch);
        return watch.milliseconds();
    };
    const size_t n = sides.size();
    const auto inTurn = [n](int rounds, const std::function<void(size_t)>& step) {
        for (int round = 0; round < rounds; ++round)
            for (size_t k = 0; k < n; ++k) {
                const size_t at = (size_t(round) + k) % n;
                step((round / int(n)) % 2 == 0 ? at : n - 1 - at);
            }
    };
    const bool firstUse = n > 0 && std::all_of(sides.begin(), sides.end(), [](const TurnSide& s) { return bool(s.first); });
    if (firstUse)
        inTurn(openings, [&](size_t i) { times[i].firsts.push_back(once(sides[i].first)); });
    for (const TurnSide& side : sides)
        once(side.run);
    inTurn(runs, [&](size_t i) { times[i].runs.push_back(once(sides[i].run)); });
    return times;
}

}  // namespace bench
