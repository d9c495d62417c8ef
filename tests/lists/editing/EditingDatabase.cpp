#include "EditingDatabase.h"

#include "data/common/AppState.h"
#include "data/maintenance/OpenAndVerifyDatabase.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

const QString& schemaFile()
{
    static QTemporaryDir folder;
    static const QString file = [] {
        const QString made = QDir(folder.path()).filePath(QStringLiteral("schema.db"));
        EXPECT_TRUE(OpenAndVerifyDatabase(made, true));
        EXPECT_TRUE(OpenAndVerifyDatabase(made, false));
        return made;
    }();
    return file;
}

}  // namespace

EditingDatabase::EditingDatabase()
{
    const QString work = QDir(m_folder.path()).filePath(QStringLiteral("editing.db"));
    QFile::copy(schemaFile(), work);
    QFile::setPermissions(work, QFile::permissions(work) | QFileDevice::WriteOwner);
    AppState& s = appState();
    s.databasePath = work;
    s.currentDatabase = db::Database::open(work, true);
    s.databasePrepared = true;
    if (!s.currentDatabase->hasTable(QStringLiteral("VIDZHIR")))
            run({QStringLiteral("CREATE TABLE VIDZHIR (IDzhir COUNTER PRIMARY KEY, naim TEXT(100));"),
                 QStringLiteral("CREATE TABLE TIPZHAR (IDzhar COUNTER PRIMARY KEY, naim TEXT(100));"),
                 QStringLiteral("CREATE TABLE UCHZHIR (IDuchzh COUNTER PRIMARY KEY, id_zhir LONG, id_zhar LONG);")});
}

EditingDatabase::~EditingDatabase()
{
    appState().currentDatabase.reset();
    appState().databasePrepared = false;
}

void EditingDatabase::run(const QStringList& statements)
{
    db::Database* database = appState().currentDatabase.get();
    database->beginTrans();
    for (const QString& sql : statements) {
        try {
            database->execute(sql);
        } catch (const std::exception& e) {
            ADD_FAILURE() << sql.toStdString() << ": " << e.what();
        }
    }
    database->commitTrans();
}

long long EditingDatabase::number(const QString& sql)
{
    auto rs = appState().currentDatabase->openRecordset(sql, db::RecordsetType::Snapshot);
    return rs->eof() ? 0 : rs->value(0).toLongLong();
}
