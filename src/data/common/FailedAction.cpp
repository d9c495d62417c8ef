#include "data/common/FailedAction.h"

#include "data/common/AppState.h"
#include "data/common/DbAccess.h"
#include "platform/core/LongWork.h"
#include "platform/core/Messages.h"
#include "platform/db/Database.h"
#include "platform/db/DatabaseFile.h"
#include "platform/db/DbError.h"

#include <QDir>

namespace FailedAction {

int transactionLevel()
{
    db::Database* database = currentDatabase();
    return database ? database->transactionLevel() : 0;
}

void rollBackTo(int level)
{
    db::Database* database = currentDatabase();
    if (!database)
        return;
    try {
        while (database->transactionLevel() > std::max(level, 0))
            database->rollback();
    } catch (const std::exception&) {
    }
}

QString message(const std::exception& error)
{
    if (dynamic_cast<const WorkStopped*>(&error))
        return QStringLiteral("Работа прервана. Изменения не записаны.");
    db::Database* database = currentDatabase();
    const QString path = database ? database->path() : appState().databasePath;
    if (path.isEmpty() || !dynamic_cast<const db::DbError*>(&error))
        return QStringLiteral("Действие не выполнено. ") + WriteFailureCause(error, path);
    return QStringLiteral("Действие не выполнено: ошибка при работе с базой данных «%1». ").arg(QDir::toNativeSeparators(path))
           + WriteFailureCause(error, path);
}

void end(const std::exception& error, int level)
{
    rollBackTo(level);
    Messages::error(message(error));
}

bool tellFileFailure(const std::exception& error)
{
    if (!db::isFileFailure(error))
        return false;
    Messages::error(message(error));
    return true;
}

bool tellFileFailure(const std::exception_ptr& failure)
{
    if (!failure)
        return false;
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& error) {
        return tellFileFailure(error);
    } catch (...) {
    }
    return false;
}

bool run(const std::function<void()>& action)
{
    const int level = transactionLevel();
    try {
        action();
        return true;
    } catch (const std::exception& error) {
        end(error, level);
    }
    return false;
}

void endUnknown(int level)
{
    rollBackTo(level);
    Messages::error(QStringLiteral("Действие не выполнено: внутренняя ошибка программы. Изменения не записаны."));
}

}  // namespace FailedAction
