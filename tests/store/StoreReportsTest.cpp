#include "StoreDatabase.h"

#include "store/BatchBalance.h"
#include "store/StoreReports.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <tuple>

namespace {

const QDate kStart(2026, 3, 1);
const int kDays = 30;

// A store history made from a fixed seed: two stores, three products, one of them kept in two units,
// receipts (some left as drafts) and balances entered directly, then expenses and write-offs (some
// drafts) that never take more than a batch holds.
class StoreReportsTest : public ::testing::Test {
protected:
    StoreDatabase w;
    long long second = w.store(QStringLiteral("Второй склад"));
    long long kg = w.unit(1000);
    long long piece = w.unit(50);
    struct Batch {
        long long id;
        long long store;
        double left;
        QDate date;
    };
    std::vector<Batch> batches;
    int approvedIssueLines = 0;
    int draftIssueLines = 0;

    void SetUp() override
    {
        QRandomGenerator random(20260312);
        const long long products[] = {w.product(QStringLiteral("Молоко")), w.product(QStringLiteral("Яйцо")),
                                      w.product(QStringLiteral("Мука"))};
        int number = 0;
        for (int day = 0; day < kDays; day += 3) {
            const QDate date = kStart.addDays(day);
            const bool approved = random.bounded(5) != 0;
            const long long r = w.receipt(QString::number(++number), date, approved);
            for (long long product : products) {
                const long long store = random.bounded(2) == 0 ? 1 : second;
                const double quantity = 5 + random.bounded(20000) / 1000.0;
                const double cost = 20 + random.bounded(4000) / 100.0;
                const long long id = w.batch(r, product, quantity, cost, date.addDays(random.bounded(40)), store);
                // The eggs come in kilograms and in pieces: two units of one product.
                const long long unit = product == products[1] && random.bounded(2) == 0 ? piece : kg;
                w.exec(QStringLiteral("update storage set id_ed_izmer=%1 where id=%2").arg(unit).arg(id));
                if (approved)
                    batches.push_back({id, store, quantity, date});
            }
        }
        const long long balance = w.balanceBatch(products[2], 40, 31.5, QDate(2030, 1, 1), QDate(2026, 2, 20), second);
        w.exec(QStringLiteral("update storage set id_ed_izmer=%1 where id=%2").arg(kg).arg(balance));
        batches.push_back({balance, second, 40, QDate(2026, 2, 20)});

        for (int day = 1; day < kDays; ++day) {
            const QDate date = kStart.addDays(day);
            for (int kind = 0; kind < 2; ++kind) {
                const bool approved = random.bounded(6) != 0;
                const long long doc = kind == 0 ? w.expenseDocument(QString::number(++number), date, approved)
                                                : w.writeOff(QString::number(++number), date, approved);
                for (Batch& b : batches) {
                    if (b.date > date || b.left <= 0 || random.bounded(3) != 0)
                        continue;
                    const double quantity = std::round(std::min(b.left, 0.5 + random.bounded(6000) / 1000.0) * 1000) / 1000;
                    if (kind == 0)
                        w.expenseLine(doc, b.id, quantity);
                    else
                        w.writeOffLine(doc, b.id, quantity);
                    if (approved) {
                        b.left -= quantity;
                        ++approvedIssueLines;
                    } else {
                        ++draftIssueLines;
                    }
                }
            }
        }
        ASSERT_GT(approvedIssueLines, 20);
        ASSERT_GT(draftIssueLines, 0);
    }

