#pragma once
#include <QString>

struct SchemaDescriptor;
namespace db {
class Database;
}

// The column-addition step of the opening: walks the 36 additions in order; a column the table lacks
// (names compared regardless of letter case) is created with its type and size, given its initial
// value and handed to its data fix-ups; a column that exists is left alone. Numeric and Boolean
// initial values go into every existing row, text initial values into the first row only. Additions 6
// and 10 keep the older column under the listed name and create its successor. After the last
// addition the menu types' share sums are filled. A missing table or a column that cannot be added
// raises OpeningFailure.
void ColumnAdditionStep(db::Database& database, SchemaDescriptor& d);

// What follows the creation of `column` of addition `number` in `table` (the stored name; the catalogue
// spells it `catalogueTable`): its initial value (an empty text writes nothing), then its fix-ups.
void FillAddedColumn(db::Database& database, int number, const QString& table, const QString& catalogueTable,
                     const QString& column, int type, const QString& initial);
