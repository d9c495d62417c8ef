#pragma once
#include <QString>
#include <functional>

// Changing the working database while the program runs: the open windows are closed, the working
// file is closed, the new one is prepared as at start, recorded in "User", "DB", and the main window
// redoes what depends on the database. Whatever fails on the way, the database that was open before
// is opened again and the main window keeps working with it.
class WorkingDatabase {
public:
    // Work done on the files while no database is open (a restore puts its file in place here).
    // `apply` returns false after it has shown why it failed and put everything back; `undo` puts
    // back what `apply` did when the new file then cannot be opened.
    struct FileChange {
        std::function<bool()> apply;
        std::function<void()> undo;
    };

    // Makes the database at `path` the working one. False when a window refused to close, the change
    // of files failed or the file could not be prepared (the messages are shown).
    static bool switchTo(const QString& path, const FileChange& change = {});

    // Closes the working database (its log folded into the file), as the program ends, keeping in the
    // file its remainders for the next start when this run changed it, and then gives up the claim of
    // the database, which the main window's close left marked as ending.
    static void close();
};
