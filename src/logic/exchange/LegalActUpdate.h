#pragma once
#include "platform/xml/XmlDocument.h"

#include <QString>
#include <QStringList>

namespace db {
class Database;
}

// Bringing an existing database to a new legal act: the legal-act file's nutrient distribution,
// replacements, menu-type shares and each mapped eater type's norms are matched against the stored
// rows, changed or added, and every change goes into the transition protocol. Nothing here writes
// the protocol file: the lines are collected so that the caller writes them only once the whole update
// has been committed. Database failures are thrown (db::DbError) so that the caller can undo everything.

// The change protocol of one transition, one entry per line ("" is an empty line).
struct TransitionProtocol {
    QStringList lines;
    // Appends `text` after `breaksBefore` empty lines.
    void entry(const QString& text, int breaksBefore = 0);
    // Writes the lines to "logNewSanpin.txt" of the data folder; `startNew` replaces the old protocol.
    void write(bool startNew) const;
};

// The norm groups of one legal act by table position: the current name and the names earlier acts gave
// the same group. An empty current name marks a group the current act no longer has.
struct NormGroupNames {
    const char* current;
    const char* older[3];
};
// The kindergarten (31 positions) or school (32 positions) table.
QList<NormGroupNames> NormGroupTable(bool kindergartenPart);

// Update mode of the distribution: each row of the file is found by meal and institution kind, then
// changed or added.
void ImportNutrientDistribution(db::Database& database, const XmlDocument& document, TransitionProtocol& protocol);

// Update mode of the replacements: a pair whose products are both known is changed or added.
void ImportReplacements(db::Database& database, const XmlDocument& document, TransitionProtocol& protocol);

// Update mode of the eater types: each local eater type that `eaterTypeMapping` ("id||short name/*/…")
// maps onto an eater type of the file gets that eater type's norms, and its menu type, every season of
// it, the new share of the daily requirement. Nothing is added to the eater types or menu types.
void ImportLegalActEaterTypes(db::Database& database, const XmlDocument& document, bool kindergartenPart,
                              bool fullDailyNorms, const QString& eaterTypeMapping, TransitionProtocol& protocol);

// The plan-menus whose eater types `eaterTypeMapping` maps onto eater types of the file with different
// shares of the daily requirement, one line each ("план-меню \"Меню школы\": 70 % — …; 55 % — …"): a
// plan-menu reckons with one share (that of its meals), so such a mapping cannot be carried over.
QStringList LegalActShareConflicts(db::Database& database, const XmlDocument& document, bool kindergartenPart, bool fullDailyNorms,
                                   const QString& eaterTypeMapping);

// Update mode of one eater type's norms: physiological norms rewritten, vitamin norms, dish volumes and
// food norms changed where the file differs, food norms under an older group name renamed, the
// "Колбасные изделия" norms deleted with their splits between meals.
void ImportEaterTypeNorms(db::Database& database, const XmlNode& eaterType, long long typeEatingId, bool fullDailyNorms,
                          bool kindergartenPart, TransitionProtocol& protocol);
