/*
 * Finds the products used by the dishes of one menu type, and then the days and dishes that use a
 * chosen product. ProductsByDishRows drives the work: it builds one long SQL text, cuts it into
 * stored queries zap1, zap2 and so on, copies their rows into the table VREMANPROD and lists the
 * distinct products from there. ProductDishRows reads the same table, so it answers for the menu
 * type analysed last and must run after it. The SQL text grows in a string of the shared nutrition
 * state, so two builds must not overlap.
 */
#include "logic/planning/ProductsByDishAnalysis.h"

#include "data/common/AppState.h"
#include "data/common/DbAccess.h"
#include "data/common/FailedAction.h"
#include "nutrition/CardExpansion.h"
#include "nutrition/NestingPath.h"
#include "nutrition/NutritionState.h"
#include "nutrition/SqlNumber.h"
#include "platform/db/Database.h"
#include "platform/db/JetParameters.h"
#include "platform/db/JetValue.h"
#include "platform/db/Recordset.h"
#include "platform/db/StoredValue.h"

#include <functional>

namespace {

// The longest text put into one stored query, in QString characters. Only a single part that is
// longer by itself goes over it.
constexpr int kPieceLength = 7300;

// Returns a reference, so the recursive calls append to one string. BuildPlanDishProductsSql
// resets it by assignment, and ProductsByDishRows clears it after both success and failure.
QString& accumulated()
{
    return nutritionState().accumulatedSql;
}

// The parts of the stored queries "zap…" hold their values in their text: the database layer writes
// them in.
void appendNestedDish(long long card, long long day, long long parent, NestingPath& path)
{
    // Added before the check for deeper nesting, so a card without nested cards still gives its
    // own products. The parent stays the menu dish at every depth: if dish 10 holds card 20 and
    // that holds card 30, both parts carry parent 10, with 20 and 30 as their own cards.
    accumulated() += db::FillJetParameters(QStringLiteral("UNION ALL SELECT distinct p.id, p.pname,?, ?,? FROM products AS p, recipes AS r Where "
                                                          "iscomment<>-1 and iscard=0 and isvariant<>-1 and r.id_product = p.id and "
                                                          "r.id_card_recipes=? group by p.id, p.pname,r.id_card_recipes;"),
                                           {day, card, parent, card});
    if (db::stored::number(DbLookupValue(QStringLiteral("select count(id) as w from recipes where iscard=-1 and iscomment=0 and "
                                                        "isvariant=0 and id_card_recipes=?;"),
                                         QStringLiteral("w"), {card})) <= 0)
        return;
    // The path holds just the cards of the current branch. The card goes in before its nested
    // cards are tested and comes out afterwards, so the same card can still be expanded in a
    // sibling branch.
    path.insert(card);
    ForEachAnalysisRow(QStringLiteral("SELECT id_product FROM recipes Where id_card_recipes = ? And isCard=-1 and iscomment=0 and isvariant=0;"),
                       {card},
                       [&](db::Recordset& rs) {
                           const long long nested = static_cast<long long>(db::stored::number(rs.value(0)));
                           if (MayExpandNested(nested, card, path))
                               appendNestedDish(nested, day, parent, path);
                       });
    path.remove(card);
}

// A null becomes one space, the same filler ProductDishRows puts into a column it leaves blank.
QString cellText(const QVariant& value)
{
    return value.isNull() ? QStringLiteral(" ") : AnalysisCellText(value);
}

}  // namespace

