#pragma once

#include <QDate>
#include <QString>

namespace db {
class Database;
}

// Whether the day menus serve dish `cardId` to eater type `eaterTypeId`, so that its output for that
// eater type may not go: a day-menu line of the dish counts the eater type, a day menu of the eater
// type's menu type holds the dish, or a menu-requirement line issues the dish for the eater type. The
// first holds whatever plan-menu the eater type has been moved to since.
bool DayMenusServeDish(db::Database& database, long long cardId, long long eaterTypeId);

// The latest day menu whose issue was made (its status "Выполнен расход") that counts eaters of type
// `eaterTypeId` on dish `cardId`: its date, invalid when no such day serves the dish to the type.
QDate ApprovedDayServingDish(db::Database& database, long long cardId, long long eaterTypeId);

// Why dish `cardId`'s output for eater type `eaterTypeId` may not become `output` grams: an output of 0
// in place of a stored one above 0, while an issued day menu counts eaters of that type on the dish, would
// leave the day's papers without what it served; the message names such a day. A type no issued day serves
// the dish to (one copied from another type, a type the day menus hold the dish for but count no eaters of)
// takes it. Empty when the output may be written.
QString ZeroOutputRefusal(db::Database& database, long long cardId, long long eaterTypeId, double output);

// The output a day menu served a dish to an eater type at, in grams: the output the day's approved
// menu-requirement recorded for the dish and eater type (its largest, at any meal; 0 when it recorded
// 0), else the dish's output as it stands. A day not issued yet follows the dish's output; an issued day
// keeps what it was issued at whatever the dish's output became since.
//
// As an SQL expression for a query over the lines of several days, one lookup a line: `dayMenu`, `card`
// and `eaterType` are the query's expressions of the day menu's id, the dish's and the eater type's;
// `current` is its expression of the dish's output as it stands. A query over one day's lines takes
// ServedOutputOfDayLines.
QString ServedOutputSql(const QString& dayMenu, const QString& card, const QString& eaterType, const QString& current);
// The same for one day menu, dish and eater type whose current output is `current`.
double ServedOutput(db::Database& database, long long dayMenuId, long long cardId, long long eaterTypeId, double current);
// The output each line of day menu `dayMenuId` was served at, for a query over the day's lines: `card`,
// `eaterType` and `current` are the query's expressions of a line's dish, eater type and the dish's output
// as it stands, each over the query's table of outputs alone. Where every output the day's issue recorded
// is the dish's output as it stands (or the day was not issued) the output is simply `current`; else the
// outputs the day's approved menu-requirements recorded are read in one pass, by dish and eater type, as
// a table joined to the query's table of outputs, rather than looked up line by line.
struct ServedOutputOfDay {
    QString join;         // to follow the query's table of outputs in its FROM part; empty where nothing is to join
    QString expression;   // a line's served output
};
ServedOutputOfDay ServedOutputOfDayLines(db::Database& database, long long dayMenuId, const QString& card, const QString& eaterType,
                                         const QString& current);
