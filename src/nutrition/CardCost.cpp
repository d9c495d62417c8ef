#include "nutrition/CardCost.h"

#include "data/common/ActionLog.h"
#include "data/common/AppState.h"
#include "data/common/DbAccess.h"
#include "data/common/FailedAction.h"
#include "nutrition/CalculationTransaction.h"
#include "nutrition/NestingPath.h"
#include "nutrition/SeasonalLosses.h"
#include "nutrition/SqlNumber.h"
#include "platform/core/Messages.h"
#include "platform/core/StatusReporter.h"
#include "platform/db/Database.h"
#include "platform/db/JetValue.h"
#include "platform/db/Recordset.h"
#include "platform/db/StoredValue.h"

#include <QDate>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace {

double roundToDigits(double value)
{
    return db::JetValue::roundHalfEven(value, appState().roundingDigits);
}

struct ProductRow {
    long long productId = 0;
    QString name;
    QVariant plannedPrice;
    QVariant unit;
    double brutto = 0.0;
};

// The price of one gram at the planned price; 0 when there is none to use.
double plannedPricePerGram(const ProductRow& row)
{
    const auto price = db::JetValue::toNumber(row.plannedPrice);
    if (!price)
        return 0.0;
    const QVariant factor = row.unit.isNull() || !row.unit.isValid()
                                ? QVariant()
                                : DbLookupValue(QStringLiteral("select * from ed_izmer where id=?;"), QStringLiteral("koef"), {db::stored::whole(row.unit)});
    const double koef = db::stored::number(factor);
    if (koef == 0.0) {
        WriteLog(QStringLiteral("Расчет стоимости: у продукта \"%1\" нет единицы измерения с ненулевым коэффициентом, цена принята за 0")
                     .arg(row.name));
        return 0.0;
    }
    return *price / koef;
}

// The price of a gram of a product row: its planned price, or what a caller's price source says.
using GramPrice = std::function<double(const ProductRow&)>;

double plannedCost(long long card, bool seasonal, SeasonalLossTable& seasons, NestingPath& path, std::vector<CardCostLine>* lines = nullptr,
                   const GramPrice& price = {})
{
    db::Database* database = currentDatabase();
    if (!database)
        return 0.0;
    double sum = 0.0;
    std::vector<ProductRow> rows;
    std::vector<std::pair<long long, double>> nested;
    try {
        auto rs = database->openRecordset(QStringLiteral("select pname,plpris,id_ed_izmer,recipes.* from products,recipes where "
                                                         "products.id=recipes.id_product and id_card_recipes=? and isvariant=0 and "
                                                         "iscomment=0 and iscard=0;"),
                                          db::RecordsetType::Snapshot, {card});
        for (; !rs->eof(); rs->moveNext())
            rows.push_back({rs->value(QStringLiteral("id_product")).toLongLong(), rs->value(QStringLiteral("pname")).toString(),
                            rs->value(QStringLiteral("plpris")), rs->value(QStringLiteral("id_ed_izmer")),
                            db::stored::number(rs->value(QStringLiteral("brutto")))});
        const QString nestedSql = QStringLiteral("select * from recipes where id_card_recipes=? and iscard=-1 and isvariant=0 and iscomment=0");
        if (DbRecordCount(nestedSql, {card}) > 0) {
            auto n = database->openRecordset(nestedSql, db::RecordsetType::Snapshot, {card});
            for (; !n->eof(); n->moveNext())
                nested.emplace_back(n->value(QStringLiteral("id_product")).toLongLong(), db::stored::number(n->value(QStringLiteral("netto"))));
        }
    } catch (...) {
    }
    for (const ProductRow& row : rows) {
        const double grams = seasonal ? seasons.apply(row.productId, row.brutto) : row.brutto;
        const double perGram = price ? price(row) : plannedPricePerGram(row);
        sum += grams * perGram;
        if (lines)
            lines->push_back({row.name, false, grams, perGram * 1000.0, grams * perGram});
    }
    path.insert(card);
    for (const auto& [nestedCard, netto] : nested) {
        if (MayExpandNested(nestedCard, card, path)) {
            const double per100 = roundToDigits(plannedCost(nestedCard, seasonal, seasons, path, nullptr, price));
            sum += netto * per100 / 100.0;
            if (lines)
                lines->push_back({DbLookupValue(QStringLiteral("select cname from card_recipes where id=?;"), QStringLiteral("cname"), {nestedCard})
                                      .toString()
                                      .trimmed(),
                                  true, netto, per100 * 10.0, netto * per100 / 100.0});
        }
    }
    path.remove(card);
    return sum;
}

}  // namespace

