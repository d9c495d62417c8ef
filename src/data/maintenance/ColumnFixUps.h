#pragma once
#include <QString>

namespace db {
class Database;
}

// The data fix-ups that go with the column additions: run for one column right after it has been
// created (and given its initial values). `table` and `column` are written as the catalogue writes
// them. Fix-ups that change a table's data under the opening's failure rule raise OpeningFailure; the
// others skip what fails. A fix-up that sets a default writes only the column just created, so columns
// of the same addition that the file already had keep their data.
void ApplyColumnFixUps(db::Database& database, int additionNumber, const QString& table, const QString& column);

// Gives every menu type whose share sum (sumdolpotr) is 0 or empty the sum of the nutrient
// distribution's shares (the exact share, or the upper bound of an interval) when that sum lies between
// 0 and 100, else 100. Runs at every opening; errors are ignored.
void FillMenuTypeNeedShares(db::Database& database);
