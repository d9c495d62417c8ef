#pragma once
#include <QDate>
#include <QStringList>

namespace db {
class Database;
}

// A receipt moved to another day takes its batches' use-by dates along, when the user asks for it. A
// batch is reckoned from the receipt's day unless it was made on a day of its own: a batch whose
// production date is empty or the receipt's old day gets the use-by date its product's shelf life gives
// from the new day (its production date, when it was the old day, becomes the new day); a product
// without a shelf life keeps the use-by date it has. Runs inside the caller's transaction; returns the
// number of batches changed.
int RecalcReceiptUseByDates(db::Database& database, long long receiptId, const QDate& oldDay, const QDate& newDay);

// What that recalculation would make of issues already made: for each batch whose new use-by date falls
// before an approved expense that took from it, "\"Молоко\" (годен до 05.11.2026): Расход № 3 от
// 07.11.2026"; empty when none would be.
QStringList ReceiptUseByConflicts(db::Database& database, long long receiptId, const QDate& oldDay, const QDate& newDay);
