#include "platform/db/DatabaseCoreParts.h"

#include "platform/db/DbError.h"
#include "platform/db/DdlStatement.h"
#include "platform/db/JetSqlParser.h"
#include "platform/db/JetValue.h"
#include "platform/db/SchemaSql.h"
#include "platform/db/UnfinishedAction.h"
#include "platform/core/StopPoint.h"

#include <QDir>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <sys/mman.h>
#include <unistd.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>

namespace db {

const char* const DatabaseCore::kQueryTable = "korvel_querydefs";
const char* const DatabaseCore::kActionTable = "korvel_actions";
QString foldName(const QString& name)
{
    return name.toCaseFolded();
}

namespace coreparts {

// a text column of the current row of a statement
QString columnText(sqlite3_stmt* st, int column)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, column)));
}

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

namespace {

// True when the file system holding the database at `path` has no room for a write to it: next to no
// space left for this user, or one of its files grown to the limit the system puts on a file's size.
bool noRoomToWrite(const char* path)
{
    if (!path || !*path)
        return false;
    const QByteArray file(path);
    const QByteArray folder = file.left(std::max<qsizetype>(file.lastIndexOf('/'), 1));
    struct statvfs disk {};
    constexpr unsigned long long kNextToNothing = 1024 * 1024;
    if (::statvfs(folder.constData(), &disk) == 0 && (unsigned long long)disk.f_bavail * disk.f_frsize < kNextToNothing)
        return true;
    struct rlimit limit {};
    if (::getrlimit(RLIMIT_FSIZE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return false;
    for (const char* suffix : {"", "-wal", "-journal"}) {
        struct stat st {};
        if (::stat((file + suffix).constData(), &st) == 0 && (unsigned long long)st.st_size + 65536 >= (unsigned long long)limit.rlim_cur)
            return true;
    }
    return false;
}

}  // namespace

int failureCode(sqlite3* db)
{
    const int code = sqlite3_extended_errcode(db);
    if ((code & 0xff) == SQLITE_IOERR) {
        const int system = sqlite3_system_errno(db);
        if (system == ENOSPC || system == EDQUOT || system == EFBIG
            || ((code == SQLITE_IOERR_WRITE || code == SQLITE_IOERR_TRUNCATE || code == SQLITE_IOERR_FSYNC)
                && noRoomToWrite(sqlite3_db_filename(db, "main"))))
            return SQLITE_FULL;
    }
    return code;
}

std::atomic<bool> g_mappedPageLost{false};

namespace {

struct sigaction g_busBefore {};

// A page of a memory map that has no file under it any more reads as zeros from now on.
void onBusError(int signal, siginfo_t* info, void* context)
{
    if (info && info->si_code == BUS_ADRERR && info->si_addr) {
        const long size = ::sysconf(_SC_PAGESIZE);
        void* page = reinterpret_cast<void*>(reinterpret_cast<uintptr_t>(info->si_addr) & ~uintptr_t(size - 1));
        if (::mmap(page, size_t(size), PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0) != MAP_FAILED) {
            g_mappedPageLost.store(true, std::memory_order_relaxed);
            return;
        }
    }
    // Any other bus error is what it always was.
    if (g_busBefore.sa_flags & SA_SIGINFO) {
        if (g_busBefore.sa_sigaction) {
            g_busBefore.sa_sigaction(signal, info, context);
            return;
        }
    } else if (g_busBefore.sa_handler != SIG_DFL && g_busBefore.sa_handler != SIG_IGN && g_busBefore.sa_handler) {
        g_busBefore.sa_handler(signal);
        return;
    }
    ::signal(SIGBUS, SIG_DFL);
    ::raise(SIGBUS);
}

}  // namespace

void guardMappedReads()
{
    static std::once_flag installed;
    std::call_once(installed, [] {
        struct sigaction action {};
        action.sa_sigaction = &onBusError;
        action.sa_flags = SA_SIGINFO | SA_NODEFER;
        sigemptyset(&action.sa_mask);
        ::sigaction(SIGBUS, &action, &g_busBefore);
    });
}

QString damagedFileMessage(sqlite3* db)
{
    const char* file = db ? sqlite3_db_filename(db, "main") : nullptr;
    return QStringLiteral("Файл базы данных \"%1\" повреждён или укорочен другой программой. Закройте программу и запустите её снова: "
                          "она предложит восстановить базу данных из копии")
        .arg(QDir::toNativeSeparators(QString::fromUtf8(file ? file : "")));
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
        case SQLITE_NOTADB:
            // A file shortened or overwritten by another program while this one works on it reads so.
            explained = damagedFileMessage(db);
            break;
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

QString backupFailure(sqlite3* copy, sqlite3* source)
{
    const int code = failureCode(copy);
    const int primary = code & 0xff;
    if (primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB || code == SQLITE_IOERR_SHORT_READ || code == SQLITE_IOERR_READ
        || g_mappedPageLost.load(std::memory_order_relaxed))
        return damagedFileMessage(source);
    return engineMessage(copy, code);
}

}  // namespace coreparts

using namespace coreparts;

// A failure of the engine on the connection `db`: a write refused at its commit because the file is
// gone is reported as such, the rest as throwEngineError reports them.
[[noreturn]] void throwFailure(sqlite3* db, const QString& message, const QString& statement, int code)
{
    noteUnreadFile(db, code);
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
    // A write outside any transaction that may change a guarded table gets a transaction of its own that
    // raises the kept figures' stamp (asked only of a write about to begin outside a transaction).
    if (!sqlite3_stmt_readonly(stmt) && !sqlite3_stmt_busy(stmt)) [[unlikely]] {
        sqlite3* db = sqlite3_db_handle(stmt);
        if (sqlite3_get_autocommit(db)) {
            DatabaseCore* core = nullptr;
            {
                QMutexLocker lock(&g_openMutex);
                const auto it = g_cores.find(db);
                core = it == g_cores.end() ? nullptr : it->second;
            }
            if (core && core->writesGuardedOnItsOwn(stmt))
                return core->stepWithStamp(stmt, shown);
        }
    }
    noteStep();
    int rc = sqlite3_step(stmt);
    // (what a page gone from under the map held reads as zeros: no row read since is what the file held)
    if (g_mappedPageLost.load(std::memory_order_relaxed)) [[unlikely]] {
        sqlite3* db = sqlite3_db_handle(stmt);
        const QString message = damagedFileMessage(db);
        sqlite3_reset(stmt);
        noteUnreadFile(db, SQLITE_CORRUPT);
        throwEngineError(message, shown, SQLITE_CORRUPT);
    }
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    sqlite3* db = sqlite3_db_handle(stmt);
    int code = failureCode(db);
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
// Statements

void DatabaseCore::fail(const QString& statement) const
{
    int code = failureCode(m_db);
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

namespace {

// The statement's first word, upper-cased (blanks and comments before it skipped).
QByteArray firstWord(const char* sql)
{
    const char* p = sql;
    for (;;) {
        while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r')
            ++p;
        if (p[0] == '-' && p[1] == '-') {
            while (*p && *p != '\n')
                ++p;
        } else if (p[0] == '/' && p[1] == '*') {
            const char* end = std::strstr(p + 2, "*/");
            p = end ? end + 2 : p + std::strlen(p);
        } else {
            break;
        }
    }
    const char* start = p;
    while ((*p >= 'A' && *p <= 'Z') || (*p >= 'a' && *p <= 'z'))
        ++p;
    return QByteArray(start, int(p - start)).toUpper();
}

}  // namespace

bool DatabaseCore::writesGuardedOnItsOwn(sqlite3_stmt* stmt) const
{
    if (!m_guardAll && m_guarded.empty())
        return false;
    const char* sql = sqlite3_sql(stmt);
    if (!sql)
        return false;
    // Only a statement of rows writes them; without triggers run (the program's tables cascade nothing)
    // such a statement writes no table it does not name.
    const QByteArray word = firstWord(sql);
    if (word != "INSERT" && word != "UPDATE" && word != "DELETE" && word != "REPLACE" && word != "WITH")
        return false;
    if (m_guardAll || m_triggersRun)
        return true;
    const QByteArray text = QByteArray(sql).toLower();
    for (const QByteArray& table : m_guarded)
        if (text.contains(table.toLower()))
            return true;
    return false;
}

bool DatabaseCore::stepWithStamp(sqlite3_stmt* stmt, const QString& shown)
{
    exec(QStringLiteral("BEGIN"));
    try {
        // (raised first: the statement's count of rows changed is what the caller reads next)
        m_guardedWritten = true;
        raiseStampIfDue();
        const bool row = stepStatement(stmt, shown);
        if (row) {
            // a write that gives back rows is no statement of this program: finished before its commit
            while (stepStatement(stmt, shown)) {
            }
            sqlite3_reset(stmt);
        }
        exec(QStringLiteral("COMMIT"));
        return false;
    } catch (...) {
        if (!sqlite3_get_autocommit(m_db)) {
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
            if (m_watch)
                m_watch->undone();
        }
        throw;
    }
}

void DatabaseCore::raiseStampIfDue()
{
    if (!m_guardedWritten || m_stampCurrent || !m_db || sqlite3_get_autocommit(m_db))
        return;
    // The row of the stamp may be gone (another program took it away): the figures then hold for
    // nothing, and nothing is raised.
    if (!hasStampTable()) {
        m_stampCurrent = true;
        return;
    }
    Statement st = prepare(stampRaiseSql());
    st.bind(1, QString::fromLatin1(kStampRow));
    st.step();
    m_stampCurrent = true;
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
        bool ownTransaction = false;
        if (!sqlite3_stmt_readonly(stmt) && sqlite3_get_autocommit(db) && writesGuardedOnItsOwn(stmt)) {
            // (see stepStatement)
            ownTransaction = true;
            try {
                exec(QStringLiteral("BEGIN"));
                m_guardedWritten = true;
                raiseStampIfDue();
            } catch (...) {
                if (!sqlite3_get_autocommit(db))
                    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
                sqlite3_finalize(stmt);
                throw;
            }
        }
        noteStep();
        do {
            rc = sqlite3_step(stmt);
        } while (rc == SQLITE_ROW);
        if (ownTransaction && rc == SQLITE_DONE) {
            changes = sqlite3_changes64(db);
            sqlite3_finalize(stmt);
            stmt = nullptr;
            try {
                exec(QStringLiteral("COMMIT"));
            } catch (...) {
                if (!sqlite3_get_autocommit(db))
                    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
                throw;
            }
            continue;
        }
        if (ownTransaction && rc != SQLITE_DONE) {
            const int code = failureCode(db);
            const QString message = engineMessage(db, code);
            sqlite3_finalize(stmt);
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            if (m_watch)
                m_watch->undone();
            noteUnreadFile(db, code);
            if ((code & 0xff) == SQLITE_BUSY || (code & 0xff) == SQLITE_LOCKED)
                throw DatabaseLockedError(message, named, code);
            throw DbError(message, named, code);
        }
        if (rc != SQLITE_DONE) {
            int code = failureCode(db);
            QString message = engineMessage(db, code);
            sqlite3_finalize(stmt);
            noteUnreadFile(db, code);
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

void DatabaseCore::nameWithValues(DbError& error, const QString& jetSql, const SqlParams& values, const QString& given)
{
    if (error.statement() != jetSql)
        return;
    try {
        error.setStatement(FillJetParameters(jetSql, values));
    } catch (const DbError&) {
        // the values do not fit the marks: the error names the text as it was given
        if (!given.isEmpty())
            error.setStatement(given);
    }
}

// Whether a character next to a mark could join the literal written there into another token.
static bool joinsLiteral(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('.') || c == QChar(0x2116);
}

DatabaseCore::Translation DatabaseCore::translate(const QString& jetSql, const SqlParams& values, bool addRowids, QString& shown)
{
    shown = jetSql;
    QByteArray codes;
    std::vector<QVariant> bound;
    if (!BoundParameterForms(values, codes, bound)) {
        shown = FillJetParameters(jetSql, values);
        return translate(shown, addRowids);
    }
    if (const JetValuePlan* plan = m_translations.valuePlan(jetSql, addRowids, codes)) {
        if (!plan->translation) {
            shown = FillJetParameters(jetSql, values);
            return translate(shown, addRowids);
        }
        Translation out{plan->translation, {}};
        out.params.reserve(plan->value.size());
        for (size_t i = 0; i < plan->value.size(); ++i)
            out.params.push_back(plan->value[i] < 0 ? plan->literal[i] : bound[size_t(plan->value[i])]);
        return out;
    }
    // The first statement of this text and these forms: translated with its values written in, and
    // the literals of the values found in it, so that the next one binds its values in their place.
    std::vector<std::pair<qsizetype, qsizetype>> spans;
    shown = FillJetParameters(jetSql, values, spans);
    Translation out = translate(shown, addRowids);
    JetValuePlan plan;
    QString key;
    std::vector<JetSqlLexer::Literal> literals;
    bool fits = JetSqlLexer::fingerprint(shown, key, literals) && literals.size() == out.params.size();
    // A literal run together with what stands beside its mark reads as something else.
    for (size_t k = 0; fits && k < spans.size(); ++k) {
        const qsizetype from = spans[k].first, to = spans[k].first + spans[k].second;
        fits = !(from > 0 && joinsLiteral(shown.at(from - 1))) && !(to < shown.size() && joinsLiteral(shown.at(to)));
    }
    if (fits) {
        plan.value.assign(literals.size(), -1);
        plan.literal.resize(literals.size());
        std::vector<char> placed(values.size(), 0);
        size_t k = 0;
        for (size_t i = 0; fits && i < literals.size(); ++i) {
            const JetSqlLexer::Literal& l = literals[i];
            while (k < spans.size() && spans[k].first + spans[k].second <= l.start)
                ++k;
            if (k >= spans.size() || l.start < spans[k].first) {
                plan.literal[i] = out.params[i];   // the text's own
                continue;
            }
            // A value's literal is the whole of what it was written as (a negative one inside "(-" and ")").
            const char code = codes[qsizetype(k)];
            const bool negative = code >= 'a' && code <= 'z';
            const qsizetype start = spans[k].first + (negative ? 2 : 0), length = spans[k].second - (negative ? 3 : 0);
            fits = code != 'N' && code != 'T' && code != 'F' && !placed[k] && l.start == start && l.length == length
                   && out.params[i].typeId() == bound[k].typeId() && out.params[i] == bound[k];
            placed[k] = 1;
            plan.value[i] = int(k);
        }
        for (size_t v = 0; fits && v < values.size(); ++v)
            fits = placed[v] || codes[qsizetype(v)] == 'N' || codes[qsizetype(v)] == 'T' || codes[qsizetype(v)] == 'F';
    }
    if (fits)
        plan.translation = out.sql;
    else
        plan = JetValuePlan();
    m_translations.keepValuePlan(jetSql, addRowids, codes, std::move(plan));
    return out;
}

QString coreparts::stripStatement(const QString& jetSql)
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

long long DatabaseCore::execute(const QString& jetSql, const SqlParams& values)
{
    const QString s = stripStatement(jetSql);
    if (values.empty() || s.isEmpty() || DdlStatement::isDdl(s) || !bareName(s).isEmpty())
        return execute(FillJetParameters(jetSql, values));
    try {
        QString shown;
        auto tr = translate(s, values, false, shown);
        if ((tr->kind != SqlKind::Insert && tr->kind != SqlKind::Update && tr->kind != SqlKind::Delete)
            || tr->sql.contains(QLatin1Char(';')))
            return execute(shown == s ? FillJetParameters(s, values) : shown);
        if (tr->kind == SqlKind::Insert && !tr->targetTable.isEmpty())
            keepReservedNumbers(tr->targetTable);
        Statement st = prepare(tr->sql, shown);
        bindParams(st, tr.params);
        st.step();
        return sqlite3_changes64(m_db);
    } catch (DbError& e) {
        nameWithValues(e, s, values, jetSql);
        throw;
    }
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
// Transactions

void DatabaseCore::beginTrans()
{
    if (m_transLevel == 0) {
        UnfinishedAction::commitAbandoned(m_path);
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
        // The commit that stores a user action under way carries the action's mark: whether the action
        // was stored is then what the file says, at any instant of a kill.
        raiseStampIfDue();
        const std::optional<UnfinishedAction::CommitMark> mark = UnfinishedAction::takeCommitMark(m_path);
        if (mark) {
            writeActionMark(mark->token, mark->step);
            StopPoint("action-commit-due");
        }
        exec(QStringLiteral("COMMIT"));
        if (mark)
            StopPoint("action-committed");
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
        UnfinishedAction::commitAbandoned(m_path);
        // A commit the engine refused (the file gone) has already undone the transaction.
        if (!sqlite3_get_autocommit(handle()))
            exec(QStringLiteral("ROLLBACK"));
    } else {
        exec(QStringLiteral("ROLLBACK TO korvel_t%1; RELEASE korvel_t%1").arg(m_transLevel - 1));
        savepointUndone();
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

void DatabaseCore::writeActionMark(const QString& token, int step)
{
    // One row: the marks of earlier actions were read by the start that followed them, or belong to
    // actions that ended with their program.
    exec(QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (token TEXT PRIMARY KEY, step INTEGER NOT NULL)").arg(QLatin1String(kActionTable)));
    Statement clear = prepare(QStringLiteral("DELETE FROM %1 WHERE token <> ?1").arg(QLatin1String(kActionTable)));
    clear.bind(1, token);
    clear.step();
    Statement mark = prepare(QStringLiteral("INSERT OR REPLACE INTO %1 (token, step) VALUES (?1, ?2)").arg(QLatin1String(kActionTable)));
    mark.bind(1, token);
    mark.bind(2, step);
    mark.step();
}

// ---------------------------------------------------------------------------------------------
// Auto-increment numbers

std::shared_ptr<DatabaseCore::Reservation> DatabaseCore::reservation(const QString& key)
{
    std::shared_ptr<Reservation>& r = m_reservations[key];
    if (!r) {
        r = std::make_shared<Reservation>();
        m_reservationList.push_back(r.get());
    }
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
    if (sqlite3_changes(m_db) > 0 && (*it)->totalChanges == total) {
        (*it)->totalChanges = sqlite3_total_changes64(m_db);
        (*it)->engineNext = 0;
    }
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
    // The engine numbers a new row past the table's largest row id and its sequence.
    qint64 engineTop = 0;
    {
        Statement st = prepare(QStringLiteral("SELECT 1 FROM sqlite_master WHERE name = 'sqlite_sequence'"));
        if (st.step()) {
            st.release();
            Statement seq = prepare(QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = ?"));
            seq.bind(1, stored);
            if (seq.step())
                engineTop = std::max<qint64>(engineTop, sqlite3_column_int64(seq.get(), 0));
        }
    }
    {
        Statement st = prepare(QStringLiteral("SELECT max(rowid) FROM ") + SchemaSql::quote(stored));
        if (st.step())
            engineTop = std::max<qint64>(engineTop, sqlite3_column_int64(st.get(), 0));
    }
    r.last = std::max(r.last, engineTop) + 1;
    r.engineNext = engineTop + 1;
    r.totalChanges = total;
    return r.last;
}

void DatabaseCore::noteInsert(Reservation& r, qint64 rowid, qint64 changesBefore)
{
    const qint64 now = sqlite3_total_changes64(m_db);
    if (rowid <= r.last && r.totalChanges == changesBefore) {
        r.totalChanges = now;
        if (r.engineNext > 0 && rowid >= r.engineNext && now == changesBefore + 1)
            r.engineNext = rowid + 1;
        else if (now != changesBefore + 1)
            r.engineNext = 0;
    } else {
        r.totalChanges = -1;
        r.engineNext = 0;
    }
    // The insert changed its own row alone (the count takes in what triggers do), so the numbers
    // reserved for the other tables stay free: a run of inserts into several tables in turn (a card,
    // its rows, its outputs) would otherwise read every table's last number again at each AddNew.
    if (now != changesBefore + 1)
        return;
    for (Reservation* other : m_reservationList)
        if (other != &r && other->totalChanges == changesBefore)
            other->totalChanges = now;
}

qint64 DatabaseCore::totalChanges() const
{
    return m_db ? sqlite3_total_changes64(m_db) : 0;
}

}  // namespace db
