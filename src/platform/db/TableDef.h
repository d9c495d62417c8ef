#pragma once
#include "platform/db/DaoType.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace db {

// A field of a table definition. `attributes` holds FieldAttribute bits; AutoIncrField|FixedField (17)
// makes an auto-increment (counter) field. `size` is the Text length (other types report their byte size).
struct FieldDef {
    QString name;
    DaoType type = DaoType::Text;
    int size = 0;
    int attributes = 0;
    bool required = false;

    bool isAutoIncrement() const { return (attributes & AutoIncrField) != 0; }
};

// An index of a table definition. Names are per table (as in Jet). `fields` lists the columns as
// "+a;-b" (a leading "-" means descending, "+" or nothing ascending).
struct IndexDef {
    QString name;
    QString fields;
    bool primary = false;
    bool unique = false;

    QStringList fieldNames() const;             // names without the +/- marks
};

struct TableDef {
    QString name;
    std::vector<FieldDef> fields;
    std::vector<IndexDef> indexes;

    const FieldDef* field(const QString& name) const;   // letter case ignored; nullptr when absent
    FieldDef* field(const QString& name);
    const IndexDef* index(const QString& name) const;
    int fieldIndex(const QString& name) const;          // -1 when absent
};

// Byte size DAO reports for a fixed-size type (Text: its length, Memo: 0).
int daoTypeSize(DaoType type);

}  // namespace db
