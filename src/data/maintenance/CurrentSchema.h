#pragma once
#include "platform/db/TableDef.h"

#include <QString>
#include <vector>

namespace db {
class Database;
}

// The schema a file made by the create call has once the open call has brought it up to date, worked
// out from the same catalogues without a file: every table in its final shape, and what the opening
// writes into the tables on the way (in the order it does so).
struct CurrentSchema {
    std::vector<db::TableDef> tables;   // in the order the create and open calls make them, with their indexes
    std::vector<int> seededLaterTables; // later tables made by the opening, each given its seed rows

    // A column an addition creates: its initial value and fix-ups follow.
    struct AddedColumn {
        int addition = 0;
        QString table;            // as stored
        QString catalogueTable;   // as the catalogue spells it
        QString column;
        int type = 0;
        QString initial;          // empty: nothing written
    };
    std::vector<AddedColumn> addedColumns;

    // A column the re-typing converts: its values are tidied afterwards.
    struct RetypedColumn {
        int entry = 0;
        QString table;
        db::DaoType storedType = db::DaoType::Text;
    };
    std::vector<RetypedColumn> retypedColumns;
};

CurrentSchema DescribeCurrentSchema();
