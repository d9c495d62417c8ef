#include "support/ShippedDatabase.h"

#include "data/common/AppState.h"
#include "data/common/DbAccess.h"
#include "data/common/WindowCodes.h"
#include "data/maintenance/NewDatabaseCreation.h"
#include "logic/exchange/CollectionCatalogue.h"
#include "logic/exchange/NewDatabasePackages.h"
#include "platform/core/Settings.h"
#include "platform/core/StatusReporter.h"
#include "platform/db/Database.h"
#include "logic/stock/menureq/MenuRequirementRoutines.h"
#include "logic/stock/menureq/SampleDocuments.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class SilentProgress : public StatusReporter {
public:
    void setStatusText(const QString&) override {}
    void setProgressRange(int) override {}
    void setProgressValue(int) override {}
};

}  // namespace

QString ShippedDatabaseFile()
{
    static QTemporaryDir folder;
    static QString made;
    if (!made.isEmpty())
        return made;
    const QString file = folder.filePath(QStringLiteral("shipped.db"));
    // The store's routines as the program wires them at start (dish costs, batch recalculation).
    RegisterMenuRequirementRoutines();
    NewDatabaseCreation::Hooks hooks;
    // The user takes the default kindergarten collection and no school one, and the parameters as offered.
    hooks.chooseCollection = [] {
        currentDatabase()->execute(QStringLiteral("update inf set nazvSbornik=\"%1\", nazvSbornikSCH=\"%2\"")
                                       .arg(kDefaultCollectionName, kOwnCollectionName));
        return true;
    };
    hooks.askParameters = [](NewDatabaseAnswers& answers) {
        answers.sampleDocuments = true;
        return true;
    };
    SetNewDatabasePackageHooks(hooks);
    const auto kindergarten = hooks.collectionPackage;
    hooks.collectionPackage = [kindergarten](bool school) { return school ? QString() : kindergarten(false); };
    hooks.writeSampleDocuments = [] { return WriteSampleDocuments(ShippedDatabase::kSampleDay); };
    SilentProgress progress;
    NewDatabaseCreation creation(hooks, progress);
    EXPECT_TRUE(creation.run(file)) << creation.failedStep().toStdString();
    made = file;
    return made;
}

ShippedDatabase::ShippedDatabase()
    : TemplateDatabase(ShippedDatabaseFile())
{
    RegisterMenuRequirementRoutines();
}

long long ShippedDatabase::sampleDayMenu()
{
    return value(QStringLiteral("select min(id) as id from day_menu"), QStringLiteral("id")).toLongLong();
}

long long ShippedDatabase::sampleMenuRequirement()
{
    return value(QStringLiteral("select idm from menutm where id_day_menu=%1").arg(sampleDayMenu()), QStringLiteral("idm")).toLongLong();
}

long long ShippedDatabase::sampleExpense()
{
    return value(QStringLiteral("select id_ex from menutr where idm=%1").arg(sampleMenuRequirement()), QStringLiteral("id_ex")).toLongLong();
}

void ShippedDatabase::openSampleDayMenuNext()
{
    SaveSetting(QStringLiteral("User"), QStringLiteral("vopr"), QStringLiteral("0"));
    AppState& s = appState();
    s.windowCode = KindDayMenus;
    s.currentRecordId = sampleDayMenu();
    s.copyRecord = false;
    s.normsId = 0;
    s.documentTypeMenuId =
        value(QStringLiteral("select id_type_menu from day_menu where id=%1").arg(s.currentRecordId), QStringLiteral("id_type_menu")).toLongLong();
}
