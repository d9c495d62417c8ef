#pragma once
#include "logic/planning/MenuReqGrid.h"
#include "logic/stock/ShortageReport.h"

#include <QColor>
#include <QDate>
#include <QHash>
#include <QString>
#include <optional>
#include <vector>

// The product list beside the menu-requirement grid: every product of the work copy with the
// difference between its store balance and its whole need, filtered by shortage and coloured red
// for a shortage and magenta for a balance that covers the need exactly.

enum class MenuReqShortageFilter { All = 0, Short = 1, Enough = 2 };

struct MenuReqListRow {
    long long productId = 0;
    QString name;                 // line breaks shown as blanks
    std::optional<double> raz;    // balance less need, rounded; none for a product without a rule
    QColor colour;                // invalid: the list's own colour
};

// The difference of every product (and balance) of the lines, by name then product id: the balance
// less the need (the gross quantities for all eaters added up and rounded once, as the issue takes it),
// rounded to the rule less one decimals, or to `ruleZeroDigits` (the "tochOkrugl" precision) for rule 0.
std::vector<MenuReqListRow> ProductDifferences(const std::vector<MenuReqLine>& lines, int ruleZeroDigits);

// The rows the filter lets through, with their colours.
std::vector<MenuReqListRow> FilterProductList(const std::vector<MenuReqListRow>& rows, int filter, bool storeAccounting);

inline const QColor kMenuReqShortColour{255, 0, 0};
inline const QColor kMenuReqExactColour{255, 0, 255};

// Writes into every line of work copy `workId` the balance of its product that an issue dated `date`
// may take (BatchBalance::issuable: batches in date, less the approved issues dated up to it), of
// store `storeId` (every store for 0), in the product's unit (grams for a product without a usable
// unit), leaving out the lines of expense `leftOutExpenseId` (none for 0 or less). One transaction;
// throws db::DbError when it fails, nothing then changed.
void RefreshMenuReqBalances(db::Database& database, long long workId, const QDate& date, long long storeId,
                            long long leftOutExpenseId);

// The products whose whole need (all eaters, the lines added up and rounded once by the product's rule,
// as the issue takes it) goes beyond their balance: need, balance and shortage in the product's unit
// (`units`: the unit name of each product), by name.
std::vector<ProductShortage> MenuReqShortages(const std::vector<MenuReqLine>& lines, const QHash<long long, QString>& units);
