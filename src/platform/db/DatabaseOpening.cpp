#include "platform/db/DatabaseCoreParts.h"
#include "platform/core/PartialFile.h"
#include "platform/core/StopPoint.h"

#include "platform/db/DbError.h"
#include "platform/db/ProcessConnections.h"
#include "platform/db/SchemaSql.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QThread>
#include <QUrl>

#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace db {

using namespace coreparts;

namespace coreparts {
QMutex g_openMutex;
std::map<std::pair<dev_t, ino_t>, OpenFile> g_openFiles;
std::map<sqlite3*, DatabaseCore*> g_cores;
}  // namespace coreparts

namespace {

DatabaseFileGoneHandler g_fileGoneHandler;
UnreadFileHandler g_unreadFileHandler;

QString lockedMessage(const QString& path)
{
    return QStringLiteral("Файл базы данных \"%1\" уже открыт другим пользователем или другой программой.")
        .arg(QFileInfo(path).fileName());
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Opening and closing

std::shared_ptr<DatabaseCore> DatabaseCore::openBeside(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isFile())
        throw DbError(QStringLiteral("Файл базы данных \"%1\" не найден.").arg(path));
    if (info.size() == 0)
        throw DatabaseDamagedError(QStringLiteral("Файл \"%1\" не является базой данных.").arg(path), {}, SQLITE_NOTADB);
    std::shared_ptr<DatabaseCore> core(new DatabaseCore);
    core->m_path = info.absoluteFilePath();
    core->m_exclusive = false;
    const QByteArray uri = QUrl::fromLocalFile(core->m_path).toEncoded() + "?immutable=1";
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(uri.constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_FULLMUTEX, nullptr) != SQLITE_OK) {
        const QString message = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory");
        sqlite3_close_v2(db);
        throw DbError(message);
    }
    core->m_db = db;
    {
        QMutexLocker lock(&g_openMutex);
        g_cores[db] = core.get();
    }
    try {
        sqlite3_extended_result_codes(db, 1);
        sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
        sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
        registerJetFunctions(db);
        // Read through the engine's own small cache: a count beside the work reads the tables once.
        core->exec(QStringLiteral("PRAGMA query_only=1; PRAGMA temp_store=MEMORY"));
        core->exec(QStringLiteral("SELECT count(*) FROM sqlite_master"));
        core->loadQueries();
    } catch (const DbError& e) {
        core->close();
        if ((e.code() & 0xff) == SQLITE_NOTADB || (e.code() & 0xff) == SQLITE_CORRUPT)
            throw DatabaseDamagedError(QStringLiteral("Файл \"%1\" не является базой данных.").arg(path), {}, e.code());
        throw;
    }
    return core;
}

void DatabaseCore::interrupt()
{
    if (m_db)
        sqlite3_interrupt(m_db);
}

