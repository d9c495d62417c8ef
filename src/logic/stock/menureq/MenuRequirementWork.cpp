#include "logic/stock/menureq/MenuRequirementWork.h"
#include "platform/db/JetParameters.h"

#include "data/common/DbAccess.h"
#include "nutrition/CalculationTransaction.h"
#include "nutrition/CardExpansion.h"
#include "nutrition/NutritionState.h"
#include "nutrition/SeasonalLosses.h"
#include "platform/core/Messages.h"
#include "platform/db/UnfinishedAction.h"
#include "platform/core/Settings.h"
#include "platform/core/StatusReporter.h"
#include "nutrition/SqlNumber.h"
#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "platform/db/JetValue.h"
#include "platform/db/Recordset.h"
#include "logic/stock/BatchBalance.h"
#include "logic/stock/DayCost.h"
#include "logic/stock/DocumentTotal.h"
#include "logic/stock/StoreDocumentKinds.h"
#include "logic/stock/ProductNeed.h"
#include "logic/stock/ShortageReport.h"
#include "logic/stock/menureq/BatchRecalculation.h"
#include "logic/stock/menureq/ExpenseIssue.h"
#include "platform/db/StoredValue.h"

#include <QSet>
#include <algorithm>
#include <cmath>
#include <set>
#include <tuple>
#include <map>
#include <optional>
#include <memory>

namespace {

using db::stored::number;

using db::JetValue;

using db::stored::whole;
using db::stored::dayOf;

QVariant dateValue(const QDate& date)
{
    return date.isValid() ? QVariant(JetValue::toJetDate(date)) : QVariant();
}

std::unique_ptr<db::Recordset> rows(db::Database& database, const QString& sql, const db::SqlParams& params = {})
{
    return database.openRecordset(sql, db::RecordsetType::Snapshot, params);
}

// Commits the operation's transaction; a commit the database refuses (rolled back) is thrown, with its
// own cause (a full disk) when it has one.
void commit(CalculationTransaction& transaction)
{
    if (transaction.commit())
        return;
    if (transaction.failure())
        std::rethrow_exception(transaction.failure());
    throw db::DbError(QStringLiteral("Не удалось сохранить изменения."));
}

struct DayMenu {
    bool found = false;
    QDate date;
    QVariant sum;
    QVariant number;
    int menuTypeStatus = 0;
};

// The headers of the day menus `dayMenuIds`, by id (one not found is left out).
QHash<long long, DayMenu> readDayMenus(db::Database& database, const QList<long long>& dayMenuIds)
{
    QHash<long long, DayMenu> menus;
    db::ForEachIdPart(dayMenuIds, [&](const QList<long long>& part) {
        db::SqlParams params;
        auto rs = rows(database, QStringLiteral("select d.id, d.ddate, d.[sum], d.nom, t.status from day_menu as d left join type_menu as t on "
                                                "d.id_type_menu=t.id where d.id in %1")
                                     .arg(db::IdParameterList(part, params)),
                       params);
        for (; !rs->eof(); rs->moveNext()) {
            DayMenu menu;
            menu.found = true;
            menu.date = dayOf(rs->value(1));
            menu.sum = rs->value(2);
            menu.number = rs->value(3);
            menu.menuTypeStatus = static_cast<int>(whole(rs->value(4)));
            menus.insert(whole(rs->value(0)), menu);
        }
    });
    return menus;
}

DayMenu readDayMenu(db::Database& database, long long dayMenuId)
{
    return readDayMenus(database, {dayMenuId}).value(dayMenuId);
}

// The eater types with eaters on each of the day menus `dayMenuIds`, in the order of their ids (none for
// a day menu without eaters).
QHash<long long, std::vector<long long>> eaterTypesWithEaters(db::Database& database, const QList<long long>& dayMenuIds)
{
    QHash<long long, std::vector<long long>> types;
    for (long long id : dayMenuIds)
        types.insert(id, {});
    db::ForEachIdPart(dayMenuIds, [&](const QList<long long>& part) {
        db::SqlParams params;
        auto rs = rows(database, QStringLiteral("select distinct d.id_day_menu, q.id_type_eating from quantity_eating as q, day_menu_point as d "
                                                "where d.id=q.id_day_menu_point and d.id_day_menu in %1 and q.quantity>0 order by "
                                                "d.id_day_menu, q.id_type_eating")
                                     .arg(db::IdParameterList(part, params)),
                       params);
        for (; !rs->eof(); rs->moveNext())
            types[whole(rs->value(0))].push_back(whole(rs->value(1)));
    });
    return types;
}

// The day need of one product (its lines' `exact` quantities grouped by eater type) rounded once by the
// product's `digits`, shared among the eater types by their own quantities and each type's part among
// its lines: `shared` receives every line's part.
void ShareDayNeed(const std::map<long long, std::vector<size_t>>& types, int digits, const std::vector<double>& exact,
                  std::vector<double>& shared)
{
    double quantity = 0;
    std::vector<double> typeQuantities;
    for (const auto& [eaterType, lineIndexes] : types) {
        double typeQuantity = 0;
        for (size_t i : lineIndexes)
            typeQuantity += exact[i];
        typeQuantities.push_back(typeQuantity);
        quantity += typeQuantity;
    }
    const int decimals = needs::NeedDecimals(quantity, digits);
    const std::vector<double> typeShares = needs::ShareNeed(needs::DayNeed(quantity, digits), decimals, typeQuantities);
    size_t t = 0;
    for (const auto& [eaterType, lineIndexes] : types) {
        std::vector<double> lineQuantities;
        for (size_t i : lineIndexes)
            lineQuantities.push_back(exact[i]);
        const std::vector<double> lineShares = needs::ShareNeed(typeShares[t++], decimals, lineQuantities);
        for (size_t k = 0; k < lineIndexes.size(); ++k)
            shared[lineIndexes[k]] = lineShares[k];
    }
}

} // namespace

// What a run of reissueSaved reads once: by saved menu-requirement its needs, the rules of all their
// products, and by day menu its header and the eater types with eaters on it.
struct MenuRequirementWork::RunData {
    std::map<long long, std::map<long long, needs::ProductNeed>> needs;
    QHash<long long, ProductInfo> products;
    QHash<long long, DayMenu> dayMenus;
    QHash<long long, std::vector<long long>> eaterTypes;
};

