#include "data/maintenance/OpenAndVerifyDatabase.h"

#include "data/common/AppState.h"
#include "data/common/DbAccess.h"
#include "data/common/Transactions.h"
#include "data/maintenance/ColumnAdditionStep.h"
#include "data/maintenance/ColumnTypeConversion.h"
#include "data/maintenance/ColumnFixUps.h"
#include "data/maintenance/CurrentSchema.h"
#include "data/maintenance/CommitScope.h"
#include "data/maintenance/DocumentDateIndexes.h"
#include "data/maintenance/FinalIdIndexStep.h"
#include "data/maintenance/InventoryDocumentLinks.h"
#include "data/maintenance/LaterTableStep.h"
#include "data/schema/LaterTableCatalogue.h"
#include "data/maintenance/NutrientDistribution.h"
#include "data/maintenance/OpeningFailure.h"
#include "data/maintenance/ProgramVersion.h"
#include "data/schema/BaseTableCatalogue.h"
#include "data/schema/SchemaDescriptor.h"
#include "data/schema/SchemaEngine.h"
#include "platform/core/Messages.h"
#include "platform/db/Database.h"
#include "platform/db/DatabaseFile.h"
#include "platform/db/JetValue.h"
#include "platform/db/Recordset.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

// Re-typing passes: the numeric and code columns first, then the text columns.
constexpr int kFirstPassEnd = 8;

const QString kInf = QStringLiteral("INF");

OpeningFailure unexpectedCheckFailure()
{
    return OpeningFailure(QStringLiteral("Возникли непредвиденные ошибки при проверке файла базы данных на соответствие "
                                         "формату. Продолжение работы с этим файлом невозможно."),
                          MsgIcon::Error);
}

OpeningFailure creationFailure(const db::DbError& e)
{
    return OpeningFailure(QStringLiteral("Произошла непредвиденная ошибка при создании файла базы данных: ")
                              + QString::number(e.code()) + QLatin1Char(' ') + e.message(),
                          MsgIcon::Error);
}

OpeningFailure openFailure(const QString& path, bool exclusive)
{
    const QString title = QLatin1Char('"') + Messages::appTitle() + QLatin1Char('"');
    const QString tail = QStringLiteral(" Закройте все программы, использующие эту базу данных, после чего запустите программу ")
                         + title + QStringLiteral(" заново.");
    if (!exclusive)
        return OpeningFailure(QStringLiteral("База данных ") + path + QStringLiteral(" открыта в режиме монопольного доступа.")
                                  + tail,
                              MsgIcon::Warning);
    return OpeningFailure(QStringLiteral("Для открытия базы данных: ") + path + QStringLiteral(" требуется монопольный доступ.")
                              + tail,
                          MsgIcon::Warning);
}

// The copy being restored, while a RestoredCopyScope lives.
struct RestoredCopy {
    bool active = false;
    QString shownAs;
    bool laterVersionAccepted = false;
};
RestoredCopy g_restoredCopy;

// A message of the opening as the user is shown it: while a copy is being restored, it names the copy
// (the file the opening works on is only the staging file beside the working database).
void showOpeningMessage(const QString& text, MsgIcon icon)
{
    const QString copy = QDir::toNativeSeparators(g_restoredCopy.shownAs);
    if (g_restoredCopy.active && !text.contains(copy)) {
        // The check's words are written for the working file; of a copy it is only refused, and the
        // work goes on with the working database.
        QString reason = text;
        for (const QString& ending : {QStringLiteral(" Продолжение работы с этим файлом невозможно."), QStringLiteral(" Продолжение работы невозможно.")})
            reason.remove(ending);
        Messages::show(QStringLiteral("База данных не восстановлена из копии %1: %2 Рабочая база данных не изменена.").arg(copy, reason), icon);
    }
    else
        Messages::show(text, icon);
}

OpeningFailure notADatabase(const QString& path)
{
    if (g_restoredCopy.active)
        return OpeningFailure(QStringLiteral("Копия ") + QDir::toNativeSeparators(g_restoredCopy.shownAs)
                                  + QStringLiteral(" не является базой данных программы или повреждена. Рабочая база данных не "
                                                   "изменена. Выберите другую копию."),
                              MsgIcon::Error);
    return OpeningFailure(QStringLiteral("Файл ") + QDir::toNativeSeparators(path)
                              + QStringLiteral(" не является базой данных программы или поврежден. Файл оставлен без "
                                               "изменений. Выберите другой файл или восстановите базу данных из архива."),
                          MsgIcon::Error);
}

