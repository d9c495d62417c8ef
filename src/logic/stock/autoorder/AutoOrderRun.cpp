/*
 * Turns the settings in AvtZak into one supplier order. A run records the stock in grams, then for
 * one setting after another asks for the first plan day, gathers the planned need through stored
 * union queries, rounds it and sets it against the stock; at the end it writes the order, its
 * lines and the chosen plan days. The stages pass data on through work tables: VREM_os holds
 * stock, VREMAUTOZ raw need, VREM_TAB_KOL rounded need and VREM_TAB shortages. Settings share the
 * stock rows, and one setting lowers what the next one finds, so their order matters.
 */
#include "logic/stock/autoorder/AutoOrderRun.h"

#include "data/common/ActionLog.h"
#include "data/common/DbAccess.h"
#include "data/common/DocumentNumbering.h"
#include "data/common/Transactions.h"
#include "nutrition/CalculationTransaction.h"
#include "nutrition/CardExpansion.h"
#include "nutrition/NutritionState.h"
#include "nutrition/SeasonalLosses.h"
#include "nutrition/SqlNumber.h"
#include "platform/core/Messages.h"
#include "platform/db/Database.h"
#include "platform/db/DatabaseFile.h"
#include "platform/db/JetValue.h"
#include "platform/db/Recordset.h"
#include "logic/stock/BatchBalance.h"
#include "logic/stock/autoorder/AutoOrderRules.h"
#include "platform/db/StoredValue.h"

#include <QHash>
#include <QSet>
#include <cmath>
#include <map>
#include <tuple>

