#include "logic/planning/PlanMenuGrid.h"

#include "data/common/AppState.h"
#include "data/common/DbAccess.h"
#include "logic/planning/PlanMenuCheckRows.h"
#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "platform/db/JetParameters.h"
#include "platform/db/JetValue.h"
#include "platform/db/Recordset.h"
#include "nutrition/ServedDishes.h"

#include <QStringList>

namespace {

struct Meal {
    long long id = 0;
    QString name;
    int places = 0;   // the largest number of dishes on one plan day
};

struct Dish {
    long long lineId = 0;
    long long cardId = 0;
    QString text;
    QString output;
};

void ensureRows(PlanMenuGrid& g, int rows)
{
    while (g.rowCount < rows) {
        g.cells.emplace_back(g.columnCount);
        g.rowHeights.push_back(240);
        g.rowKinds.push_back(PlanMenuGridRowKind::Spacer);
        ++g.rowCount;
    }
}

void addColumns(PlanMenuGrid& g, int count)
{
    for (auto& row : g.cells)
        row.resize(row.size() + count);
    g.columnCount += count;
    g.columnWidths.resize(g.columnCount, 0);
    g.dayIds.resize(g.columnCount, 0);
}

QString dishText(const QVariant& name, const QVariant& number, const QVariant& recipeNumber)
{
    QString text = name.toString() + QStringLiteral(" - ") + number.toString();
    const QString rec = recipeNumber.isNull() ? QString() : recipeNumber.toString();
    if (!rec.isEmpty())
        text += QStringLiteral(" (") + rec + QStringLiteral(")");
    return text;
}

}  // namespace

const PlanMenuGridCell* PlanMenuGrid::cell(int row, int column) const
{
    if (row < 0 || row >= rowCount || column < 0 || column >= columnCount)
        return nullptr;
    return &cells[row][column];
}