OpeningFailure noPermission(const QString& path, int error)
{
    // A disk mounted for reading only is no matter of rights: no change of them lets the program write.
    if (error == EROFS)
        return OpeningFailure(QStringLiteral("Диск с файлом базы данных ") + QDir::toNativeSeparators(path)
                                  + QStringLiteral(" подключен только для чтения: программа не может записывать в этот файл. "
                                                   "Подключите диск для записи или скопируйте файл на другой диск и откройте копию."),
                              MsgIcon::Error);
    return OpeningFailure(QStringLiteral("Нет прав на чтение и запись файла базы данных ") + QDir::toNativeSeparators(path)
                              + QStringLiteral(". Проверьте права доступа к файлу и к его папке."),
                          MsgIcon::Error);
}

// Triggers and views run or answer in place of the tables during ordinary work, and the program makes
// none: a file that brings some is opened only when the user lets them be removed first.
bool askToRemoveForeignObjects(const QString& path, const QStringList& objects)
{
    if (g_restoredCopy.active)
        return Messages::askYesNo(QStringLiteral("В копии базы данных ") + QDir::toNativeSeparators(g_restoredCopy.shownAs)
                                      + QStringLiteral(" есть объекты, которых программа не создает: ") + objects.join(QStringLiteral(", "))
                                      + QStringLiteral(". Они могут изменять или подменять данные во время работы. Удалить их и "
                                                       "восстановить базу данных из этой копии? При ответе \"Нет\" копия не будет "
                                                       "восстановлена, рабочая база данных и сама копия останутся без изменений."),
                                  MsgAnswer::No);
    return Messages::askYesNo(QStringLiteral("В файле базы данных ") + QDir::toNativeSeparators(path)
                                  + QStringLiteral(" есть объекты, которых программа не создает: ") + objects.join(QStringLiteral(", "))
                                  + QStringLiteral(". Они могут изменять или подменять данные во время работы. Удалить их и "
                                                   "открыть базу данных? При ответе \"Нет\" файл не будет открыт и останется без "
                                                   "изменений."),
                              MsgAnswer::No);
}

// Opens an existing file, telling apart why it cannot be opened: another program holds it, it is not
// a database (an empty file included: it is never written to), or the user may not read and write it.
std::unique_ptr<db::Database> openExisting(const QString& path, bool exclusive)
{
    const QFileInfo info(path);
    if (!info.isFile())
        throw OpeningFailure(QStringLiteral("Файл базы данных ") + path + QStringLiteral(" не найден!"), MsgIcon::Error);
    if (info.size() == 0)
        throw notADatabase(path);
    const QByteArray native = QFile::encodeName(path);
    if (::access(native.constData(), R_OK | W_OK) != 0 && (errno == EACCES || errno == EPERM || errno == EROFS))
        throw noPermission(path, errno);
    try {
        // Checked before anything is written: a file refused here or below keeps its journal mode.
        const db::CheckedOpening checking(&askToRemoveForeignObjects);
        return db::Database::open(path, exclusive);
    } catch (const db::ForeignSchemaError&) {
        if (g_restoredCopy.active)
            throw OpeningFailure(QStringLiteral("База данных не восстановлена из копии ") + QDir::toNativeSeparators(g_restoredCopy.shownAs)
                                     + QStringLiteral(": в ней есть триггеры или представления, которых программа не создает. "
                                                      "Рабочая база данных и сама копия остались без изменений."),
                                 MsgIcon::Warning);
        throw OpeningFailure(QStringLiteral("Файл базы данных ") + QDir::toNativeSeparators(path)
                                 + QStringLiteral(" не открыт: в нем есть триггеры или представления, которых программа не "
                                                  "создает. Файл оставлен без изменений."),
                             MsgIcon::Warning);
    } catch (const db::DatabaseLockedError&) {
        throw openFailure(path, exclusive);
    } catch (const db::DatabaseDamagedError&) {
        throw notADatabase(path);
    } catch (const db::DatabaseAccessError&) {
        // (the folder's disk may be the one mounted for reading only)
        struct statvfs disk {};
        const bool readOnlyDisk = ::statvfs(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), &disk) == 0 && (disk.f_flag & ST_RDONLY);
        throw noPermission(path, readOnlyDisk ? EROFS : EACCES);
    } catch (const db::DbError& e) {
        throw OpeningFailure(QStringLiteral("Не удалось открыть файл базы данных ") + QDir::toNativeSeparators(path)
                                 + QStringLiteral(": ") + e.message(),
                             MsgIcon::Error);
    }
}

double versionPart(const db::Recordset& inf, const char* field)
{
    return db::JetValue::toNumber(inf.value(QString::fromLatin1(field))).value_or(0.0);
}

