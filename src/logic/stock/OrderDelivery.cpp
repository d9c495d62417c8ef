#include "logic/stock/OrderDelivery.h"

#include "data/common/SqlLiterals.h"
#include "data/schema/CatalogueRow.h"
#include "data/schema/SchemaEngine.h"
#include "platform/db/Database.h"
#include "platform/db/JetValue.h"
#include "platform/db/Recordset.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <map>
#include <tuple>

namespace {

const CatalogueRow::Field kLinkFields[] = {
    {"IDOR", daocode::Long, 4, daoattr::Counter},
    {"id_orders", daocode::Long, 4, daoattr::Fixed},
    {"id_receipt", daocode::Long, 4, daoattr::Fixed},
};
const CatalogueRow kLinkTable{"ORDER_RECEIPT", kLinkFields, "PrimaryKey", "+IDOR"};

bool hasLinks(db::Database& database)
{
    return database.hasTable(QString::fromLatin1(kLinkTable.tableName));
}

double thousandths(double value)
{
    return db::JetValue::roundHalfEven(value, 3);
}

long long whole(const QVariant& value)
{
    return static_cast<long long>(db::JetValue::toNumber(value).value_or(0));
}

}  // namespace

double OrderLineDue::due() const
{
    return std::max(0.0, thousandths(ordered - received));
}

double OrderLineDue::rest() const
{
    return std::max(0.0, thousandths(ordered - taken));
}

std::vector<OrderLineDue> OrderDues(db::Database& database, long long orderId)
{
    using Key = std::tuple<long long, long long, long long>;
    std::map<Key, OrderLineDue> lines;
    auto ordered = database.openRecordset(
        QStringLiteral("select o.id_product, o.id_ed_izmer, o.IDSS, p.pname, e.ename, o.quantity from (order_point as o left join "
                       "products as p on p.id=o.id_product) left join ed_izmer as e on e.id=o.id_ed_izmer where o.id_orders=%1 "
                       "order by o.id")
            .arg(SqlInteger(orderId)),
        db::RecordsetType::Snapshot);
    for (; !ordered->eof(); ordered->moveNext()) {
        OrderLineDue& line = lines[{whole(ordered->value(0)), whole(ordered->value(1)), whole(ordered->value(2))}];
        std::tie(line.productId, line.unitId, line.storeId) =
            std::tuple{whole(ordered->value(0)), whole(ordered->value(1)), whole(ordered->value(2))};
        line.product = db::JetValue::toText(ordered->value(3)).simplified();
        line.unit = db::JetValue::toText(ordered->value(4));
        line.ordered = thousandths(line.ordered + db::JetValue::toNumber(ordered->value(5)).value_or(0));
    }
    ordered.reset();
    if (hasLinks(database)) {
        auto received = database.openRecordset(
            QStringLiteral("select s.id_product, s.id_ed_izmer, s.IDSS, r.status, s.quantity from (storage as s inner join receipt as r "
                           "on r.id=s.id_receipt) inner join ORDER_RECEIPT as l on l.id_receipt=r.id where l.id_orders=%1")
                .arg(SqlInteger(orderId)),
            db::RecordsetType::Snapshot);
        for (; !received->eof(); received->moveNext()) {
            const auto line = lines.find({whole(received->value(0)), whole(received->value(1)), whole(received->value(2))});
            if (line == lines.end())
                continue;
            const double quantity = db::JetValue::toNumber(received->value(4)).value_or(0);
            line->second.taken = thousandths(line->second.taken + quantity);
            if (db::JetValue::toNumber(received->value(3)).value_or(0) != 0)
                line->second.received = thousandths(line->second.received + quantity);
        }
    }
    std::vector<OrderLineDue> result;
    for (auto& [key, line] : lines)
        result.push_back(std::move(line));
    std::stable_sort(result.begin(), result.end(),
                     [](const OrderLineDue& a, const OrderLineDue& b) { return a.product.localeAwareCompare(b.product) < 0; });
    return result;
}

namespace {

bool anyApprovedReceipt(db::Database& database, long long orderId)
{
    if (!hasLinks(database))
        return false;
    auto approved = database.openRecordset(
        QStringLiteral("select count(*) from ORDER_RECEIPT as l inner join receipt as r on r.id=l.id_receipt where l.id_orders=%1 "
                       "and r.status=-1")
            .arg(SqlInteger(orderId)),
        db::RecordsetType::Snapshot);
    return db::JetValue::toNumber(approved->value(0)).value_or(0) > 0;
}

}  // namespace

bool OrderDelivered(db::Database& database, long long orderId)
{
    const std::vector<OrderLineDue> dues = OrderDues(database, orderId);
    if (dues.empty())
        return anyApprovedReceipt(database, orderId);
    return std::all_of(dues.begin(), dues.end(), [](const OrderLineDue& d) { return d.due() == 0; });
}

QString OrderDueText(const std::vector<OrderLineDue>& dues)
{
    QStringList parts;
    for (const OrderLineDue& d : dues) {
        if (d.due() <= 0)
            continue;
        // To the thousandth without the zeros at its end, with a decimal comma: "5", "0,5".
        QString quantity = QString::number(d.due(), 'f', 3);
        while (quantity.endsWith(QLatin1Char('0')))
            quantity.chop(1);
        if (quantity.endsWith(QLatin1Char('.')))
            quantity.chop(1);
        parts << QStringLiteral("%1 %2 %3").arg(d.product, quantity.replace(QLatin1Char('.'), QLatin1Char(',')), d.unit).trimmed();
    }
    return parts.join(QStringLiteral(", "));
}

void PrepareOrderLinks(db::Database& database)
{
    if (hasLinks(database))
        return;
    SchemaDescriptor d;
    kLinkTable.describeInto(d);
    CreateTableFromDescriptor(database, d);
    CreateIndexesFromDescriptor(database, d);
}

void LinkReceiptToOrder(db::Database& database, long long orderId, long long receiptId)
{
    database.execute(QStringLiteral("insert into ORDER_RECEIPT (id_orders, id_receipt) values (%1, %2)")
                         .arg(SqlInteger(orderId), SqlInteger(receiptId)));
}

void UpdateOrderDelivery(db::Database& database, long long receiptId)
{
    if (receiptId < 1 || !hasLinks(database))
        return;
    QList<long long> orders;
    auto rs = database.openRecordset(QStringLiteral("select distinct id_orders from ORDER_RECEIPT where id_receipt=%1").arg(SqlInteger(receiptId)),
                                     db::RecordsetType::Snapshot);
    for (; !rs->eof(); rs->moveNext())
        orders << static_cast<long long>(db::JetValue::toNumber(rs->value(0)).value_or(0));
    rs.reset();
    for (long long order : orders) {
        const bool delivered = OrderDelivered(database, order);
        database.execute(QStringLiteral("update orders set status1=%1 where id=%2").arg(delivered ? -1 : 0).arg(SqlInteger(order)));
    }
    database.execute(QStringLiteral("delete * from ORDER_RECEIPT where id_receipt=%1 and not id_receipt in (select id from receipt)")
                         .arg(SqlInteger(receiptId)));
}
