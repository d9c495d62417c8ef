#pragma once
// The start every benchmark program shares: "--check" taken from the command line, the program's code
// run offscreen with a temporary data folder and settings of its own, every question answered with its
// affirmative button, the data made and checked, then (unless only checking) the timings and their
// goals printed, and the program's exit code: 0 when every goal was met, 1 when the data could not be
// made or a side differs from its count, 2 when a goal was missed.

#include "platform/core/ProcessMemory.h"
#include "support/QuietProgram.h"

#include <QApplication>
#include <QString>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
#include <string>

namespace bench {

// Set by "--check" on the command line: the program makes its (small) data and checks that both sides
// of every pair agree, then stops without timing anything. The test suite runs each benchmark so, so
// that a side that drifts from the other fails there rather than in the next measurement.
inline bool& CheckOnly()
{
    static bool only = false;
    return only;
}

// Takes "--check" out of the arguments, before the benchmark library reads the rest.
inline void TakeCheckFlag(int& argc, char** argv)
{
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--check")
            CheckOnly() = true;
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
}

// What the timings found.
enum class Outcome { GoalsMet, GoalMissed, Failed };

struct Program {
    // Makes the data in `home`, the run's own temporary folder, and checks every timed path against a
    // count of its own; false when either fails.
    std::function<bool(const QString& home)> prepare;
    // Times the paths and prints the figures with their goals (the benchmark library is initialised).
    std::function<Outcome()> measure;
    // Runs last while the application is there, after the timings or the check.
    std::function<void()> finish;
    // Said when `prepare` fails.
    const char* failure = "could not make the data, or the two sides differ";
};

// "met" or "NOT met", as a goal's line prints it; a miss is remembered for the program's outcome.
inline bool& AnyGoalMissed()
{
    static bool missed = false;
    return missed;
}

inline const char* Verdict(bool met)
{
    if (!met)
        AnyGoalMissed() = true;
    return met ? "met" : "NOT met";
}

// The outcome of timings whose goals were judged through Verdict.
inline Outcome JudgedOutcome()
{
    return AnyGoalMissed() ? Outcome::GoalMissed : Outcome::GoalsMet;
}

inline int RunBenchmarkProgram(int argc, char** argv, const Program& program)
{
    // The process keeps the memory it frees as the program does, so that the timings pay what it pays.
    KeepFreedMemoryForReuse();
    TakeCheckFlag(argc, argv);
    QTemporaryDir home;
    QuietSurroundings(home);
    QApplication app(argc, argv);
    AnswerEveryQuestionYes();
    if (!program.prepare(home.path())) {
        std::fprintf(stderr, "%s\n", program.failure);
        return 1;
    }
    Outcome outcome = Outcome::GoalsMet;
    if (!CheckOnly()) {
        benchmark::Initialize(&argc, argv);
        outcome = program.measure();
        // A goal printed as missed anywhere in the run fails it, whatever the program's own count said.
        if (outcome == Outcome::GoalsMet && AnyGoalMissed())
            outcome = Outcome::GoalMissed;
    }
    if (program.finish)
        program.finish();
    if (!CheckOnly())
        benchmark::Shutdown();
    return outcome == Outcome::GoalsMet ? 0 : outcome == Outcome::GoalMissed ? 2 : 1;
}

}  // namespace bench
