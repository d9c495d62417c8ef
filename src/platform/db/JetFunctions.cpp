#include "platform/db/JetSql.h"

#include <sqlite3.h>

namespace db {

void registerJetFunctions(sqlite3* connection)
{
}

} // namespace db
