#pragma once
#include "lists/ListColumns.h"
#include "lists/ListRows.h"

#include <QString>
#include <functional>
#include <vector>

// The indicators of a plan-menu per eater type, for a list of plan days with the meals (or dish
// categories) of the selected day: the nutrients, vitamins, cost and dish volume of the whole
// plan-menu with the daily averages against the physiological norms (tab 1), of the selected day
// (tab 2) and of the selected meal (tab 3).

struct IndicatorInputs {
    long long dayId = 0;          // the selected plan day
    long long menuTypeId = 0;     // the menu type of the list's filter
    QString detailName;           // the meal or dish category named in the selected detail row
    bool hasMasterRows = false;
    bool hasDetailRows = false;
    int tab = 1;                  // 1 whole plan-menu, 2 day, 3 meal
    bool withCost = false;        // "Рассчитать стоимость"
    int roundingDigits = 3;
};

struct IndicatorTable {
    bool hide = false;            // nothing to show: the tabs and their frame are hidden
    QString dayCaption;           // the caption of tab 2 (null: unchanged)
    QString mealCaption;          // the caption of tab 3 (null: unchanged)
    ColumnSet columns;            // key column, "Показатель", one per eater type
    std::vector<ListRow> rows;
    bool costShown = false;
};

IndicatorTable BuildPlanMenuIndicators(const IndicatorInputs& in);

// The plan-menu cost of one eater and the volume norm of a meal, from the nutrition calculation.
// Until they are installed the cost cells and the volume norms stay empty.
struct IndicatorServices {
    // The cost at the latest receipt prices of the plan day's dishes (mode 2) or of one meal or dish
    // category of it (mode 3) for one eater; `plannedCost` receives the cost at planned prices.
    std::function<double(long long dayId, long long eaterTypeId, int mode, long long mealId, double& plannedCost)> planMenuCost;
    // " (volume)" of the total dish volume norm of an eater type at a meal, "" when none.
    std::function<QString(long long eaterTypeId, long long mealId)> dishVolumeText;
};
IndicatorServices& indicatorServices();
