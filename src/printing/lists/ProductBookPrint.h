#pragma once

class Worksheet;
namespace db {
class Database;
}

// The product book: every product (or those of one group) with its group, unit, code, composition per
// 100 g, shelf life, rounding rule, inedible share, planned price and flags, then one column for each
// vitamin or mineral that takes part in calculations, filled from the database. The all-groups book
// keeps the lactose flag and drops the planned price; the one-group book keeps the planned price and
// drops both flags. Products without a unit or group are printed with that cell empty.
// Returns the number of products printed.
int PrintProductBook(Worksheet& sheet, db::Database& database, bool allGroups, long long groupId);
