#pragma once
#include <QString>
#include <functional>

// What the dialogs need of the main window, installed by the main window when it loads. An empty
// member is skipped, so the dialogs also run (and are tested) without a main window.
struct ShellHooks {
    // Runs a command member of the main window by its name ("mnuProducts1_Click", "keyHass_Click").
    std::function<void(const QString& member)> runCommand;
    // True when that member does its work now; the assistant shows links to other members as plain text.
    std::function<bool(const QString& member)> isCommandAvailable;
    // Enables or disables the norms-based menu items and toolbar buttons.
    std::function<void(bool enabled)> setNormsCommandsEnabled;
    // Switches the store commands on or off (ВключениеВыключениеСклада).
    std::function<void(bool on)> switchStore;
};

ShellHooks& shellHooks();
