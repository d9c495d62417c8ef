#pragma once
#include <QDate>
#include <QString>

// The cost of plan-menu dishes for one eater of one eater type, priced twice: at the price of each
// product's latest batch in force up to today (the actual cost) and at its planned price (the planned
// cost, left in nutritionState().costTotal). The dish lines are expanded into product rows through
// nested dishes; the intermediate results are the stored queries "cc2", "dateMax2", "dateCost2" and
// "dateCost3", replaced in one transaction on every call.

enum class PlanMenuCostMode {
    WholeMenu = 1,   // id: the menu type; every line of every plan day
    Day = 2,         // id: the plan day; every line of the day
    Meal = 3,        // id: the plan day; the lines of one meal or dish category
    Dish = 4,        // as Meal, and only the lines of one dish
};

// The actual cost; costTotal holds the planned cost. With seasonal losses switched on each gross
// weight is first rescaled to today's season. Both sums add each row's amount rounded to the
// program's rounding digits, in double precision. A selection without dish lines, or stored queries
// the database refuses, give 0 for both.
double PlanMenuCost(long long id, long long eaterTypeId, PlanMenuCostMode mode, long long mealOrCategoryId = 0,
                    long long cardId = 0, const QDate& today = QDate::currentDate());

// Appends to nutritionState().accumulatedSql the product rows of card `cardId` made in `factor` grams
// (a text with a point or a comma) and of the cards nested in it, each row carrying `parentCardId`,
// and returns the whole text. Counts nutritionState().cardExpandCount: above 3000 it appends nothing
// and returns an empty text. A nested row naming its own card is skipped.
QString AppendSubCardSql(long long cardId, const QString& factor, long long parentCardId);

