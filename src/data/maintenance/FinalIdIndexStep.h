#pragma once

namespace db {
class Database;
}

// Gives every table with fewer than two indexes an index on each of its id columns: a column whose
// name is longer than two characters and starts with "id" (letter case ignored) gets an ascending index
// named like the column. An index of that name that already exists is kept. Errors are ignored.
void FinalIdIndexStep(db::Database& database);
