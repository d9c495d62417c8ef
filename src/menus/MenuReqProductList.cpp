#include "menus/MenuReqProductList.h"

#include "data/common/SqlLiterals.h"
#include "data/common/Transactions.h"
#include "platform/db/Database.h"
#include "platform/db/JetValue.h"
#include "store/BatchBalance.h"

#include <QHash>

#include <map>
#include <tuple>

std::vector<MenuReqListRow> ProductDifferences(const std::vector<MenuReqLine>& lines, int ruleZeroDigits)
{
    struct Group {
        QVariant rule;
        double need = 0;
        double ost = 0;
    };
    std::map<std::tuple<QString, long long, double>, Group> groups;
    for (const MenuReqLine& l : lines) {
        Group& g = groups[{l.productName, l.productId, l.ost}];
        g.rule = l.rule;
        g.ost = l.ost;
        if (l.hasKolv)
            g.need += l.kolv;
    }
    std::vector<MenuReqListRow> rows;
    rows.reserve(groups.size());
    for (const auto& [key, g] : groups) {
        MenuReqListRow row;
        row.productId = std::get<1>(key);
        row.name = std::get<0>(key);
        row.name.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
        if (!g.rule.isNull() && !g.rule.toString().isEmpty()) {
            const int rule = g.rule.toInt();
            const int digits = rule == 0 ? ruleZeroDigits : std::max(0, rule - 1);
            row.raz = db::JetValue::roundHalfEven(g.ost - g.need, digits);
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

std::vector<MenuReqListRow> FilterProductList(const std::vector<MenuReqListRow>& rows, int filter, bool storeAccounting)
{
    std::vector<MenuReqListRow> shown;
    for (MenuReqListRow row : rows) {
        const bool known = row.raz.has_value();
        const double raz = row.raz.value_or(0);
        row.colour = QColor();
        if (filter == static_cast<int>(MenuReqShortageFilter::All)) {
            if (known && raz < 0 && storeAccounting)
                row.colour = kMenuReqShortColour;
            else if (known && raz == 0 && storeAccounting)
                row.colour = kMenuReqExactColour;
            shown.push_back(row);
        } else if (filter == static_cast<int>(MenuReqShortageFilter::Short)) {
            if (known && raz < 0) {
                if (storeAccounting)
                    row.colour = kMenuReqShortColour;
                shown.push_back(row);
            }
        } else if (known && raz > 0) {
            shown.push_back(row);
        } else if (known && raz == 0) {
            row.colour = kMenuReqExactColour;
            shown.push_back(row);
        }
    }
    return shown;
}

void RefreshMenuReqBalances(db::Database& database, long long workId, const QDate& date, long long storeId,
                            long long leftOutExpenseId)
{
    BalanceScope scope;
    scope.date = date;
    scope.leftOutExpenseId = leftOutExpenseId > 0 ? leftOutExpenseId : 0;
    // Grams in a unit of every batch of the copy's products, and of every product.
    QHash<long long, double> batchGrams, productFactor;
    QHash<long long, long long> batchProduct;
    auto batches = database.openRecordset(
        QStringLiteral("select s.id, s.id_product, e.koef from storage as s left join ed_izmer as e on e.id=s.id_ed_izmer where "
                       "s.id_product in (select distinct id_product from menutr_point1 where idm1=%1)")
            .arg(workId),
        db::RecordsetType::Snapshot);
    for (; !batches->eof(); batches->moveNext()) {
        const double k = batches->value(2).toDouble();
        batchGrams.insert(batches->value(0).toLongLong(), k > 0 ? k : 1);
        batchProduct.insert(batches->value(0).toLongLong(), batches->value(1).toLongLong());
        scope.batchIds << batches->value(0).toLongLong();
    }
    auto products = database.openRecordset(
        QStringLiteral("select distinct m.id_product, e.koef from (menutr_point1 as m left join products as p on p.id=m.id_product) "
                       "left join ed_izmer as e on e.id=p.id_ed_izmer where m.idm1=%1")
            .arg(workId),
        db::RecordsetType::Snapshot);
    for (; !products->eof(); products->moveNext()) {
        const double k = products->value(1).toDouble();
        productFactor.insert(products->value(0).toLongLong(), k > 0 ? k : 1);
    }
    QHash<long long, double> grams;
    if (!scope.batchIds.isEmpty()) {
        for (const BatchStock& b : BatchBalance::compute(database, scope)) {
            if (storeId != 0 && b.storeId != storeId)
                continue;
            grams[batchProduct.value(b.batchId)] += b.remainder() * batchGrams.value(b.batchId, 1);
        }
    }
    RunInTransaction(database, [&] {
        for (auto it = productFactor.cbegin(); it != productFactor.cend(); ++it) {
            database.execute(QStringLiteral("update menutr_point1 set ost=%1 where idm1=%2 and id_product=%3")
                                 .arg(SqlDouble(grams.value(it.key(), 0) / it.value()))
                                 .arg(workId)
                                 .arg(it.key()));
        }
    });
}