MenuRequirementWork::MenuRequirementWork(db::Database& database)
    : m_db(database), m_createExpense(&menureq::CreateExpenseHeader)
{
}

void MenuRequirementWork::readProducts(const QString& productIds, const db::SqlParams& params)
{
    m_products.clear();
    const QString sql = QStringLiteral("select p.id, p.rule_okr, e.koef from products as p left join ed_izmer as e on p.id_ed_izmer=e.id");
    auto rs = productIds.isEmpty() ? rows(m_db, sql) : rows(m_db, sql + QStringLiteral(" where p.id in %1").arg(productIds), params);
    for (; !rs->eof(); rs->moveNext()) {
        ProductInfo info;
        info.digits = ProductQuantityDigits(rs->value(1));
        const double factor = number(rs->value(2));
        info.factor = factor == 0 ? 1.0 : factor;   // a unit without a factor counts in grams
        info.hasUnit = factor != 0;
        m_products.insert(whole(rs->value(0)), info);
    }
}

MenuRequirementWork::ProductInfo MenuRequirementWork::product(long long productId) const
{
    return m_products.value(productId, ProductInfo{});
}

bool MenuRequirementWork::expenseExists(long long expenseId)
{
    return expenseId > 0 && DbRecordCount(&m_db, QStringLiteral("select id from expence_docum where id=?;"), {expenseId}) > 0;
}

long long MenuRequirementWork::expenseOfSaved(long long dayMenuId, long long savedId)
{
    if (savedId <= 0)
        return 0;
    const long long id = whole(DbLookupValue(&m_db,
                                                   QStringLiteral("select menutr.id_ex as e from menutr inner join menutm on "
                                                                  "menutr.idm=menutm.idm where menutr.idm=? and menutm.id_day_menu=?"),
                                                   QStringLiteral("e"), {savedId, dayMenuId}));
    return expenseExists(id) ? id : 0;
}

void MenuRequirementWork::reissueDraftExpense(long long dayMenuId, long long savedId, long long expenseId, long long storeId)
{
    readProducts(QStringLiteral("(select id_product from menutr_point where idm=?)"), {savedId});
    const DayMenu menu = readDayMenu(m_db, dayMenuId);
    BatchBalance::deleteExpenseLines(m_db, expenseId);
    IssueOptions options;
    options.storeId = storeId;
    options.silent = true;
    options.writeScratch = false;
    IssueResult result;
    issueNeeds(needs::SavedNeeds(m_db, savedId), expenseId, menu.date, dayMenuId, options, result);
    std::vector<std::pair<long long, double>> lines;
    for (const menureq::FifoLine& line : result.written)
        lines.emplace_back(line.batchId, line.quantity);
    BatchBalance::expenseLinesWritten(m_db, expenseId, lines);
}

long long MenuRequirementWork::approvedExpenseOf(long long dayMenuId, long long besidesSavedId)
{
    QString sql = QStringLiteral("select menutr.id_ex from menutr inner join menutm on menutr.idm=menutm.idm where "
                                 "menutm.id_day_menu=? and menutr.status=-1");
    db::SqlParams params{dayMenuId};
    if (besidesSavedId > 0) {
        sql += QStringLiteral(" and menutr.idm<>?");
        params.push_back(besidesSavedId);
    }
    auto rs = rows(m_db, sql + QStringLiteral(" order by menutr.idm"), params);
    return rs->eof() ? 0 : whole(rs->value(0));
}

QHash<long long, double> MenuRequirementWork::productBalances(long long dayMenuId, const QDate& date,
                                                              const QList<long long>& productIds)
{
    // Each product's balance over every store at the day menu's date, in its unit, from the batch-balance
    // service: the grams of its batches (each in its own unit), the expense of the day menu's approved
    // menu-requirement left out.
    QHash<long long, double> balances;
    if (productIds.isEmpty())
        return balances;
    BalanceScope scope;
    scope.date = date;
    scope.leftOutExpenseId = approvedExpenseOf(dayMenuId);
    scope.productIds = productIds;
    scope.holdingOnly = true;
    QHash<long long, double> grams;
    for (const BatchStock& stock : BatchBalance::compute(m_db, scope))
        grams[stock.productId] += (stock.received - stock.expensed - stock.writtenOff) * stock.unitFactor;
    for (auto it = grams.cbegin(); it != grams.cend(); ++it)
        balances.insert(it.key(), it.value() / product(it.key()).factor);
    return balances;
}

MenuRequirementWork::DishProducts MenuRequirementWork::readDishProducts(long long dayMenuId)
{
    DishProducts dishes;
    // The dishes of the day menu, a subquery whose `?` takes the day menu.
    const QString cards = QStringLiteral("(select id_card_recipe from day_menu_point where id_day_menu=?)");
    // Dishes made of other dishes are expanded line by line through their nesting.
    {
        auto rs = rows(m_db, QStringLiteral("select distinct r.id_card_recipes from recipes as r, card_recipes as p where "
                                            "r.id_product=p.id and iscard=-1 and iscomment<>-1 and isvariant<>-1 and "
                                            "r.id_card_recipes in %1")
                                 .arg(cards),
                       {dayMenuId});
        for (; !rs->eof(); rs->moveNext())
            dishes.nested.insert(whole(rs->value(0)));
    }
    // The others' products per portion of each eater type's output, in product-name order, read at once.
    {
        auto rs = rows(m_db, QStringLiteral("select r.id_card_recipes, o.id_type_eating, p.id, sum(brutto*output1/100) as ww, "
                                            "sum(netto*output1/100) as nn from recipes as r, output as o, products as p, ed_izmer "
                                            "as e where r.id_product=p.id and p.id_ed_izmer=e.id and iscard=0 and iscomment<>-1 and "
                                            "isvariant<>-1 and o.id_card_recipe=r.id_card_recipes and r.id_card_recipes in %1 group "
                                            "by r.id_card_recipes, o.id_type_eating, p.id, p.pname order by p.pname")
                                 .arg(cards),
                       {dayMenuId});
        for (; !rs->eof(); rs->moveNext())
            dishes.direct[{whole(rs->value(0)), whole(rs->value(1))}].push_back(
                {whole(rs->value(2)), number(rs->value(3)), number(rs->value(4))});
    }
    // A dish's first output row of each eater type.
    {
        auto rs = rows(m_db, QStringLiteral("select id_card_recipe, id_type_eating, output1 from output where id_card_recipe in %1 "
                                            "order by id")
                                 .arg(cards),
                       {dayMenuId});
        for (; !rs->eof(); rs->moveNext()) {
            const QPair<long long, long long> key(whole(rs->value(0)), whole(rs->value(1)));
            if (!dishes.outputs.contains(key))
                dishes.outputs.insert(key, JetValue::roundHalfEven(number(rs->value(2))));
        }
    }
    return dishes;
}

