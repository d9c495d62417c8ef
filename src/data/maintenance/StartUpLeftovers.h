#pragma once
#include <QString>

// What a kill or a power cut left behind, cleaned at the next start: a new database whose creation
// was cut short (a "*.db.new" file with its log and journal files) beside the working database and in
// the data folder, and the partial files (platform/core/PartialFile.h) of copies, archives and
// documents being written, in the data folder, its subfolders, the working database's folder and the
// folders copies of the database were being written to (DatabaseCopies::copyFolders).
// The engine's log files of a database whose file is gone are removed too, and what the scratch folder
// "Tempp" kept for over an hour (a killed load, an earlier version).
// Files another running program holds are left alone. (What a killed restore left beside the working
// database is DatabaseSwap's.)

// The temporary name a new database is made under, beside it: it takes its real name when complete.
QString NewDatabaseCreationPath(const QString& databasePath);

// Removes the leftovers of the data folder and of the folder of `workingDatabasePath`; returns how
// many files were removed.
int RemoveStartUpLeftovers(const QString& workingDatabasePath);
