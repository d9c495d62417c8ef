#pragma once
#include <functional>
#include "dialogs/FieldDescriptor.h"

#include <QString>
#include <QVector>

// The fields the tech card editor and the product editor show, as tables: the general fields of the
// field panel and the entries of the composition panels (the four nutrients, then one per vitamin).

// The short name of the currency marked main ("" when none is).
QString MainCurrencyShortName();

// The twelve general fields of a tech card; the planned cost's caption ends with `currency`.
FieldDescriptors TechCardGeneralFields(const QString& currency);
// The ten general fields of a product; the price caption names `currency`.
FieldDescriptors ProductGeneralFields(const QString& currency);

// Indices of the general fields the editors reach by name.
namespace card_field {
inline constexpr int Category = 1;
inline constexpr int Number = 2;
inline constexpr int RecipeNumber = 3;
inline constexpr int Name = 4;
inline constexpr int Technology = 5;
inline constexpr int Processing = 6;
inline constexpr int Collection = 7;
inline constexpr int Cost = 8;
}
namespace product_field {
inline constexpr int Group = 0;
inline constexpr int Name = 1;
inline constexpr int ShelfLife = 4;
inline constexpr int Vat = 9;
inline constexpr int Perishable = 10;
}

// One entry of a composition panel.
namespace db {
class Database;
class Recordset;
}

struct CompositionEntry {
    QString caption;   // "Белки, г" … or the vitamin's short name
    QString field;     // the column ("protein" …) or "$" followed by the vitamin's short name
    int check = 0;     // 1: a value is required before saving
    bool isVitamin() const { return field.startsWith(QLatin1Char('$')); }
    QString vitaminShortName() const { return field.mid(1); }
};
using CompositionEntries = QVector<CompositionEntry>;

// The composition entries: the four nutrients, then the calculation vitamins (the card editor) or
// every vitamin (`allVitamins`, the product editor), in key order.
CompositionEntries BuildCompositionEntries(bool allVitamins);

// The position of the first field whose caption equals `caption` regardless of letter case; -1 when
// none has it.
int FieldIndexByCaption(const FieldDescriptors& fields, const QString& caption);

// The id of the vitamin with short name `shortName`; 0 when there is none.
long long VitaminIdByShortName(const QString& shortName);

// Replaces, for each vitamin entry of `entries` that names a stored vitamin, its row in `table` owned
// by `ownerId` (through `ownerField`): the old row is deleted and a new one added, which `fill` gives
// its values (the entry's position and the recordset at AddNew). Rows of vitamins not shown stay, and
// so does the one row of a shown vitamin that `unchanged` (when given) accepts as it is.
void ReplaceShownVitaminRows(db::Database& db, const QString& table, const QString& ownerField, long long ownerId,
                             const CompositionEntries& entries,
                             const std::function<void(int entry, db::Recordset& row)>& fill,
                             const std::function<bool(int entry, const db::Recordset& current)>& unchanged = {});
