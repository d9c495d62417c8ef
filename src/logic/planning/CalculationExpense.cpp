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
#include "logic/stock/DocumentTotal.h"

#include <QLocale>
#include <cmath>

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
    const QString d = date.toString(QStringLiteral("MM/dd/yyyy"));
    try {
        database->beginTrans();
        auto document = database->openRecordset(QStringLiteral("select * from expence_docum"));
        document->addNew();
        result.documentId = document->value(QStringLiteral("id")).toLongLong();
        document->setValue(QStringLiteral("ddate"), date);
        document->setValue(QStringLiteral("status"), 0);
        document->update();
        CloseRecordset(document);

        replaceQuery(*database, QStringLiteral("prihodRash"),
                     QStringLiteral("SELECT storage.id_product, storage.id, storage.quantity FROM storage LEFT JOIN receipt ON "
                                    "storage.id_receipt=receipt.id WHERE (((IIf([storage].[status]=-1,[storage].[status],"
                                    "[receipt].[status]))=-1)) and iif(storage.status=-1,iif(not rddate is null,rddate,#01/01/1990#),"
                                    "rdate)<=#") +
                         d + QStringLiteral("#;"));
        replaceQuery(*database, QStringLiteral("rashodRash"),
                     QStringLiteral("SELECT expense.id_storage, sum(quantity) AS r FROM expense LEFT JOIN expence_docum ON "
                                    "expense.id_expence_docum=expence_docum.id Where expence_docum.Status = -1 and ddate<=#") +
                         d + QStringLiteral("# GROUP BY expense.id_storage;"));
        replaceQuery(*database, QStringLiteral("spisanoRash"),
                     QStringLiteral("SELECT spisanie_point.id_storage, sum(quantity) AS s FROM spisanie_point LEFT JOIN spisanie ON "
                                    "spisanie.id=spisanie_point.id_spisanie Where spisanie.Status = -1 and wdate<=#") +
                         d + QStringLiteral("# GROUP BY spisanie_point.id_storage;"));
        replaceQuery(*database, QStringLiteral("ostatokStorRash"),
                     QStringLiteral("SELECT [prihodRash].id, quantity-iif(r>0,r,0)-iif(s>0,s,0) AS ostatok FROM (prihodRash LEFT JOIN "
                                    "rashodRash ON [prihodRash].id=rashodRash.id_storage) LEFT JOIN spisanoRash ON "
                                    "spisanoRash.id_storage=[prihodRash].id;"));

        // The balances are read once; each eater type takes from what the types before it left.
        std::vector<StockBatch> batches;
        ForEachAnalysisRow(QStringLiteral("SELECT s.id, s.id_product, o.ostatok, e.koef FROM (ostatokStorRash AS o INNER JOIN storage AS "
                                          "s ON o.id = s.id) LEFT JOIN ed_izmer AS e ON s.id_ed_izmer = e.id ORDER BY s.id_product, "
                                          "s.date_realization, s.id;"),
                           [&](db::Recordset& rs) {
                               batches.push_back({static_cast<long long>(ValueOrZero(rs.value(0))),
                                                  static_cast<long long>(ValueOrZero(rs.value(1))), ValueOrZero(rs.value(2)),
                                                  ValueOrZero(rs.value(3))});
                           });

        std::vector<long long> eaterTypes;
        ForEachAnalysisRow(QStringLiteral("select * from type_eating where status=-1 and id_type_menu=%1;").arg(typeMenuId),
                           [&](db::Recordset& rs) { eaterTypes.push_back(static_cast<long long>(ValueOrZero(rs.value(QStringLiteral("id"))))); });
        auto lines = database->openRecordset(QStringLiteral("select * from expense"));
        for (long long eaterType : eaterTypes) {
            nutritionState().accumulatedSql.clear();
            BuildDayMenuProductsQuery(dayMenuId, eaterType);
            // The need rows of this eater type, as the issue reads them.
            replaceQuery(*database, QStringLiteral("ccRash"), nutritionState().accumulatedSql);
            std::map<long long, double> need;
            ForEachAnalysisRow(QStringLiteral("select id, sum(kol1) as g from ccRash group by id"), [&](db::Recordset& rs) {
                need[static_cast<long long>(ValueOrZero(rs.value(0)))] += ValueOrZero(rs.value(1));
            });
            const BatchWalk walk = WalkBatches(need, batches);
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
