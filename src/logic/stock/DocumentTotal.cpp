#include "logic/stock/DocumentTotal.h"

#include "data/common/AppState.h"
#include "data/common/DbAccess.h"
#include "platform/db/Database.h"
#include "platform/db/JetValue.h"
#include "platform/db/PlainNumberText.h"
#include "logic/stock/DayCost.h"
#include "logic/stock/DayMenuServing.h"
#include "logic/stock/IssuedDayMenuCost.h"
#include "logic/stock/IssuedRecipes.h"
#include "logic/stock/ShortageReport.h"
#include "logic/stock/StoreDocumentHooks.h"
#include "logic/stock/WholeUnits.h"
#include "platform/db/StoredValue.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include <QString>

namespace {

struct TotalSource {
    int code;
    const char* header;      // the header table
    const char* lines;       // the line table
    bool pricedByBatch;      // the lines' price is that of the batch they draw on
};

const TotalSource kSources[] = {
    {22, "expence_docum", "expense", true},
    {24, "receipt", "storage", false},
    {25, "spisanie", "spisanie_point", true},
    {28, "orders", "order_point", false},
};

const TotalSource* sourceFor(int code)
{
    for (const TotalSource& s : kSources)
        if (s.code == code)
            return &s;
    return nullptr;
}

constexpr int kDayMenu = 11;

QVariant firstValue(db::Database& database, const QString& sql, int column = 0)
{
    auto rs = database.openRecordset(sql, db::RecordsetType::Snapshot);
    return rs->eof() ? QVariant() : rs->value(column);
}

using db::stored::number;

}  // namespace

std::optional<double> DayMenuTotalNow(db::Database& database, long long dayMenuId)
{
    auto header = database.openRecordset(
        QStringLiteral("select d.ddate, d.filtr, t.status from day_menu as d left join type_menu as t on t.id=d.id_type_menu "
                       "where d.id=?"),
        db::RecordsetType::Snapshot, {dayMenuId});
    if (header->eof())
        return std::nullopt;
    const QDate date = header->value(0).toDateTime().date();
    const long long filtr = static_cast<long long>(number(header->value(1)));
    const bool byCategory = number(header->value(2)) == 1;
    header.reset();
    const bool storeAccounting = StoreAccountingOn(&database);
    const DayMenuCostBasis basis = DayMenuCostBasisOf(storeAccounting, filtr);
    std::vector<DayMenuPortion> portions;
    std::vector<double> eaters;
    {
        const DayMenuLinesSql lines = DayMenuLines(database, dayMenuId, byCategory);
        auto rs = database.openRecordset(QStringLiteral("select o.id_card_recipe, ") + lines.output +
                                             QStringLiteral(", c.cost, quantity, o.id_type_eating, dmp.id_eating ") + lines.from,
                                         db::RecordsetType::Snapshot, {dayMenuId});
        for (; !rs->eof(); rs->moveNext()) {
            portions.push_back({rs->value(0).toLongLong(), number(rs->value(1)), number(rs->value(2)), dayMenuId,
                                db::stored::whole(rs->value(4)), db::stored::whole(rs->value(5))});
            eaters.push_back(number(rs->value(3)));
        }
    }
    double total = 0;
    // A day with a menu-requirement costs what its papers state: once its expense is executed what the
    // expense gave its dishes, whatever its basis; before that its dishes' parts of the day's planned cost.
    // A dish its menu-requirement does not list, and a day without one, is priced by the day's basis: an
    // approved day without an executed expense by the grams its menu-requirement recorded, whatever the
    // recipes became since.
    // (A day without dish lines costs nothing, whatever its papers say: they are not read then.)
    const std::optional<DayMenuDishCosts> papers =
        portions.empty() ? std::nullopt : DayMenuCostOfItsPapers(database, dayMenuId, byCategory);
    std::vector<std::optional<double>> stated(portions.size());
    if (papers) {
        std::vector<DayMenuRow> rows;
        for (size_t i = 0; i < portions.size(); ++i)
            rows.push_back({portions[i].cardId, portions[i].eaterTypeId, byCategory ? 0LL : portions[i].mealId, eaters[i]});
        stated = DayMenuRowCosts(*papers, rows);
    }
    std::vector<DayMenuPortion> own;
    std::vector<size_t> ownRows;
    for (size_t i = 0; i < portions.size(); ++i) {
        if (stated[i])
            total += *stated[i];
        else if (!papers || !papers->issued) {
            own.push_back(portions[i]);
            ownRows.push_back(i);
        }
    }
    if (!own.empty()) {
        const IssuedRecipes issued = IssuedRecipes::OfDayMenu(database, dayMenuId);
        const std::vector<double> costs = DayMenuPortionCosts(basis, own, date, &issued);
        for (size_t k = 0; k < costs.size(); ++k)
            total += DayMenuLineCost(eaters[ownRows[k]], costs[k]);
    }
    return db::JetValue::roundMoney(total);
}

