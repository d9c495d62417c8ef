/*
 * Computes the totals list of a menu plan, with one column per eater type and one row per
 * indicator, for a day, a meal or the whole period. FillPlanMenuTotals lays out the columns and
 * the keyed rows first; the steps of Fill then find their rows by key and put in nutrients,
 * vitamins and costs. Nutrient row keys double as SQL field names. Columns and query rows are both
 * ordered by short name, which is how a row finds its column. The vitamin lists and the planned
 * cost pass through the shared nutritionState().
 */
#include "nutrition/PlanMenuTotals.h"
#include "platform/db/JetFunctions.h"

#include "data/common/AppState.h"
#include "data/common/DbAccess.h"
#include "data/common/WindowCodes.h"
#include "nutrition/CalculationTransaction.h"
#include "nutrition/DishCost.h"
#include "nutrition/Lookups.h"
#include "nutrition/NutritionState.h"
#include "nutrition/SqlNumber.h"
#include "nutrition/VitaminLists.h"
#include "platform/core/StatusReporter.h"
#include "platform/db/Database.h"
#include "platform/db/JetValue.h"
#include "platform/db/Recordset.h"
#include "platform/db/StoredValue.h"

#include <functional>
#include <vector>

namespace {

// The position in the list fixes the column (2 + index). The id goes to the costing, while the
// short name becomes the column caption that query rows are matched against.
struct EaterType {
    long long id;
    QString shortName;
};

// One row of the list before any values are known. An empty key marks a heading row, which has no
// field to read.
struct RowSpec {
    QString caption;
    QString key;
    bool bold = false;
};

const QString kHeaderCell = QStringLiteral("Факт(норма)");

// Cost rows are filled by Fill::costs() from PlanMenuCost, so the nutrient step has to recognise
// and pass over them.
bool isCostKey(const QString& key)
{
    return key == QLatin1String("stoim") || key == QLatin1String("stoimm");
}

// Lays out the rows in display order. FillPlanMenuTotals computes the header row and the number of
// widths from this layout, so a row added here has to be counted there too.
QList<RowSpec> rowSpecs(TotalsTab tab, const QStringList& vitaminCaptions, const QStringList& vitaminKeys, const QString& currency)
{
    // The two cost captions differ only in the space before the currency.
    const QString firstCost = QStringLiteral("Стоимость по факт.(по плановым)ценам|чел,") + currency;
    const QString secondCost = QStringLiteral("Стоимость по факт.(по плановым)ценам|чел, ") + currency;
    const QString volume = totalDishVolumeCaption;
    // The keys must come in the order protein, fat, carbohydrates, calories, as the captions are
    // paired with them by index.
    auto nutrients = [](QList<RowSpec>& rows, const QStringList& keys) {
        const char* captions[] = {"Белки, г", "Жиры, г", "Углеводы, г", "Калории, ккал"};
        for (int i = 0; i < 4; ++i)
            rows.append({QString::fromUtf8(captions[i]), keys[i]});
    };
    // Replaces the first character of the vitamin key with the mark, so one key list serves both
    // blocks: a key "$C" stays "$C" among the totals and becomes "#C" among the averages.
    auto vitamins = [&](QList<RowSpec>& rows, QChar mark) {
        for (int i = 0; i < vitaminCaptions.size(); ++i)
            rows.append({vitaminCaptions[i], mark + vitaminKeys.value(i).mid(1)});
    };
    QList<RowSpec> rows;
    // The whole period has two blocks, the sums and then the averages per day. The average keys
    // repeat the last letter of the sum keys (pp and ppp, stoim and stoimm), which keeps both sets
    // of fields apart in one query.
    if (tab == TotalsTab::WholePeriod) {
        rows.append({QStringLiteral("В целом:"), QString(), true});
        nutrients(rows, {QStringLiteral("pp"), QStringLiteral("ff"), QStringLiteral("car"), QStringLiteral("cal")});
        vitamins(rows, QLatin1Char('$'));
        rows.append({firstCost, QStringLiteral("stoim")});
        rows.append({volume + QStringLiteral(", г"), QStringLiteral("sumOutBlud")});
        rows.append({QStringLiteral("В среднем:"), QString(), true});
        nutrients(rows, {QStringLiteral("ppp"), QStringLiteral("fff"), QStringLiteral("carr"), QStringLiteral("call")});
        vitamins(rows, QLatin1Char('#'));
        rows.append({secondCost, QStringLiteral("stoimm")});
        rows.append({volume, QStringLiteral("sumOutBludd")});
    } else {
        rows.append({QString(), QString()});
        nutrients(rows, {QStringLiteral("pp"), QStringLiteral("ff"), QStringLiteral("car"), QStringLiteral("cal")});
        vitamins(rows, QLatin1Char('$'));
        rows.append({secondCost, QStringLiteral("stoim")});
        rows.append({volume + QStringLiteral(", г"), QStringLiteral("sumOutBlud")});
    }
    return rows;
}

// Leads from the planned dish to its output per eater type and on to that type's norms. The
// queries compare t.id_type_menu with the menu type of the day, so outputs for eater types of
// other menus drop out, and so do dishes without an output, whose t fields are null.
const QString kJoins = QStringLiteral(
    "(((((plan_menu as pl left join card_recipes as c on pl.id_card_recipes=c.id) left join output as o on c.id=o.id_card_recipe) left join "
    "days on days.id=pl.id_day) left join type_eating as t on t.id=o.id_type_eating) left join fnorms as fn on fn.id_type_eating=t.id)");
const QString kVitaminJoins = QStringLiteral(
    "((((((plan_menu as pl left join card_recipes as c on pl.id_card_recipes=c.id) left join output as o on c.id=o.id_card_recipe) left "
    "join days on days.id=pl.id_day) left join type_eating as t on t.id=o.id_type_eating) left join fnorms as fn on fn.id_type_eating=t.id) "
    "left join card_vitamin on card_vitamin.id_card_recipes=c.id)");
// Has no fnorms join, so the meal query groups by t.id and shname alone instead of using kGroup.
const QString kMealVitaminJoins = QStringLiteral(
    "(((((plan_menu as pl left join card_recipes as c on pl.id_card_recipes=c.id) left join output as o on c.id=o.id_card_recipe) left join "
    "days on days.id=pl.id_day) left join type_eating as t on t.id=o.id_type_eating) left join card_vitamin on "
    "card_vitamin.id_card_recipes=c.id)");
// The norm fields are listed because normSuffix uses them outside an aggregate, which Jet accepts
// only for grouped fields. The order by shname is required by forEachEaterColumn.
const QString kGroup = QStringLiteral(" group by t.id, shname, fn.nfat, fn.nprotein, fn.ncarbohyd, fn.ncalories order by shname;");

// Appends the norm in brackets inside the SQL, so the column becomes text: a sum of 12 with a norm
// of 80 arrives as "12 (80)". A null norm adds nothing.
QString normSuffix(const QString& norm)
{
    return QStringLiteral(" & iif(fn.") + norm + QStringLiteral(" is null, \"\", \" (\" & fn.") + norm + QStringLiteral(" & \")\")");
}

// A statement with the values of its `?` marks.
struct Query {
    QString sql;
    db::SqlParams values;
};

// The nutrient columns: `key` = the sum, with the norm suffix when `withNorm`, divided by the day count
// when `perDay`; rounded to `digits` places. Their values go to `values` in the order of their marks.
QString nutrientColumns(const QStringList& keys, int digits, bool withNorm, bool perDay, long long dayCount, db::SqlParams& values)
{
    // Fields, norms and the caller's keys are matched by index, so the three must keep the same
    // order.
    const char* fields[] = {"protein", "fat", "carbohyd", "calories"};
    const char* norms[] = {"nprotein", "nfat", "ncarbohyd", "ncalories"};
    QString text;
    for (int i = 0; i < 4; ++i) {
        // The nutrient is counted per 100 units of output: an output of 150 with 8 of protein
        // gives 150*8/100 = 12. With perDay that sum is divided before rounding, so over 5 days it
        // becomes 2.4.
        text += QStringLiteral(", round(sum(output1*") + QString::fromLatin1(fields[i]) + QStringLiteral("/100)") +
                (perDay ? QStringLiteral("/?") : QString()) + QStringLiteral(", ?)") +
                (withNorm ? normSuffix(QString::fromLatin1(norms[i])) : QString()) + QStringLiteral(" as ") + keys[i];
        // The divisor mark stands before the digits mark in the text, so its value has to be
        // pushed first.
        if (perDay)
            values.push_back(dayCount);
        values.push_back(digits);
    }
    return text;
}

// Picks the field that holds the meal: id_eating when the menu is formed by meals, id_type_meal
// otherwise. Either way there is one mark, and callers append its value last.
QString mealCondition(bool formedByMeals)
{
    return formedByMeals ? QStringLiteral(" and pl.id_eating=?") : QStringLiteral(" and pl.id_type_meal=?");
}

// Builds one row per eater type. The whole period shows bare sums and puts the norm beside the
// averages; for a day or a meal the norm stands beside the sum itself.
Query nutrientQuery(const TotalsRequest& r, long long dayCount, bool formedByMeals)
{
    const int n = appState().roundingDigits;
    Query q;
    if (r.tab == TotalsTab::WholePeriod) {
        q.sql = QStringLiteral("select t.id, t.shname") +
                nutrientColumns({QStringLiteral("pp"), QStringLiteral("ff"), QStringLiteral("car"), QStringLiteral("cal")}, n, false, false, dayCount,
                                q.values) +
                nutrientColumns({QStringLiteral("ppp"), QStringLiteral("fff"), QStringLiteral("carr"), QStringLiteral("call")}, n, true, true, dayCount,
                                q.values) +
                QStringLiteral(", sum(output1) as sumOutBlud, sum(output1)/? as sumOutBludd from ") + kJoins +
                QStringLiteral(" where t.id_type_menu=days.id_type_menu and days.id_type_menu=? and not t.status=0") + kGroup;
        // These two belong to the marks after the nutrient columns: the divisor of sumOutBludd,
        // then the menu type in the where clause.
        q.values.push_back(dayCount);
        q.values.push_back(r.menuTypeId);
        return q;
    }
    q.sql = QStringLiteral("select t.id, t.shname") +
            nutrientColumns({QStringLiteral("pp"), QStringLiteral("ff"), QStringLiteral("car"), QStringLiteral("cal")}, n, true, false, dayCount,
                            q.values) +
            QStringLiteral(", sum(output1) as sumOutBlud from ") + kJoins +
            QStringLiteral(" where t.id_type_menu=days.id_type_menu and not t.status=0 and days.id_type_menu=? and days.id=?");
    q.values.push_back(r.menuTypeId);
    q.values.push_back(r.dayId);
    if (r.tab == TotalsTab::Meal) {
        q.sql += mealCondition(formedByMeals);
        q.values.push_back(r.mealOrCategoryId);
    }
    // The grouping has to come after the optional meal condition, which still belongs to the where
    // clause.
    q.sql += kGroup;
    return q;
}

// Builds the query for a single vitamin. The sum is named by the short name plus "1" and the daily
// average by the short name plus "11", so "C" gives [C1] and [C11]. The brackets let a short name
// contain characters that a bare Jet name may not.
Query vitaminQuery(const TotalsRequest& r, long long dayCount, bool formedByMeals, const QVariant& vitaminId, const QString& s)
{
    const long long v = db::stored::whole(vitaminId);
    if (r.tab == TotalsTab::WholePeriod)
        return {QStringLiteral("select t.id, t.shname, sum(output1*kol/100) as [") + s + QStringLiteral("1], sum(output1*kol/100)/? as [") + s +
                    QStringLiteral("11] from ") + kVitaminJoins +
                    QStringLiteral(" where t.id_type_menu=days.id_type_menu and days.id_type_menu=? and id_vitamin=? and not t.status=0") + kGroup,
                {dayCount, r.menuTypeId, v}};
    // Turns a null sum into "0", so an eater type whose dishes have no vitamin records shows zero
    // instead of an empty cell.
    const QString column = QStringLiteral("iif(sum(output1*kol/100) is null, \"0\", sum(output1*kol/100)) as [") + s + QStringLiteral("1]");
    // The "is null" part keeps dishes that have no vitamin record at all. Without it an eater type
    // with only such dishes would return no row and the zero above would never appear.
    const QString where = QStringLiteral(" where t.id_type_menu=days.id_type_menu and not t.status=0 and days.id_type_menu=? and days.id=? and "
                                         "(id_vitamin=? or id_vitamin is null)");
    if (r.tab == TotalsTab::Day)
        return {QStringLiteral("select t.id, t.shname, ") + column + QStringLiteral(" from ") + kVitaminJoins + where + kGroup, {r.menuTypeId, r.dayId, v}};
    return {QStringLiteral("select t.id, ") + column + QStringLiteral(", shname from ") + kMealVitaminJoins + where + mealCondition(formedByMeals) +
                QStringLiteral(" group by t.id, shname order by shname;"),
            {r.menuTypeId, r.dayId, v, r.mealOrCategoryId}};
}

// Walks the rows of a per-eater-type query, giving each the column of its eater type: the cursor moves
// on to the next column whose caption is the row's short name; past the last column the rest is left.
void forEachEaterColumn(db::Database& database, const Query& query, const ListTableModel& table,
                        const std::function<void(db::Recordset&, int column)>& fill)
{
    std::unique_ptr<db::Recordset> rs;
    try {
        rs = database.openRecordset(query.sql, db::RecordsetType::Snapshot, query.values);
    } catch (...) {
        // A query that cannot be opened leaves its cells as they were, and the other steps still
        // run.
        return;
    }
    // Column 1 holds the captions; the increment below moves to column 2, the first eater type,
    // before the first comparison.
    int cursor = 1;
    for (; !rs->eof(); rs->moveNext()) {
        const QString shortName = rs->value(QStringLiteral("shname")).toString();
        // The cursor only moves forward, which works because rows and columns share one order.
        // With columns A, B, C at 2, 3, 4 and rows A and C, A takes 2, B is passed over and C
        // takes 4. Two types with the same short name get two separate columns, since the cursor
        // steps on for each row.
        ++cursor;
        while (cursor < table.columnCount() && table.columns[cursor].caption != shortName)
            ++cursor;
        // A row whose name is not found uses up the remaining columns, so no later row could be
        // placed.
        if (cursor >= table.columnCount())
            break;
        fill(*rs, cursor);
    }
}

QString valueText(const QVariant& value)
{
    if (value.isNull() || !value.isValid())
        return QString();
    return db::JetValue::toText(value);
}

double vitaminNorm(long long eaterType, const QVariant& vitaminId)
{
    const QVariant kol = DbLookupValue(QStringLiteral("select * from fnorms_vit, fnorms where fnorms.idf = fnorms_vit.idf and id_type_eating = ? and  "
                                                      " id_vitamin=? ;"),
                                       QStringLiteral("kol"), {eaterType, db::stored::whole(vitaminId)});
    // The stored norm is read as text, its leading number taken and rounded to 4 places, the same
    // number of places asked for the vitamin amounts.
    return db::JetValue::roundHalfEven(db::JetFunctions::leadingNumber(kol.toString()), 4);
}

// A norm of zero or less counts as not set and adds no brackets.
QString withNorm(const QString& text, double norm)
{
    return norm > 0 ? text + QStringLiteral("(") + ListNumber(norm, -1) + QStringLiteral(")") : text;
}

// The state shared by the three filling steps. It holds references to the request, the database
// and the table, so it must not outlive them, and it is initialised by position, so the first four
// members must keep their order.
struct Fill {
    const TotalsRequest& r;
    db::Database& database;
    ListTableModel& table;
    // In the same order as the table columns from column 2 on; costs() relies on this instead of
    // comparing captions.
    std::vector<EaterType> eaters;
    // Set for the whole period only, the one tab whose queries divide by it.
    long long dayCount = 0;
    bool formedByMeals = false;
    int headerRow = 0;

