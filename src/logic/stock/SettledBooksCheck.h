#pragma once
#include "logic/stock/CarriedPeriod.h"
#include "logic/stock/StoreReports.h"

#include <QDate>
#include <QSet>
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

// What a change may move of the books: the stores it writes in (none named: any store) and the first day
// it touches (invalid: any day). The books of a store at the end of a day before that day stand as they
// were whatever the change, so a settled inventory of another store or of an earlier day is neither read
// nor put to the user, and a change dated after every inventory reads none.
struct BooksChange {
    QSet<long long> stores;
    QDate from;
};

// The change the writing of store document `documentId` of kind `code` makes when it is dated `date`
// (invalid: as it is stored): from the earlier of that day and the day it is stored with (for a day menu
// and an expense of one, the days of the day menu's expenses too), in any store. A document not yet
// written starts at `date`; a kind without a date, or a stored document without one, reaches any day.
BooksChange StoreDocumentChange(db::Database& database, int code, long long documentId, const QDate& date = {});

// The day batch `batchId` counts from: its receipt's day, or its delivery day when it was entered as a
// balance; invalid when the batch is gone or its day cannot be told.
QDate BatchCountsFrom(db::Database& database, long long batchId);

// The settled inventories of the file that change `change` may move, with the books at their dates as
// they stand. A file that never took one (or none the change may reach) gives none and reads nothing more.
std::vector<SettledInventory> SettledInventories(db::Database& database, const BooksChange& change = {});

// What a change made differ at one settled inventory: the inventory named, and a line per product whose
// books moved apart from its count ("Манка, кг: фактически 0,700, по учету 0,700 -> 5,700"), the one
// furthest from its count first.
struct SettledInventoryChange {
    QString inventory;   // "Инвентаризация склада «Основной» на 31.01.2026 (пересчитанное совпало с учетом)"
    QStringList lines;
};

// What a change made differ, per inventory whose books moved apart from its count; empty when none. The
// books of every inventory of a store are read in one pass.
std::vector<SettledInventoryChange> SettledInventoryChanges(db::Database& database, const std::vector<SettledInventory>& before);

// The question put before such a change is kept: per inventory the number of its products apart from the
// count and the three furthest lines; the rest are left to the details.
QString SettledInventoryQuestion(const std::vector<SettledInventoryChange>& changes);
// Every line of every inventory, as the question's details list them.
QString SettledInventoryDetails(const std::vector<SettledInventoryChange>& changes);

// The question put before the count of a settled inventory of store `storeId` on `date` is replaced by
// the counted lines of `lines`: per product whose count changes, or stops being counted, and then
// differs from the books, the books with the count before and after. Empty when the inventory is not
// settled or nothing of it would differ.
QString SettledCountQuestion(db::Database& database, long long storeId, const QDate& date, const std::vector<StoreInventoryLine>& lines);

//
// A check made while another one is live (a document's OK inside a menu-requirement's issue held open
// up to the editor's OK) leaves the question to the outer one, which saw the books before the whole
// action: its keep() says yes at once. What its change reaches beyond the outer one's (the editor's
// document redated earlier) is read when it is made, as it still stands, and asked about by the outer one.
class SettledBooksCheck {
public:
    // `change` is what the action may move of the books: what it cannot reach is not read.
    explicit SettledBooksCheck(db::Database& database, const BooksChange& change = {});
    ~SettledBooksCheck();
    SettledBooksCheck(const SettledBooksCheck&) = delete;
    SettledBooksCheck& operator=(const SettledBooksCheck&) = delete;
    // True when the change may be kept: nothing settled differs, or the user said «Да» to each question.
    bool keep();

private:
    // A check made inside this one, for change `change`: what it reaches beyond this one's change is
    // read now, as the books stood before the action.
    void reach(const BooksChange& change);

    db::Database* m_database;
    bool m_outermost = true;
    BooksChange m_change;
    CarriedPeriod m_period;
    bool m_periodRead = false;   // the carried balances were read before the change
    CarriedBalances m_before;
    std::vector<SettledInventory> m_inventories;
};
