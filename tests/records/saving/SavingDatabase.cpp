#include "SavingDatabase.h"

#include "data/common/AppState.h"
#include "data/maintenance/OpenAndVerifyDatabase.h"
#include "platform/db/Database.h"
#include "platform/db/Field.h"
#include "platform/db/JetValue.h"
#include "platform/db/Recordset.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QString templateDatabase()
{
    static QTemporaryDir folder;
    static QString path;
    if (path.isEmpty()) {
        path = QDir(folder.path()).filePath(QStringLiteral("template.db"));
        EXPECT_TRUE(OpenAndVerifyDatabase(path, true));
        EXPECT_TRUE(OpenAndVerifyDatabase(path, false));
    }
    return path;
}

}  // namespace

SavingDatabase::SavingDatabase()
{
    m_path = m_dir.file(QStringLiteral("work.db"));
    QFile::copy(templateDatabase(), m_path);
    QFile::setPermissions(m_path, QFile::permissions(m_path) | QFileDevice::WriteOwner);
    appState().databasePath = m_path;
    appState().currentDatabase = db::Database::open(m_path, true);
}

SavingDatabase::~SavingDatabase()
{
    appState().currentDatabase.reset();
}

db::Database& SavingDatabase::database()
{
    return *appState().currentDatabase;
}

void SavingDatabase::exec(const QString& jetSql)
{
    database().execute(jetSql);
}

void SavingDatabase::execAll(const QStringList& statements)
{
    for (const QString& s : statements)
        exec(s);
}

QStringList SavingDatabase::rows(const QString& sql)
{
    QStringList result;
    auto rs = database().openRecordset(sql, db::RecordsetType::Snapshot);
    while (!rs->eof()) {
        QStringList cells;
        for (int i = 0; i < rs->fieldCount(); ++i)
            cells << db::JetValue::toText(rs->value(i));
        result << cells.join(QLatin1Char('|'));
        rs->moveNext();
    }
    return result;
}

QString SavingDatabase::dump()
{
    // Read through the open connection: the exclusive lock keeps the sqlite3 shell out while the test runs.
    QStringList lines;
    QStringList tables = database().tableNames();
    tables.sort(Qt::CaseInsensitive);
    for (const QString& table : tables) {
        lines << QStringLiteral("TABLE ") + table;
        lines << rows(QStringLiteral("select * from [%1]").arg(table));
    }
    QStringList queries = database().queryDefNames();
    queries.sort(Qt::CaseInsensitive);
    for (const QString& name : queries)
        lines << QStringLiteral("QUERY ") + name + QStringLiteral(": ") + database().queryDefSql(name);
    return lines.join(QLatin1Char('\n'));
}