// Returns statements that each end in a semicolon: first the products lying directly in the menu's
// dishes, marked with cidPr 0, then one "UNION ALL SELECT" part for each nested card reached.
// StoreDishProductPieces relies on this form when it cuts the text.
QString BuildPlanDishProductsSql(long long typeMenuId)
{
    accumulated() = db::FillJetParameters(QStringLiteral("SELECT distinct p.id, p.pname, d.id as did, c.id as cid,0 as cidPr FROM products AS p, recipes "
                                   "AS r, plan_menu AS pm,  card_recipes AS c, days AS d Where iscomment <> -1 And iscard = 0 And "
                                   "isVariant <> -1 And r.id_product = p.ID And r.id_card_recipes = pm.id_card_recipes And "
                                   "pm.id_card_recipes = c.ID And pm.id_day = d.ID And d.id_type_menu = ? And r.id_card_recipes = c.ID  "
                                   "ORDER BY pname;"),
                                          {typeMenuId});
    const double nestedRows = db::stored::number(DbLookupValue(
        QStringLiteral("select count(r.id) as w FROM recipes AS r, plan_menu AS pm, type_eating as t, days AS d, type_menu Where "
                       "iscomment<>-1 and iscard=-1 and isvariant<>-1 and r.id_card_recipes = pm.id_card_recipes And pm.id_day = "
                       "d.id And type_menu.id = t.id_type_menu And d.id_type_menu = type_menu.id and t.status=-1 and  "
                       "type_menu.id = ?;"),
        QStringLiteral("w"), {typeMenuId}));
    if (nestedRows > 0) {
        ForEachAnalysisRow(QStringLiteral("select p.id,round((r.netto*output1/100),2) as w,d.dname,t.shname,pm.id_eating,type_menu.tname,"
                                  "d.id, pm.id_card_recipes FROM card_recipes AS p, recipes AS r, plan_menu AS pm, type_eating AS t, "
                                  "card_recipes AS c, days AS d, [output] AS o, type_menu Where iscomment<>-1 and iscard=-1 and "
                                  "isvariant<>-1 and t.status=-1 and r.id_product = p.id And r.id_card_recipes = pm.id_card_recipes "
                                  "And pm.id_card_recipes = c.id And pm.id_day = d.id And o.id_card_recipe = c.id And type_menu.id = "
                                  "t.id_type_menu And d.id_type_menu = type_menu.id and o.id_type_eating=t.id  And type_menu.id = ? And "
                                  "r.id_card_recipes=c.id;"),
                   {typeMenuId},
                   [&](db::Recordset& rs) {
                       // Columns are read by position: 0 is the nested card, 6 the day and 7 the
                       // menu dish. Changing the select list means changing these numbers too.
                       const long long nested = static_cast<long long>(db::stored::number(rs.value(0)));
                       const long long day = static_cast<long long>(db::stored::number(rs.value(6)));
                       const long long parent = static_cast<long long>(db::stored::number(rs.value(7)));
                       // A fresh path for each row, starting with the menu dish itself, so the
                       // nesting check knows the dish as well as the cards below it.
                       NestingPath path{parent};
                       if (MayExpandNested(nested, parent, path))
                           appendNestedDish(nested, day, parent, path);
                   });
    }
    return accumulated();
}

// Cuts the text into zap1, zap2 and so on and returns how many were stored, 0 for an empty text.
// With 10000 characters and the last semicolon of the first 7300 at index 7199, zap1 takes 7200
// characters, 9 are skipped, and the remaining 2791 become zap2.
int StoreDishProductPieces(QString text)
{
    int counter = 0;
    while (!text.isEmpty()) {
        ++counter;
        if (text.size() <= kPieceLength) {
            ReplaceStoredQuery(QStringLiteral("zap%1").arg(counter), text);
            text.clear();
        } else {
            const int cut = text.left(kPieceLength).lastIndexOf(QLatin1Char(';'));
            if (cut < 0) {
                // No part ends within the limit: store what there is rather than loop.
                ReplaceStoredQuery(QStringLiteral("zap%1").arg(counter), text);
                text.clear();
                break;
            }
            ReplaceStoredQuery(QStringLiteral("zap%1").arg(counter), text.left(cut + 1));
            // The 9 characters skipped are "UNION ALL", which joined this part to the one before.
            // A stored query cannot begin with it, so a changed joining word or added space before
            // it needs a new number here.
            text = text.mid(cut + 1 + 9);
        }
    }
    return counter;
}

