#pragma once
#include "platform/xml/XmlDocument.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace db {
class Database;
}

// The base reference books of a package's products file: vitamins, units, meals, processing kinds and
// products with their vitamin contents and seasonal-loss periods. The import only adds: a record whose
// name is already in its table is skipped and the stored row stays exactly as it was.

// The sections of the products file `document` in the order they import ("vitamins", "ed_izmers",
// "eatings", "type_culinarys", "products"), each the first element of its name in document order (null
// when the file has none), found in one walk of the file.
QList<QPair<QString, XmlNode>> ReferenceSections(const XmlDocument& document);

// Imports one section of the products file (one of ReferenceSections, named `sectionName`) into
// `database`. A null section imports nothing. A text the database
// cannot convert to a column without a range leaves that column unset; a record without a name is skipped. Database
// failures other than conversions are thrown (db::DbError) so that the caller can undo the file.
// A record holding a number outside what its column allows (data/schema/ValueLimits.h: a unit's factor,
// a product's composition, storage time, waste, its vitamin amounts and seasonal losses) is not stored,
// nor anything of it: its place, the field and the reason go to `refusals`.
// With `fileChecked` the caller has found every record of the file sound with ReferenceFileRefusals (a
// file with any refusal is not loaded at all), so the records are not checked a second time.
void ImportReferenceSection(db::Database& database, const XmlNode& section, const QString& sectionName,
                            QStringList* refusals = nullptr, bool fileChecked = false);

// The records of the products file holding a number outside what its column allows, or a text that is
// no number where a number belongs (a seasonal-loss period also needs both its days), one line each
// naming the section, the record and the field, in file order. A file with any is not loaded: products,
// cards and norms depend on its units and products.
QStringList ReferenceFileRefusals(const XmlDocument& document);
// The same for the sections ReferenceSections found, for a caller that imports them after the check.
QStringList ReferenceFileRefusals(const QList<QPair<QString, XmlNode>>& sections);

// The number at the start of a package text. With `commaIsPoint` every comma counts as the decimal
// point ("12,5" gives 12.5), else a comma ends the number ("3,5" gives 3). Text without a number gives 0.
double PackageLeadingNumber(const QString& text, bool commaIsPoint);
