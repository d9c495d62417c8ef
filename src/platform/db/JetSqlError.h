#pragma once

#include "platform/db/DbError.h"

namespace db {

// Raised when the text is not Jet SQL the translator accepts. Carries a Russian message and the statement.
class JetSqlError : public DbError {
public:
    JetSqlError(const QString& message, const QString& statement) : DbError(message, statement, 0) {}
};

} // namespace db