// True when the file's stamp is newer than the program (the user is told). A file without INF or
// without its row counts as older.
bool checkVersion(db::Database& database)
{
    std::unique_ptr<db::Recordset> inf;
    bool newer = false;
    try {
        inf = database.openRecordset(kInf);
        if (!inf->eof()) {
            const double fileVersion = versionPart(*inf, "appMajor") * 1000000.0 + versionPart(*inf, "appMinor") * 1000.0
                                       + versionPart(*inf, "appRevision");
            if (fileVersion > double(ProgramVersion::number())) {
                newer = true;
                if (!g_restoredCopy.laterVersionAccepted)
                    Messages::show(QStringLiteral("Версия базы данных новее, чем версия программы. Для работы с этой базой "
                                              "рекомендуется обновить программу."),
                               MsgIcon::Information);
            }
        }
    } catch (...) {
    }
    CloseRecordset(inf);
    return newer;
}

std::optional<QString> laterVersionOf(db::Database& database)
{
    std::unique_ptr<db::Recordset> inf;
    std::optional<QString> later;
    try {
        inf = database.openRecordset(kInf);
        if (!inf->eof()) {
            const double major = versionPart(*inf, "appMajor"), minor = versionPart(*inf, "appMinor"),
                         revision = versionPart(*inf, "appRevision");
            if (major * 1000000.0 + minor * 1000.0 + revision > double(ProgramVersion::number()))
                later = QStringLiteral("%1.%2.%3").arg(major).arg(minor).arg(revision);
        }
    } catch (...) {
    }
    CloseRecordset(inf);
    return later;
}

void addEmptyInfRow(db::Database& database)
{
    std::unique_ptr<db::Recordset> inf = database.openRecordset(kInf);
    inf->addNew();
    inf->update();
    CloseRecordset(inf);
}

void createBaseTables(db::Database& database, SchemaDescriptor& d)
{
    CommitScope scope(database);
    for (int i = 1; i <= kBaseTableCount; ++i) {
        BaseTableCatalogue(i, d);
        try {
            CreateTableFromDescriptor(database, d);
            CreateIndexesFromDescriptor(database, d);
        } catch (const db::DbError& e) {
            throw creationFailure(e);
        }
    }
    try {
        addEmptyInfRow(database);
    } catch (const db::DbError& e) {
        throw creationFailure(e);
    }
}

// False when a table does not match its description (its message has been shown).
bool verifyBaseTables(db::Database& database, SchemaDescriptor& d)
{
    for (int i = 1; i <= kBaseTableCount; ++i) {
        BaseTableCatalogue(i, d);
        SchemaMismatch mismatch;
        try {
            mismatch = CompareTableWithDescriptor(database, d);
        } catch (const db::DbError&) {
            throw unexpectedCheckFailure();
        }
        if (!mismatch.ok()) {
            showOpeningMessage(mismatch.message(), MsgIcon::Error);
            return false;
        }
    }
    return true;
}

// Writes the program's version into INF unless it is there already. Errors are ignored.
void stampVersion(db::Database& database)
{
    std::unique_ptr<db::Recordset> inf;
    try {
        inf = database.openRecordset(kInf);
        if (!inf->eof()) {
            const int version[3] = {ProgramVersion::majorNumber(), ProgramVersion::minorNumber(),
                                    ProgramVersion::revisionNumber()};
            const char* const fields[3] = {"appMajor", "appMinor", "appRevision"};
            bool same = true;
            for (int k = 0; k < 3; ++k) {
                const QVariant v = inf->value(QString::fromLatin1(fields[k]));
                same = same && !v.isNull() && db::JetValue::toNumber(v) == double(version[k]);
            }
            if (!same) {
                inf->edit();
                for (int k = 0; k < 3; ++k)
                    inf->setValue(QString::fromLatin1(fields[k]), version[k]);
                inf->update();
            }
        }
    } catch (...) {
    }
    CloseRecordset(inf);
}

// The default nutrient distribution is written through the working database; during the opening that
// is never open on this file (the file is held exclusively), so this writes only when it is.
void fillDistributionThroughWorkingDatabase(const QString& path)
{
    db::Database* working = currentDatabase();
    if (!working || !working->isOpen())
        return;
    if (QFileInfo(working->path()).canonicalFilePath() != QFileInfo(path).canonicalFilePath())
        return;
    try {
        FillNutrientDistributionIfEmpty(working);
    } catch (...) {
    }
}

