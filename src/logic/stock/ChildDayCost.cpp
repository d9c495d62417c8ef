/*
 * Sets what the approved expenses spent on each eater type against its planned cost, per child-day
 * and per single day. Eater counts come from ChildDaysOf, spending from the movements of
 * BatchBalance, and the plan from a fixed cost or, failing that, from the cost of the day's menus.
 * The day lines are built first, then the lines by type, then the total. Sums are gathered
 * unrounded by type and by day and type, and rounded to money when a line is filled.
 */
#include "logic/stock/ChildDayCost.h"

#include "platform/db/Database.h"
#include "platform/db/JetValue.h"
#include "platform/db/Recordset.h"
#include "logic/stock/BatchBalance.h"
#include "logic/stock/ChildDays.h"
#include "logic/stock/DayMenuServing.h"
#include "logic/stock/DocumentTotal.h"
#include "logic/stock/IssuedRecipes.h"
#include "nutrition/FixedPlannedCost.h"

#include <cmath>
#include <map>

namespace {

double money(double value)
{
    return db::JetValue::roundMoney(value);
}

}  // namespace

ChildDayCostTable ChildDayCostOf(db::Database& database, long long storeId, const QDate& from, const QDate& to)
{
    ChildDayCostTable table;
    const ChildDaysTable days = ChildDaysOf(database, from, to);
    table.leftOut = days.leftOut;

    // The fixed planned cost of each eater type on each day, read once.
    std::map<std::pair<long long, QDate>, double> fixedPlans;
    // Where no fixed planned cost applies: what the day's issued day menus cost one eater of the type, each
    // dish at its card's stored cost of 100 g times the type's portion; a portion the day's approved
    // menu-requirement recorded, at the products' planned prices of the grams it recorded, whatever the
    // recipe became since.
    std::map<std::pair<long long, QDate>, double> menuPlans;
    {
        const IssuedRecipes issued = IssuedRecipes::OfDays(database, from, to);
        // Each row is one dish of an issued day menu for one eater type with a quantity above
        // zero. Its cost is the stored cost of 100 g times the portion over 100: 12.00 and a
        // portion of 150 g give 18.00. The three ids at the end serve to look up the recorded
        // portion.
        auto rs = database.openRecordset(QStringLiteral("select q.id_type_eating, dm.ddate, c.cost*") +
                                             ServedOutputSql(QStringLiteral("dm.id"), QStringLiteral("c.id"), QStringLiteral("q.id_type_eating"),
                                                             QStringLiteral("o.output1")) +
                                             QStringLiteral("/100 as s, dm.id, c.id, p.id_eating from day_menu as dm, "
                                                        "day_menu_point as p, quantity_eating as q, card_recipes as c, [output] as o where "
                                                        "p.id_day_menu=dm.id and q.id_day_menu_point=p.id and q.quantity>0 and c.id=p.id_card_recipe "
                                                        "and o.id_card_recipe=c.id and o.id_type_eating=q.id_type_eating and dm.status<>0 and "
                                                        "dm.ddate>=? and dm.ddate<=? order by dm.ddate, p.id, q.id;"),
                                         db::RecordsetType::Snapshot, {from, to});
        for (; !rs->eof(); rs->moveNext()) {
            const long long type = rs->value(0).toLongLong();
            const std::optional<double> recorded =
                issued.cost(rs->value(3).toLongLong(), rs->value(4).toLongLong(), type, rs->value(5).toLongLong(),
                            IssuedRecipes::Prices::Planned, QDate());
            // A recorded cost takes precedence over the stored one, and a dish with neither counts
            // as 0. Rows of the same type and day add up to the day's cost for one eater.
            menuPlans[{type, rs->value(1).toDate()}] += recorded ? *recorded : db::JetValue::toNumber(rs->value(2)).value_or(0);
        }
    }
    const auto planOn = [&](long long type, const QDate& day) {
        // The plan of a type and day is asked for twice, for the day lines and again for the
        // totals; try_emplace makes the lookup run once. A fixed cost of 0 is remembered too and
        // means that none is fixed, so the menus' cost is used, or 0 without any.
        const auto fixed = fixedPlans.try_emplace({type, day}, 0.0);
        if (fixed.second)
            fixed.first->second = FixedPlannedCost(database, type, day);
        if (fixed.first->second != 0)
            return fixed.first->second;
        const auto it = menuPlans.find({type, day});
        return it == menuPlans.end() ? 0.0 : it->second;
    };

    // The expense lines' eater types; the quantities and sums are the balance service's.
    std::map<long long, long long> lines;
    {
        // The movements give only the id of the expense line, so this map leads from the line to
        // its eater type. Type 0 stands for lines without one.
        auto rs = database.openRecordset(QStringLiteral("select e.id, e.id_type_eating from expense as e, storage as s "
                                                        "where s.id=e.id_storage;"),
                                         db::RecordsetType::Snapshot);
        for (; !rs->eof(); rs->moveNext())
            lines[rs->value(0).toLongLong()] = rs->value(1).toLongLong();
    }
    MovementScope scope;
    scope.from = from;
    scope.to = to;
    scope.storeId = storeId;
    std::map<long long, double> spent;
    std::map<std::pair<QDate, long long>, double> spentOn;
    for (const BatchMovement& m : BatchBalance::movements(database, scope)) {
        if (m.kind != BatchMovement::Expense)
            continue;
        const auto it = lines.find(m.lineId);
        // A movement whose line is not in the map is left out of both sums, which keeps the sums
        // by type and by day in step.
        if (it != lines.end()) {
            // Each line at its sum as its expense adds it.
            const double sum = m.sum;
            spent[it->second] += sum;
            spentOn[{m.date, it->second}] += sum;
        }
    }
    for (const ChildDaysDay& day : days.days)
        for (size_t i = 0; i < days.eaterTypes.size(); ++i) {
            // Skipping days without eaters also keeps the division below from dividing by zero.
            // What was spent on such a day has no day line but still counts in the type's total.
            if (day.eaters[i] <= 0)
                continue;
            ChildDayCostDayLine line;
            line.date = day.date;
            line.eaterTypeId = days.eaterTypes[i].id;
            line.eaterType = days.eaterTypes[i].name;
            line.eaters = day.eaters[i];
            line.spent = money(spentOn[{day.date, line.eaterTypeId}]);
            // Divides the rounded sum, so the figures shown agree with each other: 1000.00 for 30
            // eaters gives 33.33.
            line.actual = money(line.spent / static_cast<double>(line.eaters));
            line.planned = money(planOn(line.eaterTypeId, day.date));
            table.days.push_back(line);
        }

    std::map<long long, ChildDayCostLine> byType;
    std::map<long long, double> plannedSum;
    for (size_t i = 0; i < days.eaterTypes.size(); ++i) {
        // Every type with child-days gets a line here, even if nothing was spent on it.
        ChildDayCostLine& line = byType[days.eaterTypes[i].id];
        line.eaterTypeId = days.eaterTypes[i].id;
        line.eaterType = days.eaterTypes[i].name;
        line.childDays = days.totals[i];
        // Weights each day's plan by its eaters: 20 eaters at 100 and 30 at 110 make 5300, which
        // over 50 child-days gives 106, not the plain mean of 105.
        for (const ChildDaysDay& day : days.days)
            plannedSum[line.eaterTypeId] += day.eaters[i] * planOn(line.eaterTypeId, day.date);
    }
    // Adds the types that have spending but no child-days in the period. Type 0 is held back for a
    // line of its own at the end.
    for (const auto& [type, sum] : spent) {
        if (type == 0)
            continue;
        ChildDayCostLine& line = byType[type];
        // A zero id shows that the line was created just now by the lookup above, so its id and
        // name are still to be filled in. If the type is no longer in its table, a name is made
        // from the id.
        if (line.eaterTypeId == 0) {
            line.eaterTypeId = type;
            auto rs = database.openRecordset(QStringLiteral("select shname from type_eating where id=?;"),
                                             db::RecordsetType::Snapshot, {type});
            line.eaterType = rs->eof() ? QStringLiteral("Тип питающихся %1").arg(type) : rs->value(0).toString();
        }
    }
    double allPlanned = 0;
    for (auto& [type, line] : byType) {
        line.spent = money(spent[type]);
        line.actual = line.childDays > 0 ? money(line.spent / line.childDays) : 0;
        line.planned = line.childDays > 0 ? money(plannedSum[type] / line.childDays) : 0;
        // The unrounded plans are added, so the rounding of each type's cost does not build up in
        // the total.
        allPlanned += plannedSum[type];
        table.total.childDays += line.childDays;
        // Adds the rounded sums, so the total equals the lines as they are shown.
        table.total.spent += line.spent;
        table.lines.push_back(line);
    }
    // Spending without an eater type has no child-days of its own, yet it raises the total. It is
    // shown only if it does not round to zero.
    if (spent.count(0) && money(spent[0]) != 0) {
        ChildDayCostLine none;
        none.eaterType = QStringLiteral("Расход без типа питающихся");
        none.spent = money(spent[0]);
        table.total.spent += none.spent;
        table.lines.push_back(none);
    }
    table.total.eaterType = QStringLiteral("Итого");
    table.total.spent = money(table.total.spent);
    if (table.total.childDays > 0) {
        // Expenses without a type are part of this figure: 5300 by type and 200 without one over
        // 50 child-days give 110. With no child-days at all both costs stay 0.
        table.total.actual = money(table.total.spent / table.total.childDays);
        table.total.planned = money(allPlanned / table.total.childDays);
    }
    return table;
}
