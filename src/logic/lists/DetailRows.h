#pragma once
#include "logic/lists/ListColumns.h"
#include "logic/lists/ListRows.h"

#include <QDate>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

// The detail list under the selected master row: the tech card of a dish per eater type (with
// nutrients, vitamins, planned cost and the cost from the latest receipts), the recipe rows of a card
// with its nested dishes, the outputs of a dish by menu type, the vitamins and replacements of a
// product and the batches of a product in a store at a date. Plain functions over the working database.

struct DetailInputs {
    int code = 0;
    long long recordId = 0;        // the shown master row's id (its last column)
    long long unitId = 0;          // store balances: the unit of the shown row
    std::optional<int> filter1;    // store balances: the store
    std::optional<int> filter2;    // dishes: the institution kind (none reads as 0)
    QDate balanceDate;             // store balances
    QDate today;
    int roundingDigits = 3;
    bool seasonalLosses = false;   // INF.Sezonnost
    // Store balances: the batches are listed in their order a page at a time; `rowLimit` rows at most
    // (0: every one), those after batch `afterBatchId` (0: from the first).
    int rowLimit = 0;
    long long afterBatchId = 0;
};

// How the master list marks the row whose detail is shown.
struct MasterMark {
    bool apply = false;
    bool allColumns = false;       // dishes: every column; otherwise only the visible ones
    bool keepNormGroups = false;   // food norms: group rows keep their own look
    long long recordId = 0;        // the row to draw red and bold (0: only reset)
};

struct DetailFill {
    std::vector<ListRow> rows;
    QString sql;                   // the detail query last opened
    std::vector<QVariant> params;  // the values of its `?` marks, in their order
    QString error;                 // the engine's message of a query that failed
    MasterMark mark;
    bool productsEmpty = false;    // recipes: there is no product at all; the window closes
    bool sortAfterFill = false;    // the user's last detail sort applies to these rows
    // Store balances: whether rows follow the page given, and the batch the next page starts after.
    bool moreRows = false;
    long long lastBatchId = 0;
    int totalRows = -1;            // store balances' first page: the rows of the whole list (-1: not known)
};

// The dish costing by the latest receipts, which the menu-requirement calculation provides and installs
// at start-up. Until it is installed, the actual-cost cells of nested dishes and outputs stay empty.
struct DetailCostServices {
    // The cost of one portion of `weight` grams of dish `cardId` at the latest receipt prices up to `date`.
    std::function<double(long long cardId, double weight, const QDate& date)> dishCostByLastReceipt;
};
DetailCostServices& detailCostServices();

// The rows of the detail list of `in.code` (codes 2, 4, 5, 8, 14, 15 and 19; any other gives none).
// `columns` are the window's detail columns.
DetailFill FillDetailRows(const DetailInputs& in, const ColumnSet& columns);

// The part of a dish name a nested-dish heading shows: up to and including its first blank (the
// whole name and a blank when it has none).
QString FirstWord(const QString& name);
