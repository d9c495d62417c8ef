/*
 * Builds the Russian text that tells the user about a structure difference. The kind picks the
 * sentence, and the table, field and index names go in as they stand, so whoever fills the struct
 * must set the names its kind uses. The missing-table sentence is a static function, so it can be
 * had from a table name alone, and message() takes it from there.
 */
#include "data/schema/SchemaMismatch.h"

QString SchemaMismatch::missingTableMessage(const QString& table)
{
    return QStringLiteral("Обнаружены ошибки в структуре файла базы данных! Отсутствует таблица: ") + table +
           QStringLiteral(". Продолжение работы с этим файлом невозможно.");
}

QString SchemaMismatch::message() const
{
    // A kind added to the enumeration without a case here would reach the final return and give an
    // empty text, the same as no difference.
    switch (kind) {
    case None:
        return QString();
    case MissingTable:
        return missingTableMessage(table);
    case MissingField:
        return QStringLiteral("Обнаружены ошибки в структуре файла базы данных! В таблице: ") + table +
               QStringLiteral(" отсутствует поле: ") + field +
               QStringLiteral(". Продолжение работы с этим файлом невозможно.");
    case FieldType:
        return QStringLiteral("Тип данных поля ") + field + QStringLiteral(" таблицы ") + table +
               QStringLiteral(" не соответствует формату. Продолжение работы невозможно.");
    case FieldSize:
        return QStringLiteral("Размер поля ") + field + QStringLiteral(" таблицы ") + table +
               QStringLiteral(" не соответствует формату. Продолжение работы невозможно.");
    case FieldAttributes:
        return QStringLiteral("Параметры поля ") + field + QStringLiteral(" таблицы ") + table +
               QStringLiteral(" не соответствуют формату. Продолжение работы невозможно.");
    // The two index kinds read `index` and leave `field` unused.
    case MissingIndex:
        return QStringLiteral("Обнаружены ошибки в структуре файла базы данных! В таблице: ") + table +
               QStringLiteral(" отсутствует индекс: ") + index +
               QStringLiteral(". Продолжение работы с этим файлом невозможно.");
    case IndexFields:
        return QStringLiteral("Параметры индекса ") + index + QStringLiteral(" таблицы ") + table +
               QStringLiteral(" не соответствует формату. Продолжение работы невозможно.");
    }
    return QString();
}