long long MenuRequirementWork::compute(long long dayMenuId, bool silent)
{
    const QString busy = QStringLiteral("Идет расчет данных для меню-требования...");
    if (!silent)
        StatusReporter::current().setStatusText(busy);
    CalculationTransaction transaction(&m_db);
    readProducts();
    const DayMenu menu = readDayMenu(m_db, dayMenuId);
    const bool seasonal = number(DbLookupValue(&m_db, QStringLiteral("select * from INF;"), QStringLiteral("Sezonnost"))) != 0;

    const long long nk = whole(DbLookupValue(&m_db, QStringLiteral("select max(nk) as k from menutr1"), QStringLiteral("k"))) + 1;
    long long workId = 0;
    {
        auto header = m_db.openRecordset(QStringLiteral("menutr1"), db::RecordsetType::Dynaset);
        header->addNew();
        header->setValue(QStringLiteral("date"), dateValue(menu.date));
        header->setValue(QStringLiteral("stoim"), menu.sum);
        header->setValue(QStringLiteral("status"), 0);
        header->setValue(QStringLiteral("id_ex"), 0);
        header->setValue(QStringLiteral("nom_m"), menu.number);
        header->setValue(QStringLiteral("date_m"), dateValue(menu.date));
        header->setValue(QStringLiteral("nk"), nk);
        workId = whole(header->value(QStringLiteral("IDM1")));
        header->update();
    }
    m_db.execute(QStringLiteral("insert into menutm1 (IDM1, ID_day_menu, IDSkl) values (?, ?, 0)"), {workId, dayMenuId});

    SeasonalLossTable losses(menu.date);
    const DishProducts dishes = readDishProducts(dayMenuId);

    // The lines first, so that the balances are worked out for their products alone.
    struct Pending {
        long long productId;
        long long eaterType;
        long long card;
        QVariant meal;
        double eaters;
        double gross;
        double net;
        QPair<long long, long long> key;
    };
    std::vector<Pending> pending;
    QList<long long> productIds;
    QSet<long long> seen;
    auto lineRows = rows(m_db, QStringLiteral("select d.id_card_recipe, d.id_eating, q.id_type_eating, q.quantity from "
                                              "day_menu_point as d, quantity_eating as q where q.id_day_menu_point=d.id "
                                              "and d.id_day_menu=? and q.quantity>0 order by d.id, q.id"),
                         {dayMenuId});
    int step = 0;
    for (; !lineRows->eof(); lineRows->moveNext()) {
        const long long card = whole(lineRows->value(0));
        const QVariant meal = lineRows->value(1);
        const long long eaterType = whole(lineRows->value(2));
        const double eaters = number(lineRows->value(3));
        if (!(eaters > 0))
            continue;
        if (!silent)
            StatusReporter::current().setStatusText(++step % 2 ? busy + QStringLiteral(" Подождите...") : busy);
        const QPair<long long, long long> key(card, eaterType);
        std::vector<DishProduct> expanded;
        const std::vector<DishProduct>* products = &expanded;
        if (dishes.nested.contains(card)) {
            auto rs = rows(m_db, BuildCardProductsQuery(card, eaterType, eaters));
            for (; !rs->eof(); rs->moveNext())
                expanded.push_back({whole(rs->value(QStringLiteral("id"))), number(rs->value(QStringLiteral("ww"))),
                                    number(rs->value(QStringLiteral("nn")))});
        } else {
            const auto found = dishes.direct.constFind(key);
            if (found != dishes.direct.constEnd())
                products = &found.value();
        }
        for (const DishProduct& row : *products) {
            double gross = row.gross;
            if (seasonal)
                gross = losses.apply(row.productId, gross);
            pending.push_back({row.productId, eaterType, card, meal, eaters, gross, row.net, key});
            if (!seen.contains(row.productId)) {
                seen.insert(row.productId);
                productIds << row.productId;
            }
        }
    }
    lineRows.reset();

    const QHash<long long, double> balances = productBalances(dayMenuId, menu.date, productIds);
    // Each product's day need, gross and net, rounded once and shared among the eater types and each
    // type's dish lines: the lines add up to the need the expense issues, on every paper.
    std::vector<double> gross(pending.size()), net(pending.size());
    {
        std::vector<double> exactGross(pending.size()), exactNet(pending.size());
        std::map<long long, std::map<long long, std::vector<size_t>>> byProduct;   // product, eater type: lines
        for (size_t i = 0; i < pending.size(); ++i) {
            const Pending& p = pending[i];
            const double factor = product(p.productId).factor;
            exactGross[i] = p.eaters * p.gross / factor;
            exactNet[i] = p.eaters * p.net / factor;
            byProduct[p.productId][p.eaterType].push_back(i);
        }
        for (const auto& [productId, types] : byProduct) {
            const int digits = product(productId).digits;
            for (auto [exact, shared] : {std::pair{&exactGross, &gross}, std::pair{&exactNet, &net}})
                ShareDayNeed(types, digits, *exact, *shared);
        }
    }
    auto lines = m_db.openRecordset(QStringLiteral("menutr_point1"), db::RecordsetType::Dynaset);
    for (size_t i = 0; i < pending.size(); ++i) {
        const Pending& p = pending[i];
        const ProductInfo info = product(p.productId);
        lines->addNew();
        lines->setValue(QStringLiteral("id_product"), p.productId);
        lines->setValue(QStringLiteral("id_type_eating"), p.eaterType);
        if (menu.menuTypeStatus == 2)
            lines->setValue(QStringLiteral("id_eating"), p.meal);
        lines->setValue(QStringLiteral("id_card"), p.card);
        lines->setValue(QStringLiteral("kol"), RoundQuantity(p.gross, info.digits));
        lines->setValue(QStringLiteral("kolN"), RoundQuantity(p.net, info.digits));
        lines->setValue(QStringLiteral("kolv"), gross[i]);
        lines->setValue(QStringLiteral("kolNv"), net[i]);
        lines->setValue(QStringLiteral("output"), dishes.outputs.value(p.key));
        lines->setValue(QStringLiteral("IDM1"), workId);
        lines->setValue(QStringLiteral("ost"), JetValue::roundHalfEven(balances.value(p.productId), info.digits));
        lines->update();
    }
    lines.reset();
    commit(transaction);
    return workId;
}

