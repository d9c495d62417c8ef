#pragma once
#include "data/schema/SchemaDescriptor.h"
#include "data/schema/SchemaMismatch.h"

namespace db {
class Database;
}

// Creates a described table, or holds an existing one to its description. All work on the connection
// they are given (the schema routine's own) and on the descriptor as it stands.

// Executes the descriptor's CREATE TABLE statement; nothing when no field is described. A database
// error (db::DbError) goes to the caller.
void CreateTableFromDescriptor(db::Database& database, const SchemaDescriptor& d);

// Executes one CREATE INDEX statement per index entry that has a field, in order. A database error
// (db::DbError) goes to the caller.
void CreateIndexesFromDescriptor(db::Database& database, const SchemaDescriptor& d);

// Compares the file's table with the description, check by check in this order, and returns the
// first difference: the table (name matched with its letter case), each described field (found by
// name, letter case ignored) with its type, size and attributes, then each described index (found by
// name) with its field list (compared exactly). Fields and indexes the description does not list are
// allowed. Shows nothing. Errors reading the table list or the table itself go to the caller.
SchemaMismatch CompareTableWithDescriptor(const db::Database& database, const SchemaDescriptor& d);

// The strict check of an existing table: true when it matches; otherwise shows the difference's
// message with the error icon and returns false, after which the caller stops working with the file.
bool VerifyTableAgainstDescriptor(const db::Database& database, const SchemaDescriptor& d);
