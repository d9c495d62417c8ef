/*
 * Sets the need of each product in a menu-requirement against what the store can issue.
 * RefreshMenuReqBalances works on the database and stores fresh balances in menutr_point1, while
 * ProductDifferences and MenuReqShortages compute from the balances their lines already carry, so
 * lines read before a refresh still give the old result. The rows of ProductDifferences are the
 * input of FilterProductList, which picks and colours them without changing the figures.
 */
#include "logic/planning/MenuReqProductList.h"

#include "data/common/DbAccess.h"
#include "data/common/Transactions.h"
#include "platform/db/Database.h"
#include "platform/db/JetValue.h"
#include "logic/stock/BatchBalance.h"
#include "logic/stock/ProductNeed.h"

#include <QHash>

#include <algorithm>
#include <map>
#include <tuple>

std::vector<MenuReqListRow> ProductDifferences(const std::vector<MenuReqLine>& lines, int ruleZeroDigits)
{
    struct Group {
        QVariant rule;
        double need = 0;
        double ost = 0;
    };
    // The balance is part of the key, so a product whose lines carry two balances gives two rows,
    // each with its own share of the need. The map's order is also the order of the list.
    std::map<std::tuple<QString, long long, double>, Group> groups;
    for (const MenuReqLine& l : lines) {
        Group& g = groups[{l.productName, l.productId, l.ost}];
        g.rule = l.rule;
        g.ost = l.ost;
        // A line without a quantity still opens its group, so its product is listed with a need of
        // 0.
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
        // Without a rule the difference stays unset, and FilterProductList then shows the product
        // under All alone.
        if (!g.rule.isNull() && !g.rule.toString().isEmpty()) {
            const int rule = g.rule.toInt();
            // Rule 3 gives 2 decimals and rule 1 gives none; a negative rule is held at 0.
            const int digits = rule == 0 ? ruleZeroDigits : std::max(0, rule - 1);
            // The difference is rounded again after the need, because the filter tests it for
            // exactly 0: a balance of 0.3 less a need of 0.1 + 0.2 must not leave a binary
            // remainder.
            row.raz = db::JetValue::roundHalfEven(g.ost - needs::DayNeed(g.need, digits), digits);
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

std::vector<MenuReqListRow> FilterProductList(const std::vector<MenuReqListRow>& rows, int filter, bool storeAccounting)
{
    std::vector<MenuReqListRow> shown;
    // Taken by copy, since the colour is set afresh for each filter.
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
            // Under this filter the exact match is coloured whatever storeAccounting says. Any
            // filter value other than All and Short ends up in these last two branches.
            row.colour = kMenuReqExactColour;
            shown.push_back(row);
        }
    }
    return shown;
}

void RefreshMenuReqBalances(db::Database& database, long long workId, const QDate& date, long long storeId,
                            long long leftOutExpenseId)
{
    // What an issue at the date could take: the batches in date there, less the approved issues of
    // every date (the issue's own rule, so that the window's shortages are the issue's).
    IssueScope scope;
    scope.date = date;
    scope.storeId = storeId;
    if (leftOutExpenseId > 0)
        scope.leftOutExpenseIds << leftOutExpenseId;
    QHash<long long, double> productFactor;
    // The left joins keep products without a unit; their factor reads as 0 and becomes 1, which
    // leaves the balance in grams.
    auto products = database.openRecordset(
        QStringLiteral("select distinct m.id_product, e.koef from (menutr_point1 as m left join products as p on p.id=m.id_product) "
                       "left join ed_izmer as e on e.id=p.id_ed_izmer where m.idm1=?"),
        db::RecordsetType::Snapshot, {workId});
    for (; !products->eof(); products->moveNext()) {
        const double k = products->value(1).toDouble();
        productFactor.insert(products->value(0).toLongLong(), k > 0 ? k : 1);
        scope.productIds << products->value(0).toLongLong();
    }
    QHash<long long, double> grams;
    // Batches may be kept in different units, so they are added up in grams: 2 at factor 1000 and
    // 500 at factor 1 make 2500, written below as 2.5 for a unit of 1000.
    if (!scope.productIds.isEmpty())
        for (const IssuableBatch& b : BatchBalance::issuable(database, scope))
            grams[b.stock.productId] += b.available * b.factor;
    RunInTransaction(database, [&] {
        // Runs over the products and not over the batches found, so a product without an issuable
        // batch gets 0 instead of keeping its old balance.
        for (auto it = productFactor.cbegin(); it != productFactor.cend(); ++it) {
            database.execute(QStringLiteral("update menutr_point1 set ost=? where idm1=? and id_product=?"),
                             {grams.value(it.key(), 0) / it.value(), workId, it.key()});
        }
    });
}

std::vector<ProductShortage> MenuReqShortages(const std::vector<MenuReqLine>& lines, const QHash<long long, QString>& units)
{
    struct Group {
        QString name;
        double balance = 0;
    };
    std::map<long long, Group> groups;
    std::vector<needs::NeedLine> needLines;
    QHash<long long, int> digits;
    for (const MenuReqLine& l : lines) {
        Group& g = groups[l.productId];
        g.name = l.productName;
        g.name.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
        g.balance = l.ost;
        digits.insert(l.productId, ProductQuantityDigits(l.rule));
        if (l.hasKolv)
            needLines.push_back({l.productId, l.typeEatingId, l.kolv});
    }
    // The need as the issue takes it: the lines added up and rounded once.
    const std::map<long long, needs::ProductNeed> day = needs::DayNeeds(needLines, digits, ReadRoundingDigits());
    std::vector<ProductShortage> rows;
    for (const auto& [productId, g] : groups) {
        const auto found = day.find(productId);
        const double need = found == day.end() ? 0.0 : found->second.total;
        // A negative balance counts as 0, so a need of 10 against -2 is short by 10. Rounding to 5
        // decimals keeps a binary remainder from passing as a shortage.
        if (db::JetValue::roundHalfEven(need - std::max(0.0, g.balance), 5) > 0)
            rows.push_back({productId, g.name, units.value(productId), need, std::max(0.0, g.balance)});
    }
    // The rows arrive in order of product id, and the stable sort keeps that order among equal
    // names.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const ProductShortage& a, const ProductShortage& b) { return a.product.localeAwareCompare(b.product) < 0; });
    return rows;
}
