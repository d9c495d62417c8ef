#include "data/maintenance/OpeningFailure.h"

#include "data/schema/SchemaMismatch.h"

OpeningFailure::OpeningFailure(QString message, MsgIcon icon)
    : m_message(std::move(message)), m_icon(icon), m_utf8(m_message.toUtf8())
{
}

OpeningFailure OpeningFailure::missingTable(const QString& table)
{
    return OpeningFailure(SchemaMismatch::missingTableMessage(table), MsgIcon::Error);
}

OpeningFailure OpeningFailure::tableNotCreated(const QString& table)
{
    return OpeningFailure(QStringLiteral("Не удалось создать таблицу ") + table
                              + QStringLiteral(". Продолжение работы с базой данных невозможно!"),
                          MsgIcon::Error);
}

OpeningFailure OpeningFailure::structureNotUpdated(const QString& table)
{
    return OpeningFailure(QStringLiteral("Не удалось обновить структуру таблицы ") + table
                              + QStringLiteral(". Продолжение работы с базой данных невозможно!"),
                          MsgIcon::Error);
}

OpeningFailure OpeningFailure::columnNotRebuilt(const QString& table, int errorNumber, const QString& description)
{
    return OpeningFailure(QStringLiteral("Не удалось изменить размер текстового поля в таблице ") + table
                              + QStringLiteral(". Ошибка: ") + QString::number(errorNumber) + QLatin1Char(' ')
                              + description
                              + QStringLiteral(" Закройте другие программы, использующие базу данных и откройте "
                                               "программу в монопольном режиме."),
                          MsgIcon::None);
}
