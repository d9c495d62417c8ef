#pragma once
#include "app/ProgramWiring.h"
#include "data/common/AppState.h"
#include "data/maintenance/OpenAndVerifyDatabase.h"
#include "records/ShowRecordDialog.h"
#include "shell/StartUp.h"
#include "shell/MainWindow.h"
#include "shell/WorkingDatabase.h"

#include <QApplication>
#include <QFileInfo>
#include <QPointer>

// Closes a started program's main window and its working database, as at the program's end.
// (closing may delete it already: it is held so that it is deleted once)
inline void CloseStartedProgram(QPointer<MainWindow> main)
{
    UnloadRecordDialog();
    if (main) {
        main->close();
        QApplication::processEvents();
        delete main.data();
    }
    // (the close frees the database for another copy, which the main window's close left waiting)
    WorkingDatabase::close();
    appState().databasePrepared = false;
    appState().mainWindowLoaded = false;
}

// The program started as main() starts it (without the splash) on a working database, and closed with its database when the
// test ends, however it ends.
struct RunningProgram {
    QPointer<MainWindow> main;
    RunningProgram()
    {
        WireProgram();
        // A database made by the create and open calls: a complete new one would first ask for its
        // collection and parameters (tested on their own).
        if (!QFileInfo::exists(StartUp::databasePathSetting()))
            OpenAndVerifyDatabase(StartUp::databasePathSetting(), true);
        StartUp::Options options;
        options.showSplash = false;
        main = StartUp::Main({}, options);
        QApplication::processEvents();
    }
    ~RunningProgram() { CloseStartedProgram(main); }
    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;
};
