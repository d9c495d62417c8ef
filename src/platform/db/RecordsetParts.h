#pragma once
// Shared by the files that make up Recordset (opening, moving and fields; layouts; updating); not for
// use outside them.
#include "platform/db/DatabaseCore.h"
#include "platform/db/Field.h"
#include "platform/db/JetValue.h"
#include "platform/db/Recordset.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <climits>
#include <cmath>
#include <deque>
#include <memory>
#include <optional>
#include <sqlite3.h>
#include <vector>

namespace db {

// How a column's values are read. YesNoField: a Boolean table field, which Jet never holds as Null.
enum class Reader { Native, Boolean, YesNoField, Whole, Single, Real, Date, Text };

inline Reader readerFor(DaoType type)
{
    switch (type) {
    case DaoType::Boolean: return Reader::Boolean;
    case DaoType::Byte:
    case DaoType::Integer:
    case DaoType::Long: return Reader::Whole;
    case DaoType::Single: return Reader::Single;
    case DaoType::Currency:
    case DaoType::Double: return Reader::Real;
    case DaoType::Date: return Reader::Date;
    case DaoType::Text:
    case DaoType::Memo: return Reader::Text;
    }
    return Reader::Native;
}

inline QVariant wholeNumber(qint64 v)
{
    if (v >= INT_MIN && v <= INT_MAX)
        return int(v);
    return v;
}

inline QVariant readColumn(sqlite3_stmt* st, int col, Reader reader)
{
    int storage = sqlite3_column_type(st, col);
    if (storage == SQLITE_NULL)
        return reader == Reader::YesNoField ? QVariant(0) : QVariant();
    switch (reader) {
    case Reader::Boolean:
    case Reader::YesNoField:
        if (storage == SQLITE_INTEGER || storage == SQLITE_FLOAT)
            return sqlite3_column_double(st, col) != 0 ? -1 : 0;
        break;
    case Reader::Whole:
        if (storage == SQLITE_INTEGER)
            return wholeNumber(sqlite3_column_int64(st, col));
        if (storage == SQLITE_FLOAT) {
            double d = sqlite3_column_double(st, col);
            if (d == std::trunc(d) && std::fabs(d) < 9e15)
                return wholeNumber(qint64(d));
            return d;
        }
        break;
    case Reader::Single:
        if (storage == SQLITE_INTEGER || storage == SQLITE_FLOAT)
            return JetValue::singleValue(sqlite3_column_double(st, col));
        break;
    case Reader::Real:
        if (storage == SQLITE_INTEGER || storage == SQLITE_FLOAT)
            return sqlite3_column_double(st, col);
        break;
    case Reader::Date:
        if (storage == SQLITE_INTEGER || storage == SQLITE_FLOAT)
            return JetValue::fromJetDate(sqlite3_column_double(st, col));
        if (storage == SQLITE_TEXT) {
            QString text = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, col)),
                                             sqlite3_column_bytes(st, col));
            if (auto d = JetValue::textToDate(text))
                return JetValue::fromJetDate(*d);
            return text;
        }
        break;
    case Reader::Text:
    case Reader::Native:
        break;
    }
    switch (storage) {
    case SQLITE_INTEGER: return wholeNumber(sqlite3_column_int64(st, col));
    case SQLITE_FLOAT: return sqlite3_column_double(st, col);
    case SQLITE_TEXT:
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, col)), sqlite3_column_bytes(st, col));
    default:
        return QByteArray(reinterpret_cast<const char*>(sqlite3_column_blob(st, col)), sqlite3_column_bytes(st, col));
    }
}

struct RecordsetLayout;

struct RecordsetSource {
    QString alias;
    QString table;          // stored name
    int rowidColumn = -1;   // index in the row of the hidden rowid, -1 when not updatable
    QString counterField;   // the table's auto-increment field, if any
    QString key;            // the table's folded name
    std::shared_ptr<DatabaseCore::Reservation> reservation;   // its auto-increment numbers
    // The statement used for the last set of columns written, to skip looking it up again.
    std::vector<int> lastInsertColumns;
    std::shared_ptr<DatabaseCore::CachedStatement> lastInsert;
    // The column of the row watch's value in this table (a visible column's index, -1 for none), with
    // the watch's index for it, as found for the watch's generation `watchFound`.
    int watchedColumn = -1;
    int watchedSlot = -1;
    quint64 watchFound = ~quint64(0);
    // Which of the columns `watchedWrittenFor` writes the watched column's value (-1: none), found once
    // for a run of inserts of the same columns.
    std::vector<int> watchedWrittenFor;
    int watchedWritten = -1;
};

