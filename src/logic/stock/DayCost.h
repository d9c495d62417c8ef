#pragma once
#include "logic/stock/PlannedDayCost.h"

#include <QString>

#include <optional>

namespace db {
class Database;
}

// What a day's menu-requirement costs: the one answer the menu-requirement window, the journals of
// menu-requirements, expenses and day menus, the day menu's editor and the day's papers give.
// - Once the expense of the menu-requirement is executed: what that expense issued, the sum of its lines'
//   sums, each to the kopeck, at the prices of the batches it took (StoreDocumentLineSums).
// - Before that nothing has left the store, whatever lines a draft expense holds: the planned cost of the
//   menu-requirement's lines (PlannedDayCostOf), each product's need priced once and rounded once to the
//   kopeck, as the papers print it.
// MENUTR.STOIM stores this figure (WriteMenuRequirementCost), the expenses' journal shows it for a draft
// expense of a menu-requirement, and the day menu's total shares it out over the day's dishes.
struct MenuRequirementCost {
    bool issued = false;
    long long expenseId = 0;   // the executed expense, when issued
    double total = 0;          // to the kopeck
    // What the figure is reckoned on: "по выданному со склада", or the planned cost's basis
    // ("по последней поставке на 10.03.2026", ...).
    QString basis;
};

// Where a menu-requirement's lines are: its saved lines (MENUTR_POINT by IDM) or a window's work copy
// (MENUTR_POINT1 by IDM1).
enum class MenuRequirementLines { Saved, WorkCopy };

// The planned cost of the lines of menu-requirement `id` (saved or a work copy) of day menu `dayMenuId`,
// at the day menu's date and price basis, the latest receipts taken from store `storeId` (0 every store).
// Throws db::DbError when the file cannot be read.
PlannedDayCost PlannedCostOfLines(db::Database& database, MenuRequirementLines lines, long long id, long long dayMenuId, long long storeId);

// The store the saved menu-requirement `savedId` issues from (MENUTM.IDSkl), 0 every store.
long long StoreOfMenuRequirement(db::Database& database, long long savedId);

// What the saved menu-requirement `savedId` costs (above); none when it is not stored or has no day menu.
// Throws db::DbError when the file cannot be read.
std::optional<MenuRequirementCost> MenuRequirementCostOf(db::Database& database, long long savedId);

// What a day not yet issued costs now, for the journals: its stored figures (MENUTR.STOIM, day_menu.SUM)
// are written when the day is rewritten, while the prices its planned cost is reckoned at change with
// every receipt, batch, planned price and store setting. A journal therefore asks these for the rows of
// a day not issued and shows its stored figure only for an issued one (what its expense issued). They
// read only: opening a journal writes nothing. Each throws db::DbError when the file cannot be read.
// - MenuRequirementCostOf of `savedId`, none when its expense is executed (or it is not found).
std::optional<MenuRequirementCost> NotIssuedMenuRequirementCost(db::Database& database, long long savedId);
// - The cost of the day whose draft expense `expenseId` is (that of its menu-requirement): none for an
//   expense that is not a draft or that no menu-requirement issues.
std::optional<MenuRequirementCost> DraftExpenseDayCost(db::Database& database, long long expenseId);
// - The total of day menu `dayMenuId` as its stored total would be written now (DayMenuTotalNow), none for
//   an issued day menu or one not found.
std::optional<double> NotIssuedDayMenuTotal(db::Database& database, long long dayMenuId);

// Stores MenuRequirementCostOf in MENUTR.STOIM of `savedId` (nothing for one not found) and returns it.
// Throws db::DbError, so that a caller inside a transaction rolls it back.
std::optional<double> WriteMenuRequirementCost(db::Database& database, long long savedId);
// The same for every menu-requirement linked to expense `expenseId`.
void WriteMenuRequirementCostsOfExpense(db::Database& database, long long expenseId);
// The same for every menu-requirement of day menu `dayMenuId`.
void WriteMenuRequirementCostsOfDay(db::Database& database, long long dayMenuId);