void MenuRequirementWork::clear(long long workId)
{
    CalculationTransaction transaction(&m_db);
    m_db.execute(QStringLiteral("delete * from menutr_point1 where idm1=?"), {workId});
    m_db.execute(QStringLiteral("delete * from menutm1 where idm1=?"), {workId});
    m_db.execute(QStringLiteral("delete * from menutr1 where idm1=?"), {workId});
    commit(transaction);
}

int MenuRequirementWork::replacedLines(long long workId, long long savedId)
{
    if (workId <= 0 || savedId <= 0)
        return 0;
    auto rs = rows(m_db, QStringLiteral("select count(*) as n from menutr_point as s where s.idm=? and exists (select * from menutr_point1 "
                                        "as w where w.idm1=? and w.id_card=s.id_card and w.id_type_eating=s.id_type_eating and "
                                        "w.id_eating=s.id_eating) and not exists (select * from menutr_point1 as w where w.idm1=? and "
                                        "w.id_card=s.id_card and w.id_type_eating=s.id_type_eating and w.id_eating=s.id_eating and "
                                        "w.id_product=s.id_product)"),
                   {savedId, workId, workId});
    return rs->eof() ? 0 : int(whole(rs->value(0)));
}

long long MenuRequirementWork::savedOfDay(long long dayMenuId)
{
    if (dayMenuId <= 0)
        return 0;
    auto rs = rows(m_db, QStringLiteral("select menutr.idm from menutr inner join menutm on menutr.idm=menutm.idm where "
                                        "menutm.id_day_menu=? order by menutr.status, menutr.idm"),
                   {dayMenuId});
    return rs->eof() ? 0 : whole(rs->value(0));
}

long long MenuRequirementWork::load(long long dayMenuId, long long savedId, bool withBalances)
{
    CalculationTransaction transaction(&m_db);
    readProducts(QStringLiteral("(select id_product from menutr_point where idm=?)"), {savedId});
    const DayMenu menu = readDayMenu(m_db, dayMenuId);
    long long storeId = 0;
    {
        auto link = rows(m_db, QStringLiteral("select IDSkl from menutm where idm=? and id_day_menu=?"), {savedId, dayMenuId});
        if (!link->eof())
            storeId = whole(link->value(0));
    }
    const long long nk = whole(DbLookupValue(&m_db, QStringLiteral("select max(nk) as k from menutr1"), QStringLiteral("k"))) + 1;
    long long workId = 0;
    {
        auto saved = rows(m_db, QStringLiteral("select * from menutr where idm=?"), {savedId});
        auto header = m_db.openRecordset(QStringLiteral("menutr1"), db::RecordsetType::Dynaset);
        header->addNew();
        header->setValue(QStringLiteral("date"), dateValue(menu.date));
        header->setValue(QStringLiteral("date_m"), dateValue(menu.date));
        header->setValue(QStringLiteral("nk"), nk);
        if (!saved->eof()) {
            header->setValue(QStringLiteral("stoim"), saved->value(QStringLiteral("stoim")));
            header->setValue(QStringLiteral("status"), number(saved->value(QStringLiteral("status"))) != 0 ? -1 : 0);
            header->setValue(QStringLiteral("id_ex"), whole(saved->value(QStringLiteral("id_ex"))));
            header->setValue(QStringLiteral("nom_m"), saved->value(QStringLiteral("nom_m")));
        }
        workId = whole(header->value(QStringLiteral("IDM1")));
        header->update();
    }
    m_db.execute(QStringLiteral("insert into menutm1 (IDM1, ID_day_menu, IDSkl) values (?, ?, ?)"), {workId, dayMenuId, storeId});
    m_db.execute(QStringLiteral("insert into menutr_point1 (id_product, id_type_eating, id_eating, id_card, kol, kolv, "
                                "kolN, kolNv, output, ost, IDM1) select id_product, id_type_eating, id_eating, id_card, "
                                "kol, kolv, kolN, kolNv, output, 0, ? from menutr_point where idm=? order by idmp"),
                 {workId, savedId});
    // Each product's balance in its unit (counted to whole grams) at the day menu's date in the saved
    // store, leaving out the expense of the day menu's approved menu-requirement, from the batch-balance
    // service for the saved products alone.
    BalanceScope scope;
    scope.date = menu.date;
    scope.storeId = storeId;
    scope.leftOutExpenseId = approvedExpenseOf(dayMenuId);
    scope.holdingOnly = true;
    if (withBalances) {
        auto products = rows(m_db, QStringLiteral("select distinct id_product from menutr_point where idm=?"), {savedId});
        for (; !products->eof(); products->moveNext())
            scope.productIds << whole(products->value(0));
    }
    if (withBalances && !scope.productIds.isEmpty()) {
        std::map<long long, double> grams;
        for (const BatchStock& stock : BatchBalance::compute(m_db, scope))
            grams[stock.productId] += (stock.received - stock.expensed - stock.writtenOff) * stock.unitFactor;
        // Each line of a product takes the balance as the double it is, to the last digit.
        auto lines = m_db.openRecordset(QStringLiteral("select * from menutr_point1 where idm1=? order by IDMP1"), db::RecordsetType::Dynaset,
                                        {workId});
        for (; !lines->eof(); lines->moveNext()) {
            const long long productId = whole(lines->value(QStringLiteral("id_product")));
            const auto balance = grams.find(productId);
            const ProductInfo info = product(productId);
            if (balance == grams.end() || !info.hasUnit)
                continue;
            lines->edit();
            lines->setValue(QStringLiteral("ost"), JetValue::roundHalfEven(balance->second, 0) / info.factor);
            lines->update();
        }
    }
    commit(transaction);
    return workId;
}

