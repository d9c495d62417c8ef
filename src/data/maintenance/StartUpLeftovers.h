#pragma once
#include <QString>

// What a kill or a power cut left behind, cleaned at the next start: only files the program made under
// names of its own and no longer needs. The partial files (platform/core/PartialFile.h) of new
// databases, copies, archives and documents being written, in the data folder, its subfolders, the
// working database's folder and the folders copies of the database were being written to
// (DatabaseCopies::copyFolders); the scratch folders of copies of the program that have ended, and what
// earlier versions kept loose in "Tempp" for over an hour; the claims (".<name>.in-use") of databases
// whose program a kill ended.
// Never removed: anything reached through a link; a file of a name the program does not give (a
// "budget.db.new" of the user's, a ".notes.txt.77.partial": a partial name of a kind the program never
// writes so); the engine's log files of a database absent now (the file may come back, renamed back or
// on a medium mounted again, and its last commits live in that log), nor those set aside (StrayLog).
// Files another running program holds are left alone. (What a killed restore left beside the working
// database is DatabaseSwap's.)

// The temporary name a new database is made under, beside it (a partial file's name of this process):
// it takes its real name when complete.
QString NewDatabaseCreationPath(const QString& databasePath);

// Removes the leftovers of the data folder and of the folder of `workingDatabasePath`; returns how
// many files were removed.
int RemoveStartUpLeftovers(const QString& workingDatabasePath);
