/*
 * Supports imports that add rows to tables and find existing ones by name. A name index reads its
 * table once, turns each name into a key of collation weights and afterwards answers from memory.
 * It sees no later change in the table, so an import has to report each row it adds before looking
 * that name up again. Row writers open a table's recordset on first use and keep it for the rows
 * that follow.
 */
#include "logic/exchange/PackageText.h"

#include "data/common/DbAccess.h"
#include "platform/db/Database.h"
#include "platform/db/JetCollation.h"
#include "platform/db/Recordset.h"

QList<XmlNode> elementChildren(const XmlNode& node)
{
    QList<XmlNode> result;
    for (const XmlNode& child : node.childNodes())
        if (child.isElement())
            result.append(child);
    return result;
}

XmlNode packageDescendant(const XmlNode& node, const char* name)
{
    return node.selectSingleNode(QStringLiteral(".//") + QString::fromLatin1(name));
}

long long packageLookupId(db::Database& database, const char* table, const char* column, const QString& name)
{
    // Only the name is bound as a parameter; table and column become part of the SQL text, so they
    // must be valid identifiers.
    return DbLookupValue(&database,
                         QStringLiteral("SELECT id FROM %1 WHERE %2 = ?").arg(QString::fromLatin1(table), QString::fromLatin1(column)),
                         QStringLiteral("id"), {name})

        .toLongLong();
}

std::unique_ptr<db::Recordset> packageNewRows(db::Database& database, const QString& table)
{
    return database.openRecordset(QStringLiteral("SELECT * FROM %1 WHERE 0 = 1").arg(table));
}

PackageNameIndex::PackageNameIndex(db::Database& database, const QString& table, const QString& column)
{
    auto rs = database.openRecordset(QStringLiteral("SELECT id, %1 FROM %2").arg(column, table), db::RecordsetType::Snapshot);
    // Rows with a null name get no entry, and emplace leaves an existing key alone, so a later
    // duplicate cannot replace the first id.
    for (; !rs->eof(); rs->moveNext())
        if (!rs->value(1).isNull())
            m_ids.emplace(key(rs->value(1).toString()), rs->value(0).toLongLong());
}

long long PackageNameIndex::id(const QString& name) const
{
    const auto it = m_ids.find(key(name));
    return it == m_ids.end() ? 0 : it->second;
}

void PackageNameIndex::added(const QString& name, long long id) { m_ids.emplace(key(name), id); }

std::u32string PackageNameIndex::key(const QString& name)
{
    // Read straight from the text's UTF-16 units (a name is looked up for every record and row of a
    // file); a lone surrogate counts as "?", as in the text's UTF-8 form.
    std::u32string k;
    k.reserve(size_t(name.size()));
    const char16_t* p = reinterpret_cast<const char16_t*>(name.constData());
    const char16_t* const end = p + name.size();
    while (p < end) {
        char32_t c = *p++;
        // A high and a low surrogate join into one code point: D83D DE00 gives 10000 + (3D << 10)
        // + 200 = 1F600 (hex).
        if (c >= 0xD800 && c <= 0xDFFF) {
            if (c <= 0xDBFF && p < end && *p >= 0xDC00 && *p <= 0xDFFF)
                c = 0x10000 + ((c - 0xD800) << 10) + (char32_t(*p++) - 0xDC00);
            else
                c = '?';
        }
        k.push_back(static_cast<char32_t>(db::JetCollation::weight(db::JetCollation::fold(c))));
    }
    return k;
}

db::Recordset& PackageRowWriters::operator()(const QString& table)
{
    // A table's first request creates an empty slot here, which the next step fills.
    std::unique_ptr<db::Recordset>& rs = m_writers[table];
    if (!rs)
        rs = packageNewRows(m_database, table);
    return *rs;
}