long long MenuRequirementWork::executedExpenseOfDraftSave(long long workId, long long dayMenuId, long long savedId)
{
    // The expense as save() finds it.
    long long expenseId = whole(DbLookupValue(&m_db, QStringLiteral("select * from menutr1 where idm1=?;"), QStringLiteral("id_ex"), {workId}));
    if (!expenseExists(expenseId))
        expenseId = expenseOfSaved(dayMenuId, savedId);
    if (expenseId <= 0)
        return 0;
    const bool executed =
        number(DbLookupValue(&m_db, QStringLiteral("select * from expence_docum where id=?;"), QStringLiteral("status"), {expenseId})) != 0;
    return executed ? expenseId : 0;
}

long long MenuRequirementWork::save(long long workId, long long dayMenuId, long long savedId, const SaveOptions& options)
{
    CalculationTransaction transaction(&m_db);
    const int status = options.approved ? -1 : 0;
    auto work = rows(m_db, QStringLiteral("select * from menutr1 where idm1=?"), {workId});
    if (work->eof())
        throw db::DbError(QStringLiteral("Меню-требование не найдено."));
    long long expenseId = whole(work->value(QStringLiteral("id_ex")));
    const DayMenu day = readDayMenu(m_db, dayMenuId);
    const int menuTypeStatus = day.menuTypeStatus;
    // A menu-requirement is always of one day menu that exists, with the day menu's date (and its number
    // where the copy lacks one): a copy without a date, or of another day menu, is never stored under it.
    {
        const long long linkedDay =
            whole(DbLookupValue(&m_db, QStringLiteral("select * from menutm1 where idm1=?;"), QStringLiteral("ID_day_menu"), {workId}));
        QString refusal;
        if (!day.found || dayMenuId <= 0)
            refusal = QStringLiteral("Меню-требование не сохранено: его меню на день не найдено.");
        else if (linkedDay > 0 && linkedDay != dayMenuId)
            refusal = QStringLiteral("Меню-требование не сохранено: оно рассчитано по другому меню на день.");
        else if (!day.date.isValid() || work->value(QStringLiteral("date")).isNull())
            refusal = QStringLiteral("Меню-требование не сохранено: у него нет даты.");
        if (!refusal.isEmpty())
            throw MenuRequirementRefused(refusal);
    }
    const QVariant dayNumber = JetValue::toText(work->value(QStringLiteral("nom_m"))).trimmed().isEmpty() ? day.number
                                                                                                           : work->value(QStringLiteral("nom_m"));
    // A work copy computed anew from the day menu has no expense yet: the menu-requirement keeps the one
    // it has, which its next issue re-issues, so that it never leaves an expense behind unlinked.
    if (!expenseExists(expenseId)) {
        if (const long long kept = expenseOfSaved(dayMenuId, savedId); kept > 0)
            expenseId = kept;
    }

    // The saved header: the one of this day menu, or a new one.
    bool exists = savedId > 0 && DbRecordCount(&m_db, QStringLiteral("select menutr.idm from menutr inner join menutm on "
                                                                     "menutr.idm=menutm.idm where menutr.idm=? and "
                                                                     "menutm.id_day_menu=?"),
                                                      {savedId, dayMenuId}) > 0;
    int storedStatus = 0;
    {
        auto header = exists ? m_db.openRecordset(QStringLiteral("select * from menutr where idm=?"), db::RecordsetType::Dynaset, {savedId})
                             : m_db.openRecordset(QStringLiteral("menutr"), db::RecordsetType::Dynaset);
        if (exists) {
            header->edit();
        } else {
            header->addNew();
            header->setValue(QStringLiteral("date"), work->value(QStringLiteral("date")));
            savedId = whole(header->value(QStringLiteral("IDM")));
        }
        if (!options.keepStatus)
            header->setValue(QStringLiteral("status"), status);
        header->setValue(QStringLiteral("id_ex"), expenseId);
        header->setValue(QStringLiteral("nom_m"), dayNumber);
        header->setValue(QStringLiteral("date_m"), work->value(QStringLiteral("date_m")).isNull() ? dateValue(day.date)
                                                                                                   : work->value(QStringLiteral("date_m")));
        storedStatus = number(header->value(QStringLiteral("status"))) != 0 ? -1 : 0;
        header->update();
    }
    work.reset();

    if (!options.keepStatus) {
        if (storedStatus == -1) {
            // A day menu keeps one approved menu-requirement and one approved expense made from it.
            auto others = rows(m_db, QStringLiteral("select menutr.idm, menutr.id_ex from menutr inner join menutm on "
                                                    "menutr.idm=menutm.idm where menutm.id_day_menu=? and menutr.idm<>?"),
                               {dayMenuId, savedId});
            for (; !others->eof(); others->moveNext()) {
                m_db.execute(QStringLiteral("update menutr set status=0 where idm=?"), {whole(others->value(0))});
                m_db.execute(QStringLiteral("update expence_docum set status=0 where id=?"), {whole(others->value(1))});
            }
        } else if (expenseId != 0) {
            m_db.execute(QStringLiteral("update expence_docum set status=? where id=?"), {status, expenseId});
        }
    }

    const long long store = options.storeId < 0 ? 0 : options.storeId;
    if (DbRecordCount(&m_db, QStringLiteral("select * from menutm where idm=?"), {savedId}) > 0)
        m_db.execute(QStringLiteral("update menutm set IDSkl=? where idm=?"), {store, savedId});
    else
        m_db.execute(QStringLiteral("insert into menutm (IDM, ID_day_menu, IDSkl) values (?, ?, ?)"), {savedId, dayMenuId, store});

    // Every work line becomes its own saved line, so that loading gives the same lines back.
    m_db.execute(QStringLiteral("delete * from menutr_point where idm=?"), {savedId});
    m_db.execute(QStringLiteral("insert into menutr_point (id_product, id_type_eating, id_eating, id_card, kol, kolv, "
                                "kolN, kolNv, output, IDM) select id_product, id_type_eating, %1, id_card, kol, kolv, "
                                "kolN, kolNv, output, ? from menutr_point1 where idm1=? order by idmp1")
                     .arg(menuTypeStatus == 2 ? QStringLiteral("id_eating") : QStringLiteral("Null")),
                 {savedId, workId});

    if (!options.keepStatus && options.updateDayMenuStatus) {
        int dayStatus = status;
        if (status == 0) {
            // The flag stays while another approved menu-requirement of the day menu (with its expense
            // approved, when the store is kept) remains.
            auto others = rows(m_db, QStringLiteral("select menutr.id_ex from menutr inner join menutm on "
                                                    "menutr.idm=menutm.idm where menutm.id_day_menu=? and "
                                                    "menutr.idm<>? and menutr.status=-1"),
                               {dayMenuId, savedId});
            const bool storeAccounting =
                StoreAccountingOn(&m_db);
            for (; !others->eof() && dayStatus == 0; others->moveNext()) {
                if (!storeAccounting
                    || number(DbLookupValue(&m_db, QStringLiteral("select * from expence_docum where id=?;"), QStringLiteral("status"),
                                            {whole(others->value(0))})) != 0)
                    dayStatus = -1;
            }
        }
        m_db.execute(QStringLiteral("update day_menu set status=? where id=?"), {dayStatus, dayMenuId});
    }
    // A draft expense holds what its execution is to issue: the day's need as now saved, never the lines
    // of a need the day had before (an issue taken back, the copy recounted since).
    if (!options.keepStatus && !options.expenseIssued && expenseId > 0 && expenseExists(expenseId) &&
        number(DbLookupValue(&m_db, QStringLiteral("select * from expence_docum where id=?;"), QStringLiteral("status"), {expenseId})) == 0)
        reissueDraftExpense(dayMenuId, savedId, expenseId, store);
    // The day's stored total follows what this save made of it, and with it the menu-requirement's cost:
    // what its executed expense issued, else the planned cost of its lines, as its papers state; so the
    // journals and the windows show one sum.
    WriteDocumentTotal(m_db, StoreKindDayMenu, dayMenuId);
    commit(transaction);
    return savedId;
}

