#pragma once
// The big institution's day menu once issued, opened in its editor: the day as it was issued and the
// same day after every dish's output for every eater type changed (IssuedDayBenchmark.cpp).

#include "support/TurnTiming.h"

#include <QString>

#include <cstdio>

namespace bench {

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

}  // namespace bench

namespace issuedday {

// Issues day menu `dayMenu` of the catalogue file `catalogue` on two copies of it in `home`, one whose
// outputs are then all changed, and checks the lines the editor shows of both against the raw count;
// false when a copy could not be made or a line differs.
bool Prepare(const QString& home, const QString& catalogue, long long dayMenu);
// Times the changed day against the unchanged one in turn, steady and the first opening after each file
// is opened afresh, then the changed day against the raw engine reading the same figures, and prints
// every figure with its goal; false when one is not met.
bool Judge();

}  // namespace issuedday
