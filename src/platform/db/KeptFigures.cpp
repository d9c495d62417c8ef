#include "platform/db/DatabaseCoreParts.h"

#include "platform/db/DbError.h"
#include "platform/db/SchemaSql.h"

#include <QCryptographicHash>

#include <algorithm>

namespace db {

using namespace coreparts;

// The figures a start takes from the file in place of a count live in the file itself, in the table
// korvel_kept: one row per kind of figures (its name, the stamp it was counted at, the figures and a
// digest). The stamp of the counted tables is a row of the engine's own table of counters
// (sqlite_sequence), which no program can drop or rename: every counted table carries three triggers
// that raise it at any insert, update or delete by another program, and whatever that program drops
// (the table korvel_kept, the row of the stamp, a trigger) its writes never fail for it. The program's
// own connections run no triggers: a write of theirs to a counted table raises the stamp once, in the
// transaction that makes it (see DatabaseCore::raiseStampIfDue), so a row written costs nothing more. A
// copy of the file (put back, restored, brought from another machine) carries its own figures and
// stamp. The digest covers the layout of the counted tables and of their triggers as well, so a table
// rebuilt, a trigger dropped or altered, or a record damaged or written by another program is never
// taken for the figures of the file as it stands.
//
// A counted table is guarded only when it numbers its rows by the engine's counter (AUTOINCREMENT):
// the table of counters then is there for as long as the table and its triggers are.

const char* const DatabaseCore::kKeptTable = "korvel_kept";
const char* const DatabaseCore::kStampRow = "korvel_kept";

namespace {

// What the digest of a record starts with: a new layout of the record is never read as an old one.
constexpr char kKeptRecordKind[] = "korvel-kept-2";

const char* const kTriggerOps[] = {"INSERT", "UPDATE", "DELETE"};

QString triggerName(const QString& table, const char* op)
{
    return QStringLiteral("korvel_kept_%1_%2").arg(table.toLower(), QString::fromLatin1(op).toLower());
}

QString triggerSql(const QString& table, const char* op)
{
    return QStringLiteral("CREATE TRIGGER \"%1\" AFTER %2 ON \"%3\" BEGIN UPDATE sqlite_sequence SET seq = seq + 1 WHERE name = '%4'; END")
        .arg(triggerName(table, op), QString::fromLatin1(op), table, QLatin1String(DatabaseCore::kStampRow));
}

// The triggers an earlier version of the program made: they raised a stamp kept in korvel_kept itself,
// and failed every write to their tables once another program had dropped it. Recognised as the
// program's own and replaced.
QString earlierTriggerSql(const QString& table, const char* op)
{
    return QStringLiteral("CREATE TRIGGER \"%1\" AFTER %2 ON \"%3\" BEGIN UPDATE %4 SET stamp = stamp + 1 WHERE name = ''; END")
        .arg(triggerName(table, op), QString::fromLatin1(op), table, QLatin1String(DatabaseCore::kKeptTable));
}

}  // namespace

QString DatabaseCore::stampRaiseSql()
{
    return QStringLiteral("UPDATE sqlite_sequence SET seq = seq + 1 WHERE name = ?");
}

bool DatabaseCore::isKeptFiguresTrigger(const QString& name, const QString& table, const QString& sql)
{
    for (const char* op : kTriggerOps)
        if (name == triggerName(table, op))
            return sql == triggerSql(table, op) || sql == earlierTriggerSql(table, op);
    return false;
}

bool DatabaseCore::hasStampTable()
{
    Statement st = prepare(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'sqlite_sequence'"));
    return st.step();
}

bool DatabaseCore::numbersRowsByCounter(const QString& table)
{
    QStringList keys;
    {
        Statement st = prepare(QStringLiteral("SELECT name FROM pragma_table_info(?1) WHERE pk > 0"));
        st.bind(1, table);
        while (st.step())
            keys << columnText(st.get(), 0);
    }
    if (keys.size() != 1)
        return false;
    int autoincrement = 0;
    return sqlite3_table_column_metadata(m_db, "main", table.toUtf8().constData(), keys.front().toUtf8().constData(), nullptr,
                                         nullptr, nullptr, nullptr, &autoincrement)
               == SQLITE_OK
           && autoincrement != 0;
}

void DatabaseCore::loadGuarded()
{
    m_guarded.clear();
    m_guardAll = false;
    if (!m_db)
        return;
    bool foreign = false;
    try {
        const bool stamped = hasStampTable();
        Statement st = prepare(QStringLiteral("SELECT name, tbl_name, sql FROM sqlite_master WHERE type = 'trigger'"));
        while (st.step()) {
            const QString name = columnText(st.get(), 0), table = columnText(st.get(), 1);
            if (!isKeptFiguresTrigger(name, table, columnText(st.get(), 2)))
                foreign = true;
            if (stamped && name.startsWith(QLatin1String("korvel_kept_"))
                && std::find(m_guarded.begin(), m_guarded.end(), table.toUtf8()) == m_guarded.end())
                m_guarded.push_back(table.toUtf8());
        }
    } catch (const std::exception&) {
        // (a schema that cannot be read: every write is taken for one of a guarded table)
        m_guardAll = true;
    }
    // The connection runs no triggers while the file holds none but the guard's: its own writes keep the
    // stamp without them. A file opened without the start's check may bring another program's, which
    // then run as that program meant them to (the guard's with them).
    m_triggersRun = foreign;
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_ENABLE_TRIGGER, foreign ? 1 : 0, nullptr);
    placePreUpdateHook();
}

void DatabaseCore::mendKeptGuard()
{
    std::vector<QString> earlier;
    {
        Statement st = prepare(QStringLiteral("SELECT name, tbl_name, sql FROM sqlite_master WHERE type = 'trigger' AND name LIKE "
                                              "'korvel\\_kept\\_%' ESCAPE '\\'"));
        while (st.step()) {
            const QString name = columnText(st.get(), 0), table = columnText(st.get(), 1), sql = columnText(st.get(), 2);
            for (const char* op : kTriggerOps)
                if (name == triggerName(table, op) && sql == earlierTriggerSql(table, op))
                    earlier.push_back(name);
        }
    }
    if (earlier.empty())
        return;
    // The figures they guarded are of an earlier record's layout, never read again: the next figures
    // kept put the guard back.
    atomically([&] {
        for (const QString& name : earlier)
            exec(QStringLiteral("DROP TRIGGER \"%1\"").arg(name));
    });
    schemaChanged();
}

std::optional<QByteArray> DatabaseCore::keptLayout(const QStringList& countedFrom)
{
    // (the table itself: a layout of it another program made is not ours)
    QByteArray layout = kKeptRecordKind;
    {
        Statement st = prepare(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?1"));
        st.bind(1, QString::fromLatin1(kKeptTable));
        if (!st.step())
            return std::nullopt;
        layout += '\0' + columnText(st.get(), 0).toUtf8();
    }
    QStringList tables;
    for (const QString& table : countedFrom) {
        const QString stored = storedTableName(table);
        if (stored.isEmpty())
            return std::nullopt;
        tables << stored;
    }
    std::sort(tables.begin(), tables.end(), [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    for (const QString& table : std::as_const(tables)) {
        Statement st = prepare(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?1"));
        st.bind(1, table);
        if (!st.step())
            return std::nullopt;
        layout += '\0' + columnText(st.get(), 0).toUtf8();
        st.release();
        for (const char* op : kTriggerOps) {
            Statement trigger = prepare(QStringLiteral("SELECT sql, tbl_name FROM sqlite_master WHERE type = 'trigger' AND name = ?1"));
            trigger.bind(1, triggerName(table, op));
            if (!trigger.step())
                return std::nullopt;
            const QString sql = columnText(trigger.get(), 0);
            if (sql != triggerSql(table, op) || columnText(trigger.get(), 1) != table)
                return std::nullopt;
            layout += '\0' + sql.toUtf8();
        }
    }
    return layout;
}

std::optional<long long> DatabaseCore::countedStamp(const QStringList& countedFrom)
{
    if (!keptLayout(countedFrom) || !hasStampTable())
        return std::nullopt;
    // A write of this connection's own transaction not yet stamped is stamped now: the figures counted
    // before it are stale at once, for this connection too.
    raiseStampIfDue();
    Statement st = prepare(QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = ?1"));
    st.bind(1, QString::fromLatin1(kStampRow));
    if (!st.step() || sqlite3_column_type(st.get(), 0) != SQLITE_INTEGER)
        return std::nullopt;
    const long long stamp = sqlite3_column_int64(st.get(), 0);
    // (a row of the stamp another program doubled is no stamp)
    if (st.step())
        return std::nullopt;
    return stamp;
}

namespace {

QByteArray keptDigest(const QByteArray& layout, const QString& name, long long stamp, const QByteArray& figures)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(layout);
    hash.addData(QByteArrayView("\0", 1));
    hash.addData(name.toUtf8());
    hash.addData(QByteArrayView("\0", 1));
    hash.addData(QByteArray::number(stamp));
    hash.addData(QByteArrayView("\0", 1));
    hash.addData(figures);
    return hash.result();
}

}  // namespace

std::optional<QByteArray> DatabaseCore::keptFigures(const QString& name, const QStringList& countedFrom, qint64 atMostBytes)
{
    const std::optional<QByteArray> layout = keptLayout(countedFrom);
    if (!layout)
        return std::nullopt;
    const std::optional<long long> stamp = countedStamp(countedFrom);
    if (!stamp || name.isEmpty())
        return std::nullopt;
    if (atMostBytes >= 0) {
        // (the length of a stored value is read without its bytes)
        Statement size = prepare(QStringLiteral("SELECT length(figures) FROM %1 WHERE name = ?1").arg(QLatin1String(kKeptTable)));
        size.bind(1, name);
        if (!size.step() || sqlite3_column_int64(size.get(), 0) > atMostBytes)
            return std::nullopt;
    }
    Statement st = prepare(QStringLiteral("SELECT stamp, figures, digest FROM %1 WHERE name = ?1").arg(QLatin1String(kKeptTable)));
    st.bind(1, name);
    if (!st.step() || sqlite3_column_type(st.get(), 0) != SQLITE_INTEGER || sqlite3_column_int64(st.get(), 0) != *stamp)
        return std::nullopt;
    const auto blob = [&](int column) {
        const void* data = sqlite3_column_blob(st.get(), column);
        return QByteArray(static_cast<const char*>(data), data ? sqlite3_column_bytes(st.get(), column) : 0);
    };
    const QByteArray figures = blob(1);
    if (blob(2) != keptDigest(*layout, name, *stamp, figures))
        return std::nullopt;
    return figures;
}

void DatabaseCore::keepFigures(const QString& name, const QStringList& countedFrom, const QByteArray& figures)
{
    if (name.isEmpty())
        throw DbError(QStringLiteral("Сохраняемым итогам не задано имя"), QString(), SQLITE_MISUSE);
    bool madeAnew = false;
    atomically([&] {
        const QString kept = QLatin1String(kKeptTable);
        QStringList stored;
        for (const QString& table : countedFrom) {
            stored << storedTableName(table);
            if (stored.back().isEmpty())
                throw DbError(QStringLiteral("Нет таблицы %1").arg(table), QString(), SQLITE_ERROR);
            if (!numbersRowsByCounter(stored.back()))
                throw DbError(QStringLiteral("Итоги таблицы %1 не сохраняются: она не нумерует записи счетчиком").arg(table), QString(),
                              SQLITE_ERROR);
        }
        exec(QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (name TEXT PRIMARY KEY, stamp INTEGER NOT NULL, figures BLOB, digest BLOB)").arg(kept));
        // (the row that held the stamp in an earlier layout)
        exec(QStringLiteral("DELETE FROM %1 WHERE name = ''").arg(kept));
        // The stamp: one row, made anew past every stamp a record holds where another program took it
        // away or doubled it, so that no figures of before come to hold again.
        {
            Statement rows = prepare(QStringLiteral("SELECT count(*) FROM sqlite_sequence WHERE name = ?1"));
            rows.bind(1, QString::fromLatin1(kStampRow));
            const bool one = rows.step() && sqlite3_column_int64(rows.get(), 0) == 1;
            rows.release();
            if (!one) {
                Statement drop = prepare(QStringLiteral("DELETE FROM sqlite_sequence WHERE name = ?1"));
                drop.bind(1, QString::fromLatin1(kStampRow));
                drop.step();
                drop.release();
                Statement make = prepare(
                    QStringLiteral("INSERT INTO sqlite_sequence (name, seq) SELECT ?1, coalesce(max(stamp), 0) + 1 FROM %1").arg(kept));
                make.bind(1, QString::fromLatin1(kStampRow));
                make.step();
            }
        }
        for (const QString& table : std::as_const(stored)) {
            for (const char* op : kTriggerOps) {
                Statement st = prepare(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'trigger' AND name = ?1"));
                st.bind(1, triggerName(table, op));
                const bool found = st.step();
                const bool same = found && columnText(st.get(), 0) == triggerSql(table, op);
                st.release();
                if (same)
                    continue;
                if (found)
                    exec(QStringLiteral("DROP TRIGGER \"%1\"").arg(triggerName(table, op)));
                exec(triggerSql(table, op));
                madeAnew = true;
            }
        }
        const std::optional<QByteArray> layout = keptLayout(countedFrom);
        const std::optional<long long> stamp = countedStamp(countedFrom);
        if (!layout || !stamp)
            throw DbError(QStringLiteral("Не удалось записать итоги %1").arg(name), QString(), SQLITE_ERROR);
        Statement write = prepare(QStringLiteral("INSERT OR REPLACE INTO %1 (name, stamp, figures, digest) VALUES (?1, ?2, ?3, ?4)").arg(kept));
        write.bind(1, name);
        write.bind(2, *stamp);
        write.bind(3, figures);
        write.bind(4, keptDigest(*layout, name, *stamp, figures));
        write.step();
        // (a write of the transaction after these figures raises the stamp again)
        m_stampCurrent = false;
    });
    if (madeAnew)
        schemaChanged();
}

}  // namespace db
