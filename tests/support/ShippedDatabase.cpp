#include "support/ShippedDatabase.h"

#include "data/common/AppState.h"
#include "data/common/DbAccess.h"
#include "data/common/InstitutionParts.h"
#include "data/common/WindowCodes.h"
#include "data/maintenance/NewDatabaseCreation.h"
#include "data/maintenance/OrganisationParameters.h"
#include "logic/exchange/CollectionCatalogue.h"
#include "logic/exchange/NewDatabasePackages.h"
#include "logic/planning/EaterTypeSeasons.h"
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

namespace {

// The parts of the organisation a file is made for; the last two a kindergarten whose children stay 8-10 hours
// or 24 hours.
enum class Parts { Kindergarten, School, Both, KindergartenEightToTenHours, KindergartenTwentyFourHours };

// The file of one kind of organisation, made once per test program: the user takes the default
// collection for each part the organisation has and says it has no part of the other, the parameters as
// offered with the plan-menus of its parts filled, and asks for the sample documents.
QString madeFile(Parts parts)
{
    static QTemporaryDir folder;
    static QString made[5];
    QString& file = made[static_cast<int>(parts)];
    if (!file.isEmpty())
        return file;
    static const char* const names[] = {"shipped.db", "shipped-school.db", "shipped-both.db", "shipped-8-10.db", "shipped-24.db"};
    const QString path = folder.filePath(QString::fromLatin1(names[static_cast<int>(parts)]));
    const bool stay = parts == Parts::KindergartenEightToTenHours || parts == Parts::KindergartenTwentyFourHours;
    const int stayValue = parts == Parts::KindergartenTwentyFourHours ? 4 : 1;
    const bool kindergarten = parts != Parts::School, school = parts == Parts::School || parts == Parts::Both;
    // The store's routines as the program wires them at start (dish costs, batch recalculation).
    RegisterMenuRequirementRoutines();
    NewDatabaseCreation::Hooks hooks;
    hooks.chooseCollection = [kindergarten, school] {
        currentDatabase()->execute(QStringLiteral("update inf set nazvSbornik=?, nazvSbornikSCH=?"),
                                   {kindergarten ? kDefaultCollectionName : kPartNotHeldCollection,
                                    school ? kDefaultCollectionName : kPartNotHeldCollection});
        return true;
    };
    hooks.askParameters = [kindergarten, school, stay, stayValue](NewDatabaseAnswers& answers) {
        answers.sampleDocuments = !stay;
        answers.fillPlanMenuDs = kindergarten;
        answers.fillPlanMenuSch = school;
        if (stay) {
            // The choice of the stay in the parameters dialog: the stay's share and its own ready menu.
            answers.regimeVariant = RegimeCode(stayValue, 0, false);
            answers.stayMenu = StayMenuKey(stayValue, 0, false);
            answers.stayText = answers.stayMenu;
        }
        return true;
    };
    SetNewDatabasePackageHooks(hooks);
    hooks.writeSampleDocuments = [] { return WriteSampleDocuments(ShippedDatabase::kSampleDay); };
    // The season of the sample day, whatever day the tests run on.
    hooks.attachEaterTypesToSeason = [] { AttachEaterTypesToSeason(*currentDatabase(), ShippedDatabase::kSampleDay); };
    SilentProgress progress;
    NewDatabaseCreation creation(hooks, progress);
    EXPECT_TRUE(creation.run(path)) << creation.failedStep().toStdString();
    file = path;
    return file;
}

}  // namespace

QString ShippedDatabaseFile()
{
    return madeFile(Parts::Kindergarten);
}

QString ShippedSchoolDatabaseFile()
{
    return madeFile(Parts::School);
}

QString ShippedBothKindsDatabaseFile()
{
    return madeFile(Parts::Both);
}

QString ShippedEightToTenHoursDatabaseFile()
{
    return madeFile(Parts::KindergartenEightToTenHours);
}

QString ShippedTwentyFourHoursDatabaseFile()
{
    return madeFile(Parts::KindergartenTwentyFourHours);
}

ShippedDatabase::ShippedDatabase()
    : ShippedDatabase(ShippedDatabaseFile())
{
}

ShippedDatabase::ShippedDatabase(const QString& file)
    : TemplateDatabase(file)
{
    RegisterMenuRequirementRoutines();
}

ShippedSchoolDatabase::ShippedSchoolDatabase()
    : ShippedDatabase(ShippedSchoolDatabaseFile())
{
}

ShippedBothKindsDatabase::ShippedBothKindsDatabase()
    : ShippedDatabase(ShippedBothKindsDatabaseFile())
{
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
