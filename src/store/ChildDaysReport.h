#pragma once
#include <QDate>
#include <QString>

// "Отчет по детодням" on paper: a line per day of the period with the eaters of each eater type and
// of the day, then the child-days of each eater type and of the period. Returns the saved file's path,
// or "" when nothing was saved (a period without eaters says so and saves nothing).
QString PrintChildDaysReport(const QDate& from, const QDate& to);

// The command of the main menu: asks the period with the report parameter dialog and prints.
void ChildDaysReportCommand();