std::shared_ptr<DatabaseCore> DatabaseCore::open(const QString& path, bool exclusive, bool create)
{
    QFileInfo info(path);
    if (create && info.exists())
        throw DbError(QStringLiteral("Файл \"%1\" уже существует.").arg(path));
    if (!create && !info.exists())
        throw DbError(QStringLiteral("Файл базы данных \"%1\" не найден.").arg(path));
    // The engine would take an empty file for a new database and write one into it.
    if (!create && info.isFile() && info.size() == 0)
        throw DatabaseDamagedError(QStringLiteral("Файл \"%1\" не является базой данных.").arg(path), {}, SQLITE_NOTADB);

    std::shared_ptr<DatabaseCore> core(new DatabaseCore);
    core->m_path = info.absoluteFilePath();
    QByteArray native = QFile::encodeName(core->m_path);

    if (create) {
        // The organisation's data are for its user only, from the first moment (the engine gives its
        // log and journal files the same permissions).
        int fd = ::open(native.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0)
            throw DbError(QStringLiteral("Не удалось создать файл \"%1\": %2").arg(path, QString::fromLocal8Bit(strerror(errno))));
        ::close(fd);
    }

    int fd = ::open(native.constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        const QString message =
            QStringLiteral("Не удалось открыть файл \"%1\": %2").arg(path, QString::fromLocal8Bit(strerror(error)));
        if (error == EACCES || error == EPERM || error == EROFS)
            throw DatabaseAccessError(message);
        throw DbError(message);
    }
    struct stat st {};
    ::fstat(fd, &st);
    auto key = std::make_pair(st.st_dev, st.st_ino);
    {
        QMutexLocker lock(&g_openMutex);
        OpenFile& of = g_openFiles[key];
        if (of.exclusive > 0 || (exclusive && of.shared > 0)) {
            if (of.exclusive == 0 && of.shared == 0)
                g_openFiles.erase(key);
            ::close(fd);
            throw DatabaseLockedError(lockedMessage(path));
        }
        if (::flock(fd, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0) {
            if (of.exclusive == 0 && of.shared == 0)
                g_openFiles.erase(key);
            ::close(fd);
            throw DatabaseLockedError(lockedMessage(path));
        }
        if (exclusive)
            ++of.exclusive;
        else
            ++of.shared;
    }
    core->m_lockFd = fd;
    core->m_exclusive = exclusive;
    core->m_fileKey = key;
    if (struct stat folder {}; ::stat(QFile::encodeName(info.absolutePath()).constData(), &folder) == 0)
        core->m_folderKey = std::make_pair(folder.st_dev, folder.st_ino);

    sqlite3* db = nullptr;
    // Locked by the engine at each call: a copy may be taken from the connection on another thread
    // while it is used (Database::copyAlongside).
    int rc = sqlite3_open_v2(native.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        QString message = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory");
        sqlite3_close_v2(db);
        core->close();
        throw DbError(message, {}, rc);
    }
    core->m_db = db;
    {
        QMutexLocker lock(&g_openMutex);
        g_cores[db] = core.get();
    }
    sqlite3_commit_hook(db, &DatabaseCore::commitHook, core.get());
    sqlite3_rollback_hook(db, &DatabaseCore::rollbackHook, core.get());
    try {
        sqlite3_extended_result_codes(db, 1);
        // The program makes no trigger but the kept figures' guard, which its own writes keep without one
        // (raiseStampIfDue): once the file is read, the connection runs none but another program's
        // (loadGuarded), and the start opens a file with such only once they are removed
        // (settleForeignSchemaObjects).
        // A name SQLite cannot find is an error, never taken as a text in double quotes (the
        // translator writes every name in double quotes and every text in single ones).
        sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
        sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
        sqlite3_busy_timeout(db, exclusive ? 0 : 2000);
        registerJetFunctions(db);
        // An exclusive connection keeps its changes in a write-ahead log, so a commit costs one append
        // instead of a flush of the whole file: a killed program loses nothing committed, a power cut
        // at most the last commits, never the file's consistency. Under the exclusive lock the log's
        // index lives in memory (no shared-memory file). The file keeps the log mode from one opening
        // to the next, so opening costs no rewrite of its header; closing folds the log back into the
        // file and removes it.
        // A file opened to be checked keeps its journal mode until it is accepted: one that is refused
        // (another program's database) is left as it was.
        const CheckedOpening::Decide* checking = create ? nullptr : currentCheck();
        if (exclusive && !checking)
            core->exec(QStringLiteral("PRAGMA locking_mode=EXCLUSIVE; PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL"));
        else if (exclusive)
            core->exec(QStringLiteral("PRAGMA locking_mode=EXCLUSIVE"));
        // The file is read through a memory map of twice its size (64 MB at least, 1 GB at most): a page
        // is read where the system already holds it, with no copy into memory of the connection's own.
        // Copying the first read of every page into fresh memory cost a cold query half as much again
        // as the engine's default small cache, which copies into the same few pages over and over. The
        // engine maps only what the file holds and widens the map as the file grows. The page cache
        // holds the pages read from the log and those being changed, up to the whole file (256 MB at
        // most), so that a grown store is never read page by page (the engine's default cache is
        // 2 MB). Decided here once, for every connection; the cache grows only as pages come into it.
        // A file another program cuts short under the map is told as a damaged file, never a crash
        // (guardMappedReads).
        guardMappedReads();
        g_mappedPageLost.store(false, std::memory_order_relaxed);
        {
            const auto [cacheKiB, mapBytes] = cacheSizingFor(st.st_size);
            core->exec(QStringLiteral("PRAGMA cache_size=-%1; PRAGMA mmap_size=%2; PRAGMA temp_store=MEMORY").arg(cacheKiB).arg(mapBytes));
        }
        // Reading the schema fails here when the file is not a database; under exclusive locking it
        // also takes the file's lock at once.
        core->exec(QStringLiteral("BEGIN IMMEDIATE; COMMIT"));
        core->exec(QStringLiteral("SELECT count(*) FROM sqlite_master"));
        if (checking)
            core->settleForeignSchemaObjects(*checking);
        core->loadQueries();
        core->loadGuarded();
    } catch (const ForeignSchemaError&) {
        core->close();
        throw;
    } catch (const DbError& e) {
        core->close();
        if ((e.code() & 0xff) == SQLITE_BUSY || (e.code() & 0xff) == SQLITE_LOCKED)
            throw DatabaseLockedError(lockedMessage(path), {}, e.code());
        if ((e.code() & 0xff) == SQLITE_NOTADB || (e.code() & 0xff) == SQLITE_CORRUPT)
            throw DatabaseDamagedError(QStringLiteral("Файл \"%1\" не является базой данных.").arg(path), {}, e.code());
        if ((e.code() & 0xff) == SQLITE_READONLY || (e.code() & 0xff) == SQLITE_PERM)
            throw DatabaseAccessError(QStringLiteral("Файл \"%1\" доступен только для чтения.").arg(path), {}, e.code());
        throw;
    }
    return core;
}

DatabaseCore::~DatabaseCore()
{
    close();
}

void DatabaseCore::close()
{
    // A copy taken alongside on another thread lets go of the connection first.
    {
        std::lock_guard<std::mutex> lock(m_copiesMutex);
        m_stopCopies = true;
    }
    while (m_copiesUnderWay.load() > 0)
        QThread::msleep(1);
    if (m_db) {
        for (auto it = m_statements.begin(); it != m_statements.end(); ++it) {
            sqlite3_finalize((*it)->stmt);
            (*it)->stmt = nullptr;
        }
        m_statements.clear();
        if (m_transLevel > 0)
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        m_transLevel = 0;
        m_catalogAtLevel.clear();
        // Closing the last connection checkpoints the log into the file and removes it, so the file left
        // on disk is a single SQLite file. When that fails (a full disk) the next open replays the log.
        sqlite3_close_v2(m_db);
        {
            QMutexLocker lock(&g_openMutex);
            g_cores.erase(m_db);
        }
        m_db = nullptr;
    }
    m_translations.clear();
    m_tableDefs.clear();
    m_tableLayouts.clear();
    m_tablesLoaded = false;
    if (m_lockFd >= 0) {
        QMutexLocker lock(&g_openMutex);
        auto it = g_openFiles.find(m_fileKey);
        if (it != g_openFiles.end()) {
            if (m_exclusive)
                --it->second.exclusive;
            else
                --it->second.shared;
            if (it->second.exclusive <= 0 && it->second.shared <= 0)
                g_openFiles.erase(it);
        }
        ::flock(m_lockFd, LOCK_UN);
        ::close(m_lockFd);
        m_lockFd = -1;
    }
}

namespace {
thread_local const CheckedOpening::Decide* t_check = nullptr;
}

const CheckedOpening::Decide* DatabaseCore::currentCheck()
{
    return t_check;
}

CheckedOpening::CheckedOpening(Decide decide) : m_decide(std::move(decide)), m_outer(t_check)
{
    t_check = &m_decide;
}

CheckedOpening::~CheckedOpening()
{
    t_check = m_outer;
}

void setDatabaseFileGoneHandler(DatabaseFileGoneHandler handler)
{
    QMutexLocker lock(&g_openMutex);
    g_fileGoneHandler = std::move(handler);
}

void setUnreadFileHandler(UnreadFileHandler handler)
{
    QMutexLocker lock(&g_openMutex);
    g_unreadFileHandler = std::move(handler);
}

namespace coreparts {

void noteUnreadFile(sqlite3* db, int code)
{
    const int primary = code & 0xff;
    if (primary != SQLITE_CORRUPT && primary != SQLITE_NOTADB && code != SQLITE_IOERR_SHORT_READ && code != SQLITE_IOERR_READ)
        return;
    UnreadFileHandler handler;
    QString path;
    {
        QMutexLocker lock(&g_openMutex);
        const auto it = g_cores.find(db);
        if (!g_unreadFileHandler || it == g_cores.end() || !it->second || !it->second->firstUnreadRead())
            return;
        handler = g_unreadFileHandler;
        path = it->second->path();
    }
    handler(path);
}

}  // namespace coreparts

bool DatabaseCore::fileStillThere() const
{
    struct stat st {};
    return ::stat(QFile::encodeName(m_path).constData(), &st) == 0 && st.st_dev == m_fileKey.first && st.st_ino == m_fileKey.second;
}

int DatabaseCore::commitHook(void* core)
{
    // Non-zero turns the commit into a rollback: nothing goes into a file that only this program still sees.
    auto* self = static_cast<DatabaseCore*>(core);
    self->m_unstampedRefused = false;
    if (!self->fileStillThere())
        return 1;
    // A write of a guarded table whose stamp was not raised would leave figures counted before it
    // standing: it is not stored.
    if (self->m_guardedWritten && !self->m_stampCurrent) {
        self->m_unstampedRefused = true;
        return 1;
    }
    self->m_guardedWritten = false;
    self->m_stampCurrent = false;
    self->m_logPending = true;
    fileWrites.fetch_add(1, std::memory_order_relaxed);
    // (told only: nothing may use the connection while it commits)
    if (self->m_commitNotice)
        self->m_commitNotice();
    return 0;
}

void DatabaseCore::rollbackHook(void* core)
{
    auto* self = static_cast<DatabaseCore*>(core);
    self->m_guardedWritten = false;
    self->m_stampCurrent = false;
}

bool DatabaseCore::foldLog()
{
    if (!m_db || m_transLevel > 0 || !sqlite3_get_autocommit(m_db))
        return false;
    if (!m_logPending)
        return true;
    int logFrames = 0;
    int folded = 0;
    if (sqlite3_wal_checkpoint_v2(m_db, nullptr, SQLITE_CHECKPOINT_PASSIVE, &logFrames, &folded) != SQLITE_OK)
        return false;
    // (-1 for both: the file keeps no log)
    fileWrites.fetch_add(1, std::memory_order_relaxed);
    if (logFrames > folded)
        return false;
    m_logPending = false;
    return true;
}

void DatabaseCore::fileGone(const QString& statement)
{
    if (m_unstampedRefused) {
        m_unstampedRefused = false;
        throw DbError(QStringLiteral("Изменения не записаны: запись в таблицы складского учета не отмечена для сохраненных остатков."),
                      statement, SQLITE_CONSTRAINT_COMMITHOOK);
    }
    DatabaseFileGoneHandler handler;
    {
        QMutexLocker lock(&g_openMutex);
        handler = g_fileGoneHandler;
    }
    if (handler && !m_fileGoneTold) {
        m_fileGoneTold = true;
        handler(m_path, [this](const QString& target) { backupTo(target); });
    }
    throw DatabaseFileGoneError(QStringLiteral("Файл базы данных \"%1\" больше не находится на своём месте: %2. Изменения не записаны.")
                                    .arg(QDir::toNativeSeparators(m_path), whereDatabaseFileWent(m_path)),
                                statement, SQLITE_CONSTRAINT_COMMITHOOK);
}

bool isFileFailure(const std::exception& error)
{
    const auto* failure = dynamic_cast<const DbError*>(&error);
    if (!failure)
        return false;
    if (dynamic_cast<const DatabaseFileGoneError*>(failure))
        return true;
    switch (failure->code() & 0xff) {
    case SQLITE_FULL:
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_IOERR:
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
    case SQLITE_CANTOPEN:
        return true;
    default:
        return false;
    }
}

std::pair<unsigned long, unsigned long> DatabaseCore::folderAtOpening(const QString& path)
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
    QMutexLocker lock(&g_openMutex);
    for (const auto& [handle, core] : g_cores)
        if (core && core->m_path == absolute && core->m_folderKey.second != 0)
            return core->m_folderKey;
    return {0, 0};
}