PlanMenuGrid BuildPlanMenuGrid(long long menuTypeId, long long eaterTypeId, long long restoreLineId, bool keepFocus,
                               int focusRow, int focusColumn, int sectionWidth)
{
    PlanMenuGrid g;
    g.cells.assign(1, std::vector<PlanMenuGridCell>(1));
    g.rowHeights = {240};
    g.rowKinds = {PlanMenuGridRowKind::Header};
    g.columnWidths = {450};
    g.dayIds = {0};
    g.cells[0][0].header = true;
    if (keepFocus) {
        g.focusRow = focusRow;
        g.focusColumn = focusColumn;
    }
    db::Database* d = currentDatabase();
    if (!d)
        return g;

    // The plan days, the meals that occur in the plan-menu with their dish places, and every dish line
    // served to the eater type with its output, each read once.
    std::vector<std::pair<long long, QString>> days;
    std::vector<Meal> meals;
    std::map<std::pair<long long, long long>, std::vector<Dish>> dishes;   // (day, meal)
    try {
        // Days and meals in the order their lists keep: moving a row there exchanges it with its neighbour.
        auto rs = d->openRecordset(QStringLiteral("SELECT * From days where id_type_menu=? order by id;"), db::RecordsetType::Snapshot,
                                   {menuTypeId});
        for (; !rs->eof(); rs->moveNext())
            days.emplace_back(rs->value(QStringLiteral("id")).toLongLong(), rs->value(QStringLiteral("dname")).toString());
        auto ms = d->openRecordset(QStringLiteral("select distinct ename, eating.id from plan_menu, eating, days where "
                                                  "plan_menu.id_day =days.id and plan_menu.id_eating = eating.id and "
                                                  "id_type_menu=? order by eating.id;"),
                                   db::RecordsetType::Snapshot, {menuTypeId});
        for (; !ms->eof(); ms->moveNext())
            meals.push_back({ms->value(QStringLiteral("eating.id")).toLongLong(), ms->value(QStringLiteral("ename")).toString(), 0});
        auto ls = d->openRecordset(
            QStringLiteral("select plan_menu.id as pid, plan_menu.id_day as did, plan_menu.id_eating as eid, card_recipes.id as cid, "
                           "cname, number, numRec, (select top 1 output1 from output where output.id_card_recipe=card_recipes.id "
                           "and output.id_type_eating=?) as out1, (select max(output1) from output where "
                           "output.id_card_recipe=card_recipes.id) as outAny from plan_menu, card_recipes, days where "
                           "plan_menu.id_card_recipes = card_recipes.id and plan_menu.id_day = days.id and days.id_type_menu=? "
                           "order by plan_menu.id;"),
            db::RecordsetType::Snapshot, {eaterTypeId, menuTypeId});
        for (; !ls->eof(); ls->moveNext()) {
            // A dish the eater type is not served is no line of its grid; one without an output row for
            // the type stays, so that the cook sees it and sets it.
            const QVariant own = ls->value(QStringLiteral("out1"));
            if (!own.isNull() && !own.toString().isEmpty() && !ServedToEaterType(own.toDouble(), ls->value(QStringLiteral("outAny")).toDouble()))
                continue;
            Dish dish;
            dish.lineId = ls->value(QStringLiteral("pid")).toLongLong();
            dish.cardId = ls->value(QStringLiteral("cid")).toLongLong();
            dish.text = dishText(ls->value(QStringLiteral("cname")), ls->value(QStringLiteral("number")),
                                 ls->value(QStringLiteral("numRec")));
            const QVariant out = ls->value(QStringLiteral("out1"));
            dish.output = out.isNull() || out.toString().isEmpty() ? QString() : QString::number(out.toLongLong());
            dishes[{ls->value(QStringLiteral("did")).toLongLong(), ls->value(QStringLiteral("eid")).toLongLong()}].push_back(dish);
        }
    } catch (const db::DbError&) {
        return g;
    }
    appState().roundingDigits = ReadRoundingDigits();
    CreateEnergyQueries(menuTypeId, eaterTypeId);
    const PlanMenuEnergies energies = ReadPlanMenuEnergies();
    const QVariant kindValue = DbLookupValue(QStringLiteral("select * from type_eating where id=?;"), QStringLiteral("tip"), {eaterTypeId});
    const int kind = kindValue.isNull() ? 0 : kindValue.toInt();
    double dailyShare = DbLookupValue(QStringLiteral("select * from type_menu where id=?;"), QStringLiteral("sumdolpotr"), {menuTypeId})
                            .toDouble();
    if (dailyShare == 0)
        dailyShare = 100;
    std::map<long long, std::pair<PlanMenuNorm, PlanMenuNorm>> norms;   // by meal: volume and share
    for (const Meal& meal : meals)
        norms[meal.id] = {ReadVolumeNorm(eaterTypeId, meal.id), ReadShareNorm(kind, meal.id)};
    for (Meal& meal : meals) {
        for (const auto& day : days) {
            auto it = dishes.find({day.first, meal.id});
            if (it != dishes.end())
                meal.places = std::max(meal.places, static_cast<int>(it->second.size()));
        }
    }

    // Rows: the same block layout for every day section.
    std::vector<int> mealRows;
    int r = 1;
    for (const Meal& meal : meals) {
        mealRows.push_back(r);
        ensureRows(g, r + 2 * meal.places + 3);
        g.rowKinds[r] = PlanMenuGridRowKind::MealHeader;
        for (int i = 1; i <= meal.places; ++i) {
            g.rowKinds[r + 2 * i - 1] = PlanMenuGridRowKind::Dish;
            g.rowHeights[r + 2 * i - 1] = 480;
            g.rowKinds[r + 2 * i] = PlanMenuGridRowKind::Spacer;
            g.rowHeights[r + 2 * i] = 0;
        }
        g.rowKinds[r + 2 * meal.places + 1] = PlanMenuGridRowKind::Volume;
        g.rowKinds[r + 2 * meal.places + 2] = PlanMenuGridRowKind::EnergyShare;
        g.cells[r][0].header = true;
        g.cells[r + 2 * meal.places + 1][0].header = true;
        g.cells[r + 2 * meal.places + 2][0].header = true;
        r += 2 * meal.places + 3;
    }
    if (!days.empty() && g.rowCount < 2)
        ensureRows(g, 2);

    int c = 1;
    for (const auto& day : days) {
        addColumns(g, 3);
        g.columnWidths[c] = sectionWidth;
        g.columnWidths[c + 1] = 450;
        g.columnWidths[c + 2] = 0;
        g.dayIds[c] = g.dayIds[c + 1] = day.first;
        for (int k = 0; k < 2; ++k) {
            PlanMenuGridCell& h = g.cells[0][c + k];
            h.text = day.second;
            h.header = true;
            h.centred = true;
        }
        g.spans.push_back({0, c, 1, 2});
        for (std::size_t m = 0; m < meals.size(); ++m) {
            const Meal& meal = meals[m];
            const int R = mealRows[m];
            for (int k = 0; k < 2; ++k) {
                PlanMenuGridCell& h = g.cells[R][c + k];
                h.text = meal.name;
                h.header = h.bold = h.centred = true;
                // Both cells of the header keep the meal, so either resolves to it.
                g.mealIds[{c + k, R}] = meal.id;
            }
            g.spans.push_back({R, c, 1, 2});
            auto it = dishes.find({day.first, meal.id});
            int ordinal = 1;
            long long sum = 0;
            if (it != dishes.end()) {
                for (const Dish& dish : it->second) {
                    const int row = R + 2 * ordinal - 1;
                    g.cells[row][c].text = dish.text;
                    g.cells[row][c + 1].text = dish.output;
                    g.cells[row][c + 1].centred = true;
                    const QString key = QString::number(dish.cardId) + QLatin1Char('*') + QString::number(meal.id)
                        + QLatin1Char('*') + QString::number(day.first) + QLatin1Char('*') + QString::number(dish.lineId);
                    g.dishKeys[{c, row}] = key;
                    g.dishKeys[{c + 1, row}] = key;
                    g.cells[row][0].text = QString::number(ordinal);
                    g.cells[row][0].header = g.cells[row][0].centred = true;
                    if (restoreLineId > 0 && dish.lineId == restoreLineId) {
                        g.focusRow = row;
                        g.focusColumn = c;
                    }
                    sum += dish.output.toLongLong();
                    ++ordinal;
                }
            }
            const int volumeRow = R + 2 * meal.places + 1;
            for (int k = 0; k < 2; ++k) {
                g.mealIds[{c + k, volumeRow}] = meal.id;
                g.mealIds[{c + k, volumeRow + 1}] = meal.id;
                g.cells[volumeRow][c + k].header = true;
                g.cells[volumeRow + 1][c + k].header = true;
            }
            const auto dayEnergy = energies.days.find(day.first);
            const auto mealEnergy = energies.meals.find({day.first, meal.id});
            const double share = MealEnergyShare(mealEnergy != energies.meals.end(),
                                                 mealEnergy != energies.meals.end() ? mealEnergy->second : 0,
                                                 dayEnergy != energies.days.end() ? dayEnergy->second : 0, dailyShare);
            const auto& norm = norms[meal.id];
            const MealCheckRows check = EvaluateMealCheckRows(norm.first, static_cast<double>(sum), norm.second, share);
            g.cells[volumeRow][c].text = check.volumeCaption;
            g.cells[volumeRow][c + 1].text = check.volumeValue;
            g.cells[volumeRow][c + 1].centred = true;
            g.cells[volumeRow][c + 1].red = check.volumeRed;
            g.cells[volumeRow + 1][c].text = check.shareCaption;
            g.cells[volumeRow + 1][c + 1].text = check.shareValue;
            g.cells[volumeRow + 1][c + 1].centred = true;
            g.cells[volumeRow + 1][c + 1].red = check.shareRed;
            if (check.volumeRed || check.shareRed) {
                for (int k = 0; k < 2; ++k) {
                    g.cells[0][c + k].red = true;
                    g.cells[R][c + k].red = true;
                }
            }
        }
        c += 3;
    }
    return g;
}

