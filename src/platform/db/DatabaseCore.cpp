#include "platform/db/DatabaseCore.h"
#include "platform/db/Database.h"
#include "platform/core/PartialFile.h"
#include "platform/core/StopPoint.h"

#include "platform/db/DatabaseFile.h"
#include "platform/db/DbError.h"
#include "platform/db/DdlStatement.h"
#include "platform/db/JetSqlParser.h"
#include "platform/db/JetValue.h"
#include "platform/db/SchemaSql.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QMap>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QRegularExpression>
#include <QSet>

#include <fcntl.h>
// The library this program is built against keeps the hook that shows each row before it changes.
#define SQLITE_ENABLE_PREUPDATE_HOOK 1
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <map>

namespace db {

const char* const DatabaseCore::kQueryTable = "korvel_querydefs";
static const QString kRebuildTable = QStringLiteral("korvel_rebuild");

QString foldName(const QString& name)
{
    return name.toCaseFolded();
}

namespace {

// a text column of the current row of a statement
QString columnText(sqlite3_stmt* st, int column)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, column)));
}

// Files open in this process: the lock on a file is per process, so a second opener here is refused
// from this list (and another process by the lock on the file itself).
struct OpenFile {
    int exclusive = 0;
    int shared = 0;
};
QMutex g_openMutex;
std::map<std::pair<dev_t, ino_t>, OpenFile> g_openFiles;
// The layer's connection behind each engine handle, for the failures the engine reports by handle.
std::map<sqlite3*, DatabaseCore*> g_cores;
DatabaseFileGoneHandler g_fileGoneHandler;

// A failure of the engine as the layer reports it: a locked file apart, and a value a statement could
// not store into a field (a text too long for its Text(n) column, a text that is no number, a number
// out of the field's range, refused by jet_fit, jet_store or jet_tobool) as a ConversionError naming
// the field, as a recordset assignment reports it.
[[noreturn]] void throwEngineError(const QString& message, const QString& statement, int code)
{
    if ((code & 0xff) == SQLITE_BUSY || (code & 0xff) == SQLITE_LOCKED)
        throw DatabaseLockedError(message, statement, code);
    static const QString kValue = QStringLiteral("Значение \"");
    static const QString kField = QStringLiteral("\" нельзя записать в поле \"");
    static const QString kReason = QStringLiteral("\": ");
    if ((code & 0xff) == SQLITE_ERROR && message.startsWith(kValue)) {
        const qsizetype start = message.lastIndexOf(kField);
        const qsizetype end = start > 0 ? message.indexOf(kReason, start + kField.size()) : -1;
        if (end > 0)
            throw ConversionError(message.mid(start + kField.size(), end - start - kField.size()), message, statement);
    }
    throw DbError(message, statement, code);
}

// The engine's message, preceded by a Russian explanation for the failures a user can meet.
QString engineMessage(sqlite3* db, int code)
{
    QString engine = QString::fromUtf8(sqlite3_errmsg(db));
    QString explained;
    switch (code) {
    case SQLITE_CONSTRAINT_UNIQUE:
    case SQLITE_CONSTRAINT_PRIMARYKEY:
    case SQLITE_CONSTRAINT_ROWID:
        explained = QStringLiteral("Изменения не внесены: они дают повторяющиеся значения в индексе или ключе таблицы");
        break;
    case SQLITE_CONSTRAINT_NOTNULL:
        explained = QStringLiteral("Изменения не внесены: обязательное поле не заполнено");
        break;
    default:
        switch (code & 0xff) {
        case SQLITE_FULL: explained = QStringLiteral("Недостаточно места на диске"); break;
        case SQLITE_READONLY: explained = QStringLiteral("Файл базы данных доступен только для чтения"); break;
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB: explained = QStringLiteral("Файл базы данных повреждён"); break;
        case SQLITE_IOERR: explained = QStringLiteral("Ошибка чтения или записи файла базы данных"); break;
        case SQLITE_BUSY:
        case SQLITE_LOCKED: explained = QStringLiteral("База данных занята другим пользователем или программой"); break;
        default:
            // the engine's own limits on nesting, met below the translator's
            // (the engine's English words add nothing the user can act on)
            if (engine.contains(QLatin1String("parser stack overflow")) || engine.contains(QLatin1String("tree is too large"))
                || engine.contains(QLatin1String("too many terms")))
                return JetSqlParser::kTooComplex;
            break;
        }
    }
    return explained.isEmpty() ? engine : explained + QStringLiteral(" (") + engine + QLatin1Char(')');
}

QString lockedMessage(const QString& path)
{
    return QStringLiteral("Файл базы данных \"%1\" уже открыт другим пользователем или другой программой.")
        .arg(QFileInfo(path).fileName());
}

}  // namespace

// A failure of the engine on the connection `db`: a write refused at its commit because the file is
// gone is reported as such, the rest as throwEngineError reports them.
[[noreturn]] void throwFailure(sqlite3* db, const QString& message, const QString& statement, int code)
{
    if (code == SQLITE_CONSTRAINT_COMMITHOOK) {
        DatabaseCore* core = nullptr;
        {
            QMutexLocker lock(&g_openMutex);
            const auto it = g_cores.find(db);
            core = it == g_cores.end() ? nullptr : it->second;
        }
        if (core)
            core->fileGone(statement);
    }
    throwEngineError(message, statement, code);
}

// ---------------------------------------------------------------------------------------------
// Statement

DatabaseCore::Statement::Statement(DatabaseCore* core, sqlite3_stmt* stmt, std::shared_ptr<CachedStatement> cached,
                                   QString statementText)
    : m_core(core), m_stmt(stmt), m_cached(std::move(cached)), m_text(std::move(statementText))
{
}

DatabaseCore::Statement::Statement(Statement&& other) noexcept
    : m_core(other.m_core), m_stmt(other.m_stmt), m_cached(std::move(other.m_cached)), m_text(std::move(other.m_text))
{
    other.m_stmt = nullptr;
}

DatabaseCore::Statement& DatabaseCore::Statement::operator=(Statement&& other) noexcept
{
    if (this != &other) {
        release();
        m_core = other.m_core;
        m_stmt = other.m_stmt;
        m_cached = std::move(other.m_cached);
        m_text = std::move(other.m_text);
        other.m_stmt = nullptr;
    }
    return *this;
}

DatabaseCore::Statement::~Statement()
{
    release();
}

void DatabaseCore::Statement::release()
{
    if (m_stmt && m_core)
        m_core->releaseStatement(m_stmt, m_cached.get());
    m_stmt = nullptr;
    m_cached.reset();
}

bool DatabaseCore::Statement::step()
{
    return stepStatement(m_stmt, m_text);
}

bool DatabaseCore::stepStatement(sqlite3_stmt* stmt, const QString& shown)
{
    int rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    sqlite3* db = sqlite3_db_handle(stmt);
    int code = sqlite3_extended_errcode(db);
    QString message = engineMessage(db, code);
    sqlite3_reset(stmt);
    throwFailure(db, message, shown, code);
}

void DatabaseCore::Statement::bind(int index, const QVariant& value)
{
    bindValue(m_stmt, index, value);
}

