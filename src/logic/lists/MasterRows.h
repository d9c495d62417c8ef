#pragma once
#include "logic/lists/ListColumns.h"
#include "logic/lists/ListRows.h"

#include <QDate>
#include <QString>
#include <vector>

// The rows of the master list of one window code, read from its record source: the cell of each column
// from the field the column names, with the rules of the vitamin cells (products, tech cards,
// physiological norms), the menu-type cell of day menus, the zero of a missing day-menu sum and the
// product rows of food norms grouped under their group norms.

struct MasterFill {
    std::vector<ListRow> rows;
    QString error;   // the engine's message when the source could not be opened ("" otherwise)
};

// Opens `source` (a table name or a SELECT) on the working database and builds the rows. A source that
// cannot be opened gives no rows and its message in `error`.
MasterFill FillMasterRows(int code, const ColumnSet& columns, const QString& source);

// The rows of the store-balances list: one per product and unit of the batches of store `storeId` that
// count at the end of `date`, each with the balance of those batches (received less the approved issues
// and write-offs up to the date, to the thousandth), as the batch-balance service counts it; a batch
// whose product or unit no longer exists gives no row.
MasterFill StoreBalanceRows(const ColumnSet& columns, long long storeId, const QDate& date);

// Food norms: removes the leading and trailing blanks of every product-group name, in one transaction.
void TrimNormGroupNames();

// The text of the menu types of a day menu from its "idd_tm" value (pairs "menu type*plan day" joined
// by "/"): each menu type with its season and its plan day in parentheses, separated by one blank.
QString DayMenuTypesText(const QString& iddTm);
