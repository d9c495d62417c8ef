#include "platform/db/DbError.h"

namespace db {

// What the error says is what the user is shown (callers put it into their messages), so it holds
// the user's words only; the statement stays with the error for whoever logs it.
static std::string describe(const QString& message, const QString&)
{
    return message.toStdString();
}

DbError::DbError(const QString& message, const QString& statement, int code)
    : std::runtime_error(describe(message, statement)), m_message(message), m_statement(statement), m_code(code)
{
}

ConversionError::ConversionError(const QString& fieldName, const QString& message, const QString& statement)
    : DbError(message, statement), m_fieldName(fieldName)
{
}

QString ConversionError::reason() const
{
    const QString marker = QStringLiteral("\" нельзя записать в поле \"") + m_fieldName + QStringLiteral("\": ");
    const qsizetype at = message().lastIndexOf(marker);
    return at < 0 ? message() : message().mid(at + marker.size());
}

bool isDiskFull(const std::exception& error)
{
    constexpr int kFull = 13;   // the engine's code for a full disk (its extended codes share the low byte)
    const auto* failure = dynamic_cast<const DbError*>(&error);
    return failure && (failure->code() & 0xff) == kFull;
}

bool isFileDamaged(const std::exception& error)
{
    // the engine's codes for a damaged file and for one that is no database
    constexpr int kCorrupt = 11;
    constexpr int kNotADatabase = 26;
    const auto* failure = dynamic_cast<const DbError*>(&error);
    return failure && ((failure->code() & 0xff) == kCorrupt || (failure->code() & 0xff) == kNotADatabase);
}

}  // namespace db
