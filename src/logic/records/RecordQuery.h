#pragma once
#include <QString>
#include <QVariant>
#include <vector>

// The SELECT of the one record the record dialog shows for window code `code`: the row of the code's
// table with the id `currentRecordId`, redirected for the document codes to their lines, the settings
// row for the print options, and the menu-requirement work copy for codes 45 and 46 (read from the
// program-wide line values). Reads nothing from the database.
struct RecordStatement {
    QString sql;                   // the statement, its ids standing as `?` marks
    std::vector<QVariant> params;  // the ids, in the order of the marks
};
RecordStatement BuildRecordStatement(int code);
// The same statement as one Jet text, its ids written in by the database layer, for a caller that keeps
// the record's query as text.
QString BuildRecordQuery(int code);
