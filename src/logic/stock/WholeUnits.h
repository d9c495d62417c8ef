#pragma once
#include <vector>

// Exact parts in whole units (kopecks, thousandths, a product's last digit) that add up to a given
// total: the one way an amount is shared out to the unit, so that the parts a paper or an issue states
// add up to the whole.

// Each part of `exact` cut to its whole units, and the units the cuts lost given back one at a time to
// the parts that lost most, the earlier part first on a tie; where the cuts are over `total` (a trace of
// rounding, or parts raised above their share), a unit goes from the parts that lost least among those
// holding one. A negative part counts as 0.
std::vector<long long> InWholeUnits(const std::vector<double>& exact, long long total);

// `total` whole units shared over parts in proportion to their `weights` (evenly when they weigh
// nothing), as InWholeUnits gives them.
std::vector<long long> InWholeUnitsByWeight(const std::vector<double>& weights, long long total);
