#pragma once
#include <QDate>
#include <QTime>

class ListWindow;
namespace db {
class Database;
}

// A receipt made from an approved, undelivered order: one approved receipt dated today with the
// order's supplier and the next receipt number of the year, and one batch per order line with the
// line's product, quantity, unit, price and store and a use-by date from the product's shelf life.

// The use-by date of a batch received on `received` for a shelf life of `amount` in `unit` (1 hours,
// 2 days, 3 weeks, 4 months, 5 years): days and weeks as whole days, months and years by the calendar
// (clamped to the month's end), hours as whole days cut down, so a batch never outlives its shelf life.
// Invalid for any other unit.
QDate UseByDate(const QDate& received, long long unit, long long amount);

// Writes the receipt and its batches for order `orderId` in one transaction; the receipt's id, or 0
// when the order is gone or the write failed (then nothing is written). The order is not changed. A
// receipt that would move settled books (SettledBooksCheck.h) asks first; «Нет» writes nothing and
// gives kReceiptDeclined.
constexpr long long kReceiptDeclined = -1;
long long CreateReceiptFromOrder(db::Database& database, long long orderId, const QDate& today = QDate::currentDate(),
                                 const QTime& now = QTime::currentTime());

// "Ввести на основании" on the orders journal: the selected order, if approved and undelivered, is
// received and the receipt shown in the store document editor; the order becomes delivered when the
// editor closes with the receipt still approved. The list reloads.
void ReceiveSelectedOrder(ListWindow& window);
// "Новая запись" on the receipts journal: offers to receive one of the open orders (chosen in the
// chooser), else opens a new empty receipt.
void NewReceiptOfferingOrder(ListWindow& window);
