#include "logic/stock/OrderDelivery.h"

#include "data/schema/CatalogueRow.h"
#include "data/schema/SchemaEngine.h"
#include "platform/db/Database.h"
#include "platform/db/JetValue.h"
#include "platform/db/Recordset.h"
#include "platform/db/StoredValue.h"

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

using db::stored::whole;

}  // namespace

double OrderLineDue::due() const
{
    return std::max(0.0, thousandths(ordered - received));
}

double OrderLineDue::rest() const
{
    return std::max(0.0, thousandths(ordered - taken));
}

namespace {

using LineKey = std::tuple<long long, long long, long long>;

// The condition that keeps the orders listed (none for every order), one `?` mark an order.
struct OrderFilter {
    QString where;
    db::SqlParams ids;
};

OrderFilter ordersIn(const QString& column, const QList<long long>& orderIds)
{
    OrderFilter filter;
    if (orderIds.isEmpty())
        return filter;
    filter.where = QStringLiteral(" where %1 in %2").arg(column, db::ParameterList(qsizetype(orderIds.size())));
    for (long long id : orderIds)
        filter.ids.push_back(id);
    return filter;
}

// The lines of the orders listed (every order when `orderIds` is empty), each order's lines of one
// product, unit and store added together, with what the receipts made from them brought.
std::map<long long, std::map<LineKey, OrderLineDue>> duesOf(db::Database& database, const QList<long long>& orderIds)
{
    std::map<long long, std::map<LineKey, OrderLineDue>> orders;
    const OrderFilter lines = ordersIn(QStringLiteral("o.id_orders"), orderIds);
    auto ordered = database.openRecordset(
        QStringLiteral("select o.id_orders, o.id_product, o.id_ed_izmer, o.IDSS, p.pname, e.ename, o.quantity from (order_point as o "
                       "left join products as p on p.id=o.id_product) left join ed_izmer as e on e.id=o.id_ed_izmer%1 order by o.id")
            .arg(lines.where),
        db::RecordsetType::Snapshot, lines.ids);
    for (; !ordered->eof(); ordered->moveNext()) {
        const LineKey key{whole(ordered->value(1)), whole(ordered->value(2)), whole(ordered->value(3))};
        OrderLineDue& line = orders[whole(ordered->value(0))][key];
        std::tie(line.productId, line.unitId, line.storeId) = key;
        line.product = db::JetValue::toText(ordered->value(4)).simplified();
        line.unit = db::JetValue::toText(ordered->value(5));
        line.ordered = thousandths(line.ordered + db::JetValue::toNumber(ordered->value(6)).value_or(0));
    }
    ordered.reset();
    if (hasLinks(database)) {
        const OrderFilter links = ordersIn(QStringLiteral("l.id_orders"), orderIds);
        auto received = database.openRecordset(
            QStringLiteral("select l.id_orders, s.id_product, s.id_ed_izmer, s.IDSS, r.status, s.quantity from (storage as s inner join "
                           "receipt as r on r.id=s.id_receipt) inner join ORDER_RECEIPT as l on l.id_receipt=r.id%1")
                .arg(links.where),
            db::RecordsetType::Snapshot, links.ids);
        for (; !received->eof(); received->moveNext()) {
            const auto order = orders.find(whole(received->value(0)));
            if (order == orders.end())
                continue;
            const auto line = order->second.find({whole(received->value(1)), whole(received->value(2)), whole(received->value(3))});
            if (line == order->second.end())
                continue;
            const double quantity = db::JetValue::toNumber(received->value(5)).value_or(0);
            line->second.taken = thousandths(line->second.taken + quantity);
            if (db::JetValue::toNumber(received->value(4)).value_or(0) != 0)
                line->second.received = thousandths(line->second.received + quantity);
        }
    }
    return orders;
}

std::vector<OrderLineDue> byProductName(std::map<LineKey, OrderLineDue>&& lines)
{
    std::vector<OrderLineDue> result;
    for (auto& [key, line] : lines)
        result.push_back(std::move(line));
    std::stable_sort(result.begin(), result.end(),
                     [](const OrderLineDue& a, const OrderLineDue& b) { return a.product.localeAwareCompare(b.product) < 0; });
    return result;
}

// Per order, whether a receipt made from it stands, and whether one stands approved.
std::map<long long, std::pair<bool, bool>> receiptsOf(db::Database& database, const QList<long long>& orderIds)
{
    std::map<long long, std::pair<bool, bool>> found;
    if (!hasLinks(database))
        return found;
    const OrderFilter links = ordersIn(QStringLiteral("l.id_orders"), orderIds);
    auto rs = database.openRecordset(
        QStringLiteral("select l.id_orders, r.status from ORDER_RECEIPT as l inner join receipt as r on r.id=l.id_receipt%1")
            .arg(links.where),
        db::RecordsetType::Snapshot, links.ids);
    for (; !rs->eof(); rs->moveNext()) {
        auto& [any, approved] = found[whole(rs->value(0))];
        any = true;
        approved = approved || db::JetValue::toNumber(rs->value(1)).value_or(0) != 0;
    }
    return found;
}

// The one rule. An order receipts were made from is delivered while its approved receipts hold every
// line's quantity (an order without lines: while one of them stands approved), delivered in part while
// an approved one brought less, and not delivered otherwise. An order no receipt was made from is as its
// own mark says (set by hand in its editor, or in a file older than the links); `byReceipts` judges an
// order by its receipts even when none stands any more (the last one deleted).
OrderDeliveryState decide(const std::vector<OrderLineDue>& dues, bool anyReceipt, bool anyApproved, const QVariant& mark, bool byReceipts)
{
    if (!anyReceipt && !byReceipts) {
        if (mark.isNull() || !mark.isValid() || mark.toString().isEmpty())
            return OrderDeliveryState::Unmarked;
        return db::JetValue::toNumber(mark).value_or(0) != 0 ? OrderDeliveryState::Delivered : OrderDeliveryState::NotDelivered;
    }
    const bool whole = dues.empty() ? anyApproved
                                    : std::all_of(dues.begin(), dues.end(), [](const OrderLineDue& d) { return d.due() == 0; });
    if (whole)
        return OrderDeliveryState::Delivered;
    return anyApproved ? OrderDeliveryState::Partly : OrderDeliveryState::NotDelivered;
}

std::map<long long, OrderDeliveryState> statesOf(db::Database& database, const QList<long long>& orderIds, bool byReceipts)
{
    std::map<long long, OrderDeliveryState> states;
    auto dues = duesOf(database, orderIds);
    const auto receipts = receiptsOf(database, orderIds);
    const OrderFilter filter = ordersIn(QStringLiteral("id"), orderIds);
    auto rs = database.openRecordset(QStringLiteral("select id, status1 from orders%1").arg(filter.where), db::RecordsetType::Snapshot,
                                     filter.ids);
    for (; !rs->eof(); rs->moveNext()) {
        const long long order = whole(rs->value(0));
        const auto found = receipts.find(order);
        const bool any = found != receipts.end() && found->second.first;
        const bool approved = found != receipts.end() && found->second.second;
        states[order] = decide(byProductName(std::move(dues[order])), any, approved, rs->value(1), byReceipts);
    }
    return states;
}

}  // namespace

