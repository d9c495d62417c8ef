#include "nutrition/CardNutrients.h"

#include "data/common/ActionLog.h"
#include "data/common/AppState.h"
#include "data/common/DbAccess.h"
#include "nutrition/CalculationTransaction.h"
#include "nutrition/CardExpansion.h"
#include "nutrition/NutritionState.h"
#include "nutrition/SqlNumber.h"
#include "platform/db/Database.h"
#include "platform/db/JetValue.h"
#include "platform/db/Recordset.h"
#include "platform/db/StoredValue.h"

#include <QHash>
#include <array>
#include <optional>
#include <vector>

namespace {

double round2(double v)
{
    return db::JetValue::roundHalfEven(v, 2);
}

struct Vitamin {
    QVariant id;
    QString shortName;
    double cardLoss = 0.0;   // the card's own loss percentage of this vitamin
    double total = 0.0;
};

// Fat, protein, carbohydrates, energy: the order of the card's loss and content fields.
const std::array<const char*, 4> kNutrients = {"fat", "protein", "carbohyd", "calories"};

// The net grams of a recipe row already leave the inedible part out, so the composition per 100 g
// applies to them as it is.
struct Product {
    std::array<double, 4> content{};
    QHash<QString, double> vitaminQuantity;    // by vitamin id; the first row of each counts
};

std::vector<Vitamin> calculationVitamins(db::Database& database)
{
    std::vector<Vitamin> vitamins;
    auto rs = database.openRecordset(QStringLiteral("select * from vitamin where ispCard=true order by id"), db::RecordsetType::Snapshot);
    for (; !rs->eof(); rs->moveNext())
        vitamins.push_back({rs->value(QStringLiteral("id")), rs->value(QStringLiteral("shname")).toString()});
    return vitamins;
}

void readCardLosses(db::Database& database, long long card, std::vector<Vitamin>& vitamins)
{
    if (vitamins.empty())
        return;
    QString sql = QStringLiteral("select pr_fat,pr_protein,pr_carbohyd,pr_calories");
    db::SqlParams values;
    for (const Vitamin& v : vitamins) {
        sql += QStringLiteral(", (SELECT KOLpr from card_vitamin,vitamin where vitamin.id=card_vitamin.id_vitamin and shname=? and  "
                              "card_vitamin.id_card_recipes=? ) as [pr_") +
               v.shortName + QStringLiteral("]");
        values.push_back(v.shortName);
        values.push_back(card);
    }
    sql += QStringLiteral(" from card_recipes where id=?;");
    values.push_back(card);
    try {
        auto rs = database.openRecordset(sql, db::RecordsetType::Snapshot, values);
        if (rs->eof())
            return;
        for (Vitamin& v : vitamins)
            v.cardLoss = db::stored::number(rs->value(QStringLiteral("pr_") + v.shortName));
    } catch (...) {
    }
}

const Product& product(db::Database& database, QHash<qint64, Product>& cache, qint64 id)
{
    auto it = cache.find(id);
    if (it != cache.end())
        return *it;
    Product p;
    auto rs = database.openRecordset(QStringLiteral("SELECT * from products where id=?;"), db::RecordsetType::Snapshot, {id});
    if (!rs->eof()) {
        for (size_t i = 0; i < kNutrients.size(); ++i)
            p.content[i] = db::stored::number(rs->value(QString::fromLatin1(kNutrients[i])));
    }
    auto q = database.openRecordset(QStringLiteral("select id_vitamin,quantity from vitamin_quantity where id_product=?;"),
                                    db::RecordsetType::Snapshot, {id});
    for (; !q->eof(); q->moveNext()) {
        const QString vitamin = q->value(QStringLiteral("id_vitamin")).toString();
        if (!p.vitaminQuantity.contains(vitamin))
            p.vitaminQuantity.insert(vitamin, db::stored::number(q->value(QStringLiteral("quantity"))));
    }
    return *cache.insert(id, p);
}

// Adds the products of every holding card into the totals, each card with its own losses; the totals
// of fat, protein, carbohydrates and energy are kept to hundredths as they grow, as they are stored,
// unless `rounded` is false.
void sumHoldingCards(db::Database& database, std::array<double, 4>& totals, std::vector<Vitamin>& vitamins, bool rounded = true)
{
    QString sql = QStringLiteral("SELECT distinct id_card_recipes,pr_fat,pr_protein,pr_carbohyd,pr_calories");
    for (const Vitamin& v : vitamins)
        sql += QStringLiteral(",[pr_") + v.shortName + QStringLiteral("]");
    sql += QStringLiteral(" from ccTable ;");
    QHash<qint64, Product> products;
    auto cards = database.openRecordset(sql, db::RecordsetType::Snapshot);
    for (; !cards->eof(); cards->moveNext()) {
        std::array<double, 4> sums{};
        std::vector<double> vitaminSums(vitamins.size(), 0.0);
        auto rows = database.openRecordset(QStringLiteral("SELECT * from ccTable where id_card_recipes=?;"), db::RecordsetType::Snapshot,
                                           {cards->value(QStringLiteral("id_card_recipes")).toLongLong()});
        for (; !rows->eof(); rows->moveNext()) {
            const Product& p = product(database, products, rows->value(QStringLiteral("id")).toLongLong());
            const double w = db::stored::number(rows->value(QStringLiteral("w")));
            for (size_t i = 0; i < sums.size(); ++i)
                sums[i] += w * p.content[i] / 100.0;
            for (size_t k = 0; k < vitamins.size(); ++k) {
                auto q = p.vitaminQuantity.constFind(vitamins[k].id.toString());
                if (q != p.vitaminQuantity.constEnd())
                    vitaminSums[k] += w * *q / 100.0;
            }
        }
        for (size_t i = 0; i < totals.size(); ++i) {
            const double loss = db::stored::number(cards->value(QStringLiteral("pr_") + QString::fromLatin1(kNutrients[i])));
            totals[i] += sums[i] * (100.0 - loss) / 100.0;
            if (rounded)
                totals[i] = round2(totals[i]);
        }
        for (size_t k = 0; k < vitamins.size(); ++k) {
            const double loss = db::stored::number(cards->value(QStringLiteral("pr_") + vitamins[k].shortName));
            vitamins[k].total += vitaminSums[k] * (100.0 - loss) / 100.0;
        }
    }
}

// Writes the card's row and its vitamin rows; returns the output values (protein, fat, carbohydrates,
// energy, then each vitamin) or nothing when the card does not exist.
std::optional<QList<double>> storeComposition(db::Database& database, long long card, const std::array<double, 4>& totals,
                                              const std::vector<Vitamin>& vitamins)
{
    auto rs = database.openRecordset(QStringLiteral("select * from card_recipes where id=?;"), db::RecordsetType::Dynaset, {card});
    if (rs->eof())
        return std::nullopt;
    const QVariant vih = rs->value(QStringLiteral("vih"));
    const double output = (vih.isNull() || !vih.isValid() || vih.toString().isEmpty()) ? 100.0 : db::stored::number(vih);
    std::array<double, 4> perOutput{};
    rs->edit();
    for (size_t i = 0; i < totals.size(); ++i) {
        const QString field = QString::fromLatin1(kNutrients[i]);
        rs->setValue(field, round2(totals[i]));
        perOutput[i] = round2(round2(totals[i]) * output / 100.0);
        rs->setValue(field + QStringLiteral("_vih"), perOutput[i]);
    }
    rs->update();
    CloseRecordset(rs);

    QList<double> values = {round2(perOutput[1]), round2(perOutput[0]), round2(perOutput[2]), round2(perOutput[3])};
    if (vitamins.empty())
        return values;
    // Only the rows of the vitamins computed here are replaced; each carries the grams its output
    // value is for, as the card editor writes them. Rows of other vitamins stay as they are.
    for (const Vitamin& v : vitamins)
        database.execute(QStringLiteral("DELETE card_vitamin.* From card_vitamin WHERE id_card_recipes=? and id_vitamin=?;"),
                         {card, v.id.toLongLong()});
    auto rows = database.openRecordset(QStringLiteral("select * from card_vitamin;"));
    for (const Vitamin& v : vitamins) {
        // Stored as computed: a vitamin of a few micrograms is not rounded away; the papers round it.
        const double kolVih = v.total * output / 100.0;
        rows->addNew();
        rows->setValue(QStringLiteral("id_vitamin"), v.id);
        rows->setValue(QStringLiteral("id_card_recipes"), card);
        rows->setValue(QStringLiteral("kol"), v.total);
        rows->setValue(QStringLiteral("kol_vih"), kolVih);
        rows->setValue(QStringLiteral("kolpr"), v.cardLoss);
        rows->setValue(QStringLiteral("vih"), output);
        rows->update();
        values << kolVih;
    }
    CloseRecordset(rows);
    return values;
}

}  // namespace