namespace {

// The day menu priced by its stored basis at its own date, stored as its total.
std::optional<double> dayMenuTotal(db::Database& database, long long dayMenuId)
{
    const std::optional<double> total = DayMenuTotalNow(database, dayMenuId);
    if (!total)
        return std::nullopt;
    database.execute(QStringLiteral("update day_menu set [SUM]=? where id=?"), {*total, dayMenuId});
    // What changes the day's total (its date, basis, counts, issue) changes its menu-requirements' cost:
    // theirs follows, so that the journals of both state one figure.
    WriteMenuRequirementCostsOfDay(database, dayMenuId);
    return total;
}

}  // namespace

DayMenuCostBasis DayMenuCostBasisOf(bool storeAccounting, long long filtr)
{
    if (storeAccounting)
        return filtr == 2 ? DayMenuCostBasis::CardCost : filtr == 1 ? DayMenuCostBasis::PlannedPrices : DayMenuCostBasis::LatestReceipts;
    return filtr == 1 ? DayMenuCostBasis::CardCost : DayMenuCostBasis::PlannedPrices;
}

QString DayMenuCostCaption(DayMenuCostBasis basis, const QDate& date)
{
    QString words;
    switch (basis) {
    case DayMenuCostBasis::LatestReceipts: words = QStringLiteral("по последней поставке"); break;
    case DayMenuCostBasis::PlannedPrices: words = QStringLiteral("по плановой цене продуктов"); break;
    case DayMenuCostBasis::CardCost: return QStringLiteral("по плановой цене тех.карт");
    }
    return date.isValid() ? words + QStringLiteral(" на ") + date.toString(QStringLiteral("dd.MM.yyyy")) : words;
}

std::vector<double> DayMenuPortionCosts(DayMenuCostBasis basis, const std::vector<DayMenuPortion>& portions, const QDate& date,
                                        const IssuedRecipes* issued)
{
    if (issued && !issued->empty()) {
        // The portions the issued day recorded are priced by what it recorded; the rest as they stand.
        const IssuedRecipes::Prices prices =
            basis == DayMenuCostBasis::LatestReceipts ? IssuedRecipes::Prices::LatestReceipt : IssuedRecipes::Prices::Planned;
        std::vector<double> costs(portions.size(), 0.0);
        std::vector<DayMenuPortion> others;
        std::vector<size_t> placeOfOthers;
        for (size_t i = 0; i < portions.size(); ++i) {
            const DayMenuPortion& p = portions[i];
            if (const std::optional<double> cost = issued->cost(p.dayMenuId, p.cardId, p.eaterTypeId, p.mealId, prices, date)) {
                costs[i] = static_cast<float>(*cost);
            } else {
                others.push_back(p);
                placeOfOthers.push_back(i);
            }
        }
        const std::vector<double> rest = DayMenuPortionCosts(basis, others, date);
        for (size_t k = 0; k < rest.size(); ++k)
            costs[placeOfOthers[k]] = rest[k];
        return costs;
    }
    const StoreDocumentHooks& hooks = storeDocumentHooks();
    std::vector<double> costs(portions.size(), 0.0);
    // Portions are figured in single precision, as the editor has always shown them.
    switch (basis) {
    case DayMenuCostBasis::CardCost:
        for (size_t i = 0; i < portions.size(); ++i)
            costs[i] = static_cast<float>(portions[i].cardCost * portions[i].output / 100);
        break;
    case DayMenuCostBasis::LatestReceipts:
        if (hooks.dishCostsByLastReceipt && !portions.empty()) {
            std::vector<DishPortion> dishes;
            for (const DayMenuPortion& p : portions)
                dishes.push_back({p.cardId, p.output});
            const std::vector<double> priced = hooks.dishCostsByLastReceipt(dishes, date);
            for (size_t i = 0; i < portions.size() && i < priced.size(); ++i)
                costs[i] = static_cast<float>(priced[i]);
        }
        break;
    case DayMenuCostBasis::PlannedPrices:
        if (hooks.dishCostByPlannedPrice) {
            std::map<std::pair<long long, double>, double> known;   // each dish and output priced once
            for (size_t i = 0; i < portions.size(); ++i) {
                const std::pair<long long, double> key{portions[i].cardId, portions[i].output};
                auto it = known.find(key);
                if (it == known.end())
                    it = known.emplace(key, static_cast<float>(hooks.dishCostByPlannedPrice(key.first, key.second, date))).first;
                costs[i] = it->second;
            }
        }
        break;
    }
    return costs;
}

