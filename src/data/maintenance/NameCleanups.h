#pragma once

namespace db {
class Database;
}

// The clean-ups the main window runs when it loads on a prepared database. Errors are ignored.

// The name of the kindergarten recipe collection (INF.nazvSbornik) when none is stored yet.
inline constexpr const char* kDefaultCollectionName = "160 блюд, мет. указания, Москва";

// Writes the default collection name into INF when the database is prepared and the stored name is
// empty; a name the user chose is kept.
void SetDefaultCollectionName(db::Database* database);
void SetDefaultCollectionName();   // on the working database

// Replaces every line break (carriage return + line feed) by one blank in the names of products and
// tech cards and in the names and short names of eater types. Lone carriage returns or line feeds stay.
void ReplaceLineBreaksInNames(db::Database* database);
void ReplaceLineBreaksInNames();   // on the working database
