#pragma once
#include <QString>
#include <functional>

// "Импортировать идеальное меню": refuses a second import into the same database, lets the user pick
// the package file and hands it to the ideal-menu import (a command hook).
class IdealMenuImport {
public:
    // Shows an open-file dialog (starting folder, title, filter) and returns the chosen path, or a null
    // text when the user cancelled it.
    using FileChooser = std::function<QString(const QString& startFolder, const QString& title, const QString& filter)>;
    static void run(const FileChooser& chooseFile);
    // The dialog of the desktop.
    static QString chooseWithDialog(const QString& startFolder, const QString& title, const QString& filter);
};