QString whereDatabaseFileWent(const QString& path)
{
    const QFileInfo file(path);
    // A folder of the same name made since (by this program's log, say) is not the one the file was in.
    const auto opened = DatabaseCore::folderAtOpening(path);
    struct stat folder {};
    const bool folderThere = ::stat(QFile::encodeName(file.absolutePath()).constData(), &folder) == 0 && S_ISDIR(folder.st_mode);
    if (!folderThere || (opened.second != 0 && std::pair<unsigned long, unsigned long>(folder.st_dev, folder.st_ino) != opened))
        return QStringLiteral("папка с ним удалена, переименована или отключена");
    if (file.exists())
        return QStringLiteral("под его именем теперь другой файл");
    return QStringLiteral("файл удалён или переименован");
}

bool removeUnusedDatabaseFile(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 && errno != ENOENT)
        return false;
    if (fd >= 0) {
        struct stat st {};
        ::fstat(fd, &st);
        bool open = false;
        {
            QMutexLocker lock(&g_openMutex);
            open = g_openFiles.count(std::make_pair(st.st_dev, st.st_ino)) > 0;
        }
        // Every connection of the layer holds a lock on its file, in whatever process it runs.
        if (open || ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd);
            return false;
        }
    }
    bool removed = true;
    for (const char* suffix : {"-journal", "-wal", "-shm", ""}) {
        const QByteArray file = native + suffix;
        if (::unlink(file.constData()) != 0 && errno != ENOENT)
            removed = false;
    }
    if (fd >= 0)
        ::close(fd);
    return removed;
}

