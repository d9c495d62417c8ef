#include "NutritionDatabase.h"

#include "data/common/AppState.h"
#include "data/common/DbAccess.h"
#include "data/maintenance/OpenAndVerifyDatabase.h"
#include "platform/core/Folders.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QString templateFile()
{
    static QTemporaryDir folder;
    static const QString file = folder.filePath(QStringLiteral("template.db"));
    if (!QFileInfo::exists(file)) {
        EXPECT_TRUE(OpenAndVerifyDatabase(file, true));
        EXPECT_TRUE(OpenAndVerifyDatabase(file, false));
        auto database = db::Database::open(file);
        database->beginTrans();
        for (const char* table : {"vitamin", "products", "ed_izmer", "sezon", "card_recipes", "recipes", "output",
                                  "card_vitamin", "vitamin_quantity", "type_eating", "eating", "type_meal", "days",
                                  "plan_menu", "fnorms", "fnorms_vit", "storage", "receipt", "plstoim", "sobblud"})
            database->execute(QStringLiteral("DELETE FROM ") + QString::fromLatin1(table));
        database->commitTrans();
        database->close();
    }
    return file;
}

}  // namespace

NutritionDatabase::NutritionDatabase()
{
    QFile::remove(path());
    EXPECT_TRUE(QFile::copy(templateFile(), path()));
    QFile(path()).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    appState().currentDatabase = db::Database::open(path());
    m_logStart = QFileInfo(Folders::dataFile(QStringLiteral("logger"))).size();
}

QStringList NutritionDatabase::newLogLines() const
{
    QFile log(Folders::dataFile(QStringLiteral("logger")));
    if (!log.open(QIODevice::ReadOnly))
        return {};
    log.seek(m_logStart);
    return QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

NutritionDatabase::~NutritionDatabase()
{
    if (appState().currentDatabase)
        appState().currentDatabase->close();
    appState().currentDatabase.reset();
}

void NutritionDatabase::exec(const QString& jetSql)
{
    try {
        appState().currentDatabase->execute(jetSql);
    } catch (const std::exception& e) {
        ADD_FAILURE() << "statement failed: " << jetSql.toStdString() << "\n" << e.what();
    }
}

void NutritionDatabase::execAll(const QStringList& statements)
{
    appState().currentDatabase->beginTrans();
    for (const QString& s : statements)
        exec(s);
    appState().currentDatabase->commitTrans();
}

QVariant NutritionDatabase::insert(const QString& table, std::initializer_list<std::pair<const char*, QVariant>> values)
{
    auto rs = appState().currentDatabase->openRecordset(table, db::RecordsetType::Dynaset);
    rs->addNew();
    for (const auto& [name, v] : values)
        rs->setValue(QString::fromUtf8(name), v);
    const QVariant key = rs->value(0);
    rs->update();
    return key;
}

QVariant NutritionDatabase::value(const QString& sql, const QString& field)
{
    return DbLookupValue(sql, field);
}

long long NutritionDatabase::count(const QString& sql)
{
    return DbRecordCount(sql);
}