void DatabaseCore::bindValue(sqlite3_stmt* m_stmt, int index, const QVariant& value)
{
    const int type = value.typeId();
    if (type == QMetaType::UnknownType || (type != QMetaType::Int && type != QMetaType::Double && value.isNull())) {
        sqlite3_bind_null(m_stmt, index);
        return;
    }
    const void* data = value.constData();
    switch (type) {
    case QMetaType::Int:
        sqlite3_bind_int(m_stmt, index, *static_cast<const int*>(data));
        break;
    case QMetaType::LongLong:
        sqlite3_bind_int64(m_stmt, index, *static_cast<const qlonglong*>(data));
        break;
    case QMetaType::Double:
        sqlite3_bind_double(m_stmt, index, *static_cast<const double*>(data));
        break;
    case QMetaType::QString: {
        const QString& text = *static_cast<const QString*>(data);
        QByteArray u = text.toUtf8();
        sqlite3_bind_text64(m_stmt, index, u.constData(), sqlite3_uint64(u.size()), SQLITE_TRANSIENT, SQLITE_UTF8);
        break;
    }
    case QMetaType::Bool:
        sqlite3_bind_int(m_stmt, index, value.toBool() ? -1 : 0);
        break;
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        sqlite3_bind_int(m_stmt, index, value.toInt());
        break;
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
        sqlite3_bind_int64(m_stmt, index, value.toLongLong());
        break;
    case QMetaType::Float:
        sqlite3_bind_double(m_stmt, index, value.toDouble());
        break;
    case QMetaType::QDateTime: {
        const QDateTime& dt = *static_cast<const QDateTime*>(data);
        if (dt.isValid())
            sqlite3_bind_double(m_stmt, index, JetValue::toJetDate(dt));
        else
            sqlite3_bind_null(m_stmt, index);
        break;
    }
    case QMetaType::QDate:
    case QMetaType::QTime: {
        auto d = JetValue::toDateNumber(value);
        if (d)
            sqlite3_bind_double(m_stmt, index, *d);
        else
            sqlite3_bind_null(m_stmt, index);
        break;
    }
    case QMetaType::QByteArray: {
        QByteArray b = value.toByteArray();
        sqlite3_bind_blob64(m_stmt, index, b.constData(), sqlite3_uint64(b.size()), SQLITE_TRANSIENT);
        break;
    }
    default: {
        QByteArray u = value.toString().toUtf8();
        sqlite3_bind_text64(m_stmt, index, u.constData(), sqlite3_uint64(u.size()), SQLITE_TRANSIENT, SQLITE_UTF8);
        break;
    }
    }
}

void DatabaseCore::releaseStatement(sqlite3_stmt* stmt, CachedStatement* cached)
{
    if (!cached || cached->stmt != stmt) {
        sqlite3_finalize(stmt);
        return;
    }
    sqlite3_reset(stmt);   // every user binds all of its parameters, so old bindings need no clearing
    cached->inUse = false;
}