void DatabaseCore::backupTo(const QString& target)
{
    // The copy takes the target's name only when it is whole.
    PartialFile partial(target);
    if (!partial.isOpen())
        throw DbError(QStringLiteral("Не удалось скопировать базу данных в файл \"%1\": %2").arg(target, partial.error()));
    backupInto(partial.path(), false, target);
    StopPoint("copy-written");
    if (!partial.commit())
        throw DbError(QStringLiteral("Не удалось скопировать базу данных в файл \"%1\": %2").arg(target, partial.error()));
}

namespace {

// Stops a check when its time is up.
int pastDeadline(void* deadline)
{
    return static_cast<QDeadlineTimer*>(deadline)->hasExpired() ? 1 : 0;
}

// True when the engine's quick check of one table (with its indexes) finds nothing.
bool tableSound(sqlite3* db, const QString& table)
{
    sqlite3_stmt* st = nullptr;
    const QByteArray sql = "PRAGMA quick_check(\"" + QString(table).replace(QLatin1Char('"'), QStringLiteral("\"\"")).toUtf8() + "\")";
    int rc = sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr);
    bool sound = rc == SQLITE_OK;
    while (sound && (rc = sqlite3_step(st)) == SQLITE_ROW)
        sound = QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))) == "ok";
    sound = sound && rc == SQLITE_DONE;
    sqlite3_finalize(st);
    return sound;
}