namespace autoorder {

namespace {

using db::stored::number;

// A union text this long is stored in pieces.
constexpr int kPieceLimit = 7301;

const QString kNoShortage =
    QStringLiteral("На указанные дни продуктов на складе достаточное количество. Автозаказ не выполнен.");

using db::stored::whole;

// Deletes the stored queries whose names satisfy `matches`, walking from the last to the first.
template <class Pred>
void deleteQueries(db::Database& database, Pred matches)
{
    // The names are taken into a list before anything is deleted, so the deletions cannot disturb
    // the walk.
    const QStringList names = database.queryDefNames();
    for (auto it = names.crbegin(); it != names.crend(); ++it)
        if (matches(*it))
            database.deleteQueryDef(*it);
}

void deleteQueries(db::Database& database, const QStringList& exactNames)
{
    deleteQueries(database, [&](const QString& name) { return exactNames.contains(name, Qt::CaseInsensitive); });
}

// Names the product of a row that a unit without grams keeps out of the order.
void logUnitWithoutGrams(const QString& productName)
{
    WriteLog(QStringLiteral("Автозаказ: у единицы измерения продукта \"%1\" не указано количество граммов, продукт не учтен")
                 .arg(productName));
}

}  // namespace

// Ranks batches by their own rddate when the batch has status -1, otherwise by the rdate of its
// receipt, the higher batch id first on a tie. The inner join leaves out batches whose store is
// not in STORAGES, while the left join keeps batches without a receipt. The result is 0 when no
// batch qualifies.
long long StoreOfUnsetLine(db::Database& database, long long productId)
{
    // The store of the product's latest received batch.
    auto latest = database.openRecordset(
        QStringLiteral("select s.IDSS from (storage as s inner join STORAGES as t on t.IDSS=s.IDSS) left join receipt as r on "
                       "r.id=s.id_receipt where s.id_product=? and (s.status=-1 or r.status=-1) order by iif(s.status=-1, s.rddate, "
                       "r.rdate) desc, s.id desc"),
        db::RecordsetType::Snapshot, {productId});
    return latest->eof() ? 0 : whole(latest->value(0));
}

// The date is fixed for the life of the object, so the stock balance, the seasonal losses, the
// document number and the order's date all refer to the same day, even when a run passes midnight.
AutoOrderRun::AutoOrderRun(db::Database& database, AutoOrderDialogs dialogs, const QDate& today)
    : m_db(database), m_dialogs(std::move(dialogs)), m_today(today)
{
}

// Returns the id of the new order, or 0 when nothing was short, a day or store was not chosen, or
// the order could not be written. An exception from the stages up to writeOrder discards the held
// changes and goes on to the caller.
long long AutoOrderRun::run()
{
    // The run is one action: its work tables, the order and its plan days are held for the order's
    // editor, so that the order left there without saving, a chooser cancelled or a failure leave the
    // file as it was before the run. A run that finds nothing short keeps its work tables.
    HeldForEditor held(m_db);
    m_nothingShort = false;
    long long orderId = 0;
    try {
        // Emptied for a second run on the same object: days left from the first would otherwise be
        // written to ZAKAZ again under the new order.
        m_chosenFirstDays.clear();
        clearWorkData();
        takeStockSnapshot();
        // A setting passes through all its stages before the next one starts, because
        // recordShortages lowers the stock the next one reads. With 8 kg in stock and two settings
        // over the same store needing 6 kg and 5 kg, the first is covered and leaves 2 kg, and the
        // second orders 3 kg.
        for (const AutoOrderSet& set : activeSets()) {
            const std::optional<long long> firstDay = chooseFirstDay(set);
            if (!firstDay) {
                held.discard();
                return 0;
            }
            collectNeed(set, *firstDay);
            roundNeed(set);
            recordShortages(set);
        }
        orderId = writeOrder();
    } catch (...) {
        held.discard();
        throw;
    }
    // writeOrder gives 0 for three outcomes: nothing short, no store named, or a failed write.
    // m_nothingShort tells the first apart, the one where the work tables stay.
    if (orderId == 0 && !m_nothingShort)
        held.discard();
    // Called while `held` is still in scope, so the editor opens with the run still held as one
    // action. Without a showOrder callback the order is written and its id returned, but nothing
    // is opened.
    if (orderId > 0 && m_dialogs.showOrder)
        m_dialogs.showOrder(orderId);
    return orderId;
}

// VREM_TAB and VREM_os gather rows over the whole run, so they have to start empty: old rows would
// count as shortages or as stock. VREMAUTOZ is not among the tables here because
// copyPiecesToRawNeed empties it before each fill. Jet ignores case in table names, so VREM_os and
// VREM_OS are one table.
void AutoOrderRun::clearWorkData()
{
    for (const char* table : {"VREM_TAB", "VREM_os", "VREM_tab_kol"})
        m_db.execute(QStringLiteral("delete * from %1").arg(QLatin1String(table)));
    // These names end in a single Z; the ones ending in ZZ, which the need of a setting is read
    // through, are dropped in collectNeed.
    deleteQueries(m_db, {QStringLiteral("zzzAvtoZ"), QStringLiteral("prihodAvtoZ"), QStringLiteral("rashodAvtoZ"),
                         QStringLiteral("spisanoAvtoZ"), QStringLiteral("ostatokStorAvtoZ"), QStringLiteral("ostGrammAvtoZ"),
                         QStringLiteral("ostEd_izmerAvtoZ"), QStringLiteral("itogoAvtoZ"), QStringLiteral("rrAvtoZ")});
}

// Fills VREM_OS with the stock in grams and m_keptIn with the store that holds most of a product.
// Balances come by batch id, so the batch's product and unit are looked up first and the balances
// are then summed into groups.
void AutoOrderRun::takeStockSnapshot()
{
    struct BatchUnit {
        long long productId = 0;
        long long unitId = 0;
        double factor = 0;
        QString productName;
    };
    QHash<long long, BatchUnit> units;
    {
        auto rs = m_db.openRecordset(
            QStringLiteral("SELECT s.id, s.id_product, s.id_ed_izmer, e.koef, p.pname FROM storage AS s, products AS p, "
                           "ed_izmer AS e WHERE p.id = s.id_product AND e.id = s.id_ed_izmer"),
            db::RecordsetType::Snapshot);
        for (; !rs->eof(); rs->moveNext())
            units.insert(whole(rs->value(0)), {whole(rs->value(1)), whole(rs->value(2)), number(rs->value(3)),
                                              rs->value(4).toString()});
    }
    // One balance per store, batch unit and product, the issues of the whole of today counted.
    struct Group {
        double balance = 0;
        double factor = 0;
        QString productName;
    };
    std::map<std::tuple<long long, long long, long long>, Group> groups;
    BalanceScope scope;
    scope.date = m_today;
    for (const BatchStock& stock : BatchBalance::compute(m_db, scope)) {
        // A batch whose product or unit row does not exist fell out of the join above; it has no
        // factor to convert with and is left out of the stock.
        const auto unit = units.constFind(stock.batchId);
        if (unit == units.constEnd())
            continue;
        Group& group = groups[{stock.storeId, unit->unitId, unit->productId}];
        group.balance += stock.received - stock.expensed - stock.writtenOff;
        // The unit and the product are part of the key, so the batches of one group bring the same
        // factor and name, and setting them again changes nothing.
        group.factor = unit->factor;
        group.productName = unit->productName;
    }
    m_keptIn.clear();
    std::map<long long, double> most;
    // Groups are compared in grams, since their units differ: 5 packs of 200 g in one store are
    // 1000 g and lose to 2 kg in another. The groups run in order of store id and the comparison
    // is strict, so on a tie the lower store id stays. A product with no positive group gets no
    // entry here, and storeKeeping then looks at its batches.
    for (const auto& [key, group] : groups) {
        const auto& [storeId, unitId, productId] = key;
        const double grams = group.balance * group.factor;
        if (grams > 0 && grams > most[productId]) {
            most[productId] = grams;
            m_keptIn.insert(productId, storeId);
        }
    }
    CalculationTransaction transaction(&m_db);
    auto out = m_db.openRecordset(QStringLiteral("select * from VREM_OS"), db::RecordsetType::Dynaset);
    QHash<long long, int> decimals;
    for (const auto& [key, group] : groups) {
        const auto& [storeId, unitId, productId] = key;
        if (group.factor <= 0) {
            logUnitWithoutGrams(group.productName);
            continue;
        }
        // Looked up once per product, since a product can stand in several groups, one for each
        // store and unit.
        if (!decimals.contains(productId))
            decimals.insert(productId, StockDecimals(ProductRule(DbLookupValue(
                                           &m_db, QStringLiteral("select * from products where id=?;"), QStringLiteral("rule_okr"),
                                           {productId}))));
        // Rounding the balance in its own unit first removes the trace that adding doubles leaves:
        // 0.1 + 0.2 gives 0.30000000000000004, which becomes 0.3 before it is multiplied by the
        // factor. The grams are then rounded once more by the product's rule.
        const double balance = db::JetValue::roundHalfEven(group.balance, 3);
        out->addNew();
        out->setValue(QStringLiteral("pname"), group.productName);
        out->setValue(QStringLiteral("pid"), productId);
        out->setValue(QStringLiteral("idss"), storeId);
        out->setValue(QStringLiteral("osted"), db::JetValue::roundHalfEven(balance * group.factor, decimals.value(productId)));
        out->setValue(QStringLiteral("koef"), group.factor);
        out->update();
    }
    out.reset();
    transaction.commit();
}

// The order by IDAvt decides which setting draws on the stock first and in which order the user is
// asked for plan days.
std::vector<AutoOrderSet> AutoOrderRun::activeSets()
{
    std::vector<AutoOrderSet> sets;
    auto rs = m_db.openRecordset(QStringLiteral("select * from AvtZak order by IDAvt;"), db::RecordsetType::Snapshot);
    for (; !rs->eof(); rs->moveNext()) {
        AutoOrderSet set;
        set.id = whole(rs->value(QStringLiteral("IDAvt")));
        set.menuTypeId = whole(rs->value(QStringLiteral("id_type_menu")));
        set.storeId = whole(rs->value(QStringLiteral("id_storge")));
        set.days = whole(rs->value(QStringLiteral("day")));
        // A setting is kept when at least one of its eater types has status -1, the same test
        // collectNeed applies to the eaters. Without it the user would be asked for a plan day of
        // a setting that has no need to collect.
        if (DbRecordCount(&m_db, QStringLiteral("select * from avtzak_point, type_eating where type_eating.id=avtzak_point.id_type_eating "
                                                "and idavt=? and status=-1;"),
                          {set.id}) > 0)
            sets.push_back(set);
    }
    return sets;
}

// The ascending order is required: PlanDayAfter finds a day by binary search and counts places in
// this list.
std::vector<long long> AutoOrderRun::planDays(long long menuTypeId)
{
    std::vector<long long> days;
    auto rs = m_db.openRecordset(QStringLiteral("select id from days where id_type_menu=? order by id"), db::RecordsetType::Snapshot,
                                 {menuTypeId});
    for (; !rs->eof(); rs->moveNext())
        days.push_back(whole(rs->value(0)));
    return days;
}

// Steps `days` places on from the day the last order of this menu type started with, using the
// setting's present number of days. With plan days 9 to 12, a last start on 10 and 3 days, place 1
// + 3 wraps round to place 0, which is day 9. Returns 0 when the menu type has no earlier order or
// no plan days. `lastDayId` may be null; otherwise it is set in either case, to 0 when there is no
// earlier order.
long long AutoOrderRun::proposeFirstDay(long long menuTypeId, long long days, long long* lastDayId)
{
    if (lastDayId)
        *lastDayId = 0;
    // Orders count whatever their status; of two orders of one date the later one.
    auto rs = m_db.openRecordset(QStringLiteral("select odate, id_day from zakaz,orders where orders.id=zakaz.id_orders and "
                                                "id_type_menu=? order by odate desc, IDZ desc;"),
                                 db::RecordsetType::Snapshot, {menuTypeId});
    if (rs->eof())
        return 0;
    const long long last = whole(rs->value(QStringLiteral("id_day")));
    if (lastDayId)
        *lastDayId = last;
    return PlanDayAfter(planDays(menuTypeId), last, days);
}

// std::nullopt ends the whole run, not just this setting, and it is also the answer when no
// choosePlanDay callback is set. A chosen day is remembered in m_chosenFirstDays until writeOrder
// stores it with the order.
std::optional<long long> AutoOrderRun::chooseFirstDay(const AutoOrderSet& set)
{
    PlanDayQuestion question;
    question.menuTypeId = set.menuTypeId;
    question.menuTypeName =
        DbLookupValue(&m_db, QStringLiteral("select * from type_menu where id=?;"), QStringLiteral("tname"), {set.menuTypeId}).toString();
    long long lastDay = 0;
    question.proposedDayId = proposeFirstDay(set.menuTypeId, set.days, &lastDay);
    // With no proposed day there is nothing to recommend, so the hint stays empty and the question
    // carries the menu type alone.
    if (question.proposedDayId != 0) {
        auto dayName = [&](long long id) {
            return DbLookupValue(&m_db, QStringLiteral("select * from days where id=?;"), QStringLiteral("dname"), {id}).toString();
        };
        question.hint = PlanDayHint(dayName(lastDay), dayName(question.proposedDayId));
    }
    if (!m_dialogs.choosePlanDay)
        return std::nullopt;
    const std::optional<long long> chosen = m_dialogs.choosePlanDay(question);
    if (chosen)
        m_chosenFirstDays.emplace_back(set.menuTypeId, *chosen);
    return chosen;
}

// Gathers the texts of several eaters into one union and splits it into stored pieces once it
// reaches kPieceLimit. Texts of 4000 and 3500 characters joined by "union all " make 7510, over
// the limit, so they are split at once and gathering starts anew. `pieces` is the running number
// behind the zapr names. What is still in `unionSql` after the last eater is stored by
// collectNeed.
void AutoOrderRun::storeUnionText(const QString& text, QString& unionSql, int& pieces)
{
    // A text that is long enough by itself goes straight to pieces; what was gathered before it
    // stays in `unionSql` and waits for the next shorter text.
    if (text.size() >= kPieceLimit) {
        SplitUnionQuery(text, pieces);
        return;
    }
    if (text.isEmpty())
        return;
    unionSql += (unionSql.isEmpty() ? QString() : QStringLiteral("union all ")) + text;
    if (unionSql.size() >= kPieceLimit) {
        SplitUnionQuery(unionSql, pieces);
        unionSql.clear();
    }
}

// Copies the rows of the stored pieces into one table, so that the queries made by
// createNeedQueries read a plain table instead of a long union. The old rows are deleted in the
// same transaction that adds the new ones.
void AutoOrderRun::copyPiecesToRawNeed(int pieces)
{
    CalculationTransaction transaction(&m_db);
    m_db.execute(QStringLiteral("DELETE VREMAUTOZ.* from VREMAUTOZ"));
    auto out = m_db.openRecordset(QStringLiteral("select * from VREMAUTOZ"), db::RecordsetType::Dynaset);
    // Columns are matched by position, not by name, so the pieces have to give their columns in
    // this order. A piece with fewer columns leaves the remaining fields unset.
    static const char* const kFields[] = {"id", "kol1", "tid", "id_card_recipes", "koltip", "rule_okr"};
    for (int q = 1; q <= pieces; ++q) {
        const QString piece = QStringLiteral("zapr") + QString::number(q);
        if (!m_db.hasQueryDef(piece))
            continue;   // a piece the layer refused adds nothing
        auto rs = m_db.openRecordset(QStringLiteral("select * from ") + piece, db::RecordsetType::Snapshot);
        for (; !rs->eof(); rs->moveNext()) {
            out->addNew();
            for (int i = 0; i < 6 && i < rs->fieldCount(); ++i)
                out->setValue(QLatin1String(kFields[i]), rs->value(i));
            out->update();
        }
    }
    out.reset();
    transaction.commit();
}

// Builds three queries on top of each other: the raw rows, those rows whose product exists, and
// the rounded portions with the product's unit. createQueryDef is given fixed names, so
// collectNeed drops the former ones first. The order by p.id in the last query is what lets
// roundNeed sum a product from neighbouring rows.
void AutoOrderRun::createNeedQueries()
{
    m_db.createQueryDef(QStringLiteral("nn1AvtoZZ"), QStringLiteral("select * from VREMAUTOZ"));
    m_db.createQueryDef(QStringLiteral("nnAvtoZZ"),
                        QStringLiteral("select nn1AvtoZZ.* from nn1AvtoZZ inner join products on nn1AvtoZZ.id = products.id"));
    // The grams of a portion rounded by the product's own rule (a nested dish's rows carry no rule).
    m_db.createQueryDef(
        QStringLiteral("itogoAvtoZZ"),
        QStringLiteral("SELECT p.id AS pid, pname, kol1, iif(p.rule_okr=0, round(kol1,5), iif(p.rule_okr=1, -int(-kol1), "
                       "iif(p.rule_okr=2, round(kol1,1), iif(p.rule_okr=3, round(kol1,2), round(kol1,4))))) AS kol, koef, "
                       "e.id AS eid, koltip FROM nnAvtoZZ, products AS p, ed_izmer AS e WHERE e.id = p.id_ed_izmer AND "
                       "p.id = nnAvtoZZ.id ORDER BY p.id, pname, e.ename, koef, e.id, koltip"));
}

// Leaves the raw need of one setting in VREMAUTOZ and the queries over it ready for roundNeed, and
// returns the plan-day condition it used.
QString AutoOrderRun::collectNeed(const AutoOrderSet& set, long long firstDayId)
{
    // A setting of 0 days still covers the first day. With plan days 9 to 12, a setting of 3 days
    // from day 11 covers 11, 12 and 9.
    const QString condition =
        PlanDaysCondition(PlanDaysFrom(planDays(set.menuTypeId), firstDayId, std::max<long long>(set.days, 1)));
    WriteLog(QStringLiteral("Выполняется автозаказ с условием ") + condition);
    m_db.execute(QStringLiteral("delete * from VREM_tab_kol"));
    // Piece numbers start at 1 again for each setting. A query left by the former setting under
    // the same name would be read as this one's need if its own piece were refused.
    deleteQueries(m_db, [](const QString& name) { return name.startsWith(QStringLiteral("zapr"), Qt::CaseInsensitive); });

    // Only this setting's own eaters, and only eater types on allowance.
    std::vector<std::pair<long long, long long>> points;
    {
        auto rs = m_db.openRecordset(QStringLiteral("select AvtZak_Point.id_type_eating, AvtZak_Point.kol from AvtZak_Point, type_eating "
                                                    "where type_eating.id=AvtZak_Point.id_type_eating and type_eating.status=-1 and "
                                                    "AvtZak_Point.IDAvt=? order by AvtZak_Point.IDAP;"),
                                     db::RecordsetType::Snapshot, {set.id});
        for (; !rs->eof(); rs->moveNext())
            points.emplace_back(whole(rs->value(0)), whole(rs->value(1)));
    }
    QString unionSql;
    int pieces = 0;
    for (const auto& [eaterTypeId, eaters] : points) {
        // BuildPlanOrderQuery leaves its text in the shared nutrition state, so the text is
        // cleared before each eater type and picked up straight after the call; otherwise the need
        // of one eater type could be counted again with the next.
        nutritionState().accumulatedSql.clear();
        BuildPlanOrderQuery(condition, eaterTypeId, eaters, set.menuTypeId);
        storeUnionText(nutritionState().accumulatedSql, unionSql, pieces);
    }
    deleteQueries(m_db, {QStringLiteral("nnAvtoZZ"), QStringLiteral("itogoAvtoZZ"), QStringLiteral("rrAvtoZZ"), QStringLiteral("nn1AvtoZZ"),
                         QStringLiteral("zzzAvtoZZ")});
    // The last text, still below the limit, becomes a piece of its own. The number is raised
    // first, so that copyPiecesToRawNeed reads this piece too.
    if (!unionSql.isEmpty())
        ReplaceStoredQuery(QStringLiteral("zapr") + QString::number(++pieces), unionSql);

    copyPiecesToRawNeed(pieces);
    createNeedQueries();
    return condition;
}

// Turns the portion rows of itogoAvtoZZ into one quantity per product in the product's unit. The
// rows are rounded one by one before they are added, so three rows of 0.2 under rule 1 give 3, not
// 1.
void AutoOrderRun::roundNeed(const AutoOrderSet& set)
{
    const bool seasonal = SeasonalLossesSwitchedOn();
    SeasonalLossTable losses(m_today);
    struct Total {
        long long productId = 0;
        QString productName;
        double factor = 0;
        long long unitId = 0;
        double quantity = 0;
        bool counted = false;
    };
    std::vector<Total> totals;
    QSet<long long> reported;
    {
        auto rs = m_db.openRecordset(QStringLiteral("select * from itogoAvtoZZ"), db::RecordsetType::Snapshot);
        for (; !rs->eof(); rs->moveNext()) {
            const long long productId = whole(rs->value(QStringLiteral("pid")));
            // A new total starts when the product changes. This relies on the query's order by
            // product id; rows of one product standing apart would give it several totals.
            if (totals.empty() || totals.back().productId != productId) {
                Total total;
                total.productId = productId;
                total.productName = rs->value(QStringLiteral("pname")).toString();
                total.factor = number(rs->value(QStringLiteral("koef")));
                total.unitId = whole(rs->value(QStringLiteral("eid")));
                totals.push_back(total);
            }
            Total& total = totals.back();
            // Without a positive factor the grams cannot be turned into units. The product is
            // logged once, however many rows it has, and its total stays uncounted, so it is not
            // written below.
            if (total.factor <= 0) {
                if (!reported.contains(productId))
                    logUnitWithoutGrams(total.productName);
                reported.insert(productId);
                continue;
            }
            const int rule = ProductRule(DbLookupValue(&m_db, QStringLiteral("select * from products where id=?;"),
                                                       QStringLiteral("rule_okr"), {productId}))
                                 .value_or(0);
            double grams = number(rs->value(QStringLiteral("kol")));
            // The loss is applied to the grams of the portion, before they are multiplied and
            // rounded, so the rounding by rule also covers what the loss adds.
            if (seasonal)
                grams = losses.apply(productId, grams);
            // For example, 150 g with koltip 20 and a unit of 1000 g give 150 * 20 / 1000 = 3
            // units.
            const double need = grams * number(rs->value(QStringLiteral("koltip"))) / total.factor;
            total.quantity += RoundNeedRow(need, rule);
            total.counted = true;
        }
    }
    CalculationTransaction transaction(&m_db);
    auto out = m_db.openRecordset(QStringLiteral("select * from VREM_TAB_KOL"), db::RecordsetType::Dynaset);
    for (const Total& total : totals) {
        if (!total.counted)
            continue;
        out->addNew();
        out->setValue(QStringLiteral("pid"), total.productId);
        out->setValue(QStringLiteral("pname"), total.productName);
        out->setValue(QStringLiteral("kol"), total.quantity);
        out->setValue(QStringLiteral("koef"), total.factor);
        out->setValue(QStringLiteral("eid"), total.unitId);
        out->setValue(QStringLiteral("idss_verm"), set.storeId);
        out->update();
    }
    out.reset();
    transaction.commit();
}

// The store found by the stock snapshot comes first; a product with no positive stock falls back
// to the store of its latest received batch. The result is 0 when neither gives a store, and
// writeOrder then has the store named by storeForNew.
long long AutoOrderRun::storeKeeping(long long productId)
{
    const long long kept = m_keptIn.value(productId);
    return kept != 0 ? kept : StoreOfUnsetLine(m_db, productId);
}

// The grams in one unit. Callers divide by it, so recordShortages and orderPrice check that it is
// positive before they do.
double AutoOrderRun::unitFactor(long long unitId)
{
    return number(DbLookupValue(&m_db, QStringLiteral("select koef from ed_izmer where id=?;"), QStringLiteral("koef"), {unitId}));
}

namespace {

// The need of a setting for one product, in the product's unit.
struct ProductNeed {
    long long productId = 0;
    QString productName;
    long long unitId = 0;
    double quantity = 0;
};

// The stock left for the next setting, in the product's stock rows `stock` (those of the setting's
// store, or of every store): the need, in grams, is taken from the rows that hold stock, in turn; what
// they do not cover goes against the first row. With one row this is its stock less the need. A product
// without stock gets a row of its own holding the uncovered need. The rows are marked exhausted when
// the need went beyond them.
void carryStockOver(db::Database& database, db::Recordset& stock, const ProductNeed& need, double gramsPerUnit,
                    long long setStoreId, bool exhausted)
{
    const int decimals = StockDecimals(ProductRule(DbLookupValue(
        &database, QStringLiteral("select * from products where id=?;"), QStringLiteral("rule_okr"), {need.productId})));
    double uncovered = need.quantity * gramsPerUnit;
    if (stock.recordCount() == 0) {
        // A setting for every store has store 0, so the new row goes to the store of the product's
        // latest received batch.
        const long long storeId = setStoreId != 0 ? setStoreId : StoreOfUnsetLine(database, need.productId);
        stock.addNew();
        stock.setValue(QStringLiteral("pid"), need.productId);
        stock.setValue(QStringLiteral("idss"), storeId);
        stock.setValue(QStringLiteral("pname"), need.productName);
        stock.setValue(QStringLiteral("osted"), RoundQuantity(-uncovered, decimals));
        stock.setValue(QStringLiteral("bolll"), -1);
        stock.update();
        return;
    }
    std::vector<double> before;
    // The caller has already walked this recordset to its end, so both passes start again from the
    // first row. The figures are worked out in memory between them, and the second pass meets the
    // rows in the same order.
    for (stock.moveFirst(); !stock.eof(); stock.moveNext())
        before.push_back(number(stock.value(QStringLiteral("osted"))));
    std::vector<double> after = before;
    // Rows of 300, 0 and 500 g with a need of 600 g become 0, 0 and 200. With a need of 1000 g
    // they all reach 0 and the 200 g still uncovered make the first row -200.
    for (double& held : after) {
        if (held <= 0 || uncovered <= 0)
            continue;
        const double taken = std::min(held, uncovered);
        held -= taken;
        uncovered -= taken;
    }
    after.front() -= uncovered;
    size_t i = 0;
    for (stock.moveFirst(); !stock.eof(); stock.moveNext(), ++i) {
        // Among several rows, one whose figure did not change is written only when it has to be
        // marked as exhausted. A single row is written in any case, and so is also rounded by the
        // product's rule.
        const bool changed = after[i] != before[i] || before.size() == 1;
        if (!changed && !exhausted)
            continue;
        stock.edit();
        if (changed)
            stock.setValue(QStringLiteral("osted"), RoundQuantity(after[i], decimals));
        if (exhausted)
            stock.setValue(QStringLiteral("bolll"), -1);
        stock.update();
    }
}

}  // namespace

// Sets the rounded need in VREM_TAB_KOL against the stock rows, adds what is missing to VREM_TAB
// and takes the need off the stock. Since it changes the stock it reads, it has to run exactly
// once per setting, after roundNeed.
void AutoOrderRun::recordShortages(const AutoOrderSet& set)
{
    std::vector<ProductNeed> needs;
    {
        auto rs = m_db.openRecordset(QStringLiteral("select * from VREM_TAB_KOL order by pid"), db::RecordsetType::Snapshot);
        for (; !rs->eof(); rs->moveNext()) {
            if (rs->value(QStringLiteral("kol")).isNull())
                continue;
            needs.push_back({whole(rs->value(QStringLiteral("pid"))), rs->value(QStringLiteral("pname")).toString(),
                             whole(rs->value(QStringLiteral("eid"))), number(rs->value(QStringLiteral("kol")))});
        }
    }
    CalculationTransaction transaction(&m_db);
    auto shortages = m_db.openRecordset(QStringLiteral("select * from VREM_TAB"), db::RecordsetType::Dynaset);
    for (const ProductNeed& need : needs) {
        const double factor = unitFactor(need.unitId);
        if (factor <= 0)
            continue;
        // All the product's stock in grams, whatever unit it is held in: of the setting's store, or of
        // every store.
        QString stockSql = QStringLiteral("select * from VREM_os where pid=?");
        db::SqlParams stockParams{need.productId};
        if (set.storeId != 0) {
            stockSql += QStringLiteral(" and idss=?");
            stockParams.push_back(set.storeId);
        }
        auto stock = m_db.openRecordset(stockSql + QStringLiteral(" order by IDosvrem;"), db::RecordsetType::Dynaset, stockParams);
        double grams = 0;
        bool usedUp = false;
        for (; !stock->eof(); stock->moveNext()) {
            grams += number(stock->value(QStringLiteral("osted")));
            usedUp = usedUp || number(stock->value(QStringLiteral("bolll"))) != 0;
        }
        // With 2500 g in stock, a unit of 1000 g and a need of 4, this is 2.5 - 4 = -1.5, and a
        // shortage of 1.5 units is recorded.
        const double left = grams / factor - need.quantity;
        if (left < 0) {
            // Stock an earlier setting already used up was ordered then: this setting orders its whole need.
            shortages->addNew();
            shortages->setValue(QStringLiteral("id_product"), need.productId);
            shortages->setValue(QStringLiteral("id_ed_izmer"), need.unitId);
            // A first setting needing 2 kg of a product without stock leaves a marked row of -2000
            // g. For a second one needing 1 kg `left` is -3, but 2 kg of that is already ordered,
            // so the marked row makes it order 1 kg.
            shortages->setValue(QStringLiteral("quantity"), usedUp ? need.quantity : -left);
            // Store 0 is kept here for a setting over every store; writeOrder finds the actual
            // store when all settings are done.
            shortages->setValue(QStringLiteral("idss"), set.storeId);
            shortages->update();
        }
        // Called even when nothing is short, because a covered need uses up stock too and the next
        // setting must find less.
        carryStockOver(m_db, *stock, need, factor, set.storeId, left < 0);
    }
    shortages.reset();
    transaction.commit();
}

// Names the store for products that no stock or batch places. A single store is taken without
// asking; with no stores, or no chooser set, the answer is std::nullopt and writeOrder gives up.
// The names looked up for the question are also written back into `products`.
std::optional<long long> AutoOrderRun::storeForNew(std::map<long long, QString>& products)
{
    QList<std::pair<QString, long long>> stores;
    auto rs = m_db.openRecordset(QStringLiteral("select IDSS, name from STORAGES order by IDSS"), db::RecordsetType::Snapshot);
    for (; !rs->eof(); rs->moveNext())
        stores.append({db::JetValue::toText(rs->value(1)), whole(rs->value(0))});
    rs.reset();
    if (stores.size() == 1)
        return stores.front().second;
    QStringList names;
    for (auto& [productId, name] : products) {
        name = DbLookupValue(&m_db, QStringLiteral("select pname from products where id=?"), QStringLiteral("pname"), {productId})
                   .toString()
                   .simplified();
        names << name;
    }
    if (stores.isEmpty() || !m_dialogs.chooseStoreForNew)
        return std::nullopt;
    return m_dialogs.chooseStoreForNew(names, stores);
}

// A batch priced at 50 for a pack of 200 g gives a line in kilograms the price 50 * 1000 / 200 =
// 250. When there is no batch, its cost is 0 or one of the units has no grams, plpris of the
// product is used as it stands.
double AutoOrderRun::orderPrice(long long productId, double lineFactor)
{
    // The latest batch of any store and status: latest delivery, then latest use-by date, batches
    // without a delivery date last. Its price is per its own unit, converted to the line's.
    auto rs = m_db.openRecordset(QStringLiteral("SELECT cost, id_ed_izmer from storage where id_product=? order by  rddate desc, "
                                                "date_realization desc;"),
                                 db::RecordsetType::Snapshot, {productId});
    double price = 0;
    if (!rs->eof()) {
        // The cost is read as text and a decimal comma becomes a point, so "12,5" is taken as
        // 12.5.
        const double cost = number(QVariant(rs->value(0).toString().replace(QLatin1Char(','), QLatin1Char('.'))));
        const double batchFactor = unitFactor(whole(rs->value(1)));
        if (cost != 0 && batchFactor > 0 && lineFactor > 0)
            price = cost * lineFactor / batchFactor;
    }
    if (price == 0)
        price = number(DbLookupValue(&m_db, QStringLiteral("SELECT plpris from products where id=? ;"), QStringLiteral("plpris"),
                                     {productId}));
    return price;
}

// Works in two steps: first the shortages of all settings are merged into lines with a store,
// price and quantity, then the order, its lines and the plan days are written in one transaction.
// Nothing is written to the order tables before all the lines are known.
long long AutoOrderRun::writeOrder()
{
    struct Line {
        long long productId = 0;
        long long unitId = 0;
        long long storeId = 0;
        double cost = 0;
        double quantity = 0;
    };
    std::vector<Line> lines;
    {
        // A line of a setting for every store goes to the store the product is kept in, where it joins
        // that store's own line of the product; the products no store has received go together to the
        // store the user names.
        std::map<std::tuple<long long, long long, long long>, double> shortages;
        std::map<long long, QString> unplaced;
        auto rs = m_db.openRecordset(QStringLiteral("select sum(quantity) as q,id_product, id_ed_izmer,idss from VREM_TAB group by "
                                                    "id_product, id_ed_izmer,idss order by id_product, id_ed_izmer, idss"),
                                     db::RecordsetType::Snapshot);
        for (; !rs->eof(); rs->moveNext()) {
            const long long productId = whole(rs->value(QStringLiteral("id_product")));
            long long storeId = whole(rs->value(QStringLiteral("idss")));
            if (storeId == 0)
                storeId = storeKeeping(productId);
            // This only makes an entry for the product with an empty name; storeForNew fills in
            // the name if it has to ask.
            if (storeId == 0)
                unplaced[productId].clear();
            // Adding matters because two groups can now share a key: 1.5 from a setting for every
            // store and 2 from a setting for store 2 become one line of 3.5 when the product is
            // kept in store 2.
            shortages[{productId, whole(rs->value(QStringLiteral("id_ed_izmer"))), storeId}] += number(rs->value(QStringLiteral("q")));
        }
        rs.reset();
        if (!unplaced.empty()) {
            const std::optional<long long> named = storeForNew(unplaced);
            if (!named)
                return 0;
            // The store is part of the key, so the map is built anew. A line given the named store
            // joins one that already stands there for the same product and unit.
            std::map<std::tuple<long long, long long, long long>, double> placed;
            for (const auto& [key, quantity] : shortages) {
                auto [productId, unitId, storeId] = key;
                placed[{productId, unitId, storeId != 0 ? storeId : *named}] += quantity;
            }
            shortages = std::move(placed);
        }
        for (const auto& [key, quantity] : shortages) {
            Line line;
            std::tie(line.productId, line.unitId, line.storeId) = key;
            const double factor = unitFactor(line.unitId);
            line.cost = orderPrice(line.productId, factor);
            const std::optional<int> rule = ProductRule(DbLookupValue(
                &m_db, QStringLiteral("SELECT rule_okr from products where id=? ;"), QStringLiteral("rule_okr"), {line.productId}));
            // Rounded up only after the shortages are merged: two of 0.4 in whole units make one
            // unit ordered, where rounding them apart would order two. Under rule 2 a shortage of
            // 1.23 becomes 1.3.
            line.quantity = OrderQuantity(quantity, rule, factor);
            lines.push_back(line);
        }
    }
    if (lines.empty()) {
        m_nothingShort = true;
        Messages::info(kNoShortage);
        return 0;
    }
    long long orderId = 0;
    // The level before this method's own transaction. The catch block compares against it, so that
    // a failure in beginTrans itself does not roll back a transaction opened by someone else.
    const int outer = m_db.transactionLevel();
    try {
        m_db.beginTrans();
        auto header = m_db.openRecordset(QStringLiteral("select * from orders"), db::RecordsetType::Dynaset);
        header->addNew();
        header->setValue(QStringLiteral("odate"), db::JetValue::toJetDate(m_today));
        if (header->hasField(QStringLiteral("SUM")))
            header->setValue(QStringLiteral("SUM"), 0);
        header->setValue(QStringLiteral("№docum"), NextDocumentNumber(28, m_today));
        header->setValue(QStringLiteral("status"), -1);
        // Jet gives the counter value when the row is added, so the id can be read before update;
        // afterwards the recordset no longer stands on the new row.
        orderId = whole(header->value(QStringLiteral("id")));
        header->update();
        header.reset();
        auto points = m_db.openRecordset(QStringLiteral("select * from order_point"), db::RecordsetType::Dynaset);
        for (const Line& line : lines) {
            points->addNew();
            points->setValue(QStringLiteral("id_product"), line.productId);
            points->setValue(QStringLiteral("id_ed_izmer"), line.unitId);
            points->setValue(QStringLiteral("id_orders"), orderId);
            points->setValue(QStringLiteral("cost"), line.cost);
            points->setValue(QStringLiteral("IDSS"), line.storeId);
            points->setValue(QStringLiteral("quantity"), line.quantity);
            points->setValue(QStringLiteral("quantity1"), line.quantity);
            points->update();
        }
        points.reset();
        auto history = m_db.openRecordset(QStringLiteral("select * from ZAKAZ"), db::RecordsetType::Dynaset);
        // proposeFirstDay reads these rows in later runs to find where the last order of a menu
        // type began. They share the order's transaction, so no plan day is recorded for an order
        // that was not written.
        for (const auto& [menuTypeId, dayId] : m_chosenFirstDays) {
            history->addNew();
            history->setValue(QStringLiteral("id_type_menu"), menuTypeId);
            history->setValue(QStringLiteral("id_day"), dayId);
            history->setValue(QStringLiteral("id_orders"), orderId);
            history->update();
        }
        history.reset();
        m_db.commitTrans();
    } catch (const std::exception& error) {
        if (m_db.transactionLevel() > outer)
            m_db.rollback();
        // The file refused the writes (a full disk, a read-only or removed file): the run goes back whole
        // and whoever started it tells the file and the cause.
        if (db::isFileFailure(error))
            throw;
        // Other failures are reported here and end in 0 with m_nothingShort still false, which
        // makes run() discard the work tables as well.
        Messages::error(QStringLiteral("Не удалось записать заказ. Автозаказ не выполнен."));
        return 0;
    }
    return orderId;
}

}  // namespace autoorder
