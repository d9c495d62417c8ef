#pragma once
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QStringList>
#include <functional>
#include <vector>

namespace db {
class Database;
}

struct ProductShortage;
struct ReissueReport;

// One portion of a dish: `output` grams of tech card `cardId`.
struct DishPortion {
    long long cardId = 0;
    double output = 0;
};

// What the print of a store document reads of the editor: the document, its header as shown and its
// lines as displayed (cells[k] is the line's column k, the product name in 1).
struct StoreDocumentPrintData {
    int code = 0;
    long long documentId = 0;
    QString number;
    QDateTime date;
    QString supplier;          // receipts and orders
    QList<QStringList> lines;
    // The day menu: the caption of each cell of a line (empty for a column the editor does not show) and
    // its total line as the editor shows it.
    QStringList captions;
    QString total;
};

// What the store document editor calls of the subsystems that come after it: the batch recalculation,
// the write-off of expired stock, the menu-requirement work copy and its window, and the chooser of a
// saved menu-requirement. Each is empty until its subsystem sets it at start; an empty hook does
// nothing (and a hook with a result answers "nothing done").
struct StoreDocumentHooks {
    // After a batch dated `changeDate` changed outside a document: issues anew the approved documents
    // dated on or after it that change, after the user agrees (RecalcBatchesAfterChange), inside the
    // caller's action; gives what to tell the user once that action is kept (empty: nothing).
    std::function<std::function<void()>(const QDate& changeDate)> recalcBatchesAfterChange;
    // Issues anew, in the caller's transaction and in date order, the approved documents dated after
    // the executed expense (22) or write-off (25) `documentId` dated `date` that took what it needs, or,
    // for a receipt (24), those its batches give other batches, for a corrected batch of the store
    // balances (KindStoreBalances, `documentId` the batch) those of its product from its day; what changed.
    std::function<ReissueReport(int code, long long documentId, const QDate& date)> reissueLaterDocuments;
    // Issues an expense (22) or write-off (25) anew at `date`, in the caller's transaction: one made from
    // an approved menu-requirement gives the day's need, any other keeps its lines within the stock; what
    // is still missing, per product.
    std::function<std::vector<ProductShortage>(int code, long long documentId, const QDate& date)> settleIssueLines;
    // Offers and writes an approved write-off of the stock expired at the date of the document it
    // serves (a day menu's or menu-requirement's day), dated that day; true when it wrote one (its id
    // in AppState::expiredWriteOffId).
    std::function<bool(const QDate& day)> writeOffExpiredStock;
    // A new work copy of the menu-requirement of AppState::currentDayMenuId; false after the user was
    // told why it could not be made (its window is then not opened).
    std::function<bool()> computeMenuRequirement;
    // A work copy from the saved menu-requirement AppState::currentRecordId; false as above.
    std::function<bool()> fillMenuRequirementFromStock;
    // Lets the user choose one of the day menu's saved menu-requirements; false when cancelled, true
    // with `chosen` -1 when confirmed without a choice.
    std::function<bool(long long& chosen)> chooseMenuRequirement;
    // The cost of each of the portions priced by the latest receipts up to `date`, in their order, and
    // of one portion at the products' planned prices (the day menu's cost column).
    std::function<std::vector<double>(const std::vector<DishPortion>& portions, const QDate& date)> dishCostsByLastReceipt;
    std::function<double(long long cardId, double output, const QDate& date)> dishCostByPlannedPrice;
    // Whether the saved menu-requirement `savedId` still answers its day menu `dayMenuId` as it stands (its
    // dishes, meals, eater types and counts): only then do the day's planned cost and its papers' cost
    // stand for the day menu.
    std::function<bool(db::Database& database, long long savedId, long long dayMenuId)> savedAnswersDayMenu;
    // Shows an existing store document in a new, modal editor (the expired write-off made on OK).
    std::function<void(int code, long long documentId)> showDocument;
    // Prints the receipt, expense, write-off or order shown ("Печать").
    std::function<void(const StoreDocumentPrintData& document)> printDocument;
};

StoreDocumentHooks& storeDocumentHooks();
