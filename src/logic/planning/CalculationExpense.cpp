/*
 * Turns a day menu into a new expense document: it gathers the product rows of each fed eater
 * type, has them rounded together in product units, converts them back to grams and issues them
 * from the stock. All of it runs in one transaction, so a failure at any step leaves no document,
 * and the exception is handed back in the result instead of being thrown. The query builder passes
 * its statement through the shared `accumulatedSql`, which is therefore emptied before each use
 * and again at the end.
 */
#include "logic/planning/CalculationExpense.h"

#include "data/common/AppState.h"
#include "data/common/DbAccess.h"
#include "data/common/Transactions.h"
#include "logic/planning/AnalysisRows.h"
#include "logic/stock/ProductNeed.h"
#include "logic/stock/menureq/ExpenseIssue.h"
#include "nutrition/CardExpansion.h"
#include "nutrition/NutritionState.h"
#include "nutrition/SqlNumber.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "platform/db/StoredValue.h"

#include <map>

namespace {

// An existing query of that name is deleted first, because the same name is stored again for each
// eater type. After a run the query holds the rows of the last one.
void replaceQuery(db::Database& database, const QString& name, const QString& sql)
{
    if (database.queryDefNames().contains(name))
        database.deleteQueryDef(name);
    database.createQueryDef(name, sql);
}

}  // namespace

CalculationExpenseResult IssueCalculationExpense(long long dayMenuId, long long typeMenuId, const QDate& date)
{
    CalculationExpenseResult result;
    db::Database* database = currentDatabase();
    if (!database)
        return result;
    try {
        RunInTransaction(*database, [&] {
            menureq::ExpenseIssue issue;
            // The header is written first because the issue needs the id of the document its lines
            // go into.
            issue.expenseId = menureq::CreateExpenseHeader(*database, date);
            issue.date = date;
            // The fed eater types of the menu type, served in the order they are read.
            ForEachAnalysisRow(QStringLiteral("select * from type_eating where status=-1 and id_type_menu=?;"), {typeMenuId},
                               [&](db::Recordset& rs) {
                                   issue.eaterTypes.push_back(static_cast<long long>(db::stored::number(rs.value(QStringLiteral("id")))));
                               });
            // The rows of every eater type in the product's unit: the day's need of each product is reckoned
            // from them as the need list reckons it, and issued in grams.
            std::vector<needs::NeedLine> lines;
            // Filled while the rows are read and used again after rounding, so the way back to
            // grams uses the same factor as the way into units.
            std::map<long long, double> factors;
            for (long long eaterType : issue.eaterTypes) {
                // Emptied first so that nothing of the previous eater type's statement can get
                // into this one.
                nutritionState().accumulatedSql.clear();
                BuildDayMenuProductsQuery(dayMenuId, eaterType);
                replaceQuery(*database, QStringLiteral("ccRash"), nutritionState().accumulatedSql);
                ForEachAnalysisRow(QStringLiteral("select c.id, c.kol1, p.rule_okr, e.koef from (ccRash as c left join products as p on "
                                                  "p.id=c.id) left join ed_izmer as e on e.id=p.id_ed_izmer"),
                                   [&](db::Recordset& rs) {
                                       const long long product = static_cast<long long>(db::stored::number(rs.value(0)));
                                       // A `koef` that is not positive counts as 1: the quantity
                                       // then stays in grams, and the division below cannot be by
                                       // zero.
                                       const double factor = db::stored::number(rs.value(3)) > 0 ? db::stored::number(rs.value(3)) : 1.0;
                                       factors[product] = factor;
                                       issue.digits.insert(product, ProductQuantityDigits(rs.value(2)));
                                       // With `kol1` 2500 and a factor of 1000 the line carries
                                       // 2.5 units.
                                       lines.push_back({product, eaterType, db::stored::number(rs.value(1)) / factor});
                                   });
            }
            // Runs once the lines of all eater types are collected, as the need of a product is
            // reckoned over them together. A share of 2.5 units with the factor 1000 goes to the
            // issue as 2500 grams.
            for (const auto& [product, need] : needs::DayNeeds(lines, issue.digits, ReadRoundingDigits()))
                for (const auto& [eaterType, quantity] : need.perEaterType)
                    issue.needs.push_back({product, eaterType, quantity * factors[product]});
            const menureq::ExpenseIssued issued = menureq::IssueIntoExpense(*database, issue);
            result.documentId = issue.expenseId;
            result.shortages = issued.shortages;
        });
    } catch (const std::exception&) {
        // Drops a document id that may already have been set, since the document does not survive
        // the rolled back transaction.
        result = CalculationExpenseResult{};
        result.failure = std::current_exception();
    }
    nutritionState().accumulatedSql.clear();
    return result;
}

// The shortages are taken over as they are; when everything could be issued the report has a title
// and no rows.
ShortageReport CalculationShortageReport(const CalculationExpenseResult& result, const QDate& date)
{
    ShortageReport report;
    report.title = QStringLiteral("На складе не хватает продуктов для расхода по расчету продуктов на %1. Расход выдает только то, "
                                  "что есть на складе:")
                       .arg(date.toString(QStringLiteral("dd.MM.yyyy")));
    report.rows = result.shortages;
    return report;
}

// Empty until something is assigned through the returned reference. Callers must test it first, as
// calling an empty std::function throws.
std::function<void(long long documentId)>& calculationExpenseViewer()
{
    static std::function<void(long long)> viewer;
    return viewer;
}
