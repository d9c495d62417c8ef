#include "nutrition/PlanMenuIndicators.h"
#include "platform/db/JetFunctions.h"

#include "data/common/AppState.h"
#include "data/common/DbAccess.h"
#include "nutrition/CalculationTransaction.h"
#include "nutrition/DishCost.h"
#include "nutrition/FixedPlannedCost.h"
#include "nutrition/NormTolerance.h"
#include "nutrition/NutritionState.h"
#include "nutrition/SqlNumber.h"
#include "nutrition/VitaminLists.h"
#include "platform/db/Database.h"
#include "platform/db/JetValue.h"
#include "platform/db/Recordset.h"
#include "platform/db/StoredValue.h"

#include <optional>

namespace {

const char* const kLevelNames[] = {"блюда", "приема пищи", "дня", "меню (среднесуточное)", "норм (среднесуточное)"};

struct ShareRange {
    const char* key;
    const char* text;
    double low, high;
    double kcalPerGram;
};

const ShareRange kShareRanges[] = {
    {"ff*", "30 - 32", 30, 32, 9},
    {"car*", "55 - 60", 55, 60, 4},
    {"pp*", "10 - 15", 10, 15, 4},
};

const ShareRange* shareRange(const QString& key)
{
    for (const ShareRange& r : kShareRanges) {
        if (key == QLatin1String(r.key))
            return &r;
    }
    return nullptr;
}

// The number a cell shows, whatever its decimal mark and digit groups ("1 400,5" is 1400.5); 0 for none.
double shownNumber(const QString& text)
{
    QString t = text;
    t.remove(QLatin1Char(' ')).remove(QChar(0x00A0)).remove(QChar(0x202F));
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    return db::JetFunctions::leadingNumber(t);
}

bool isEmptyValue(const QVariant& v)
{
    return v.isNull() || !v.isValid() || v.toString().isEmpty();
}

// The first row of the level query: its fields by name, or nothing when the query gives no row.
struct LevelRow {
    std::unique_ptr<db::Recordset> rs;
    bool hasRow() const { return rs && !rs->eof(); }
    QVariant value(const QString& name) const
    {
        if (!hasRow() || !rs->hasField(name))
            return QVariant();
        return rs->value(name);
    }
};

QString shortName(const QString& key)
{
    return key.mid(1);
}

void fillShare(IndicatorCell& cell, const QString& key, int level, const LevelRow& row)
{
    if (level <= 2) {
        cell.text = QStringLiteral(" ");
        return;
    }
    const ShareRange* range = shareRange(key);
    if (level == 5) {
        cell.text = range ? QString::fromUtf8(range->text) : QString();
        cell.bold = true;
        return;
    }
    if (!row.hasRow()) {
        cell.text = QStringLiteral("-");
        return;
    }
    const double energy = db::stored::number(row.value(QStringLiteral("cal")));
    if (energy == 0.0)
        return;   // no energy: the share cannot be formed
    const double share = EnergyShare(key, db::stored::number(row.value(key.left(key.size() - 1))), energy);
    cell.text = ListNumber(share, -1);
    if (range)
        cell.red = share < range->low || share > range->high;
}

void fillVitamin(IndicatorCell& cell, const QString& key, int level, const LevelRow& row, const QString& prefix, db::SqlParams prefixValues,
                 double norm)
{
    const QString name = shortName(key);
    QVariant value;
    if (level == 5) {
        if (!row.hasRow())
            return;
        value = DbLookupValue(QStringLiteral("select * from fnorms_vit, vitamin where fnorms_vit.id_vitamin =vitamin.id and idf=? and shname=?;"),
                              QStringLiteral("kol"), {db::stored::whole(row.value(QStringLiteral("idf"))), name});
        cell.text = ListNumber(db::stored::number(value), 4);
        cell.bold = true;
        return;
    }
    if (level == 1) {
        if (!row.hasRow())
            return;
        value = DbLookupValue(QStringLiteral("select (?*kol/100) as k from card_vitamin, vitamin where card_vitamin.id_vitamin =vitamin.id and "
                                             "id_card_recipes=? and shname=?;"),
                              QStringLiteral("k"),
                              {db::stored::number(row.value(QStringLiteral("output1"))), db::stored::whole(row.value(QStringLiteral("card_recipes.id"))),
                               name});
    } else {
        prefixValues.push_back(name);
        value = DbLookupValue(prefix, QStringLiteral("kolvit"), prefixValues);
    }
    if (isEmptyValue(value))
        return;
    const double amount = db::JetValue::roundHalfEven(db::stored::number(value), 4);
    cell.text = ListNumber(amount, -1);
    if (level == 3 || level == 4)
        cell.red = norm > amount;
}

void fillCost(IndicatorCell& cell, int level, double cost, double norm)
{
    cell.text = ListNumber(cost, -1);
    if (level == 5)
        cell.bold = true;
    else if (level == 3 || level == 4)
        cell.red = cost > norm;
}

void fillField(IndicatorCell& cell, const QString& key, int level, const LevelRow& row, double norm)
{
    if (!row.hasRow()) {
        cell.text = QStringLiteral("-");
        return;
    }
    const QVariant value = row.value(key);
    if (isEmptyValue(value)) {
        cell.text.clear();
    } else if (auto number = db::JetValue::toNumber(value)) {
        const double rounded = db::JetValue::roundHalfEven(*number, 2);
        cell.text = ListNumber(rounded, -1);
        // Marked only beyond what the sanitary rules allow either way (5 %), as the window's note says;
        // without a norm there is nothing to miss.
        if (level == 3 || level == 4)
            cell.red = norm > 0 && OutsideNormTolerance(rounded, norm);
    } else {
        cell.text = value.toString().replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    }
    if (level == 5)
        cell.bold = true;
}

QString currencyShortName()
{
    return DbLookupValue(QStringLiteral("select * from valuta where status=-1"), QStringLiteral("shnamev")).toString();
}

QList<IndicatorColumn> indicatorColumns(const IndicatorRequest& request)
{
    QList<IndicatorColumn> columns = {
        {QString(), 0, 0, 0, QString()},
        {QStringLiteral("Показатели в разрезе"), 7, 500, 1, QString()},
        {QStringLiteral("Белки, г"), 13, 500, 2, QStringLiteral("pp")},
        {QStringLiteral("Белки, %"), 13, 500, 2, QStringLiteral("pp*")},
        {QStringLiteral("Жиры, г"), 13, 500, 2, QStringLiteral("ff")},
        {QStringLiteral("Жиры, %"), 13, 500, 2, QStringLiteral("ff*")},
        {QStringLiteral("Углеводы, г"), 13, 500, 2, QStringLiteral("car")},
        {QStringLiteral("Углеводы, %"), 13, 500, 2, QStringLiteral("car*")},
        {QStringLiteral("Калории, ккал"), 13, 500, 2, QStringLiteral("cal")},
    };
    NutritionState& state = nutritionState();
    for (QString* list : {&state.vitaminCaptions, &state.vitaminSpecOnes, &state.vitaminWidths, &state.vitaminAligns, &state.vitaminFields,
                          &state.vitaminNumeric})
        list->clear();
    if (request.vitamins) {
        BuildVitaminColumnLists(false, false, false);
        if (!state.vitaminCaptions.isEmpty()) {
            const QStringList captions = state.vitaminCaptions.split(QLatin1Char('/'));
            const QStringList divisors = state.vitaminSpecOnes.split(QLatin1Char('/'));
            const QStringList widths = state.vitaminWidths.split(QLatin1Char('/'));
            const QStringList aligns = state.vitaminAligns.split(QLatin1Char('/'));
            const QStringList keys = state.vitaminFields.split(QLatin1Char('/'));
            for (int i = 0; i < captions.size(); ++i)
                columns.append({captions[i], divisors.value(i).toInt(), widths.value(i).toInt(), aligns.value(i).toInt(), keys.value(i)});
        }
    }
    if (request.costs) {
        const QString currency = currencyShortName();
        columns.append({QStringLiteral("Стоимость по факт. ценам|чел,") + currency, 9, 500, 2, QStringLiteral("stoim")});
        columns.append({QStringLiteral("Стоимость по плановым ценам|чел,") + currency, 9, 500, 2, QStringLiteral("stoimpl")});
    }
    return columns;
}

double fixedPlannedCost(long long eaterType, const QDate& today)
{
    db::Database* database = currentDatabase();
    return database ? FixedPlannedCost(*database, eaterType, today) : 0.0;
}

struct Level {
    QString query;
    db::SqlParams values;
    QString vitaminPrefix;   // its last mark takes the vitamin's short name
    db::SqlParams vitaminValues;
};

// The level queries and vitamin prefixes of the dish, meal, plan day and menu-average rows.
QList<Level> levelQueries(const IndicatorRequest& r, long long dayCount)
{
    const long long t = r.eaterTypeId;
    const long long menu = r.menuTypeId;
    const long long meal = r.selection.mealId;
    const long long day = r.selection.dayId;
    const long long n = dayCount;
    const QString joins = QStringLiteral(
        "(((plan_menu AS pl LEFT JOIN card_recipes AS c ON pl.id_card_recipes=c.id) LEFT JOIN [output] AS o ON c.id=o.id_card_recipe) LEFT "
        "JOIN days ON days.id=pl.id_day) LEFT JOIN type_eating AS t ON t.id=o.id_type_eating)");
    const QString f = QStringLiteral(" FROM (") + joins + QStringLiteral(" ");
    // The eater type, then the menu type twice.
    const QString w = QStringLiteral(" Where t.id_type_menu = days.id_type_menu And Not t.status = 0 And t.ID = ? And days.id_type_menu = ? And "
                                     "t.id_type_menu = ?");
    const QString vitaminFrom = QStringLiteral("  FROM ((") + joins +
                                QStringLiteral("  left join card_vitamin on card_vitamin.id_card_recipes=c.id) left join vitamin on vitamin.id = "
                                               "card_vitamin.id_vitamin ");
    const QString v = QStringLiteral("SELECT round(sum(output1*kol/100),4) AS kolvit") + vitaminFrom;
    const QString w2 = QStringLiteral(" Where  t.id_type_menu = days.id_type_menu And Not t.status = 0 And t.ID = ? And days.id_type_menu = ? And "
                                      "t.id_type_menu = ?");
    const QString sums = QStringLiteral("SELECT t.id, t.shname, round(sum(output1*calories/100),2) AS cal, round(sum(output1*protein/100),2) AS "
                                        "pp,round(sum(output1*fat/100),2) AS ff,round(sum(output1*carbohyd/100),2) AS car");
    return {
        {QStringLiteral("SELECT *,  round((output1*calories/100),2) AS cal, round((output1*protein/100),2) AS pp,round((output1*fat/100),2) AS "
                        "ff,round((output1*carbohyd/100),2) AS car From card_recipes, output where card_recipes.id = output.id_card_recipe and  "
                        "card_recipes.ID = ? And id_type_eating = ?;"),
         {r.selection.cardId, t}, QString(), {}},
        {sums + QStringLiteral(", days.id, pl.id_eating ") + f + w +
             QStringLiteral(" and pl.id_eating =? and days.id=? GROUP BY t.id, shname, days.id,pl.id_eating ORDER BY shname;"),
         {t, menu, menu, meal, day}, v + w2 + QStringLiteral(" and pl.id_eating =? and days.id=? and vitamin.shname = ?"),
         {t, menu, menu, meal, day}},
        {sums + QStringLiteral(", days.id ") + f + w + QStringLiteral("  and days.id=? GROUP BY t.id, shname, days.id ORDER BY shname;"),
         {t, menu, menu, day}, v + w2 + QStringLiteral(" and days.id=? and vitamin.shname = ?"), {t, menu, menu, day}},
        {QStringLiteral("SELECT t.id, t.shname, round(sum(output1*calories/100)/?,2) AS cal, round(sum(output1*protein/100)/?,2) AS pp,"
                        "round(sum(output1*fat/100)/?,2) AS ff,round(sum(output1*carbohyd/100)/?,2) AS car ") +
             f + w + QStringLiteral("  GROUP BY t.id, shname ORDER BY shname;"),
         {n, n, n, n, t, menu, menu},
         QStringLiteral("SELECT round(sum(output1*kol/100)/?,4) AS kolvit") + vitaminFrom + w2 + QStringLiteral(" and vitamin.shname = ?"),
         {n, t, menu, menu}},
    };
}

}  // namespace