double DayMenuLineCost(double eaters, double portion)
{
    // Money: the eaters times the portion as it is shown (in kopecks), so that every line multiplies as
    // printed and the total is the sum of the lines as they are shown and printed.
    return db::JetValue::roundMoney(eaters * db::JetValue::roundMoney(portion));
}

DayMenuLinesSql DayMenuLines(db::Database& database, long long dayMenuId, bool byCategory)
{
    const ServedOutputOfDay served = ServedOutputOfDayLines(database, dayMenuId, QStringLiteral("o.id_card_recipe"),
                                                            QStringLiteral("o.id_type_eating"), QStringLiteral("o.output1"));
    const QString from =
        QStringLiteral("FROM output AS o%3, day_menu_point AS dmp, card_recipes AS c,%1, quantity_eating AS qe, type_eating AS te "
                       "Where  dmp.id_card_recipe = o.id_card_recipe And dmp.id_day_menu = ? And c.id = o.id_card_recipe And %2 "
                       "And qe.id_day_menu_point = dmp.id And te.id = qe.id_type_eating And o.id_type_eating = te.id")
            .arg(byCategory ? QStringLiteral("type_meal as tmm") : QStringLiteral("eating AS ee"),
                 byCategory ? QStringLiteral("tmm.id=c.id_type_meal") : QStringLiteral("ee.id = dmp.id_eating"), served.join);
    return {from, served.expression};
}

namespace {

// A number as the decimal it stands for (its shortest decimal form): digits × 10^exponent.
struct Decimal {
    unsigned __int128 digits = 0;
    int exponent = 0;
    bool negative = false;
};

std::optional<Decimal> decimalOf(double value)
{
    if (!std::isfinite(value))
        return std::nullopt;
    char buf[64];
    const auto written = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    if (written.ec != std::errc())
        return std::nullopt;
    const std::string_view text(buf, size_t(written.ptr - buf));
    const size_t e = text.find('e');
    if (e == std::string_view::npos)
        return std::nullopt;
    Decimal d;
    int fractionDigits = 0;
    bool afterPoint = false;
    for (const char c : text.substr(0, e)) {
        if (c == '-') {
            d.negative = true;
        } else if (c == '.') {
            afterPoint = true;
        } else {
            d.digits = d.digits * 10 + unsigned(c - '0');
            fractionDigits += afterPoint ? 1 : 0;
        }
    }
    int power = 0;
    const std::string_view exponentText = text.substr(e + 1);
    std::from_chars(exponentText.data() + (exponentText.front() == '+' ? 1 : 0), exponentText.data() + exponentText.size(), power);
    d.exponent = power - fractionDigits;
    return d;
}

// The double nearest `digits` hundredths.
double fromHundredths(unsigned __int128 hundredths, bool negative)
{
    // Below 2^53 the count is a double as it stands, and one division by 100 is rounded once, to the
    // nearest: the double the text "<count>e-2" reads as.
    constexpr unsigned __int128 kExact = static_cast<unsigned __int128>(1) << 53;
    if (hundredths < kExact) {
        const double value = static_cast<double>(static_cast<unsigned long long>(hundredths)) / 100.0;
        return negative && value != 0 ? -value : value;
    }
    std::string text;
    do {
        text.insert(text.begin(), char('0' + int(hundredths % 10)));
        hundredths /= 10;
    } while (hundredths > 0);
    text += "e-2";
    double value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return negative && value != 0 ? -value : value;
}

}  // namespace

