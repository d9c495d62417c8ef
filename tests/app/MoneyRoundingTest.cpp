// One money rounding on a database made by the first start: a document whose exact sum lies a hair
// above half a kopeck is stored to the kopeck, and its window, its journal, form OKUD 0504035 and the
// message of a price correction give the same figure for it.
#include "support/ShippedDatabase.h"

#include "data/common/AppState.h"
#include "logic/lists/ListColumns.h"
#include "logic/stock/DocumentTotal.h"
#include "logic/stock/StoreReports.h"
#include "platform/db/Database.h"
#include "platform/db/JetValue.h"
#include "platform/db/PlainNumberText.h"
#include "platform/db/Recordset.h"
#include "store/StoreDocumentWindow.h"

#include <QLabel>

#include <gtest/gtest.h>

namespace {

class MoneyRounding : public ::testing::Test {
protected:
    ShippedDatabase w;
    db::Database& database() { return w.database(); }

    long long last(const QString& table)
    {
        return database().openRecordset(QStringLiteral("select max(id) from %1").arg(table))->value(0).toLongLong();
    }
    double stored(const QString& sql, const db::SqlParams& params)
    {
        return database().openRecordset(sql, db::RecordsetType::Snapshot, params)->value(0).toDouble();
    }
};

}  // namespace

TEST_F(MoneyRounding, AHalfKopeckIsTheSameFigureInTheWindowTheJournalTheStatementAndTheMessage)
{
    db::Database& db = database();
    const QDate day = ShippedDatabase::kSampleDay.addDays(1);
    const long long product = db.openRecordset(QStringLiteral("select min(id) from products"))->value(0).toLongLong();
    const long long unit = db.openRecordset(QStringLiteral("select id_ed_izmer from products where id=?"), db::RecordsetType::Snapshot, {product})
                               ->value(0)
                               .toLongLong();
    const long long store = db.openRecordset(QStringLiteral("select min(IDSS) from STORAGES"))->value(0).toLongLong();
    // 10 kg at 12,01 received; 0,5 kg issued: 6,005000114… as the single-precision price reckons it.
    db.execute(QStringLiteral("insert into receipt ([№docum], rdate, status, id_supplier) values ('901', ?, -1, 0)"), {day});
    const long long receipt = last(QStringLiteral("receipt"));
    db.execute(QStringLiteral("insert into storage (id_receipt, id_product, quantity, cost, date_realization, IDSS, status, id_ed_izmer) "
                              "values (?, ?, 10, 12.01, ?, ?, 0, ?)"),
               {receipt, product, QDate(2030, 1, 1), store, unit});
    const long long batch = last(QStringLiteral("storage"));
    db.execute(QStringLiteral("insert into expence_docum ([№docum], ddate, status) values ('902', ?, -1)"), {day});
    const long long expense = last(QStringLiteral("expence_docum"));
    db.execute(QStringLiteral("insert into expense (id_expence_docum, id_storage, quantity, id_type_eating) values (?, ?, 0.5, 0)"),
               {expense, batch});
    ASSERT_TRUE(WriteDocumentTotal(db, 24, receipt));
    ASSERT_TRUE(WriteDocumentTotal(db, 22, expense));

    // Stored to the kopeck.
    const double sum = stored(QStringLiteral("select [SUM] from expence_docum where id=?"), {expense});
    EXPECT_DOUBLE_EQ(sum, 6.01);
    // The expense window's total and the journal's "Сумма" show the stored sum.
    {
        AppState& app = appState();
        app.windowCode = 22;
        app.currentRecordId = expense;
        app.copyRecord = false;
        app.normsId = 0;
        app.expenseDocCreated = false;
        app.documentFromBasis = false;
        app.documentJustMade = false;
        StoreDocumentWindow window;
        ASSERT_TRUE(window.loaded());
        EXPECT_TRUE(window.totalLabel()->text().startsWith(QStringLiteral("Итого: 6,01"))) << window.totalLabel()->text().toStdString();
    }
    ListColumn money;
    money.money = true;
    EXPECT_EQ(ListCellText(money, sum), QStringLiteral("6,01"));
    // Form OKUD 0504035: the product's issue at that price.
    const auto turnoverIssue = [&](double price) {
        for (const StoreTurnoverLine& line : StoreTurnoverAtPrices(db, store, day, day))
            if (line.productId == product && std::abs(line.price - price) < 1e-4)
                return line.expenses.sum;
        return -1.0;
    };
    EXPECT_EQ(db::moneyText(turnoverIssue(12.01)), db::moneyText(sum));

    // The price corrected to 12,05: the issue now costs 6,025000095…; the message names the sums as the
    // window, the journal and the statement show them.
    db.execute(QStringLiteral("update storage set cost=12.05 where id=?"), {batch});
    const QStringList changed = WriteTotalsOfIssuesFrom(db, batch);
    ASSERT_EQ(changed.size(), 1);
    const double newSum = stored(QStringLiteral("select [SUM] from expence_docum where id=?"), {expense});
    EXPECT_DOUBLE_EQ(newSum, 6.03);
    EXPECT_TRUE(changed[0].endsWith(QStringLiteral(": 6,01 -> 6,03"))) << changed[0].toStdString();
    EXPECT_EQ(db::moneyText(turnoverIssue(12.05)), QStringLiteral("6,03"));
    // Only the issues' sums are written again: the receipt keeps its own, 10 × 12,01.
    EXPECT_DOUBLE_EQ(stored(QStringLiteral("select [SUM] from receipt where id=?"), {receipt}), 120.1);
}
