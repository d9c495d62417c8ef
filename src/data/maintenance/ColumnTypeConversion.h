#pragma once
#include "platform/db/DaoType.h"

#include <QString>

struct SchemaDescriptor;
namespace db {
class Database;
}

// The ten columns whose type changed in later versions: document totals and costs become Double, the
// working-week code Long, the organoleptic text and the product name Memo.
inline constexpr int kColumnTypeConversionCount = 10;

// Describes re-typing entry `number` (1..10) into `d` as a table with one field: the table name (upper
// case), the field name as the column is named when added or rebuilt, its type, size and attributes.
// Any other number changes nothing.
void DescribeColumnTypeConversion(int number, SchemaDescriptor& d);

// Brings the column of entry `number` to its current type: a missing column is added; a column of
// another type (entries 1 to 8) or of a length other than Memo (entries 9 and 10) is converted in one
// transaction, its values kept (text loses its outer blanks), so an interruption leaves the old column
// and its data. A temporary column "<name>2" left by an interrupted rebuild of an older program is
// taken back: it becomes the column when the column is missing, and fills the column when the column
// holds no value at all. Raises OpeningFailure when the table is missing or the column cannot be added
// or converted.
void ColumnTypeConversion(db::Database& database, int number, SchemaDescriptor& d);

// The values of the column of entry `number` in `table` once it has its new type (it had `storedType`):
// text loses its outer blanks, a Single becomes the Double of its seven digits, the working week 0 or 1.
void TidyRetypedColumn(db::Database& database, int number, const QString& table, db::DaoType storedType);
