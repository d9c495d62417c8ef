#pragma once
// The big institution's day menu once issued, opened in its editor: the day as it was issued and the
// same day after every dish's output for every eater type changed (IssuedDayBenchmark.cpp).

#include "support/TurnTiming.h"

#include <QString>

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
