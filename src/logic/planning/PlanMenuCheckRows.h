#pragma once
#include <QString>

#include <map>

// The two check rows under each meal block of the plan-menu grid: the meal's total output against the
// dish volume norm of the eater type, and the meal's share of the day's energy against the meal's
// distribution norm. A value outside its norm is marked red: a volume outside its band, a share more than
// the day's allowance outside its band (as the distribution analysis marks a day's meal). The energies come from the stored queries
// "calfIt" (per plan day) and "calf" (per plan-menu line), defined for one menu type and eater type.

// A norm: an interval from `minimum` to `maximum`, or the exact value `minimum`.
struct PlanMenuNorm {
    double minimum = 0;
    double maximum = 0;
    bool interval = false;
};

// The texts of one meal block's check rows in one day section and whether each value misses its norm.
struct MealCheckRows {
    QString volumeCaption;   // "Суммарный объем (350-400г)"
    QString volumeValue;
    bool volumeRed = false;
    QString shareCaption;    // "Калорийность (20-25% ±5)": the band and the day's allowance around it
    QString shareValue;
    bool shareRed = false;
};

// (Re)defines "calfIt" and "calf" for the menu type and eater type; a query whose text is already the
// same is left as it is, so that a refill writes nothing. Failures are ignored.
void CreateEnergyQueries(long long menuTypeId, long long eaterTypeId);

// The energy of every dish of each plan day (by day id) and of each meal of each day (by day and meal),
// read from the stored queries once per fill.
struct PlanMenuEnergies {
    std::map<long long, double> days;
    std::map<std::pair<long long, long long>, double> meals;   // (day, meal): the sum of "cal"
};
PlanMenuEnergies ReadPlanMenuEnergies();

// The volume norm of a meal for an eater type (first "sobblud" row) and the distribution norm of a meal
// for a kindergarten (kind 0) or school (other kinds) eater type (first "RASPS_CALL" row by IDRC).
PlanMenuNorm ReadVolumeNorm(long long eaterTypeId, long long mealId);
PlanMenuNorm ReadShareNorm(int institutionKind, long long mealId);

// The meal's share of the day's energy in percent: the meal energy (rounded to 1 decimal) over the day
// energy times the daily share total, rounded to 1 decimal; 0 without energy, at most 100.
double MealEnergyShare(bool hasMealEnergy, double mealEnergy, double dayEnergy, double dailyShareTotal);

// The check rows of a meal block from its output sum and energy share.
MealCheckRows EvaluateMealCheckRows(const PlanMenuNorm& volume, double outputSum, const PlanMenuNorm& share, double energyShare);
