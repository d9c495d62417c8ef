/*
 * Checks that IssueByFifo turns needs, given in grams, into lines that draw on stock batches, with
 * quantities in each batch's own unit. Tables of hand-worked cases fix the exact lines and their
 * order, and a last test generates stock and needs and checks rules that must hold for them. Two
 * modes run through the cases: stock that covers a product's whole need is used batch by batch in
 * use-by order, while stock that falls short is split between eater types in proportion to their
 * needs. The tests share only two dates and two small helpers, so each builds its own input and
 * can run alone.
 */
#include "logic/stock/menureq/FifoIssue.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>
#include <map>

using namespace menureq;

namespace {

// Only the order of the two dates matters in the tables: as a use-by date kJan is used up before
// kFeb, and as a batch date it is the older one. The generated test also counts its days from
// kJan.
const QDate kJan(2026, 1, 10);
const QDate kFeb(2026, 2, 10);

// One row of the first table. Rows are filled by position, so a change in the order of these
// fields, or of those in FifoBatch, FifoNeed or FifoLine, changes what the numbers mean.
struct Case {
    const char* name;
    std::vector<FifoBatch> batches;
    // The order counts: with {7, 3} type 7 draws first and its lines come first, although 3 is the
    // smaller id.
    std::vector<long long> eaterTypes;
    std::vector<FifoNeed> needs;
    std::vector<FifoLine> expected;
};

// Order is part of the comparison, so the same lines in another sequence count as different. The
// tolerance of 1e-9 absorbs floating-point error from sums such as 1 - 0.004, yet is far below the
// thousandth that quantities are rounded to.
bool sameLines(const std::vector<FifoLine>& a, const std::vector<FifoLine>& b)
{
    // Has to come first, because the loop indexes b by the size of a.
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].batchId != b[i].batchId || a[i].productId != b[i].productId
            || a[i].eaterTypeId != b[i].eaterTypeId || std::abs(a[i].quantity - b[i].quantity) > 1e-9)
            return false;
    return true;
}

// Text for failure messages. Twelve significant digits keep small deviations visible that the
// default of six would round away.
QString describe(const std::vector<FifoLine>& lines)
{
    QString text;
    for (const FifoLine& l : lines)
        text += QStringLiteral("[batch %1 product %2 type %3 qty %4] ")
                    .arg(l.batchId).arg(l.productId).arg(l.eaterTypeId).arg(l.quantity, 0, 'g', 12);
    return text;
}

} // namespace

