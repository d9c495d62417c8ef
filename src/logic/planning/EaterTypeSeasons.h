#pragma once
#include <QDate>
#include <QList>
#include <QString>

namespace db {
class Database;
}

// The seasons of a plan-menu: a menu type (type_menu) may exist once per season under one name ("Меню
// школы (осенне-зимний)", "Меню школы (весенне-летний)"), and the eater types are served by the one
// whose season is running. Moving a part's eater types from one season's menu type to another is one
// transaction that changes the eater types' menu type and nothing else. A day menu keeps its own menu
// type and counts its eaters by eater type, so the day menus made before the move, their
// menu-requirements, expenses and reports stay as they were.

// Whether the season code of type_menu.sezon takes in the month (1..12): autumn-winter September to
// February, spring-summer March to August, spring March to May, summer June to August, winter
// December to February, autumn September to November, winter-spring December to May, any other code
// summer-autumn June to November; no season (0) every month.
bool SeasonHoldsMonth(int season, int month);

// The name of a menu type as the lists show it: its name and its season ("Меню школы (весенне-летний)").
QString MenuTypeSeasonedName(db::Database& database, long long menuTypeId);

// What the question before a move says of the day menus that count the eater types `eaterTypeIds`
// (their number and dates, and that they stay as they are); "" when no day menu counts them.
QString CountedDayMenusNote(db::Database& database, const QList<long long>& eaterTypeIds);

// The question the eater-type reference asks before eater type `eaterTypeId`, counted in day menus,
// leaves menu type `fromMenuTypeId` for `toMenuTypeId`; "" when no day menu counts it (saved without a
// question).
QString EaterTypeMoveQuestion(db::Database& database, long long eaterTypeId, const QString& eaterTypeName, long long fromMenuTypeId,
                              long long toMenuTypeId);

// Moves every eater type of menu type `fromMenuTypeId` to `toMenuTypeId` in one transaction (inside
// the caller's when there is one). Returns the number moved; database failures are thrown.
int MoveEaterTypes(db::Database& database, long long fromMenuTypeId, long long toMenuTypeId);

// The menu type of the same name whose season holds the date's month (the shortest such season);
// `menuTypeId` itself when none does.
long long SeasonMenuTypeFor(db::Database& database, long long menuTypeId, const QDate& date);

// A new database's eater types go to the plan-menu of the season of `date`: for each menu type name
// held under several seasons, the eater types of its other seasons move to the running one. Returns
// the number of eater types moved. Runs inside the caller's transaction when there is one.
int AttachEaterTypesToSeason(db::Database& database, const QDate& date);

// The menu types of the part `menuTypeId` belongs to: those of its name, every season, itself included,
// in id order.
QList<long long> PartMenuTypes(db::Database& database, long long menuTypeId);

// The menu types of the same name as `menuTypeId` (other seasons) that serve eater types, in id order.
QList<long long> SeasonSiblingsWithEaterTypes(db::Database& database, long long menuTypeId);

// Before a plan-menu is analysed or a day menu is made of it: a menu type that serves no eater type,
// while its other season serves them, says which menu its part's eater types belong to and offers to
// move them here ("Да": moved in one transaction). True when the caller may go on: the menu type
// serves eater types (it did, or they were moved), or no other season holds any to offer (the caller's
// own checks then say what is missing); false when the user declined, or the move was refused or
// failed (after saying why).
bool OfferEaterTypesForMenuType(long long menuTypeId);