// The tables whose pages or indexes the check found damaged, and the indexes its findings name, in
// the user's words; the file's own pages when no table is.
QStringList damagedObjects(sqlite3* db, const QStringList& problems)
{
    if (problems.isEmpty())
        return {};
    QStringList tables;
    QMap<QString, QString> indexes;   // index -> its table
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT type, name, tbl_name FROM sqlite_master WHERE type IN ('table', 'index')", -1, &st, nullptr)
        == SQLITE_OK) {
        while (sqlite3_step(st) == SQLITE_ROW) {
            const QString type = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
            const QString name = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
            if (type == QLatin1String("table"))
                tables << name;
            else
                indexes.insert(name, QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 2))));
        }
    }
    sqlite3_finalize(st);
    QStringList found;
    for (const QString& table : std::as_const(tables))
        if (!tableSound(db, table))
            found << QStringLiteral("таблица %1").arg(table);
    static const QRegularExpression index(QStringLiteral("index (\\S+)"));
    for (const QString& problem : problems)
        if (const auto m = index.match(problem); m.hasMatch() && indexes.contains(m.captured(1))) {
            const QString shown = QStringLiteral("индекс %1 таблицы %2").arg(m.captured(1), indexes.value(m.captured(1)));
            if (!found.contains(shown))
                found << shown;
        }
    if (found.isEmpty())
        found << QStringLiteral("служебные страницы файла");
    return found;
}

// Stops a check when it is asked to.
int stopAsked(void* stop)
{
    return static_cast<const std::atomic<bool>*>(stop)->load(std::memory_order_relaxed) ? 1 : 0;
}

