#pragma once
// What the layer-against-raw benchmarks share: a console reporter that keeps each benchmark's fastest
// time per iteration over all its runs and repetitions, the check that both sides of a pair give the
// same result before anything is timed, and a main that starts as every benchmark does
// (support/BenchmarkStart.h), prepares the data and prints layer/raw for each pair with its target.

#include "support/BenchmarkStart.h"

#include <QApplication>
#include <QString>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <vector>

namespace bench {

inline double Minimum(const std::vector<double>& v)
{
    return v.empty() ? 0 : *std::min_element(v.begin(), v.end());
}

// One ratio printed after the runs: the benchmark of the program's path against the raw one.
struct Ratio {
    std::string name;
    std::string layer;
    std::string raw;
    double target = 0;        // the ratio to stay within; 0 when there is none
    bool wallClock = false;   // compared in wall-clock time (a commit waits for the disk), else CPU time
    std::string compared = "layer/raw";   // what the two sides are, as printed
};

// The usual pair "<name>_Layer" against "<name>_Raw".
inline Ratio Pair(const std::string& name, double target, bool wallClock = false)
{
    return {name, name + "_Layer", name + "_Raw", target, wallClock};
}

// Keeps the fastest CPU and wall-clock time per iteration of each benchmark over its runs, whatever
// the number of repetitions asked for on the command line; runs that stopped with an error count not.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs) {
            if (r.run_type != Run::RT_Iteration || r.error_occurred || r.iterations == 0)
                continue;
            note(cpu, r.run_name.function_name, r.GetAdjustedCPUTime());
            note(wall, r.run_name.function_name, r.GetAdjustedRealTime());
            ++runsOf[r.run_name.function_name];
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> cpu, wall;
    std::map<std::string, int> runsOf;

private:
    static void note(std::map<std::string, double>& times, const std::string& name, double t)
    {
        auto it = times.find(name);
        if (it == times.end())
            times.emplace(name, t);
        else
            it->second = std::min(it->second, t);
    }
};

// Prints whether the two sides of `name` gave the same result; benchmarks call it before timing and
// stop when they differ, so that a ratio never compares different work.
inline bool Agree(const char* name, bool same, const std::string& detail = {})
{
    std::printf("%-16s layer and raw %s%s%s\n", name, same ? "agree" : "DIFFER", detail.empty() ? "" : ": ", detail.c_str());
    return same;
}

// Registers the pair "<name>_Layer" and "<name>_Raw", in milliseconds, 3 repetitions.
#define KORVEL_RATIO_BENCHMARK_PAIR(name)                                                                           \
    BENCHMARK(name##_Layer)->Unit(benchmark::kMillisecond)->Repetitions(3)->ComputeStatistics("min", bench::Minimum); \
    BENCHMARK(name##_Raw)->Unit(benchmark::kMillisecond)->Repetitions(3)->ComputeStatistics("min", bench::Minimum)

// Prints the ratios the reporter's times give.
inline void PrintRatios(const RatioReporter& reporter, const std::vector<Ratio>& ratios)
{
    for (const Ratio& r : ratios) {
        const auto& times = r.wallClock ? reporter.wall : reporter.cpu;
        const auto layer = times.find(r.layer), raw = times.find(r.raw);
        if (layer == times.end() || raw == times.end() || raw->second <= 0)
            continue;
        const double ratio = layer->second / raw->second;
        const auto runs = reporter.runsOf.find(r.layer);
        std::printf("%-16s %s = %.2f in %s time (%.2f ms against %.2f ms, fastest of %d)", r.name.c_str(), r.compared.c_str(), ratio,
                    r.wallClock ? "wall-clock" : "CPU", layer->second, raw->second, runs == reporter.runsOf.end() ? 0 : runs->second);
        if (r.target > 0)
            std::printf(", target %.1f %s", r.target, Verdict(ratio <= r.target));
        std::printf("\n");
    }
}

// `prepare` gets the path of the database file to make in the temporary data folder; it makes the data
// and checks that both sides agree (bench::Agree), returning false when either fails. `finish` runs after
// the benchmarks, before the application goes. A missed target is printed and ends the program with 2.
// The repetitions of all the program's benchmarks run interleaved in a random order, not each side's in
// one block: on a machine doing other work a block of one side may fall in a busy spell and the other's
// in a quiet one, and the fastest of each side's repetitions then compares two different machines.
// `inTurn`, run after the ratios, times the pairs the program times in turn itself (support/TurnTiming.h),
// prints them and judges their goals (false when one is missed).
inline int RunRatioBenchmarksThen(int argc, char** argv, const std::function<bool(const QString& path)>& prepare,
                                  const std::vector<Ratio>& ratios, const std::function<bool()>& inTurn = {},
                                  const std::function<void()>& finish = {})
{
    static char interleaved[] = "--benchmark_enable_random_interleaving=true";
    std::vector<char*> args(argv, argv + argc);
    args.insert(args.begin() + (argc > 0 ? 1 : 0), interleaved);   // what the command line says comes after and wins
    args.push_back(nullptr);
    argc = int(args.size()) - 1;
    argv = args.data();
    return RunBenchmarkProgram(argc, argv,
                               {[&](const QString& home) { return prepare(home + QStringLiteral("/revoded.db")); },
                                [&] {
                                    RatioReporter reporter;
                                    benchmark::RunSpecifiedBenchmarks(&reporter);
                                    PrintRatios(reporter, ratios);
                                    const bool met = !inTurn || inTurn();
                                    return met ? JudgedOutcome() : Outcome::GoalMissed;
                                },
                                finish});
}

inline int RunRatioBenchmarks(int argc, char** argv, const std::function<bool(const QString& path)>& prepare,
                              const std::vector<Ratio>& ratios, const std::function<void()>& finish = {})
{
    return RunRatioBenchmarksThen(argc, argv, prepare, ratios, {}, finish);
}

} // namespace bench
