#include "logic/exchange/ReferenceUpdates.h"

#include "data/common/ActionLog.h"
#include "data/common/AppState.h"
#include "data/common/DbAccess.h"
#include "data/common/FailedAction.h"
#include "data/common/InstitutionParts.h"
#include "data/maintenance/DatabaseCopies.h"
#include "logic/exchange/CollectionCatalogue.h"
#include "logic/exchange/EaterTypeCorrespondence.h"
#include "logic/exchange/LegalActImport.h"
#include "logic/exchange/LegalActTables.h"
#include "logic/exchange/LegalActUpdate.h"
#include "logic/exchange/PackageLoader.h"
#include "logic/exchange/PackageText.h"
#include "platform/core/Folders.h"
#include "platform/core/Messages.h"
#include "platform/core/StatusReporter.h"
#include "platform/core/StopPoint.h"
#include "platform/db/UnfinishedAction.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <memory>

namespace {

struct TransitionPart {
    bool school = false;
    std::unique_ptr<XmlDocument> document;
};

// The package of the collection the database was made from, else the default one, else the first.
QString collectionPackage(bool school)
{
    const QString folder = CollectionFolder(school);
    const QStringList packages = ListFiles(folder, QStringLiteral(".zip"));
    if (packages.isEmpty())
        return QString();
    const QString stored =
        DbLookupValue(QStringLiteral("select * from inf"), school ? QStringLiteral("nazvSbornikSCH") : QStringLiteral("nazvSbornik")).toString();
    for (const QString& name : {stored, kDefaultCollectionName}) {
        if (name.isEmpty())
            continue;
        if (const QString package = FindCollectionPackage(folder, name); !package.isEmpty())
            return package;
    }
    return packages.front();
}

// The amended act's legal-act file of one part's package, parsed; null when there is none.
std::unique_ptr<XmlDocument> legalActDocument(bool school)
{
    const QString package = collectionPackage(school);
    const QString folder = PackageLoadContext{}.folder();
    const UnpackedFilesCleanup cleanup(folder);
    if (package.isEmpty() || !UnzipToTemp(package, folder))
        return nullptr;
    const QString path = FindLegalActFile(folder, kTransitionLegalAct);
    auto document = std::make_unique<XmlDocument>();
    if (path.isEmpty() || !document->load(path) || document->documentElement().nodeName() != QLatin1String("entities"))
        return nullptr;
    return document;
}

// "id||short name/*/" for the local eater types of one part, and in `proposal` "id||act's short name/*/"
// for the act's type each is proposed to become.
QString localEaterTypes(db::Database& database, const XmlDocument& document, bool school, QString& proposal)
{
    const QList<OwnEaterType> own = OwnEaterTypesOf(database, school);
    const QList<QString> proposed = ProposedActEaterTypes(own, ActEaterTypesOf(document));
    QString mapping;
    proposal.clear();
    for (int i = 0; i < own.size(); ++i) {
        mapping += QString::number(own[i].id) + QStringLiteral("||") + own[i].shortName + QStringLiteral("/*/");
        proposal += QString::number(own[i].id) + QStringLiteral("||") + proposed.value(i) + QStringLiteral("/*/");
    }
    return mapping;
}

QString newEaterTypes(const XmlDocument& document)
{
    QStringList names;
    for (const ActEaterType& type : ActEaterTypesOf(document))
        names.append(type.shortName);
    return names.join(QStringLiteral("/*/"));
}

// `withReplacements`: the replacements are common to the parts and taken once, from the first part the
// database holds.
void updatePart(db::Database& database, const XmlDocument& document, bool school, const QString& mapping, bool withReplacements,
                TransitionProtocol& protocol)
{
    if (withReplacements)
        ImportReplacements(database, document, protocol);
    ImportLegalActEaterTypes(database, document, !school, false, mapping, protocol);
    ImportNutrientDistribution(database, document, protocol);
    ImportVitaminFlags(database, document);
}

// The archive made before the reference books change; false after telling why it was not made.
bool archiveBeforeChange(db::Database& database, const char* kind, QString* path = nullptr)
{
    const DatabaseCopies::Result made = DatabaseCopies::archive(database, QString::fromLatin1(kind));
    if (!made.ok()) {
        Messages::error(QStringLiteral("Не удалось создать резервную копию базы данных: %1\nСправочники остались без изменений.")
                            .arg(made.error));
        return false;
    }
    if (path)
        *path = made.path;
    return true;
}

}  // namespace