void MenuRequirementWork::writeScratchBalances(const std::vector<menureq::FifoBatch>& batches)
{
    QHash<long long, QString> productNames;
    {
        std::vector<long long> productIds;
        for (const menureq::FifoBatch& batch : batches)
            productIds.push_back(batch.productId);
        if (!productIds.empty()) {
            db::SqlParams ids;
            auto rs = rows(m_db, QStringLiteral("select id, pname from products where id in %1").arg(db::IdParameterList(productIds, ids)), ids);
            for (; !rs->eof(); rs->moveNext())
                productNames.insert(whole(rs->value(0)), rs->value(1).toString());
        }
    }
    // What each batch of the last issue has left, for the lists that show it until the next issue.
    m_db.execute(QStringLiteral("delete * from VREM_tab_kol"));
    auto scratch = m_db.openRecordset(QStringLiteral("VREM_TAB_KOL"), db::RecordsetType::Dynaset);
    for (const menureq::FifoBatch& batch : batches) {
        scratch->addNew();
        scratch->setValue(QStringLiteral("PID"), batch.productId);
        scratch->setValue(QStringLiteral("pname"), productNames.value(batch.productId));
        scratch->setValue(QStringLiteral("kol"), batch.balance);
        scratch->setValue(QStringLiteral("koef"), JetValue::roundHalfEven(batch.factor));
        scratch->setValue(QStringLiteral("eid"), batch.batchId);
        scratch->update();
    }
}

QList<long long> MenuRequirementWork::shortProductsAtIssue(long long workId, long long dayMenuId, long long storeId)
{
    readProducts(QStringLiteral("(select id_product from menutr_point1 where idm1=?)"), {workId});
    const DayMenu menu = readDayMenu(m_db, dayMenuId);
    // The expense made from this work copy is issued anew, so its old lines do not count.
    IssueScope scope;
    scope.date = menu.date;
    scope.storeId = storeId;
    const long long own = whole(DbLookupValue(&m_db, QStringLiteral("select * from menutr1 where idm1=?;"), QStringLiteral("id_ex"), {workId}));
    if (own > 0)
        scope.leftOutExpenseIds << own;
    // Only the batches of the products the menu needs.
    {
        auto products = rows(m_db, QStringLiteral("select distinct id_product from menutr_point1 where idm1=?"), {workId});
        for (; !products->eof(); products->moveNext())
            scope.productIds << whole(products->value(0));
    }
    QHash<long long, double> grams;
    if (!scope.productIds.isEmpty())
        for (const IssuableBatch& b : BatchBalance::issuable(m_db, scope))
            grams[b.stock.productId] += b.available * b.factor;
    QList<long long> shortOnes;
    for (const auto& [productId, need] : needs::WorkCopyNeeds(m_db, workId)) {
        const double balance = grams.value(productId) / product(productId).factor;
        if (JetValue::roundHalfEven(balance - need.total, 5) < 0)
            shortOnes << productId;
    }
    return shortOnes;
}

QList<long long> MenuRequirementWork::shortProducts(long long workId)
{
    QList<long long> shortOnes;
    const std::map<long long, needs::ProductNeed> day = needs::WorkCopyNeeds(m_db, workId);
    auto rs = rows(m_db, QStringLiteral("select distinct id_product, ost from menutr_point1 where idm1=? order by id_product"), {workId});
    for (; !rs->eof(); rs->moveNext()) {
        const auto need = day.find(whole(rs->value(0)));
        if (need != day.end() && JetValue::roundHalfEven(number(rs->value(1)) - need->second.total, 5) < 0)
            shortOnes << need->first;
    }
    return shortOnes;
}

