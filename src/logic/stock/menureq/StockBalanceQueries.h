#pragma once
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

namespace db {
class Database;
}

// The stock balance as a chain of stored queries in the working database: the received batches up to
// a date, what approved expenses and write-offs took from them, each batch's remainder, and (for the
// callers that need a product's balance) grams per product and the balance in the product's unit.
// Each caller owns one family of these queries under its own name suffix, built for one date,
// optionally one store and optionally leaving one expense document out, and rebuilds it right before
// reading it. Other programs read the same queries by name, so their texts stay exactly as written
// here.

namespace menureq {

enum class BalanceFamily {
    Base,       // "" : loading a saved menu-requirement; reads rr (balance of its products)
    Mnd,        // "_MND": computing a menu-requirement; over every store
    Expired,    // "A": the expired-batch check, at today
    Window,     // "Hpos": the menu-requirement window's balances
    // The batch issue of an expense reads BatchBalance::issuable, not a family of stored queries.
};

struct BalanceQueryRequest {
    BalanceFamily family = BalanceFamily::Base;
    QDate date;                      // the balance at the end of this day
    long long storeId = 0;           // 0: every store (the _MND and A families ignore it)
    long long leftOutExpenseId = 0;  // 0: none (Base, _MND and Hpos only)
    // Base: the saved menu-requirement (MENUTR.IDM) whose products are wanted; Hpos: the work copy
    // (MENUTR1.IDM1).
    long long itemsId = 0;
    // A: the second build, which carries each batch's store (IDSS).
    bool withStoreColumn = false;
    // _MND: the text of nn_MND, the need of the day menu; empty: nn_MND, itogo_MND and rr_MND are not made.
    QString needSql;
    // _MND: only the batches of these products count (the products of the menu's lines), so that the
    // work follows the menu and not the store's history; empty: every product.
    QList<long long> productIds;
};

// The name suffix of a family.
QString BalanceSuffix(BalanceFamily family);

// The stages of a family, in the order they are created: each name with its text.
std::vector<std::pair<QString, QString>> BalanceQueryStages(const BalanceQueryRequest& request);

// Every name the family's build deletes first (its stages and the older names it replaces).
QStringList BalanceQueryNames(BalanceFamily family);

// Deletes the family's queries and creates its stages anew. A stage the database refuses is skipped
// and the rest are made as far as they can be; only the expired-batch family lets the failure end the
// build, as db::DbError, so that its caller reports it. Returns false when a stage was skipped.
bool BuildBalanceQueries(db::Database& database, const BalanceQueryRequest& request);

} // namespace menureq