// Each row isolates one rule: the order of batches, the change of unit, rounding, or what happens
// when stock or need is missing. Several rows list batches against the expected order, so that
// input order alone cannot make them pass.
TEST(FifoIssue, TableOfCases)
{
    // A batch reads id, product, balance, factor, use-by date, batch date; a need reads product,
    // eater type, amount; a line reads batch, product, eater type, quantity. The factor is the
    // grams in one batch unit, so 2500 g from a batch with factor 500 is 5 units. In the last row
    // 100 g meet needs of 150 and 30, 180 in all: 150 * 100 / 180 gives 83.333 and 30 * 100 / 180
    // gives 16.667.
    const Case cases[] = {
        {"first batch covers the need",
         {{1, 10, 5000, 1, kFeb, kJan}, {2, 10, 5000, 1, kJan, kJan}},
         {1}, {{10, 1, 300}},
         {{2, 10, 1, 300}}},
        {"spill to the next batch",
         {{1, 10, 200, 1, kJan, kJan}, {2, 10, 5000, 1, kFeb, kJan}},
         {1}, {{10, 1, 300}},
         {{1, 10, 1, 200}, {2, 10, 1, 100}}},
        {"need beyond all stock takes every batch whole and no more",
         {{1, 10, 200, 1, kJan, kJan}, {2, 10, 100, 1, kFeb, kJan}},
         {1}, {{10, 1, 500}},
         {{1, 10, 1, 200}, {2, 10, 1, 100}}},
        {"an empty last batch gets no line",
         {{1, 10, 200, 1, kJan, kJan}, {2, 10, 0, 1, kFeb, kJan}},
         {1}, {{10, 1, 500}},
         {{1, 10, 1, 200}}},
        {"a crumb in the older batch is taken before the newer one",
         {{1, 10, 0.004, 1000, kJan, kJan}, {2, 10, 5, 1000, kFeb, kJan}},
         {1}, {{10, 1, 1000}},
         {{1, 10, 1, 0.004}, {2, 10, 1, 0.996}}},
        {"a part rounded up to the batch's balance takes it whole, never beyond",
         {{1, 10, 0.5, 1000, kJan, kJan}, {2, 10, 5, 1000, kFeb, kJan}},
         {1}, {{10, 1, 499.9}},
         {{1, 10, 1, 0.5}}},
        {"3 pieces from packs of 10 are 0.3 of a pack",
         {{1, 10, 4, 10, kJan, kJan}},
         {1}, {{10, 1, 3}},
         {{1, 10, 1, 0.3}}},
        {"two eater types: the second starts from what the first left",
         {{1, 10, 250, 1, kJan, kJan}, {2, 10, 1000, 1, kFeb, kJan}},
         {7, 3}, {{10, 3, 100}, {10, 7, 200}},
         {{1, 10, 7, 200}, {1, 10, 3, 50}, {2, 10, 3, 50}}},
        {"batch units: 2.5 kg from a batch counted in half-kilo packs is 5",
         {{1, 10, 10, 500, kJan, kJan}},
         {1}, {{10, 1, 2500}},
         {{1, 10, 1, 5}}},
        {"a factor of 0 counts as grams",
         {{1, 10, 1000, 0, kJan, kJan}},
         {1}, {{10, 1, 120}},
         {{1, 10, 1, 120}}},
        {"same use-by date: the earlier batch date goes first",
         {{1, 10, 1000, 1, kJan, kFeb}, {2, 10, 1000, 1, kJan, kJan}},
         {1}, {{10, 1, 10}},
         {{2, 10, 1, 10}}},
        {"all equal: ties are broken by batch id",
         {{9, 10, 1000, 1, kJan, kJan}, {4, 10, 1000, 1, kJan, kJan}},
         {1}, {{10, 1, 10}},
         {{4, 10, 1, 10}}},
        {"a batch without a use-by date goes first",
         {{1, 10, 1000, 1, kJan, kJan}, {2, 10, 1000, 1, QDate(), kFeb}},
         {1}, {{10, 1, 10}},
         {{2, 10, 1, 10}}},
        {"a product without batches gets no line",
         {{1, 10, 1000, 1, kJan, kJan}},
         {1}, {{11, 1, 10}, {10, 1, 5}},
         {{1, 10, 1, 5}}},
        {"an eater type not served gets nothing; products in ascending id",
         {{1, 12, 1000, 1, kJan, kJan}, {2, 10, 1000, 1, kJan, kJan}},
         {1}, {{12, 1, 5}, {10, 1, 6}, {10, 2, 7}},
         {{2, 10, 1, 6}, {1, 12, 1, 5}}},
        {"a batch short of two eater types is shared by their needs, not given whole to the first",
         {{1, 10, 100, 1, kJan, kJan}},
         {1, 2}, {{10, 1, 150}, {10, 2, 30}},
         {{1, 10, 1, 83.333}, {1, 10, 2, 16.667}}},
    };
    for (const Case& c : cases) {
        // The empty digits leave every product at the default thousandths, which is why the shared
        // row expects 83.333 and not a whole number.
        const std::vector<FifoLine> lines = IssueByFifo(c.batches, c.eaterTypes, c.needs, {});
        EXPECT_TRUE(sameLines(lines, c.expected)) << c.name << ": " << describe(lines).toStdString();
    }
}

TEST(FifoIssue, LineQuantitiesAreRoundedToTheProductDigits)
{
    // Whole numbers for product 10 (rule 1), thousandths by default for product 11.
    const std::vector<FifoBatch> batches = {{1, 10, 50, 1000, kJan, kJan}, {2, 11, 50, 1000, kJan, kJan}};
    const std::vector<FifoLine> lines =
        IssueByFifo(batches, {1}, {{10, 1, 2400}, {11, 1, 2400.4}}, ProductDigits{{10, 0}});
    // Stops the test on a wrong count, since the checks below index both lines.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_DOUBLE_EQ(lines[0].quantity, 2);       // 2.4 to whole numbers
    EXPECT_DOUBLE_EQ(lines[1].quantity, 2.4);     // 2.4004 to thousandths
}

