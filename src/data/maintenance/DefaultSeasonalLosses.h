#pragma once
#include <QString>
#include <span>

// The default seasonal-loss periods of vegetables: for a product whose name contains one of the
// words, one row of `SEZON` per period. Months are counted from 0 (January). The same periods are
// seeded when `SEZON` is created and wherever else default seasonal losses are written, so every
// writer takes them from here.
struct SeasonalLossPeriod {
    int dayFrom;     // DAY_N
    int monthFrom;   // MES_N, 0 = January
    int dayTo;       // DAY_O
    int monthTo;     // MES_O, 0 = January
    int percent;     // PROZ
};

struct SeasonalLossDefault {
    const char* const* nameWords;          // lower-case words, any of which selects the periods (UTF-8)
    int nameWordCount;
    std::span<const SeasonalLossPeriod> periods;
};

// The defaults in matching order: a product takes the periods of the first default one of whose words
// its lower-cased name contains.
std::span<const SeasonalLossDefault> DefaultSeasonalLosses();

// The defaults the main window writes into an empty reference book at its first load, in the same
// form and order: potatoes over five periods (August, the base period, at 20 %), then carrots and beets.
std::span<const SeasonalLossDefault> FirstLoadSeasonalLosses();

// The periods for a product name (letter case ignored), or an empty span when no word matches.
std::span<const SeasonalLossPeriod> DefaultSeasonalLossPeriods(const QString& productName);