// ---------------------------------------------------------------------------------------------
// Opening and closing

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

    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(native.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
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
    try {
        sqlite3_extended_result_codes(db, 1);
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
        // The page cache holds the whole file up to 256 MB, so that a grown store is read from memory
        // instead of page by page (SQLite's default cache is 2 MB); a file of 64 MB and more is also
        // read through a memory map of twice its size, up to 1 GB (a smaller one fits the cache, and a
        // map of a growing small file would only be made anew as it grows). Decided here once, for
        // every connection; the cache grows only as pages are read, so a small file costs no more
        // memory than before.
        {
            const long long fileBytes = std::max<long long>(st.st_size, 0);
            const long long cacheKiB = std::clamp<long long>((fileBytes + fileBytes / 4) / 1024 + 8192, 8192, 262144);
            const long long mapBytes = fileBytes >= (64LL << 20) ? std::min<long long>(2 * fileBytes, 1LL << 30) : 0;
            core->exec(QStringLiteral("PRAGMA cache_size=-%1; PRAGMA mmap_size=%2; PRAGMA temp_store=MEMORY").arg(cacheKiB).arg(mapBytes));
        }
        // Reading the schema fails here when the file is not a database; under exclusive locking it
        // also takes the file's lock at once.
        core->exec(QStringLiteral("BEGIN IMMEDIATE; COMMIT"));
        core->exec(QStringLiteral("SELECT count(*) FROM sqlite_master"));
        if (checking)
            core->settleForeignSchemaObjects(*checking);
        core->loadQueries();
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

bool DatabaseCore::fileStillThere() const
{
    struct stat st {};
    return ::stat(QFile::encodeName(m_path).constData(), &st) == 0 && st.st_dev == m_fileKey.first && st.st_ino == m_fileKey.second;
}

int DatabaseCore::commitHook(void* core)
{
    // Non-zero turns the commit into a rollback: nothing goes into a file that only this program still sees.
    auto* self = static_cast<DatabaseCore*>(core);
    if (!self->fileStillThere())
        return 1;
    self->m_logPending = true;
    // (told only: nothing may use the connection while it commits)
    if (self->m_commitNotice)
        self->m_commitNotice();
    return 0;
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
    if (logFrames > folded)
        return false;
    m_logPending = false;
    return true;
}

void DatabaseCore::fileGone(const QString& statement)
{
    DatabaseFileGoneHandler handler;
    {
        QMutexLocker lock(&g_openMutex);
        handler = g_fileGoneHandler;
    }
    if (handler && !m_fileGoneTold) {
        m_fileGoneTold = true;
        handler(m_path, [this](const QString& target) { backupTo(target); });
    }
    throw DatabaseFileGoneError(QStringLiteral("Файл базы данных \"%1\" больше не находится на своём месте: папка с ним "
                                               "удалена, переименована или отключена. Изменения не записаны.")
                                    .arg(QDir::toNativeSeparators(m_path)),
                                statement, SQLITE_CONSTRAINT_COMMITHOOK);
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
    backupInto(partial.path(), false);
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

// The engine's quick check on a connection, stopped when `deadline` has passed.
QuickCheckResult quickCheckOn(sqlite3* db, const QDeadlineTimer& deadline)
{
    QuickCheckResult result;
    QDeadlineTimer limit = deadline;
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
        result.problems << engineMessage(db, sqlite3_extended_errcode(db));
    }
    sqlite3_finalize(st);
    sqlite3_progress_handler(db, 0, nullptr, nullptr);
    result.damaged = damagedObjects(db, result.problems);
    return result;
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
    // (a file cut short reads short)
    if ((failure & 0xff) == SQLITE_NOTADB || (failure & 0xff) == SQLITE_CORRUPT || failure == SQLITE_IOERR_SHORT_READ)
        throw DatabaseDamagedError(QStringLiteral("Файл \"%1\" не является базой данных.").arg(path), {}, failure);
    if (failure != SQLITE_OK)
        throw DbError(message, {}, failure);
    return result;
}

QuickCheckResult DatabaseCore::quickCheck(int milliseconds)
{
    return quickCheckOn(handle(), milliseconds > 0 ? QDeadlineTimer(milliseconds) : QDeadlineTimer(QDeadlineTimer::Forever));
}

QuickCheckResult DatabaseCore::backupInto(const QString& file, bool check)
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
            if (rc != SQLITE_DONE)
                failure = engineMessage(copy, sqlite3_extended_errcode(copy));
        } else {
            failure = engineMessage(copy, sqlite3_extended_errcode(copy));
        }
        // the copy is a plain single file, whatever journal the open database keeps
        if (failure.isEmpty() && sqlite3_exec(copy, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr) != SQLITE_OK)
            failure = engineMessage(copy, sqlite3_extended_errcode(copy));
        if (failure.isEmpty() && check)
            checked = quickCheckOn(copy, QDeadlineTimer(QDeadlineTimer::Forever));
    } else {
        failure = QStringLiteral("файл не создаётся: папка недоступна для записи или её нет");
    }
    sqlite3_close_v2(copy);
    if (!failure.isEmpty())
        throw DbError(QStringLiteral("Не удалось скопировать базу данных в файл \"%1\": %2").arg(file, failure));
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
        Statement st = prepare(QStringLiteral("SELECT type, name FROM sqlite_master WHERE type IN ('trigger', 'view') "
                                              "ORDER BY type, name"));
        while (st.step()) {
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

// ---------------------------------------------------------------------------------------------
// Statements

void DatabaseCore::fail(const QString& statement) const
{
    int code = sqlite3_extended_errcode(m_db);
    throwFailure(m_db, engineMessage(m_db, code), statement, code);
}

void DatabaseCore::check(int rc, const QString& statement) const
{
    if (rc != SQLITE_OK && rc != SQLITE_ROW && rc != SQLITE_DONE)
        fail(statement);
}

DatabaseCore::Statement DatabaseCore::prepare(const QString& sql, const QString& shown)
{
    sqlite3* db = handle();
    const QString& named = shown.isEmpty() ? sql : shown;
    auto it = m_statements.find(sql);
    if (it != m_statements.end() && !(*it)->inUse) {
        (*it)->inUse = true;
        return Statement(this, (*it)->stmt, *it, named);
    }
    QByteArray utf8 = sql.toUtf8();
    sqlite3_stmt* stmt = nullptr;
    const char* tail = nullptr;
    int rc = sqlite3_prepare_v3(db, utf8.constData(), int(utf8.size()), SQLITE_PREPARE_PERSISTENT, &stmt, &tail);
    if (rc != SQLITE_OK)
        fail(named);
    if (!stmt)
        throw DbError(QStringLiteral("Пустая инструкция SQL."), named);
    if (it != m_statements.end())
        return Statement(this, stmt, nullptr, named);    // the cached one is on loan: a private copy
    if (m_statements.size() >= 400) {
        for (auto jt = m_statements.begin(); jt != m_statements.end();) {
            if (!(*jt)->inUse) {
                sqlite3_finalize((*jt)->stmt);
                (*jt)->stmt = nullptr;
                jt = m_statements.erase(jt);
            } else {
                ++jt;
            }
        }
    }
    auto cached = std::make_shared<CachedStatement>(CachedStatement{stmt, true});
    m_statements.insert(sql, cached);
    return Statement(this, stmt, cached, named);
}

DatabaseCore::Statement DatabaseCore::prepare(std::shared_ptr<CachedStatement>& slot, const QString& sql, const QString& shown)
{
    if (slot && slot->stmt && !slot->inUse && m_db) {
        slot->inUse = true;
        return Statement(this, slot->stmt, slot, shown.isEmpty() ? sql : shown);
    }
    Statement st = prepare(sql, shown);
    if (st.cached())
        slot = st.cached();
    return st;
}

long long DatabaseCore::exec(const QString& sql, const QString& shown)
{
    sqlite3* db = handle();
    const QString& named = shown.isEmpty() ? sql : shown;
    QByteArray utf8 = sql.toUtf8();
    const char* p = utf8.constData();
    const char* end = p + utf8.size();
    long long changes = 0;
    while (p < end) {
        sqlite3_stmt* stmt = nullptr;
        const char* tail = nullptr;
        int rc = sqlite3_prepare_v2(db, p, int(end - p), &stmt, &tail);
        if (rc != SQLITE_OK)
            fail(named);
        p = tail;
        if (!stmt)
            continue;
        do {
            rc = sqlite3_step(stmt);
        } while (rc == SQLITE_ROW);
        if (rc != SQLITE_DONE) {
            int code = sqlite3_extended_errcode(db);
            QString message = engineMessage(db, code);
            sqlite3_finalize(stmt);
            if ((code & 0xff) == SQLITE_BUSY || (code & 0xff) == SQLITE_LOCKED)
                throw DatabaseLockedError(message, named, code);
            if (code == SQLITE_CONSTRAINT_COMMITHOOK)
                fileGone(named);
            throw DbError(message, named, code);
        }
        changes = sqlite3_changes64(db);
        sqlite3_finalize(stmt);
    }
    return changes;
}

// ---------------------------------------------------------------------------------------------
// Translation and execution

void DatabaseCore::bindParams(Statement& st, const std::vector<QVariant>& params)
{
    for (size_t i = 0; i < params.size(); ++i)
        st.bind(int(i + 1), params[i]);
}

DatabaseCore::Translation DatabaseCore::translate(const QString& jetSql, bool addRowids)
{
    TranslateOptions options;
    options.addRowids = addRowids;
    try {
        JetBoundSql bound = m_translations.translateBound(jetSql, *this, options);
        if (!bound.params.empty() && bound.translation->sql.contains(QLatin1Char(';')))
            return {m_translations.translate(jetSql, *this, options), {}};
        return {bound.translation, std::move(bound.params)};
    } catch (const JetSqlError& e) {
        throw DbError(e.message(), e.statement().isEmpty() ? jetSql : e.statement());
    }
}

static QString stripStatement(const QString& jetSql)
{
    QString s = jetSql.trimmed();
    while (s.endsWith(QLatin1Char(';')))
        s = s.left(s.size() - 1).trimmed();
    return s;
}

// A bare name, or a name in brackets: a table or a stored query where SQL is expected.
static QString bareName(const QString& text)
{
    QString s = text.trimmed();
    if (s.startsWith(QLatin1Char('[')) && s.endsWith(QLatin1Char(']')) && s.count(QLatin1Char('[')) == 1)
        return s.mid(1, s.size() - 2);
    for (QChar c : s)
        if (c.isSpace() || c == QLatin1Char('(') || c == QLatin1Char(',') || c == QLatin1Char('\'')
            || c == QLatin1Char('"') || c == QLatin1Char('='))
            return QString();
    return s;
}

long long DatabaseCore::execute(const QString& jetSql)
{
    QString s = stripStatement(jetSql);
    if (s.isEmpty())
        throw DbError(QStringLiteral("Пустая инструкция SQL."), jetSql);
    if (DdlStatement::isDdl(s)) {
        executeDdl(s);
        return 0;
    }
    QString name = bareName(s);
    if (!name.isEmpty() && isQuery(name))
        return execute(queryDefSql(name));

    auto tr = translate(s, false);
    switch (tr->kind) {
    case SqlKind::Select:
        throw DbError(QStringLiteral("Запрос на выборку нельзя выполнить как инструкцию изменения данных."), s);
    case SqlKind::Insert:
    case SqlKind::Update:
    case SqlKind::Delete: {
        if (tr->kind == SqlKind::Insert && !tr->targetTable.isEmpty())
            keepReservedNumbers(tr->targetTable);
        if (!tr->sql.contains(QLatin1Char(';'))) {
            Statement st = prepare(tr->sql, s);
            bindParams(st, tr.params);
            st.step();
            return sqlite3_changes64(m_db);
        }
        // a statement written as several: all of them or none
        long long changed = 0;
        atomically([&] { changed = exec(tr->sql, s); });
        return changed;
    }
    case SqlKind::SelectInto: {
        long long rows = 0;
        atomically([&] {
            QString target = tr->targetTable;
            if (!storedTableName(target).isEmpty())
                throw DbError(QStringLiteral("Таблица \"%1\" уже существует.").arg(target), s);
            TableDef def;
            def.name = target;
            {
                Statement st = prepare(tr->selectSql, s);
                int n = sqlite3_column_count(st.get());
                for (int i = 0; i < n; ++i) {
                    FieldDef f;
                    const ResultColumn* rc = size_t(i) < tr->columns.size() ? &tr->columns[size_t(i)] : nullptr;
                    f.name = rc ? rc->name : QString::fromUtf8(sqlite3_column_name(st.get(), i));
                    const FieldDef* source = nullptr;
                    if (rc && !rc->sourceTable.isEmpty() && !rc->sourceColumn.isEmpty() && isTable(rc->sourceTable))
                        source = tableDef(rc->sourceTable).field(rc->sourceColumn);
                    const char* decl = sqlite3_column_decltype(st.get(), i);
                    if (source) {
                        f.type = source->type;
                        f.size = source->size;
                    } else if (rc && rc->hint != ColumnHint::None) {
                        switch (rc->hint) {
                        case ColumnHint::Date: f.type = DaoType::Date; break;
                        case ColumnHint::Boolean: f.type = DaoType::Boolean; break;
                        case ColumnHint::Text: f.type = DaoType::Text; f.size = 255; break;
                        case ColumnHint::Integer: f.type = DaoType::Long; break;
                        default: f.type = DaoType::Double; break;
                        }
                        if (decl && rc->hint != ColumnHint::Date && rc->hint != ColumnHint::Boolean)
                            SchemaSql::readDeclaredType(QString::fromUtf8(decl), f.type, f.size);
                    } else if (decl) {
                        SchemaSql::readDeclaredType(QString::fromUtf8(decl), f.type, f.size);
                    } else {
                        f.type = DaoType::Double;
                    }
                    if (f.type != DaoType::Text)
                        f.size = daoTypeSize(f.type);
                    f.attributes = (f.type == DaoType::Text || f.type == DaoType::Memo) ? VariableField : FixedField;
                    def.fields.push_back(f);
                }
            }
            createTable(def);
            QString stored = storedTableName(target);
            QStringList cols;
            for (const FieldDef& f : def.fields)
                cols << SchemaSql::quote(f.name);
            Statement insert = prepare(QStringLiteral("INSERT INTO %1 (%2) %3")
                                           .arg(SchemaSql::quote(stored), cols.join(QStringLiteral(", ")), tr->selectSql),
                                       s);
            bindParams(insert, tr.params);
            insert.step();
            rows = sqlite3_changes64(m_db);
        });
        return rows;
    }
    case SqlKind::Other:
        break;
    }
    long long changes = exec(tr->sql, s);
    QString head = s.section(QLatin1Char(' '), 0, 0).toUpper();
    if (head != QLatin1String("INSERT") && head != QLatin1String("UPDATE") && head != QLatin1String("DELETE"))
        schemaChanged();
    return changes;
}

bool DatabaseCore::returnsRows(const QString& tableOrSql)
{
    QString s = stripStatement(tableOrSql);
    if (s.isEmpty() || DdlStatement::isDdl(s))
        return false;
    QString name = bareName(s);
    if (!name.isEmpty() && isTable(name))
        return true;
    if (!name.isEmpty() && isQuery(name))
        return returnsRows(queryDefSql(name));
    auto tr = translate(s, false);
    if (tr->kind == SqlKind::Select)
        return true;
    if (tr->kind != SqlKind::Other)
        return false;
    QString head = s.section(QLatin1Char(' '), 0, 0).toUpper();
    return head == QLatin1String("SELECT") || head.startsWith(QLatin1Char('('));
}

void DatabaseCore::executeDdl(const QString& jetSql)
{
    DdlStatement st = DdlStatement::parse(jetSql);
    try {
        switch (st.kind) {
        case DdlStatement::Kind::CreateTable:
            createTable(st.definition);
            break;
        case DdlStatement::Kind::CreateIndex:
        case DdlStatement::Kind::AddConstraint:
            createIndex(st.table, st.index);
            break;
        case DdlStatement::Kind::DropIndex:
        case DdlStatement::Kind::DropConstraint:
            dropIndex(st.table, st.name);
            break;
        case DdlStatement::Kind::DropTable:
            dropTable(st.table);
            break;
        case DdlStatement::Kind::AddColumn:
            atomically([&] {
                addField(st.table, st.field);
                if (!st.index.name.isEmpty())
                    createIndex(st.table, st.index);
            });
            break;
        case DdlStatement::Kind::DropColumn:
            dropField(st.table, st.name);
            break;
        case DdlStatement::Kind::AlterColumn:
            changeFieldType(st.table, st.field.name, st.field.type, st.field.size);
            break;
        }
    } catch (const ConversionError&) {
        throw;
    } catch (const DbError& e) {
        if (e.statement().isEmpty())
            throw DbError(e.message(), jetSql, e.code());
        throw;
    }
}

// ---------------------------------------------------------------------------------------------
// Schema

template <typename F> void DatabaseCore::atomically(F&& work)
{
    QString sp = QStringLiteral("korvel_sp%1").arg(++m_savepointSeq);
    exec(QStringLiteral("SAVEPOINT ") + sp);
    try {
        work();
        exec(QStringLiteral("RELEASE ") + sp);
    } catch (...) {
        sqlite3_exec(m_db, QStringLiteral("ROLLBACK TO %1; RELEASE %1").arg(sp).toUtf8().constData(), nullptr,
                     nullptr, nullptr);
        schemaChanged();
        if (m_watch)
            m_watch->undone();
        loadQueries();
        forgetReservations();
        throw;
    }
}

void DatabaseCore::schemaChanged()
{
    ++m_catalogChanges;
    m_tablesLoaded = false;
    m_tableDefs.clear();
    m_translations.clear();
    m_tableLayouts.clear();
    if (m_watch)
        placeWatchedColumns();
}

// ---------------------------------------------------------------------------------------------
// The row watch

void DatabaseCore::setRowWatch(std::shared_ptr<RowWatch> watch)
{
    m_watch = std::move(watch);
    m_watched.clear();
    if (!m_db)
        return;
    // With a hook the engine also deletes a whole table row by row, so no change passes unseen.
    sqlite3_preupdate_hook(m_db, m_watch ? &DatabaseCore::preUpdateHook : nullptr, this);
    if (m_watch)
        placeWatchedColumns();
}

void DatabaseCore::placeWatchedColumns()
{
    if (!m_db || !m_watch)
        return;
    std::vector<WatchedColumn> placed;
    for (const auto& [table, column] : m_watch->watchedColumns()) {
        WatchedColumn w;
        const QString stored = storedTableName(table);
        w.table = stored.toUtf8();
        if (!stored.isEmpty()) {
            sqlite3_stmt* stmt = nullptr;
            const QByteArray sql = "PRAGMA table_info(" + SchemaSql::quoteText(stored).toUtf8() + ")";
            int keys = 0;
            bool integerKey = false;
            if (sqlite3_prepare_v2(m_db, sql.constData(), -1, &stmt, nullptr) == SQLITE_OK) {
                while (sqlite3_step(stmt) == SQLITE_ROW) {
                    const bool key = sqlite3_column_int(stmt, 5) > 0;
                    keys += key ? 1 : 0;
                    if (foldName(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1)))) == foldName(column)) {
                        w.column = sqlite3_column_int(stmt, 0);
                        integerKey = key && sqlite3_stricmp(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 2)), "INTEGER") == 0;
                    }
                }
            }
            // A sole key column declared INTEGER is the row's id, which the hook is handed without the
            // row being read.
            w.rowid = integerKey && keys == 1;
            sqlite3_finalize(stmt);
        }
        placed.push_back(w);
    }
    const bool moved = !m_watched.empty()
                       && !std::equal(placed.begin(), placed.end(), m_watched.begin(), m_watched.end(), [](const WatchedColumn& a, const WatchedColumn& b) {
                              return a.table == b.table && a.column == b.column && a.rowid == b.rowid;
                          });
    m_watched = std::move(placed);
    if (moved)
        m_watch->lost();
}

