#pragma once
#include <QString>
#include <QStringList>

namespace db {
class Database;
}

// The built-in default distribution of nutrients and energy between meals (table RASPS_CALL), for
// kindergarten and for school. A distribution text holds apostrophe-separated values in groups of five:
// institution kind ("0" kindergarten, "1" school), meal name, interval flag (-1 or 1 interval, 0 exact),
// lower or exact percent, upper percent.

// Chooses the default text of one institution kind from the regime code and the legal-act codes of the
// application state; an unknown regime code chooses an empty text for kindergarten.
void SetDefaultNutrientDistribution(bool school);
// The text the last SetDefaultNutrientDistribution chose.
const QString& NutrientDistributionText();

// Appends the rows of the chosen text to RASPS_CALL of `database`, linking each to the meal of the same
// name (letter case ignored); a meal that is missing leaves the row's meal empty. Nothing is written
// without a database or when it has no meal. Errors are ignored.
void WriteNutrientDistribution(db::Database* database);
void WriteNutrientDistribution();   // on the working database

// When RASPS_CALL holds no row: takes the regime code from the setting "Settings", "vr" (default 1) and
// writes the kindergarten and then the school default. Errors of its own pass to the caller.
void FillNutrientDistributionIfEmpty(db::Database* database);
void FillNutrientDistributionIfEmpty();   // on the working database