void RebuildCcTable()
{
    db::Database* database = currentDatabase();
    if (!database)
        return;
    // The work table is made anew from the query `cc`. The file refuses to drop a table while another
    // of its statements is being read (a list read front to back): the rows are then replaced in place,
    // so that the sums never read what an earlier calculation left in the table. A table that can be
    // neither made nor refilled is a failure of the calculation, not a stale result.
    bool dropped = false;
    try {
        database->execute(QStringLiteral("DROP TABLE ccTable"));
        dropped = true;
    } catch (const std::exception&) {
    }
    if (dropped || !database->hasTable(QStringLiteral("ccTable"))) {
        database->execute(QStringLiteral("select cc.* into ccTable from cc"));
        return;
    }
    database->execute(QStringLiteral("delete from ccTable"));
    database->execute(QStringLiteral("insert into ccTable select cc.* from cc"));
}

namespace {

QHash<long long, long long>& recountsByCard()
{
    static QHash<long long, long long> recounts;
    return recounts;
}

}  // namespace

long long CardCompositionRecounts(long long cardId)
{
    return recountsByCard().value(cardId);
}

bool ComputeCardNutrients(long long cardId, bool fillEditorFields, std::exception_ptr* failure)
{
    NutritionState& state = nutritionState();
    state.lossFieldList.clear();
    db::Database* database = currentDatabase();
    if (!database)
        return false;
    std::vector<Vitamin> vitamins;
    std::optional<QList<double>> stored;
    CalculationTransaction transaction(database);
    try {
        vitamins = calculationVitamins(*database);
        readCardLosses(*database, cardId, vitamins);
        state.accumulatedSql.clear();
        CardNutrientsSql(cardId);
        RebuildCcTable();
        std::array<double, 4> totals{};
        sumHoldingCards(*database, totals, vitamins);
        stored = storeComposition(*database, cardId, totals, vitamins);
        if (!transaction.commit()) {
            if (failure)
                *failure = transaction.failure();
            return false;
        }
        ++recountsByCard()[cardId];
    } catch (const std::exception& e) {
        WriteLog(QStringLiteral("Расчет химического состава карты %1 не выполнен: %2").arg(cardId).arg(QString::fromUtf8(e.what())));
        if (failure)
            *failure = std::current_exception();
        return false;
    }
    if (fillEditorFields && !vitamins.empty())
        state.lossFieldList = stored ? *stored : QList<double>(4 + int(vitamins.size()), 0.0);
    return true;
}

std::optional<std::array<double, 4>> ReckonCardNutrientsPer100(long long cardId)
{
    db::Database* database = currentDatabase();
    if (!database || cardId < 1)
        return std::nullopt;
    // The reckoning goes through the work query and table of the stored one; they are put back when
    // the transaction goes without a commit, so nothing of the file changes.
    CalculationTransaction transaction(database);
    try {
        std::vector<Vitamin> vitamins;
        nutritionState().accumulatedSql.clear();
        CardNutrientsSql(cardId);
        RebuildCcTable();
        std::array<double, 4> totals{};
        sumHoldingCards(*database, totals, vitamins, false);
        return std::array<double, 4>{totals[1], totals[0], totals[2], totals[3]};
    } catch (const std::exception&) {
        return std::nullopt;
    }
}
