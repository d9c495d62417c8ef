#include "data/maintenance/DefaultSeasonalLosses.h"

namespace {

const char* const kPotatoWords[] = {"картофель"};
const char* const kRootWords[] = {"морковь", "свекла"};

const SeasonalLossPeriod kPotatoPeriods[] = {
    {1, 8, 31, 9, 25},
    {1, 10, 31, 11, 30},
    {1, 0, 29, 1, 35},
    {1, 2, 31, 7, 40},
};

// Carrots and beets: September to the end of December, then January to the end of August.
const SeasonalLossPeriod kRootPeriods[] = {
    {1, 8, 31, 11, 20},
    {1, 0, 31, 7, 25},
};

// The potato year as the first load writes it: August is the base period.
const SeasonalLossPeriod kFirstLoadPotatoPeriods[] = {
    {1, 7, 31, 7, 20},
    {1, 8, 31, 9, 25},
    {1, 2, 31, 6, 40},
    {1, 0, 29, 1, 35},
    {1, 10, 31, 11, 30},
};

const SeasonalLossDefault kFirstLoadDefaults[] = {
    {kPotatoWords, 1, kFirstLoadPotatoPeriods},
    {kRootWords, 2, kRootPeriods},
};

const SeasonalLossDefault kDefaults[] = {
    {kPotatoWords, 1, kPotatoPeriods},
    {kRootWords, 2, kRootPeriods},
};

} // namespace

std::span<const SeasonalLossDefault> DefaultSeasonalLosses()
{
    return kDefaults;
}

std::span<const SeasonalLossDefault> FirstLoadSeasonalLosses()
{
    return kFirstLoadDefaults;
}

std::span<const SeasonalLossPeriod> DefaultSeasonalLossPeriods(const QString& productName)
{
    const QString name = productName.toLower();
    for (const SeasonalLossDefault& d : kDefaults) {
        for (int i = 0; i < d.nameWordCount; ++i) {
            if (name.contains(QString::fromUtf8(d.nameWords[i])))
                return d.periods;
        }
    }
    return {};
}
