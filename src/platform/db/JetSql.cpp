/*
 * Parses one Jet statement into a tree, then writes it out as SQLite text.
 */
#include "platform/db/JetSql.h"

#include "platform/db/JetSqlParser.h"
#include "platform/db/JetSqlWriter.h"

namespace db {

TranslatedSql JetSql::translate(const QString& jetSql, const SqlCatalog& catalog, const TranslateOptions& options)
{
    // The parsed statement only points into the arena, which must outlive the write.
    JetArena arena;
    JetSqlParser parser(jetSql, arena);
    const JetStatement st = parser.parseStatement();
    JetSqlWriter writer(catalog, jetSql, options);
    return writer.write(st);
}

} // namespace db
