#include "platform/db/DatabaseCoreParts.h"

#include "platform/db/Database.h"
#include "platform/db/DbError.h"

#include <QFile>
#include <QThread>

#include <mutex>

#include <unistd.h>

namespace db {

using namespace coreparts;

namespace {

// Pages copied at a time: the connection waits at most for these (64 kB) when it is used meanwhile.
constexpr int kPagesAtATime = 16;
// The copy gives way to the work: each step waits for a moment in which no connection of the program
// stepped a statement, but never longer than kLongestWait in a row, so that even a connection used
// without a pause sees its copy made.
constexpr int kQuietMs = 1;
constexpr int kLongestWaitMs = 50;

// Waits for a moment of kQuietMs without a statement stepped (or kLongestWaitMs), or until `stop`.
void waitForAPause(const std::atomic<bool>& stop)
{
    unsigned seen = DatabaseCore::stepsTaken.load(std::memory_order_relaxed);
    for (int waited = 0; waited < kLongestWaitMs && !stop; waited += kQuietMs) {
        QThread::msleep(kQuietMs);
        const unsigned now = DatabaseCore::stepsTaken.load(std::memory_order_relaxed);
        if (now == seen)
            return;
        seen = now;
    }
}

// The copy's bytes written out to its disk; the failure, empty when they are.
QString madeLasting(const QString& file)
{
    QFile written(file);
    if (!written.open(QIODevice::ReadWrite))
        return QStringLiteral("файл копии не открывается: ") + written.errorString();
    return ::fsync(written.handle()) == 0 ? QString() : QStringLiteral("файл копии не записывается на диск");
}

}  // namespace

CopyAlongside::CopyAlongside(std::shared_ptr<DatabaseCore> core, QString file) : m_core(std::move(core)), m_file(std::move(file)) {}

CopyAlongside::~CopyAlongside() = default;

void CopyAlongside::run()
{
    if (m_done)
        throw DbError(QStringLiteral("Копия базы данных уже сделана."));
    m_done = true;
    m_core->backupAlongside(m_file, this);
}

bool CopyAlongside::cutByClosing(const DbError& error)
{
    return error.code() == SQLITE_ABORT;
}

void DatabaseCore::backupAlongside(const QString& file, CopyAlongside* told)
{
    const QString closed = QStringLiteral("Не удалось скопировать базу данных в файл \"%1\": база данных закрыта до конца копии.").arg(file);
    // Counted as under way, or refused once the connection is closing: close() waits for a copy under
    // way before it lets go of the connection.
    {
        std::lock_guard<std::mutex> lock(m_copiesMutex);
        if (m_stopCopies || !m_db)
            throw DbError(closed, {}, SQLITE_ABORT);
        ++m_copiesUnderWay;
    }
    struct UnderWay {
        std::atomic<int>& count;
        ~UnderWay() { --count; }
    } underWay{m_copiesUnderWay};
    // Nothing of the copy is set up while the work goes on: it starts in a pause of it.
    waitForAPause(m_stopCopies);
    sqlite3* source = m_db;
    sqlite3* copy = nullptr;
    // The copy's connection is locked as the working one is: the working thread's writes reach the copy too.
    int rc = sqlite3_open_v2(QFile::encodeName(file).constData(), &copy, SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX, nullptr);
    QString failure;
    bool stopped = false;
    if (rc == SQLITE_OK) {
        // The copy is of no use until it is whole: it keeps no journal while it is written, and is made
        // lasting once written (below), not while its last step holds the working connection. What it
        // holds in memory stays small, so that no step writes out much of it.
        sqlite3_exec(copy, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; PRAGMA cache_size=64", nullptr, nullptr, nullptr);
        sqlite3_backup* backup = sqlite3_backup_init(copy, "main", source, "main");
        if (backup) {
            // Each step holds the working connection's lock for a few pages only, taken in a pause of
            // the work. A step finds the connection busy while one of its transactions is writing: the
            // copy then waits for the commit (or rollback). A page the connection changes after it was
            // copied is written into the copy at once by the engine, within the working thread's own step.
            // Once the work is over (the program ending) the copy goes on in large steps without a pause.
            while (true) {
                const bool hurried = told && told->m_hurry.load(std::memory_order_relaxed);
                if (!hurried)
                    waitForAPause(m_stopCopies);
                if (m_stopCopies) {
                    failure = QStringLiteral("база данных закрыта до конца копии");
                    stopped = true;
                    break;
                }
                rc = sqlite3_backup_step(backup, hurried ? kPagesAtATime * 256 : kPagesAtATime);
                if (told) {
                    const int pages = sqlite3_backup_pagecount(backup);
                    if (pages > 0)
                        told->m_permille.store(int(1000LL * (pages - sqlite3_backup_remaining(backup)) / pages), std::memory_order_relaxed);
                }
                if (rc == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED)
                    continue;
                break;
            }
            sqlite3_backup_finish(backup);
            if (failure.isEmpty() && (rc != SQLITE_DONE || g_mappedPageLost.load(std::memory_order_relaxed)))
                failure = backupFailure(copy, source);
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
    if (failure.isEmpty())
        failure = madeLasting(file);
    if (!failure.isEmpty())
        throw DbError(QStringLiteral("Не удалось скопировать базу данных в файл \"%1\": %2").arg(file, failure), {},
                      stopped ? SQLITE_ABORT : 0);
}

}  // namespace db