void DatabaseCore::preUpdateHook(void* p, sqlite3* db, int op, const char* database, const char* table, long long rowBefore,
                                 long long rowAfter)
{
    auto* core = static_cast<DatabaseCore*>(p);
    if (!core->m_watch || std::strcmp(database, "main") != 0)
        return;
    for (size_t i = 0; i < core->m_watched.size(); ++i) {
        const WatchedColumn& w = core->m_watched[i];
        if (w.column < 0 || sqlite3_stricmp(w.table.constData(), table) != 0)
            continue;
        long long before = 0;
        long long after = 0;
        if (w.rowid) {
            core->m_watch->rowChanged(static_cast<int>(i), op != SQLITE_INSERT ? rowBefore : 0, op != SQLITE_DELETE ? rowAfter : 0);
            continue;
        }
        sqlite3_value* value = nullptr;
        if (op != SQLITE_INSERT && sqlite3_preupdate_old(db, w.column, &value) == SQLITE_OK && value)
            before = sqlite3_value_int64(value);
        value = nullptr;
        if (op != SQLITE_DELETE && sqlite3_preupdate_new(db, w.column, &value) == SQLITE_OK && value)
            after = sqlite3_value_int64(value);
        core->m_watch->rowChanged(static_cast<int>(i), before, after);
    }
}