    // True for rows the nutrient step must not write: the header row, the costs and both kinds of
    // vitamin rows. Without this test they would be looked up as query fields and cleared.
    bool isSkipped(int row) const
    {
        const QString& key = table.rowKeys[row];
        return row == headerRow || isCostKey(key) || key.startsWith(QLatin1Char('$')) || key.startsWith(QLatin1Char('#'));
    }

    void nutrients()
    {
        forEachEaterColumn(database, nutrientQuery(r, dayCount, formedByMeals), table, [&](db::Recordset& rs, int column) {
            // In the whole period row 0 is the heading of the sums and stays empty; in the other
            // tabs row 0 is the header row itself.
            for (int row = r.tab == TotalsTab::WholePeriod ? 1 : 0; row < table.rowCount(); ++row) {
                IndicatorCell& cell = table.cell(row, column);
                if (row == headerRow) {
                    // Written per query row, so an eater type without nutrient data gets no header
                    // text.
                    cell.text = kHeaderCell;
                    cell.bold = true;
                    continue;
                }
                if (isSkipped(row) || table.rowKeys[row].isEmpty())
                    continue;
                const QString& key = table.rowKeys[row];
                const QVariant value = rs.hasField(key) ? rs.value(key) : QVariant();
                if (value.isNull() || !value.isValid()) {
                    cell.text.clear();
                } else if (r.tab == TotalsTab::WholePeriod && key.startsWith(QLatin1String("sumOutBlud"))) {
                    // The prefix test covers both sumOutBlud and the daily average sumOutBludd.
                    cell.text = ListNumber(db::stored::number(value), 0);
                } else if (r.tab == TotalsTab::Meal && formedByMeals && key == QLatin1String("sumOutBlud")) {
                    // In a menu formed by meals the volume is followed by the dish volume text for
                    // this eater type and meal, which is why the query has to return t.id.
                    cell.text = ListNumber(db::stored::number(value), 3) + DishVolumeText(rs.value(QStringLiteral("id")).toLongLong(), r.mealOrCategoryId);
                } else {
                    cell.text = valueText(value);
                }
            }
        });
    }