bool RunLegalActTransition(int code, bool flag, const TransitionDialogs& dialogs)
{
    db::Database* database = currentDatabase();
    if (!database)
        return false;
    WriteLog(QStringLiteral("Переход на СанПиН: код %1").arg(code));
    // The parts the database holds: a part whose eater types are all off allowance is none of it.
    const InstitutionParts held = DatabaseInstitutionParts(database);
    const bool withSchool = held.school;
    const bool withKindergarten = held.kindergarten;
    std::vector<TransitionPart> parts;
    for (bool school : {false, true}) {
        if (!(school ? withSchool : withKindergarten))
            continue;
        auto document = legalActDocument(school);
        if (!document) {
            Messages::warning(QStringLiteral("В пакете справочников %1 нет норм \"%2\". Переход на новый СанПиН не выполнен.")
                                  .arg(school ? QStringLiteral("школы") : QStringLiteral("детского сада"), kTransitionLegalAct));
            return false;
        }
        if (const QStringList refusals = LegalActRefusals(*document); !refusals.isEmpty()) {
            Messages::warning(QStringLiteral("В нормах \"%1\" пакета справочников %2 невозможные значения: %3.\n")
                                  .arg(kTransitionLegalAct, school ? QStringLiteral("школы") : QStringLiteral("детского сада"))
                                  .arg(refusals.size())
                              + refusals.join(QLatin1Char('\n')) + QStringLiteral("\nПереход на новый СанПиН не выполнен."));
            return false;
        }
        parts.push_back({school, std::move(document)});
    }
    AppState& state = appState();
    std::vector<QString> mappings;
    for (const TransitionPart& part : parts) {
        state.dialogMode = part.school ? 1 : 0;
        state.eaterTypeMapping = localEaterTypes(*database, *part.document, part.school, state.eaterTypeProposal);
        state.newEaterTypeList = newEaterTypes(*part.document);
        if (!dialogs.askParameters || !dialogs.askParameters(part.school))
            return false;
        mappings.push_back(state.eaterTypeMapping);
    }
    const int oldKindergarten = state.newSanpin, oldSchool = state.newSanpinSch;
    const auto keepOldCodes = [&] {
        state.newSanpin = oldKindergarten;
        state.newSanpinSch = oldSchool;
    };
    // The school norms of the amended act are scaled by each eater type's own share of the day.
    state.newSanpin = state.newSanpinSch = 4;
    // A plan-menu reckons with one share of the day: eater types of one plan-menu mapped onto eater
    // types of different shares would leave it the share of whichever came last.
    QStringList conflicts;
    for (size_t i = 0; i < parts.size(); ++i)
        conflicts += LegalActShareConflicts(*database, *parts[i].document, !parts[i].school, false, mappings[i]);
    if (!conflicts.isEmpty()) {
        keepOldCodes();
        Messages::warning(QStringLiteral("Переход на новый СанПиН не выполнен: по нормам \"%1\" типы довольствующихся одного план-меню "
                                         "получают разные доли суточной потребности, а план-меню рассчитано на одну долю (ее дают его "
                                         "приемы пищи):\n%2.\nОтнесите типы довольствующихся другого режима питания к своему план-меню "
                                         "(\"Справочники\", \"Типы довольствующихся\", поле \"Тип меню\") или сопоставьте им в "
                                         "параметрах перехода типы довольствующихся с той же долей суточной потребности и повторите "
                                         "переход.\nСправочники остались без изменений.")
                              .arg(kTransitionLegalAct, conflicts.join(QStringLiteral(";\n"))));
        return false;
    }
    // The transition is marked from its archive copy to its commit; the protocol written after it can no
    // longer make it look undone.
    UnfinishedAction underWay(QStringLiteral("переход на ") + kTransitionLegalAct, QStringLiteral("справочники остались без изменений"),
                              database->path());
    if (!archiveBeforeChange(*database, DatabaseCopies::kBeforeLegalAct)) {
        keepOldCodes();
        return false;
    }
    TransitionProtocol protocol;
    database->beginTrans();
    try {
        for (size_t i = 0; i < parts.size(); ++i)
            updatePart(*database, *parts[i].document, parts[i].school, mappings[i], i == 0, protocol);
        database->execute(QStringLiteral("UPDATE inf SET NewSanpin = 4, NewSanpinSCH = 4"));
        if (database->transactionLevel() == 1)
            underWay.storedByNextCommit(QStringLiteral("нормы питания и справочники — по новому СанПиН"));
        database->commitTrans();
        StopPoint("transition-stored");
    } catch (const std::exception& e) {
        try {
            database->rollback();
        } catch (...) {
        }
        keepOldCodes();
        if (!FailedAction::tellFileFailure(e))
            Messages::error(QStringLiteral("Переход на новый СанПиН не выполнен: %1\nСправочники остались без изменений.")
                                .arg(QString::fromUtf8(e.what())));
        return false;
    }
    Q_UNUSED(flag);
    protocol.write(true);
    StatusReporter::current().setStatusText(QStringLiteral("Переход на ") + kTransitionLegalAct + QStringLiteral(" выполнен."));
    if (dialogs.openProtocol)
        dialogs.openProtocol(Folders::dataFile(QStringLiteral("logNewSanpin.txt")));
    return true;
}