QString IndicatorMarkingRule()
{
    return QStringLiteral("Красным отмечены значения дня и меню: белки, жиры, углеводы (г) и калорийность – отклонение от нормы "
                          "более чем на 5 %; доли энергии (%) – вне пределов строки норм; витамины – ниже нормы; стоимость – выше нормы.");
}

bool EnergyShareRange(const QString& key, QString* text, double* low, double* high)
{
    const ShareRange* r = shareRange(key);
    if (!r)
        return false;
    if (text)
        *text = QString::fromUtf8(r->text);
    if (low)
        *low = r->low;
    if (high)
        *high = r->high;
    return true;
}

double EnergyShare(const QString& key, double grams, double energy)
{
    const ShareRange* r = shareRange(key);
    const double factor = r ? r->kcalPerGram : 4.0;
    return db::JetValue::roundHalfEven(grams * factor * 100.0 / energy, 1);
}

void FillIndicatorRow(ListTableModel& table, const QString& levelQuery, int level, const QString& vitaminQueryPrefix, double actualCost,
                      double plannedCost, const db::SqlParams& levelValues, const db::SqlParams& vitaminValues)
{
    db::Database* database = currentDatabase();
    if (!database || level < 1 || level > table.rowCount())
        return;
    LevelRow row;
    try {
        row.rs = database->openRecordset(levelQuery, db::RecordsetType::Snapshot, levelValues);
    } catch (...) {
        return;
    }
    const int r = level - 1;
    if (level == 5 && table.columnCount() > 0)
        table.cell(r, 0).bold = true;
    for (int i = 0; i < table.columnCount(); ++i) {
        const QString key = table.columns[i].key;
        if (key.isEmpty())
            continue;
        IndicatorCell& cell = table.cell(r, i);
        const double norm = table.rowCount() >= 5 ? shownNumber(table.cell(4, i).text) : 0.0;
        try {
            if (key.contains(QLatin1Char('*')))
                fillShare(cell, key, level, row);
            else if (key.contains(QLatin1Char('$')))
                fillVitamin(cell, key, level, row, vitaminQueryPrefix, vitaminValues, norm);
            else if (key == QLatin1String("stoim"))
                fillCost(cell, level, actualCost, norm);
            else if (key == QLatin1String("stoimpl"))
                fillCost(cell, level, plannedCost, norm);
            else
                fillField(cell, key, level, row, norm);
        } catch (...) {
            // A cell whose value cannot be formed stays as it is.
        }
    }
}