    void vitamins()
    {
        // The vitamins are read into memory first, and then one query is run for each. If reading
        // fails, the vitamins collected so far are still processed.
        std::vector<std::pair<QVariant, QString>> list;
        try {
            auto rs = database.openRecordset(QStringLiteral("select * from vitamin where ispCard=true order by id"), db::RecordsetType::Snapshot);
            for (; !rs->eof(); rs->moveNext())
                list.emplace_back(rs->value(QStringLiteral("id")), rs->value(QStringLiteral("shname")).toString());
        } catch (...) {
        }
        for (const auto& [id, s] : list) {
            forEachEaterColumn(database, vitaminQuery(r, dayCount, formedByMeals, id, s), table, [&](db::Recordset& rs, int column) {
                // Looked up once per eater type and vitamin, before the row loop, since the norm
                // does not depend on the row.
                const double norm = vitaminNorm(rs.value(QStringLiteral("id")).toLongLong(), id);
                for (int row = 1; row < table.rowCount(); ++row) {
                    const QString& key = table.rowKeys[row];
                    IndicatorCell& cell = table.cell(row, column);
                    // The key is "$" plus the short name, so a vitamin whose short name has no
                    // matching row key is passed over.
                    if (key == QLatin1Char('$') + s) {
                        const QVariant v = rs.value(s + QStringLiteral("1"));
                        if (v.isNull() || !v.isValid())
                            continue;
                        const QString text = ListNumber(db::stored::number(v), 4);
                        // The sum of a whole period is shown without the norm, which stands beside
                        // the daily average in the "#" row below.
                        cell.text = r.tab == TotalsTab::WholePeriod ? text : withNorm(text, norm);
                    } else if (r.tab == TotalsTab::WholePeriod && key == QLatin1Char('#') + s) {
                        const QVariant v = rs.value(s + QStringLiteral("11"));
                        if (v.isNull() || !v.isValid())
                            continue;
                        cell.text = withNorm(ListNumber(db::stored::number(v), 4), norm);
                    }
                }
            });
        }
    }

