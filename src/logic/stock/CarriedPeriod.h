#pragma once
#include <QDate>
#include <QString>
#include <QStringList>
#include <map>
#include <tuple>

namespace db {
class Database;
}

// A file whose store balances at the end of a day were carried into the file of a new period
// ("Переход на новую базу данных"): the new file starts from those balances and never learns of a later
// change to the old period. A change that moves them is put to the user before it is kept.

struct CarriedPeriod {
    QDate date;        // the balances at the end of this day were carried over (invalid: none)
    QString newFile;   // the file they went into
};

// The last carrying-over made from the database file `databasePath` (the user's own record of it).
CarriedPeriod CarriedPeriodOf(const QString& databasePath);
// Records that the balances of `databasePath` at the end of `date` go into `newFile`, before that file
// takes its name: the record is kept only with the file (`ConfirmCarriedPeriod` once it is there).
void RememberCarriedPeriod(const QString& databasePath, const QDate& date, const QString& newFile);
// The new file has taken its name: the record made for it stays.
void ConfirmCarriedPeriod(const QString& databasePath);
// At a start of `databasePath`: a record a kill left before its new file took its name is kept when the
// file is there, else the record before it comes back; the line said of that ("" when nothing was mended).
QString MendCarriedPeriod(const QString& databasePath);

// The balances at the end of a day by store, product and unit: quantity and sum, with the names.
struct CarriedBalance {
    QString store, product, unit;
    double quantity = 0;
    double sum = 0;
};
using CarriedBalances = std::map<std::tuple<long long, long long, long long>, CarriedBalance>;
CarriedBalances CarriedBalancesAt(db::Database& database, const QDate& date);

// The balances that differ, one line each ("Склад · Картофель, кг: 120,000 на 10 506,00 -> 120,000 на
// 10 710,00"), in store and product order; empty when none does.
QStringList CarriedBalanceChanges(const CarriedBalances& before, const CarriedBalances& after);

// The question put before a change is kept: what the new file `period` holds and which of its figures
// the change makes differ.
QString CarriedPeriodQuestion(const CarriedPeriod& period, const QStringList& changes);
