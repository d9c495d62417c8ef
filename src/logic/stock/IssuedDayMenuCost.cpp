#include "logic/stock/IssuedDayMenuCost.h"

#include "logic/stock/DayCost.h"
#include "logic/stock/IssueCover.h"
#include "logic/stock/PlannedDayCost.h"
#include "logic/stock/StoreDocumentHooks.h"
#include "logic/stock/WholeUnits.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "platform/db/StoredValue.h"

#include <QDate>

#include <cmath>

using db::stored::number;
using db::stored::whole;

QString IssuingExpenseText(db::Database& database, long long savedId)
{
    if (savedId <= 0)
        return QString();
    try {
        auto rs = database.openRecordset(QStringLiteral("select e.[№docum] as n, e.ddate as d from menutr as m, expence_docum as e "
                                                        "where e.id=m.id_ex and m.idm=?"),
                                         db::RecordsetType::Snapshot, {savedId});
        if (rs->eof())
            return QString();
        const QDate date = rs->value(QStringLiteral("d")).toDate();
        return QStringLiteral("расходом № ") + rs->value(QStringLiteral("n")).toString().trimmed() + QStringLiteral(" от ") +
               (date.isValid() ? date.toString(QStringLiteral("dd.MM.yyyy")) : QString());
    } catch (const std::exception&) {
        return QString();
    }
}