    // What the balance service counts at the end of `date` per product and unit of store `store` (0 all).
    std::map<std::pair<long long, long long>, double> serviceBalances(long long store, const QDate& date)
    {
        std::map<std::pair<long long, long long>, double> sums;
        BalanceScope scope;
        scope.date = date;
        for (const BatchStock& s : BatchBalance::compute(w.db(), scope)) {
            if (store > 0 && s.storeId != store)
                continue;
            const long long unit = w.value(QStringLiteral("select id_ed_izmer from storage where id=%1").arg(s.batchId)).toLongLong();
            sums[{s.productId, unit}] += s.remainder();
        }
        return sums;
    }
};

TEST_F(StoreReportsTest, BalancesAtADateAreTheServiceRemaindersOfEveryBatch)
{
    for (const QDate& date : {kStart.addDays(-1), kStart.addDays(10), kStart.addDays(kDays)}) {
        for (long long store : {1LL, second, 0LL}) {
            const std::vector<StoreBalanceLine> lines = StoreBalancesAt(w.db(), store, date);
            BalanceScope scope;
            scope.date = date;
            std::map<long long, double> expected;
            for (const BatchStock& s : BatchBalance::compute(w.db(), scope))
                if ((store == 0 || s.storeId == store) && s.remainder() != 0)
                    expected[s.batchId] = s.remainder();
            ASSERT_EQ(lines.size(), expected.size()) << date.toString().toStdString() << " store " << store;
            for (const StoreBalanceLine& line : lines) {
                EXPECT_DOUBLE_EQ(line.quantity, expected[line.batchId]);
                const double price = w.value(QStringLiteral("select cost from storage where id=%1").arg(line.batchId)).toDouble();
                EXPECT_NEAR(line.price, price, 1e-9);
                EXPECT_NEAR(line.sum, line.quantity * price, 0.005);
                EXPECT_TRUE(store == 0 || line.storeId == store);
                EXPECT_FALSE(line.unit.isEmpty());
            }
        }
    }
    // The balance entered directly is named as such.
    const std::vector<StoreBalanceLine> lines = StoreBalancesAt(w.db(), second, kStart.addDays(-1));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines.front().batch.startsWith(QStringLiteral("остаток"))) << lines.front().batch.toStdString();
}

TEST_F(StoreReportsTest, JournalRunsFromTheServiceOpeningThroughEachDocumentToTheServiceClosing)
{
    const QDate from = kStart.addDays(5);
    const QDate to = kStart.addDays(20);
    for (long long store : {1LL, second}) {
        const auto opening = serviceBalances(store, from.addDays(-1));
        const auto closing = serviceBalances(store, to);
        const std::vector<StoreProductJournal> journals = StoreMovementJournal(w.db(), store, {}, from, to);
        ASSERT_FALSE(journals.empty());
        for (const StoreProductJournal& j : journals) {
            const std::pair<long long, long long> key{j.productId, j.unitId};
            EXPECT_NEAR(j.opening.quantity, opening.count(key) ? opening.at(key) : 0, 1e-6) << j.product.toStdString();
            EXPECT_NEAR(j.closing.quantity, closing.count(key) ? closing.at(key) : 0, 1e-6) << j.product.toStdString();
            double running = j.opening.quantity;
            for (const StoreJournalEntry& e : j.entries) {
                EXPECT_GE(e.date, from);
                EXPECT_LE(e.date, to);
                running += e.receipt.quantity - e.expense.quantity - e.writeOff.quantity;
                EXPECT_NEAR(e.after.quantity, running, 1e-6);
            }
            EXPECT_NEAR(running, j.closing.quantity, 1e-6) << j.product.toStdString();
        }
        // Every product and unit the service holds at either end has its journal.
        for (const auto* ends : {&opening, &closing})
            for (const auto& [key, quantity] : *ends)
                if (quantity != 0)
                    EXPECT_TRUE(std::any_of(journals.begin(), journals.end(), [&](const StoreProductJournal& j) {
                        return j.productId == key.first && j.unitId == key.second;
                    }));
    }
    // The movements are exactly the approved lines: drafts never appear, and the journal's entries join
    // the lines of one document.
    const std::vector<StoreProductJournal> all = StoreMovementJournal(w.db(), 0, {}, kStart.addDays(-30), kStart.addDays(kDays));
    int issueLines = 0;
    for (const StoreProductJournal& j : all)
        for (const StoreJournalEntry& e : j.entries)
            issueLines += (e.expense.quantity != 0) + (e.writeOff.quantity != 0);
    EXPECT_LE(issueLines, approvedIssueLines);
    MovementScope scope;
    scope.from = kStart.addDays(-30);
    scope.to = kStart.addDays(kDays);
    int movedLines = 0;
    for (const BatchMovement& m : BatchBalance::movements(w.db(), scope))
        movedLines += m.kind != BatchMovement::Receipt;
    EXPECT_EQ(movedLines, approvedIssueLines);
}

