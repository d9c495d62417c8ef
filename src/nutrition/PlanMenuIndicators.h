#pragma once
#include "nutrition/ListTableModel.h"
#include "platform/db/JetParameters.h"

#include <QDate>
#include <QString>

// The indicator list of the plan-menu grid page: five rows for the selected grid cell (its dish, its
// meal, its plan day, the whole plan-menu as a daily average and the eater type's daily norm) and
// columns of protein, fat, carbohydrates with their shares of energy, energy, on request the
// calculation vitamins and the two costs. The plan day and menu average rows are assessed against
// the norm row, each column by its own rule (IndicatorMarkingRule): a value that misses it is marked red.

// The selection of the plan-menu grid: the dish, meal and plan day of the selected cell (0 where the
// cell has none).
struct GridSelection {
    long long cardId = 0;
    long long mealId = 0;
    long long dayId = 0;
};

struct IndicatorRequest {
    long long eaterTypeId = 0;   // 0 when no eater type is chosen
    long long menuTypeId = 0;
    GridSelection selection;
    bool costs = false;          // "Рассчитать стоимость" of the grid page
    bool vitamins = false;       // "Рассчитать витамины" of the grid page
    QDate today = QDate::currentDate();
};

// Builds the indicator list. Rebuilds (or empties) the six column-set vitamin lists of
// nutritionState() and leaves costTotal at the menu average's planned cost. Shows nothing.
ListTableModel ShowSelectedCellIndicators(const IndicatorRequest& request);

// Fills row `level` - 1 of `table` (1 dish, 2 meal, 3 plan day, 4 menu average, 5 norm) from the first
// row of `levelQuery`, by the keys of the table's columns: nutrient fields, energy shares ("pp*",
// "ff*", "car*"), vitamins ("$" + short name, rows 2 to 4 through `vitaminQueryPrefix`), the actual
// ("stoim") and planned ("stoimpl") costs. Rows 3 and 4 are compared with row 5, which must be filled
// first. A level query that cannot be opened leaves the row unfilled. The values of the level query's
// `?` marks are `levelValues`; the vitamin prefix ends where the short name goes, after `vitaminValues`.
void FillIndicatorRow(ListTableModel& table, const QString& levelQuery, int level, const QString& vitaminQueryPrefix,
                      double actualCost, double plannedCost, const db::SqlParams& levelValues = {},
                      const db::SqlParams& vitaminValues = {});

// The rules by which the indicator list marks a value red, as the window shows them beside the list.
QString IndicatorMarkingRule();

// The recommended share of energy (per cent) of the nutrient of a share key ("pp*", "ff*", "car*"):
// its text for the norm row and its bounds; false for another key.
bool EnergyShareRange(const QString& key, QString* text, double* low, double* high);
// The share of energy of `grams` of the nutrient of a share key in `energy` kcal, rounded to 1 decimal.
double EnergyShare(const QString& key, double grams, double energy);
