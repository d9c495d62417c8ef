#pragma once
#include "logic/exchange/import/ImportLoading.h"

#include <QString>
#include <QStringList>
#include <exception>
#include <vector>

namespace db {
class Database;
}

// The mark of a row the check rejected.
QString ImportRejectedMark();

struct ImportPassResult {
    int accepted = 0;   // check: rows left to add; import: rows saved
    int refused = 0;    // import: rows the database refused to save
    bool failed = false;
    QString error;      // why the import was undone (the table is as it was)
    std::exception_ptr failure;   // the same failure, to be told as the file's when the file was its cause
    bool declined = false;   // the user kept balances that would move settled books from being imported: nothing written
    QStringList refusals;   // one line per refused row: its worksheet row, the column and the reason
};

// Works through the loaded rows of a window code against its table on `database`.
// Check (`checkOnly`): writes nothing, removes from `rows` every row that would be refused and every
// later repetition of a key, and counts the rest. Import: adds every acceptable row in one
// transaction; with two or more rows in `selected` (0-based) only those, else all. A lookup names an
// existing row, a key is new to the table and the list (trimmed, letter case ignored), a required cell
// is filled, and every value reads exactly as its field's type (the whole text a number, a date a real
// date) within what its column allows (data/schema/ValueLimits.h: numbers in their ranges, dates within
// the program's years), or the row is refused; store balances also refuse a negative number and a quantity of 0.
// Each refused row is listed in `refusals` with its worksheet row, the column and the reason, and
// nothing of it is written. Store balances get the store `storeId` and the status true.
ImportPassResult RunImportPass(db::Database& database, int windowCode, const std::vector<ImportColumn>& columns,
                               std::vector<ImportRow>& rows, bool checkOnly, const std::vector<int>& selected,
                               long long storeId);

// The report of refused rows for the user: their count (with the workbook's `fileName` when given), then
// at most `shownAtMost` of their lines.
QString ImportRefusalReport(const QStringList& refusals, int shownAtMost = 30, const QString& fileName = QString());
