#pragma once
#include "platform/db/DaoType.h"
#include "platform/db/Field.h"

#include <QString>
#include <QStringList>
#include <QDate>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

struct sqlite3_stmt;

namespace db {

class DatabaseCore;
struct RecordsetData;
struct RecordsetLayout;

// One row of a SELECT read as it comes (Database::eachRow): each column read as the program reads a
// recordset's value of it (db::stored), without making the value, so that a count over a whole
// history costs the engine's work and not a value per column and row.
class RowValues {
public:
    // As db::stored::number, whole and dayOf read the recordset's value of the column.
    double number(int column) const;
    long long whole(int column) const;
    QDate day(int column) const;
    // As JetValue::toDateNumber reads the recordset's value of the column.
    std::optional<double> dateNumber(int column) const;
    // As JetValue::toText reads the recordset's value of the column.
    QString text(int column) const;

private:
    friend class Recordset;
    RowValues(sqlite3_stmt* statement, const RecordsetLayout& layout) : m_statement(statement), m_layout(layout) {}
    QVariant value(int column) const;
    sqlite3_stmt* m_statement;
    const RecordsetLayout& m_layout;
};

// The rows of a table or a SELECT, with a current row, as DAO's Recordset. The rows are read when
// the recordset opens, so RecordCount is known at once (a forward-only one reads them as it moves on). Updatable recordsets (a table, a SELECT over
// one table, a SELECT over joins) write each changed column back to the table it comes from.
class Recordset {
public:
    // `values`: those of the `?` marks of a SELECT, bound in their places.
    Recordset(std::shared_ptr<DatabaseCore> core, const QString& tableOrSql, RecordsetType type,
              const std::vector<QVariant>& values = {});
    ~Recordset();
    Recordset(const Recordset&) = delete;
    Recordset& operator=(const Recordset&) = delete;

    // Moving past either end stays there (no error); reading a field there raises DbError.
    bool eof() const;
    bool bof() const;
    void moveFirst();
    void moveNext();
    void movePrevious();
    void moveLast();
    void move(int rows);
    int recordCount() const;
    void setAbsolutePosition(int position);   // 0-based

    int fieldCount() const;
    Field& field(int index);
    Field& field(const QString& name);      // letter case ignored; "alias.field" also finds a unique bare name
    const Field& field(int index) const;
    const Field& field(const QString& name) const;
    bool hasField(const QString& name) const;
    QStringList fieldNames() const;
    QVariant value(int index) const;
    QVariant value(const QString& name) const;
    void setValue(const QString& name, const QVariant& value);
    void setValue(int index, const QVariant& value);
    Field& operator[](const QString& name) { return field(name); }
    Field& operator[](int index) { return field(index); }

    bool isUpdatable() const;
    EditMode editMode() const;
    void addNew();          // a new row in the edit buffer; its auto-increment key is readable at once
    void edit();
    // Writes the edit buffer. After AddNew the row that was current stays current (as in DAO) and the new
    // row is the last one; on failure the buffer stays, to be corrected and written again.
    void update();
    void cancelUpdate();
    void deleteRecord();    // deletes the current row; the position stays on the deleted row until moved
    void requery();
    void close();           // drops a pending AddNew/Edit
    bool isOpen() const;

    RecordsetType type() const;
    QString source() const; // the table name or SQL it was opened with

    // The value of `field` in the first row a snapshot of `tableOrSql` would hold, read as it would read
    // it but without making the recordset; nothing when there is no row. Throws DbError as opening
    // the recordset would, and when there is a row but no such field.
    static std::optional<QVariant> firstValue(DatabaseCore& core, const QString& tableOrSql, const QString& field,
                                              const std::vector<QVariant>& values = {});
    // The same for every field of the first row, in their order.
    static std::optional<std::vector<QVariant>> firstRow(DatabaseCore& core, const QString& tableOrSql,
                                                         const std::vector<QVariant>& values = {});
    // The number of rows a snapshot of `tableOrSql` would hold, stepped through without reading them.
    static long long countRows(DatabaseCore& core, const QString& tableOrSql, const std::vector<QVariant>& values = {});
    // Hands every row a snapshot of `tableOrSql` would hold to `each`, in their order, without keeping
    // them. Throws DbError as opening the recordset would.
    static void eachRow(DatabaseCore& core, const QString& tableOrSql, const std::function<void(const RowValues&)>& each,
                        const std::vector<QVariant>& values = {});

private:
    friend class Field;
    QVariant fieldValue(int index) const;
    void setFieldValue(int index, const QVariant& value);
    // The statement's current row as the recordset holds it.
    std::vector<QVariant> readRow(sqlite3_stmt* statement);
    // A forward-only recordset's next row in place of the one it holds; none at the end.
    void readOn();
    std::unique_ptr<RecordsetData> d;
};

}  // namespace db
