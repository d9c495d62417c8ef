#pragma once
#include <QString>

// "Создать базу данных": makes a complete new database at the first free name in the data folder
// ("revoded.db", then "revoded1.db", …), asks whether to work with it, and when so makes it the
// working database and records it in "User", "DB". Refused or failed, the working database stays as
// it was and no new file is left.
class NewDatabaseCommand {
public:
    static void run();
    // True while run() is making its database (a creation cancelled then leaves the program working on).
    static bool running();
    // The first name of the series not taken in `folder`.
    static QString firstFreePath(const QString& folder);
};
