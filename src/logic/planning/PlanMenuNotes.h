#pragma once
#include "logic/planning/AnalysisRows.h"

#include <QHash>
#include <QString>
#include <QStringList>

namespace db {
class Database;
}

// What a shipped plan-menu cannot bring within its band, stored with its menu type: the food group, the
// meal's share ("доля" and the meal) or the figure ("энергия", "белки", "жиры", "углеводы") and the reason,
// as the package the menu came from names them. The analyses show a reason beside a value of that menu
// while the value is still outside its band; a menu the user made has none. The table is made by the
// first note stored: a file whose menus carry none has no such table.

inline const QString kPlanMenuNotesTable = QStringLiteral("plan_menu_notes");

// The line that opens the reasons under a list, on the screen and on paper.
inline const QString kOutsideReasonsHeading = QStringLiteral("Что готовое меню не может привести в пределы нормы, и почему:");

// Stores the reason of `group` for menu type `typeMenuId`, making the table when the file has none; a
// note of that menu type and group already stored is left as it is. Database failures are thrown
// (db::DbError).
void StorePlanMenuNote(db::Database& database, long long typeMenuId, const QString& group, const QString& reason);

// The stored reasons of a menu type by group; empty when it has none or the file has no such table.
QHash<QString, QString> PlanMenuNotes(long long typeMenuId);

// The norms analysis' list of the whole period: each group line marked red whose group has a reason
// takes it as its tool tip; returns the note lines under the list, one per such line: the eater type,
// the group, its per cent of the norm and the reason.
QStringList AttachNormsReasons(AnalysisRows& rows, const QHash<QString, QString>& notes);

// The distribution's list of the whole period: each meal marked red whose share ("доля" and the meal)
// has a reason takes it as its tool tip; returns the note lines, one per such meal.
QStringList AttachDistributionReasons(AnalysisRows& rows, const QHash<QString, QString>& notes);

// The same list for the figure the distribution is shown for (`factor` as DistributionFactorField takes
// it: energy, protein, fat or carbohydrates): an eater type whose average day of the menu type misses its
// need for that figure by more than 5 % either way, and whose figure has a reason, takes it as the tool
// tip of its heading; returns the note lines, one per such eater type.
QStringList AttachFigureReasons(AnalysisRows& rows, long long typeMenuId, int factor, const QHash<QString, QString>& notes);
