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

// How a recordset is opened (DAO's dbOpenTable / dbOpenDynaset / dbOpenSnapshot).
enum class RecordsetType { Table = 1, Dynaset = 2, Snapshot = 4 };

// Field attribute bits (DAO's dbFixedField / dbVariableField / dbAutoIncrField).
enum FieldAttribute { FixedField = 1, VariableField = 2, AutoIncrField = 16 };

// Edit state of a recordset (DAO's EditMode).
enum class EditMode { None = 0, Edit = 1, AddNew = 2 };

}  // namespace db
