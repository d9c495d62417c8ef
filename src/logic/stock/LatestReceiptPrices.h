#pragma once
#include <QDate>
#include <QHash>
#include <QList>

namespace db {
class Database;
}

// The price of each of the products `productIds` at its latest receipt up to the end of `date`: the
// highest price among the batches it was received in on the latest day it was received (entered
// directly as a balance, or of an approved receipt), of store `storeId` only (0: every store), per gram
// (`perGram`: the batch's price over its unit's gram factor) or per the product's own unit. A product
// without a priced batch of that day has none. The batches of the latest day come from the remainders
// the batch-balance service keeps for the connection, so that the prices cost what the products cost,
// not what their history holds; without them one query per part of the list finds them. This is the
// one way the latest delivery prices are read: a menu-requirement's cost, the forms printed from it and
// the dishes of a day menu all take theirs from here. A failing query throws db::DbError.
QHash<long long, double> LatestReceiptPrices(db::Database& database, const QList<long long>& productIds, long long storeId,
                                             const QDate& date, bool perGram);
