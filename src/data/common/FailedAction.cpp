#include "data/common/FailedAction.h"

#include "data/common/AppState.h"
#include "data/common/DbAccess.h"
#include "platform/core/LongWork.h"
#include "platform/core/Messages.h"
#include "platform/db/Database.h"
#include "platform/db/DatabaseFile.h"
#include "platform/db/DbError.h"

#include <QCoreApplication>
#include <QDir>
#include <QSet>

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

namespace {

// The files whose damage the user has been told of.
QSet<QString>& toldDamaged()
{
    static QSet<QString> told;
    return told;
}

// A failure that tells the working file damaged is that file's telling: no second word follows it.
void noteDamageTold(const std::exception& error)
{
    db::Database* database = currentDatabase();
    if (database && db::isFileDamaged(error))
        toldDamaged().insert(database->path());
}

}  // namespace

void end(const std::exception& error, int level)
{
    rollBackTo(level);
    noteDamageTold(error);
    Messages::error(message(error));
}

bool tellFileFailure(const std::exception& error)
{
    if (!db::isFileFailure(error))
        return false;
    noteDamageTold(error);
    Messages::error(message(error));
    return true;
}

void tellUnreadFile(const QString& path)
{
    QCoreApplication* application = QCoreApplication::instance();
    if (!application)
        return;
    QMetaObject::invokeMethod(
        application,
        [path] {
            db::Database* database = currentDatabase();
            // (the program has let the file go: what was read of it is no longer shown)
            if (!database || !database->isOpen() || database->path() != path || toldDamaged().contains(path))
                return;
            toldDamaged().insert(path);
            Messages::error(QStringLiteral("Не удалось прочитать базу данных «%1»: файл повреждён или укорочен другой программой. "
                                           "Списки и отчёты могут быть показаны не полностью.\n\nЗакройте программу и запустите её "
                                           "снова: она проверит файл и предложит восстановить базу данных из копии.")
                                .arg(QDir::toNativeSeparators(path)));
        },
        Qt::QueuedConnection);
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

void tellWorkTablesLeft(const std::exception& error)
{
    db::Database* database = currentDatabase();
    const QString path = database ? database->path() : appState().databasePath;
    Messages::warning(QStringLiteral("Рабочие таблицы меню-требования в базе данных «%1» не очищены. %2\n\nЗаписанные меню-требования и "
                                     "документы не затронуты; рабочие таблицы будут очищены при следующем запуске программы.")
                          .arg(QDir::toNativeSeparators(path), WriteFailureCause(error, path)));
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
