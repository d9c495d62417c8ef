#pragma once
#include "app/ProgramWiring.h"
#include "data/common/AppState.h"
#include "records/ShowRecordDialog.h"
#include "shell/StartUp.h"
#include "shell/frmMain.h"

#include <QApplication>
#include <QPointer>

// The program started as main() starts it (without the splash), and closed with its database when the
// test ends, however it ends.
struct RunningProgram {
    QPointer<frmMain> main;
    RunningProgram()
    {
        WireProgram();
        StartUp::Options options;
        options.showSplash = false;
        main = StartUp::Main({}, options);
        QApplication::processEvents();
    }
    ~RunningProgram()
    {
        UnloadRecordDialog();
        if (main) {
            main->close();
            QApplication::processEvents();
            delete main.data();
        }
        appState().currentDatabase.reset();
        appState().databasePrepared = false;
        appState().mainWindowLoaded = false;
    }
    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;
};
