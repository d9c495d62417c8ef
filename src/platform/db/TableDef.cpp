/*
 * Finds fields and indexes of a table definition by name, ignoring letter case, and splits an
 * index's column text into names. Lookups scan in order and the first match wins. The pointers
 * returned lead into the definition's own vectors, so adding or removing elements can invalidate
 * them.
 */
#include "platform/db/TableDef.h"

namespace db {

QStringList IndexDef::fieldNames() const
{
    QStringList names;
    for (QString part : fields.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        part = part.trimmed();
        if (part.startsWith(QLatin1Char('+')) || part.startsWith(QLatin1Char('-')))
            part = part.mid(1).trimmed();
        // Drops blank parts and lone marks: "+a; -b; -" gives a and b.
        if (!part.isEmpty())
            names << part;
    }
    return names;
}

const FieldDef* TableDef::field(const QString& name) const
{
    int i = fieldIndex(name);
    return i < 0 ? nullptr : &fields[size_t(i)];
}

FieldDef* TableDef::field(const QString& name)
{
    int i = fieldIndex(name);
    return i < 0 ? nullptr : &fields[size_t(i)];
}

const IndexDef* TableDef::index(const QString& name) const
{
    for (const IndexDef& ix : indexes)
        if (ix.name.compare(name, Qt::CaseInsensitive) == 0)
            return &ix;
    return nullptr;
}

int TableDef::fieldIndex(const QString& name) const
{
    for (size_t i = 0; i < fields.size(); ++i)
        if (fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

int daoTypeSize(DaoType type)
{
    switch (type) {
    case DaoType::Boolean: return 1;
    case DaoType::Byte: return 1;
    case DaoType::Integer: return 2;
    case DaoType::Long: return 4;
    case DaoType::Currency: return 8;
    case DaoType::Single: return 4;
    case DaoType::Double: return 8;
    case DaoType::Date: return 8;
    // This is the default length; a field's actual one is in FieldDef::size.
    case DaoType::Text: return 255;
    case DaoType::Memo: return 0;
    }
    return 0;
}

}  // namespace db
