/*
 * Shares a total out by the largest remainder: InWholeUnitsByWeight turns weights into exact
 * shares, and InWholeUnits cuts them to whole units and settles the difference.
 */
#include "logic/stock/WholeUnits.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

std::vector<long long> InWholeUnits(const std::vector<double>& exact, long long total)
{
    struct Cut {
        size_t part;
        long long kept;
        double lost;
    };
    std::vector<Cut> cuts;
    long long kept = 0;
    for (size_t i = 0; i < exact.size(); ++i) {
        const double part = std::max(0.0, exact[i]);
        // The 1e-7 lets a share such as 2.99999999 count as 3 instead of being cut to 2; its lost
        // part is then slightly negative, so it sorts last.
        const long long whole = static_cast<long long>(std::floor(part + 1e-7));
        cuts.push_back({i, whole, part - static_cast<double>(whole)});
        kept += whole;
    }
    std::stable_sort(cuts.begin(), cuts.end(), [](const Cut& a, const Cut& b) { return a.lost > b.lost; });
    long long left = total - kept;
    // Shares 3.33, 3.33 and 3.34 of a total of 10 keep 3 each; the one unit left goes to the
    // third, which lost most. One pass gives a part at most one unit.
    for (auto it = cuts.begin(); left > 0 && it != cuts.end(); ++it, --left)
        ++it->kept;
    for (bool took = true; left < 0 && took;) {
        took = false;
        for (auto it = cuts.rbegin(); left < 0 && it != cuts.rend(); ++it)
            if (it->kept > 0) {
                --it->kept;
                ++left;
                took = true;
            }
    }
    std::vector<long long> whole(exact.size());
    for (const Cut& c : cuts)
        whole[c.part] = c.kept;
    return whole;
}

std::vector<long long> InWholeUnitsByWeight(const std::vector<double>& weights, long long total)
{
    double all = 0;
    for (const double w : weights)
        all += w;
    std::vector<double> exact;
    exact.reserve(weights.size());
    for (const double w : weights)
        exact.push_back(all > 0 ? static_cast<double>(total) * w / all : static_cast<double>(total) / static_cast<double>(weights.size()));
    return InWholeUnits(exact, total);
}