ListTableModel ShowSelectedCellIndicators(const IndicatorRequest& request)
{
    ListTableModel table;
    table.columns = indicatorColumns(request);
    for (const char* name : kLevelNames) {
        const int r = table.addRow();
        table.cell(r, 1).text = QString::fromUtf8(name);
    }
    table.cell(4, 1).bold = true;

    const double fixedCost = request.costs ? fixedPlannedCost(request.eaterTypeId, request.today) : 0.0;
    FillIndicatorRow(table,
                     QStringLiteral("select *, nfat as ff, nprotein as pp, ncarbohyd as car, ncalories as cal from fnorms where id_type_eating = ?"), 5,
                     QString(), fixedCost, fixedCost, {request.eaterTypeId});

    const long long dayCount =
        db::stored::number(DbLookupValue(QStringLiteral("select count(id) as kol from days where id_type_menu = ?"), QStringLiteral("kol"),
                                         {request.menuTypeId}));
    const QList<Level> levels = levelQueries(request, dayCount);
    const GridSelection& s = request.selection;
    CalculationTransaction transaction(currentDatabase());
    const int digits = appState().roundingDigits;
    NutritionState& state = nutritionState();
    for (int level = 1; level <= 4; ++level) {
        double actual = 0.0;
        state.costTotal = 0.0;
        if (request.costs) {
            std::optional<double> cost;
            switch (level) {
            case 1:
                if (s.cardId != 0)
                    cost = PlanMenuCost(s.dayId, request.eaterTypeId, PlanMenuCostMode::Dish, s.mealId, s.cardId, request.today);
                break;
            case 2:
                if (s.mealId != 0)
                    cost = PlanMenuCost(s.dayId, request.eaterTypeId, PlanMenuCostMode::Meal, s.mealId, 0, request.today);
                break;
            case 3:
                if (s.dayId != 0)
                    cost = PlanMenuCost(s.dayId, request.eaterTypeId, PlanMenuCostMode::Day, 0, 0, request.today);
                break;
            default:
                cost = PlanMenuCost(request.menuTypeId, request.eaterTypeId, PlanMenuCostMode::WholeMenu, 0, 0, request.today);
                break;
            }
            if (cost) {
                actual = db::JetValue::roundHalfEven(*cost, digits);
                if (level == 4) {
                    const double d = dayCount > 0 ? double(dayCount) : 1.0;
                    actual = db::JetValue::roundHalfEven(actual / d, digits);
                    state.costTotal = db::JetValue::roundHalfEven(state.costTotal / d, digits);
                }
            }
        }
        FillIndicatorRow(table, levels[level - 1].query, level, levels[level - 1].vitaminPrefix, actual, state.costTotal, levels[level - 1].values,
                         levels[level - 1].vitaminValues);
    }
    transaction.commit();
    return table;
}
