// The money of a paper's lines: a sum is its quantity times its price rounded once; the lines of one
// price add up to what the expense charged for it, the kopeck a rounding leaves going to the line that
// lost most and noted; a product's lines take its batches cheapest first.
#include "logic/forms/PaperWriter.h"
#include "logic/forms/menureq/PriceLines.h"
#include "logic/stock/DocumentTotal.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace menureqprint;

namespace {

long long kop(double money) { return std::llround(money * 100); }

struct PricingCase {
    const char* name;
    std::vector<double> quantities;
    double price;
    std::optional<double> cost;        // what the expense charged, none before the issue
    std::vector<double> sums;          // the printed sums
    std::vector<bool> noted;
};

}  // namespace

TEST(PriceLines, EachSumIsItsQuantityTimesItsPriceOrTakesANotedKopeckToAddUpToTheCost)
{
    const PricingCase cases[] = {
        // Four eater types' shares of one batch: rounded each, they add up to what the batch cost.
        {"shares that add up", {5.0, 5.0, 5.0, 5.0}, 38.5, 770.0, {192.5, 192.5, 192.5, 192.5}, {false, false, false, false}},
        // A half kopeck rounds away from zero: 0,37 × 78,50 = 29,045.
        {"a half kopeck", {0.37}, 78.5, std::nullopt, {29.05}, {false}},
        // 3 × 0,335 at 2,00: each 0,67 (2,01 in all) where the batch cost 2,01 — no kopeck moves.
        {"rounded products that are the cost", {0.335, 0.335, 0.335}, 2.0, 2.01, {0.67, 0.67, 0.67}, {false, false, false}},
        // 0,670, 0,668 and 0,672 round to 2,01 where the expense charged 2,00: the line whose product lies
        // lowest in its kopeck gives it back.
        {"a kopeck too many", {0.335, 0.334, 0.336}, 2.0, 2.0, {0.67, 0.66, 0.67}, {false, true, false}},
        // Three packs at 9,50 shared 1 / 1 / 1 of a charge of 28,50: every line multiplies.
        {"whole packs", {1, 1, 1}, 9.5, 28.5, {9.5, 9.5, 9.5}, {false, false, false}},
        // One line whose expense lines were rounded apart: its sum is the charge, noted.
        {"one line charged a kopeck more", {1.854}, 900.0, 1668.61, {1668.61}, {true}},
        {"nothing issued", {}, 10.0, 0.0, {}, {}},
    };
    for (const PricingCase& c : cases) {
        SCOPED_TRACE(c.name);
        const double* cost = c.cost ? &*c.cost : nullptr;
        const std::vector<PricedLine> lines = PriceTheLines(c.quantities, c.price, cost);
        ASSERT_EQ(lines.size(), c.sums.size());
        long long added = 0;
        for (size_t i = 0; i < lines.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(kop(lines[i].sum), kop(c.sums[i]));
            EXPECT_EQ(lines[i].noted, c.noted[i]);
            EXPECT_EQ(lines[i].price, c.price);
            EXPECT_EQ(lines[i].quantity, c.quantities[i]);
            // A line not noted multiplies.
            if (!lines[i].noted)
                EXPECT_EQ(kop(lines[i].sum), kop(StoreLineSum(lines[i].quantity, lines[i].price)));
            added += kop(lines[i].sum);
        }
        if (c.cost && !lines.empty())
            EXPECT_EQ(added, kop(*c.cost));
    }
}

