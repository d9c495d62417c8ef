#include "data/maintenance/WholeDatabaseFile.h"

#include "data/common/AppState.h"
#include "platform/db/Database.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>
#include <QTimer>

namespace WholeDatabaseFile {

namespace {

// The one timer that waits for the program to be idle; nullptr without an application object (also
// once it has gone with the application object, when a commit comes at the very end of the program).
QTimer* idleTimer()
{
    static QPointer<QTimer> timer;
    if (!timer && QCoreApplication::instance()) {
        timer = new QTimer(QCoreApplication::instance());
        timer->setSingleShot(true);
        timer->setInterval(kIdleMilliseconds);
        QObject::connect(timer, &QTimer::timeout, [] {
            // A transaction still open (a dialog in the middle of its work) is waited for.
            if (!foldNow())
                idleTimer()->start();
        });
    }
    return timer;
}

}  // namespace

void keep(db::Database& database)
{
    database.setCommitNotice([] {
        QTimer* timer = idleTimer();
        if (timer && QThread::currentThread() == timer->thread())
            timer->start();
    });
}

bool foldNow()
{
    db::Database* database = currentDatabase();
    if (!database || !database->isOpen())
        return true;
    return database->foldLogIntoFile();
}

}  // namespace WholeDatabaseFile