double CardPlannedCost(long long cardId)
{
    NestingPath path;
    SeasonalLossTable seasons(QDate::currentDate());
    return roundToDigits(plannedCost(cardId, SeasonalLossesSwitchedOn(), seasons, path));
}

std::vector<CardCostLine> CardPlannedCostLines(long long cardId, const QDate& onDate)
{
    NestingPath path;
    SeasonalLossTable seasons(onDate.isValid() ? onDate : QDate::currentDate());
    std::vector<CardCostLine> lines;
    plannedCost(cardId, SeasonalLossesSwitchedOn(), seasons, path, &lines);
    return lines;
}

std::vector<CardCostLine> CardLastReceiptCostLines(long long cardId, const QDate& onDate, long long storeId, QStringList* plannedProducts)
{
    std::vector<CardCostLine> lines;
    NestingPath path;
    SeasonalLossTable seasons(onDate);
    // The highest price of a gram among the product's batches of its last approved receipt up to the date.
    // Without a store every store's batches count.
    const bool oneStore = storeId > 0;
    const QString sql = QStringLiteral("select max(s.cost/e.koef) as p from storage as s, receipt as r, ed_izmer as e where s.id_receipt=r.id and "
                                       "r.status=true and e.id=s.id_ed_izmer and e.koef>0 and s.id_product=?") +
                        (oneStore ? QStringLiteral(" and s.IDSS=?") : QString()) +
                        QStringLiteral(" and r.rdate=(select max(r2.rdate) from storage as s2, receipt as r2 where s2.id_receipt=r2.id "
                                       "and r2.status=true and s2.id_product=?") +
                        (oneStore ? QStringLiteral(" and s2.IDSS=?") : QString()) + QStringLiteral(" and r2.rdate<=?);");
    const GramPrice lastReceipt = [&](const ProductRow& row) {
        const db::SqlParams values = oneStore ? db::SqlParams{row.productId, storeId, row.productId, storeId, onDate}
                                              : db::SqlParams{row.productId, row.productId, onDate};
        const QVariant received = DbLookupValue(sql, QStringLiteral("p"), values);
        if (const auto price = db::JetValue::toNumber(received))
            return *price;
        // Never delivered by then: the planned price stands in, and the paper names the product.
        if (plannedProducts && !plannedProducts->contains(row.name))
            plannedProducts->append(row.name);
        return plannedPricePerGram(row);
    };
    QStringList planned;
    if (!plannedProducts)
        plannedProducts = &planned;
    plannedCost(cardId, SeasonalLossesSwitchedOn(), seasons, path, &lines, lastReceipt);
    // The paper says of each such line that its price is the planned one.
    for (CardCostLine& line : lines)
        if (!line.dish && plannedProducts->contains(line.name))
            line.name += QStringLiteral(" (плановая цена: поставок не было)");
    return lines;
}

bool StoreCardPlannedCost(long long cardId)
{
    db::Database* database = currentDatabase();
    if (!database)
        return false;
    try {
        auto rs = database->openRecordset(QStringLiteral("select * from card_recipes where id = ?;"), db::RecordsetType::Dynaset, {cardId});
        if (rs->eof())
            return false;
        const double cost = CardPlannedCost(cardId);
        rs->edit();
        rs->setValue(QStringLiteral("cost"), cost);
        rs->update();
        return true;
    } catch (...) {
        return false;
    }
}