std::optional<double> MenuRequirementWork::issueNeeds(const std::map<long long, needs::ProductNeed>& needs, long long expenseId,
                                                     const QDate& date, long long dayMenuId, const IssueOptions& options,
                                                     IssueResult& result)
{
    // The needs in grams per eater type with eaters on the day menu.
    const std::vector<long long> eaterTypes = m_run && m_run->eaterTypes.contains(dayMenuId)
                                                  ? m_run->eaterTypes.value(dayMenuId)
                                                  : eaterTypesWithEaters(m_db, {dayMenuId}).value(dayMenuId);
    menureq::ExpenseIssue request;
    request.expenseId = expenseId;
    request.date = date;
    request.storeId = options.storeId > 0 ? options.storeId : 0;
    request.leftOutExpenseIds = options.leftOutExpenseIds;
    request.eaterTypes = eaterTypes;
    for (const auto& [productId, need] : needs) {
        request.digits.insert(productId, need.digits);
        for (const auto& [eaterType, quantity] : need.perEaterType)
            request.needs.push_back({productId, eaterType, quantity * product(productId).factor});
    }
    menureq::ExpenseIssued issued = menureq::IssueIntoExpense(m_db, request);
    if (options.writeScratch)
        writeScratchBalances(issued.balancesLeft);
    result.scratch = std::move(issued.balancesLeft);
    result.lines = issued.lines;
    result.written = std::move(issued.written);
    result.shortages = std::move(issued.shortages);
    result.overdrawn = !result.shortages.empty();
    return issued.total;
}

MenuRequirementWork::IssueResult MenuRequirementWork::reissueSaved(long long dayMenuId, long long savedId, long long expenseId,
                                                                   const IssueOptions& options)
{
    const bool readForRun = m_run && m_run->needs.count(savedId) && m_run->dayMenus.contains(dayMenuId);
    // A run of re-issues holds one level for the whole run, which a failure undoes whole: a level of each
    // expense's own would only copy aside every page the expense writes.
    std::optional<CalculationTransaction> transaction;
    if (!readForRun)
        transaction.emplace(&m_db);
    if (readForRun)
        m_products = m_run->products;
    else
        readProducts(QStringLiteral("(select id_product from menutr_point where idm=?)"), {savedId});
    const DayMenu menu = readForRun ? m_run->dayMenus.value(dayMenuId) : readDayMenu(m_db, dayMenuId);
    IssueResult result;
    result.expenseId = expenseId;
    result.savedId = savedId;
    BatchBalance::deleteExpenseLines(m_db, expenseId);
    // The run's needs are read once for all its expenses: taken as they stand, not copied.
    std::map<long long, needs::ProductNeed> ownNeeds;
    if (!readForRun)
        ownNeeds = needs::SavedNeeds(m_db, savedId);
    issueNeeds(readForRun ? m_run->needs.at(savedId) : ownNeeds, expenseId, options.date.isValid() ? options.date : menu.date, dayMenuId,
               options, result);
    {
        std::vector<std::pair<long long, double>> lines;
        for (const menureq::FifoLine& line : result.written)
            lines.emplace_back(line.batchId, line.quantity);
        BatchBalance::expenseLinesWritten(m_db, expenseId, lines);
    }
    // What saving a work copy loaded from it would write: its lines stay as they are (their meal kept
    // only on a menu of meals), its cost is what its expense issued (its planned cost while that is a
    // draft), its day the day menu's.
    m_db.execute(QStringLiteral("update menutr set date_m=? where idm=?"), {dateValue(menu.date), savedId});
    m_db.execute(QStringLiteral("update menutm set IDSkl=? where idm=?"), {options.storeId < 0 ? 0 : options.storeId, savedId});
    WriteMenuRequirementCost(m_db, savedId);
    if (menu.menuTypeStatus != 2)
        // Only the lines that still name a meal are written: a re-issue finds them cleared already.
        m_db.execute(QStringLiteral("update menutr_point set id_eating=Null where idm=? and id_eating is not null"), {savedId});
    if (transaction)
        commit(*transaction);
    return result;
}

void MenuRequirementWork::readSavedForRun(const QList<long long>& savedIds, const QList<long long>& dayMenuIds)
{
    auto run = std::make_shared<RunData>();
    run->needs = needs::SavedNeedsOf(m_db, savedIds);
    db::ForEachIdPart(savedIds, [&](const QList<long long>& part) {
        db::SqlParams params;
        readProducts(QStringLiteral("(select id_product from menutr_point where idm in %1)").arg(db::IdParameterList(part, params)), params);
        run->products.insert(m_products);
    });
    run->dayMenus = readDayMenus(m_db, dayMenuIds);
    run->eaterTypes = eaterTypesWithEaters(m_db, dayMenuIds);
    m_run = std::move(run);
}

