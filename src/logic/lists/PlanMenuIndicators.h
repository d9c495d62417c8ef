#pragma once
#include "logic/lists/ListColumns.h"
#include "logic/lists/ListRows.h"

#include <QString>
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

