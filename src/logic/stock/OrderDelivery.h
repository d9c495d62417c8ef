#pragma once

namespace db {
class Database;
}

// Whether an order to a supplier is delivered follows the receipts made from it: an order stands
// delivered ("Поставлено: Да") while one of its receipts stands approved, and goes back to not
// delivered when that receipt is made a draft again or deleted, whenever and wherever that happens
// (the editor the receipt was made in, its journal later on). The link of a receipt to its order is
// kept in the file from the moment the receipt is made (table ORDER_RECEIPT, made the first time).

// Makes the table of the links when the file has none yet; called before the transaction that links.
void PrepareOrderLinks(db::Database& database);
// Notes that receipt `receiptId` was made from order `orderId`. Throws when the database refuses.
void LinkReceiptToOrder(db::Database& database, long long orderId, long long receiptId);
// The orders receipt `receiptId` was made from, marked delivered or not as their receipts now stand;
// a receipt that is gone loses its link. Nothing for a receipt made otherwise. Throws when the
// database refuses, so that a caller inside a transaction can roll it back.
void UpdateOrderDelivery(db::Database& database, long long receiptId);