    // Fills the cost cells as "actual(planned)". PlanMenuCost returns the actual cost and leaves
    // the planned one in nutritionState().costTotal, so that value has to be read before the next
    // call replaces it.
    void costs()
    {
        const int n = appState().roundingDigits;
        // Rounds halves to the even digit: with 2 digits 0.125 becomes 0.12 and 0.375 becomes
        // 0.38.
        auto round = [n](double v) { return db::JetValue::roundHalfEven(v, n); };
        auto costText = [&](double actual, double planned) {
            return ListNumber(round(actual), -1) + QStringLiteral("(") + ListNumber(round(planned), -1) + QStringLiteral(")");
        };
        // The costing works on one day at a time, so the whole period needs the ids of all days of
        // the menu type.
        std::vector<long long> days;
        if (r.tab == TotalsTab::WholePeriod) {
            try {
                auto rs = database.openRecordset(QStringLiteral("select * from days where id_type_menu=?;"), db::RecordsetType::Snapshot,
                                                 {r.menuTypeId});
                for (; !rs->eof(); rs->moveNext())
                    days.push_back(rs->value(QStringLiteral("id")).toLongLong());
            } catch (...) {
            }
        }
        for (size_t k = 0; k < eaters.size(); ++k) {
            // Columns 0 and 1 are the blank column and the captions, so the first eater type has
            // column 2.
            const int column = 2 + int(k);
            const long long eater = eaters[k].id;
            for (int row = 0; row < table.rowCount(); ++row) {
                const QString& key = table.rowKeys[row];
                if (key == QLatin1String("stoim")) {
                    if (r.tab == TotalsTab::WholePeriod) {
                        double a = 0.0, p = 0.0;
                        for (long long day : days) {
                            const double cost = PlanMenuCost(day, eater, PlanMenuCostMode::Day, 0, 0, r.today);
                            // The total is rounded after every day, not just at the end. With 2
                            // digits, days of 10.004 and 5.006 give 10.00 and then 15.01.
                            a = round(round(cost) + a);
                            p = round(p + nutritionState().costTotal);
                        }
                        table.cell(row, column).text = costText(a, p);
                        // With no days the sums are 0, and a divisor of 1 avoids dividing by zero.
                        const double divisor = days.empty() ? 1.0 : double(days.size());
                        // The average row is filled here from the sums just computed, because the
                        // loop itself reacts to "stoim" alone. Sums of 100 and 90 over 3 days give
                        // 33.33 and 30 with 2 digits.
                        const int average = table.rowKeys.indexOf(QStringLiteral("stoimm"));
                        if (average >= 0)
                            table.cell(average, column).text = costText(a / divisor, p / divisor);
                    } else {
                        // The cost is computed in a statement of its own, so that costTotal is
                        // read after the call; as two arguments of costText their order would not
                        // be fixed.
                        const double cost = r.tab == TotalsTab::Day
                                                ? PlanMenuCost(r.dayId, eater, PlanMenuCostMode::Day, 0, 0, r.today)
                                                : PlanMenuCost(r.dayId, eater, PlanMenuCostMode::Meal, r.mealOrCategoryId, 0, r.today);
                        table.cell(row, column).text = costText(cost, nutritionState().costTotal);
                    }
                    StatusReporter::current().setStatusText(QStringLiteral("Стоимость посчитана"));
                }
            }
        }
    }
};

}  // namespace

