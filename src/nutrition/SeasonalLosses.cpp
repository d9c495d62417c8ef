/*
 * Rescales quantities by the seasonal loss percentages in the sezon table, fills that table with
 * default periods when it is empty, and words the statements about the setting. A quantity goes
 * through SeasonalLossTable::apply, which calls readRates on a product's first use and keeps the
 * answer, even an empty one, for the life of the table. Seeding reads the products first, then
 * writes inside one transaction through writeDefaults. The conversions do not look at
 * SeasonalLossesSwitchedOn() themselves, so that test belongs before them.
 */
#include "nutrition/SeasonalLosses.h"

#include <QLocale>

#include "data/common/Transactions.h"
#include "data/common/AppState.h"
#include "data/common/DbAccess.h"
#include "data/common/FailedAction.h"
#include "data/maintenance/DefaultSeasonalLosses.h"
#include "nutrition/SeasonalPeriod.h"
#include "platform/core/Messages.h"
#include "platform/db/Database.h"
#include "platform/db/JetValue.h"
#include "platform/db/Recordset.h"

#include <QSet>
#include <vector>

namespace {

// The id stays a QVariant so that it goes back into id_PRODUCT just as it was read.
struct ProductName {
    QVariant id;
    QString lowerName;
};

std::vector<ProductName> productsByName(db::Database& database)
{
    std::vector<ProductName> products;
    auto rs = database.openRecordset(QStringLiteral("select * from products order by pname"), db::RecordsetType::Snapshot);
    for (; !rs->eof(); rs->moveNext())
        products.push_back({rs->value(QStringLiteral("id")), rs->value(QStringLiteral("pname")).toString().toLower()});
    return products;
}

// Returns only the count of rows whose update() succeeded. Names are compared in lower case, so
// the words of the defaults have to be lower case too. A product matching two different defaults
// gets the periods of both, because the set of served products starts anew for each default.
int writeDefaults(db::Database& database, const std::vector<ProductName>& products)
{
    int written = 0;
    auto rows = database.openRecordset(QStringLiteral("select * from sezon"));
    for (const SeasonalLossDefault& d : FirstLoadSeasonalLosses()) {
        // A name holding two words of one vegetable ("морковь и свекла") still gets its periods once.
        QSet<int> given;
        for (int w = 0; w < d.nameWordCount; ++w) {
            const QString word = QString::fromUtf8(d.nameWords[w]);
            for (int i = 0; i < int(products.size()); ++i) {
                if (given.contains(i) || !products[i].lowerName.contains(word))
                    continue;
                // Marked before writing, so a period that fails here is not tried again through
                // another word of the same vegetable.
                given.insert(i);
                for (const SeasonalLossPeriod& p : d.periods) {
                    try {
                        rows->addNew();
                        rows->setValue(QStringLiteral("id_PRODUCT"), products[i].id);
                        rows->setValue(QStringLiteral("DAY_N"), p.dayFrom);
                        rows->setValue(QStringLiteral("MES_N"), p.monthFrom);
                        rows->setValue(QStringLiteral("DAY_O"), p.dayTo);
                        rows->setValue(QStringLiteral("MES_O"), p.monthTo);
                        rows->setValue(QStringLiteral("PROZ"), p.percent);
                        rows->update();
                        ++written;
                    } catch (...) {
                        // A row that cannot be written is left out; the others are still written.
                        try {
                            // Drops the half-filled new record so that the next addNew() starts
                            // afresh.
                            rows->cancelUpdate();
                        } catch (...) {
                        }
                    }
                }
            }
        }
    }
    CloseRecordset(rows);
    return written;
}

}  // namespace