// The engine's quick check on a connection, stopped when `deadline` has passed, or when `stop` is set.
QuickCheckResult quickCheckOn(sqlite3* db, const QDeadlineTimer& deadline, const std::atomic<bool>* stop = nullptr)
{
    QuickCheckResult result;
    QDeadlineTimer limit = deadline;
    if (stop)
        sqlite3_progress_handler(db, 2000, &stopAsked, const_cast<std::atomic<bool>*>(stop));
    else
        sqlite3_progress_handler(db, 2000, &pastDeadline, &limit);
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db, "PRAGMA quick_check(50)", -1, &st, nullptr);
    if (rc == SQLITE_OK) {
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            const QString line = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
            if (line != QLatin1String("ok"))
                result.problems << line;
        }
    }
    if (rc == SQLITE_INTERRUPT) {
        result.finished = false;
    } else if (rc != SQLITE_DONE) {
        result.problems << engineMessage(db, failureCode(db));
    }
    sqlite3_finalize(st);
    sqlite3_progress_handler(db, 0, nullptr, nullptr);
    result.damaged = damagedObjects(db, result.problems);
    return result;
}

}  // namespace

namespace {

// A check of the file at `path` that could not run: a file that is no database (or is cut short, which
// reads short) is told as damaged, anything else as the engine's error.
[[noreturn]] void throwCheckFailure(const QString& path, int failure, const QString& message)
{
    if ((failure & 0xff) == SQLITE_NOTADB || (failure & 0xff) == SQLITE_CORRUPT || failure == SQLITE_IOERR_SHORT_READ)
        throw DatabaseDamagedError(QStringLiteral("Файл \"%1\" не является базой данных.").arg(path), {}, failure);
    throw DbError(message, {}, failure);
}

}  // namespace

QuickCheckResult quickCheckFile(const QString& path, int milliseconds)
{
    const QByteArray native = QFile::encodeName(QFileInfo(path).absoluteFilePath());
    // An empty file would be taken for an empty database.
    if (QFileInfo(path).isFile() && QFileInfo(path).size() == 0)
        throw DatabaseDamagedError(QStringLiteral("Файл \"%1\" не является базой данных.").arg(path), {}, SQLITE_NOTADB);
    const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw DbError(QStringLiteral("Не удалось открыть файл \"%1\": %2").arg(path, QString::fromLocal8Bit(strerror(errno))));
    // Another connection of the layer holds its lock: the file is in use and not checked.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        throw DatabaseLockedError(lockedMessage(path));
    }
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(native.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    QuickCheckResult result;
    int failure = SQLITE_OK;
    if (rc == SQLITE_OK) {
        // Reading only, with the log's index in memory: the check changes nothing of the file, and the
        // empty log the engine opens beside a file in log mode goes when it closes.
        sqlite3_extended_result_codes(db, 1);
        sqlite3_exec(db, "PRAGMA locking_mode=EXCLUSIVE", nullptr, nullptr, nullptr);
        sqlite3_exec(db, "PRAGMA query_only=1", nullptr, nullptr, nullptr);
        rc = sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
        if (rc == SQLITE_OK)
            result = quickCheckOn(db, milliseconds > 0 ? QDeadlineTimer(milliseconds) : QDeadlineTimer(QDeadlineTimer::Forever));
        else
            failure = sqlite3_extended_errcode(db);
    } else {
        failure = rc;
    }
    const QString message = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString();
    sqlite3_close_v2(db);
    ::flock(fd, LOCK_UN);
    ::close(fd);
    if (failure != SQLITE_OK)
        throwCheckFailure(path, failure, message);
    return result;
}

QuickCheckResult quickCheckFileInUse(const QString& path, const std::atomic<bool>& stop)
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
    if (QFileInfo(absolute).isFile() && QFileInfo(absolute).size() == 0)
        throw DatabaseDamagedError(QStringLiteral("Файл \"%1\" не является базой данных.").arg(path), {}, SQLITE_NOTADB);
    // Read as it lies, without the engine's locks (the working connection holds the file) and without
    // the log (folded into the file after every user action), through the engine's own small cache.
    const QByteArray uri = QUrl::fromLocalFile(absolute).toEncoded() + "?immutable=1";
    QuickCheckResult result;
    result.finished = false;
    for (int attempt = 0; attempt < 3 && !stop.load(); ++attempt) {
        const unsigned writesBefore = DatabaseCore::fileWrites.load();
        sqlite3* db = nullptr;
        int rc = sqlite3_open_v2(uri.constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX, nullptr);
        int failure = SQLITE_OK;
        QuickCheckResult run;
        if (rc == SQLITE_OK) {
            sqlite3_extended_result_codes(db, 1);
            rc = sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
            if (rc == SQLITE_OK)
                run = quickCheckOn(db, QDeadlineTimer(QDeadlineTimer::Forever), &stop);
            else
                failure = sqlite3_extended_errcode(db);
        } else {
            failure = rc;
        }
        const QString message = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString();
        sqlite3_close_v2(db);
        const bool quiet = DatabaseCore::fileWrites.load() == writesBefore;
        if (failure != SQLITE_OK) {
            if (!quiet)
                continue;
            throwCheckFailure(path, failure, message);
        }
        if (!run.finished)
            return run;
        if (run.sound() || quiet)
            return run;
    }
    return result;
}

