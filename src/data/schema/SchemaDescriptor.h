#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace db {
struct TableDef;
}

// DAO type codes used by the schema (the engine's Field.Type).
namespace daocode {
inline constexpr int Boolean = 1;
inline constexpr int Byte = 2;
inline constexpr int Integer = 3;   // 16 bit
inline constexpr int Long = 4;      // 32 bit
inline constexpr int Currency = 5;
inline constexpr int Single = 6;
inline constexpr int Double = 7;
inline constexpr int Date = 8;
inline constexpr int Text = 10;
inline constexpr int Memo = 12;
}

// Field attributes as the engine reports them.
namespace daoattr {
inline constexpr int Fixed = 1;
inline constexpr int Variable = 2;
inline constexpr int Counter = 17;   // auto-increment (16) + fixed (1)
}

// The description of one table, or of one group of columns, that the schema code works from. The lists
// run in parallel: position j of every field list is the same field, position k of both index lists
// the same index. A describer sets the members it needs and leaves the others as they were.
struct SchemaDescriptor {
    // Index name and field list that stand for "this table has no index".
    static inline const QString kNoIndexMarker = QStringLiteral(" ");
    static inline const QString kPrimaryKeyName = QStringLiteral("PrimaryKey");

    QString schemaTableName;          // spelled exactly as in the file
    QStringList schemaFieldNames;     // column order
    QList<int> schemaFieldTypes;      // DAO type codes
    QList<int> schemaFieldSizes;      // Text length, 0 for Memo, the fixed size for the others
    QList<int> schemaFieldAttributes; // 17 counter key, 1 fixed, 2 variable
    QStringList schemaIndexNames;     // "PrimaryKey", or the no-index marker
    QStringList schemaIndexFields;    // "+id", "+a;-b"; the no-index marker with it
    QVariantList schemaFieldValues;   // seed values of a later table / initial values of added columns

    // The word that declares a field of this type code in CREATE TABLE ("COUNTER" at 0, "BIT",
    // "BYTE", "SMALLINT", "INTEGER" = 32-bit Long, ...); empty for codes without a word.
    static QString fieldTypeWord(int typeCode);

    // "CREATE TABLE name ([f1] WORD, [f2] STRING(n));", or an empty text when no field is described.
    QString createTableStatement() const;
    // One "CREATE INDEX name ON table (a, b DESC)[ WITH PRIMARY];" per index entry that has a field,
    // in the order of the entries.
    QStringList createIndexStatements() const;

    // The description as a table definition for the database layer: the counter key becomes an
    // auto-increment field; attribute entries that are neither 17, 1 nor 2 are replaced by the ones
    // the field's type implies. Indexes are not included (they come from createIndexStatements()).
    db::TableDef toTableDef() const;
};
