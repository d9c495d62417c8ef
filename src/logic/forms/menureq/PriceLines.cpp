#include "logic/forms/menureq/PriceLines.h"

#include "logic/forms/PaperWriter.h"
#include "platform/db/JetValue.h"

#include "logic/stock/DocumentTotal.h"
#include "logic/stock/WholeUnits.h"
#include "platform/db/PlainNumberText.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace menureqprint {

namespace {

long long kopecks(double money) { return std::llround(money * 100.0); }

// A quantity as the papers print it: its digits, decimal comma, no trailing zeros beyond the thousandth.
QString quantityText(double quantity)
{
    QString text = QString::number(quantity, 'f', 3);
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text.replace(QLatin1Char('.'), QLatin1Char(','));
}

}  // namespace

std::vector<PriceLot> LotsOf(const IssueCover& cover, long long product, const std::vector<long long>& types)
{
    std::map<double, PriceLot> byPrice;
    const auto add = [&](const IssueCover::PricedLots& lots) {
        for (const auto& [price, lot] : lots) {
            PriceLot& to = byPrice[price];
            to.price = price;
            to.quantity += lot.quantity;
            to.cost += lot.cost;
        }
    };
    if (types.empty())
        add(cover.pricesOf(product));
    else
        for (const long long type : types)
            add(cover.pricesOf(product, type));
    std::vector<PriceLot> lots;
    for (const auto& [price, lot] : byPrice)
        if (lot.quantity != 0 || lot.cost != 0)
            lots.push_back(lot);
    return lots;
}

std::vector<PricedLine> PriceTheLines(const std::vector<double>& quantities, double price, const double* cost)
{
    std::vector<PricedLine> lines;
    long long added = 0;
    for (const double given : quantities) {
        // The quantity as the paper prints it, without the binary noise of the shares added up for it
        // (0,78499999999999992 is 0,785): its sum is reckoned on the figure the line states.
        const double q = db::JetValue::roundHalfEven(given, 6);
        const double sum = StoreLineSum(q, price);
        lines.push_back({q, price, sum, false});
        added += kopecks(sum);
    }
    if (!cost || lines.empty() || added == kopecks(*cost))
        return lines;
    // The rounded products do not add up to what the lines cost: the cost's kopecks go to the lines by
    // their exact products, the largest remainders first.
    std::vector<double> exact;
    double products = 0;
    for (const double q : quantities) {
        exact.push_back(std::max(0.0, q * price * 100.0));
        products += exact.back();
    }
    const long long charged = kopecks(*cost);
    for (double& e : exact)
        e = products > 0 ? e / products * static_cast<double>(charged) : static_cast<double>(charged) / static_cast<double>(exact.size());
    const std::vector<long long> shared = InWholeUnits(exact, charged);
    for (size_t i = 0; i < lines.size(); ++i) {
        const double sum = static_cast<double>(shared[i]) / 100.0;
        lines[i].noted = kopecks(sum) != kopecks(lines[i].sum);
        lines[i].sum = sum;
    }
    return lines;
}

