#include "MaintenanceFixture.h"

#include "data/common/AppState.h"
#include "data/common/DbAccess.h"
#include "data/maintenance/OpenAndVerifyDatabase.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

void MaintenanceFixture::SetUp()
{
    AppState& s = appState();
    s.currentDatabase.reset();
    s.exclusiveSwitch = false;
    s.multiUserMode = false;
    s.mainWindowLoaded = false;
    s.databasePrepared = false;
    s.silentCalculation = false;
    s.regimeVariant = 0;
    s.newSanpin = 0;
    s.newSanpinSch = 0;
}

void MaintenanceFixture::TearDown()
{
    appState().currentDatabase.reset();
}

void MaintenanceFixture::makeCurrentFile()
{
    // The create and open calls run once per test program; every test gets a copy of that file.
    static QTemporaryDir templateDir;
    static const QString templateFile = templateDir.filePath(QStringLiteral("template.db"));
    if (!QFileInfo::exists(templateFile)) {
        ASSERT_TRUE(OpenAndVerifyDatabase(templateFile, true));
        ASSERT_TRUE(OpenAndVerifyDatabase(templateFile, false));
    }
    QFile::remove(path());
    ASSERT_TRUE(QFile::copy(templateFile, path()));
    QFile(path()).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

std::unique_ptr<db::Database> MaintenanceFixture::open() const
{
    return db::Database::open(path());
}

void MaintenanceFixture::dropTables(db::Database& database, const QStringList& tables)
{
    for (const QString& t : tables)
        database.dropTable(t);
}

void MaintenanceFixture::dropColumns(db::Database& database, const QString& table, const QStringList& columns)
{
    for (const QString& c : columns) {
        for (const db::IndexDef& index : database.tableDef(table).indexes) {
            if (index.fieldNames().contains(c, Qt::CaseInsensitive))
                database.dropIndex(table, index.name);
        }
        database.dropField(table, c);
    }
}

void MaintenanceFixture::setStamp(db::Database& database, const QVariant& major, const QVariant& minor,
                                  const QVariant& revision)
{
    auto inf = database.openRecordset(QStringLiteral("INF"));
    inf->edit();
    inf->setValue(QStringLiteral("appMajor"), major);
    inf->setValue(QStringLiteral("appMinor"), minor);
    inf->setValue(QStringLiteral("appRevision"), revision);
    inf->update();
}

QVariant MaintenanceFixture::insert(db::Database& database, const QString& table,
                                    std::initializer_list<std::pair<const char*, QVariant>> values)
{
    auto rs = database.openRecordset(table);
    rs->addNew();
    for (const auto& [name, v] : values)
        rs->setValue(QString::fromUtf8(name), v);
    const QVariant key = rs->value(0);
    rs->update();
    return key;
}

QVariant MaintenanceFixture::value(db::Database& database, const QString& sql, const QString& field)
{
    auto rs = database.openRecordset(sql, db::RecordsetType::Snapshot);
    if (rs->eof())
        return QVariant();
    return rs->value(field);
}

long long MaintenanceFixture::count(db::Database& database, const QString& sql)
{
    return DbRecordCount(&database, sql);
}

QVariantList MaintenanceFixture::column(db::Database& database, const QString& sql, const QString& field)
{
    QVariantList values;
    auto rs = database.openRecordset(sql, db::RecordsetType::Snapshot);
    while (!rs->eof()) {
        values << rs->value(field);
        rs->moveNext();
    }
    return values;
}

QString MaintenanceFixture::fieldName(db::Database& database, const QString& table, const QString& field)
{
    const db::TableDef def = database.tableDef(table);
    const db::FieldDef* f = def.field(field);
    return f ? f->name : QString();
}

db::DaoType MaintenanceFixture::fieldType(db::Database& database, const QString& table, const QString& field)
{
    const db::TableDef def = database.tableDef(table);
    const db::FieldDef* f = def.field(field);
    return f ? f->type : db::DaoType::Currency;
}

QString MaintenanceFixture::dump(db::Database& database)
{
    QString out;
    QStringList tables = database.tableNames();
    tables.sort();
    for (const QString& t : tables) {
        const db::TableDef def = database.tableDef(t);
        out += QStringLiteral("TABLE ") + def.name + QLatin1Char('\n');
        for (const db::FieldDef& f : def.fields)
            out += QStringLiteral("  %1 %2 %3 %4\n").arg(f.name).arg(int(f.type)).arg(f.size).arg(f.attributes);
        for (const db::IndexDef& i : def.indexes)
            out += QStringLiteral("  INDEX %1 %2 %3\n").arg(i.name, i.fields).arg(i.primary);
        auto rs = database.openRecordset(t, db::RecordsetType::Snapshot);
        while (!rs->eof()) {
            QStringList cells;
            for (int k = 0; k < rs->fieldCount(); ++k) {
                const QVariant v = rs->value(k);
                cells << (v.isNull() ? QStringLiteral("<null>") : v.toString());
            }
            out += QStringLiteral("  ROW ") + cells.join(QLatin1Char('|')) + QLatin1Char('\n');
            rs->moveNext();
        }
    }
    return out;
}