AnalysisRows ProductsByDishRows(long long typeMenuId)
{
    AnalysisRows rows;
    db::Database* database = currentDatabase();
    if (!database)
        return rows;
    try {
        database->beginTrans();
        const QString text = BuildPlanDishProductsSql(typeMenuId);
        // A failure here does not stop the analysis: the reading loop below runs only to the
        // number of pieces just stored, so a leftover query with a higher number is not read.
        try {
            const QStringList names = database->queryDefNames();
            for (auto it = names.crbegin(); it != names.crend(); ++it)
                if (it->startsWith(QStringLiteral("zap")))
                    database->deleteQueryDef(*it);
        } catch (const std::exception&) {
        }
        const int pieces = StoreDishProductPieces(text);
        accumulated().clear();
        database->execute(QStringLiteral("DELETE VREMANPROD.* From VREMANPROD;"));
        auto target = database->openRecordset(QStringLiteral("select * from VREMANPROD"));
        for (int n = 1; n <= pieces; ++n) {
            ForEachAnalysisRow(QStringLiteral("select * from zap%1").arg(n), [&](db::Recordset& rs) {
                target->addNew();
                // Read by position because the value columns have no names in a piece that starts
                // with a nested part; only the first select names did, cid and cidPr.
                target->setValue(QStringLiteral("pid"), static_cast<long long>(db::stored::number(rs.value(0))));
                target->setValue(QStringLiteral("pname"), rs.value(1));
                target->setValue(QStringLiteral("did"), static_cast<long long>(db::stored::number(rs.value(2))));
                target->setValue(QStringLiteral("cid"), static_cast<long long>(db::stored::number(rs.value(3))));
                target->setValue(QStringLiteral("cidpr"), static_cast<long long>(db::stored::number(rs.value(4))));
                target->update();
            });
        }
        CloseRecordset(target);
        database->commitTrans();
    } catch (const std::exception& e) {
        // A failing rollback is swallowed so that the first error is the one reported below.
        try {
            database->rollback();
        } catch (const std::exception&) {
        }
        accumulated().clear();
        // The list would show what an earlier analysis left: a file that took nothing is told.
        if (FailedAction::tellFileFailure(e))
            return rows;
    }
    // A product used in several dishes or days has several rows in the table but is listed once.
    // Its pid is what ProductDishRows filters by.
    ForEachAnalysisRow(QStringLiteral("select * from (select distinct   pname, pid from VREMANPROD) order by pname"), [&](db::Recordset& rs) {
        AnalysisRow row;
        row.cell(1).text = AnalysisCellText(rs.value(QStringLiteral("pname")));
        row.cell(2).text = AnalysisCellText(rs.value(QStringLiteral("pid")));
        rows.push_back(row);
    });
    return rows;
}

// Gives one row for each table row of the product, ordered by day id and then by the name of the
// card that holds the product directly, which for a nested card is not the menu dish's name.
AnalysisRows ProductDishRows(long long productId, QString* listSql)
{
    AnalysisRows rows;
    const QString sql =
        QStringLiteral("select dname, cname, number & iif(numrec is null,\"\",\"/\" & numrec) as numrec_number,did,cid, cidpr from "
                       "VREMANPROD, card_recipes, days where days.id = VREMANPROD.did and card_recipes.id=VREMANPROD.cid and  "
                       "VREMANPROD.pid=? order by did,cname;");
    // The window keeps the list's statement whole, its value written in.
    if (listSql)
        *listSql = db::FillJetParameters(sql, {productId});
    ForEachAnalysisRow(sql, {productId}, [&](db::Recordset& rs) {
        AnalysisRow row;
        const long long parent = static_cast<long long>(db::stored::number(rs.value(QStringLiteral("cidpr"))));
        const QVariant number = rs.value(QStringLiteral("numrec_number"));
        const QString own = AnalysisCellText(number) + QStringLiteral(" ") + db::JetValue::toText(rs.value(QStringLiteral("cname")));
        row.cell(1).text = cellText(rs.value(QStringLiteral("dname")));
        // A parent above 0 means the product came through a nested card. With cidpr 40 and cid 52,
        // column 2 shows card 40, the menu dish, and column 3 card 52; cards between them are not
        // shown. With cidpr 0 the card itself is the menu dish, so it goes to column 2 and column
        // 3 stays blank.
        if (parent > 0) {
            row.cell(2).text = db::JetValue::toText(DbLookupValue(
                QStringLiteral("select number & iif(numrec is null,\"\",\"/\" & numrec) & \" \" & cname as numrec_number from "
                               "card_recipes where id=?"),
                QStringLiteral("numrec_number"), {parent}));
            row.cell(3).text = own;
        } else {
            row.cell(2).text = number.isNull() ? QStringLiteral(" ") : own;
            row.cell(3).text = QStringLiteral(" ");
        }
        row.cell(4).text = cellText(rs.value(QStringLiteral("did")));
        row.cell(5).text = cellText(rs.value(QStringLiteral("cidpr")));
        row.cell(6).text = cellText(rs.value(QStringLiteral("cid")));
        rows.push_back(row);
    });
    return rows;
}
