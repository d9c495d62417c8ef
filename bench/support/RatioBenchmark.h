#pragma once
// What the layer-against-raw benchmarks share besides their timing in turn (support/TurnTiming.h): the
// check that both sides of a pair give the same result before anything is timed.

#include <cstdio>
#include <string>

namespace bench {

// Prints whether the two sides of `name` gave the same result; benchmarks call it before timing and
// stop when they differ, so that a ratio never compares different work.
inline bool Agree(const char* name, bool same, const std::string& detail = {})
{
    std::printf("%-16s layer and raw %s%s%s\n", name, same ? "agree" : "DIFFER", detail.empty() ? "" : ": ", detail.c_str());
    return same;
}

} // namespace bench
