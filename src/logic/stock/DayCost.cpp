#include "logic/stock/DayCost.h"

#include "logic/stock/DocumentTotal.h"
#include "logic/stock/IssuedDayMenuCost.h"
#include "platform/db/Database.h"
#include "platform/db/JetValue.h"
#include "platform/db/Recordset.h"
#include "platform/db/StoredValue.h"

#include <QDate>

#include <algorithm>
#include <memory>
#include <vector>

using db::stored::number;
using db::stored::whole;

namespace {

constexpr int kExpense = 22;

std::unique_ptr<db::Recordset> rows(db::Database& database, const QString& sql, const db::SqlParams& params)
{
    return database.openRecordset(sql, db::RecordsetType::Snapshot, params);
}

}  // namespace

PlannedDayCost PlannedCostOfLines(db::Database& database, MenuRequirementLines lines, long long id, long long dayMenuId, long long storeId)
{
    QDate date;
    {
        auto rs = rows(database, QStringLiteral("select ddate from day_menu where id=?"), {dayMenuId});
        if (!rs->eof())
            date = db::stored::dayOf(rs->value(0));
    }
    const bool work = lines == MenuRequirementLines::WorkCopy;
    // In the order the menu-requirement keeps its lines, as its papers read them.
    std::vector<DayNeedLine> need;
    auto rs = rows(database,
                   work ? QStringLiteral("select id_card, id_type_eating, id_eating, id_product, kolv from menutr_point1 where idm1=? order by idmp1")
                        : QStringLiteral("select id_card, id_type_eating, id_eating, id_product, kolv from menutr_point where idm=? order by idmp"),
                   {id});
    for (; !rs->eof(); rs->moveNext())
        need.push_back({whole(rs->value(0)), whole(rs->value(1)), whole(rs->value(2)), whole(rs->value(3)), number(rs->value(4))});
    rs.reset();
    return PlannedDayCostOf(database, dayMenuId, date, storeId, DayNeedOf(need));
}

long long StoreOfMenuRequirement(db::Database& database, long long savedId)
{
    auto rs = rows(database, QStringLiteral("select IDSkl from menutm where idm=?"), {savedId});
    return rs->eof() ? 0 : std::max(0LL, whole(rs->value(0)));
}

namespace {

// MenuRequirementCostOf; with `notIssuedOnly` none for one whose expense is executed, so that a journal
// asks only for the rows whose stored figure can be stale.
std::optional<MenuRequirementCost> costOf(db::Database& database, long long savedId, bool notIssuedOnly)
{
    if (savedId <= 0)
        return std::nullopt;
    long long dayMenuId = 0, storeId = 0, expenseId = 0;
    {
        auto rs = rows(database, QStringLiteral("select t.ID_day_menu, t.IDSkl, m.id_ex from menutr as m, menutm as t where m.idm=? and "
                                                "t.IDM=m.IDM"),
                       {savedId});
        if (rs->eof())
            return std::nullopt;
        dayMenuId = whole(rs->value(0));
        storeId = std::max(0LL, whole(rs->value(1)));
        expenseId = whole(rs->value(2));
    }
    MenuRequirementCost cost;
    if (expenseId > 0) {
        auto rs = rows(database, QStringLiteral("select status from expence_docum where id=?"), {expenseId});
        cost.issued = !rs->eof() && whole(rs->value(0)) == -1;
    }
    if (cost.issued && notIssuedOnly)
        return std::nullopt;
    if (cost.issued) {
        // What the executed expense issued: its lines' sums as the expense's own total adds them.
        cost.expenseId = expenseId;
        double total = 0;
        for (const auto& [line, sum] : StoreDocumentLineSums(database, kExpense, expenseId))
            total += sum;
        cost.total = db::JetValue::roundMoney(total);
        cost.basis = QStringLiteral("по выданному со склада ") + IssuingExpenseText(database, savedId);
        return cost;
    }
    const PlannedDayCost planned = PlannedCostOfLines(database, MenuRequirementLines::Saved, savedId, dayMenuId, storeId);
    cost.total = planned.total;
    cost.basis = planned.basis;
    return cost;
}

}  // namespace

std::optional<MenuRequirementCost> MenuRequirementCostOf(db::Database& database, long long savedId)
{
    return costOf(database, savedId, false);
}

std::optional<MenuRequirementCost> NotIssuedMenuRequirementCost(db::Database& database, long long savedId)
{
    return costOf(database, savedId, true);
}

std::optional<MenuRequirementCost> DraftExpenseDayCost(db::Database& database, long long expenseId)
{
    if (expenseId <= 0)
        return std::nullopt;
    {
        auto rs = rows(database, QStringLiteral("select status from expence_docum where id=?"), {expenseId});
        if (rs->eof() || whole(rs->value(0)) != 0)
            return std::nullopt;
    }
    long long savedId = 0;
    {
        auto rs = rows(database, QStringLiteral("select idm from menutr where id_ex=? order by idm"), {expenseId});
        if (rs->eof())
            return std::nullopt;
        savedId = whole(rs->value(0));
    }
    return NotIssuedMenuRequirementCost(database, savedId);
}

std::optional<double> NotIssuedDayMenuTotal(db::Database& database, long long dayMenuId)
{
    {
        auto rs = rows(database, QStringLiteral("select status from day_menu where id=?"), {dayMenuId});
        if (rs->eof() || whole(rs->value(0)) == -1)
            return std::nullopt;
    }
    return DayMenuTotalNow(database, dayMenuId);
}

std::optional<double> WriteMenuRequirementCost(db::Database& database, long long savedId)
{
    const std::optional<MenuRequirementCost> cost = MenuRequirementCostOf(database, savedId);
    if (!cost)
        return std::nullopt;
    database.execute(QStringLiteral("update menutr set STOIM=? where idm=?"), {cost->total, savedId});
    return cost->total;
}

namespace {

void writeEach(db::Database& database, const QString& sql, long long key)
{
    std::vector<long long> saved;
    auto rs = rows(database, sql, {key});
    for (; !rs->eof(); rs->moveNext())
        saved.push_back(whole(rs->value(0)));
    rs.reset();
    for (const long long id : saved)
        WriteMenuRequirementCost(database, id);
}

}  // namespace

void WriteMenuRequirementCostsOfExpense(db::Database& database, long long expenseId)
{
    if (expenseId > 0)
        writeEach(database, QStringLiteral("select idm from menutr where id_ex=? order by idm"), expenseId);
}

void WriteMenuRequirementCostsOfDay(db::Database& database, long long dayMenuId)
{
    if (dayMenuId > 0)
        writeEach(database, QStringLiteral("select idm from menutm where ID_day_menu=? order by idm"), dayMenuId);
}
