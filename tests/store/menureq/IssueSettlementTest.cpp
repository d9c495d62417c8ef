#include "store/StoreDatabase.h"

#include "platform/db/Database.h"
#include "logic/stock/menureq/IssueSettlement.h"

#include <gtest/gtest.h>

namespace {

const QDate kDay(2026, 4, 10);

class IssueSettlementTest : public ::testing::Test {
protected:
    StoreDatabase w;
    long long milk = w.product(QStringLiteral("Молоко"), 4);
    long long secondStore = w.store(QStringLiteral("Второй склад"));
    long long receipt = w.receipt(QStringLiteral("1"), kDay.addDays(-5), true);

    double taken(const QString& table, const QString& key, long long document, long long batch)
    {
        return w.value(QStringLiteral("select sum(quantity) from %1 where %2=%3 and id_storage=%4").arg(table, key).arg(document).arg(batch))
            .toDouble();
    }
};

} // namespace

TEST_F(IssueSettlementTest, AnExpenseKeepsWhatItsBatchesHoldAndTakesTheRestFromTheSameStoreInUseByOrder)
{
    const long long first = w.batch(receipt, milk, 2, 50, kDay.addDays(3));
    const long long expired = w.batch(receipt, milk, 5, 50, kDay.addDays(-1));
    const long long later = w.batch(receipt, milk, 1, 60, kDay.addDays(9));
    const long long latest = w.batch(receipt, milk, 4, 70, kDay.addDays(20));
    const long long elsewhere = w.batch(receipt, milk, 9, 40, kDay.addDays(2), secondStore);
    // An approved expense of a later day already took 3.5 of the latest batch: it does not keep it from
    // this earlier day, whose settling takes what the store held on it (the later one is issued anew).
    const long long before = w.expenseDocument(QStringLiteral("1"), kDay.addDays(4), true);
    w.expenseLine(before, latest, 3.5, 1);

    const long long expense = w.expenseDocument(QStringLiteral("2"), kDay, false);
    w.expenseLine(expense, first, 3, 1);     // 1 more than the batch holds
    w.expenseLine(expense, expired, 1, 1);   // past its use-by date at the expense's date
    const std::vector<ProductShortage> missing = SettleIssueLines(w.db(), 22, expense, kDay);

    EXPECT_DOUBLE_EQ(taken("expense", "id_expence_docum", expense, first), 2);
    EXPECT_EQ(taken("expense", "id_expence_docum", expense, expired), 0);
    EXPECT_DOUBLE_EQ(taken("expense", "id_expence_docum", expense, later), 1);
    EXPECT_DOUBLE_EQ(taken("expense", "id_expence_docum", expense, latest), 1);
    EXPECT_EQ(taken("expense", "id_expence_docum", expense, elsewhere), 0);
    EXPECT_TRUE(missing.empty());
    EXPECT_NEAR(w.value(QStringLiteral("select [SUM] from expence_docum where id=%1").arg(expense)).toDouble(), 2 * 50 + 60 + 70, 0.001);

    // With 1 more needed than the 7 in date the store held that day, the row names the document and holds
    // its need.
    const long long short_ = w.expenseDocument(QStringLiteral("3"), kDay, false);
    w.expenseLine(short_, latest, 8, 1);
    const std::vector<ProductShortage> rest = SettleIssueLines(w.db(), 22, short_, kDay);
    ASSERT_EQ(rest.size(), 1u);
    EXPECT_EQ(rest[0].product, QStringLiteral("Молоко"));
    EXPECT_EQ(rest[0].document, QStringLiteral("Расход № 3 от %1").arg(kDay.toString(QStringLiteral("dd.MM.yyyy"))));
    EXPECT_DOUBLE_EQ(rest[0].need, 8);
    EXPECT_DOUBLE_EQ(rest[0].issued, 7);
}

TEST_F(IssueSettlementTest, AWriteOffKeepsWhatEachBatchHoldsExpiredOrNot)
{
    const long long expired = w.batch(receipt, milk, 2, 50, kDay.addDays(-1));
    const long long fresh = w.batch(receipt, milk, 1, 50, kDay.addDays(9));
    const long long writeOff = w.writeOff(QStringLiteral("1"), kDay, false);
    w.writeOffLine(writeOff, expired, 2);
    w.writeOffLine(writeOff, fresh, 1.5);
    const std::vector<ProductShortage> missing = SettleIssueLines(w.db(), 25, writeOff, kDay);
    EXPECT_DOUBLE_EQ(taken("spisanie_point", "id_spisanie", writeOff, expired), 2);
    EXPECT_DOUBLE_EQ(taken("spisanie_point", "id_spisanie", writeOff, fresh), 1);
    ASSERT_EQ(missing.size(), 1u);
    EXPECT_DOUBLE_EQ(missing[0].shortage(), 0.5);
    EXPECT_NEAR(w.value(QStringLiteral("select [SUM] from spisanie where id=%1").arg(writeOff)).toDouble(), 150, 0.001);
}