std::vector<OrderLineDue> OrderDues(db::Database& database, long long orderId)
{
    auto orders = duesOf(database, {orderId});
    return byProductName(std::move(orders[orderId]));
}

std::map<long long, OrderDeliveryState> OrderDeliveryStates(db::Database& database, const QList<long long>& orderIds)
{
    return statesOf(database, orderIds, false);
}

OrderDeliveryState OrderDeliveryStateOf(db::Database& database, long long orderId)
{
    const auto states = statesOf(database, {orderId}, false);
    const auto found = states.find(orderId);
    return found == states.end() ? OrderDeliveryState::Unmarked : found->second;
}

QString OrderDeliveryText(OrderDeliveryState state)
{
    switch (state) {
    case OrderDeliveryState::Delivered: return QStringLiteral("Да");
    case OrderDeliveryState::Partly: return QStringLiteral("Частично");
    case OrderDeliveryState::NotDelivered: return QStringLiteral("Нет");
    case OrderDeliveryState::Unmarked: break;
    }
    return QString();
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
    if (!hasLinks(database))
        kLinkTable.createIfMissing(database);
}

void LinkReceiptToOrder(db::Database& database, long long orderId, long long receiptId)
{
    database.execute(QStringLiteral("insert into ORDER_RECEIPT (id_orders, id_receipt) values (?, ?)"),
                     {orderId, receiptId});
}

void UpdateOrderDelivery(db::Database& database, long long receiptId)
{
    if (receiptId < 1 || !hasLinks(database))
        return;
    QList<long long> orders;
    auto rs = database.openRecordset(QStringLiteral("select distinct id_orders from ORDER_RECEIPT where id_receipt=?"),
                                     db::RecordsetType::Snapshot, {receiptId});
    for (; !rs->eof(); rs->moveNext())
        orders << static_cast<long long>(db::JetValue::toNumber(rs->value(0)).value_or(0));
    rs.reset();
    // A receipt that is gone loses its link first: the order is then as the receipts that stand make it.
    database.execute(QStringLiteral("delete * from ORDER_RECEIPT where id_receipt=? and not id_receipt in (select id from receipt)"),
                     {receiptId});
    if (orders.isEmpty())
        return;
    for (const auto& [order, state] : statesOf(database, orders, true)) {
        const bool delivered = state == OrderDeliveryState::Delivered;
        database.execute(QStringLiteral("update orders set status1=? where id=?"), {delivered ? -1 : 0, order});
    }
}

void UpdateDeliveryOfOrder(db::Database& database, long long orderId)
{
    if (orderId < 1 || !hasLinks(database))
        return;
    const auto receipts = receiptsOf(database, {orderId});
    if (receipts.find(orderId) == receipts.end())
        return;   // no receipt made from it: its mark is the user's
    for (const auto& [order, state] : statesOf(database, {orderId}, true))
        database.execute(QStringLiteral("update orders set status1=? where id=?"),
                         {state == OrderDeliveryState::Delivered ? -1 : 0, order});
}