double StoreLineSum(double quantity, double price)
{
    // The exact product of the two decimals (up to 17 digits each, so within 128 bits), rounded once to
    // the kopeck, halves away from zero: 0,37 × 78,50 = 29,045 gives 29,05, though the nearest double
    // of the product lies below the half.
    const std::optional<Decimal> a = decimalOf(quantity);
    const std::optional<Decimal> b = decimalOf(price);
    if (!a || !b)
        return db::JetValue::roundMoney(quantity * price);
    const unsigned __int128 digits = a->digits * b->digits;
    const bool negative = a->negative != b->negative;
    int exponent = a->exponent + b->exponent;
    if (digits == 0)
        return 0;
    // To hundredths: up by whole powers of ten, or down with the half looked at once.
    if (exponent >= -2) {
        if (exponent > 2)   // whole thousands: no kopecks to round
            return db::JetValue::roundMoney(quantity * price);
        unsigned __int128 hundredths = digits;
        for (; exponent > -2; --exponent)
            hundredths *= 10;
        return fromHundredths(hundredths, negative);
    }
    const int cut = -2 - exponent;
    if (cut > 36)   // the product is far below a kopeck
        return 0;
    unsigned __int128 power = 1;
    for (int i = 0; i < cut; ++i)
        power *= 10;
    unsigned __int128 hundredths = digits / power;
    if ((digits % power) * 2 >= power)
        ++hundredths;
    return fromHundredths(hundredths, negative);
}

std::vector<double> StoreLineSums(const std::vector<StoreLineFigures>& lines)
{
    std::vector<double> sums(lines.size());
    // The lines of each document and batch, in the order of their keys (then as they come).
    std::map<std::pair<long long, long long>, std::vector<size_t>> batches;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].batchId > 0 && lines[i].quantity > 0)
            batches[{lines[i].documentId, lines[i].batchId}].push_back(i);
        else
            sums[i] = StoreLineSum(lines[i].quantity, lines[i].price);
    }
    for (auto& [key, members] : batches) {
        if (members.size() == 1) {
            sums[members.front()] = StoreLineSum(lines[members.front()].quantity, lines[members.front()].price);
            continue;
        }
        std::stable_sort(members.begin(), members.end(), [&](size_t a, size_t b) { return lines[a].lineId < lines[b].lineId; });
        // The quantities are Single fields' decimals: added to the millionth they are the decimal the
        // batch gave, with no trace of binary fractions to tip the batch's rounding.
        double quantity = 0;
        for (const size_t i : members)
            quantity += lines[i].quantity;
        quantity = std::round(quantity * 1e6) / 1e6;
        const double price = lines[members.front()].price;
        const double batchMoney = StoreLineSum(quantity, price);
        if (batchMoney < 0 || price < 0) {
            for (const size_t i : members)
                sums[i] = StoreLineSum(lines[i].quantity, lines[i].price);
            continue;
        }
        std::vector<double> exact;
        exact.reserve(members.size());
        for (const size_t i : members)
            exact.push_back(lines[i].quantity * price * 100.0);
        const std::vector<long long> kopecks = InWholeUnits(exact, std::llround(batchMoney * 100.0));
        for (size_t k = 0; k < members.size(); ++k)
            sums[members[k]] = static_cast<double>(kopecks[k]) / 100.0;
    }
    return sums;
}

namespace {

// The lines of a document of `source` as its total counts them.
std::vector<StoreLineFigures> documentLines(db::Database& database, const TotalSource& source, long long documentId)
{
    const QString header = QString::fromLatin1(source.header);
    const QString linesSql = source.pricedByBatch ? QStringLiteral(
                                                        "select u.id, s.id, s.cost, u.quantity from %1 as u,storage as s where "
                                                        "s.id=u.id_storage and u.id_%2=?")
                                                        .arg(QString::fromLatin1(source.lines), header)
                                                  : QStringLiteral("select u.id, 0, u.cost, u.quantity from %1 as u where u.id_%2=?")
                                                        .arg(QString::fromLatin1(source.lines), header);
    std::vector<StoreLineFigures> lines;
    auto rs = database.openRecordset(linesSql, db::RecordsetType::Snapshot, {documentId});
    for (; !rs->eof(); rs->moveNext())
        lines.push_back({number(rs->value(3)), number(rs->value(2)), db::stored::whole(rs->value(1)), db::stored::whole(rs->value(0)),
                         documentId});
    return lines;
}

}  // namespace

std::map<long long, double> StoreDocumentLineSums(db::Database& database, int code, long long documentId)
{
    std::map<long long, double> sums;
    const TotalSource* source = sourceFor(code);
    if (!source)
        return sums;
    const std::vector<StoreLineFigures> lines = documentLines(database, *source, documentId);
    const std::vector<double> each = StoreLineSums(lines);
    for (size_t i = 0; i < lines.size(); ++i)
        sums[lines[i].lineId] = each[i];
    return sums;
}