// Checks that there is something to show, lays out the table and then fills it. An early return
// for missing lists or a missing database leaves the outcome at its default.
PlanMenuTotals FillPlanMenuTotals(const TotalsRequest& request)
{
    PlanMenuTotals result;
    db::Database* database = currentDatabase();
    if (!request.dayListHasRows || !request.mealListHasRows || !database)
        return result;

    // The captions are set before the check for an empty plan, so a hidden list still returns
    // them.
    result.dayTabCaption =
        DbLookupValue(QStringLiteral("select * from days where id=?;"), QStringLiteral("dname"), {request.dayId}).toString();
    result.mealTabCaption = request.mealName;
    std::vector<EaterType> eaters;
    try {
        // The same order by shname as in the nutrient and vitamin queries; a different order here
        // would make forEachEaterColumn lose rows.
        auto rs = database->openRecordset(QStringLiteral("select *,shname as s from type_eating where id_type_menu=? and not status=0 order by shname;"),
                                          db::RecordsetType::Snapshot, {request.menuTypeId});
        for (; !rs->eof(); rs->moveNext())
            eaters.push_back({rs->value(QStringLiteral("id")).toLongLong(), rs->value(QStringLiteral("s")).toString()});
    } catch (...) {
    }
    // The selected day is tested in every tab, the whole period included. A failed eater type
    // query that yields no types also ends here.
    if (DbRecordCount(QStringLiteral("select * from plan_menu where id_day=?;"), {request.dayId}) <= 0 ||
        eaters.empty()) {
        result.outcome = PlanMenuTotals::Outcome::Hidden;
        StatusReporter::current().setStatusText(QString());
        return result;
    }

    ListTableModel& table = result.table;
    // Two fixed columns come first; both ways of finding an eater type's column count on the types
    // starting at index 2.
    table.columns.append({QString(), 0, 500, 0, QString()});
    table.columns.append({QStringLiteral("Показатель"), 3, 500, 1, QString()});
    for (const EaterType& e : eaters)
        table.columns.append({e.shortName, 3, 500, 2, QString()});

    NutritionState& state = nutritionState();
    if (request.vitamins) {
        BuildVitaminColumnLists(false, true, false);
    } else {
        // These lists are shared and may still hold vitamins from an earlier call, which would
        // otherwise appear as rows here.
        for (QString* list : {&state.vitaminCaptions, &state.vitaminSpecOnes, &state.vitaminWidths, &state.vitaminAligns, &state.vitaminFields,
                              &state.vitaminNumeric})
            list->clear();
    }
    // Splitting an empty string gives one empty element, not none; without the test there would be
    // a blank vitamin row and v would be 1.
    const QStringList vitaminCaptions = state.vitaminCaptions.isEmpty() ? QStringList() : state.vitaminCaptions.split(QLatin1Char('/'));
    const QStringList vitaminKeys = state.vitaminFields.isEmpty() ? QStringList() : state.vitaminFields.split(QLatin1Char('/'));
    const int v = int(vitaminCaptions.size());

    const QString currency = DbLookupValue(QStringLiteral("select * from valuta where status=-1"), QStringLiteral("shnamev")).toString();
    const QList<RowSpec> specs = rowSpecs(request.tab, vitaminCaptions, vitaminKeys, currency);
    // The whole period has 2 headings, 8 nutrients, 2 costs, 2 volumes and the vitamins twice: 14
    // + 2 * v, so 20 for 3 vitamins. A day has a header row, 4 nutrients, the cost, the volume and
    // the vitamins once: 7 + v.
    const int minCount = request.tab == TotalsTab::WholePeriod ? 14 + 2 * v : request.tab == TotalsTab::Day ? 7 + v : 6 + v;
    result.minWidths = QList<int>(minCount, 500);
    for (const RowSpec& spec : specs) {
        const int row = table.addRow();
        table.cell(row, 1).text = spec.caption;
        table.cell(row, 1).bold = spec.bold;
        // The keys run parallel to the rows: key and row share one index, so each added row needs
        // exactly one key, even an empty one.
        table.rowKeys << spec.key;
    }

    // A status of 2 means that the menu is formed by meals, which decides the field the meal is
    // matched by.
    const bool formedByMeals =
        db::stored::number(DbLookupValue(QStringLiteral("select * from type_menu where id=?;"), QStringLiteral("status"), {request.menuTypeId})) == 2;
    Fill fill{request, *database, table, eaters};
    fill.formedByMeals = formedByMeals;
    // The row of the average heading: before it stand a heading, 4 nutrients, v vitamins, the cost
    // and the volume. With v = 2 these are rows 0 to 8, so the heading is row 9.
    fill.headerRow = request.tab == TotalsTab::WholePeriod ? 7 + v : 0;
    if (request.tab == TotalsTab::WholePeriod)
        fill.dayCount = db::stored::number(
            DbLookupValue(QStringLiteral("select count(id) as cid from days where id_type_menu=?;"), QStringLiteral("cid"), {request.menuTypeId}));
    // The costing replaces its stored queries once per eater type and day: one transaction for the
    // whole fill writes the file once.
    CalculationTransaction transaction(database);
    fill.nutrients();
    if (request.vitamins)
        fill.vitamins();
    if (request.costs)
        fill.costs();
    // Reached only when no filling step has thrown; query failures caught inside the steps do not
    // prevent it.
    transaction.commit();
    result.outcome = PlanMenuTotals::Outcome::Filled;
    return result;
}
