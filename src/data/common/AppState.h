#pragma once
#include <QPointer>
#include <QString>
#include <memory>

class QWidget;

namespace db {
class Database;
}

// The program-wide working state shared by every window and routine. Owned by no window; set at
// start-up and by the openers of windows and dialogs.
struct AppState {
    // The working database, open for the whole run, and its path.
    std::unique_ptr<db::Database> currentDatabase;
    QString databasePath;

    // Rounding precision of quantities and sums ("Settings", "tochOkrugl").
    int roundingDigits = 3;
    // "/m" on the command line: the database is opened exclusively.
    bool exclusiveSwitch = false;
    bool mainWindowLoaded = false;
    bool databasePrepared = false;

    // Opening protocol of windows and dialogs.
    int windowCode = 0;
    long long currentRecordId = 0;
    bool copyRecord = false;
    long long parentRecordId = 0;
    int dialogResult = 0;
    long long selectedId = -1;
    int dialogMode = 0;

    // Opening and maintenance of the working database.
    // Set nowhere: the database is always opened exclusively.
    bool multiUserMode = false;
    // True keeps the menu-requirement calculation away from the status bar; the opening clears it.
    bool silentCalculation = false;
    // Parameters of the organisation's legal acts and stay regime (the new-database dialog, the
    // legal-act transition and the default nutrient distribution read them). The regime code is the
    // index 0..10 into the daily-requirement shares; the legal-act codes are 0 for the oldest act.
    int regimeVariant = 0;
    int newSanpin = 0;
    int newSanpinSch = 0;
};

// The one instance.
AppState& appState();
// Shorthand for appState().currentDatabase.get(); nullptr while no database is open.
db::Database* currentDatabase();
