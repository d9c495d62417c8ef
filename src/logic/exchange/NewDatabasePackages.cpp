#include "logic/exchange/NewDatabasePackages.h"

#include "data/common/AppState.h"
#include "logic/exchange/CollectionCatalogue.h"
#include "logic/exchange/LegalActImport.h"
#include "logic/exchange/PackageLoader.h"
#include "logic/planning/EaterTypeSeasons.h"
#include "platform/db/Database.h"

#include <QDate>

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
