#include "data/maintenance/LaterTableStep.h"

#include "data/common/DbAccess.h"
#include "data/maintenance/DefaultSeasonalLosses.h"
#include "data/maintenance/LaterTableSeeds.h"
#include "data/maintenance/OpeningFailure.h"
#include "data/maintenance/TableLookup.h"
#include "data/schema/LaterTableCatalogue.h"
#include "data/schema/SchemaEngine.h"
#include "platform/db/Database.h"

#include <initializer_list>
#include <utility>

namespace {

using Values = std::initializer_list<std::pair<const char*, QVariant>>;

// Adds one row to an open recordset; a value that cannot be stored stays empty, a row that cannot be
// saved is lost. Returns the new row's key field `keyName` when asked for and saved.
QVariant addRow(db::Recordset& rs, Values values, const char* keyName = nullptr)
{
    QVariant key;
    try {
        rs.addNew();
    } catch (...) {
        return key;
    }
    for (const auto& [name, value] : values) {
        try {
            rs.setValue(QString::fromUtf8(name), value);
        } catch (...) {
        }
    }
    try {
        if (keyName)
            key = rs.value(QString::fromUtf8(keyName));
        rs.update();
    } catch (...) {
        key = QVariant();
        try {
            rs.cancelUpdate();
        } catch (...) {
        }
    }
    return key;
}

std::unique_ptr<db::Recordset> openOrNull(db::Database& database, const QString& source)
{
    try {
        return database.openRecordset(source);
    } catch (...) {
        return nullptr;
    }
}

QString u(const char* text)
{
    return QString::fromUtf8(text);
}

void seedStores(db::Database& database)
{
    auto rs = openOrNull(database, QStringLiteral("storages"));
    if (rs)
        addRow(*rs, {{"name", u(kFirstStoreName)}});
    CloseRecordset(rs);
}

void seedSearchFields(db::Database& database)
{
    auto rs = openOrNull(database, QStringLiteral("NAMETABLE"));
    if (rs) {
        for (const SearchFieldCaption& c : SearchFieldCaptions())
            addRow(*rs, {{"namePole", u(c.caption)}, {"nomTable", c.windowCode}, {"xpole", c.column}});
    }
    CloseRecordset(rs);
}

void seedCurrency(db::Database& database)
{
    auto rs = openOrNull(database, QStringLiteral("VALUTA"));
    if (rs)
        addRow(*rs, {{"namev", u(kBaseCurrencyName)}, {"shnamev", u(kBaseCurrencyShortName)}, {"status", -1}});
    CloseRecordset(rs);
}

// The id of the vitamin with this short name (letter case ignored), or Null when there is none.
QVariant findVitamin(db::Database& database, const QString& shortName)
{
    const QVariant id =
        DbLookupValue(&database, QStringLiteral("select * from vitamin where shname=?;"), QStringLiteral("id"), {shortName});

    // No row gives the empty text.
    if (id.isNull() || id.typeId() == QMetaType::QString)
        return QVariant();
    return id;
}

// Every tech card gets one row per migrated vitamin with its content and loss from the card's old
// columns; a vitamin that does not exist yet is created at the first card.
void migrateCardVitamins(db::Database& database)
{
    auto cards = openOrNull(database, QStringLiteral("card_recipes"));
    if (!cards) {
        return;
    }
    while (!cards->eof()) {
        auto rows = openOrNull(database, QStringLiteral("select * from CARD_VITAMIN"));
        for (const VitaminColumn& v : MigratedVitaminColumns()) {
            if (!rows)
                break;
            QVariant vitaminId = findVitamin(database, u(v.cardColumn));
            if (vitaminId.isNull()) {
                auto vitamins = openOrNull(database, QStringLiteral("select * from vitamin"));
                if (vitamins)
                    vitaminId = addRow(*vitamins, {{"vname", u(v.name)}, {"shname", u(v.shortName)}, {"ispCard", -1}}, "id");
                CloseRecordset(vitamins);
            }
            QVariant content;
            QVariant loss;
            try {
                content = cards->value(u(v.cardColumn));
            } catch (...) {
            }
            try {
                loss = cards->value(u(v.lossColumn));
            } catch (...) {
            }
            addRow(*rows, {{"id_vitamin", vitaminId}, {"id_card_recipes", cards->value(QStringLiteral("id"))},
                           {"kol", content}, {"kolpr", loss}});
        }
        CloseRecordset(rows);
        cards->moveNext();
    }
    CloseRecordset(cards);
}

// Every physiological norm row gets one row per migrated vitamin with the norm from its old column.
void migrateNormVitamins(db::Database& database)
{
    auto norms = openOrNull(database, QStringLiteral("FNORMS"));
    if (!norms)
        return;
    while (!norms->eof()) {
        for (const VitaminColumn& v : MigratedVitaminColumns()) {
            QVariant vitaminId = findVitamin(database, u(v.cardColumn));
            if (vitaminId.isNull())
                vitaminId = 0;
            QVariant norm;
            try {
                norm = norms->value(u(v.normColumn));
            } catch (...) {
            }
            auto rows = openOrNull(database, QStringLiteral("FNORMS_VIT"));
            if (rows)
                addRow(*rows, {{"idf", norms->value(QStringLiteral("idf"))}, {"id_vitamin", vitaminId}, {"kol", norm}});
            CloseRecordset(rows);
        }
        norms->moveNext();
    }
    CloseRecordset(norms);
}

void seedCollection(db::Database& database, const SchemaDescriptor& d)
{
    auto rs = openOrNull(database, QStringLiteral("select * from receptur;"));
    if (rs)
        addRow(*rs, {{"namev", d.schemaFieldValues.value(1)}, {"namesh", d.schemaFieldValues.value(2)}});
    CloseRecordset(rs);
}

void seedSeasonalLosses(db::Database& database)
{
    auto products = openOrNull(database, QStringLiteral("select * from products order by id"));
    if (!products)
        return;
    while (!products->eof()) {
        QString name;
        try {
            name = products->value(QStringLiteral("pname")).toString();
        } catch (...) {
        }
        const auto periods = DefaultSeasonalLossPeriods(name);
        if (!periods.empty()) {
            auto rows = openOrNull(database, QStringLiteral("sezon"));
            for (const SeasonalLossPeriod& p : periods) {
                if (!rows)
                    break;
                addRow(*rows, {{"id_PRODUCT", products->value(QStringLiteral("id"))},
                               {"DAY_N", p.dayFrom},
                               {"MES_N", p.monthFrom},
                               {"DAY_O", p.dayTo},
                               {"MES_O", p.monthTo},
                               {"PROZ", p.percent}});
            }
            CloseRecordset(rows);
        }
        products->moveNext();
    }
    CloseRecordset(products);
}

} // namespace