bool ImportIdealMenuPackage(const QString& packagePath)
{
    db::Database* database = currentDatabase();
    if (!database)
        return false;
    PackageLoadContext context;
    context.database = database;
    context.fillPlanMenu = true;
    // The package's files are read until the menu is in; then they go.
    const UnpackedFilesCleanup cleanup(context.folder());
    bool refused = false;
    const QString name = ReadCollectionName(packagePath, false, true, context.unpackFolder, &refused);
    if (name.isEmpty()) {
        // A collection that could not be read has been named with its reason already.
        if (!refused)
            Messages::warning(QStringLiteral("Структура выбранного файла не соответствует файлу идеального меню. Выберите, пожалуйста, файл Menu_deti_3-7.zip"));
        StatusReporter::current().setStatusText(QStringLiteral("Импорт идеального меню не выполнен"));
        return false;
    }
    const QString collection = FindPackageFile(context.folder(), QStringLiteral("Сборник"), QString());
    // The import is marked from its archive copy to its commit.
    UnfinishedAction underWay(QStringLiteral("импорт идеального меню из файла ") + QFileInfo(packagePath).fileName(),
                              QStringLiteral("база данных не изменилась"), database->path());
    QString archive;
    if (!archiveBeforeChange(*database, DatabaseCopies::kBeforeIdealMenu, &archive)) {
        StatusReporter::current().setStatusText(QStringLiteral("Импорт идеального меню не выполнен"));
        return false;
    }
    // The menu and the record of its archive copy land together: a failed import can be tried again.
    const int outerLevel = database->transactionLevel();
    database->beginTrans();
    bool imported = false;
    try {
        imported = ImportRecipeCollectionFile(context, collection, true);
        if (imported) {
            database->execute(QStringLiteral("UPDATE inf SET arhividmenu = ?"), {archive});
            if (database->transactionLevel() == 1)
                underWay.storedByNextCommit(QStringLiteral("технологические карты и план-меню идеального меню загружены"));
            database->commitTrans();
        }
    } catch (const std::exception& e) {
        imported = false;
        if (!FailedAction::tellFileFailure(e))
            Messages::error(QStringLiteral("Импорт идеального меню не выполнен: ") + QString::fromUtf8(e.what()));
    }
    if (!imported) {
        try {
            if (database->transactionLevel() > outerLevel)
                database->rollback();
        } catch (...) {
        }
        QFile::remove(archive);
        StatusReporter::current().setStatusText(QStringLiteral("Импорт идеального меню не выполнен"));
        return false;
    }
    StopPoint("ideal-menu-stored");
    WriteLog(QStringLiteral("Импорт идеального меню: ") + name);
    StatusReporter::current().setStatusText(QStringLiteral("Импорт идеального меню выполнен."));
    return true;
}
