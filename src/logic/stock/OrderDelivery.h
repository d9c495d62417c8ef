#pragma once
#include <QList>
#include <QString>
#include <map>
#include <vector>

namespace db {
class Database;
}

// Whether an order to a supplier is delivered follows the receipts made from it: an order stands
// delivered ("Поставлено: Да") while its approved receipts hold every line's quantity (a product in
// its unit for its store), and goes back to not delivered when a receipt is changed, made a draft again
// or deleted so that they no longer do, whenever and wherever that happens (the editor the receipt was
// made in, its journal later on). A part delivery leaves the order open: what is still due is shown
// and a further receipt made from it takes only the rest. The link of a receipt to its order is kept in
// the file from the moment the receipt is made (table ORDER_RECEIPT, made the first time).

// One line of an order with what its receipts brought: the order's lines of one product, unit and
// store added together.
struct OrderLineDue {
    long long productId = 0;
    long long unitId = 0;
    long long storeId = 0;
    QString product;
    QString unit;
    double ordered = 0;
    double received = 0;   // by the approved receipts made from the order
    double taken = 0;      // by every receipt made from it, drafts too
    // What the approved receipts have not brought yet, to the thousandth.
    double due() const;
    // What no receipt made from the order holds yet, to the thousandth.
    double rest() const;
};

// The lines of order `orderId`, by product name.
std::vector<OrderLineDue> OrderDues(db::Database& database, long long orderId);
// Whether an order is delivered, in one place for the orders journal's "Поставлено" and the order's
// stored mark: an order receipts were made from is delivered while its approved receipts hold every
// line's quantity (without lines: while one stands approved), delivered in part while an approved one
// brought less; an order no receipt was made from is as its mark in its editor says.
enum class OrderDeliveryState { Unmarked, NotDelivered, Partly, Delivered };
// The orders listed, or every order when the list is empty.
std::map<long long, OrderDeliveryState> OrderDeliveryStates(db::Database& database, const QList<long long>& orderIds);
OrderDeliveryState OrderDeliveryStateOf(db::Database& database, long long orderId);
// "Да", "Частично", "Нет", or nothing for an order never marked.
QString OrderDeliveryText(OrderDeliveryState state);
// What is still due, as "Молоко 5 л, Масло 0,5 кг".
QString OrderDueText(const std::vector<OrderLineDue>& dues);

// Makes the table of the links when the file has none yet; called before the transaction that links.
void PrepareOrderLinks(db::Database& database);
// Notes that receipt `receiptId` was made from order `orderId`. Throws when the database refuses.
void LinkReceiptToOrder(db::Database& database, long long orderId, long long receiptId);
// The orders receipt `receiptId` was made from, marked delivered or not as their receipts now stand;
// a receipt that is gone loses its link. Nothing for a receipt made otherwise. Throws when the
// database refuses, so that a caller inside a transaction can roll it back.
void UpdateOrderDelivery(db::Database& database, long long receiptId);
// Order `orderId` changed: when receipts were made from it, its mark follows what they hold. Throws when
// the database refuses.
void UpdateDeliveryOfOrder(db::Database& database, long long orderId);