// The book of material values keeps a page per product, unit and price: it opens and closes on what the
// balance service holds of the batches at that price, runs through each document and names whom the
// product came from (the receipt's supplier, the balances entered) or went to (the kitchen, the
// write-off's reason). Its pages of one product and unit add up to the movement journal's.
TEST_F(StoreReportsTest, MaterialBookKeepsAPagePerPriceFromTheServiceOpeningToItsClosing)
{
    w.exec(QStringLiteral("insert into supplier (sname) values (\"ООО Молочный двор\")"));
    w.exec(QStringLiteral("update receipt set id_supplier=%1").arg(w.value(QStringLiteral("select max(id) from supplier")).toLongLong()));
    const QDate from = kStart.addDays(-30);
    const QDate to = kStart.addDays(20);
    for (long long store : {1LL, second}) {
        // The service's remainders per product, unit and price at both ends.
        std::map<std::tuple<long long, long long, double>, double> opening, closing;
        for (auto [date, ends] : {std::pair{from.addDays(-1), &opening}, std::pair{to, &closing}}) {
            BalanceScope scope;
            scope.date = date;
            for (const BatchStock& s : BatchBalance::compute(w.db(), scope)) {
                if (s.storeId != store)
                    continue;
                const long long unit = w.value(QStringLiteral("select id_ed_izmer from storage where id=%1").arg(s.batchId)).toLongLong();
                const double price = w.value(QStringLiteral("select cost from storage where id=%1").arg(s.batchId)).toDouble();
                (*ends)[{s.productId, unit, price}] += s.remainder();
            }
        }
        const std::vector<StoreProductJournal> book = StoreMaterialBook(w.db(), store, from, to);
        ASSERT_FALSE(book.empty());
        std::set<std::tuple<long long, long long, double>> pages;
        std::map<std::pair<long long, long long>, StoreAmount> byUnit;
        std::set<QString> counterparts;
        for (const StoreProductJournal& page : book) {
            const std::tuple<long long, long long, double> key{page.productId, page.unitId, page.price};
            EXPECT_TRUE(pages.insert(key).second) << "one page per product, unit and price";
            EXPECT_NEAR(page.opening.quantity, opening[key], 1e-6);
            EXPECT_NEAR(page.closing.quantity, closing[key], 1e-6);
            EXPECT_NEAR(page.closing.sum, page.closing.quantity * page.price, 0.01);
            double running = page.opening.quantity;
            for (const StoreJournalEntry& e : page.entries) {
                running += e.receipt.quantity - e.expense.quantity - e.writeOff.quantity;
                EXPECT_NEAR(e.after.quantity, running, 1e-6);
                counterparts.insert(e.counterpart);
                if (e.expense.quantity != 0)
                    EXPECT_EQ(e.counterpart, QStringLiteral("Пищеблок"));
                if (e.writeOff.quantity != 0)
                    EXPECT_EQ(e.counterpart, QStringLiteral("порча"));
                if (e.receipt.quantity != 0)
                    EXPECT_EQ(e.counterpart, e.document == QStringLiteral("Остаток") ? QStringLiteral("Ввод остатков")
                                                                                    : QStringLiteral("ООО Молочный двор"));
            }
            EXPECT_NEAR(running, page.closing.quantity, 1e-6);
            byUnit[{page.productId, page.unitId}] += page.closing;
        }
        EXPECT_TRUE(counterparts.count(QStringLiteral("ООО Молочный двор")));
        EXPECT_TRUE(counterparts.count(QStringLiteral("Пищеблок")));
        for (const StoreProductJournal& j : StoreMovementJournal(w.db(), store, {}, from, to)) {
            const StoreAmount& pagesOfUnit = byUnit[std::pair{j.productId, j.unitId}];
            EXPECT_NEAR(pagesOfUnit.quantity, j.closing.quantity, 1e-6);
            EXPECT_NEAR(pagesOfUnit.sum, j.closing.sum, 0.05);
        }
    }
}