void WriteLaterTableSeeds(db::Database& database, const SchemaDescriptor& d)
{
    const QString& table = d.schemaTableName;
    if (table == QLatin1String("STORAGES"))
        seedStores(database);
    else if (table == QLatin1String("NAMETABLE"))
        seedSearchFields(database);
    else if (table == QLatin1String("VALUTA"))
        seedCurrency(database);
    else if (table == QLatin1String("CARD_VITAMIN"))
        migrateCardVitamins(database);
    else if (table == QLatin1String("FNORMS_VIT"))
        migrateNormVitamins(database);
    else if (table == QLatin1String("RECEPTUR"))
        seedCollection(database, d);
    else if (table == QLatin1String("SEZON"))
        seedSeasonalLosses(database);
}

namespace {

void createTable(db::Database& database, const SchemaDescriptor& d)
{
    try {
        database.createTable(d.toTableDef());
    } catch (const db::DbError&) {
        throw OpeningFailure::tableNotCreated(d.schemaTableName);
    }
    try {
        CreateIndexesFromDescriptor(database, d);
    } catch (const db::DbError&) {
        throw OpeningFailure::tableNotCreated(d.schemaTableName);
    }
}

} // namespace

void LaterTableStep(db::Database& database, SchemaDescriptor& d)
{
    for (int number = 1; number <= kCreatedLaterTableCount; ++number) {
        DescribeLaterTable(number, d);
        if (!FindTableByUpperName(database, d.schemaTableName).isEmpty())
            continue;
        createTable(database, d);
        WriteLaterTableSeeds(database, d);
    }
}
