#pragma once
#include <QString>

// The SELECT text of the one record the record dialog shows for window code `code`: the row of the
// code's table with the id `currentRecordId`, redirected for the document codes to their lines, the
// settings row for the print options, and the menu-requirement work copy for codes 45 and 46 (read from
// the program-wide line values). Reads nothing from the database.
QString BuildRecordQuery(int code);
