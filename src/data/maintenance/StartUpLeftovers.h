#pragma once
#include <QString>

// What a kill or a power cut left behind, cleaned at the next start: a new database whose creation
// was cut short (a "*.db.new" file with its log and journal files) beside the working database and in
// the data folder, and the partial files of documents being saved (a print, an export) in the data
// folder and its subfolders. Files another running program holds are left alone.

// The temporary name a new database is made under, beside it: it takes its real name when complete.
QString NewDatabaseCreationPath(const QString& databasePath);

// Removes the leftovers of the data folder and of the folder of `workingDatabasePath`; returns how
// many files were removed.
int RemoveStartUpLeftovers(const QString& workingDatabasePath);
