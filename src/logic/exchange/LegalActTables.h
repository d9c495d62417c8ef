#pragma once
#include "platform/xml/XmlDocument.h"

namespace db {
class Database;
}

// The legal-act file's vitamins used in calculations, nutrient distribution by meal and product
// replacements. Database failures are thrown (db::DbError) so the caller can undo the file.

// Marks the file's vitamins as used in calculations and every other vitamin as not used. A file
// without a "vitamins" section changes nothing.
void ImportVitaminFlags(db::Database& database, const XmlDocument& document);

// Replaces the nutrient distribution of the institution kinds the file holds by the file's rows,
// finding meals by name (letter case ignored) or adding them. A file without the section changes nothing.
void ImportNutrientDistribution(db::Database& database, const XmlDocument& document);

// Adds the file's replacements whose product and substitute are both known and not yet paired.
void ImportReplacements(db::Database& database, const XmlDocument& document);
