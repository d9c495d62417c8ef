#pragma once
#include "logic/stock/CarriedPeriod.h"
#include "logic/stock/StoreReports.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <map>
#include <utility>
#include <vector>

namespace db {
class Database;
}

// The one check of a change against the books that were settled at a date and are not to move without
// the user's word: the balances a new period's file was given (CarriedPeriod.h), and the books of a
// store at each settled inventory, one whose count agreed with the books or whose differences executed
// documents settled. Every save that changes the store's books (a document's OK, its line dialogs and
// editor, the lists' deletion) makes the check before its writes, inside their transaction, and asks
// `keep()` after them; «Нет» rolls the whole save back.
//
// An inventory is put to the user when the change moves the books of a counted product at the end of
// the count's day and leaves them apart from what was counted: the question names the count and, per
// product, the counted quantity with the books before and after. A change that brings the books to the
// count (the documents that settle it) asks nothing.

// One settled inventory as the check reads it before the change.
struct SettledInventory {
    long long storeId = 0;
    QString store;
    QDate date;
    QStringList documents;   // the executed documents that settled it, "Списание № 1"
    // Per product and unit: the counted quantity and the books at the end of the day.
    std::map<std::pair<long long, long long>, std::pair<double, double>> lines;
};

// The settled inventories of the file with the books at their dates as they stand. A file that never
// took an inventory gives none and reads nothing more.
std::vector<SettledInventory> SettledInventories(db::Database& database);

// What a change made differ: per inventory whose books moved apart from its count, a block naming it
// and its products ("Манка, кг: фактически 0,700, по учету 0,700 -> 5,700"); empty when none.
QStringList SettledInventoryChanges(db::Database& database, const std::vector<SettledInventory>& before);

// The question put before such a change is kept.
QString SettledInventoryQuestion(const QStringList& changes);

// The question put before the count of a settled inventory of store `storeId` on `date` is replaced by
// the counted lines of `lines`: per product whose count changes, or stops being counted, and then
// differs from the books, the books with the count before and after. Empty when the inventory is not
// settled or nothing of it would differ.
QString SettledCountQuestion(db::Database& database, long long storeId, const QDate& date, const std::vector<StoreInventoryLine>& lines);

//
// A check made while another one is live (a document's OK inside a menu-requirement's issue held open
// up to the editor's OK) leaves the question to the outer one, which saw the books before the whole
// action: its keep() says yes at once.
class SettledBooksCheck {
public:
    explicit SettledBooksCheck(db::Database& database);
    ~SettledBooksCheck();
    SettledBooksCheck(const SettledBooksCheck&) = delete;
    SettledBooksCheck& operator=(const SettledBooksCheck&) = delete;
    // True when the change may be kept: nothing settled differs, or the user said «Да» to each question.
    bool keep();

private:
    db::Database* m_database;
    bool m_outermost = true;
    CarriedPeriod m_period;
    CarriedBalances m_before;
    std::vector<SettledInventory> m_inventories;
};
