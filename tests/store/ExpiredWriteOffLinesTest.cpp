// The lines of a write-off of expired stock: every batch received by the day whose use-by date lies
// before it and that still holds something, with its exact remainder (later issues counted), in the
// file's product-name order and by batch within a name; more batches than one statement reads at a
// time, and the batches emptied long ago, which are never read.
#include "StoreDatabase.h"

#include "logic/stock/ExpiredWriteOff.h"
#include "platform/db/Database.h"

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

namespace {

class ExpiredWriteOffLines : public ::testing::Test {
protected:
    StoreDatabase file;
    const QDate day{2026, 9, 2};
    const QDate before{2026, 9, 1};

    using Row = std::tuple<long long, QString, double>;
    std::vector<Row> linesOn(const QDate& date)
    {
        std::vector<Row> rows;
        for (const ExpiredWriteOff::Line& l : ExpiredWriteOff::lines(file.db(), date))
            rows.emplace_back(l.batchId, l.productName, l.quantity);
        return rows;
    }
};

}  // namespace

TEST_F(ExpiredWriteOffLines, TakeEveryExpiredBatchHoldingStockInNameOrder)
{
    // Names in the file's order: letter case ignored, Ё right after Е.
    const long long yabloko = file.product(QStringLiteral("Яблоко"));
    const long long banan = file.product(QStringLiteral("банан"));
    const long long yozh = file.product(QStringLiteral("Ёжевика"));
    const long long ezh = file.product(QStringLiteral("Ежевика"));
    const long long apelsin = file.product(QStringLiteral("Апельсин"));
    const long long receipt = file.receipt(QStringLiteral("1"), QDate(2026, 8, 1), true);
    const long long draft = file.receipt(QStringLiteral("2"), QDate(2026, 8, 1), false);

    std::vector<Row> expected;
    file.db().beginTrans();
    // More expired batches with stock than one statement reads, of products entered out of order.
    std::vector<long long> many;
    for (int i = 0; i < 1100; ++i) {
        const long long product = i % 2 == 0 ? yabloko : apelsin;
        const long long b = file.batch(receipt, product, 2, 10, before);
        expected.emplace_back(b, product == yabloko ? QStringLiteral("Яблоко") : QStringLiteral("Апельсин"), 2.0);
        many.push_back(b);
    }
    const long long lowerCase = file.batch(receipt, banan, 1.5, 10, QDate(2026, 8, 20));
    expected.emplace_back(lowerCase, QStringLiteral("банан"), 1.5);
    const long long withYo = file.batch(receipt, yozh, 1, 10, before);
    expected.emplace_back(withYo, QStringLiteral("Ёжевика"), 1.0);
    const long long withE = file.batch(receipt, ezh, 1, 10, before);
    expected.emplace_back(withE, QStringLiteral("Ежевика"), 1.0);
    // A batch whose product is gone comes first, without a name.
    const long long orphan = file.batch(receipt, 999999, 3, 10, before);
    expected.emplace_back(orphan, QString(), 3.0);
    // Partly issued on the day and written off after it: only what is left.
    const long long partly = file.batch(receipt, banan, 5, 10, before);
    file.expenseLine(file.expenseDocument(QStringLiteral("1"), day, true), partly, 1.25);
    file.writeOffLine(file.writeOff(QStringLiteral("1"), day.addDays(20), true), partly, 0.5);
    expected.emplace_back(partly, QStringLiteral("банан"), 3.25);
    // Not taken: emptied long ago, in date on the day itself or later, not received (a draft), and
    // an issue not approved counts not.
    const long long emptied = file.batch(receipt, apelsin, 2, 10, QDate(2026, 8, 10));
    file.expenseLine(file.expenseDocument(QStringLiteral("2"), QDate(2026, 8, 5), true), emptied, 2);
    file.batch(receipt, apelsin, 2, 10, day);
    file.batch(receipt, apelsin, 2, 10, day.addDays(3));
    file.batch(draft, apelsin, 2, 10, before);
    const long long notApproved = file.batch(receipt, yabloko, 4, 10, before);
    file.expenseLine(file.expenseDocument(QStringLiteral("3"), day, false), notApproved, 4);
    expected.emplace_back(notApproved, QStringLiteral("Яблоко"), 4.0);
    file.db().commitTrans();

    const auto rank = [](const QString& name) {
        const QStringList order{QString(), QStringLiteral("Апельсин"), QStringLiteral("банан"), QStringLiteral("Ежевика"),
                                QStringLiteral("Ёжевика"), QStringLiteral("Яблоко")};
        return order.indexOf(name);
    };
    std::sort(expected.begin(), expected.end(), [&](const Row& a, const Row& b) {
        return std::tuple(rank(std::get<1>(a)), std::get<0>(a)) < std::tuple(rank(std::get<1>(b)), std::get<0>(b));
    });
    EXPECT_EQ(linesOn(day), expected);

    // A day before every use-by date finds nothing; written off, a batch is offered no more.
    EXPECT_TRUE(linesOn(QDate(2026, 8, 2)).empty());
    file.writeOffLine(file.writeOff(QStringLiteral("2"), day, true), many.front(), 2);
    const std::vector<Row> after = linesOn(day);
    EXPECT_EQ(after.size(), expected.size() - 1);
    EXPECT_TRUE(std::none_of(after.begin(), after.end(), [&](const Row& r) { return std::get<0>(r) == many.front(); }));
}
