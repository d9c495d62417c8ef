#include "logic/planning/CalculationExpense.h"

#include "data/common/AppState.h"
#include "data/common/DbAccess.h"
#include "logic/planning/AnalysisRows.h"
#include "nutrition/CardExpansion.h"
#include "nutrition/NutritionState.h"
#include "nutrition/SqlNumber.h"
#include "platform/db/Database.h"
#include "platform/db/JetValue.h"
#include "platform/db/Recordset.h"
#include "logic/stock/BatchBalance.h"
#include "logic/stock/DocumentTotal.h"

#include <QLocale>
#include <algorithm>
#include <cmath>
#include <tuple>

namespace {

double thousandths(double value)
{
    return db::JetValue::roundHalfEven(value, 3);
}

void replaceQuery(db::Database& database, const QString& name, const QString& sql)
{
    if (database.queryDefNames().contains(name))
        database.deleteQueryDef(name);
    database.createQueryDef(name, sql);
}

}  // namespace

BatchWalk WalkBatches(const std::map<long long, double>& needGrams, std::vector<StockBatch>& batches)
{
    BatchWalk walk;
    for (const auto& [product, grams] : needGrams) {
        double left = grams;
        for (StockBatch& batch : batches) {
            if (batch.productId != product || left <= 0)
                continue;
            const double factor = batch.unitFactor > 0 ? batch.unitFactor : 1;
            const double balance = thousandths(batch.balance);
            if (balance <= 0)
                continue;
            const double wanted = thousandths(left / factor);
            const double take = std::min(wanted, balance);
            if (take <= 0)
                continue;
            walk.lines.push_back({batch.batchId, take});
            batch.balance = thousandths(batch.balance - take);
            left = take >= wanted ? 0 : left - take * factor;
        }
        // Less than half a thousandth of a unit is no shortage.
        if (left > 1e-6)
            walk.unmetGrams[product] += left;
    }
    return walk;
}

CalculationExpenseResult IssueCalculationExpense(long long dayMenuId, long long typeMenuId, const QDate& date)
{
    CalculationExpenseResult result;
    db::Database* database = currentDatabase();
    if (!database)
        return result;
    try {
        database->beginTrans();
        auto document = database->openRecordset(QStringLiteral("select * from expence_docum"));
        document->addNew();
        result.documentId = document->value(QStringLiteral("id")).toLongLong();
        document->setValue(QStringLiteral("ddate"), date);
        document->setValue(QStringLiteral("status"), 0);
        document->update();
        CloseRecordset(document);

        // The need of every fed eater type, in the order the types are served.
        std::vector<long long> eaterTypes;
        ForEachAnalysisRow(QStringLiteral("select * from type_eating where status=-1 and id_type_menu=%1;").arg(typeMenuId),
                           [&](db::Recordset& rs) { eaterTypes.push_back(static_cast<long long>(ValueOrZero(rs.value(QStringLiteral("id"))))); });
        std::vector<std::map<long long, double>> needs;
        QList<long long> products;
        for (long long eaterType : eaterTypes) {
            nutritionState().accumulatedSql.clear();
            BuildDayMenuProductsQuery(dayMenuId, eaterType);
            replaceQuery(*database, QStringLiteral("ccRash"), nutritionState().accumulatedSql);
            // Each row's need in the product's unit, rounded to the product's decimals as the need list
            // rounds it (a piece product's part is a whole piece), back in grams.
            std::map<long long, double> need;
            ForEachAnalysisRow(QStringLiteral("select c.id, c.kol1, p.rule_okr, e.koef from (ccRash as c left join products as p on "
                                              "p.id=c.id) left join ed_izmer as e on e.id=p.id_ed_izmer"),
                               [&](db::Recordset& rs) {
                                   const double factor = ValueOrZero(rs.value(3)) > 0 ? ValueOrZero(rs.value(3)) : 1.0;
                                   need[static_cast<long long>(ValueOrZero(rs.value(0)))] +=
                                       RoundQuantity(ValueOrZero(rs.value(1)) / factor, ProductQuantityDigits(rs.value(2))) * factor;
                               });
            for (const auto& entry : need)
                if (!products.contains(entry.first))
                    products << entry.first;
            needs.push_back(std::move(need));
        }

        // The stock is what the batch-balance service lets an issue of that day take (batches past their
        // use-by date left out), read once; each eater type takes from what the types before it left,
        // batch by batch in the order of their use-by dates.
        std::vector<StockBatch> batches;
        if (!products.isEmpty()) {
            IssueScope scope;
            scope.date = date;
            scope.productIds = products;
            std::vector<IssuableBatch> issuable = BatchBalance::issuable(*database, scope);
            std::sort(issuable.begin(), issuable.end(), [](const IssuableBatch& a, const IssuableBatch& b) {
                const auto key = [](const IssuableBatch& x) {
                    return std::tuple(x.stock.productId, x.useBy.isValid(), x.useBy.toJulianDay(), x.stock.batchId);
                };
                return key(a) < key(b);
            });
            for (const IssuableBatch& b : issuable)
                batches.push_back({b.stock.batchId, b.stock.productId, b.available, b.factor});
        }

        auto lines = database->openRecordset(QStringLiteral("select * from expense"));
        for (std::size_t t = 0; t < eaterTypes.size(); ++t) {
            const long long eaterType = eaterTypes[t];
            const BatchWalk walk = WalkBatches(needs[t], batches);
            for (const IssueLine& line : walk.lines) {
                lines->addNew();
                lines->setValue(QStringLiteral("id_storage"), line.batchId);
                lines->setValue(QStringLiteral("quantity"), line.quantity);
                lines->setValue(QStringLiteral("id_expence_docum"), result.documentId);
                lines->setValue(QStringLiteral("id_type_eating"), eaterType);
                lines->update();
            }
            for (const auto& [product, grams] : walk.unmetGrams)
                result.unmetGrams[product] += grams;
        }
        CloseRecordset(lines);
        UpdateDocumentTotal(22, result.documentId);
        database->commitTrans();
    } catch (const std::exception&) {
        try {
            database->rollback();
        } catch (const std::exception&) {
        }
        result = CalculationExpenseResult{};
    }
    nutritionState().accumulatedSql.clear();
    return result;
}

QString UnmetNeedText(const std::map<long long, double>& unmetGrams)
{
    QStringList lines;
    for (const auto& [product, grams] : unmetGrams)
        lines << db::JetValue::toText(DbLookupValue(QStringLiteral("select * from products where id=%1").arg(product), QStringLiteral("pname"))) +
                     QStringLiteral(": ") + QLocale().toString(db::JetValue::roundHalfEven(grams, 0), 'f', 0) + QStringLiteral(" г");
    return lines.join(QLatin1Char('\n'));
}

std::function<void(long long documentId)>& calculationExpenseViewer()
{
    static std::function<void(long long)> viewer;
    return viewer;
}
