#include "platform/db/Database.h"

#include "platform/db/DatabaseCore.h"

#include <QFile>

namespace db {

Database::Database(std::shared_ptr<DatabaseCore> core) : d(std::move(core)) {}

Database::~Database()
{
    close();
}

std::unique_ptr<Database> Database::create(const QString& path)
{
    return std::unique_ptr<Database>(new Database(DatabaseCore::open(path, true, true)));
}

std::unique_ptr<Database> Database::open(const QString& path, bool exclusive)
{
    return std::unique_ptr<Database>(new Database(DatabaseCore::open(path, exclusive, false)));
}

std::unique_ptr<Database> Database::openBeside(const QString& path)
{
    return std::unique_ptr<Database>(new Database(DatabaseCore::openBeside(path)));
}

unsigned Database::fileWritesSoFar()
{
    return DatabaseCore::fileWrites.load();
}

void Database::interrupt()
{
    d->interrupt();
}

void Database::close()
{
    if (d)
        d->close();
}

void Database::backupTo(const QString& target)
{
    d->backupTo(target);
}

Database::CompactSizes Database::compact()
{
    CompactSizes sizes;
    sizes.after = d->compact(&sizes.before);
    return sizes;
}

bool Database::foldLogIntoFile()
{
    return d->foldLog();
}

void Database::setCommitNotice(std::function<void()> notice)
{
    d->setCommitNotice(std::move(notice));
}

QuickCheckResult Database::backupInto(const QString& file, bool check, const QString& shownAs)
{
    return d->backupInto(file, check, shownAs);
}

std::shared_ptr<CopyAlongside> Database::copyAlongside(const QString& file)
{
    return std::shared_ptr<CopyAlongside>(new CopyAlongside(d, file));
}

QuickCheckResult Database::quickCheckFileInUse(const QString& path, const std::atomic<bool>& stop)
{
    return db::quickCheckFileInUse(path, stop);
}

QuickCheckResult Database::quickCheckFile(const QString& path, int milliseconds)
{
    return db::quickCheckFile(path, milliseconds);
}

QuickCheckResult Database::quickCheck(int milliseconds)
{
    return d->quickCheck(milliseconds);
}

QStringList Database::integrityProblems()
{
    return d->integrityProblems();
}

bool Database::isOpen() const
{
    return d && d->isOpen();
}

QString Database::path() const
{
    return d->path();
}

long long Database::execute(const QString& jetSql)
{
    return d->execute(jetSql);
}

std::unique_ptr<Recordset> Database::openRecordset(const QString& tableOrSql, RecordsetType type)
{
    d->handle();
    return std::make_unique<Recordset>(d, tableOrSql, type);
}

std::optional<QVariant> Database::lookupValue(const QString& tableOrSql, const QString& field)
{
    d->handle();
    return Recordset::firstValue(*d, tableOrSql, field);
}

std::optional<std::vector<QVariant>> Database::lookupRow(const QString& tableOrSql)
{
    d->handle();
    return Recordset::firstRow(*d, tableOrSql);
}

long long Database::countRows(const QString& tableOrSql)
{
    d->handle();
    return Recordset::countRows(*d, tableOrSql);
}

long long Database::execute(const QString& jetSql, const SqlParams& params)
{
    return d->execute(jetSql, params);
}

std::unique_ptr<Recordset> Database::openRecordset(const QString& sql, RecordsetType type, const SqlParams& params)
{
    if (params.empty())
        return openRecordset(FillJetParameters(sql, params), type);
    d->handle();
    return std::make_unique<Recordset>(d, sql, type, params);
}

std::optional<QVariant> Database::lookupValue(const QString& sql, const QString& field, const SqlParams& params)
{
    if (params.empty())
        return lookupValue(FillJetParameters(sql, params), field);
    d->handle();
    return Recordset::firstValue(*d, sql, field, params);
}

std::optional<std::vector<QVariant>> Database::lookupRow(const QString& sql, const SqlParams& params)
{
    if (params.empty())
        return lookupRow(FillJetParameters(sql, params));
    d->handle();
    return Recordset::firstRow(*d, sql, params);
}

long long Database::countRows(const QString& sql, const SqlParams& params)
{
    if (params.empty())
        return countRows(FillJetParameters(sql, params));
    d->handle();
    return Recordset::countRows(*d, sql, params);
}

void Database::eachRow(const QString& sql, const SqlParams& params, const std::function<void(const RowValues&)>& each)
{
    d->handle();
    if (params.empty())
        Recordset::eachRow(*d, FillJetParameters(sql, params), each);
    else
        Recordset::eachRow(*d, sql, each, params);
}

bool Database::returnsRows(const QString& tableOrSql)
{
    return d->returnsRows(tableOrSql);
}

void Database::beginTrans() { d->beginTrans(); }
void Database::commitTrans() { d->commitTrans(); }
void Database::rollback() { d->rollback(); }
int Database::transactionLevel() const { return d->transactionLevel(); }
void Database::setRowWatch(std::shared_ptr<RowWatch> watch) { d->setRowWatch(std::move(watch)); }
std::shared_ptr<RowWatch> Database::rowWatch() const { return d->rowWatch(); }
long long Database::dataVersion() { return d->dataVersion(); }
void Database::keepFigures(const QString& name, const QStringList& countedFrom, const QByteArray& figures)
{
    d->keepFigures(name, countedFrom, figures);
}
void Database::mendKeptGuard() { d->mendKeptGuard(); }
std::optional<QByteArray> Database::keptFigures(const QString& name, const QStringList& countedFrom, qint64 atMostBytes)
{
    return d->keptFigures(name, countedFrom, atMostBytes);
}
std::optional<long long> Database::countedStamp(const QStringList& countedFrom) { return d->countedStamp(countedFrom); }
long long Database::rowsChangedSinceOpen() const { return d->totalChanges(); }
std::pair<long long, long long> Database::cacheSizing() { return d->cacheSizing(); }

QStringList Database::tableNames() const { return d->tableNames(); }
bool Database::hasTable(const QString& name) const { return !d->storedTableName(name).isEmpty(); }
TableDef Database::tableDef(const QString& name) const { return d->tableDef(name); }
void Database::createTable(const TableDef& def) { d->createTable(def); }
void Database::dropTable(const QString& name) { d->dropTable(name); }
void Database::renameField(const QString& table, const QString& from, const QString& to) { d->renameField(table, from, to); }
void Database::addField(const QString& table, const FieldDef& field) { d->addField(table, field); }
void Database::dropField(const QString& table, const QString& field) { d->dropField(table, field); }
void Database::changeFieldType(const QString& table, const QString& field, DaoType type, int size)
{
    d->changeFieldType(table, field, type, size);
}
void Database::createIndex(const QString& table, const IndexDef& index) { d->createIndex(table, index); }
void Database::dropIndex(const QString& table, const QString& index) { d->dropIndex(table, index); }

void Database::createQueryDef(const QString& name, const QString& jetSql) { d->createQueryDef(name, jetSql); }
void Database::deleteQueryDef(const QString& name) { d->deleteQueryDef(name); }
bool Database::hasQueryDef(const QString& name) const { return d->isQuery(name); }
QString Database::queryDefSql(const QString& name) const { return d->queryDefSql(name); }
QStringList Database::queryDefNames() const { return d->queryDefNames(); }

}  // namespace db