TEST_F(StoreReportsTest, TurnoverIsTheJournalTotalledPerProductAndUnit)
{
    const QDate from = kStart.addDays(3);
    const QDate to = kStart.addDays(24);
    const auto opening = serviceBalances(0, from.addDays(-1));
    const auto closing = serviceBalances(0, to);
    const std::vector<StoreTurnoverLine> lines = StoreTurnover(w.db(), 0, from, to);
    std::set<std::pair<long long, long long>> seen;
    bool twoUnits = false;
    for (const StoreTurnoverLine& line : lines) {
        const std::pair<long long, long long> key{line.productId, line.unitId};
        EXPECT_TRUE(seen.insert(key).second) << "one line per product and unit";
        twoUnits = twoUnits || std::count_if(lines.begin(), lines.end(), [&](const StoreTurnoverLine& l) {
                                   return l.productId == line.productId;
                               }) > 1;
        EXPECT_NEAR(line.opening.quantity, opening.count(key) ? opening.at(key) : 0, 1e-6);
        EXPECT_NEAR(line.closing.quantity, closing.count(key) ? closing.at(key) : 0, 1e-6);
        EXPECT_NEAR(line.opening.quantity + line.receipts.quantity - line.expenses.quantity - line.writeOffs.quantity,
                    line.closing.quantity, 1e-6)
            << line.product.toStdString();
        EXPECT_NEAR(line.opening.sum + line.receipts.sum - line.expenses.sum - line.writeOffs.sum, line.closing.sum, 0.05)
            << line.product.toStdString();
    }
    EXPECT_TRUE(twoUnits);
    // The receipts equal the quantities of the approved batches received in the period.
    double received = 0;
    for (const Batch& b : batches)
        if (b.date >= from && b.date <= to)
            received += w.value(QStringLiteral("select quantity from storage where id=%1").arg(b.id)).toDouble();
    double reported = 0;
    for (const StoreTurnoverLine& line : lines)
        reported += line.receipts.quantity;
    EXPECT_NEAR(reported, received, 1e-3);
}

TEST_F(StoreReportsTest, TurnoverAtPricesSplitsEachLineByTheBatchPricesAndAddsUpToIt)
{
    const QDate from = kStart.addDays(4);
    const QDate to = kStart.addDays(22);
    for (long long store : {0LL, second}) {
        SCOPED_TRACE(store);
        std::map<std::pair<long long, long long>, StoreTurnoverLine> added;
        std::set<std::tuple<long long, long long, double>> seen;
        for (const StoreTurnoverLine& line : StoreTurnoverAtPrices(w.db(), store, from, to)) {
            EXPECT_TRUE(seen.insert({line.productId, line.unitId, line.price}).second) << "one line per product, unit and price";
            EXPECT_GT(w.value(QStringLiteral("select count(*) from storage where id_product=%1 and cost=%2")
                                  .arg(line.productId)
                                  .arg(line.price, 0, 'f', 6))
                          .toInt(),
                      0)
                << "the price of a batch";
            // At one price every sum is the quantity times that price (each document's share rounded to
            // the kopeck).
            for (const StoreAmount& a : {line.opening, line.receipts, line.expenses, line.writeOffs, line.closing})
                EXPECT_NEAR(a.sum, a.quantity * line.price, 0.05) << line.product.toStdString();
            EXPECT_NEAR(line.opening.quantity + line.receipts.quantity - line.expenses.quantity - line.writeOffs.quantity,
                        line.closing.quantity, 1e-6);
            StoreTurnoverLine& sum = added[{line.productId, line.unitId}];
            sum.opening += line.opening;
            sum.receipts += line.receipts;
            sum.expenses += line.expenses;
            sum.writeOffs += line.writeOffs;
            sum.closing += line.closing;
        }
        const std::vector<StoreTurnoverLine> whole = StoreTurnover(w.db(), store, from, to);
        ASSERT_EQ(added.size(), whole.size());
        for (const StoreTurnoverLine& line : whole) {
            const StoreTurnoverLine& sum = added[{line.productId, line.unitId}];
            EXPECT_NEAR(sum.opening.quantity, line.opening.quantity, 1e-6);
            EXPECT_NEAR(sum.receipts.quantity, line.receipts.quantity, 1e-6);
            EXPECT_NEAR(sum.expenses.quantity + sum.writeOffs.quantity, line.expenses.quantity + line.writeOffs.quantity, 1e-6);
            EXPECT_NEAR(sum.closing.quantity, line.closing.quantity, 1e-6);
            EXPECT_NEAR(sum.closing.sum, line.closing.sum, 0.05);
        }
    }
}