// An empty result stands for no database, no periods or a failed read alike; apply() treats them
// all the same way.
std::optional<SeasonalLossTable::Rates> SeasonalLossTable::readRates(long long productId) const
{
    db::Database* database = currentDatabase();
    if (!database)
        return std::nullopt;
    try {
        auto rs = database->openRecordset(QStringLiteral("select sezon.*,pname from sezon,products where id_product=?"
                                                         "  and products.id=sezon.id_product order by proz;"),
                                          db::RecordsetType::Snapshot, {productId});
        if (rs->eof())
            return std::nullopt;
        Rates rates;
        // The ascending order by proz makes the first row the smallest percentage. The loop below
        // starts on this same row, so the base period is also in the list.
        rates.base = db::JetValue::toNumber(rs->value(QStringLiteral("proz"))).value_or(0.0);
        for (; !rs->eof(); rs->moveNext())
            rates.periods.push_back({SeasonalPeriod::fromStored(rs->value(QStringLiteral("mes_n")).toInt(), rs->value(QStringLiteral("mes_o")).toInt()),
                                     db::JetValue::toNumber(rs->value(QStringLiteral("proz"))).value_or(0.0)});
        return rates;
    } catch (...) {
        return std::nullopt;
    }
}

double SeasonalLossTable::apply(long long productId, double quantity)
{
    auto it = m_rates.find(productId);
    // A failed read is stored as well, so the product is not queried again by this table.
    if (it == m_rates.end())
        it = m_rates.insert(productId, readRates(productId));
    if (!*it)
        return quantity;
    const Rates& rates = **it;
    double season = 0.0;
    // Where periods overlap, the first match wins, which is the one with the lowest percentage.
    for (const auto& [period, percent] : rates.periods) {
        if (period.contains(m_date)) {
            season = percent;
            break;
        }
    }
    // The divisor below would be zero.
    if (season == 100.0)
        return quantity;
    // With base 25, season 40 and quantity 100 this is 75 × 100 / 60 = 125. In a month outside the
    // periods season stays 0, and the same 100 becomes 75.
    return db::JetValue::roundHalfEven((100.0 - rates.base) * quantity / (100.0 - season), 2);
}

// Any number but 0 counts as on, so a stored True of -1 does too; a value that gives no number
// counts as off.
bool SeasonalLossesSwitchedOn()
{
    const auto flag = db::JetValue::toNumber(DbLookupValue(QStringLiteral("select * from INF;"), QStringLiteral("Sezonnost")));
    return flag && *flag != 0;
}

// The table lives for this one call, so each call reads the database again.
double ApplySeasonalLoss(const QDate& date, long long productId, double quantity)
{
    return SeasonalLossTable(date).apply(productId, quantity);
}

int SeedSeasonalLosses()
{
    db::Database* database = currentDatabase();
    if (!database || DbRecordCount(QStringLiteral("select * from sezon")) > 0)
        return 0;
    int written = 0;
    try {
        const std::vector<ProductName> products = productsByName(*database);
        RunInTransaction(*database, [&] { written = writeDefaults(*database, products); });
    } catch (const std::exception& e) {
        // The count may already be set when the exception comes, for instance from the commit;
        // zeroing it suppresses the message below and reports no rows.
        written = 0;
        FailedAction::tellFileFailure(e);
    }
    if (written > 0)
        Messages::info(QStringLiteral("Проверьте, пожалуйста, справочник \"Сезонные проценты потерь\" на ввод корректных "
                                      "данных, если Вы будете использовать при расчетах сезонность."));
    return written;
}

// Returns the text whatever the setting is; the caller decides when it applies.
QString SeasonalLossesOffStatement()
{
    return QStringLiteral("Сезонные потери (отходы) овощей не учитываются: масса брутто – как в технологических картах, без поправки "
                          "на месяц (включаются в \"Сервис – Параметры...\": \"Использовать справочник «Сезонные проценты потерь»\").");
}

QString SeasonalGrossStatement(const QDate& date)
{
    if (!SeasonalLossesSwitchedOn() || !date.isValid())
        return QString();
    // The standalone form gives the month in the nominative: 5 March 2024 reads "март" and
    // "05.03.2024".
    return QStringLiteral("Масса брутто овощей — с сезонными потерями (отходами) месяца \"%1\" (на %2).")
        .arg(QLocale(QLocale::Russian).standaloneMonthName(date.month()).toLower(), date.toString(QStringLiteral("dd.MM.yyyy")));
}
