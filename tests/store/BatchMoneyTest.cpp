// The money of a batch that one document issues to several eater types: the lines add up to the batch's
// quantity times its price rounded once, and a batch the issue empties closes at nothing in money too.
#include "StoreDatabase.h"

#include "logic/stock/BatchBalance.h"
#include "logic/stock/DocumentTotal.h"
#include "logic/stock/StoreReports.h"
#include "logic/stock/menureq/ExpenseIssue.h"
#include "platform/db/Database.h"
#include "platform/db/PlainNumberText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <vector>

namespace {

QString kopecks(const std::vector<double>& sums)
{
    QStringList texts;
    for (const double s : sums)
        texts << db::moneyText(s);
    return texts.join(QStringLiteral(" | "));
}

}  // namespace

TEST(BatchMoney, TheLinesOfOneBatchAddUpToItsMoneyRoundedOnce)
{
    struct Case {
        const char* what;
        std::vector<StoreLineFigures> lines;
        const char* sums;
    };
    // quantity, price, batch, line, document
    const Case cases[] = {
        // Alone each line rounds up: 192,58 × 3 + 192,27 = 770,01.
        {"four types share 20 kg at 38,50",
         {{5.002, 38.5, 7, 1, 1}, {5.002, 38.5, 7, 2, 1}, {5.002, 38.5, 7, 3, 1}, {4.994, 38.5, 7, 4, 1}},
         "192,58 | 192,58 | 192,57 | 192,27"},
        {"four types share 3 packs at 9,50",
         {{0.75, 9.5, 8, 1, 1}, {0.75, 9.5, 8, 2, 1}, {0.75, 9.5, 8, 3, 1}, {0.75, 9.5, 8, 4, 1}},
         "7,13 | 7,13 | 7,12 | 7,12"},
        {"four types share 20 g at 2,00",
         {{5.003, 2, 9, 1, 1}, {5.003, 2, 9, 2, 1}, {5.003, 2, 9, 3, 1}, {4.991, 2, 9, 4, 1}},
         "10,01 | 10,01 | 10,00 | 9,98"},
        // A tie goes to the lower line key, in whatever order the lines come.
        {"a tie to the lower key", {{0.75, 9.5, 8, 9, 1}, {0.75, 9.5, 8, 4, 1}}, "7,12 | 7,13"},
        {"a line alone is its own sum", {{2.005, 24.25, 3, 1, 1}}, "48,62"},
        {"a half away from zero", {{0.37, 78.5, 3, 1, 1}}, "29,05"},
        {"a line without a batch", {{0.75, 9.5, 0, 1, 1}, {0.75, 9.5, 0, 2, 1}}, "7,13 | 7,13"},
        // Each document keeps its own lines of a batch whole; two batches apart.
        {"two documents of one batch",
         {{0.75, 9.5, 8, 1, 1}, {0.75, 9.5, 8, 2, 1}, {0.75, 9.5, 8, 3, 2}, {0.75, 9.5, 8, 4, 2}},
         "7,13 | 7,12 | 7,13 | 7,12"},
        {"two batches of one document",
         {{0.75, 9.5, 8, 1, 1}, {0.75, 9.5, 5, 2, 1}, {0.75, 9.5, 8, 3, 1}, {0.75, 9.5, 5, 4, 1}},
         "7,13 | 7,13 | 7,12 | 7,12"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(kopecks(StoreLineSums(c.lines)), QString::fromUtf8(c.sums)) << c.what;
}

// A day's issue from three batches that it empties, each shared by four eater types.
class BatchMoneyIssue : public ::testing::Test {
protected:
    StoreDatabase w;
    const QDate day{2026, 3, 10};

    // A product kept in `unit` (0: kilograms) to the thousandth of it.
    long long product(const QString& name, long long unit = 0)
    {
        const long long id = w.product(name, 4);
        if (unit > 0)
            w.exec(QStringLiteral("update products set id_ed_izmer=%1 where id=%2").arg(unit).arg(id));
        return id;
    }
    long long batch(long long receipt, long long productId, double quantity, double price, long long unit = 0)
    {
        const long long id = w.batch(receipt, productId, quantity, price);
        if (unit > 0)
            w.exec(QStringLiteral("update storage set id_ed_izmer=%1 where id=%2").arg(unit).arg(id));
        return id;
    }
};

TEST_F(BatchMoneyIssue, AnEmptiedBatchClosesAtNothingInQuantityAndMoney)
{
    const long long gram = w.unit(1);
    const long long pack = w.unit(100);
    const long long potato = product(QStringLiteral("Картофель"));
    const long long cocoa = product(QStringLiteral("Какао-порошок"), pack);
    const long long acid = product(QStringLiteral("Кислота аскорбиновая"), gram);
    const long long r = w.receipt(QStringLiteral("П-1"), day.addDays(-1), true);
    const std::map<long long, long long> batches = {
        {potato, batch(r, potato, 20, 38.5)}, {cocoa, batch(r, cocoa, 3, 9.5, pack)}, {acid, batch(r, acid, 20, 2, gram)}};

    menureq::ExpenseIssue issue;
    issue.expenseId = w.expenseDocument(QStringLiteral("Р-1"), day, false);
    issue.date = day;
    issue.eaterTypes = {1, 2, 3, 4};
    // Grams per type: each type alone would round its line up.
    const std::map<long long, std::vector<double>> grams = {
        {potato, {5002, 5002, 5002, 4994}}, {cocoa, {75, 75, 75, 75}}, {acid, {5.003, 5.003, 5.003, 4.991}}};
    for (const auto& [productId, perType] : grams) {
        issue.digits[productId] = 3;
        for (size_t t = 0; t < perType.size(); ++t)
            issue.needs.push_back({productId, issue.eaterTypes[t], perType[t]});
    }
    db::Database& database = w.db();
    const menureq::ExpenseIssued issued = menureq::IssueIntoExpense(database, issue);
    ASSERT_EQ(issued.lines, 12);
    ASSERT_TRUE(issued.shortages.empty());
    // 770,00 + 28,50 + 40,00: the store's money in, to the kopeck.
    EXPECT_EQ(db::moneyText(issued.total.value_or(0)), QStringLiteral("838,50"));
    EXPECT_EQ(db::moneyText(w.value(QStringLiteral("select [SUM] from expence_docum where id=%1").arg(issue.expenseId)).toDouble()),
              QStringLiteral("838,50"));

    // Each batch's lines, as the document shows them, add up to what the batch cost.
    const std::map<long long, double> sums = StoreDocumentLineSums(database, 22, issue.expenseId);
    std::map<long long, double> perBatch;
    for (auto rs = database.openRecordset(QStringLiteral("select id, id_storage from expense where id_expence_docum=%1").arg(issue.expenseId));
         !rs->eof(); rs->moveNext())
        perBatch[rs->value(1).toLongLong()] += sums.at(rs->value(0).toLongLong());
    EXPECT_EQ(db::moneyText(perBatch[batches.at(potato)]), QStringLiteral("770,00"));
    EXPECT_EQ(db::moneyText(perBatch[batches.at(cocoa)]), QStringLiteral("28,50"));
    EXPECT_EQ(db::moneyText(perBatch[batches.at(acid)]), QStringLiteral("40,00"));

    // Approved, the store holds nothing of them, and the turnover closes at 0 in quantity and money.
    w.exec(QStringLiteral("update expence_docum set status=-1 where id=%1").arg(issue.expenseId));
    EXPECT_TRUE(StoreBalancesAt(database, 0, day).empty());
    const std::vector<StoreTurnoverLine> turnover = StoreTurnover(database, 0, day.addDays(-1), day);
    ASSERT_EQ(turnover.size(), 3u);
    for (const StoreTurnoverLine& line : turnover) {
        SCOPED_TRACE(line.product.toStdString());
        EXPECT_EQ(db::moneyText(line.receipts.sum), db::moneyText(line.expenses.sum));
        EXPECT_DOUBLE_EQ(line.receipts.quantity, line.expenses.quantity);
        EXPECT_EQ(line.closing.quantity, 0);
        EXPECT_EQ(line.closing.sum, 0);
        EXPECT_EQ(db::moneyText(line.opening.sum + line.receipts.sum - line.expenses.sum - line.writeOffs.sum),
                  db::moneyText(line.closing.sum));
    }
}

// A batch emptied by two expenses of two days, each shared by two eater types: each expense's lines of the
// batch add up to its own quantity times the price rounded once; the batch then holds nothing, in quantity
// and in money, and the movements read by the balance are the documents' own sums.
TEST_F(BatchMoneyIssue, ABatchEmptiedOverSeveralExpensesClosesAtNothing)
{
    const long long sugar = product(QStringLiteral("Сахар-песок"));
    const long long r = w.receipt(QStringLiteral("П-1"), day.addDays(-1), true);
    // 1 kg at 10,01: a half of it is 5,005, which each expense rounds to 5,01.
    const long long held = batch(r, sugar, 1, 10.01);
    db::Database& database = w.db();
    std::vector<long long> expenses;
    for (int d = 0; d < 2; ++d) {
        menureq::ExpenseIssue issue;
        issue.expenseId = w.expenseDocument(QStringLiteral("Р-%1").arg(d + 1), day.addDays(d), false);
        issue.date = day.addDays(d);
        issue.eaterTypes = {1, 2};
        issue.digits[sugar] = 3;
        issue.needs = {{sugar, 1, 250}, {sugar, 2, 250}};
        const menureq::ExpenseIssued issued = menureq::IssueIntoExpense(database, issue);
        ASSERT_EQ(issued.lines, 2);
        EXPECT_EQ(db::moneyText(issued.total.value_or(0)), QStringLiteral("5,01"));
        w.exec(QStringLiteral("update expence_docum set status=-1 where id=%1").arg(issue.expenseId));
        expenses.push_back(issue.expenseId);
    }
    std::map<long long, double> documentSums;   // by line, as each document adds it
    for (const long long e : expenses) {
        const std::map<long long, double> sums = StoreDocumentLineSums(database, 22, e);
        double added = 0;
        for (const auto& [line, sum] : sums) {
            EXPECT_LT(std::abs(sum - 0.25 * 10.01), 0.01) << "line " << line;
            added += sum;
            documentSums[line] = sum;
        }
        EXPECT_EQ(db::moneyText(added), QStringLiteral("5,01"));
        EXPECT_EQ(db::moneyText(w.value(QStringLiteral("select [SUM] from expence_docum where id=%1").arg(e)).toDouble()), QStringLiteral("5,01"));
    }
    ASSERT_EQ(documentSums.size(), 4u);
    for (const BatchMovement& m : BatchBalance::movements(database, MovementScope{day.addDays(-1), day.addDays(1), 0, {sugar}})) {
        if (m.kind == BatchMovement::Receipt) {
            EXPECT_EQ(db::moneyText(m.sum), QStringLiteral("10,01"));
            continue;
        }
        ASSERT_TRUE(documentSums.count(m.lineId)) << m.lineId;
        EXPECT_EQ(m.sum, documentSums.at(m.lineId));
    }
    BalanceScope scope;
    scope.date = day.addDays(1);
    scope.batchIds = {held};
    const std::vector<BatchStock> stock = BatchBalance::compute(database, scope);
    ASSERT_EQ(stock.size(), 1u);
    EXPECT_EQ(stock.front().remainder(), 0);
    EXPECT_TRUE(StoreBalancesAt(database, 0, day.addDays(1)).empty());
    const std::vector<StoreTurnoverLine> turnover = StoreTurnover(database, 0, day.addDays(-1), day.addDays(1));
    ASSERT_EQ(turnover.size(), 1u);
    EXPECT_EQ(turnover.front().closing.quantity, 0);
    EXPECT_EQ(turnover.front().closing.sum, 0);
    // The statement's issues are the documents' sums added, as the documents hold them.
    double issued = 0;
    for (const auto& [line, sum] : documentSums)
        issued += sum;
    EXPECT_EQ(db::moneyText(turnover.front().expenses.sum), db::moneyText(issued));
}
