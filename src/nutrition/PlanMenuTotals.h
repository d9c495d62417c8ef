#pragma once
#include "nutrition/ListTableModel.h"

#include <QDate>
#include <QString>

// The totals list of the plan-menu list page: one column per eater type of the menu type that is on
// allowance, one row per indicator (protein, fat, carbohydrates, energy, the calculation vitamins when
// asked, the cost at actual and planned prices when asked, the total dish volume), for the whole
// period (totals, then averages per plan day against the daily norms), the selected plan day or the
// selected meal (or dish category) of that day. Rebuilt from the database on every call.

enum class TotalsTab {
    WholePeriod = 1,
    Day = 2,
    Meal = 3,
};

struct TotalsRequest {
    long long menuTypeId = 0;
    long long dayId = 0;              // the selected plan day
    long long mealOrCategoryId = 0;   // the key of the selected meal or dish category row
    QString mealName;                 // its name, the caption of the meal tab
    TotalsTab tab = TotalsTab::WholePeriod;
    bool costs = false;               // "Рассчитать стоимость" of the list page
    bool vitamins = false;            // "Рассчитать витамины" of the list page
    bool dayListHasRows = true;
    bool mealListHasRows = true;
    QDate today = QDate::currentDate();
};

struct PlanMenuTotals {
    enum class Outcome {
        Emptied,   // no plan day or meal to show: the list only loses its rows and is shown again
        Hidden,    // the day has no dishes or the menu type no eater type on allowance: the tab strip
                   // and the frame are hidden and the status line emptied
        Filled,
    };
    Outcome outcome = Outcome::Emptied;
    ListTableModel table;         // columns and rows; rowKeys say what each row shows
    QList<int> minWidths;         // the minimum widths the width rule applies, by column index
    QString dayTabCaption;        // the plan day's name
    QString mealTabCaption;       // the meal's or category's name
};

// Builds the totals. Rebuilds (or empties) the six column-set vitamin lists of nutritionState(); the
// cost rows run the dish costing and write "Стоимость посчитана" on the status line after each cell.
PlanMenuTotals FillPlanMenuTotals(const TotalsRequest& request);
