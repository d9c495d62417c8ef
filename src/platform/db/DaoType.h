#pragma once

namespace db {

// Field data types with DAO's type codes (Field.Type).
enum class DaoType {
    Boolean = 1,
    Byte = 2,
    Integer = 3,
    Long = 4,
    Currency = 5,
    Single = 6,
    Double = 7,
    Date = 8,
    Text = 10,
    Memo = 12,
};

// How a recordset is opened (DAO's dbOpenTable / dbOpenDynaset / dbOpenSnapshot / dbOpenForwardOnly).
// A forward-only recordset reads like a snapshot but holds one row at a time, read as it moves on: for
// reading many rows once from first to last. It only moves to the next row, its RecordCount is the rows
// read so far, and it cannot be changed.
enum class RecordsetType { Table = 1, Dynaset = 2, Snapshot = 4, ForwardOnly = 8 };

// Field attribute bits (DAO's dbFixedField / dbVariableField / dbAutoIncrField).
enum FieldAttribute { FixedField = 1, VariableField = 2, AutoIncrField = 16 };

// Edit state of a recordset (DAO's EditMode).
enum class EditMode { None = 0, Edit = 1, AddNew = 2 };

}  // namespace db
