#pragma once
#include <QString>
#include <QStringList>

#include "shell/StartUp.h"

// What the command line asks of the program, read before anything needs a display: help, the version,
// a database file to open, or a mistake to report. Qt's own options (-platform, -style, ...) and the
// "/m" switch are left for the start-up.
struct CommandLine {
    enum class Action { Start, Help, Version, Refuse, OpenManual, OpenFile };
    Action action = Action::Start;
    QString databaseFile;     // Start: the database file named on the command line (absolute), else empty
    QString manualChapter;    // OpenManual: the chapter of "--manual=CHAPTER", else empty (the first page)
    QString fileToOpen;       // OpenFile: the file of "--open FILE" (absolute)
    QString problem;          // Refuse: one line saying what is wrong
    int status = 0;           // Refuse: the exit status
    QStringList startArguments;   // Start: the arguments the start-up reads ("/m")

    static CommandLine parse(const QStringList& arguments);   // without the program's own path
    static QString helpText();
    static QString versionText();
};

// The exit status of a start that ends without the main window (a database file named on the command
// line that is not there included), and of a command line the program does not understand.
constexpr int kExitStartFailed = 1;
constexpr int kExitUsage = 2;

// Opens the manual (OpenManual) or a file (OpenFile) through the program's own opening routines, as
// "Справка" and a print open them, telling on the error stream instead of a box when nothing opened it.
// Returns the exit status: 0 when handed to the desktop's program, kExitUsage for a chapter the manual's
// page index does not name (the line names it and the chapters there are), kExitStartFailed otherwise.
int OpenFromCommandLine(const CommandLine& line);

// Starts the program as the command line asks, once the application object exists: the start-up on the
// named database file (for this run; the settings keep theirs) or on the one of the settings. Returns the
// main window, or nullptr with `failure` set to one line saying why the start ended.
MainWindow* StartProgram(const CommandLine& line, const StartUp::Options& options, QString* failure);
