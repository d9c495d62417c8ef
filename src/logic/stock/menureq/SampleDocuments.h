#pragma once
#include <QDate>

// One example of each kind of store document in a new database, made from what the file already holds
// (plan-menu, dishes, meals, menu and eater types, products with their planned prices and units): a
// day menu dated `today` with its dishes and 15 eaters of every eater type, the approved
// menu-requirement computed from it, an order, an approved receipt whose batches hold the ordered
// quantities, the approved expense that issues the menu-requirement from those batches, a write-off of
// what remains of the first batch (at most 5), two suppliers and one vitaminisation-journal entry for
// a stewed-fruit dish. Every total is the sum of its document's lines.
//
// Works on the working database (the menu-requirement expands dishes there), in one transaction.
// Returns true when everything was written; on a failure nothing is left written, the user is told
// "Произошла ошибка при создании файла базы данных. ..." and the result is false.
bool WriteSampleDocuments(const QDate& today = QDate::currentDate());