std::optional<DayMenuDishCosts> IssuedDayMenuCostOf(db::Database& database, long long dayMenuId, bool byCategory)
{
    try {
        long long savedId = 0;
        {
            // The day's approved menu-requirement, whose expense is executed with it.
            auto rs = database.openRecordset(QStringLiteral("select max(t.IDM) as k from MENUTM as t, menutr as m where t.ID_day_menu=? and "
                                                            "m.idm=t.IDM and m.status=-1"),
                                             db::RecordsetType::Snapshot, {dayMenuId});
            if (!rs->eof())
                savedId = whole(rs->value(0));
        }
        if (savedId <= 0)
            return std::nullopt;
        const IssueCover cover = IssueCover::Read(database, savedId);
        if (!cover.issued())
            return std::nullopt;
        // Every line's part of what its product and type cost, as the papers of the day share it out.
        using Key = std::tuple<long long, long long, long long>;
        std::vector<Key> keys;
        std::vector<IssueCover::LineNeed> needs;
        auto rs = database.openRecordset(QStringLiteral("select id_product, id_type_eating, id_eating, id_card, kolv, kolNv from menutr_point "
                                                        "where idm=? order by idmp"),
                                         db::RecordsetType::Snapshot, {savedId});
        for (; !rs->eof(); rs->moveNext()) {
            const long long type = whole(rs->value(1));
            keys.emplace_back(whole(rs->value(3)), type, byCategory ? 0LL : whole(rs->value(2)));
            needs.push_back({whole(rs->value(0)), type, number(rs->value(4)), number(rs->value(5))});
        }
        rs.reset();
        const std::vector<IssueCover::LineShare> shares = cover.sharedOut(needs);
        DayMenuDishCosts cost;
        cost.basis = QStringLiteral("по выданному со склада ") + IssuingExpenseText(database, savedId);
        std::map<Key, long long> kopecks;
        for (size_t i = 0; i < keys.size(); ++i)
            kopecks[keys[i]] += std::llround(shares[i].cost * 100.0);
        for (const auto& [key, amount] : kopecks)
            cost.dishes[key] = static_cast<double>(amount) / 100.0;
        return cost;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

namespace {

// The day menu's latest saved menu-requirement, 0 when it has none.
long long savedMenuRequirementOf(db::Database& database, long long dayMenuId)
{
    auto rs = database.openRecordset(QStringLiteral("select max(t.IDM) as k from MENUTM as t, menutr as m where t.ID_day_menu=? and m.idm=t.IDM"),
                                     db::RecordsetType::Snapshot, {dayMenuId});
    return rs->eof() ? 0 : whole(rs->value(0));
}

}  // namespace

std::optional<DayMenuDishCosts> PlannedDayMenuCostOf(db::Database& database, long long dayMenuId, bool byCategory)
{
    try {
        const long long savedId = savedMenuRequirementOf(database, dayMenuId);
        if (savedId <= 0 || IssueCover::Read(database, savedId).issued())
            return std::nullopt;
        // A menu-requirement saved before the day menu's dishes or counts changed stands for another day:
        // the day menu then prices itself by its own basis until the menu-requirement is made again.
        const StoreDocumentHooks& hooks = storeDocumentHooks();
        if (!hooks.savedAnswersDayMenu || !hooks.savedAnswersDayMenu(database, savedId, dayMenuId))
            return std::nullopt;
        QDate date;
        {
            auto rs = database.openRecordset(QStringLiteral("select ddate from day_menu where id=?"), db::RecordsetType::Snapshot, {dayMenuId});
            if (rs->eof())
                return std::nullopt;
            date = rs->value(0).toDateTime().date();
        }
        std::vector<DayNeedLine> lines;
        {
            auto rs = database.openRecordset(QStringLiteral("select id_card, id_type_eating, id_eating, id_product, kolv from menutr_point "
                                                            "where idm=? order by idmp"),
                                             db::RecordsetType::Snapshot, {savedId});
            for (; !rs->eof(); rs->moveNext())
                lines.push_back({whole(rs->value(0)), whole(rs->value(1)), byCategory ? 0LL : whole(rs->value(2)), whole(rs->value(3)),
                                 number(rs->value(4))});
        }
        // The papers price the whole day at once; what a product costs the type goes to its lines by their
        // need, the kopecks the sharing leaves to the lines that lost most, and a dish costs its lines.
        // Priced in the store the menu-requirement issues from, as its stored cost and its papers are.
        const PlannedDayCost planned =
            PlannedDayCostOf(database, dayMenuId, date, StoreOfMenuRequirement(database, savedId), DayNeedOf(lines));
        std::map<std::pair<long long, long long>, std::vector<size_t>> linesOf;
        for (size_t i = 0; i < lines.size(); ++i)
            linesOf[{lines[i].product, lines[i].type}].push_back(i);
        using Key = std::tuple<long long, long long, long long>;
        std::map<Key, long long> kopecks;
        for (const auto& [productType, group] : linesOf) {
            const long long total = std::llround(planned.typeSums.value(qMakePair(productType.first, productType.second)) * 100.0);
            std::vector<double> need;
            for (const size_t i : group)
                need.push_back(lines[i].gross);
            const std::vector<long long> parts = InWholeUnitsByWeight(need, total);
            for (size_t k = 0; k < group.size(); ++k)
                kopecks[{lines[group[k]].card, lines[group[k]].type, lines[group[k]].meal}] += parts[k];
        }
        DayMenuDishCosts cost;
        cost.issued = false;
        cost.basis = planned.basis + QStringLiteral(" — расход не проведен, продукты не выданы");
        for (const auto& [key, amount] : kopecks)
            cost.dishes[key] = static_cast<double>(amount) / 100.0;
        return cost;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::optional<DayMenuDishCosts> DayMenuCostOfItsPapers(db::Database& database, long long dayMenuId, bool byCategory)
{
    if (std::optional<DayMenuDishCosts> issued = IssuedDayMenuCostOf(database, dayMenuId, byCategory))
        return issued;
    return PlannedDayMenuCostOf(database, dayMenuId, byCategory);
}

std::vector<std::optional<double>> DayMenuRowCosts(const DayMenuDishCosts& cost, const std::vector<DayMenuRow>& rows)
{
    using Key = std::tuple<long long, long long, long long>;
    std::map<Key, std::vector<size_t>> rowsOf;
    for (size_t i = 0; i < rows.size(); ++i)
        rowsOf[{rows[i].cardId, rows[i].typeId, rows[i].mealId}].push_back(i);
    std::vector<std::optional<double>> costs(rows.size());
    for (const auto& [key, group] : rowsOf) {
        const auto found = cost.dishes.find(key);
        if (found == cost.dishes.end())
            continue;
        const long long total = std::llround(found->second * 100.0);
        std::vector<double> eaters;
        for (const size_t i : group)
            eaters.push_back(rows[i].eaters);
        const std::vector<long long> whole = InWholeUnitsByWeight(eaters, total);
        for (size_t k = 0; k < group.size(); ++k)
            costs[group[k]] = static_cast<double>(whole[k]) / 100.0;
    }
    return costs;
}
