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
// - Finished dishes: every dish of each day menu of the period, a row each, with its date and the hour
//   of its meal (the dish is made for it; a place for the hour written by hand where the meal has none),
//   its meal and the output of each eater type fed by it.
// - Perishable products: every batch of the approved receipts of the period whose product is marked
//   perishable (the product's card, "Скоропортящийся"), with the receipt's date and hour, the product,
//   the production date, the maker, the supplier, the quantity in its unit, the safety document as the batch records it (empty for none:
//   a waybill is none), the storage conditions (the batch's storage temperature) and the use-by date;
//   the packaging is written by hand.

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

// The journals the kitchen's staff fill in by hand, printed as their forms for a period:
// - the fridge temperature journal: for each month of the period a table with a row per refrigerating
//   unit of the rooms' equipment (its name says "холод" or "мороз"; empty rows where none is listed)
//   and a column per day of the month, for the temperature in degrees Celsius;
// - the staff hygiene journal: for each working day (Monday to Friday) of the period a row for each
//   worker the organisation's card names (cook, storekeeper) and an empty row for another;
// - the journal of the staff's medical examinations: a row for each worker the organisation's card names
//   (head, responsible executor, accountant, nurse, storekeeper, cook) and empty rows for the others.
// `rows` counts the rows for a unit or a worker, the empty ones too.
JournalResult FillTemperatureJournal(Workbook& book, db::Database& database, const QDate& from, const QDate& to);
JournalResult FillHygieneJournal(Workbook& book, db::Database& database, const QDate& from, const QDate& to);
JournalResult FillMedicalExaminationJournal(Workbook& book, db::Database& database);

// The commands: the temperature and hygiene journals ask the period (the current month up to today
// preset); each is saved in "Документы".
void PrintTemperatureJournal();
void PrintHygieneJournal();
void PrintMedicalExaminationJournal();
