#pragma once
#include <QString>

// The planned quantity of every product that one eater type receives from the plan-menu of one menu
// type, written as one union query into nutritionState().accumulatedSql and stored as the query "cc":
// a select of the products written directly in the planned dishes, then one part per nested dish,
// recursively (a dish already on its own path is not expanded again).

// One row per plan line and product (t.id, p.id, pname, plano, dname, shname, id_eating, tname, d.id),
// narrowed by `condition` over pm.id_day when it is not empty.
void BuildPlanProductsSql(long long menuTypeId, long long eaterTypeId, const QString& condition);
// The quantities summed over all plan days, one row per meal and product (t.id, p.id, pname, plano,
// shname).
void BuildPlanProductTotalsSql(long long menuTypeId, long long eaterTypeId);

// The row tail a nested dish's part repeats for its plan line: the day name (quotes doubled), the
// eater type's short name and the menu type's name (quotes removed), the meal (0 when empty) and the
// day.
QString PlanRowTail(const QString& dayName, const QString& shortName, long long mealId, const QString& menuTypeName,
                    long long dayId);
