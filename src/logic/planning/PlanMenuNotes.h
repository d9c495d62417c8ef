#pragma once
#include "logic/planning/AnalysisRows.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <utility>

namespace db {
class Database;
}

// What a shipped plan-menu cannot bring within its band, stored with its menu type: the food group, the
// meal's share ("доля" and the meal) or the figure ("энергия", "белки", "жиры", "углеводы") and the reason,
// as the package the menu came from names them; a note of a diet names the eater type (`id_type_eating`)
// that keeps it, a note for every eater type of the menu has 0 there. The analyses show a reason beside a value of that menu
// while the value is still outside its band; a menu the user made has none. The table is made by the
// first note stored: a file whose menus carry none has no such table.

inline const QString kPlanMenuNotesTable = QStringLiteral("plan_menu_notes");

// The line that opens the reasons under a list, on the screen and on paper.
inline const QString kOutsideReasonsHeading = QStringLiteral("Что готовое меню не может привести в пределы нормы, и почему:");

// The stored reasons of one menu type: those that concern every eater type of the menu, and those that
// concern one eater type only (what a diet leaves outside, for the types that keep the diet), by the
// eater type's short name as the analyses head its lines.
struct PlanMenuReasons {
    QHash<QString, QString> everyType;                     // group: reason
    QHash<QString, QHash<QString, QString>> byEaterType;   // eater type: group: reason

    PlanMenuReasons() = default;
    PlanMenuReasons(QHash<QString, QString> every) : everyType(std::move(every)) {}
    // The reason of `group` for `eaterType`: the type's own, else that of every type; empty when none.
    QString reason(const QString& eaterType, const QString& group) const;
    // Whether some eater type of the menu has a reason for `group`.
    bool names(const QString& group) const;
    bool isEmpty() const { return everyType.isEmpty() && byEaterType.isEmpty(); }
};

// Stores the reason of `group` for menu type `typeMenuId`, for every eater type of the menu or, with
// `eaterTypeId`, for that eater type only; makes the table when the file has none. A note of that menu
// type, eater type and group already stored is left as it is. Database failures are thrown (db::DbError).
void StorePlanMenuNote(db::Database& database, long long typeMenuId, const QString& group, const QString& reason, long long eaterTypeId = 0);

// Gives eater type `newId`, copied from `sourceId` with its outputs and norms, the reasons its source keeps
// (its own notes, of every menu type): the copy shows the same figures, so the same reasons stand beside them.
// Notes the new type already had are replaced. Database failures are thrown (db::DbError).
void CopyPlanMenuNotes(db::Database& database, long long sourceId, long long newId);

// The stored reasons of a menu type; empty when it has none or the file has no such table.
PlanMenuReasons PlanMenuNotes(long long typeMenuId);

// The norms analysis' list of the whole period: each group line marked red whose group has a reason
// for the eater type above it takes it as its tool tip; returns the note lines under the list, one per
// such line: the eater type, the group, its per cent of the norm and the reason.
QStringList AttachNormsReasons(AnalysisRows& rows, const PlanMenuReasons& notes);

// The distribution's list of the whole period for the figure `factor` (as DistributionFactorField takes it):
// each meal marked red whose share ("доля" and the meal) has a reason for the eater type above it takes it as
// its tool tip; returns the note lines, one per such meal. A share's reason speaks of the meal's share of the
// day's energy: the distribution of protein, fat or carbohydrates, whose shares are others, shows none.
QStringList AttachDistributionReasons(AnalysisRows& rows, const PlanMenuReasons& notes, int factor);

// The same list for the figure the distribution is shown for (`factor` as DistributionFactorField takes
// it: energy, protein, fat or carbohydrates): an eater type whose average day of the menu type misses its
// need for that figure by more than 5 % either way, and whose figure has a reason, takes it as the tool
// tip of its heading; returns the note lines, one per such eater type.
QStringList AttachFigureReasons(AnalysisRows& rows, long long typeMenuId, int factor, const PlanMenuReasons& notes);
