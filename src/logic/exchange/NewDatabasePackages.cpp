#include "logic/exchange/NewDatabasePackages.h"

#include "data/common/AppState.h"
#include "data/common/DbAccess.h"
#include "data/common/InstitutionParts.h"
#include "logic/exchange/CollectionCatalogue.h"
#include "logic/exchange/LegalActImport.h"
#include "logic/exchange/PackageLoader.h"
#include "logic/planning/EaterTypeSeasons.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"

#include <QDate>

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
    context.progressCounter = progressCounter;
    context.fillPlanMenu = kindergarten ? answers.fillPlanMenuDs : answers.fillPlanMenuSch;
    // Without a chosen collection no dishes are loaded, only the products and the norms.
    context.loadCollection = chosen;
    const bool loaded = LoadReferencePackage(context, package, legalAct, kindergarten);
    progressCounter = context.progressCounter;
    if (loaded && context.database)
        giveEverySeasonThePartsShare(*context.database, kindergarten);
    return loaded;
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

int NewDatabasePlanMenuShare(bool school)
{
    bool chosen = false;
    const QString package = ChosenCollectionPackage(school, &chosen);
    return chosen ? PackageMenuShare(package) : 0;
}

bool NewDatabasePartHeld(bool school)
{
    return !ChosenCollectionPackage(school).isEmpty();
}
