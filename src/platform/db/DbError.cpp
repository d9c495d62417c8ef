#include "platform/db/DbError.h"

namespace db {

static std::string describe(const QString& message, const QString& statement)
{
    if (statement.isEmpty())
        return message.toStdString();
    return (message + QStringLiteral(" [") + statement + QStringLiteral("]")).toStdString();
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

}  // namespace db
