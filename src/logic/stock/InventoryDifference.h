#pragma once
#include "data/maintenance/InventoryDocumentLinks.h"
#include "logic/stock/StoreReports.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QTime>
#include <vector>

namespace db {
class Database;
}

// What an inventory's difference leads to: a draft write-off of what was counted short and a draft
// receipt of what was counted over, both dated the inventory's day, so that the books come to what
// the store holds once the storekeeper has checked and executed them.
//
// Only what is left to settle is made: a difference the executed documents of the count settled
// already is not offered again. A shortage is written off batch by batch, the oldest batch of the
// product in the store first, each line at most what the batch holds at the end of the day once the
// settling documents are counted; a surplus comes in as a batch of the store at the price of the
// product's latest approved receipt up to that day (in the line's unit; else the line's book price),
// used by that receipt's use-by date (StoreInventoryPart). The documents are linked to the inventory by the store's key and the day
// (data/maintenance/InventoryDocumentLinks.h) and carry InventoryDocumentsComment(store, day) as a note.
struct InventoryDocuments {
    long long writeOffId = 0;        // 0: nothing was short
    long long receiptId = 0;         // 0: nothing was over
    QString writeOffNumber;
    QString receiptNumber;
    int writeOffLines = 0;
    int receiptLines = 0;
    double writeOffSum = 0;
    double receiptSum = 0;
    // Products whose shortage the batches of the day could not cover whole (the rest is not written off).
    QStringList uncovered;
};

// The products counted short and over among `lines` that are left to settle (counted lines only).
int InventoryShortages(const std::vector<StoreInventoryLine>& lines);
int InventorySurpluses(const std::vector<StoreInventoryLine>& lines);

// The documents already made from the inventory of store `storeId` on `date`, as "Списание № 3" and
// "Приход № 4 (черновик)"; a document deleted since is not named. With `executedOnly` only the executed
// ones, those that settled the count.
QStringList InventoryDocumentsMade(db::Database& database, long long storeId, const QDate& date, bool executedOnly = false);

// Writes the draft write-off and the draft receipt of what is left to settle of the count saved for
// store `storeId` at the end of `date` (StoreInventory) in one transaction. Throws when the database
// refuses; nothing is written then.
InventoryDocuments MakeInventoryDocuments(db::Database& database, long long storeId, const QString& storeName, const QDate& date,
                                          const QTime& now = QTime::currentTime());

// What the user is told after the documents were made.
QString InventoryDocumentsReport(const InventoryDocuments& made, const QDate& date);
