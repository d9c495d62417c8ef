#pragma once
#include "data/schema/SchemaDescriptor.h"

#include <span>

namespace db {
class Database;
}

// One constant row of a built-in table catalogue: a table with its fields and its one index, held as
// plain data so the catalogues read like the tables of the file format.
struct CatalogueRow {
    struct Field {
        const char* name;   // UTF-8
        int type;           // DAO type code
        int size;
        int attributes;
    };

    const char* tableName;
    std::span<const Field> fields;
    const char* indexName;
    const char* indexFields;

    // Replaces the table name, the field lists and the index lists of `d` with this row. The value
    // list is not touched.
    void describeInto(SchemaDescriptor& d) const;

    // Makes this table with its index in `database` when it has none by that name; returns whether it
    // made it. Errors of the layer pass through.
    bool createIfMissing(db::Database& database) const;
};