// The rows the open call writes into a file the create call has just made, in the order it writes them.
void writeNewFileRows(db::Database& database, const CurrentSchema& schema)
{
    addEmptyInfRow(database);
    SchemaDescriptor d;
    for (int number : schema.seededLaterTables) {
        DescribeLaterTable(number, d);
        WriteLaterTableSeeds(database, d);
    }
    for (const CurrentSchema::AddedColumn& c : schema.addedColumns)
        FillAddedColumn(database, c.addition, c.table, c.catalogueTable, c.column, c.type, c.initial);
    FillMenuTypeNeedShares(database);
    for (const CurrentSchema::RetypedColumn& c : schema.retypedColumns)
        TidyRetypedColumn(database, c.entry, c.table, c.storedType);
    stampVersion(database);
}

void upgrade(db::Database& database, SchemaDescriptor& d, const QString& path)
{
    CommitScope scope(database);
    try {
        LaterTableStep(database, d);
        ColumnAdditionStep(database, d);
        fillDistributionThroughWorkingDatabase(path);
        for (int number = 1; number <= kFirstPassEnd; ++number)
            ColumnTypeConversion(database, number, d);
        for (int number = kFirstPassEnd + 1; number <= kColumnTypeConversionCount; ++number)
            ColumnTypeConversion(database, number, d);
    } catch (const OpeningFailure&) {
        throw;
    } catch (const std::exception&) {
        throw OpeningFailure::structureNotUpdated(d.schemaTableName);
    }
    FinalIdIndexStep(database);
    AddDocumentDateIndexes(database);
    // The inventories' documents of an older file are linked once; a file where that fails still opens,
    // its papers of the count then show no settled documents.
    try {
        RunInTransaction(database, [&] { RecoverInventoryDocumentLinks(database); });
    } catch (const std::exception&) {
    }
}

} // namespace

bool OpenAndVerifyDatabase(const QString& path, bool createNew)
{
    AppState& state = appState();
    state.silentCalculation = false;
    std::unique_ptr<db::Database> database;
    SchemaDescriptor d;
    try {
        if (createNew) {
            try {
                database = db::Database::create(path);
            } catch (const db::DbError& e) {
                throw creationFailure(e);
            }
        } else {
            database = openExisting(path, state.exclusiveSwitch || !state.multiUserMode);
        }

        const bool newer = checkVersion(*database);

        if (createNew) {
            createBaseTables(*database, d);
            database->close();
            return true;
        }
        if (!verifyBaseTables(*database, d))
            return false;
        upgrade(*database, d, path);
        // What the program keeps in the file for its figures is put right where it would stand in another
        // program's way (written only where there is something to mend; else the next start tries again).
        try {
            database->mendKeptGuard();
        } catch (const std::exception&) {
        }
        state.silentCalculation = false;
        if (!newer)
            stampVersion(*database);
        database->close();
        return true;
    } catch (const OpeningFailure& failure) {
        showOpeningMessage(failure.message(), failure.icon());
    } catch (const std::exception&) {
        showOpeningMessage(unexpectedCheckFailure().message(), MsgIcon::Error);
    }
    return false;
}

std::unique_ptr<db::Database> CreateDatabaseAtCurrentSchema(const QString& path)
{
    appState().silentCalculation = false;
    try {
        std::unique_ptr<db::Database> database;
        try {
            database = db::Database::create(path);
        } catch (const db::DbError& e) {
            throw creationFailure(e);
        }
        const CurrentSchema schema = DescribeCurrentSchema();
        database->beginTrans();
        try {
            for (const db::TableDef& table : schema.tables)
                database->createTable(table);
            writeNewFileRows(*database, schema);
            database->commitTrans();
        } catch (...) {
            try {
                database->rollback();
            } catch (...) {
            }
            throw;
        }
        return database;
    } catch (const OpeningFailure& failure) {
        Messages::show(failure.message(), failure.icon());
    } catch (const db::DbError& e) {
        Messages::show(creationFailure(e).message(), MsgIcon::Error);
    } catch (const std::exception&) {
        Messages::show(unexpectedCheckFailure().message(), MsgIcon::Error);
    }
    return nullptr;
}

RestoredCopyScope::RestoredCopyScope(const QString& shownAs, bool laterVersionAccepted)
{
    g_restoredCopy = RestoredCopy{true, shownAs, laterVersionAccepted};
}

RestoredCopyScope::~RestoredCopyScope()
{
    g_restoredCopy = RestoredCopy{};
}

std::optional<QString> LaterVersionOf(const QString& path)
{
    try {
        auto database = db::Database::open(path, true);
        std::optional<QString> later = laterVersionOf(*database);
        database->close();
        return later;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}
