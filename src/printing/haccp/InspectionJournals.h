#pragma once
#include <QDate>
#include <QString>

class Workbook;
namespace db {
class Database;
}

// The two inspection journals a kitchen keeps for the sanitary inspection, in the columns the sanitary
// rules give them, filled for a period from what the program knows; the columns the inspection
// commission fills by hand (the time of the tasting, the assessment, the permission, the signatures,
// the weighing) stay empty.
// - Finished dishes: every dish of each day menu of the period, a row each, with its date, its meal and
//   the output of each eater type fed by it.
// - Perishable products: every batch of the approved receipts of the period, with the receipt's date,
//   the product, the unit it came in, the production date, the maker, the supplier, the quantity, the
//   number of the safety document (else the receipt's number and date) and the use-by date.

struct JournalResult {
    int rows = 0;
};

JournalResult FillFinishedDishJournal(Workbook& book, db::Database& database, const QDate& from, const QDate& to);
JournalResult FillPerishableJournal(Workbook& book, db::Database& database, const QDate& from, const QDate& to);

// The commands: the period is asked (the current month up to today preset), then the journal is made
// and saved in "Документы". Nothing in the period is said, and nothing is saved.
void PrintFinishedDishJournal();
void PrintPerishableJournal();

// The file names for a period: "Бракеражный журнал готовой продукции с 01.09.2026 по 30.09.2026" and
// "Бракеражный журнал скоропортящихся пищевых продуктов с … по …".
QString FinishedDishJournalName(const QDate& from, const QDate& to);
QString PerishableJournalName(const QDate& from, const QDate& to);
