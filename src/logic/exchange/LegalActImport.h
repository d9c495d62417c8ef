#pragma once
#include "platform/xml/XmlDocument.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace db {
class Database;
}

// The eater types and menu types of a package's legal-act file, with each new eater type's
// physiological norms, vitamin norms, total dish volumes and food norms scaled to the share of the day
// the institution's meals cover.

// The new-database choices the legal-act import reads (set by the new-database dialog).
struct PackageChoices {
    int schoolShiftMode = 0;     // edition 3: 1 one shift, 2 two shifts; edition 4: meals a day 1..4
    int afterSchoolGroup = 0;    // not 0: an after-school group
    int schoolHoursMode = 0;     // 1: until 14:00, else until 17:00-18:00
    // The school short names admitted; unset until a call builds it (then every eater type is taken).
    std::optional<QStringList> schoolCategoryNames;
};
PackageChoices& packageChoices();

// The school short names admitted for an edition code and the school regime choices; nothing when the
// choices give no list (every eater type is then taken).
std::optional<QStringList> SchoolCategoryNamesFor(int schoolEdition, int shiftMode, int afterSchoolGroup, int hoursMode);

// The factor that turns a file's full-day norms into the share of the day that the meals cover.
// `schoolShare` is the eater type's "sumdolpotr" text (used by the school part of editions 3 and 4).
double NormScaleFactor(bool kindergartenPart, bool fullDailyNorms, int regimeVariant, int schoolEdition,
                       int shiftMode, const std::optional<QString>& schoolShare);

// The share of the daily requirement written to a menu type (`type_menu.sumdolpotr`), or nothing when
// it is not written (a school part of the newest editions without a "sumdolpotr" element).
std::optional<double> LegalActDailyShare(bool kindergartenPart, bool fullDailyNorms, const XmlNode& shareElement);

// Adds the file's eater types (those the school list admits, for the school part) whose short names
// are new, finds or adds their menu types, and loads each added eater type's norms. Database
// failures are thrown (db::DbError) so the caller can undo the file.
void ImportLegalActEaterTypes(db::Database& database, const XmlDocument& document, bool kindergartenPart,
                              bool fullDailyNorms);

// Loads the norms of one eater-type element of the file for the local eater type `typeEatingId`.
void ImportEaterTypeNorms(db::Database& database, const XmlNode& eaterType, long long typeEatingId, bool fullDailyNorms,
                          bool kindergartenPart);

// The norm rows of a legal-act file holding a number outside what its column allows (physiological and
// vitamin norms, dish volumes, food norms; data/schema/ValueLimits.h), one line each naming the eater
// type, the row and the field. A file with any is not loaded: its norms are a whole.
QStringList LegalActRefusals(const XmlDocument& document);
