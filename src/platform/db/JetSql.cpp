#include "platform/db/JetSql.h"

namespace db {

TranslatedSql JetSql::translate(const QString& jetSql, const SqlCatalog& catalog, const TranslateOptions& options)
{
    TranslatedSql out;
    out.sql = jetSql;
    return out;
}

} // namespace db
