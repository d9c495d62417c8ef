/*
 * Keeps the stored queries in a table of the database and mirrors them in m_queries, keyed by the
 * folded name. loadQueries() fills the map, and the lookups answer from the map alone, so it has
 * to run before them. Creating or deleting a query writes the table first, then the map, then
 * raises m_catalogChanges and calls m_translations.forgetReadersOf().
 */
#include "platform/db/DatabaseCoreParts.h"

#include "platform/db/DbError.h"

#include <algorithm>

namespace db {

using namespace coreparts;

// ---------------------------------------------------------------------------------------------
// Stored queries

void DatabaseCore::loadQueries()
{
    // Cleared before the early return below, so a database without the query table ends up with an
    // empty map and not with the entries of an earlier load.
    m_queries.clear();
    Statement exists = prepare(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?1"));
    exists.bind(1, QString::fromLatin1(kQueryTable));

    if (!exists.step())
        return;
    exists.release();
    Statement st = prepare(QStringLiteral("SELECT name, sql FROM %1").arg(QLatin1String(kQueryTable)));
    while (st.step()) {
        Query q;
        q.name = columnText(st.get(), 0);
        q.sql = columnText(st.get(), 1);
        m_queries.insert(foldName(q.name), q);
    }
}

// Creates the query, or replaces the one with the same folded name. A blank name, or one that
// belongs to a table, throws DbError before anything is written.
void DatabaseCore::createQueryDef(const QString& input, const QString& jetSql)
{
    QString name = input.trimmed();
    if (name.isEmpty())
        throw DbError(QStringLiteral("Не задано имя запроса."));
    if (!storedTableName(name).isEmpty())
        throw DbError(QStringLiteral("Имя \"%1\" уже занято таблицей.").arg(name));
    // A query made again as it stands is left as it is: nothing to write.
    if (const auto same = m_queries.constFind(foldName(name));
        same != m_queries.constEnd() && same->name == name && same->sql == stripStatement(jetSql))
        return;
    atomically([&] {
        exec(QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (name TEXT PRIMARY KEY NOT NULL, sql TEXT NOT NULL)")
                 .arg(QLatin1String(kQueryTable)));
        auto old = m_queries.constFind(foldName(name));
        if (old != m_queries.constEnd()) {
            // Deletes by the stored spelling: the name column compares exactly, while the map
            // matches folded names, so the new spelling could miss the old row.
            Statement del = prepare(QStringLiteral("DELETE FROM %1 WHERE name = ?").arg(QLatin1String(kQueryTable)));
            del.bind(1, old->name);
            del.step();
        }
        Statement ins = prepare(QStringLiteral("INSERT INTO %1 (name, sql) VALUES (?, ?)").arg(QLatin1String(kQueryTable)));
        ins.bind(1, name);
        ins.bind(2, stripStatement(jetSql));
        ins.step();
    });
    // Reached only when the write did not throw, so a failed write leaves the map as it was.
    m_queries.insert(foldName(name), Query{name, stripStatement(jetSql)});
    ++m_catalogChanges;
    m_translations.forgetReadersOf(name);
}

void DatabaseCore::deleteQueryDef(const QString& name)
{
    auto it = m_queries.find(foldName(name.trimmed()));
    if (it == m_queries.end())
        return;
    Statement del = prepare(QStringLiteral("DELETE FROM %1 WHERE name = ?").arg(QLatin1String(kQueryTable)));
    del.bind(1, it->name);
    del.step();
    // Copied out first, because erase() invalidates the iterator and the name is still needed
    // afterwards.
    const QString erased = it->name;
    m_queries.erase(it);
    ++m_catalogChanges;
    m_translations.forgetReadersOf(erased);
}

// An unknown name gives a null string, not an error.
QString DatabaseCore::queryDefSql(const QString& name)
{
    auto it = m_queries.constFind(foldName(name.trimmed()));
    return it == m_queries.constEnd() ? QString() : it->sql;
}

QStringList DatabaseCore::queryDefNames()
{
    QStringList names;
    for (const Query& q : std::as_const(m_queries))
        names << q.name;
    std::sort(names.begin(), names.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return names;
}

}  // namespace db
