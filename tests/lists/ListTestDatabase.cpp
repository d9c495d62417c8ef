/*
 * Gives each test its own writable copy of a template database that is built once per process. The
 * constructor publishes the copy through appState(); exec and column use whatever connection
 * stands there, so a second live object would redirect the first.
 */
#include "ListTestDatabase.h"

#include "data/common/AppState.h"
#include "data/maintenance/OpenAndVerifyDatabase.h"
#include "platform/db/Database.h"
#include "platform/db/JetValue.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

QString templateDatabase()
{
    static QTemporaryDir folder;
    static QString path;
    // The static path is empty just on the first call, so later tests copy the finished file.
    if (path.isEmpty()) {
        path = QDir(folder.path()).filePath(QStringLiteral("template.db"));
        EXPECT_TRUE(OpenAndVerifyDatabase(path, true));
        EXPECT_TRUE(OpenAndVerifyDatabase(path, false));
    }
    return path;
}

}  // namespace

ListTestDatabase::ListTestDatabase()
{
    m_path = QDir(m_dir.path()).filePath(QStringLiteral("work.db"));
    QFile::copy(templateDatabase(), m_path);
    // QFile::copy carries the template's permissions over; the owner's write bit is added before
    // the file is opened.
    QFile::setPermissions(m_path, QFile::permissions(m_path) | QFileDevice::WriteOwner);
    appState().databasePath = m_path;
    appState().currentDatabase = db::Database::open(m_path, true);
    appState().databasePrepared = true;
}

ListTestDatabase::~ListTestDatabase()
{
    // The connection goes before m_dir, which removes its folder when the members are destroyed.
    appState().currentDatabase.reset();
    appState().databasePrepared = false;
    appState().windowCode = 0;
}

void ListTestDatabase::exec(const QStringList& statements)
{
    db::Database* database = appState().currentDatabase.get();
    database->beginTrans();
    for (const QString& s : statements) {
        try {
            database->execute(s);
        } catch (const std::exception& e) {
            // The loop goes on after a failure, and the commit below still runs.
            ADD_FAILURE() << "statement failed: " << s.toStdString() << "\n" << e.what();
        }
    }
    database->commitTrans();
}

QStringList ListTestDatabase::column(const QString& sql, const QString& field)
{
    QStringList values;
    try {
        auto rs = appState().currentDatabase->openRecordset(sql, db::RecordsetType::Snapshot);
        for (; !rs->eof(); rs->moveNext())
            values << db::JetValue::toText(rs->value(field));
    } catch (const std::exception& e) {
        ADD_FAILURE() << "query failed: " << sql.toStdString() << "\n" << e.what();
    }
    return values;
}
