#pragma once
#include <QString>
#include <QStringList>

class MainWindow;

// The start routine: settings, the "/m" switch, the splash window, the program password, the working
// database and the main window. The working database is opened, checked and readied while the splash
// is up, and the main window shows when the splash has closed (2 seconds after it showed, or at a key).
class StartUp {
public:
    struct Options {
        bool showSplash = true;   // tests start without the splash window
        QString databasePath;     // the database file named on the command line; empty: the settings' one
    };
    // Runs the start-up. Returns the main window when it is shown; nullptr when the start ended (the
    // password dialog was not passed or the database could not be prepared): the program then ends.
    static MainWindow* Main(const QStringList& arguments, const Options& options);
    static MainWindow* Main(const QStringList& arguments) { return Main(arguments, Options()); }

    // True when "/m" stands anywhere in the command line (letter case respected).
    static bool hasExclusiveSwitch(const QStringList& arguments);
    // The working database named by "User", "DB"; by default "revoded.db" in the data folder.
    static QString databasePathSetting();
    // Prepares the working database at `appState().databasePath`: an existing file is opened and
    // verified, then opened exclusively as the working database; a missing file is created with its
    // schema and one empty INF row first, under `creationPath`, and renamed to its name when complete.
    // A left-over file under `creationPath` is removed first. The database file is made readable and
    // writable by its owner only. False when that fails (the messages are shown). What the logic keeps
    // for the file (the batches' remainders) is readied at the next turn of the event loop.
    static bool prepareWorkingDatabase();
    // The working database at start: a restore that a kill cut short is finished or undone first (the
    // user is told which); the file is given a quick check. A file that is missing (when the settings
    // name one), is not a database or has damaged pages is not opened nor replaced without asking: the
    // user is told which file and what is wrong, and finds the file, restores a copy, creates a new
    // database, opens a damaged file as it is or ends the start. Only a first start, with no database
    // named in the settings yet, makes a new database without asking. False when the start ends.
    // The file opened is recorded in "User", "DB", unless it is opened `forThisRunOnly` (a file named
    // on the command line, which is asked about when missing).
    static bool openWorkingDatabaseAtStart(bool forThisRunOnly = false);
    // True when the settings name a working database ("User", "DB").
    static bool databasePathIsSet();
    // Tells the user, in one message, the actions on `databasePath` a kill cut short the last time (those
    // of other databases wait for their own start).
    static void tellInterrupted(const QString& databasePath);
    // How long the start's check of the file may take.
    static constexpr int kStartCheckMilliseconds = 3000;

    // The temporary name a new database is made under: beside it, in the same folder.
    static QString creationPath(const QString& databasePath);
    // Makes the data folder accessible to its owner only.
    static void protectDataFolder();
    // Warns, naming the folder, when nothing can be written into the data folder; false then.
    static bool warnIfDataFolderReadOnly();

private:
    static bool settleWorkingDatabase(bool named);
};