TEST_F(StoreReportsTest, StockStatementIsTheServiceBalancePerStoreProductAndUnit)
{
    for (const QDate& date : {kStart.addDays(-1), kStart.addDays(12), kStart.addDays(kDays)}) {
        for (long long store : {1LL, second, 0LL}) {
            SCOPED_TRACE(store);
            const std::vector<StoreStockLine> lines = StoreStockStatement(w.db(), store, date);
            std::map<std::pair<long long, long long>, double> quantities;
            double sum = 0;
            for (const StoreStockLine& line : lines) {
                EXPECT_TRUE(store == 0 || line.storeId == store);
                quantities[{line.productId, line.unitId}] += line.quantity;
                sum += line.sum;
            }
            std::map<std::pair<long long, long long>, double> expected;
            for (const auto& [key, quantity] : serviceBalances(store, date))
                if (std::abs(quantity) > 1e-9)
                    expected[key] = quantity;
            ASSERT_EQ(quantities.size(), expected.size()) << date.toString().toStdString();
            for (const auto& [key, quantity] : expected)
                EXPECT_NEAR(quantities[key], quantity, 1e-6);
            double batchSums = 0;
            for (const StoreBalanceLine& b : StoreBalancesAt(w.db(), store, date))
                batchSums += b.sum;
            EXPECT_NEAR(sum, batchSums, 0.005);
        }
    }
}

TEST_F(StoreReportsTest, AccumulationStatementsAreTheServiceMovementsOfEachDay)
{
    const QDate from = kStart.addDays(2);
    const QDate to = kStart.addDays(25);
    for (const bool receipts : {true, false}) {
        SCOPED_TRACE(receipts ? "receipts" : "expenses");
        // What the service moved per product, unit and day.
        MovementScope scope;
        scope.from = from;
        scope.to = to;
        std::map<std::tuple<long long, long long, QDate>, double> moved;
        for (const BatchMovement& m : BatchBalance::movements(w.db(), scope))
            if (m.kind == (receipts ? BatchMovement::Receipt : BatchMovement::Expense)) {
                const long long unit = w.value(QStringLiteral("select id_ed_izmer from storage where id=%1").arg(m.batchId)).toLongLong();
                moved[{m.productId, unit, m.date}] += m.quantity;
            }
        const StoreAccumulation plain = StoreAccumulationStatement(w.db(), 0, from, to, receipts, false);
        const StoreAccumulation running = StoreAccumulationStatement(w.db(), 0, from, to, receipts, true);
        ASSERT_FALSE(plain.lines.empty());
        ASSERT_EQ(plain.days, running.days);
        size_t cells = 0;
        for (size_t i = 0; i < plain.lines.size(); ++i) {
            const StoreAccumulationLine& line = plain.lines[i];
            double sum = 0;
            for (size_t d = 0; d < plain.days.size(); ++d) {
                const auto key = std::make_tuple(line.productId, line.unitId, plain.days[d]);
                EXPECT_NEAR(line.quantities[d], moved.count(key) ? moved.at(key) : 0, 1e-6);
                cells += line.quantities[d] != 0;
                sum += line.quantities[d];
                EXPECT_NEAR(running.lines[i].quantities[d], sum, 1e-6);
            }
            EXPECT_NEAR(line.total.quantity, sum, 1e-6);
        }
        // Every day a product moved has its cell (lines of nothing, which a used-up batch can leave, none).
        EXPECT_EQ(cells, static_cast<size_t>(std::count_if(moved.begin(), moved.end(), [](const auto& m) { return std::abs(m.second) > 1e-9; })));
        // The totals are the turnover statement's receipts or expenses.
        for (const StoreTurnoverLine& t : StoreTurnover(w.db(), 0, from, to)) {
            const StoreAmount& expected = receipts ? t.receipts : t.expenses;
            const auto line = std::find_if(plain.lines.begin(), plain.lines.end(), [&](const StoreAccumulationLine& l) {
                return l.productId == t.productId && l.unitId == t.unitId;
            });
            if (expected.quantity == 0) {
                EXPECT_EQ(line, plain.lines.end());
                continue;
            }
            ASSERT_NE(line, plain.lines.end());
            EXPECT_NEAR(line->total.quantity, expected.quantity, 1e-6);
            EXPECT_NEAR(line->total.sum, expected.sum, 0.05);
        }
    }
}

}  // namespace