std::optional<double> WriteDocumentTotal(db::Database& database, int code, long long documentId)
{
    if (code == kDayMenu)
        return dayMenuTotal(database, documentId);
    const TotalSource* source = sourceFor(code);
    if (!source)
        return std::nullopt;
    return WriteDocumentTotalOf(database, code, documentId, documentLines(database, *source, documentId));
}

namespace {

// Each line's sum to the kopeck, as the line shows and the paper prints it; the document's sum is
// theirs added up.
double totalOfLines(long long documentId, const std::vector<StoreLineFigures>& lines)
{
    std::vector<StoreLineFigures> own = lines;
    for (StoreLineFigures& line : own)
        line.documentId = documentId;
    double total = 0;
    for (const double sum : StoreLineSums(own))
        total += sum;
    return db::JetValue::roundMoney(total);
}

}  // namespace

std::optional<double> DocumentTotalByLines(db::Database& database, int code, long long documentId)
{
    const TotalSource* source = code == kDayMenu ? nullptr : sourceFor(code);
    if (!source)
        return std::nullopt;
    return totalOfLines(documentId, documentLines(database, *source, documentId));
}

double WriteDocumentTotalOf(db::Database& database, int code, long long documentId, const std::vector<StoreLineFigures>& lines)
{
    const TotalSource* source = sourceFor(code);
    if (!source || code == kDayMenu)
        throw db::DbError(QStringLiteral("Документ этого вида не имеет суммы по строкам."));
    const QString header = QString::fromLatin1(source->header);
    const double total = totalOfLines(documentId, lines);
    database.execute(QStringLiteral("update %1 set [SUM]=? where id=?").arg(header), {total, documentId});
    // A menu-requirement costs what its expense issued once it is executed (a price corrected after the
    // issue reprices it), its planned cost before: its stored cost follows, as its journal shows it.
    if (code == 22) {
        WriteMenuRequirementCostsOfExpense(database, documentId);
        // So does the day menu it issued, once executed: the day cost what the expense gave its dishes.
        std::vector<long long> days;
        auto rs = database.openRecordset(QStringLiteral("select distinct t.ID_day_menu from menutr as m, menutm as t, expence_docum as e "
                                                        "where m.id_ex=? and t.IDM=m.IDM and e.id=m.id_ex and e.status=-1"),
                                         db::RecordsetType::Snapshot, {documentId});
        for (; !rs->eof(); rs->moveNext())
            days.push_back(db::stored::whole(rs->value(0)));
        rs.reset();
        for (const long long day : days)
            dayMenuTotal(database, day);
    }
    return total;
}

void UpdateDocumentTotal(int code, long long documentId)
{
    db::Database* database = currentDatabase();
    if (!database)
        return;
    try {
        WriteDocumentTotal(*database, code, documentId);
    } catch (const std::exception&) {
    }
}

QStringList WriteTotalsOfIssuesFrom(db::Database& database, long long batchId)
{
    struct Issue {
        QDate date;
        int code = 0;
        long long id = 0;
        double total = 0;
    };
    std::vector<Issue> issues;
    for (const auto& [code, date] : {std::pair{22, "ddate"}, std::pair{25, "wdate"}}) {
        const TotalSource* source = sourceFor(code);
        auto rs = database.openRecordset(QStringLiteral("select d.id, d.%1, d.[SUM] from %2 as d where d.id in (select u.id_%2 from "
                                                        "%3 as u where u.id_storage=?)")
                                             .arg(QString::fromLatin1(date), QString::fromLatin1(source->header),
                                                  QString::fromLatin1(source->lines)),
                                         db::RecordsetType::Snapshot, {batchId});
        for (; !rs->eof(); rs->moveNext())
            issues.push_back({rs->value(1).toDateTime().date(), code, static_cast<long long>(number(rs->value(0))), number(rs->value(2))});
    }
    std::sort(issues.begin(), issues.end(),
              [](const Issue& a, const Issue& b) { return std::tie(a.date, a.code, a.id) < std::tie(b.date, b.code, b.id); });
    QStringList changed;
    for (const Issue& issue : issues) {
        const double total = WriteDocumentTotal(database, issue.code, issue.id).value_or(0.0);
        // A sum stored before sums were kept to the kopeck is compared as it was shown.
        if (total != db::JetValue::roundMoney(issue.total))
            changed << QStringLiteral("%1: %2 -> %3")
                           .arg(StoreDocumentName(database, issue.code, issue.id), db::moneyText(issue.total),
                                db::moneyText(total));
    }
    return changed;
}
