#include "logic/exchange/NewDatabasePackages.h"

#include "data/common/AppState.h"
#include "data/common/DbAccess.h"
#include "data/common/InstitutionParts.h"
#include "logic/exchange/CollectionCatalogue.h"
#include "logic/exchange/LegalActImport.h"
#include "logic/exchange/PackageLoader.h"
#include "logic/exchange/StayPackages.h"
#include "logic/planning/EaterTypeSeasons.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"

#include <QDate>
#include <QFileInfo>

namespace {

// Every season of a part's plan-menu reckons with the share of the day of the part's stay: the eater
// types of the package name one season's menu type, which the legal act gave that share; the other
// seasons come with the collection's plan-menus, carrying the figure of the stay they were made for.
void giveEverySeasonThePartsShare(db::Database& database, bool kindergarten)
{
    QList<std::pair<long long, QVariant>> served;
    for (auto rs = database.openRecordset(QStringLiteral("select id, sumdolpotr from type_menu where id in (select id_type_menu from "
                                                         "type_eating where %1) order by id")
                                              .arg(EaterTypesOfKindCondition(kindergarten ? 0 : 1)),
                                          db::RecordsetType::Snapshot);
         !rs->eof(); rs->moveNext())
        served.append({rs->value(0).toLongLong(), rs->value(1)});
    for (const auto& [menuType, share] : served) {
        if (share.isNull())
            continue;
        for (const long long season : PartMenuTypes(database, menuType))
            if (season != menuType)
                // the share as the package writes it, to nine digits
                database.execute(QStringLiteral("UPDATE type_menu SET sumdolpotr = ? WHERE id = ?"),
                                 {QString::number(share.toDouble(), 'g', 9).toDouble(), season});

    }
}

}  // namespace

bool LoadNewDatabasePackage(const QString& package, const QString& legalAct, bool kindergarten, const NewDatabaseAnswers& answers,
                            int& progressCounter)
{
    PackageChoices& choices = packageChoices();
    choices.schoolShiftMode = answers.schoolShiftMode;
    choices.afterSchoolGroup = answers.afterSchoolGroup;
    choices.schoolHoursMode = answers.schoolHoursMode;
    bool chosen = false;
    ChosenCollectionPackage(!kindergarten, &chosen);
    PackageLoadContext context;
    context.database = currentDatabase();
    // A kindergarten stay with a ready menu of its own loads that menu's package: the same collection with
    // the stay's meals in the stay's portions.
    const QString loaded = kindergarten ? StayOrPartPackage(package, answers.stayMenu) : package;
    context.progressCounter = progressCounter;
    context.fillPlanMenu = kindergarten ? answers.fillPlanMenuDs : answers.fillPlanMenuSch;
    // Without a chosen collection no dishes are loaded, only the products and the norms.
    context.loadCollection = chosen;
    const bool done = LoadReferencePackage(context, loaded, legalAct, kindergarten);
    progressCounter = context.progressCounter;
    if (done && context.database)
        giveEverySeasonThePartsShare(*context.database, kindergarten);
    return done;
}

void SetNewDatabasePackageHooks(NewDatabaseCreation::Hooks& hooks)
{
    hooks.collectionPackage = [](bool school) { return ChosenCollectionPackage(school); };
    hooks.loadPackage = &LoadNewDatabasePackage;
    hooks.attachEaterTypesToSeason = [] {
        if (db::Database* database = currentDatabase())
            AttachEaterTypesToSeason(*database, QDate::currentDate());
    };
}

bool NewDatabasePlanMenuOffered(bool school)
{
    bool chosen = false;
    const QString package = ChosenCollectionPackage(school, &chosen);
    return chosen && !planMenuFillLocked() && !package.isEmpty() && PackageHasPlans(package);
}

int NewDatabasePlanMenuShare(bool school, const QString& stayMenu)
{
    bool chosen = false;
    const QString package = ChosenCollectionPackage(school, &chosen);
    return chosen ? StayPackageMenuShare(package, stayMenu) : 0;
}

int StayPackageMenuShare(const QString& package, const QString& stayMenu)
{
    if (stayMenu.isEmpty())
        return PackageMenuShare(package);
    const QString stay = StayOrPartPackage(package, stayMenu);
    return stay != package ? PackageMenuShare(stay) : 0;
}

QString StayOrPartPackage(const QString& package, const QString& stayMenu)
{
    if (package.isEmpty() || stayMenu.isEmpty())
        return package;
    const QString stay = StayPackagePath(package, stayMenu);
    return QFileInfo(stay).isFile() ? stay : package;
}

bool NewDatabasePartHeld(bool school)
{
    return !ChosenCollectionPackage(school).isEmpty();
}