int storedActionStep(const QString& path, const QString& token)
{
    const QByteArray native = QFile::encodeName(QFileInfo(path).absoluteFilePath());
    if (!QFileInfo(path).isFile() || QFileInfo(path).size() == 0)
        return 0;
    const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return 0;
    }
    const QByteArray log = native + "-wal";
    const bool logBefore = ::access(log.constData(), F_OK) == 0;
    int step = 0;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(native.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) == SQLITE_OK) {
        // Reading only, with the log's index in memory and the log left as it is when it closes: what a
        // killed program committed to its log is read, and the start that opens the file folds it in.
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        sqlite3_exec(db, "PRAGMA locking_mode=EXCLUSIVE", nullptr, nullptr, nullptr);
        sqlite3_exec(db, "PRAGMA query_only=1", nullptr, nullptr, nullptr);
        sqlite3_stmt* st = nullptr;
        const QByteArray sql = QStringLiteral("SELECT step FROM %1 WHERE token = ?1").arg(QLatin1String(DatabaseCore::kActionTable)).toUtf8();
        if (sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) == SQLITE_OK) {
            const QByteArray key = token.toUtf8();
            sqlite3_bind_text(st, 1, key.constData(), int(key.size()), SQLITE_TRANSIENT);
            if (sqlite3_step(st) == SQLITE_ROW)
                step = sqlite3_column_int(st, 0);
        }
        sqlite3_finalize(st);
    }
    sqlite3_close_v2(db);
    // (the empty log the engine opened beside a file in log mode goes)
    struct stat st {};
    if (!logBefore && ::stat(log.constData(), &st) == 0 && st.st_size == 0)
        ::unlink(log.constData());
    ::flock(fd, LOCK_UN);
    ::close(fd);
    return step;
}

QuickCheckResult DatabaseCore::quickCheck(int milliseconds)
{
    return quickCheckOn(handle(), milliseconds > 0 ? QDeadlineTimer(milliseconds) : QDeadlineTimer(QDeadlineTimer::Forever));
}

QuickCheckResult DatabaseCore::backupInto(const QString& file, bool check, const QString& shownAs)
{
    sqlite3* source = handle();
    // (a commit refused for a vanished file leaves no transaction open in the engine)
    if (m_transLevel > 0 && !sqlite3_get_autocommit(source))
        throw DbError(QStringLiteral("Копию базы данных нельзя сделать во время незавершённой транзакции."));
    sqlite3* copy = nullptr;
    int rc = sqlite3_open_v2(QFile::encodeName(file).constData(), &copy, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    QString failure;
    QuickCheckResult checked;
    if (rc == SQLITE_OK) {
        // The copy is of no use until it is whole: it keeps no journal while it is written.
        sqlite3_exec(copy, "PRAGMA journal_mode=OFF", nullptr, nullptr, nullptr);
        sqlite3_backup* backup = sqlite3_backup_init(copy, "main", source, "main");
        if (backup) {
            bool midway = false;
            while ((rc = sqlite3_backup_step(backup, 256)) == SQLITE_OK) {
                if (!midway && sqlite3_backup_remaining(backup) * 2 <= sqlite3_backup_pagecount(backup)) {
                    midway = true;
                    StopPoint("copy-midway");
                }
            }
            sqlite3_backup_finish(backup);
            // (a page gone from under the map reads as zeros: the copy would hold them as the file's)
            if (rc != SQLITE_DONE || g_mappedPageLost.load(std::memory_order_relaxed))
                failure = backupFailure(copy, source);
        } else {
            failure = engineMessage(copy, failureCode(copy));
        }
        // the copy is a plain single file, whatever journal the open database keeps
        if (failure.isEmpty() && sqlite3_exec(copy, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr) != SQLITE_OK)
            failure = engineMessage(copy, failureCode(copy));
        if (failure.isEmpty() && check)
            checked = quickCheckOn(copy, QDeadlineTimer(QDeadlineTimer::Forever));
    } else {
        failure = QStringLiteral("файл не создаётся: папка недоступна для записи или её нет");
    }
    sqlite3_close_v2(copy);
    if (!failure.isEmpty())
        throw DbError(QStringLiteral("Не удалось скопировать базу данных в файл \"%1\": %2")
                          .arg(QDir::toNativeSeparators(shownAs.isEmpty() ? file : shownAs), failure));
    return checked;
}

qint64 DatabaseCore::storedSize() const
{
    return QFileInfo(m_path).size() + QFileInfo(m_path + QStringLiteral("-wal")).size();
}

qint64 DatabaseCore::compact(qint64* sizeBefore)
{
    if (m_transLevel > 0)
        throw DbError(QStringLiteral("Базу данных нельзя сжать во время незавершённой транзакции."));
    if (sizeBefore)
        *sizeBefore = storedSize();
    exec(QStringLiteral("VACUUM"));
    // the rebuilt pages go from the log into the file, which then has its new size
    exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    return storedSize();
}

QStringList DatabaseCore::integrityProblems()
{
    QStringList problems;
    Statement st = prepare(QStringLiteral("PRAGMA integrity_check(100)"));
    while (st.step()) {
        const QString line = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 0)));
        if (line != QLatin1String("ok"))
            problems << line;
    }
    return problems;
}

