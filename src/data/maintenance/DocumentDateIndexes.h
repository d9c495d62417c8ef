#pragma once

#include <QString>

#include <vector>

namespace db {
class Database;
}

// The dates by which the store looks for the documents after a day (the expenses and write-offs issued
// anew after an earlier change, the inventories whose settled books a change from that day may move):
// each gets an ascending index named like its column, so that finding the documents after a day reads
// those documents alone, not the whole history. Beside them, the output of a tech card for an eater type,
// by which a day menu reads its lines: an index on both columns, so that a line finds its output at once
// rather than among every output of its eater type (as many as the catalogue has cards). Indexes the
// schema does not describe are allowed in the file; the opening adds them after the key indexes.
struct DocumentDateIndex {
    QString table;
    QString field;
    QString secondField;   // an index on two columns: the second; empty for one
    // The index's name: its column's, or both columns' joined by "_".
    QString name() const;
    // "CREATE INDEX name ON table (field[, secondField]);"
    QString createStatement() const;
};

const std::vector<DocumentDateIndex>& DocumentDateIndexes();

// Makes each of them that the file lacks (a table or column that is not there is passed over). Errors
// are ignored: without the index the search is slower, never different.
void AddDocumentDateIndexes(db::Database& database);