TEST(PriceLines, ADishLineTakesTheCheapestBatchFirstAndSplitsWhereABatchEnds)
{
    // Sugar: 1,500 kg at 78,50 and 3,540 at 80,00, on three dish lines of 2,000, 1,040 and 2,000 kg.
    const std::vector<PriceLot> lots{{78.5, 1.5, 117.75}, {80.0, 3.54, 283.2}};
    const std::vector<std::vector<LotPiece>> pieces = SplitOverLots({2.0, 1.04, 2.0}, lots);
    ASSERT_EQ(pieces.size(), 3u);
    ASSERT_EQ(pieces[0].size(), 2u);
    EXPECT_EQ(pieces[0][0].lot, 0u);
    EXPECT_DOUBLE_EQ(pieces[0][0].quantity, 1.5);
    EXPECT_EQ(pieces[0][1].lot, 1u);
    EXPECT_DOUBLE_EQ(pieces[0][1].quantity, 0.5);
    ASSERT_EQ(pieces[1].size(), 1u);
    EXPECT_EQ(pieces[1][0].lot, 1u);
    EXPECT_DOUBLE_EQ(pieces[1][0].quantity, 1.04);
    ASSERT_EQ(pieces[2].size(), 1u);
    EXPECT_DOUBLE_EQ(pieces[2][0].quantity, 2.0);

    // Priced: every piece multiplies and the pieces of each price add up to what it cost.
    const std::vector<std::vector<PricedLine>> priced = PriceLinesOf({2.0, 1.04, 2.0}, lots, 0);
    ASSERT_EQ(priced.size(), 3u);
    ASSERT_EQ(priced[0].size(), 2u);
    EXPECT_EQ(kop(priced[0][0].sum), 11775);
    EXPECT_EQ(kop(priced[0][1].sum), 4000);
    EXPECT_EQ(kop(priced[1][0].sum), 8320);
    EXPECT_EQ(kop(priced[2][0].sum), 16000);
    for (const auto& line : priced)
        for (const PricedLine& l : line)
            EXPECT_FALSE(l.noted);
}

TEST(PriceLines, LinesThatTakeLessThanLeftTheStoreStillAddUpToItsCostWithTheKopecksNoted)
{
    // A whole pack more left the store than the dishes need: the lots are shared out to the lines'
    // quantity, and the money is the expense's, the lines that cannot multiply noted.
    const std::vector<PriceLot> lots{{9.5, 4, 38.0}};
    const std::vector<std::vector<PricedLine>> priced = PriceLinesOf({1, 1, 1}, lots, 0, 0);
    long long added = 0;
    int noted = 0;
    for (const auto& line : priced) {
        ASSERT_EQ(line.size(), 1u);
        added += kop(line.front().sum);
        noted += line.front().noted ? 1 : 0;
    }
    EXPECT_EQ(added, 3800);
    EXPECT_EQ(noted, 3);
    std::vector<std::pair<QString, PricedLine>> named;
    for (const auto& line : priced)
        named.emplace_back(QStringLiteral("Какао-порошок"), line.front());
    const QString note = KopeckNote(named, true);
    EXPECT_TRUE(note.contains(QStringLiteral("Какао-порошок: 1 × 9,50 = 9,50, в сумме 12,67"))) << note.toStdString();
    // The note explains the mark each noted line's sum carries, and says what the lines add up to.
    EXPECT_TRUE(note.startsWith(QStringLiteral("* "))) << note.toStdString();
    EXPECT_TRUE(note.contains(QStringLiteral("выданного"))) << note.toStdString();
    EXPECT_EQ(LineSumFormat(priced.front().front()), paper::kMarkedMoney);
    // Before the issue nothing has left the store: the note speaks of the planned cost.
    const QString planned = KopeckNote(named, false);
    EXPECT_FALSE(planned.contains(QStringLiteral("выдан"))) << planned.toStdString();
    EXPECT_TRUE(planned.contains(QStringLiteral("плановой"))) << planned.toStdString();
}

TEST(PriceLines, BeforeTheIssueEachLineIsPricedAtThePlannedPriceAndNothingIsNoted)
{
    const std::vector<std::vector<PricedLine>> priced = PriceLinesOf({1.854, 0.333}, {}, 900.0);
    ASSERT_EQ(priced.size(), 2u);
    EXPECT_EQ(kop(priced[0].front().sum), 166860);
    EXPECT_EQ(kop(priced[1].front().sum), 29970);
    std::vector<std::pair<QString, PricedLine>> named{{QStringLiteral("Масло"), priced[0].front()}};
    EXPECT_TRUE(KopeckNote(named, false).isEmpty());
    EXPECT_EQ(LineSumFormat(priced[0].front()), paper::kMoney);
}

TEST(PriceLines, TheLotsOfAProductAreItsPricesLowestFirst)
{
    const IssueCover none;
    EXPECT_TRUE(LotsOf(none, 1).empty());
    EXPECT_EQ(PriceLineName(78.5), QStringLiteral("в т.ч. по цене 78,50"));
}
