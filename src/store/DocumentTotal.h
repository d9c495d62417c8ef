#pragma once
#include <optional>

namespace db {
class Database;
}

// The total of a store document: the sum of price times quantity over its lines, kept in the `SUM`
// field of its header row. Expenses (window code 22, header in `expence_docum`) and write-offs (25)
// price their lines by the batch they draw on; receipts (24, whose lines are the batches) and orders
// (28) by their own price. Other codes, the day menu (11) among them, have no such total.

// Writes the total of document `documentId` of window code `code`, rounded to the program's rounding
// precision, and returns it; std::nullopt for a code without a total. Throws db::DbError when the
// database refuses, so that a caller inside a transaction can roll it back.
std::optional<double> WriteDocumentTotal(db::Database& database, int code, long long documentId);

// The same on the working database with every error ignored (nothing is written then).
void UpdateDocumentTotal(int code, long long documentId);
