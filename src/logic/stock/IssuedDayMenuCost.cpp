#include "logic/stock/IssuedDayMenuCost.h"

#include "logic/stock/IssueCover.h"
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

std::optional<IssuedDayMenuCost> IssuedDayMenuCostOf(db::Database& database, long long dayMenuId, bool byCategory)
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
        IssuedDayMenuCost cost;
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

std::vector<double> IssuedRowCosts(const IssuedDayMenuCost& cost, const std::vector<IssuedDayMenuRow>& rows)
{
    using Key = std::tuple<long long, long long, long long>;
    std::map<Key, std::vector<size_t>> rowsOf;
    for (size_t i = 0; i < rows.size(); ++i)
        rowsOf[{rows[i].cardId, rows[i].typeId, rows[i].mealId}].push_back(i);
    std::vector<double> costs(rows.size(), 0.0);
    for (const auto& [key, group] : rowsOf) {
        const auto found = cost.dishes.find(key);
        if (found == cost.dishes.end())
            continue;
        const long long total = std::llround(found->second * 100.0);
        double eaters = 0;
        for (const size_t i : group)
            eaters += rows[i].eaters;
        std::vector<double> exact;
        for (const size_t i : group)
            exact.push_back(eaters > 0 ? static_cast<double>(total) * rows[i].eaters / eaters : static_cast<double>(total) / group.size());
        const std::vector<long long> whole = InWholeUnits(exact, total);
        for (size_t k = 0; k < group.size(); ++k)
            costs[group[k]] = static_cast<double>(whole[k]) / 100.0;
    }
    return costs;
}