int RecalcCardCosts(long long categoryId)
{
    const QString category =
        DbLookupValue(QStringLiteral("select * from type_meal where id=?;"), QStringLiteral("tname"), {categoryId}).toString();
    const MsgAnswer answer = Messages::show(
        QStringLiteral("Пересчитать стоимость технологических карт категории \"") + category +
            QStringLiteral("\"? \"Да\" - пересчет стоимости карт только выбранной категории, \"Нет\" - пересчет стоимости всех "
                           "технологических карт, \"Отмена\" - не пересчитывать."),
        MsgIcon::Question, MsgButtons::YesNoCancel);
    QString cardsSql;
    db::SqlParams cardsValues;
    long long total = 0;
    if (answer == MsgAnswer::Yes) {
        cardsSql = QStringLiteral("select * from card_recipes where id_type_meal=?;");
        cardsValues = {categoryId};
        total = DbRecordCount(cardsSql, cardsValues);
    } else if (answer == MsgAnswer::No) {
        cardsSql = QStringLiteral("select * from card_recipes ;");
        total = DbRecordCount(QStringLiteral("select * from card_recipes;"));
    } else {
        return 0;
    }
    db::Database* database = currentDatabase();
    if (!database)
        return 0;
    std::vector<long long> cards;
    try {
        auto rs = database->openRecordset(cardsSql, db::RecordsetType::Snapshot, cardsValues);
        for (; !rs->eof(); rs->moveNext())
            cards.push_back(rs->value(QStringLiteral("id")).toLongLong());
    } catch (...) {
    }
    int done = 0;
    CalculationTransaction transaction(database);
    for (long long card : cards) {
        StoreCardPlannedCost(card);
        ++done;
        StatusReporter::current().setStatusText(QStringLiteral("Пересчитана стоимость карт %1 из %2").arg(done).arg(total));
    }
    if (!transaction.commit()) {
        // Nothing of the run was kept: it is not told as done.
        if (!FailedAction::tellFileFailure(transaction.failure()))
            Messages::warning(QStringLiteral("Пересчет стоимости не выполнен: база данных отказала в записи."));
        StatusReporter::current().setStatusText(QStringLiteral("Пересчет стоимости не выполнен"));
        return 0;
    }
    if (done > 0) {
        Messages::info(QStringLiteral("Пересчет выполнен."));
        StatusReporter::current().setStatusText(QStringLiteral("Готово."));
    }
    return done;
}

QString CostingNormFormat(int digits)
{
    return QStringLiteral("0.") + QString(std::max(1, digits), QLatin1Char('0'));
}

namespace {

// To the kopeck as a sum is checked by hand: the decimal value, halves away from nought.
double kopecks(double value)
{
    return db::JetValue::roundMoney(db::JetValue::roundHalfEven(value, 9));
}

}  // namespace

double CostingPrice(const CardCostLine& line)
{
    return kopecks(line.pricePerKilogram);
}

CardCosting CostCardFor100Dishes(const std::vector<CardCostLine>& lines, double outputGrams)
{
    CardCosting costing;
    for (const CardCostLine& line : lines) {
        CostedLine c;
        c.price = CostingPrice(line);
        // The grams of a line are those of 100 g of the dish: 100 dishes take output/100 times as many.
        const double kilograms = line.grams * outputGrams / 100.0 * 100.0 / 1000.0;
        // Three significant figures at least, and as many digits as keep the line's sum where the exact
        // grams put it (their rounding moves it by less than half a kopeck): one dish then costs what its
        // products cost, as the day menu prices the portion.
        while (c.normDigits < 6 && kilograms != 0
               && (std::abs(kilograms) < std::pow(10.0, 2 - c.normDigits)
                   || std::abs(db::JetValue::roundHalfEven(kilograms, c.normDigits) - kilograms) * c.price >= 0.005))
            ++c.normDigits;
        c.norm = db::JetValue::roundHalfEven(kilograms, c.normDigits);
        c.sum = kopecks(c.norm * c.price);
        costing.total += c.sum;
        costing.lines.push_back(c);
    }
    costing.total = kopecks(costing.total);
    costing.dish = kopecks(costing.total / 100.0);
    return costing;
}
