#include "logic/stock/IssuedVitamins.h"

#include "logic/stock/IssueCover.h"

#include "data/common/DbAccess.h"
#include "platform/db/Database.h"
#include "platform/db/JetValue.h"
#include "platform/db/Recordset.h"
#include "platform/db/StoredValue.h"

#include <QMap>

#include <algorithm>
#include <map>
#include <tuple>

namespace {

using db::stored::number;
using db::stored::whole;

bool withoutMeal(const QVariant& meal)
{
    return meal.isNull() || meal.toLongLong() == 0;
}

}  // namespace

std::vector<IssuedVitaminDose> IssuedVitaminDoses(db::Database& database, long long idm, const QList<long long>& products)
{
    std::vector<IssuedVitaminDose> result;
    // Once issued, each line gives what the expense covered of its need: nothing where the store had none.
    const IssueCover cover = IssueCover::Read(database, idm);
    // Its expense still a draft, nothing was given yet.
    if (cover.draft())
        return result;
    for (long long product : products) {
        // What each eater type was issued of the product in each dish at each meal.
        struct TypeIssue {
            QVariant meal;
            double issued = 0;
        };
        std::map<std::tuple<long long, long long, long long>, TypeIssue> issues;   // dish, meal (0: none), type
        {
            struct Need {
                long long dish;
                QVariant meal;
                long long type;
                double quantity;
            };
            std::vector<Need> read;
            auto rs = database.openRecordset(QStringLiteral("select id_card, id_eating, id_type_eating, sum(kolv) as q from menutr_point where idm=? "
                                                            "and id_product=? group by id_card, id_eating, id_type_eating;"),
                                             db::RecordsetType::Snapshot, {idm, product});
            for (; !rs->eof(); rs->moveNext())
                read.push_back({whole(rs->value(QStringLiteral("id_card"))), rs->value(QStringLiteral("id_eating")),
                                whole(rs->value(QStringLiteral("id_type_eating"))), number(rs->value(QStringLiteral("q")))});
            // What left the store of the preparation for a type, shared out over its dishes and meals as
            // the day's papers share it: the shares add up to what was given, not a thousandth more.
            std::vector<IssueCover::LineNeed> needs;
            for (const Need& n : read)
                needs.push_back({product, n.type, n.quantity, n.quantity});
            const std::vector<IssueCover::LineShare> given = cover.sharedOut(needs);
            for (size_t i = 0; i < read.size(); ++i) {
                const double issued = given[i].gross;
                if (issued <= 0)
                    continue;
                TypeIssue& t = issues[{read[i].dish, withoutMeal(read[i].meal) ? 0 : read[i].meal.toLongLong(), read[i].type}];
                t.meal = read[i].meal;
                t.issued += issued;
            }
        }
        // The types of one dish and meal gathered by the dose a person they were given.
        struct Dose {
            long long eaters = 0;
            double total = 0;
        };
        long long dish = -1, mealKey = -1;
        QVariant meal;
        std::map<std::optional<double>, Dose> doses;
        const auto flush = [&] {
            for (const auto& [perEater, d] : doses) {
                const double total = db::JetValue::roundHalfEven(d.total, 3);
                result.push_back({product, dish, meal, d.eaters, total,
                                  d.eaters > 0 ? std::optional<double>(VitaminPerEater(total, static_cast<double>(d.eaters))) : std::nullopt});
            }
            doses.clear();
        };
        for (const auto& [key, issue] : issues) {
            const auto& [card, mealOf, type] = key;
            if (card != dish || mealOf != mealKey) {
                flush();
                dish = card;
                mealKey = mealOf;
                meal = issue.meal;
            }
            // The eaters of the type on the day-menu lines of the dish at the meal (every line of the dish
            // in a menu by dish categories), however many lines there are.
            db::SqlParams params{idm, card};
            if (mealOf != 0)
                params.push_back(mealOf);
            params.push_back(type);
            const long long eaters = whole(DbLookupValue(
                &database,
                QStringLiteral("select sum(quantity) as n from quantity_eating where id_day_menu_point in (select id from day_menu_point where "
                               "id_day_menu in (select id_day_menu from menutm where idm=?) and id_card_recipe=?%1) and id_type_eating=?;")
                    .arg(mealOf != 0 ? QStringLiteral(" and id_eating=?") : QString()),
                QStringLiteral("n"), params));
            const std::optional<double> perEater =
                eaters > 0 ? std::optional<double>(VitaminPerEater(issue.issued, static_cast<double>(eaters))) : std::nullopt;
            Dose& d = doses[perEater];
            d.eaters += eaters;
            d.total += issue.issued;
        }
        flush();
    }
    return result;
}

std::vector<IssuedVitaminDose> IssuedVitaminDoses(db::Database& database, long long idm)
{
    const QVariant group = DbLookupValue(&database, QStringLiteral("select * from product_group where pname like \"*Витамин*\";"), QStringLiteral("id"));
    if (whole(group) <= 0)
        return {};
    QList<long long> products;
    auto rs = database.openRecordset(QStringLiteral("select * from products where id_product_group=? order by id;"), db::RecordsetType::Snapshot,
                                     {whole(group)});
    for (; !rs->eof(); rs->moveNext())
        products << whole(rs->value(QStringLiteral("id")));
    return IssuedVitaminDoses(database, idm, products);
}
