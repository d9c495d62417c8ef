#pragma once
#include "platform/db/DaoType.h"

#include <QString>
#include <vector>

namespace db {
class Database;
}

// How an import column's cell must be filled.
enum class ImportRole { Optional = 0, Required = 1, Key = 2 };

// One worksheet column that the spreadsheet import reads into a field of the reference book.
struct ImportColumn {
    QString caption;        // the header cell that identifies the worksheet column
    int alignment = 0;      // 0 left, 1 right, 2 centre
    double widthDivisor = 0;
    QString field;
    QString lookupTable;    // empty for a plain column
    QString lookupField;    // the cell names a row of lookupTable by this field; the field gets its id
    ImportRole role = ImportRole::Optional;
    bool numeric = false;   // store balances: the cell becomes a number with two decimals
    db::DaoType type = db::DaoType(0);   // as the table defines the field; 0 when missing
    int size = 0;

    bool isLookup() const { return !lookupField.isEmpty(); }
};

// The caption of the store-balance price column: "Цена, " and the main currency's short name.
QString ImportPriceCaption();

// The column set of a window code, with the types and sizes of the fields read from the table on
// `database` (left 0 when the database or the field is missing); empty for a code without one.
std::vector<ImportColumn> ImportColumnSet(int windowCode, db::Database* database);
bool HasImportColumnSet(int windowCode);
// The table the code's rows go to.
QString ImportTableName(int windowCode);