PlanMenuCellIds ResolveGridCell(const PlanMenuGrid& grid, int row, int column)
{
    PlanMenuCellIds ids;
    auto key = grid.dishKeys.find({column, row});
    if (key != grid.dishKeys.end()) {
        const QStringList parts = key->second.split(QLatin1Char('*'));
        if (parts.size() == 4) {
            ids.cardId = parts[0].toLongLong();
            ids.mealId = parts[1].toLongLong();
            ids.dayId = parts[2].toLongLong();
            ids.lineId = parts[3].toLongLong();
        }
    }
    if (column >= 0 && column < static_cast<int>(grid.dayIds.size()) && grid.dayIds[column] != 0)
        ids.dayId = grid.dayIds[column];
    auto meal = grid.mealIds.find({column, row});
    if (meal != grid.mealIds.end()) {
        ids.mealId = meal->second;
        return ids;
    }
    if (row >= 1 && ids.mealId == 0) {
        for (int r = row - 1; r >= 1; --r) {
            auto above = grid.mealIds.find({column, r});
            if (above != grid.mealIds.end()) {
                ids.mealId = above->second;
                break;
            }
        }
    }
    return ids;
}

QString IngredientToolTip(long long cardId, long long eaterTypeId, int* lines)
{
    QString sql;
    db::SqlParams values;
    if (eaterTypeId != 0) {
        sql = QStringLiteral("SELECT  p.pname, round(netto*output1/100,2) as net FROM recipes AS r, products AS p, output as o Where  "
                             "r.id_product = p.id and o.id_card_recipe = r.id_card_recipes and r.id_card_recipes = ?  and o.id_type_eating=? "
                             "And iscard=0 and isvariant=0 and iscomment=0  union all select c.cname & \" №\" & number & "
                             "iif(numrec is null,\"\", \" (\" & numrec & \")\") ,  round(netto*output1/100,2) as net from "
                             "recipes AS r, card_recipes AS c, output as o  Where  r.id_product = c.id and o.id_card_recipe = "
                             "r.id_card_recipes and r.id_card_recipes = ? and o.id_type_eating=? And iscard=-1 and isvariant=0 and "
                             "iscomment=0");
        values = {cardId, eaterTypeId, cardId, eaterTypeId};
    } else {
        sql = QStringLiteral("SELECT  p.pname, netto as net FROM recipes AS r, products AS p Where  r.id_product = p.id and  "
                             "r.id_card_recipes = ?   And iscard=0 and isvariant=0 and iscomment=0  union all select c.cname & \" №\" & "
                             "number & iif(numrec is null,\"\", \" (\" & numrec & \")\") ,  netto as net from recipes AS r, "
                             "card_recipes AS c  Where  r.id_product = c.id  and r.id_card_recipes = ?  And iscard=-1 and isvariant=0 and "
                             "iscomment=0");
        values = {cardId, cardId};
    }
    QString text = QStringLiteral("Ингредиенты:");
    int count = 1;
    if (db::Database* d = currentDatabase()) {
        try {
            auto rs = d->openRecordset(sql, db::RecordsetType::Snapshot, values);
            for (; !rs->eof(); rs->moveNext()) {
                const QString line = db::JetValue::toText(rs->value(0)) + QStringLiteral(" - ")
                    + db::JetValue::numberToText(rs->value(1).toDouble()) + QStringLiteral(" г");
                text += QStringLiteral("\r\n") + line;
                const int n = static_cast<int>(line.size());
                count += n > 27 ? static_cast<int>(db::JetValue::roundHalfEven(n / 27.0)) + 1 : 1;
            }
        } catch (const db::DbError&) {
        }
    }
    if (lines)
        *lines = count;
    return text;
}
