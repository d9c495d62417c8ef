#pragma once
#include <QStringList>

// The groups of main-window items (menu items by control name, toolbar buttons by key) that the main
// window's load, the database menus, the norm option and the store switch act on together.
class MainWindowItems {
public:
    // Hidden at load for the whole run: the password item, users, XML upload, ideal-menu import and
    // their separators.
    static QStringList hiddenAtLoad();
    // Hidden at load for the whole run: dish diets and the fryer-fat items with their separators.
    static QStringList hiddenFryerAndDietItems();
    // Follow the organisation's option "norms": food norms, ration-control statements, chemical
    // composition reports, the norm analysis and their buttons.
    static QStringList normItems();
    // Shown or hidden with the database.
    static QStringList databaseShownItems();
    // Enabled or disabled with the database.
    static QStringList databaseEnabledItems();
    // Main-toolbar buttons enabled whether or not a database is prepared.
    static QStringList alwaysEnabledButtons();
    // Shown or hidden by the store switch.
    static QStringList storeItems();
};