// When rounding to the product's digits gives 0, a finer quantity is expected instead. 3 / 10 =
// 0.3 pack fits in thousandths and stays as it is, but 0.4 / 1000 = 0.0004 kg would be 0 even
// there, so the smallest step, 0.001, is issued.
TEST(FifoIssue, ALineIsNeverRoundedToNothingWhileSomethingIsNeeded)
{
    // Whole packs of 10 pieces: 3 pieces would round to 0 packs; 0.4 g of a kilogram batch to 0 kg.
    const std::vector<FifoBatch> batches = {{1, 10, 5, 10, kJan, kJan}, {2, 11, 5, 1000, kJan, kJan}};
    std::vector<FifoShortfall> shortfalls;
    const std::vector<FifoLine> lines =
        IssueByFifo(batches, {1}, {{10, 1, 3}, {11, 1, 0.4}}, ProductDigits{{10, 0}, {11, 0}}, 3, nullptr, &shortfalls);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_DOUBLE_EQ(lines[0].quantity, 0.3);
    EXPECT_DOUBLE_EQ(lines[1].quantity, 0.001);
    // The second line issues 1 g for a need of 0.4 g; issuing more than needed is not reported as
    // a shortfall.
    EXPECT_TRUE(shortfalls.empty());
}

// A need at the product's decimals (hundredths of a kilogram here) is issued as it stands, whichever
// batches hold the product: a batch keeps what the need leaves of it, however small, and a crumb taken
// first does not round the rest up.
TEST(FifoIssue, WhatIsIssuedIsTheNeedWhicheverBatchesHoldIt)
{
    // All rows ask for 1100 g, which is 1.1 at two decimals. After a crumb of 0.004 the rest is
    // 1.096, finer than the product's digits, because rounding it to 1.10 would issue 1.104 in
    // total.
    const struct {
        const char* name;
        std::vector<FifoBatch> batches;
        std::vector<FifoLine> expected;
    } cases[] = {
        {"one batch a few grams over the need keeps them", {{1, 10, 1.104, 1000, kJan, kJan}}, {{1, 10, 1, 1.1}}},
        {"a crumb first, then the rest of the need", {{1, 10, 0.004, 1000, kJan, kJan}, {2, 10, 5, 1000, kFeb, kJan}},
         {{1, 10, 1, 0.004}, {2, 10, 1, 1.096}}},
        {"a batch taken whole, then the rest", {{1, 10, 0.3, 1000, kJan, kJan}, {2, 10, 5, 1000, kFeb, kJan}},
         {{1, 10, 1, 0.3}, {2, 10, 1, 0.8}}},
    };
    for (const auto& c : cases) {
        const std::vector<FifoLine> lines = IssueByFifo(c.batches, {1}, {{10, 1, 1100}}, ProductDigits{{10, 2}});
        EXPECT_TRUE(sameLines(lines, c.expected)) << c.name << ": " << describe(lines).toStdString();
    }
}

// Both outputs are checked along with the lines: the balances after issue, and one shortfall for
// each need not fully met, including product 11, which gets no line at all.
TEST(FifoIssue, WhatNoBatchCoversIsReportedPerProductAndEaterType)
{
    // 0.3 kg for 200 g and 250 g: each type gets two thirds of its need, to the gram; product 11 has no batch.
    const std::vector<FifoBatch> batches = {{1, 10, 0.3, 1000, kJan, kJan}};
    std::vector<FifoShortfall> shortfalls;
    std::vector<FifoBatch> left;
    // 300 g for needs of 450 g in total gives 200 * 300 / 450 = 133.3 and 250 * 300 / 450 = 166.7.
    // To the gram that is 133 and 167, which add up to the whole batch.
    const std::vector<FifoLine> lines =
        IssueByFifo(batches, {1, 2}, {{10, 1, 200}, {10, 2, 250}, {11, 1, 40}}, {}, 3, &left, &shortfalls);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_DOUBLE_EQ(lines[0].quantity, 0.133);
    EXPECT_DOUBLE_EQ(lines[1].quantity, 0.167);
    // An emptied batch is expected to stay in the list with a balance of 0 rather than drop out.
    EXPECT_DOUBLE_EQ(left.front().balance, 0);
    // Per eater type, then product, as the lines go.
    ASSERT_EQ(shortfalls.size(), 3u);
    const struct {
        long long product, type;
        double needed, issued;
    } expected[] = {{10, 1, 200, 133}, {11, 1, 40, 0}, {10, 2, 250, 167}};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(shortfalls[i].productId, expected[i].product) << i;
        EXPECT_EQ(shortfalls[i].eaterTypeId, expected[i].type) << i;
        EXPECT_DOUBLE_EQ(shortfalls[i].neededGrams, expected[i].needed) << i;
        EXPECT_NEAR(shortfalls[i].issuedGrams, expected[i].issued, 1e-9) << i;
    }
}

