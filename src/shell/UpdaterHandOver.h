#pragma once
#include <QString>

// Completes an updater hand-over: when the folder "DizUde" exists in the data folder, its "Update.exe"
// replaces the data folder's "Update.exe" and the folder is deleted with everything in it.
class UpdaterHandOver {
public:
    static void FinishUpdaterReplacement();
    static void FinishUpdaterReplacement(const QString& folder);
};
