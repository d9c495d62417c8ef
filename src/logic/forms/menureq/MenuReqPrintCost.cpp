/*
 * Finds what a menu-requirement costs for print, per eater or in total. Costs taken from the
 * executed expense come first; without them the day menu's `filtr` and the store accounting
 * setting choose between batch prices, planned product prices and planned card costs. The expense
 * is read through IssueCover, first per product and eater type, then folded to products and to one
 * sum. Read failures in the helpers here turn into "nothing found", so a print goes on with a
 * smaller or zero figure.
 */
#include "logic/forms/menureq/MenuReqPrintCost.h"

#include "data/common/DbAccess.h"
#include "data/common/SqlLiterals.h"
#include "logic/planning/MenuReqCost.h"
#include "platform/db/Database.h"
#include "platform/db/JetValue.h"
#include "platform/db/Recordset.h"
#include "logic/stock/menureq/MenuReqDishCost.h"
#include "logic/stock/IssueCover.h"

#include <memory>
#include <vector>

namespace menureqprint {

namespace {

std::unique_ptr<db::Recordset> open(db::Database& database, const QString& sql, const db::SqlParams& params)
{
    // A failed query becomes a null pointer, so each caller has to test the recordset before using
    // it; they treat null like an empty result.
    try {
        return database.openRecordset(sql, db::RecordsetType::Snapshot, params);
    } catch (...) {
        return nullptr;
    }
}

QVariant firstValue(db::Database& database, const QString& sql, const QString& field, const db::SqlParams& params)
{
    auto rs = open(database, sql, params);
    // A failed query, no row and a missing field all give the same invalid QVariant, which
    // methodOf turns into PrintCostMethod::None.
    if (!rs || rs->eof() || !rs->hasField(field))
        return QVariant();
    return rs->value(field);
}

// The dishes of the dish lines of every day menu linked to the menu-requirement, one entry a line.
std::vector<long long> dishLines(db::Database& database, long long savedId)
{
    // Repeats are kept on purpose of the sum: a dish standing on two lines is returned twice and
    // so priced twice.
    std::vector<long long> cards;
    auto rs = open(database, QStringLiteral("select  id_eating, id_card_recipe from  menutm, day_menu_point where  "
                                            "menutm.id_day_menu=day_menu_point.id_day_menu and idm=?"),
                   {savedId});
    for (; rs && !rs->eof(); rs->moveNext())
        cards.push_back(rs->value(QStringLiteral("id_card_recipe")).toLongLong());
    return cards;
}

}  // namespace

// The key is the product first and the eater type second; IssuedByExpense relies on that order
// when it filters and folds.
QHash<QPair<long long, long long>, IssuedProduct> IssuedByExpensePerType(db::Database& database, long long savedId)
{
    QHash<QPair<long long, long long>, IssuedProduct> issued;
    try {
        const IssueCover cover = IssueCover::Read(database, savedId);
        for (auto it = cover.givenPerType().cbegin(); it != cover.givenPerType().cend(); ++it)
            issued.insert(it.key(), {it->quantity, it->cost});
    } catch (const std::exception&) {
        // Unreadable: nothing counts as issued.
    }
    return issued;
}

// Tells "no expense" from "an expense that gave this type nothing", which an empty result of
// IssuedByExpensePerType can't do. An unreadable cover counts as not issued.
bool IssuedAtAll(db::Database& database, long long savedId)
{
    try {
        return IssueCover::Read(database, savedId).issued();
    } catch (const std::exception&) {
        return false;
    }
}

QHash<long long, IssuedProduct> IssuedByExpense(db::Database& database, long long savedId, long long eaterTypeId)
{
    QHash<long long, IssuedProduct> issued;
    const auto perType = IssuedByExpensePerType(database, savedId);
    for (auto it = perType.cbegin(); it != perType.cend(); ++it) {
        if (eaterTypeId != 0 && it.key().second != eaterTypeId)
            continue;
        // The entry starts from zero and gathers the product over the types let through: with 2
        // given to type 1 and 3 to type 2, type 0 yields 5 and type 2 yields 3.
        IssuedProduct& p = issued[it.key().first];
        p.quantity += it->quantity;
        p.cost += it->cost;
    }
    return issued;
}

// The same `filtr` means different methods in the two modes: without store accounting there are no
// batch prices and the numbers move down by one, so 1 is planned product prices with it and
// planned card cost without it.
PrintCostMethod PrintCostMethodFor(bool storeAccounting, long long filtr)
{
    if (storeAccounting) {
        switch (filtr) {
        case 0: return PrintCostMethod::BatchPrices;
        case 1: return PrintCostMethod::PlannedProductPrices;
        case 2: return PrintCostMethod::PlannedCardCost;
        default: return PrintCostMethod::None;
        }
    }
    switch (filtr) {
    case 0: return PrintCostMethod::PlannedProductPrices;
    case 1: return PrintCostMethod::PlannedCardCost;
    default: return PrintCostMethod::None;
    }
}

namespace {

PrintCostMethod methodOf(db::Database& database, long long dayMenuId)
{
    const bool storeAccounting = StoreAccountingOn(&database);
    const QVariant filtr =
        firstValue(database, QStringLiteral("select * from day_menu where id =?"), QStringLiteral("filtr"), {dayMenuId});
    if (!filtr.isValid() || filtr.isNull())
        return PrintCostMethod::None;
    return PrintCostMethodFor(storeAccounting, filtr.toLongLong());
}

}  // namespace

namespace {

// What the expense gave the type (every type for 0), to the kopeck: 0 when it gave nothing; std::nullopt
// when the menu-requirement has no expense.
std::optional<double> issuedTotal(db::Database& database, long long savedId, long long eaterTypeId)
{
    // Checked before summing, since a sum of 0 is a valid answer that keeps callers from falling
    // back to planned prices.
    if (!IssuedAtAll(database, savedId))
        return std::nullopt;
    const QHash<long long, IssuedProduct> issued = IssuedByExpense(database, savedId, eaterTypeId);
    double sum = 0;
    for (const IssuedProduct& p : issued)
        sum += p.cost;
    return db::JetValue::roundMoney(sum);
}

}  // namespace

// The total for all eaters of the type, not divided; an unsaved menu-requirement (id 0 or less)
// has none.
std::optional<double> IssuedCostForPrint(db::Database& database, const PrintCostRequest& r)
{
    if (r.savedId <= 0)
        return std::nullopt;
    return issuedTotal(database, r.savedId, r.eaterTypeId);
}

double CostPerEater(double total, double eaterCount)
{
    // The zero test avoids a division by zero; 100 over 3 eaters gives 33.33.
    return eaterCount != 0 ? db::JetValue::roundMoney(total / eaterCount) : 0.0;
}

// Without eaters the result is nothing rather than 0, so MenuRequirementCostForPrint goes on to
// the menu's price mode.
std::optional<double> IssuedCostPerEater(db::Database& database, long long savedId, long long eaterTypeId, long long eaterCount)
{
    if (savedId <= 0 || eaterCount <= 0)
        return std::nullopt;
    const std::optional<double> total = issuedTotal(database, savedId, eaterTypeId);
    if (!total)
        return std::nullopt;
    return CostPerEater(*total, static_cast<double>(eaterCount));
}

double MenuRequirementCostForPrint(db::Database& database, const PrintCostRequest& r)
{
    // Issued, the ration costs what the expense took from its batches, whatever the day menu's prices
    // were reckoned on; before that, by the menu's price mode.
    if (const std::optional<double> issued = IssuedCostPerEater(database, r.savedId, r.eaterTypeId, r.eaterCount))
        return *issued;
    const PrintCostMethod method = methodOf(database, r.dayMenuId);
    double sum = 0;
    switch (method) {
    case PrintCostMethod::None:
        return 0;
    case PrintCostMethod::BatchPrices: {
        // The one branch that rounds to the requested digits; the planned sums below are returned
        // unrounded, and the issued cost above comes to the kopeck.
        return db::JetValue::roundHalfEven(PerEaterCost(database, r.eaterTypeId, r.menuDate, r.savedId, r.storeId),
                                           r.roundingDigits);
    }
    case PrintCostMethod::PlannedProductPrices:
        // The planned price of a dish covers every saved output of the dish for the eater type, so each
        // dish line is priced once, with the menu's own date.
        for (long long card : dishLines(database, r.savedId)) {
            auto outputs = open(database,
                                QStringLiteral("select distinct id_card, output,id_type_eating from menutr_point where idm=? and "
                                               "id_type_eating=? and id_card=?;"),
                                {r.savedId, r.eaterTypeId, card});
            // A dish line with no saved output for this eater type adds nothing. Of several
            // outputs only the first row is read, as one call prices the dish for all of them.
            if (!outputs || outputs->eof())
                continue;
            const float cost = DishCostByPlannedPrice(card, outputs->value(QStringLiteral("output")).toDouble(), true, r.menuDate,
                                                      true, r.savedId, r.eaterTypeId, false);
            sum += static_cast<double>(cost);
        }
        return sum;
    case PrintCostMethod::PlannedCardCost:
        for (long long card : dishLines(database, r.savedId)) {
            // Unlike the branch above, every distinct output of the dish adds its own cost here,
            // so the rows are all walked.
            auto rows = open(database, QStringLiteral("select distinct id_card, output, cost, id_type_eating from menutr_point, card_recipes "
                                                      "where idm=? and menutr_point.id_card = card_recipes.id and id_card=? and "
                                                      "id_type_eating=?;"),
                             {r.savedId, card, r.eaterTypeId});
            for (; rows && !rows->eof(); rows->moveNext()) {
                const QVariant output = rows->value(QStringLiteral("output"));
                const QVariant cost = rows->value(QStringLiteral("cost"));
                if (output.isNull() || cost.isNull())
                    continue;
                // The card's cost is taken per 100 units of output: an output of 150 at a cost of
                // 20 adds 30. Both factors are first brought to single precision, so changing that
                // can shift the last digits of the sum.
                sum += db::JetValue::singleValue(output.toDouble()) * db::JetValue::singleValue(cost.toDouble()) / 100.0;
            }
        }
        return sum;
    }
    return sum;
}

}  // namespace menureqprint