MenuRequirementWork::IssueResult MenuRequirementWork::issue(long long workId, long long dayMenuId, long long savedId,
                                                            const IssueOptions& options)
{
    if (!options.silent && !shortProductsAtIssue(workId, dayMenuId, options.storeId > 0 ? options.storeId : 0).isEmpty()
        && !Messages::askYesNo(QStringLiteral("В меню-требовании используются продукты, которых либо нет на складе, либо нет "
                                              "необходимого количества. Выполнить расход?"))) {
        IssueResult declined;
        declined.declined = true;
        return declined;
    }
    CalculationTransaction transaction(&m_db);
    readProducts(QStringLiteral("(select id_product from menutr_point1 where idm1=?)"), {workId});
    IssueResult result;
    const DayMenu menu = readDayMenu(m_db, dayMenuId);
    // A kill before the expense is stored leaves the day's issue as it was; the next start says so.
    std::optional<UnfinishedAction> underWay;
    if (!options.silent)
        underWay.emplace(QStringLiteral("расход продуктов по меню-требованию на %1").arg(menu.date.toString(QStringLiteral("dd.MM.yyyy"))),
                         QStringLiteral("расход за этот день и остатки на складе остались прежними"), m_db.path());

    // The expense document: the one linked to the work copy, else the one of the saved menu-requirement
    // (a work copy computed anew from the day menu after its eater counts changed), with its lines
    // replaced: a menu-requirement has one expense, never a second one beside it. Otherwise a new one.
    long long linked = whole(DbLookupValue(&m_db, QStringLiteral("select * from menutr1 where idm1=?;"), QStringLiteral("id_ex"), {workId}));
    if (!expenseExists(linked))
        linked = expenseOfSaved(dayMenuId, savedId);
    IssuedLines before;
    if (linked > 0) {
        result.expenseId = linked;
        before = IssuedByDocument(m_db, 22, linked);
        m_db.execute(QStringLiteral("delete * from expense where id_expence_docum=?"), {linked});
        if (!options.silent)
            m_db.execute(QStringLiteral("update expence_docum set status=0 where id=?"), {linked});
        m_db.execute(QStringLiteral("update menutr1 set id_ex=? where idm1=?"), {linked, workId});
    } else {
        result.expenseId = m_createExpense(m_db, menu.date);
        m_db.execute(QStringLiteral("update menutr1 set id_ex=?%1 where idm1=?").arg(options.silent ? QString() : QStringLiteral(", status=0")),
                     {result.expenseId, workId});
    }

    issueNeeds(needs::WorkCopyNeeds(m_db, workId), result.expenseId, menu.date, dayMenuId, options, result);

    SaveOptions save;
    save.expenseIssued = true;
    save.approved = false;
    save.updateDayMenuStatus = !options.storeAccounting;
    save.keepStatus = options.silent;
    save.storeId = options.storeId;
    result.savedId = this->save(workId, dayMenuId, savedId, save);
    // What the re-issue changed in the lines the expense had, per product.
    if (!before.empty())
        AddIssueChanges(m_db, result.changed, 22, result.expenseId, before, IssuedByDocument(m_db, 22, result.expenseId),
                        result.shortages);
    // The commit stores the issue, unless an outer transaction holds it (whose commit then tells).
    if (underWay && m_db.transactionLevel() == 1)
        underWay->storedByNextCommit(QStringLiteral("расход за этот день записан по меню-требованию"));
    commit(transaction);
    result.date = menu.date;
    if (!options.silent && !options.reportsLater)
        showReports(result);
    return result;
}

void MenuRequirementWork::showReports(const IssueResult& result)
{
    if (!result.changed.empty())
        ShowReportTable(ReissueTable(result.changed, QStringLiteral("Расход выдан заново по меню-требованию: его строки заменены. "
                                                                    "Изменились продукты:")));
    ShortageReport report;
    report.title = QStringLiteral("На складе не хватает продуктов для меню-требования на %1. Расход выдает только то, что "
                                  "есть на складе:")
                       .arg(result.date.toString(QStringLiteral("dd.MM.yyyy")));
    report.rows = result.shortages;
    ShowShortageReport(report);
}

bool MenuRequirementWork::answersDayMenu(long long workId, long long dayMenuId)
{
    return linesAnswerDayMenu(QStringLiteral("menutr_point1"), QStringLiteral("idm1"), workId, dayMenuId);
}

bool MenuRequirementWork::savedAnswersDayMenu(long long savedId, long long dayMenuId)
{
    return linesAnswerDayMenu(QStringLiteral("menutr_point"), QStringLiteral("idm"), savedId, dayMenuId);
}

bool MenuRequirementWork::linesAnswerDayMenu(const QString& table, const QString& key, long long id, long long dayMenuId)
{
    const DayMenu menu = readDayMenu(m_db, dayMenuId);
    const bool byMeal = menu.menuTypeStatus == 2;
    const DishProducts dishes = readDishProducts(dayMenuId);
    // A dish line's key: its dish, eater type and, on a menu of meals, its meal.
    using Key = std::tuple<long long, long long, long long>;
    std::map<Key, std::vector<double>> counted;   // the eaters the day menu counts under each key
    std::set<Key> expected;                       // the keys that give the copy lines
    {
        auto rs = rows(m_db, QStringLiteral("select d.id_card_recipe, d.id_eating, q.id_type_eating, q.quantity from day_menu_point as "
                                            "d, quantity_eating as q where q.id_day_menu_point=d.id and d.id_day_menu=? and "
                                            "q.quantity>0"),
                       {dayMenuId});
        for (; !rs->eof(); rs->moveNext()) {
            const long long card = whole(rs->value(0));
            const long long eaterType = whole(rs->value(2));
            const Key key{card, eaterType, byMeal ? whole(rs->value(1)) : 0};
            counted[key].push_back(number(rs->value(3)));
            const auto direct = dishes.direct.constFind({card, eaterType});
            if (dishes.nested.contains(card) || (direct != dishes.direct.constEnd() && !direct->empty()))
                expected.insert(key);
        }
    }
    readProducts(QStringLiteral("(select id_product from %1 where %2=?)").arg(table, key), {id});
    std::set<Key> present;
    auto rs = rows(m_db, QStringLiteral("select id_card, id_type_eating, id_eating, id_product, kol, kolv from %1 where %2=?").arg(table, key),
                   {id});
    for (; !rs->eof(); rs->moveNext()) {
        const Key key{whole(rs->value(0)), whole(rs->value(1)), byMeal ? whole(rs->value(2)) : 0};
        present.insert(key);
        const auto counts = counted.find(key);
        if (counts == counted.end())
            return false;
        const double perEater = number(rs->value(4));
        const ProductInfo info = product(whole(rs->value(3)));
        if (!(perEater > 0) || !info.hasUnit)
            continue;
        // The day's need is rounded once to the product's decimals and shared among its lines; one
        // eater's grams are rounded to them too.
        const double unit = std::pow(10.0, -info.digits);
        const double grams = number(rs->value(5)) * info.factor;
        const bool fits = std::any_of(counts->second.begin(), counts->second.end(), [&](double eaters) {
            return std::abs(grams - eaters * perEater) <= 2 * unit * info.factor + eaters * unit;
        });
        if (!fits)
            return false;
    }
    return std::includes(present.begin(), present.end(), expected.begin(), expected.end());
}
