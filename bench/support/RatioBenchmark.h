#pragma once
// What the layer-against-raw benchmarks share: the fastest-of-repetitions statistic, a console
// reporter that keeps each benchmark's fastest CPU time, and a main that runs the program's code
// offscreen with a temporary data folder, answers every question Yes, prepares the database and
// prints layer/raw for each pair named "<name>_Layer" and "<name>_Raw".

#include "platform/core/Messages.h"

#include <QApplication>
#include <QString>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

namespace bench {

inline double Minimum(const std::vector<double>& v)
{
    return v.empty() ? 0 : *std::min_element(v.begin(), v.end());
}

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "min")
                cpu[r.run_name.function_name] = r.GetAdjustedCPUTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> cpu;
};

// Registers the pair "<name>_Layer" and "<name>_Raw" as RunRatioBenchmarks compares them: in
// milliseconds, the fastest of 3 repetitions.
#define KORVEL_RATIO_BENCHMARK_PAIR(name)                                                                           \
    BENCHMARK(name##_Layer)->Unit(benchmark::kMillisecond)->Repetitions(3)->ComputeStatistics("min", bench::Minimum); \
    BENCHMARK(name##_Raw)->Unit(benchmark::kMillisecond)->Repetitions(3)->ComputeStatistics("min", bench::Minimum)

// `prepare` gets the path of the database file to make in the temporary data folder; `finish` runs
// after the benchmarks, before the application goes.
inline int RunRatioBenchmarks(int argc, char** argv, const std::function<bool(const QString& path)>& prepare,
                              std::initializer_list<const char*> names, const std::function<void()>& finish = {})
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("KORVEL_HOME", home.path().toUtf8());
    QApplication app(argc, argv);
    Messages::setResponder([](const MessageRequest&) { return MessageReply{MsgAnswer::Yes, QString()}; });
    if (!prepare(home.filePath(QStringLiteral("revoded.db")))) {
        std::fprintf(stderr, "could not make the database\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const char* name : names) {
        const double layer = reporter.cpu[std::string(name) + "_Layer"], raw = reporter.cpu[std::string(name) + "_Raw"];
        if (layer > 0 && raw > 0)
            std::printf("%-16s layer/raw = %.2f in CPU time (%.2f ms against %.2f ms, fastest of 3)\n", name, layer / raw, layer, raw);
    }
    if (finish)
        finish();
    benchmark::Shutdown();
    return 0;
}

} // namespace bench
