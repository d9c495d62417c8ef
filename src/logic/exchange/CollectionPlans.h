#pragma once
#include "platform/xml/XmlDocument.h"

#include <QString>

namespace db {
class Database;
}

// The ready plan-menus of a recipe collection: each line of the file's "plans" elements places a dish
// on a plan day of a menu type, by meal or by dish category. Days and meals are added when missing;
// menu types, categories and cards are only found. Database failures are thrown (db::DbError).

// The season code of a season text such as "(осенне-зимний)"; 8 for any other text.
int PlanSeasonCode(const QString& seasonText);

// Reads every plan line and adds a plan-menu row for each line whose dish, day and meal or category
// were found and that is not on its day yet. A line whose menu type is not found adds nothing, not
// even its day. Then stores with each menu type of the file that has plan days the reasons the file's
// "planNotes" give for what that menu cannot bring within its band (PlanMenuNotes), a diet's note with
// the file's eater type of its short name.
void ImportCollectionPlans(db::Database& database, const XmlDocument& document);
