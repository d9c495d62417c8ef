#include "MenuDatabase.h"

#include "data/common/AppState.h"
#include "data/maintenance/OpenAndVerifyDatabase.h"
#include "platform/db/Database.h"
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

QTemporaryDir& scratch()
{
    static QTemporaryDir folder;
    return folder;
}

int g_serial = 0;

}  // namespace

MenuDatabase::MenuDatabase()
{
    const QString path = QDir(scratch().path()).filePath(QStringLiteral("menu%1.db").arg(++g_serial));
    QFile::remove(path);
    QFile::copy(templateDatabase(), path);
    QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::WriteOwner);
    appState().databasePath = path;
    appState().currentDatabase = db::Database::open(path, true);
    appState().roundingDigits = 3;
    appState().currentTypeMenuId = 0;
    appState().planMenuCellId = 0;
    appState().copyRecord = false;
    appState().currentRecordId = 0;
    appState().typeMenuStatus = 0;
    // The tests write the rows they need; what a new database ships is cleared.
    for (const char* table : {"plan_menu", "days", "type_menu", "card_recipes", "eating", "type_eating", "norms", "output",
                              "recipes", "products"})
        exec(QStringLiteral("delete from %1").arg(QLatin1String(table)));
}

MenuDatabase::~MenuDatabase()
{
    const QString path = appState().databasePath;
    appState().currentDatabase.reset();
    QFile::remove(path);
}

void MenuDatabase::exec(const QString& jetSql)
{
    try {
        appState().currentDatabase->execute(jetSql);
    } catch (const std::exception& e) {
        ADD_FAILURE() << "statement failed: " << jetSql.toStdString() << "\n" << e.what();
    }
}

QVariant MenuDatabase::value(const QString& sql)
{
    auto rs = appState().currentDatabase->openRecordset(sql, db::RecordsetType::Snapshot);
    if (rs->eof())
        return {};
    return rs->value(0);
}

long long MenuDatabase::count(const QString& sql)
{
    auto rs = appState().currentDatabase->openRecordset(sql, db::RecordsetType::Snapshot);
    return rs->recordCount();
}

QStringList MenuDatabase::rows(const QString& sql)
{
    return QueryRows(sql);
}

QStringList QueryRows(const QString& sql)
{
    QStringList result;
    auto rs = appState().currentDatabase->openRecordset(sql, db::RecordsetType::Snapshot);
    for (; !rs->eof(); rs->moveNext()) {
        QStringList cells;
        for (int i = 0; i < rs->fieldCount(); ++i)
            cells << db::JetValue::toText(rs->value(i));
        result << cells.join(QLatin1Char('|'));
    }
    return result;
}

long long MenuDatabase::insert(const QString& table, const QString& columns, const QString& values)
{
    exec(QStringLiteral("insert into %1 (%2) values (%3)").arg(table, columns, values));
    return value(QStringLiteral("select max(id) from %1").arg(table)).toLongLong();
}

long long MenuDatabase::menuType(const QString& name, int status)
{
    return insert(QStringLiteral("type_menu"), QStringLiteral("tname, status"), QStringLiteral("\"%1\", %2").arg(name).arg(status));
}

std::vector<long long> MenuDatabase::days(long long typeMenuId, int count)
{
    std::vector<long long> ids;
    for (int i = 1; i <= count; ++i)
        ids.push_back(insert(QStringLiteral("days"), QStringLiteral("dname, id_type_menu"),
                             QStringLiteral("\"День %1\", %2").arg(i).arg(typeMenuId)));
    return ids;
}

long long MenuDatabase::meal(const QString& name)
{
    return insert(QStringLiteral("eating"), QStringLiteral("ename"), QStringLiteral("\"%1\"").arg(name));
}

long long MenuDatabase::dish(const QString& name)
{
    QString quoted = name;
    quoted.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return insert(QStringLiteral("card_recipes"), QStringLiteral("cname"), QStringLiteral("\"%1\"").arg(quoted));
}

long long MenuDatabase::place(long long dayId, long long dishId, long long mealId, long long categoryId)
{
    return insert(QStringLiteral("plan_menu"), QStringLiteral("id_day, id_card_recipes, id_eating, id_type_meal"),
                  QStringLiteral("%1, %2, %3, %4").arg(dayId).arg(dishId).arg(mealId).arg(categoryId));
}
