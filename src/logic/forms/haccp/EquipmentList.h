#pragma once

class Workbook;
namespace db {
class Database;
}

// The list of the kitchen's technological equipment: per room its equipment with the make and the note,
// numbered through. Returns the number of pieces listed.
int FillEquipmentList(Workbook& book, db::Database& database);

// Makes the list and saves it in "Документы"; an empty list saves nothing. With `announce` the saved
// file and an empty list are said. True when a file was saved.
bool PrintEquipmentList(bool announce = true);
