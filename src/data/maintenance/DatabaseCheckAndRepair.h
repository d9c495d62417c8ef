#pragma once

namespace db {
class Database;
}

// Removes inconsistent rows and empties the menu-requirement work copy: menu-requirements linked to a
// day menu that no longer exists or missing one of their three parts (header, day-menu links, product
// lines), duplicated ingredient rows of tech cards (unless `skipRecipeCleanup`; only once some row
// occurs six times or more) and duplicated plan-menu rows. Shows its progress through the status
// reporter (texts unless `quiet`). Does nothing before the main window has started loading. Errors are
// ignored.
void DatabaseCheckAndRepair(bool quiet, bool skipRecipeCleanup, db::Database* database);
void DatabaseCheckAndRepair(bool quiet, bool skipRecipeCleanup);   // on the working database
