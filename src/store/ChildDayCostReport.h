#pragma once
#include <QDate>
#include <QString>

// "Анализ отклонения фактической себестоимости детодня от плана" on paper: per eater type its
// child-days, the expenses' sum, the actual and the planned cost of a child-day and the deviation, then
// the total. Returns the saved file's path, or "" when nothing was saved (a period without eaters and
// expenses says so and saves nothing).
QString PrintChildDayCost(const QDate& from, const QDate& to);

// The command of the main menu: asks the period with the report parameter dialog and prints.
void ChildDayCostCommand();