// A product the store cannot cover for the day is shared: every eater type gets the same part of its need
// from every batch in use-by order, to the product's last digit, the digits the cuts leave going to the
// types that lost most over the batches before; the batches are emptied and no type goes without.
TEST(FifoIssue, AShortProductIsSharedByTheTypesNeeds)
{
    // In the egg row the batch of 17 goes first by its use-by date: 8.5 each becomes 9 and 8. The
    // batch of 13 then gives 6 and 7, so both types end at 15. In the row with 2.005 kg each half
    // is 1.0025, cut to 1.00; the 0.005 left over goes whole to type 1, the first served of two
    // equal losers.
    const struct {
        const char* name;
        std::vector<FifoBatch> batches;
        std::vector<long long> eaterTypes;
        std::vector<FifoNeed> needs;
        ProductDigits digits;
        std::vector<FifoLine> expected;
    } cases[] = {
        {"30 whole eggs in two batches for two types needing 40 each: 15 each, the odd egg of the first batch made up from the second",
         {{2, 10, 13, 1, kFeb, kJan}, {1, 10, 17, 1, kJan, kJan}},
         {1, 2}, {{10, 1, 40}, {10, 2, 40}}, ProductDigits{{10, 0}},
         {{1, 10, 1, 9}, {2, 10, 1, 6}, {1, 10, 2, 8}, {2, 10, 2, 7}}},
        {"three types of unequal needs share a kilogram to the hundredth",
         {{1, 10, 1, 1000, kJan, kJan}},
         {3, 1, 2}, {{10, 1, 500}, {10, 2, 700}, {10, 3, 800}}, ProductDigits{{10, 2}},
         {{1, 10, 3, 0.4}, {1, 10, 1, 0.25}, {1, 10, 2, 0.35}}},
        {"three equal needs: the hundredth the cuts leave goes to the first served",
         {{1, 10, 1, 1000, kJan, kJan}},
         {3, 1, 2}, {{10, 1, 900}, {10, 2, 900}, {10, 3, 900}}, ProductDigits{{10, 2}},
         {{1, 10, 3, 0.34}, {1, 10, 1, 0.33}, {1, 10, 2, 0.33}}},
        {"what a batch holds below the product's last digit goes to the type that lost most",
         {{1, 10, 2.005, 1000, kJan, kJan}},
         {1, 2}, {{10, 1, 3000}, {10, 2, 3000}}, ProductDigits{{10, 2}},
         {{1, 10, 1, 1.005}, {1, 10, 2, 1.0}}},
        {"a type whose need the store covers alone still shares when the day is short",
         {{1, 10, 300, 1, kJan, kJan}},
         {1, 2}, {{10, 1, 300}, {10, 2, 300}}, ProductDigits{{10, 0}},
         {{1, 10, 1, 150}, {1, 10, 2, 150}}},
        {"one type short takes every batch whole, as it always did",
         {{1, 10, 200, 1, kJan, kJan}, {2, 10, 100, 1, kFeb, kJan}},
         {1}, {{10, 1, 500}}, ProductDigits{},
         {{1, 10, 1, 200}, {2, 10, 1, 100}}},
    };
    for (const auto& c : cases) {
        std::vector<FifoBatch> left;
        const std::vector<FifoLine> lines = IssueByFifo(c.batches, c.eaterTypes, c.needs, c.digits, 3, &left);
        EXPECT_TRUE(sameLines(lines, c.expected)) << c.name << ": " << describe(lines).toStdString();
        // Holds for every row because each one asks for more than its stock; a row with enough
        // stock would need its own expected balances.
        for (const FifoBatch& b : left)
            EXPECT_DOUBLE_EQ(b.balance, 0) << c.name;
    }
}

