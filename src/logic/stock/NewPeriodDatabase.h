#pragma once
#include <QDate>
#include <QStringList>
#include <functional>

namespace db {
class Database;
}

// The database of a new accounting period: a copy of the old one that keeps the organisation, every
// reference book, the tech cards, norms and plan-menus, drops every document and journal, and starts
// its store with what the old store held at the end of the chosen day.

// The documents and journals a new period starts without: store documents, orders, day menus,
// menu-requirements and their work copies, the vitaminisation journal, and the work tables.
const QStringList& NewPeriodEmptiedTables();

struct NewPeriodCounts {
    int receipts = 0;   // the receipts "Ввод остатков" written
    int batches = 0;    // their batches
};

// Turns `target`, a copy of `source`, into the database of a new period: the tables above emptied and
// every batch `source` holds at the end of `date` entered as a batch of an approved receipt
// "Ввод остатков" dated `date`, one receipt per store and supplier (batches entered as a balance under
// one without a supplier), each batch with its remainder as quantity and its price, use-by date, unit,
// VAT rate, maker and certificate as they were. One transaction of `target`: on a failure (db::DbError
// is thrown) nothing of it has changed. `progress` is told the batches written out of all.
NewPeriodCounts FillNewPeriodDatabase(db::Database& source, db::Database& target, const QDate& date,
                                      const std::function<void(int done, int total)>& progress = {});

// The first day of a new period's file: the day after the end of the day whose balances it started from
// (its receipts "Ввод остатков"); invalid for a file that did not start from carried balances.
QDate FirstDayOfFile(db::Database& database);
// The date a new document of the file takes: `today`, or the file's first day where today lies before it,
// so that nothing new is dated before the balances the file starts from.
QDate NewDocumentDay(db::Database& database, const QDate& today = QDate::currentDate());
