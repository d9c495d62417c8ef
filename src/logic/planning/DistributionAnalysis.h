#pragma once
#include "logic/planning/AnalysisRows.h"

// The distribution of energy or one nutrient of a plan-menu over the meals: each meal's planned share of
// the eater type's amount (scaled by the menu type's share of the daily need) beside the share the
// nutrient distribution prescribes for the eater type's kind of institution.

// The factor chosen in the window: 0 energy, 1 protein, 2 fat, 3 carbohydrates (anything else energy).
QString DistributionFactorField(int factor);

struct DistributionResult {
    AnalysisRows allDays;   // per eater type, over all analysed days
    AnalysisRows byDay;     // per day and eater type
};
// Rebuilds the stored queries "qq" and "qq2" and returns both lists for menu type `typeMenuId`.
DistributionResult DistributionRows(long long typeMenuId, int factor);
