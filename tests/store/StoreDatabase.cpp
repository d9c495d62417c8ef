/*
 * Fills a test's database with store rows: products, units, receipts, batches, expenses,
 * write-offs and orders. The writers put SQL values together and hand them to insertRow, which
 * adds the row and reads its key back through value. A document goes in before its lines, since
 * they take the key it returned, and a batch before the expense or write-off lines that name it.
 * Rows are stored as given: no stock is checked and no other table follows.
 */
#include "StoreDatabase.h"

#include "data/common/AppState.h"
#include "data/common/SqlLiterals.h"
#include "platform/db/Database.h"
#include "platform/db/JetValue.h"

#include <gtest/gtest.h>

namespace {

QString num(double v)
{
    // Seventeen significant digits bring the same double back, so 0.1 goes out as
    // 0.10000000000000001. The decimal sign is a point in any locale; a comma would split the SQL
    // values list.
    return QString::number(v, 'g', 17);
}

}  // namespace

StoreDatabase::StoreDatabase()
    : TemplateDatabase(2)
{
    // This is application-wide state, so it is set anew for each database made here.
    appState().roundingDigits = 3;
    // Products, batches and order lines below are written with unit 1, so their joins to ed_izmer
    // need that row.
    if (count(QStringLiteral("select * from ed_izmer where id=1")) == 0)
        exec(QStringLiteral("insert into ed_izmer (ename, koef) values (\"кг\", 1000)"));
}

// Gives the first column of the first row. No row gives an invalid QVariant, which toLongLong
// turns into 0.
QVariant StoreDatabase::value(const QString& sql)
{
    auto rs = db().openRecordset(sql, db::RecordsetType::Snapshot);
    if (rs->eof())
        return {};
    return rs->value(0);
}

QString StoreDatabase::d(const QDate& date)
{
    return SqlDate(date);
}

// Both lists are raw SQL in matching order, with text already quoted by the caller.
long long StoreDatabase::insertRow(const QString& table, const QString& key, const QString& columns, const QString& values)
{
    exec(QStringLiteral("insert into %1 (%2) values (%3)").arg(table, columns, values));
    // The highest key is the new row's as long as keys grow and nothing else inserts in between.
    return value(QStringLiteral("select max(%1) from %2").arg(key, table)).toLongLong();
}

long long StoreDatabase::product(const QString& name, int ruleOkr)
{
    return insertRow(QStringLiteral("products"), QStringLiteral("id"), QStringLiteral("pname, id_ed_izmer, rule_okr"),
                  QStringLiteral("\"%1\", 1, %2").arg(name).arg(ruleOkr));
}

long long StoreDatabase::unit(double koef)
{
    // The name carries the factor: 0.5 gives a unit called u0.5.
    return insertRow(QStringLiteral("ed_izmer"), QStringLiteral("id"), QStringLiteral("ename, koef"),
                     QStringLiteral("\"u%1\", %2").arg(koef).arg(num(koef)));
}

long long StoreDatabase::store(const QString& name)
{
    return insertRow(QStringLiteral("STORAGES"), QStringLiteral("IDSS"), QStringLiteral("name"),
                  QStringLiteral("\"%1\"").arg(name));
}

long long StoreDatabase::receipt(const QString& number, const QDate& date, bool approved, long long supplier)
{
    // Jet keeps true as -1, hence the approved value.
    return insertRow(QStringLiteral("receipt"), QStringLiteral("id"), QStringLiteral("[№docum], rdate, status, id_supplier"),
                  QStringLiteral("\"%1\", %2, %3, %4").arg(number, d(date)).arg(approved ? -1 : 0).arg(supplier));
}

long long StoreDatabase::batch(long long receiptId, long long productId, double quantity, double cost,
                               const QDate& useBy, long long storeId)
{
    // Each arg fills the lowest marker left, so the calls must follow the column order. Status 0
    // sets a receipt's batch apart from a balance.
    return insertRow(QStringLiteral("storage"), QStringLiteral("id"),
                  QStringLiteral("id_receipt, id_product, quantity, cost, date_realization, IDSS, status, id_ed_izmer"),
                  QStringLiteral("%1, %2, %3, %4, %5, %6, 0, 1")
                      .arg(receiptId).arg(productId).arg(num(quantity), num(cost), d(useBy)).arg(storeId));
}

long long StoreDatabase::balanceBatch(long long productId, double quantity, double cost, const QDate& useBy,
                                      const QDate& delivered, long long storeId)
{
    // A balance has no receipt, so id_receipt is 0 and the delivery day stands in the batch's own
    // rddate.
    return insertRow(QStringLiteral("storage"), QStringLiteral("id"),
                  QStringLiteral("id_receipt, id_product, quantity, cost, date_realization, IDSS, status, rddate, "
                                 "id_ed_izmer"),
                  QStringLiteral("0, %1, %2, %3, %4, %5, -1, %6, 1")
                      .arg(productId)
                      .arg(num(quantity), num(cost), d(useBy))
                      .arg(storeId)
                      .arg(delivered.isValid() ? d(delivered) : QStringLiteral("Null")));
}

long long StoreDatabase::expenseDocument(const QString& number, const QDate& date, bool approved)
{
    return insertRow(QStringLiteral("expence_docum"), QStringLiteral("id"), QStringLiteral("[№docum], ddate, status"),
                  QStringLiteral("\"%1\", %2, %3").arg(number, d(date)).arg(approved ? -1 : 0));
}

long long StoreDatabase::expenseLine(long long documentId, long long batchId, double quantity, long long eaterType)
{
    // The batch's quantity in storage stays as it was; only the expense row records what was
    // taken.
    return insertRow(QStringLiteral("expense"), QStringLiteral("id"),
                  QStringLiteral("id_expence_docum, id_storage, quantity, id_type_eating"),
                  QStringLiteral("%1, %2, %3, %4").arg(documentId).arg(batchId).arg(num(quantity)).arg(eaterType));
}

long long StoreDatabase::writeOff(const QString& number, const QDate& date, bool approved)
{
    return insertRow(QStringLiteral("spisanie"), QStringLiteral("id"), QStringLiteral("[№docum], wdate, status"),
                  QStringLiteral("\"%1\", %2, %3").arg(number, d(date)).arg(approved ? -1 : 0));
}

long long StoreDatabase::writeOffLine(long long documentId, long long batchId, double quantity)
{
    return insertRow(QStringLiteral("spisanie_point"), QStringLiteral("id"),
                  QStringLiteral("id_spisanie, id_storage, quantity, why"),
                  QStringLiteral("%1, %2, %3, \"порча\"").arg(documentId).arg(batchId).arg(num(quantity)));
}

long long StoreDatabase::order(const QString& number, const QDate& date)
{
    return insertRow(QStringLiteral("orders"), QStringLiteral("id"), QStringLiteral("[№docum], odate, status, status1"),
                  QStringLiteral("\"%1\", %2, 0, 0").arg(number, d(date)));
}

long long StoreDatabase::orderLine(long long orderId, long long productId, double quantity, double cost)
{
    // Unit and store are both fixed at 1.
    return insertRow(QStringLiteral("order_point"), QStringLiteral("id"),
                  QStringLiteral("id_orders, id_product, quantity, cost, id_ed_izmer, IDSS"),
                  QStringLiteral("%1, %2, %3, %4, 1, 1").arg(orderId).arg(productId).arg(num(quantity), num(cost)));
}
