#pragma once
#include "logic/planning/AnalysisRows.h"

// The distribution of energy or one nutrient of a plan-menu over the meals: each meal's planned share of
// the eater type's amount (scaled by the menu type's share of the daily need) beside the share the
// nutrient distribution prescribes for the eater type's kind of institution.

// The factor chosen in the window: 0 energy, 1 protein, 2 fat, 3 carbohydrates (anything else energy).
QString DistributionFactorField(int factor);

// Whether a meal's share (per cent of the day) lies outside its prescribed share `band` ("20" or
// "20 - 25") widened by `allowance` percentage points on each side; a single figure counts as met
// within its rounding to a whole per cent. No share at all is outside.
bool ShareOutsideBand(const QVariant& share, const QString& band, double allowance);

// The same for a share already read as a number: an interval from `minimum` to `maximum`, or the exact
// `minimum` (counted as met within its rounding to a whole per cent).
bool ShareOutsideNorm(double share, double minimum, double maximum, bool interval, double allowance);

// The allowance of a single day's meal: the rules let one meal of a day depart from its share by 5
// points of the day, as long as the shares over the period keep to their bands. The analysis' day list
// and the plan-menu grid judge a day's meal by it; the analysis' list of the whole period by the band.
inline constexpr double kDayMealAllowance = 5.0;

// The rule in the words the analysis shows it to the user, `mark` saying how a share is marked
// ("красным" on the screen, "знаком «(!)»" on paper).
inline QString MealShareRuleText(const QString& mark = QStringLiteral("красным"))
{
    return QStringLiteral("Доля приема пищи за один день отмечается %1, если отступает от нормы распределения больше чем на 5 "
                          "пунктов; за все дни вместе — если выходит за норму.")
        .arg(mark);
}

struct DistributionResult {
    AnalysisRows allDays;   // per eater type, over all analysed days
    AnalysisRows byDay;     // per day and eater type
};
// Rebuilds the stored queries "qq" and "qq2" and returns both lists for menu type `typeMenuId`. Only
// the meals of the menu type's own regime (the meals its plan-menu serves on any day) are judged: the
// period list marks a meal whose share misses its band, the day list every meal of a day outside its
// band by more than the day's allowance, a meal of the regime missing on a day included (share 0), and
// marks the day's header when any of its meals is marked.
DistributionResult DistributionRows(long long typeMenuId, int factor);
