#include "logic/stock/OrderDelivery.h"

#include "data/common/SqlLiterals.h"
#include "data/schema/CatalogueRow.h"
#include "data/schema/SchemaEngine.h"
#include "platform/db/Database.h"
#include "platform/db/JetValue.h"
#include "platform/db/Recordset.h"

#include <QList>
#include <QString>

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

}  // namespace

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
        auto approved = database.openRecordset(
            QStringLiteral("select count(*) from ORDER_RECEIPT as l inner join receipt as r on r.id=l.id_receipt where l.id_orders=%1 "
                           "and r.status=-1")
                .arg(SqlInteger(order)),
            db::RecordsetType::Snapshot);
        const bool delivered = db::JetValue::toNumber(approved->value(0)).value_or(0) > 0;
        approved.reset();
        database.execute(QStringLiteral("update orders set status1=%1 where id=%2").arg(delivered ? -1 : 0).arg(SqlInteger(order)));
    }
    database.execute(QStringLiteral("delete * from ORDER_RECEIPT where id_receipt=%1 and not id_receipt in (select id from receipt)")
                         .arg(SqlInteger(receiptId)));
}