void DatabaseCore::settleForeignSchemaObjects(const CheckedOpening::Decide& decide)
{
    std::vector<std::pair<QString, QString>> objects;
    QStringList named;
    {
        // The guard of the figures kept for the next start is the program's own, whatever another program
        // left of the rest (an earlier version's guard is mended once the file is opened: mendKeptGuard).
        Statement st = prepare(QStringLiteral("SELECT type, name, tbl_name, sql FROM sqlite_master WHERE type IN ('trigger', 'view') "
                                              "ORDER BY type, name"));
        while (st.step()) {
            if (columnText(st.get(), 0) == QLatin1String("trigger")
                && isKeptFiguresTrigger(columnText(st.get(), 1), columnText(st.get(), 2), columnText(st.get(), 3)))
                continue;
            objects.emplace_back(columnText(st.get(), 0), columnText(st.get(), 1));
            named << (objects.back().first == QLatin1String("trigger") ? QStringLiteral("триггер «")
                                                                       : QStringLiteral("представление «"))
                         + objects.back().second + QStringLiteral("»");
        }
    }
    if (objects.empty())
        return;
    if (!decide(m_path, named))
        throw ForeignSchemaError(QStringLiteral("В файле \"%1\" есть объекты, которых программа не создает: %2.")
                                     .arg(m_path, named.join(QStringLiteral(", "))));
    atomically([&] {
        for (const auto& [type, name] : objects) {
            QString quoted = name;
            quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
            exec((type == QLatin1String("trigger") ? QStringLiteral("DROP TRIGGER \"") : QStringLiteral("DROP VIEW \"")) + quoted
                 + QLatin1Char('"'));
        }
    });
    schemaChanged();
}

sqlite3* DatabaseCore::handle() const
{
    if (!m_db)
        throw DbError(QStringLiteral("База данных закрыта."));
    return m_db;
}

std::pair<long long, long long> cacheSizingFor(long long fileBytes)
{
    fileBytes = std::max<long long>(fileBytes, 0);
    return {std::clamp<long long>((fileBytes + fileBytes / 4) / 1024 + 8192, 8192, 262144),
            std::clamp<long long>(2 * fileBytes, 64LL << 20, 1LL << 30)};
}

std::pair<long long, long long> DatabaseCore::cacheSizing()
{
    Statement cache = prepare(QStringLiteral("PRAGMA cache_size"));
    const long long pages = cache.step() ? sqlite3_column_int64(cache.get(), 0) : 0;
    Statement map = prepare(QStringLiteral("PRAGMA mmap_size"));
    const long long bytes = map.step() ? sqlite3_column_int64(map.get(), 0) : 0;
    if (pages < 0)   // in KiB
        return {-pages, bytes};
    Statement page = prepare(QStringLiteral("PRAGMA page_size"));
    return {page.step() ? pages * sqlite3_column_int64(page.get(), 0) / 1024 : 0, bytes};
}

}  // namespace db
