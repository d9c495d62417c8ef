#include "platform/db/DatabaseCoreParts.h"

#include "platform/db/Database.h"
#include "platform/db/DbError.h"

#include <QFile>
#include <QThread>

#include <mutex>

namespace db {

using namespace coreparts;

namespace {

// Pages copied at a time: the connection waits at most for these (a quarter of a megabyte) when it is
// used meanwhile.
constexpr int kPagesAtATime = 64;

}  // namespace

CopyAlongside::CopyAlongside(std::shared_ptr<DatabaseCore> core, QString file) : m_core(std::move(core)), m_file(std::move(file)) {}

CopyAlongside::~CopyAlongside() = default;

void CopyAlongside::run()
{
    if (m_done)
        throw DbError(QStringLiteral("Копия базы данных уже сделана."));
    m_done = true;
    m_core->backupAlongside(m_file);
}

void DatabaseCore::backupAlongside(const QString& file)
{
    const QString closed = QStringLiteral("Не удалось скопировать базу данных в файл \"%1\": база данных закрыта до конца копии.").arg(file);
    // Counted as under way, or refused once the connection is closing: close() waits for a copy under
    // way before it lets go of the connection.
    {
        std::lock_guard<std::mutex> lock(m_copiesMutex);
        if (m_stopCopies || !m_db)
            throw DbError(closed);
        ++m_copiesUnderWay;
    }
    struct UnderWay {
        std::atomic<int>& count;
        ~UnderWay() { --count; }
    } underWay{m_copiesUnderWay};
    sqlite3* source = m_db;
    sqlite3* copy = nullptr;
    // The copy's connection is locked as the working one is: the working thread's writes reach the copy too.
    int rc = sqlite3_open_v2(QFile::encodeName(file).constData(), &copy, SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX, nullptr);
    QString failure;
    if (rc == SQLITE_OK) {
        // The copy is of no use until it is whole: it keeps no journal while it is written.
        sqlite3_exec(copy, "PRAGMA journal_mode=OFF", nullptr, nullptr, nullptr);
        sqlite3_backup* backup = sqlite3_backup_init(copy, "main", source, "main");
        if (backup) {
            // Each step holds the working connection's lock for a few pages only. A step finds the
            // connection busy while one of its transactions is writing: the copy then waits for the
            // commit (or rollback). A page the connection changes after it was copied is written into
            // the copy at once by the engine, within the working thread's own step.
            while (true) {
                if (m_stopCopies) {
                    failure = QStringLiteral("база данных закрыта до конца копии");
                    break;
                }
                rc = sqlite3_backup_step(backup, kPagesAtATime);
                if (rc == SQLITE_OK) {
                    // (the working thread takes the lock in between)
                    QThread::usleep(200);
                    continue;
                }
                if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
                    QThread::msleep(2);
                    continue;
                }
                break;
            }
            sqlite3_backup_finish(backup);
            if (failure.isEmpty() && rc != SQLITE_DONE)
                failure = engineMessage(copy, failureCode(copy));
        } else {
            failure = engineMessage(copy, failureCode(copy));
        }
        // the copy is a plain single file, whatever journal the open database keeps
        if (failure.isEmpty() && sqlite3_exec(copy, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr) != SQLITE_OK)
            failure = engineMessage(copy, failureCode(copy));
    } else {
        failure = QStringLiteral("файл не создаётся: папка недоступна для записи или её нет");
    }
    sqlite3_close_v2(copy);
    if (!failure.isEmpty())
        throw DbError(QStringLiteral("Не удалось скопировать базу данных в файл \"%1\": %2").arg(file, failure));
}

}  // namespace db
