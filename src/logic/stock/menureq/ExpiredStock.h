#pragma once
#include <QDate>

namespace db {
class Database;
}

// The write-off of batches whose use-by date has passed by `day`, the date of the document the
// question serves (a day menu's, a menu-requirement's, today's order): when some batch received by
// then with a use-by date before `day` still holds a positive balance (the batches ExpiredWriteOff
// lists, as a write-off the user opens offers them), asks the user and, on agreement, writes one
// approved write-off dated `day` with a line per such batch (its balance, to the thousandth, "Истек
// срок реализации"), totalled, in one transaction. Returns the new write-off's id, or 0 when nothing
// has expired or the user declined, also to the question put when the write-off would move settled
// books (SettledBooksCheck.h), which then keeps nothing. The question is asked once a day for a store, the
// day it is asked (`askedOn`, whatever the date of the document it serves): once answered (either way), it
// comes back that day only when batches of another store have expired. A
// database error rolls the write-off back and is thrown as db::DbError. The callers show the write-off
// in the store document editor as a document written for its window (AppState::documentJustMade), so
// that "Отмена" there, with "Нет" to keeping it, takes it out again.
long long WriteOffExpiredStock(db::Database& database, const QDate& day, const QDate& askedOn = QDate::currentDate());