std::vector<std::vector<LotPiece>> SplitOverLots(const std::vector<double>& quantities, const std::vector<PriceLot>& lots, int digits)
{
    std::vector<std::vector<LotPiece>> pieces(quantities.size());
    if (lots.empty())
        return pieces;
    const double unit = std::pow(10.0, digits);
    std::vector<long long> lineUnits;
    long long total = 0;
    for (const double q : quantities) {
        lineUnits.push_back(std::max(0LL, std::llround(q * unit)));
        total += lineUnits.back();
    }
    // Each lot's share of what the lines add up to, in whole units.
    std::vector<double> exact;
    double lotsTotal = 0;
    for (const PriceLot& lot : lots)
        lotsTotal += std::max(0.0, lot.quantity);
    for (const PriceLot& lot : lots)
        exact.push_back(lotsTotal > 0 ? std::max(0.0, lot.quantity) / lotsTotal * static_cast<double>(total) : 0.0);
    // Lots of no quantity (a price corrected to a sum alone): the lines take the dearest.
    if (lotsTotal <= 0)
        exact.back() = static_cast<double>(total);
    std::vector<long long> left = InWholeUnits(exact, total);
    size_t lot = 0;
    for (size_t i = 0; i < quantities.size(); ++i) {
        long long need = lineUnits[i];
        while (need > 0) {
            while (lot + 1 < lots.size() && left[lot] <= 0)
                ++lot;
            const long long taken = lot + 1 == lots.size() ? need : std::min(need, left[lot]);
            pieces[i].push_back({lot, static_cast<double>(taken) / unit});
            left[lot] -= taken;
            need -= taken;
        }
        // A line whose quantity is not a whole number of units (or below one) keeps it as it stands.
        if (pieces[i].size() == 1)
            pieces[i].front().quantity = quantities[i];
        else if (pieces[i].empty() && quantities[i] != 0)
            pieces[i].push_back({lot, quantities[i]});
    }
    return pieces;
}

std::vector<std::vector<PricedLine>> PriceLinesOf(const std::vector<double>& quantities, const std::vector<PriceLot>& lots,
                                                  double plannedPrice, int digits)
{
    std::vector<std::vector<PricedLine>> priced(quantities.size());
    if (lots.empty()) {
        const std::vector<PricedLine> lines = PriceTheLines(quantities, plannedPrice);
        for (size_t i = 0; i < lines.size(); ++i)
            priced[i].push_back(lines[i]);
        return priced;
    }
    const std::vector<std::vector<LotPiece>> pieces = SplitOverLots(quantities, lots, digits);
    // The pieces of each lot priced together, so that they add up to what the lot cost.
    for (size_t l = 0; l < lots.size(); ++l) {
        std::vector<std::pair<size_t, size_t>> at;   // line, piece
        std::vector<double> of;
        for (size_t i = 0; i < pieces.size(); ++i)
            for (size_t k = 0; k < pieces[i].size(); ++k)
                if (pieces[i][k].lot == l) {
                    at.emplace_back(i, k);
                    of.push_back(pieces[i][k].quantity);
                }
        const std::vector<PricedLine> lines = PriceTheLines(of, lots[l].price, &lots[l].cost);
        for (size_t j = 0; j < at.size(); ++j)
            priced[at[j].first].push_back(lines[j]);
    }
    // Each line's pieces in the order of their prices.
    for (std::vector<PricedLine>& line : priced)
        std::stable_sort(line.begin(), line.end(), [](const PricedLine& a, const PricedLine& b) { return a.price < b.price; });
    return priced;
}

QString KopeckNote(const std::vector<std::pair<QString, PricedLine>>& lines, bool issued)
{
    QStringList noted;
    for (const auto& [name, line] : lines)
        if (line.noted)
            noted << QStringLiteral("%1: %2 × %3 = %4, в сумме %5")
                         .arg(name.trimmed(), quantityText(line.quantity), db::priceText(line.price),
                              db::moneyText(StoreLineSum(line.quantity, line.price)), db::moneyText(line.sum));
    if (noted.isEmpty())
        return QString();
    return (issued ? QStringLiteral("* Суммы строк одной цены равны стоимости выданного по ней со склада")
                   : QStringLiteral("* Суммы строк одной цены равны плановой стоимости продукта к выдаче")) +
           QStringLiteral("; копейки округления отданы строкам с наибольшими остатками, поэтому сумма строки, отмеченной «*», "
                          "отличается от количества, умноженного на цену: ") +
           noted.join(QStringLiteral("; ")) + QLatin1Char('.');
}

QString LineSumFormat(const PricedLine& line)
{
    return line.noted ? paper::kMarkedMoney : paper::kMoney;
}

QString PriceLineName(double price)
{
    return QStringLiteral("в т.ч. по цене ") + db::priceText(price);
}

}  // namespace menureqprint