// Generated stock and needs: the issued lines and the shortfalls give each need back in grams, no batch
// gives more than it holds, and every line draws on a batch of its own product.
TEST(FifoIssue, InvariantsHoldOnGeneratedStock)
{
    // The fixed seed makes the 300 runs repeat exactly, so a run number in a failure message can
    // be reproduced. Adding or moving a call to random changes all the data drawn after it.
    QRandomGenerator random(20261212);
    for (int run = 0; run < 300; ++run) {
        std::vector<FifoBatch> batches;
        const int products = 1 + random.bounded(4);
        long long nextBatch = 1;
        std::map<long long, double> stockGrams;
        for (int p = 1; p <= products; ++p) {
            // From 0 to 3 batches, so some products have a need but no stock.
            const int count = random.bounded(4);
            for (int b = 0; b < count; ++b) {
                const double factor = (random.bounded(3) == 0) ? 1000 : 1;
                // Draws 0 to 4999 whole grams and, for a factor of 1000, stores them as kilograms
                // with three decimals. A balance of 0 can come up, and such a batch must not
                // produce a line.
                const double balance = random.bounded(5000) / (factor == 1 ? 1.0 : 1000.0);
                const QDate useBy = random.bounded(4) == 0 ? QDate() : kJan.addDays(random.bounded(5));
                batches.push_back({nextBatch++, p, balance, factor, useBy, kJan.addDays(-random.bounded(3))});
                // An entry appears only when the product has a batch, even an empty one; the check
                // for products without batches further down relies on this.
                stockGrams[p] += balance * factor;
            }
        }
        std::vector<FifoNeed> needs;
        std::map<std::pair<long long, long long>, double> needGrams;
        for (long long type = 1; type <= 2; ++type)
            for (int p = 1; p <= products; ++p)
                if (random.bounded(3) != 0) {
                    // At least 1 g, so the day's need that is later divided by is never 0.
                    const double grams = 1 + random.bounded(4000);
                    needs.push_back({p, type, grams});
                    needGrams[{p, type}] += grams;
                }
        std::vector<FifoShortfall> shortfalls;
        const std::vector<FifoLine> lines = IssueByFifo(batches, {1, 2}, needs, {}, 3, nullptr, &shortfalls);
        std::map<std::pair<long long, long long>, double> missing;
        for (const FifoShortfall& s : shortfalls)
            missing[{s.productId, s.eaterTypeId}] += s.neededGrams - s.issuedGrams;

        // The pointers refer to elements of batches, which must not grow or be reordered from here
        // on.
        std::map<long long, const FifoBatch*> byId;
        for (const FifoBatch& b : batches)
            byId[b.batchId] = &b;
        std::map<std::pair<long long, long long>, double> issued;
        std::map<long long, double> takenFromBatch;
        for (const FifoLine& line : lines) {
            // Must precede the lookup below, where operator[] would insert a null pointer for an
            // unknown id and it would then be dereferenced.
            ASSERT_TRUE(byId.count(line.batchId));
            const FifoBatch& batch = *byId[line.batchId];
            EXPECT_EQ(batch.productId, line.productId) << "run " << run;
            // Multiplying by the factor brings lines from gram and kilogram batches to grams, so
            // that they can be added and compared with the need. The batch totals below stay in
            // the batch's own unit, like its balance.
            issued[{line.productId, line.eaterTypeId}] += line.quantity * batch.factor;
            takenFromBatch[line.batchId] += line.quantity;
        }
        for (const auto& [key, grams] : needGrams) {
            // Each line is rounded to thousandths of the batch unit (up to 0.5 g per line of a kilo unit).
            if (stockGrams.count(key.first) == 0)
                EXPECT_EQ(issued.count(key), 0u) << "run " << run;
            // Reading issued[key] inserts a 0 for a need without lines, so the count check above
            // has to run first. A need met in full has nothing in missing, which also reads as 0.
            EXPECT_NEAR(issued[key] + missing[key], grams, 1.0) << "run " << run << " product " << key.first;
        }
        // A product the stock cannot cover for the day gives every type the same part of its need, to
        // within one thousandth of a batch's unit per batch, and empties its batches.
        std::map<long long, double> dayNeed, dayIssued;
        for (const auto& [key, grams] : needGrams) {
            dayNeed[key.first] += grams;
            dayIssued[key.first] += issued[key];
        }
        for (const auto& [key, grams] : needGrams) {
            const long long p = key.first;
            // Stock equal to the day's need is not skipped: the checks below still fit, since all
            // of it is issued and each type's part is then its full need. A product without
            // batches gets a stock of 0 here, and 0 is expected for every type.
            if (stockGrams[p] >= dayNeed[p] + 1.0)
                continue;
            EXPECT_NEAR(dayIssued[p], stockGrams[p], 1e-6) << "run " << run << " product " << p;
            EXPECT_NEAR(issued[key], stockGrams[p] * grams / dayNeed[p], 1.0 + 1e-6) << "run " << run << " product " << p;
        }
        for (const FifoLine& line : lines)
            EXPECT_GT(line.quantity, 0) << "run " << run;
        // Covers untouched batches too, as their missing entry reads as 0. The small margin allows
        // for floating-point error when several lines from one batch are added up.
        for (const FifoBatch& batch : batches)
            EXPECT_LE(takenFromBatch[batch.batchId], batch.balance + 1e-9) << "run " << run;
        // A second run on the same input gives the same lines.
        EXPECT_TRUE(sameLines(IssueByFifo(batches, {1, 2}, needs, {}, 3), lines));
    }
}
