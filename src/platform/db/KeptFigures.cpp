#include "platform/db/DatabaseCoreParts.h"

#include "platform/db/DbError.h"
#include "platform/db/SchemaSql.h"

#include <QCryptographicHash>

#include <algorithm>

namespace db {

using namespace coreparts;

// The figures a start takes from the file in place of a count live in the file itself, in the table
// korvel_kept: one row per kind of figures (its name, the stamp it was counted at, the figures and a
// digest), and the row named "" that holds the stamp of the counted tables. Every table the figures are
// counted from carries three triggers that raise that stamp at any insert, update or delete, whoever
// writes it through the engine: another program's write makes every figure counted before it stale,
// and a copy of the file (put back, restored, brought from another machine) carries its own figures
// and stamp. The digest covers the layout of the counted tables and of their triggers as well, so a
// table rebuilt, a trigger dropped or altered, or a record damaged or written by another program is
// never taken for the figures of the file as it stands.

const char* const DatabaseCore::kKeptTable = "korvel_kept";

namespace {

// What the digest of a record starts with: a new layout of the record is never read as an old one.
constexpr char kKeptRecordKind[] = "korvel-kept-1";

const char* const kTriggerOps[] = {"INSERT", "UPDATE", "DELETE"};

QString triggerName(const QString& table, const char* op)
{
    return QStringLiteral("korvel_kept_%1_%2").arg(table.toLower(), QString::fromLatin1(op).toLower());
}

QString triggerSql(const QString& table, const char* op)
{
    return QStringLiteral("CREATE TRIGGER \"%1\" AFTER %2 ON \"%3\" BEGIN UPDATE %4 SET stamp = stamp + 1 WHERE name = ''; END")
        .arg(triggerName(table, op), QString::fromLatin1(op), table, QLatin1String(DatabaseCore::kKeptTable));
}

}  // namespace

bool DatabaseCore::isKeptFiguresTrigger(const QString& name, const QString& table, const QString& sql)
{
    for (const char* op : kTriggerOps)
        if (name == triggerName(table, op))
            return sql == triggerSql(table, op);
    return false;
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
    if (!keptLayout(countedFrom))
        return std::nullopt;
    Statement st = prepare(QStringLiteral("SELECT stamp FROM %1 WHERE name = ''").arg(QLatin1String(kKeptTable)));
    if (!st.step() || sqlite3_column_type(st.get(), 0) != SQLITE_INTEGER)
        return std::nullopt;
    return sqlite3_column_int64(st.get(), 0);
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
        exec(QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (name TEXT PRIMARY KEY, stamp INTEGER NOT NULL, figures BLOB, digest BLOB)").arg(kept));
        exec(QStringLiteral("INSERT OR IGNORE INTO %1 (name, stamp) VALUES ('', 0)").arg(kept));
        for (const QString& table : countedFrom) {
            const QString stored = storedTableName(table);
            if (stored.isEmpty())
                throw DbError(QStringLiteral("Нет таблицы %1").arg(table), QString(), SQLITE_ERROR);
            for (const char* op : kTriggerOps) {
                Statement st = prepare(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'trigger' AND name = ?1"));
                st.bind(1, triggerName(stored, op));
                const bool found = st.step();
                const bool same = found && columnText(st.get(), 0) == triggerSql(stored, op);
                st.release();
                if (same)
                    continue;
                if (found)
                    exec(QStringLiteral("DROP TRIGGER \"%1\"").arg(triggerName(stored, op)));
                exec(triggerSql(stored, op));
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
    });
    if (madeAnew)
        schemaChanged();
}

}  // namespace db
