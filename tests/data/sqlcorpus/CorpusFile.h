#pragma once
#include <QString>
#include <QStringList>
#include <ostream>
#include <vector>

// One statement of the SQL corpus with what the check expects of it.
struct CorpusEntry {
    enum Kind {
        Select,   // opened as a recordset, every row read
        Execute,  // run by execute(); undone afterwards unless `keep`
        Query,    // stored by createQueryDef under `queryName`, then read by that name
    };

    int line = 0;            // line of the entry's first line in the file
    QString tag;             // feature and table, as written after "@"
    QString sql;
    Kind kind = Select;
    QString queryName;
    bool keep = false;       // an Execute whose change later entries rely on
    bool readQuery = true;   // a Query that is read back after it is stored
    QString gap;             // non-empty: a known gap of the layer (reason)
    QString unusual;         // non-empty: the statement is unusual and may fail (reason)
    QString error;           // non-empty: Jet refuses the statement too, so the layer must refuse it (reason)
    int rows = -1;           // expected row count (Select/Query), -1 when not checked
    long long affected = -1; // expected rows affected (Execute), -1 when not checked
    struct Value {
        QString field;
        QString text;
    };
    std::vector<Value> values;   // expected values of the first row
    struct Column {
        QString field;
        QStringList texts;
    };
    std::vector<Column> columns; // expected values of a field over all rows, in order
    QStringList names;           // expected field names, exactly and in order (empty: not checked)

    // A short readable name for the test list: line number and the tag reduced to ASCII letters.
    QString testName() const;
};

// How a test run names an entry in its output.
void PrintTo(const CorpusEntry& entry, std::ostream* out);

// Reads the corpus file. Format, line by line:
//   "-- ..."            a comment (at the start of a line)
//   "@ tag"             starts an entry
//   "%query NAME"       the entry is a stored query text named NAME (";noread" after the name: not read back)
//   "%exec" / "%keep"   run by execute() (kind is otherwise taken from the first word: SELECT/TRANSFORM
//                       are selects, anything else is executed); %keep also keeps its change
//   "%rows N", "%affected N", "%value FIELD TEXT", "%column FIELD a|b|c", "%names a|b|c"
//   "%gap REASON", "%unusual REASON", "%error REASON"
//   any other line      a line of the entry's SQL (lines are joined with a line break)
// Throws std::runtime_error on a malformed line.
std::vector<CorpusEntry> readCorpusFile(const QString& path);
