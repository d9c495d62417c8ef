#pragma once
#include <QString>
#include <QStringList>

namespace db {
class Database;
}

// What of a working database leaves it when a copy of it is restored: the store documents (day menus,
// expenses, receipts, write-offs, orders) and the saved menu-requirements the copy lacks (entered
// after the copy was made) or holds with another number, date, status, sum or other lines (a line's
// quantity, product or batch, an eater count of a day menu), each named as the journals name it
// ("Приход № 5 от 08.12.2026", "... (изменен после копии)"), by date; then the tech cards made,
// renamed or changed since (their values, ingredients, outputs or vitamins), by name. A kind the copy
// has no table for (a copy of an earlier version) counts all of its rows.
QStringList DocumentsAbsentFromCopy(db::Database& working, db::Database& copy);