struct RecordsetData {
    std::shared_ptr<DatabaseCore> core;
    QString source;
    std::vector<QVariant> sourceValues;   // the values of its `?` marks
    RecordsetType type = RecordsetType::Dynaset;
    bool open = true;
    QString sql;            // SQLite text
    std::vector<QVariant> params;   // literals of the statement, bound to ?1, ?2, ...
    QString shown;          // the text shown in errors
    std::vector<std::unique_ptr<Field>> fields;
    std::vector<Reader> readers;
    std::vector<int> columnSource;     // per visible column: index into sources, -1 when read-only
    std::vector<QString> columnTarget; // per visible column: column name in its table
    std::vector<int> targetId;         // per visible column: the same number for the same table column
    std::vector<char> isCounter;       // per visible column: it is its table's auto-increment field
    int targetCount = 0;
    bool repeatedTargets = false;      // some table column shows in more than one result column
    // Rows added through a recordset over one table are read back from it when first needed, so a long
    // run of AddNew keeps no copies of the rows in memory.
    bool lazyAppend = false;
    QString fetchSql;                  // SELECT <columns>, rowid FROM t WHERE rowid = ?
    std::vector<qint64> lazyRowid;     // per row: the row id of a row not read yet, 0 when read
    std::vector<int> scratchColumns;
    std::vector<char> scratchSeen;
    std::vector<int> scratchTargets;
    std::vector<qint64> scratchRowids;
    QByteArray scratchKey;
    std::vector<RecordsetSource> sources;
    std::shared_ptr<const RecordsetLayout> layout;   // the columns and names, shared with other recordsets
    int visible = 0;
    int total = 0;
    std::deque<std::vector<QVariant>> rows;   // a deque: appending never moves the rows already read
    // Forward-only: the statement the rows are read from as the recordset moves on, the rows read so
    // far, and which expression columns have their type from a value.
    std::optional<DatabaseCore::Statement> cursor;
    int rowsRead = 0;
    std::vector<bool> inferred;
    int pos = 0;
    bool onDeleted = false;
    EditMode mode = EditMode::None;
    std::vector<QVariant> buffer;
    std::vector<char> dirty;
    int lastModified = -1;
    bool updatable = false;
    int lastSet = -1;                  // the field set last by name since AddNew / Edit
    std::vector<int> nextSet;          // per field (and one for the start): the field set after it last time
};

// ---------------------------------------------------------------------------------------------

// A value of the edit buffer as the program sees it: a Date/Time field holds its Jet date number there
// (the form the file stores) and is shown as QDateTime.
inline QVariant shownValue(const RecordsetData& d, int index, const QVariant& v)
{
    if (v.typeId() == QMetaType::Double && d.fields[size_t(index)]->type() == DaoType::Date)
        return JetValue::fromJetDate(*static_cast<const double*>(v.constData()));
    return v;
}

inline QString unbracket(const QString& name)
{
    QString s = name.trimmed();
    if (!s.contains(QLatin1Char('[')))
        return s;
    s.remove(QLatin1Char('['));
    s.remove(QLatin1Char(']'));
    return s;
}

// What every recordset opened on the same table or statement shares: its SQL, its columns and how they
// are read, which table each column writes to, and the names to find them by. Worked out once per
// table (until the schema changes) and once per kept translation; the prepared statement goes with it.
struct RecordsetLayout {
    struct Column {
        QString name;
        DaoType type = DaoType::Text;
        int size = 0;
        int attributes = 0;
        bool required = false;
    };
    struct Source {
        QString alias;
        QString table;          // stored name
        int rowidColumn = -1;   // index in the row of the hidden rowid, -1 when not updatable
        QString counterField;   // the table's auto-increment field, if any
        QString key;            // the table's folded name
    };
    QString sql;                        // SQLite text
    std::vector<Column> columns;        // the visible ones
    std::vector<Reader> readers;
    std::vector<int> columnSource;
    std::vector<QString> columnTarget;
    std::vector<int> targetId;
    std::vector<char> isCounter;
    int targetCount = 0;
    bool repeatedTargets = false;
    bool lazyAppend = false;
    QString fetchSql;
    std::vector<Source> sources;
    QHash<QString, int> byName;         // folded names
    QHash<QString, int> byExactName;    // names as they are
    int visible = 0;
    int total = 0;
    bool updatable = false;
    mutable std::shared_ptr<DatabaseCore::CachedStatement> statement;
    // Per source: the INSERT and UPDATE texts written so far, by the set of columns they write.
    mutable std::vector<QHash<QByteArray, QString>> insertSql, updateSql;
};

// What a recordset of `tableOrSql` opens on: a table by name, a stored query by name or SELECT text.
struct OpenedSource {
    std::shared_ptr<const RecordsetLayout> layout;
    std::vector<QVariant> params;   // literals of the statement, bound to ?1, ?2, ...
    QString shown;                  // the text shown in errors
    bool isTable = false;
};

// The values of row `index`, read from the table first when it is a row added here and not read yet.
inline std::vector<QVariant>& rowAt(RecordsetData& d, int index)
{
    std::vector<QVariant>& row = d.rows[size_t(index)];
    if (size_t(index) < d.lazyRowid.size() && d.lazyRowid[size_t(index)] != 0) {
        qint64 rowid = d.lazyRowid[size_t(index)];
        d.lazyRowid[size_t(index)] = 0;
        row.assign(size_t(d.total), QVariant());
        row[size_t(d.visible)] = wholeNumber(rowid);
        DatabaseCore::Statement st = d.core->prepare(d.fetchSql, d.shown);
        sqlite3_bind_int64(st.get(), 1, rowid);
        if (st.step())
            for (int i = 0; i < d.visible; ++i)
                row[size_t(i)] = readColumn(st.get(), i, d.readers[size_t(i)]);
    }
    return row;
}

// Ends AddNew/Edit without saving. The buffer keeps its storage for the next AddNew/Edit, which
// overwrites it whole.
inline void dropPending(RecordsetData& d)
{
    d.mode = EditMode::None;
}

// What a recordset of `tableOrSql` opens on, its layout made or found.
// `values` are those of the statement's `?` marks. Errors name the statement with the values written in.
OpenedSource resolveSource(DatabaseCore& core, const QString& tableOrSql, RecordsetType type,
                           const std::vector<QVariant>& values = {});

}  // namespace db
