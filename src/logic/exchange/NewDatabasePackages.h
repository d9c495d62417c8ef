#pragma once
#include "data/maintenance/NewDatabaseCreation.h"

// The reference packages of a new database: the package of each part's chosen collection (the
// default collection's when none was chosen, then without its dishes), loaded with the answers of the
// parameters dialog.

// Fills the package hooks of a creation (collectionPackage and loadPackage).
void SetNewDatabasePackageHooks(NewDatabaseCreation::Hooks& hooks);

// Loads one part's package into the working database with the answers' school regime and plan-menu
// choice, moving `progressCounter` on; every season of the part's plan-menu then takes the share of the
// day its eater types' season was given. False when a file of it was not loaded.
bool LoadNewDatabasePackage(const QString& package, const QString& legalAct, bool kindergarten, const NewDatabaseAnswers& answers,
                            int& progressCounter);

// Whether the parameters dialog offers to fill a part's plan-menu: a collection was chosen and its
// package holds ready plan-menus.
bool NewDatabasePlanMenuOffered(bool school);

// The share of the day the ready plan-menus of a part's chosen package are made for; 0 when unknown. With a
// stay (StayMenuKey), the share of the stay's own package beside the part's; 0 when it has none.
int NewDatabasePlanMenuShare(bool school, const QString& stayMenu = QString());
int StayPackageMenuShare(const QString& package, const QString& stayMenu);

// The package a part loads: for a stay with a package of its own beside the part's, that one.
QString StayOrPartPackage(const QString& package, const QString& stayMenu);

// Whether the new database holds the part: the user kept it in the collection choice and its folder
// holds a package.
bool NewDatabasePartHeld(bool school);
