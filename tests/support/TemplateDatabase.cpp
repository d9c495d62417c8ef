#include "support/TemplateDatabase.h"

#include "data/common/AppState.h"
#include "data/common/DbAccess.h"
#include "data/maintenance/OpenAndVerifyDatabase.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"

#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <gtest/gtest.h>

QString TemplateDatabaseFile(int opens, const QStringList& emptiedTables)
{
    static QTemporaryDir folder;
    static QMap<QString, QString> made;
    const QString key = QString::number(opens) + QLatin1Char(':') + emptiedTables.join(QLatin1Char(','));
    if (made.contains(key))
        return made.value(key);
    const QString file = folder.filePath(QStringLiteral("template%1.db").arg(made.size()));
    EXPECT_TRUE(OpenAndVerifyDatabase(file, true));
    for (int i = 0; i < opens; ++i)
        EXPECT_TRUE(OpenAndVerifyDatabase(file, false));
    if (!emptiedTables.isEmpty()) {
        auto database = db::Database::open(file);
        database->beginTrans();
        for (const QString& table : emptiedTables)
            database->execute(QStringLiteral("DELETE FROM ") + table);
        database->commitTrans();
        database->close();
    }
    made.insert(key, file);
    return file;
}

const QStringList& ReferenceBookTables()
{
    static const QStringList tables = {"vitamin", "products", "vitamin_quantity", "SEZON", "product_group", "ed_izmer", "eating",
                                       "type_culinary", "type_eating", "type_menu", "FNORMS", "FNORMS_VIT", "SOBBLUD", "norms",
                                       "NORMS_POINT", "replace", "RASPS_CALL", "card_recipes", "recipes", "output", "CARD_VITAMIN",
                                       "RECEPTUR", "type_meal", "days", "plan_menu"};
    return tables;
}

QString EmptyReferenceBooksTemplate()
{
    return TemplateDatabaseFile(1, ReferenceBookTables());
}

TemplateDatabase::TemplateDatabase(int opens, const QStringList& emptiedTables)
    : TemplateDatabase(TemplateDatabaseFile(opens, emptiedTables))
{
}

TemplateDatabase::TemplateDatabase(const QString& templateFile)
    : m_path(m_dir.file(QStringLiteral("work.db")))
{
    EXPECT_TRUE(QFile::copy(templateFile, m_path));
    QFile::setPermissions(m_path, QFile::permissions(m_path) | QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    appState().databasePath = m_path;
    appState().currentDatabase = db::Database::open(m_path, true);
}

TemplateDatabase::~TemplateDatabase()
{
    if (appState().currentDatabase)
        appState().currentDatabase->close();
    appState().currentDatabase.reset();
}

db::Database& TemplateDatabase::database()
{
    return *appState().currentDatabase;
}

void TemplateDatabase::reopen()
{
    appState().currentDatabase.reset();
    appState().currentDatabase = db::Database::open(m_path, true);
}

void TemplateDatabase::exec(const QString& jetSql)
{
    try {
        database().execute(jetSql);
    } catch (const std::exception& e) {
        ADD_FAILURE() << "statement failed: " << jetSql.toStdString() << "\n" << e.what();
    }
}

void TemplateDatabase::execAll(const QStringList& statements)
{
    database().beginTrans();
    for (const QString& s : statements)
        exec(s);
    database().commitTrans();
}

QVariant TemplateDatabase::insert(const QString& table, std::initializer_list<std::pair<const char*, QVariant>> values)
{
    auto rs = database().openRecordset(table, db::RecordsetType::Dynaset);
    rs->addNew();
    for (const auto& [name, v] : values)
        rs->setValue(QString::fromUtf8(name), v);
    const QVariant key = rs->value(0);
    rs->update();
    return key;
}

QVariant TemplateDatabase::value(const QString& sql, const QString& field)
{
    return DbLookupValue(sql, field);
}

long long TemplateDatabase::count(const QString& sql)
{
    return DbRecordCount(sql);
}

QString TemplateDatabase::dump(const QStringList& leftOut)
{
    // The rows of every table, read through the layer (the file stays open exclusively).
    QString text;
    QStringList tables = database().tableNames();
    tables.sort();
    for (const QString& t : tables) {
        if (leftOut.contains(t, Qt::CaseInsensitive))
            continue;
        auto rs = database().openRecordset(QStringLiteral("select * from [%1]").arg(t), db::RecordsetType::Snapshot);
        text += QStringLiteral("== %1\n").arg(t);
        for (; !rs->eof(); rs->moveNext()) {
            QStringList cells;
            for (int i = 0; i < rs->fieldCount(); ++i)
                cells << rs->value(i).toString();
            text += cells.join(QLatin1Char('|')) + QLatin1Char('\n');
        }
    }
    return text;
}
