#pragma once
#include <QString>
#include <QStringList>
#include <functional>
#include <map>

namespace db {
class Database;
}

// Commands of the main window that hand over to windows and routines of later subsystems. Each one is
// a named hook that the program's start wires to the subsystem that provides it; while a hook is empty
// its menu item and toolbar button are shown disabled and nothing pretends to work.
struct CommandHooks {
    // The organisation card: the record dialog on the one row of INF (window code 34).
    std::function<void()> showOrganisationCard;
    // The four plan-menu analyses (against the food norms, repeated dishes, nutrient distribution,
    // products by dish).
    std::function<void()> analyzePlanMenuNorms;
    std::function<void()> analyzePlanMenuRepeats;
    std::function<void()> analyzePlanMenuDistribution;
    std::function<void()> analyzePlanMenuProducts;
    // The HACCP documents window.
    std::function<void()> showHaccpDocuments;
    // The automatic-order parameters dialog.
    std::function<void()> showAutoOrderParameters;
    // The transition of the reference books to another legal act: (legal-act code, flag).
    std::function<void(int code, bool flag)> legalActTransition;
    // The ideal-menu import: (flag, full path of the chosen package).
    std::function<void(bool flag, const QString& packagePath)> importIdealMenu;
    // Makes a complete new database at the path (the file is closed again afterwards): its schema,
    // parameters, reference packages and sample documents. False after "Отмена" or a failure, with no
    // file left at the path. Start-up uses it when the working database is missing, and
    // "Создать базу данных" for a new file beside it.
    std::function<bool(const QString& path)> createNewDatabase;
    // Readies what the logic keeps for the working database just opened (the batches' remainders): it
    // takes over what was readied for the file on the start's check thread (readyAtStartCheck) when what
    // it is counted from has not changed since, else readies it from the next turn of the event loop: at
    // start-up that is behind the splash while it is up (its wait runs the loop), so that the main window
    // is ready when it closes; with no splash, or one the user closed at once with a key, as soon as the
    // main window shows, so that the window waits not for it. A file too large for the start to read
    // whole is counted on a thread of its own beside the work, the window's thread free meanwhile.
    std::function<void()> workingDatabaseOpened;
    // Readies what the logic keeps for the database file at `path` (the batches' remainders: those the
    // file keeps for its next start, else a count of a file the start reads whole), read on a connection
    // of its own, on the thread of the start's check of the file once the check has not found it
    // wanting, so that the start's own thread never counts it.
    std::function<void(const QString& path)> readyAtStartCheck;
    // Closes the working database, keeping in the file what the logic keeps for its next start (the
    // batches' remainders) when this run changed it.
    std::function<void(db::Database& database)> closingWorkingDatabase;
    // The working database file at `path` was found damaged by a check that ended while the program
    // worked: its close keeps nothing of it.
    std::function<void(const QString& path)> workingDatabaseFoundDamaged;
    // What the logic mends at a start of `database` that a kill left half way (a record of a new period's
    // file that never took its name); the lines to tell the user, none when nothing was mended.
    std::function<QStringList(const QString& database)> mendAfterKill;
    // The store documents of the working database that a copy about to be restored over it lacks, named
    // as the journals name them ("Приход № 5 от 08.12.2026"): the restore's question lists them.
    std::function<QStringList(db::Database& working, db::Database& copy)> documentsAbsentFromCopy;
    // "Удалить примеры документов": asks, removes the example documents and says what was done.
    std::function<void()> removeSampleDocuments;
    // The default seasonal losses written at the main window's load when none exist.
    std::function<void()> seedSeasonalLosses;
    // "Найти..." and "Найти далее..." in the active list window.
    std::function<void()> findInList;
    std::function<void()> findNextInList;
    // "Экспорт данных в XML...": the store documents of a period for the accounting program.
    std::function<void()> exportStoreDocuments;
    // "Переход на новую базу данных": the database of a new accounting period.
    std::function<void()> newPeriodDatabase;
    // The reports of the menu tree that have a command, by the name of their item.
    std::map<QString, std::function<void()>> reports;
};

// The one instance.
CommandHooks& commandHooks();