long long DatabaseCore::dataVersion()
{
    Statement st = prepare(QStringLiteral("PRAGMA data_version"));
    return st.step() ? sqlite3_column_int64(st.get(), 0) : 0;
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

void DatabaseCore::loadTableNames()
{
    if (m_tablesLoaded)
        return;
    m_tableNames.clear();
    m_tableOrder.clear();
    m_tableSql.clear();
    Statement st = prepare(QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = 'table'"));
    while (st.step()) {
        QString name = columnText(st.get(), 0);
        if (name.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive)
            || name.compare(QLatin1String(kQueryTable), Qt::CaseInsensitive) == 0
            || name.compare(kRebuildTable, Qt::CaseInsensitive) == 0)
            continue;
        const QString folded = foldName(name);
        m_tableNames.insert(folded, name);
        m_tableSql.insert(folded, columnText(st.get(), 1));
        m_tableOrder << name;
    }
    std::sort(m_tableOrder.begin(), m_tableOrder.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    m_tablesLoaded = true;
}

QStringList DatabaseCore::tableNames()
{
    loadTableNames();
    return m_tableOrder;
}

QString DatabaseCore::storedTableName(const QString& name)
{
    loadTableNames();
    return m_tableNames.value(foldName(name));
}

const TableDef& DatabaseCore::tableDef(const QString& name)
{
    QString key = foldName(name);
    auto it = m_tableDefs.constFind(key);
    if (it != m_tableDefs.constEnd())
        return **it;
    QString stored = storedTableName(name);
    if (stored.isEmpty())
        throw DbError(QStringLiteral("Таблица \"%1\" не найдена.").arg(name));
    auto def = std::make_shared<TableDef>(readTableDef(stored));
    m_tableDefs.insert(key, def);
    return *def;
}

TableDef DatabaseCore::readTableDef(const QString& stored)
{
    TableDef def;
    def.name = stored;
    loadTableNames();
    const QString createSql = m_tableSql.value(foldName(stored));
    struct Col {
        QString name, decl;
        bool notNull;
        int pk;
    };
    std::vector<Col> cols;
    {
        Statement st = prepare(QStringLiteral("SELECT name, type, \"notnull\", pk FROM pragma_table_info(?)"));
        st.bind(1, stored);
        while (st.step())
            cols.push_back({columnText(st.get(), 0),
                            columnText(st.get(), 1),
                            sqlite3_column_int(st.get(), 2) != 0, sqlite3_column_int(st.get(), 3)});
    }
    int pkCount = int(std::count_if(cols.begin(), cols.end(), [](const Col& c) { return c.pk > 0; }));
    static const QRegularExpression pkName(
        QStringLiteral("CONSTRAINT\\s+(?:\"((?:[^\"]|\"\")*)\"|\\[([^\\]]*)\\]|(\\w+))\\s+PRIMARY\\s+KEY"),
        QRegularExpression::CaseInsensitiveOption);
    QString primaryName;
    auto m = pkName.match(createSql);
    if (m.hasMatch()) {
        primaryName = !m.captured(1).isNull() ? m.captured(1).replace(QStringLiteral("\"\""), QStringLiteral("\""))
                      : !m.captured(2).isNull() ? m.captured(2)
                                                : m.captured(3);
    }
    QString rowidAlias;
    for (const Col& c : cols) {
        FieldDef f;
        f.name = c.name;
        SchemaSql::readDeclaredType(c.decl, f.type, f.size);
        f.required = c.notNull;
        f.attributes = (f.type == DaoType::Text || f.type == DaoType::Memo) ? VariableField : FixedField;
        if (c.pk == 1 && pkCount == 1 && c.decl.trimmed().compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0) {
            f.type = DaoType::Long;
            f.size = 4;
            f.attributes = AutoIncrField | FixedField;
            f.required = false;
            rowidAlias = c.name;
        }
        def.fields.push_back(f);
    }
    if (!rowidAlias.isEmpty() && !primaryName.isEmpty()) {
        IndexDef ix;
        ix.name = primaryName;
        ix.fields = QStringLiteral("+") + rowidAlias;
        ix.primary = true;
        ix.unique = true;
        def.indexes.push_back(ix);
    }
    struct RawIndex {
        QString name;
        bool unique;
        QString origin;
    };
    std::vector<RawIndex> raw;
    {
        Statement st = prepare(QStringLiteral("SELECT name, \"unique\", origin FROM pragma_index_list(?)"));
        st.bind(1, stored);
        while (st.step())
            raw.push_back({columnText(st.get(), 0),
                           sqlite3_column_int(st.get(), 1) != 0,
                           columnText(st.get(), 2)});
    }
    std::reverse(raw.begin(), raw.end());   // the list gives the newest first
    std::vector<IndexDef> others;
    for (const RawIndex& r : raw) {
        IndexDef ix;
        ix.unique = r.unique;
        QStringList parts;
        Statement st = prepare(QStringLiteral("SELECT name, \"desc\" FROM pragma_index_xinfo(?) WHERE key = 1 ORDER BY seqno"));
        st.bind(1, r.name);
        while (st.step()) {
            const unsigned char* n = sqlite3_column_text(st.get(), 0);
            if (!n)
                continue;
            parts << (sqlite3_column_int(st.get(), 1) ? QStringLiteral("-") : QStringLiteral("+"))
                         + QString::fromUtf8(reinterpret_cast<const char*>(n));
        }
        ix.fields = parts.join(QLatin1Char(';'));
        if (r.origin == QLatin1String("pk")) {
            ix.name = primaryName.isEmpty() ? QStringLiteral("PrimaryKey") : primaryName;
            ix.primary = true;
            def.indexes.insert(def.indexes.begin(), ix);
            continue;
        }
        bool primary = false;
        ix.name = r.origin == QLatin1String("c") ? SchemaSql::logicalIndexName(stored, r.name, primary) : r.name;
        ix.primary = primary;
        if (primary)
            def.indexes.insert(def.indexes.begin(), ix);
        else
            others.push_back(ix);
    }
    for (const IndexDef& ix : others)
        def.indexes.push_back(ix);
    return def;
}

static void validateDefinition(const TableDef& def)
{
    if (def.name.trimmed().isEmpty())
        throw DbError(QStringLiteral("Не задано имя таблицы."));
    if (def.fields.empty())
        throw DbError(QStringLiteral("В таблице \"%1\" нет полей.").arg(def.name));
    QSet<QString> names;
    int counters = 0;
    for (const FieldDef& f : def.fields) {
        if (f.name.trimmed().isEmpty())
            throw DbError(QStringLiteral("В таблице \"%1\" есть поле без имени.").arg(def.name));
        if (names.contains(foldName(f.name)))
            throw DbError(QStringLiteral("Поле \"%1\" в таблице \"%2\" повторяется.").arg(f.name, def.name));
        names.insert(foldName(f.name));
        if (f.isAutoIncrement() && ++counters > 1)
            throw DbError(QStringLiteral("В таблице \"%1\" может быть только одно поле-счётчик.").arg(def.name));
        if (f.type == DaoType::Text && (f.size < 0 || f.size > 255))
            throw DbError(QStringLiteral("Размер текстового поля \"%1\" должен быть от 1 до 255.").arg(f.name));
    }
    QSet<QString> indexNames;
    int primaries = 0;
    for (const IndexDef& ix : def.indexes) {
        if (ix.name.trimmed().isEmpty())
            throw DbError(QStringLiteral("В таблице \"%1\" есть индекс без имени.").arg(def.name));
        if (indexNames.contains(foldName(ix.name)))
            throw DbError(QStringLiteral("Индекс \"%1\" в таблице \"%2\" уже есть.").arg(ix.name, def.name));
        indexNames.insert(foldName(ix.name));
        if (ix.primary && ++primaries > 1)
            throw DbError(QStringLiteral("В таблице \"%1\" может быть только один первичный ключ.").arg(def.name));
        QStringList fields = ix.fieldNames();
        if (fields.isEmpty())
            throw DbError(QStringLiteral("У индекса \"%1\" не заданы поля.").arg(ix.name));
        for (const QString& f : fields)
            if (!def.field(f))
                throw DbError(QStringLiteral("Поле \"%1\" индекса \"%2\" не найдено в таблице \"%3\".")
                                  .arg(f, ix.name, def.name));
    }
}

void DatabaseCore::createTable(const TableDef& input)
{
    TableDef def = input;
    def.name = def.name.trimmed();
    validateDefinition(def);
    if (!storedTableName(def.name).isEmpty())
        throw DbError(QStringLiteral("Таблица \"%1\" уже существует.").arg(def.name));
    if (isQuery(def.name))
        throw DbError(QStringLiteral("Имя \"%1\" уже занято сохранённым запросом.").arg(def.name));
    atomically([&] {
        for (const QString& sql : SchemaSql::createTable(def, def.name))
            exec(sql);
    });
    schemaChanged();
}

void DatabaseCore::dropTable(const QString& name)
{
    QString stored = storedTableName(name);
    if (stored.isEmpty())
        throw DbError(QStringLiteral("Таблица \"%1\" не найдена.").arg(name));
    exec(QStringLiteral("DROP TABLE ") + SchemaSql::quote(stored));
    if (auto r = m_reservations.value(foldName(stored)))
        *r = Reservation();
    schemaChanged();
}

static const FieldDef& requireField(const TableDef& def, const QString& field)
{
    const FieldDef* f = def.field(field);
    if (!f)
        throw DbError(QStringLiteral("Поле \"%1\" не найдено в таблице \"%2\".").arg(field, def.name));
    return *f;
}

void DatabaseCore::renameField(const QString& table, const QString& from, const QString& to)
{
    TableDef def = tableDef(table);
    const FieldDef& f = requireField(def, from);
    QString target = to.trimmed();
    if (target.isEmpty())
        throw DbError(QStringLiteral("Не задано новое имя поля."));
    const FieldDef* existing = def.field(target);
    if (existing && existing != &f)
        throw DbError(QStringLiteral("Поле \"%1\" в таблице \"%2\" уже есть.").arg(target, def.name));
    if (f.name == target)
        return;
    exec(QStringLiteral("ALTER TABLE %1 RENAME COLUMN %2 TO %3")
             .arg(SchemaSql::quote(def.name), SchemaSql::quote(f.name), SchemaSql::quote(target)));
    schemaChanged();
}

void DatabaseCore::addField(const QString& table, const FieldDef& field)
{
    TableDef def = tableDef(table);
    if (def.field(field.name))
        throw DbError(QStringLiteral("Поле \"%1\" в таблице \"%2\" уже есть.").arg(field.name, def.name));
    TableDef grown = def;
    grown.fields.push_back(field);
    validateDefinition(grown);
    if (field.isAutoIncrement() || field.required) {
        QStringList sourceOf;
        for (const FieldDef& f : def.fields)
            sourceOf << f.name;
        sourceOf << QString();
        rebuildTable(def.name, grown, sourceOf);
        return;
    }
    QString sql = QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3")
                      .arg(SchemaSql::quote(def.name), SchemaSql::quote(field.name), SchemaSql::declaredType(field));
    if (field.type == DaoType::Boolean)
        sql += QStringLiteral(" DEFAULT 0");
    exec(sql);
    schemaChanged();
}

void DatabaseCore::dropField(const QString& table, const QString& field)
{
    TableDef def = tableDef(table);
    const FieldDef& f = requireField(def, field);
    for (const IndexDef& ix : def.indexes)
        if (ix.fieldNames().contains(f.name, Qt::CaseInsensitive))
            throw DbError(QStringLiteral("Поле \"%1\" входит в индекс \"%2\" таблицы \"%3\"; сначала удалите индекс.")
                              .arg(f.name, ix.name, def.name));
    if (def.fields.size() == 1)
        throw DbError(QStringLiteral("Нельзя удалить единственное поле таблицы \"%1\".").arg(def.name));
    if (f.isAutoIncrement()) {
        TableDef shrunk = def;
        QStringList sourceOf;
        shrunk.fields.erase(shrunk.fields.begin() + shrunk.fieldIndex(f.name));
        for (const FieldDef& g : shrunk.fields)
            sourceOf << g.name;
        rebuildTable(def.name, shrunk, sourceOf);
        return;
    }
    exec(QStringLiteral("ALTER TABLE %1 DROP COLUMN %2").arg(SchemaSql::quote(def.name), SchemaSql::quote(f.name)));
    schemaChanged();
}

void DatabaseCore::changeFieldType(const QString& table, const QString& field, DaoType type, int size)
{
    TableDef def = tableDef(table);
    int index = def.fieldIndex(field);
    if (index < 0)
        requireField(def, field);
    TableDef changed = def;
    FieldDef& f = changed.fields[size_t(index)];
    f.type = type;
    f.size = type == DaoType::Text ? (size > 0 ? size : 255) : daoTypeSize(type);
    f.attributes = (type == DaoType::Text || type == DaoType::Memo) ? VariableField : FixedField;
    validateDefinition(changed);
    QStringList sourceOf;
    for (const FieldDef& g : def.fields)
        sourceOf << g.name;
    rebuildTable(def.name, changed, sourceOf, index);
}

void DatabaseCore::createIndex(const QString& table, const IndexDef& input)
{
    TableDef def = tableDef(table);
    IndexDef index = input;
    index.name = index.name.trimmed();
    if (index.primary)
        index.unique = true;
    // Field names as stored.
    QStringList parts;
    for (QString part : index.fields.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        part = part.trimmed();
        QString mark = part.startsWith(QLatin1Char('-')) ? QStringLiteral("-") : QStringLiteral("+");
        if (part.startsWith(QLatin1Char('-')) || part.startsWith(QLatin1Char('+')))
            part = part.mid(1).trimmed();
        parts << mark + requireField(def, part).name;
    }
    index.fields = parts.join(QLatin1Char(';'));
    TableDef grown = def;
    grown.indexes.push_back(index);
    validateDefinition(grown);
    if (index.primary && SchemaSql::primaryInTable(grown, index)) {
        QStringList sourceOf;
        for (const FieldDef& f : def.fields)
            sourceOf << f.name;
        rebuildTable(def.name, grown, sourceOf);
        return;
    }
    exec(SchemaSql::createIndex(def.name, index, grown));
    schemaChanged();
}

void DatabaseCore::dropIndex(const QString& table, const QString& name)
{
    TableDef def = tableDef(table);
    const IndexDef* ix = def.index(name);
    if (!ix)
        throw DbError(QStringLiteral("Индекс \"%1\" не найден в таблице \"%2\".").arg(name, def.name));
    if (ix->primary && SchemaSql::primaryInTable(def, *ix)) {
        TableDef shrunk = def;
        shrunk.indexes.erase(shrunk.indexes.begin() + (ix - def.indexes.data()));
        QStringList sourceOf;
        for (const FieldDef& f : def.fields)
            sourceOf << f.name;
        rebuildTable(def.name, shrunk, sourceOf);
        return;
    }
    exec(QStringLiteral("DROP INDEX ") + SchemaSql::quote(SchemaSql::physicalIndexName(def.name, *ix, def)));
    schemaChanged();
}

void DatabaseCore::rebuildTable(const QString& table, const TableDef& input, const QStringList& sourceOf,
                                int convertField)
{
    TableDef def = input;
    def.name = table;
    atomically([&] {
        QString old = SchemaSql::quote(table);
        QString tmp = SchemaSql::quote(kRebuildTable);
        exec(QStringLiteral("DROP TABLE IF EXISTS ") + tmp);
        qint64 sequence = -1;
        {
            Statement st = prepare(QStringLiteral("SELECT 1 FROM sqlite_master WHERE name = 'sqlite_sequence'"));
            if (st.step()) {
                st.release();
                Statement seq = prepare(QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = ?"));
                seq.bind(1, table);
                if (seq.step())
                    sequence = sqlite3_column_int64(seq.get(), 0);
            }
        }
        QStringList statements = SchemaSql::createTable(def, kRebuildTable);
        exec(statements.front());
        QStringList to, from;
        bool hasCounter = SchemaSql::counterField(def) >= 0;
        if (!hasCounter) {
            to << QStringLiteral("rowid");
            from << QStringLiteral("rowid");
        }
        for (size_t i = 0; i < def.fields.size(); ++i) {
            if (size_t(i) < size_t(sourceOf.size()) && !sourceOf[int(i)].isEmpty()) {
                to << SchemaSql::quote(def.fields[i].name);
                from << SchemaSql::quote(sourceOf[int(i)]);
            }
        }
        exec(QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM %4")
                 .arg(tmp, to.join(QStringLiteral(", ")), from.join(QStringLiteral(", ")), old));
        if (convertField >= 0) {
            const FieldDef& f = def.fields[size_t(convertField)];
            Statement read = prepare(QStringLiteral("SELECT rowid, %1 FROM %2").arg(SchemaSql::quote(sourceOf[convertField]), old));
            Statement write = prepare(QStringLiteral("UPDATE %1 SET %2 = ? WHERE rowid = ?").arg(tmp, SchemaSql::quote(f.name)));
            while (read.step()) {
                QVariant v;
                sqlite3_stmt* r = read.get();
                switch (sqlite3_column_type(r, 1)) {
                case SQLITE_INTEGER: v = qint64(sqlite3_column_int64(r, 1)); break;
                case SQLITE_FLOAT: v = sqlite3_column_double(r, 1); break;
                case SQLITE_TEXT: v = columnText(r, 1); break;
                default: break;
                }
                const FieldDef& before = tableDef(table).fields[size_t(convertField)];
                if (before.type == DaoType::Date && v.isValid() && v.typeId() != QMetaType::QString)
                    v = JetValue::fromJetDate(v.toDouble());
                else if (before.type == DaoType::Boolean && v.isValid() && f.type != DaoType::Boolean
                         && (f.type == DaoType::Text || f.type == DaoType::Memo))
                    v = v.toLongLong() != 0 ? -1 : 0;
                else if (before.type == DaoType::Single && v.isValid() && v.typeId() != QMetaType::QString
                         && (f.type == DaoType::Text || f.type == DaoType::Memo))
                    v = JetValue::numberToText(v.toDouble(), true);   // a Single reads as its 7 digits
                QVariant converted = JetValue::convertForField(v, f.type, f.size, f.name);
                write.bind(1, converted);
                sqlite3_bind_int64(write.get(), 2, sqlite3_column_int64(r, 0));
                write.step();
                sqlite3_reset(write.get());
            }
        }
        exec(QStringLiteral("DROP TABLE ") + old);
        exec(QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(tmp, old));
        for (const QString& sql : SchemaSql::createTable(def, table).mid(1))
            exec(sql);
        if (sequence >= 0) {
            Statement update = prepare(QStringLiteral("UPDATE sqlite_sequence SET seq = max(seq, ?1) WHERE name = ?2"));
            update.bind(1, sequence);
            update.bind(2, table);
            update.step();
            update.release();
            if (sqlite3_changes(m_db) == 0 && hasCounter) {
                Statement insert = prepare(QStringLiteral("INSERT INTO sqlite_sequence (name, seq) VALUES (?1, ?2)"));
                insert.bind(1, table);
                insert.bind(2, sequence);
                insert.step();
            }
        }
        schemaChanged();
    });
}

// ---------------------------------------------------------------------------------------------
// Stored queries

void DatabaseCore::loadQueries()
{
    m_queries.clear();
    Statement exists = prepare(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?1"));
    exists.bind(1, QString::fromLatin1(kQueryTable));

    if (!exists.step())
        return;
    exists.release();
    Statement st = prepare(QStringLiteral("SELECT name, sql FROM %1").arg(QLatin1String(kQueryTable)));
    while (st.step()) {
        Query q;
        q.name = columnText(st.get(), 0);
        q.sql = columnText(st.get(), 1);
        m_queries.insert(foldName(q.name), q);
    }
}

void DatabaseCore::createQueryDef(const QString& input, const QString& jetSql)
{
    QString name = input.trimmed();
    if (name.isEmpty())
        throw DbError(QStringLiteral("Не задано имя запроса."));
    if (!storedTableName(name).isEmpty())
        throw DbError(QStringLiteral("Имя \"%1\" уже занято таблицей.").arg(name));
    // A query made again as it stands is left as it is: nothing to write.
    if (const auto same = m_queries.constFind(foldName(name));
        same != m_queries.constEnd() && same->name == name && same->sql == stripStatement(jetSql))
        return;
    atomically([&] {
        exec(QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (name TEXT PRIMARY KEY NOT NULL, sql TEXT NOT NULL)")
                 .arg(QLatin1String(kQueryTable)));
        auto old = m_queries.constFind(foldName(name));
        if (old != m_queries.constEnd()) {
            Statement del = prepare(QStringLiteral("DELETE FROM %1 WHERE name = ?").arg(QLatin1String(kQueryTable)));
            del.bind(1, old->name);
            del.step();
        }
        Statement ins = prepare(QStringLiteral("INSERT INTO %1 (name, sql) VALUES (?, ?)").arg(QLatin1String(kQueryTable)));
        ins.bind(1, name);
        ins.bind(2, stripStatement(jetSql));
        ins.step();
    });
    m_queries.insert(foldName(name), Query{name, stripStatement(jetSql)});
    ++m_catalogChanges;
    m_translations.forgetReadersOf(name);
}

void DatabaseCore::deleteQueryDef(const QString& name)
{
    auto it = m_queries.find(foldName(name.trimmed()));
    if (it == m_queries.end())
        return;
    Statement del = prepare(QStringLiteral("DELETE FROM %1 WHERE name = ?").arg(QLatin1String(kQueryTable)));
    del.bind(1, it->name);
    del.step();
    const QString erased = it->name;
    m_queries.erase(it);
    ++m_catalogChanges;
    m_translations.forgetReadersOf(erased);
}

QString DatabaseCore::queryDefSql(const QString& name)
{
    auto it = m_queries.constFind(foldName(name.trimmed()));
    return it == m_queries.constEnd() ? QString() : it->sql;
}

QStringList DatabaseCore::queryDefNames()
{
    QStringList names;
    for (const Query& q : std::as_const(m_queries))
        names << q.name;
    std::sort(names.begin(), names.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return names;
}

// ---------------------------------------------------------------------------------------------
// Transactions

void DatabaseCore::beginTrans()
{
    if (m_transLevel == 0) {
        exec(QStringLiteral("BEGIN"));
    } else {
        // Nested levels come and go with every row of a long run: their statements are kept prepared.
        Statement st = prepare(QStringLiteral("SAVEPOINT korvel_t%1").arg(m_transLevel));
        st.step();
    }
    ++m_transLevel;
    m_catalogAtLevel.push_back(m_catalogChanges);
}

void DatabaseCore::commitTrans()
{
    if (m_transLevel == 0)
        throw DbError(QStringLiteral("Нет начатой транзакции."));
    if (m_transLevel == 1) {
        exec(QStringLiteral("COMMIT"));
    } else {
        Statement st = prepare(QStringLiteral("RELEASE korvel_t%1").arg(m_transLevel - 1));
        st.step();
    }
    --m_transLevel;
    m_catalogAtLevel.pop_back();
}

void DatabaseCore::rollback()
{
    if (m_transLevel == 0)
        throw DbError(QStringLiteral("Нет начатой транзакции."));
    if (m_transLevel == 1) {
        // A commit the engine refused (the file gone) has already undone the transaction.
        if (!sqlite3_get_autocommit(handle()))
            exec(QStringLiteral("ROLLBACK"));
    } else {
        exec(QStringLiteral("ROLLBACK TO korvel_t%1; RELEASE korvel_t%1").arg(m_transLevel - 1));
    }
    --m_transLevel;
    const quint64 catalogAtBegin = m_catalogAtLevel.back();
    m_catalogAtLevel.pop_back();
    // The translations, table definitions and stored queries known stay right when the transaction
    // changed no table or stored query: only rows were undone. Dropping them would make the next
    // statements of the action be translated and their tables read anew.
    if (catalogAtBegin != m_catalogChanges) {
        schemaChanged();
        loadQueries();
    }
    forgetReservations();
    if (m_watch)
        m_watch->undone();
}

// ---------------------------------------------------------------------------------------------
// Auto-increment numbers

std::shared_ptr<DatabaseCore::Reservation> DatabaseCore::reservation(const QString& key)
{
    std::shared_ptr<Reservation>& r = m_reservations[key];
    if (!r)
        r = std::make_shared<Reservation>();
    return r;
}

void DatabaseCore::keepReservedNumbers(const QString& table)
{
    auto it = m_reservations.constFind(foldName(table));
    if (it == m_reservations.constEnd() || (*it)->totalChanges < 0 || (*it)->last <= 0)
        return;
    // A pending new row of a recordset holds a number the table has not used yet: an INSERT written as SQL
    // must not take it, so the table's sequence moves past it first (as Jet hands the number out at AddNew).
    Statement exists = prepare(QStringLiteral("SELECT 1 FROM sqlite_master WHERE name = 'sqlite_sequence'"));
    if (!exists.step())
        return;
    exists.release();
    QString stored = storedTableName(table);
    qint64 total = sqlite3_total_changes64(m_db);
    Statement st = prepare(QStringLiteral("UPDATE sqlite_sequence SET seq = ? WHERE name = ? AND seq < ?"));
    sqlite3_bind_int64(st.get(), 1, (*it)->last);
    st.bind(2, stored);
    sqlite3_bind_int64(st.get(), 3, (*it)->last);
    st.step();
    if (sqlite3_changes(m_db) > 0 && (*it)->totalChanges == total)
        (*it)->totalChanges = sqlite3_total_changes64(m_db);
}

void DatabaseCore::forgetReservations()
{
    // Kept, not dropped: recordsets hold them, and a reset one is read again from the file.
    for (auto it = m_reservations.begin(); it != m_reservations.end(); ++it)
        **it = Reservation();
}

qint64 DatabaseCore::reserveAutoNumber(const QString& stored, Reservation& r)
{
    qint64 total = sqlite3_total_changes64(handle());
    if (r.totalChanges == total)
        return ++r.last;
    qint64 top = r.last;
    {
        Statement st = prepare(QStringLiteral("SELECT 1 FROM sqlite_master WHERE name = 'sqlite_sequence'"));
        if (st.step()) {
            st.release();
            Statement seq = prepare(QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = ?"));
            seq.bind(1, stored);
            if (seq.step())
                top = std::max<qint64>(top, sqlite3_column_int64(seq.get(), 0));
        }
    }
    {
        Statement st = prepare(QStringLiteral("SELECT max(rowid) FROM ") + SchemaSql::quote(stored));
        if (st.step())
            top = std::max<qint64>(top, sqlite3_column_int64(st.get(), 0));
    }
    r.last = top + 1;
    r.totalChanges = total;
    return r.last;
}

void DatabaseCore::noteInsert(Reservation& r, qint64 rowid, qint64 changesBefore)
{
    const qint64 now = sqlite3_total_changes64(m_db);
    if (rowid <= r.last && r.totalChanges == changesBefore)
        r.totalChanges = now;
    else
        r.totalChanges = -1;
    // The insert changed its own row alone (the count takes in what triggers do), so the numbers
    // reserved for the other tables stay free: a run of inserts into several tables in turn (a card,
    // its rows, its outputs) would otherwise read every table's last number again at each AddNew.
    if (now != changesBefore + 1)
        return;
    for (auto it = m_reservations.begin(); it != m_reservations.end(); ++it)
        if (it->get() != &r && (*it)->totalChanges == changesBefore)
            (*it)->totalChanges = now;
}

qint64 DatabaseCore::totalChanges() const
{
    return m_db ? sqlite3_total_changes64(m_db) : 0;
}

// ---------------------------------------------------------------------------------------------
// SqlCatalog

bool DatabaseCore::isTable(const QString& name) const
{
    return !const_cast<DatabaseCore*>(this)->storedTableName(name).isEmpty();
}

bool DatabaseCore::isQuery(const QString& name) const
{
    return m_queries.contains(foldName(name));
}

QString DatabaseCore::tableName(const QString& name) const
{
    return const_cast<DatabaseCore*>(this)->storedTableName(name);
}

std::vector<CatalogColumn> DatabaseCore::tableColumns(const QString& table) const
{
    std::vector<CatalogColumn> out;
    if (!isTable(table))
        return out;
    const TableDef& def = const_cast<DatabaseCore*>(this)->tableDef(table);
    for (const FieldDef& f : def.fields) {
        ColumnHint hint = ColumnHint::None;
        switch (f.type) {
        case DaoType::Text:
        case DaoType::Memo: hint = ColumnHint::Text; break;
        case DaoType::Date: hint = ColumnHint::Date; break;
        case DaoType::Boolean: hint = ColumnHint::Boolean; break;
        case DaoType::Byte:
        case DaoType::Integer:
        case DaoType::Long: hint = ColumnHint::Integer; break;
        default: hint = ColumnHint::Real; break;
        }
        out.push_back({f.name, hint, int(f.type), f.type == DaoType::Text ? f.size : 0});
    }
    return out;
}

QString DatabaseCore::querySql(const QString& name) const
{
    auto it = m_queries.constFind(foldName(name));
    return it == m_queries.constEnd() ? QString() : it->sql;
}

}  // namespace db
