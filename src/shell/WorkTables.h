#pragma once
#include <QString>

// The menu-requirement work copy and the stock copy table: emptied or filled on the working database.
// Every statement's failure is ignored, but for the emptying at the unload, whose failure is told.
class WorkTables {
public:
    // Empties the work copy when the main window closes (headers, dish lines, product lines), in one
    // transaction; a failure (a full disk) is told, and the start empties them next time.
    static void emptyOnUnload();
    // Empties the work copy (product lines, headers, dish lines).
    static void ClearMenuRequirementWork();
    // Copies the rows of a stock query into "storage1" as balances (status true); `withReceipt` false writes
    // Null into id_receipt. A source that cannot be opened copies nothing.
    static void CopyStockToStorage1(const QString& sql, bool withReceipt);
};
