#include "ShippedPackages.h"

#include "data/common/AppState.h"
#include "data/common/DbAccess.h"
#include "nutrition/CardCost.h"
#include "nutrition/CardNutrients.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"

#include <gtest/gtest.h>
#include <QHash>
#include <QSet>
#include <QMap>
#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

namespace {

// Within 10 % of the expected value; values below half a unit may differ by that half unit.
bool near(double actual, double expected)
{
    return std::abs(actual - expected) <= std::max(0.1 * std::abs(expected), 0.5);
}

}  // namespace

TEST(ShippedPackages, ProductEnergyAgreesWithItsNutrients)
{
    ShippedPackageDatabase data;
    data.load(false, ShippedEditions().front());
    auto rs = appState().currentDatabase->openRecordset(QStringLiteral("SELECT PNAME, protein, fat, carbohyd, calories FROM products"),
                                                        db::RecordsetType::Snapshot);
    int checked = 0;
    for (; !rs->eof(); rs->moveNext(), ++checked) {
        const double energy = 4 * rs->value(QStringLiteral("protein")).toDouble() + 9 * rs->value(QStringLiteral("fat")).toDouble() +
                              4 * rs->value(QStringLiteral("carbohyd")).toDouble();
        EXPECT_TRUE(near(rs->value(QStringLiteral("calories")).toDouble(), energy)) << rs->value(QStringLiteral("PNAME")).toString().toStdString();
    }
    EXPECT_EQ(checked, ReferenceTableRows(QStringLiteral("products/products.tsv")).size());
}

// Each card's composition per 100 g is what its net rows give with the composition of their products,
// or of the nested dish for a nested row.
TEST(ShippedPackages, CardCompositionAgreesWithItsRows)
{
    ShippedPackageDatabase data;
    data.load(false, ShippedEditions().front());
    const char* const fields[] = {"protein", "fat", "carbohyd", "calories"};
    QString sums;
    for (const char* f : fields)
        sums += QStringLiteral(", sum(r.netto * p.%1 / 100) AS %1").arg(QString::fromLatin1(f));
    const QString fromProducts = QStringLiteral("SELECT r.id_card_recipes AS card") + sums +
                                 QStringLiteral(" FROM recipes AS r, products AS p WHERE r.id_product = p.id AND r.isCard = 0 GROUP BY r.id_card_recipes");
    const QString fromDishes = QStringLiteral("SELECT r.id_card_recipes AS card") + sums +
                               QStringLiteral(" FROM recipes AS r, card_recipes AS p WHERE r.id_product = p.id AND r.isCard <> 0 GROUP BY r.id_card_recipes");
    auto rs = appState().currentDatabase->openRecordset(QStringLiteral("SELECT id, cname, protein, fat, carbohyd, calories FROM card_recipes"),
                                                        db::RecordsetType::Snapshot);
    int checked = 0;
    for (; !rs->eof(); rs->moveNext(), ++checked) {
        const long long card = rs->value(QStringLiteral("id")).toLongLong();
        for (const char* f : fields) {
            const QString field = QString::fromLatin1(f);
            const double rows = data.number(QStringLiteral("SELECT * FROM (%1) WHERE card = %2").arg(fromProducts).arg(card), f) +
                                data.number(QStringLiteral("SELECT * FROM (%1) WHERE card = %2").arg(fromDishes).arg(card), f);
            EXPECT_TRUE(near(rs->value(field).toDouble(), rows)) << rs->value(QStringLiteral("cname")).toString().toStdString() << " " << f;
        }
        // The card's own products lose its cooking loss of vitamin C; a nested dish brings what it holds.
        const double loss = data.number(QStringLiteral("SELECT kolpr FROM CARD_VITAMIN, vitamin WHERE CARD_VITAMIN.id_vitamin = vitamin.id "
                                                       "AND shname = \"C\" AND id_card_recipes = %1").arg(card), "kolpr");
        const double vitaminC =
            data.number(QStringLiteral("SELECT sum(r.netto * q.quantity / 100) AS c FROM recipes AS r, vitamin_quantity AS q, vitamin AS v "
                                       "WHERE r.id_product = q.id_product AND q.id_vitamin = v.id AND v.shname = \"C\" AND r.isCard = 0 "
                                       "AND r.id_card_recipes = %1").arg(card), "c") * (100 - loss) / 100 +
            data.number(QStringLiteral("SELECT sum(r.netto * k.kol / 100) AS c FROM recipes AS r, CARD_VITAMIN AS k, vitamin AS v "
                                       "WHERE r.id_product = k.id_card_recipes AND k.id_vitamin = v.id AND v.shname = \"C\" AND r.isCard <> 0 "
                                       "AND r.id_card_recipes = %1").arg(card), "c");
        EXPECT_TRUE(near(data.number(QStringLiteral("SELECT kol FROM CARD_VITAMIN, vitamin WHERE CARD_VITAMIN.id_vitamin = vitamin.id "
                                                    "AND shname = \"C\" AND id_card_recipes = %1").arg(card), "kol"), vitaminC))
            << rs->value(QStringLiteral("cname")).toString().toStdString() << " C";
    }
    EXPECT_EQ(checked, ShippedCardCount());
}

// Recalculating every shipped card gives the figures the package ships: the net grams of the rows
// times the composition of their products, the inedible part not taken off a second time.
TEST(ShippedPackages, RecalculationKeepsTheShippedComposition)
{
    ShippedPackageDatabase data;
    data.load(false, ShippedEditions().front());
    db::Database& database = *appState().currentDatabase;
    const QStringList fields = {QStringLiteral("protein"), QStringLiteral("fat"), QStringLiteral("carbohyd"), QStringLiteral("calories")};
    auto read = [&] {
        QMap<QString, double> values;
        auto cards = database.openRecordset(QStringLiteral("SELECT * FROM card_recipes"), db::RecordsetType::Snapshot);
        for (; !cards->eof(); cards->moveNext())
            for (const QString& f : fields)
                values.insert(cards->value(QStringLiteral("cname")).toString() + QLatin1Char(' ') + f, cards->value(f).toDouble());
        auto vitamins = database.openRecordset(QStringLiteral("SELECT c.cname, v.shname, k.kol FROM CARD_VITAMIN AS k, card_recipes AS c, "
                                                              "vitamin AS v WHERE k.id_card_recipes = c.id AND k.id_vitamin = v.id"),
                                               db::RecordsetType::Snapshot);
        for (; !vitamins->eof(); vitamins->moveNext())
            values.insert(vitamins->value(0).toString() + QLatin1Char(' ') + vitamins->value(1).toString(), vitamins->value(2).toDouble());
        return values;
    };
    const QMap<QString, double> shipped = read();
    ASSERT_EQ(shipped.size(), ShippedCardCount() * (4 + 13));

    std::vector<long long> cards;
    auto rs = database.openRecordset(QStringLiteral("SELECT id FROM card_recipes"), db::RecordsetType::Snapshot);
    for (; !rs->eof(); rs->moveNext())
        cards.push_back(rs->value(0).toLongLong());
    for (long long card : cards)
        ASSERT_TRUE(ComputeCardNutrients(card, false));

    const QMap<QString, double> recalculated = read();
    ASSERT_EQ(recalculated.keys(), shipped.keys());
    double worst = 0;
    QString worstKey;
    for (auto it = shipped.cbegin(); it != shipped.cend(); ++it) {
        const double difference = std::abs(recalculated.value(it.key()) - it.value());
        // Rounding only: the package rounds each card and nested dish once, the calculation each holding card.
        // A vitamin's or a mineral's content is shipped as computed, however small (7,446e-05 mg of vitamin
        // D, not 7,4e-05): it agrees to two thousandths of itself, what the expansion of a nested dish
        // leaves between the two reckonings.
        const bool nutrient = std::any_of(fields.begin(), fields.end(), [&](const QString& f) { return it.key().endsWith(QLatin1Char(' ') + f); });
        EXPECT_LE(difference, nutrient ? std::max(0.02, 0.001 * std::abs(it.value())) : 0.002 * std::abs(it.value()) + 1e-12)
            << it.key().toStdString() << ": shipped " << it.value() << ", recalculated " << recalculated.value(it.key());
        if (difference > worst) {
            worst = difference;
            worstKey = it.key();
        }
    }
    RecordProperty("largest difference", (worstKey + QStringLiteral(" ") + QString::number(worst)).toStdString());
}

// Every shipped card carries its planned cost, the one the program's own cost calculation gives from
// the products' planned prices.
TEST(ShippedPackages, EveryCardHasThePlannedCostOfItsRows)
{
    for (bool school : {false, true}) {
        ShippedPackageDatabase data;
        data.load(school, ShippedEditions().front());
        db::Database& database = *appState().currentDatabase;
        auto rs = database.openRecordset(QStringLiteral("SELECT id, cname, cost FROM card_recipes"), db::RecordsetType::Snapshot);
        int checked = 0;
        for (; !rs->eof(); rs->moveNext(), ++checked) {
            const double shipped = rs->value(QStringLiteral("cost")).toDouble();
            EXPECT_GT(shipped, 0) << rs->value(QStringLiteral("cname")).toString().toStdString();
            EXPECT_NEAR(shipped, CardPlannedCost(rs->value(QStringLiteral("id")).toLongLong()), 0.011)
                << rs->value(QStringLiteral("cname")).toString().toStdString();
        }
        EXPECT_EQ(checked, ShippedCardCount());
    }
}

// Every shipped card as loaded: its energy per 100 g inside the range of its dish class, and each eater
// type's output inside the act's portion masses of the class for the type's age.
TEST(ShippedPackages, EveryCardIsPlausibleForItsDishClass)
{
    QHash<QString, QHash<QString, QString>> classes;
    for (const auto& row : ReferenceTableRows(QStringLiteral("collection/classes.tsv")))
        classes.insert(row.value(QStringLiteral("class")), row);
    QHash<QString, QString> cardClass;
    for (const auto& row : ReferenceTableRows(QStringLiteral("collection/cards.tsv")))
        cardClass.insert(row.value(QStringLiteral("name")), row.value(QStringLiteral("portion")));
    ASSERT_EQ(cardClass.size(), ShippedCardCount());
    // The dishes served to a diet's types alone in place of the excluded ones: the other types have none of them.
    QSet<QString> dietOnly, substitutes;
    for (const auto& row : ReferenceTableRows(QStringLiteral("menus/diet_substitutes.tsv")))
        substitutes.insert(row.value(QStringLiteral("substitute")));
    for (const auto& row : ReferenceTableRows(QStringLiteral("collection/cards.tsv")))
        if (substitutes.contains(row.value(QStringLiteral("number"))))
            dietOnly.insert(row.value(QStringLiteral("name")));
    const QHash<QString, QString> ageColumn = {{QStringLiteral("Ясли"), QStringLiteral("g_1_3")},
                                               {QStringLiteral("Сад"), QStringLiteral("g_3_7")},
                                               {QStringLiteral("Мл. школьники"), QStringLiteral("g_7_11")},
                                               {QStringLiteral("Ст.школьники"), QStringLiteral("g_12_18")}};
    for (bool school : {false, true}) {
        ShippedPackageDatabase data;
        data.load(school, ShippedEditions().front());
        auto rs = appState().currentDatabase->openRecordset(
            QStringLiteral("SELECT c.cname, c.calories, t.shname, o.output1, (SELECT sum(r.netto) FROM recipes AS r WHERE r.id_card_recipes = c.id) "
                           "FROM card_recipes AS c, [output] AS o, type_eating AS t WHERE o.id_card_recipe = c.id AND o.id_type_eating = t.id"),
            db::RecordsetType::Snapshot);
        int checked = 0;
        for (; !rs->eof(); rs->moveNext()) {
            const QString name = rs->value(0).toString();
            ASSERT_TRUE(cardClass.contains(name)) << name.toStdString();
            const QHash<QString, QString> k = classes.value(cardClass.value(name));
            ASSERT_FALSE(k.isEmpty()) << cardClass.value(name).toStdString();
            const double kcal = rs->value(1).toDouble();
            EXPECT_GE(kcal, k.value(QStringLiteral("kcal_min")).toDouble()) << name.toStdString();
            EXPECT_LE(kcal, k.value(QStringLiteral("kcal_max")).toDouble()) << name.toStdString();
            // The rows together, water and milk among them, against what a dish of the class takes per 100 g.
            const double net = rs->value(4).toDouble();
            EXPECT_GE(net, k.value(QStringLiteral("net_min")).toDouble()) << name.toStdString();
            EXPECT_LE(net, k.value(QStringLiteral("net_max")).toDouble()) << name.toStdString();
            const QString column = ageColumn.value(rs->value(2).toString());
            if (column.isEmpty() || k.value(column + QStringLiteral("_min")).isEmpty())
                continue;
            const double output = rs->value(3).toDouble();
            if (dietOnly.contains(name)) {
                EXPECT_EQ(output, 0) << name.toStdString() << " " << column.toStdString();
                continue;
            }
            EXPECT_GE(output, k.value(column + QStringLiteral("_min")).toDouble()) << name.toStdString() << " " << column.toStdString();
            EXPECT_LE(output, k.value(column + QStringLiteral("_max")).toDouble()) << name.toStdString() << " " << column.toStdString();
            ++checked;
        }
        EXPECT_GT(checked, 100);
    }
}

// Every shipped card as loaded is one a cook would make: the rows of each kind together (meat of a meat
// dish, cereal of a porridge, flour as a thickener, peas of a pea soup, ...) and the rows of a product the
// tables give a range of its own (the cabbage of shchi, the tomato paste that seasons a soup) within the
// grams per 100 g of output that recipes of its dish class take (collection/row_ranges.tsv, a card's own
// line before its class's); a row of a kind its class has no range for is implausible too. A portion of a class the act
// gives no masses for lies within collection/portion_ranges.tsv, and no eater type is served more of a
// card than an older one.
TEST(ShippedPackages, EveryRowAndPortionIsOneACookWouldMake)
{
    QHash<QString, QString> kindOf;   // product name: its row kind
    for (const auto& row : ReferenceTableRows(QStringLiteral("products/products.tsv")))
        kindOf.insert(row.value(QStringLiteral("name")), row.value(QStringLiteral("norm_key")));
    for (const auto& row : ReferenceTableRows(QStringLiteral("collection/row_kinds.tsv")))
        kindOf.insert(row.value(QStringLiteral("ingredient")), row.value(QStringLiteral("kind")));
    QHash<QString, QPair<QString, QString>> cards;   // card name: number, class
    for (const auto& row : ReferenceTableRows(QStringLiteral("collection/cards.tsv")))
        cards.insert(row.value(QStringLiteral("name")), {row.value(QStringLiteral("number")), row.value(QStringLiteral("portion"))});
    QHash<QString, QPair<double, double>> ranges;   // "class/number/kind", the number empty for the class's own line
    for (const auto& row : ReferenceTableRows(QStringLiteral("collection/row_ranges.tsv")))
        ranges.insert(row.value(QStringLiteral("class")) + QLatin1Char('/') + row.value(QStringLiteral("number")) + QLatin1Char('/') +
                          row.value(QStringLiteral("kind")),
                      {row.value(QStringLiteral("min_net")).toDouble(), row.value(QStringLiteral("max_net")).toDouble()});
    const QStringList ageColumns = {QStringLiteral("g_1_3"), QStringLiteral("g_3_7"), QStringLiteral("g_7_11"), QStringLiteral("g_12_18")};
    QHash<QString, QHash<QString, QString>> portions;   // "class/number"
    for (const auto& row : ReferenceTableRows(QStringLiteral("collection/portion_ranges.tsv")))
        portions.insert(row.value(QStringLiteral("class")) + QLatin1Char('/') + row.value(QStringLiteral("number")), row);
    // A diet's copy of a card keeps its base card's own lines: a product's range as the product the diet puts in
    // its place (act/diet_replacements.tsv, a card's own line before the diet's), by the replacement's factor.
    QHash<QString, QPair<QString, double>> replacements;   // "diet/card/ingredient", card empty for every card
    for (const auto& row : ReferenceTableRows(QStringLiteral("act/diet_replacements.tsv")))
        replacements.insert(row.value(QStringLiteral("diet")) + QLatin1Char('/') + row.value(QStringLiteral("card")) + QLatin1Char('/') +
                                row.value(QStringLiteral("ingredient")),
                            {row.value(QStringLiteral("replacement")), row.value(QStringLiteral("factor")).toDouble()});
    int copies = 0;
    for (const auto& row : ReferenceTableRows(QStringLiteral("menus/diet_substitutes.tsv"))) {
        if (row.value(QStringLiteral("made")) != QLatin1String("base"))
            continue;
        ++copies;
        const QString diet = row.value(QStringLiteral("diet")), base = row.value(QStringLiteral("card")), copy = row.value(QStringLiteral("substitute"));
        for (const QString& key : ranges.keys()) {
            const QStringList parts = key.split(QLatin1Char('/'));
            if (parts[1] != base)
                continue;
            auto replaced = replacements.value(diet + QLatin1Char('/') + base + QLatin1Char('/') + parts[2],
                                               replacements.value(diet + QStringLiteral("//") + parts[2], {parts[2], 1.0}));
            if (replaced.first.isEmpty())
                continue;
            const auto [low, high] = ranges.value(key);
            ranges.insert(parts[0] + QLatin1Char('/') + copy + QLatin1Char('/') + replaced.first, {low * replaced.second, high * replaced.second});
        }
        for (const QString& key : portions.keys())
            if (key.section(QLatin1Char('/'), 1) == base)
                portions.insert(key.section(QLatin1Char('/'), 0, 0) + QLatin1Char('/') + copy, portions.value(key));
    }
    EXPECT_GT(copies, 0);
    QHash<QString, int> ageOf;   // eater type: index of its age
    // Eater type: the share of the day of its regime; a regime's menu has portions of its own, so ages are compared
    // within one regime.
    QHash<QString, QString> regimeOf;
    QSet<QString> dietTypes;
    for (const auto& row : ReferenceTableRows(QStringLiteral("act/eater_types.tsv"))) {
        regimeOf.insert(row.value(QStringLiteral("shname")), row.value(QStringLiteral("share")));
        ageOf.insert(row.value(QStringLiteral("shname")), int(ageColumns.indexOf(QStringLiteral("g_") + row.value(QStringLiteral("age")).replace(QLatin1Char('-'), QLatin1Char('_')))));
        if (!row.value(QStringLiteral("diet")).isEmpty())
            dietTypes.insert(row.value(QStringLiteral("shname")));
    }
    // A dish served to a diet's types alone in place of one the diet excludes.
    QSet<QString> substitutes;
    for (const auto& row : ReferenceTableRows(QStringLiteral("menus/diet_substitutes.tsv")))
        substitutes.insert(row.value(QStringLiteral("substitute")));
    ASSERT_EQ(cards.size(), ShippedCardCount());

    QMap<QString, QString> implausible;   // "card kind", "card portion age", "card rise age": what is wrong
    int rows = 0;
    for (bool school : {false, true}) {
        ShippedPackageDatabase data;
        data.load(school, ShippedEditions().front());
        db::Database& database = *appState().currentDatabase;
        if (!school) {
            // The rows of each kind of a card together per 100 g of output.
            QMap<QString, QMap<QString, double>> sums;       // card name: kind: net grams
            QMap<QString, QMap<QString, double>> products;   // card name: product: net grams
            auto rs = database.openRecordset(
                QStringLiteral("SELECT c.cname, p.PNAME, r.netto FROM recipes AS r, card_recipes AS c, products AS p "
                               "WHERE r.id_card_recipes = c.id AND r.isCard = 0 AND r.id_product = p.id "
                               "UNION ALL SELECT c.cname, '', r.netto FROM recipes AS r, card_recipes AS c "
                               "WHERE r.id_card_recipes = c.id AND r.isCard <> 0"),
                db::RecordsetType::Snapshot);
            for (; !rs->eof(); rs->moveNext(), ++rows) {
                const QString product = rs->value(1).toString();
                ASSERT_TRUE(product.isEmpty() || kindOf.contains(product)) << product.toStdString();
                sums[rs->value(0).toString()][product.isEmpty() ? QStringLiteral("dish") : kindOf.value(product)] += rs->value(2).toDouble();
                if (!product.isEmpty())
                    products[rs->value(0).toString()][product] += rs->value(2).toDouble();
            }
            // A product with a range of its own in the card or its class (the cabbage of shchi, the tomato paste
            // of a soup) is held to it as well as to its kind's.
            for (auto card = products.cbegin(); card != products.cend(); ++card) {
                const auto [number, dishClass] = cards.value(card.key());
                for (auto product = card.value().cbegin(); product != card.value().cend(); ++product) {
                    const QString own = dishClass + QLatin1Char('/') + number + QLatin1Char('/') + product.key();
                    const QString common = dishClass + QStringLiteral("//") + product.key();
                    if (!ranges.contains(own) && !ranges.contains(common))
                        continue;
                    const auto [low, high] = ranges.contains(own) ? ranges.value(own) : ranges.value(common);
                    if (product.value() < low - 0.005 || product.value() > high + 0.005)
                        implausible.insert(number + QLatin1Char(' ') + product.key(), QStringLiteral("%1 «%2»: %3 %4 г на 100 г, допустимо %5–%6")
                                                                                     .arg(number, card.key(), product.key())
                                                                                     .arg(product.value(), 0, 'f', 2)
                                                                                     .arg(low)
                                                                                     .arg(high));
                }
            }
            for (auto card = sums.cbegin(); card != sums.cend(); ++card) {
                ASSERT_TRUE(cards.contains(card.key())) << card.key().toStdString();
                const auto [number, dishClass] = cards.value(card.key());
                for (auto kind = card.value().cbegin(); kind != card.value().cend(); ++kind) {
                    const QString own = dishClass + QLatin1Char('/') + number + QLatin1Char('/') + kind.key();
                    const QString common = dishClass + QStringLiteral("//") + kind.key();
                    const QString where = QStringLiteral("%1 «%2»: %3 %4 г на 100 г").arg(number, card.key(), kind.key()).arg(kind.value(), 0, 'f', 2);
                    const QString key = number + QLatin1Char(' ') + kind.key();
                    if (!ranges.contains(own) && !ranges.contains(common)) {
                        implausible.insert(key, where + QStringLiteral(", у класса ") + dishClass + QStringLiteral(" нет такого вида строк"));
                        continue;
                    }
                    const auto [low, high] = ranges.contains(own) ? ranges.value(own) : ranges.value(common);
                    if (kind.value() < low - 0.005 || kind.value() > high + 0.005)
                        implausible.insert(key, where + QStringLiteral(", допустимо %1–%2").arg(low).arg(high));
                }
            }
        }
        // Each eater type's output: within the class's portions for its age, and no more than an older type's.
        QMap<QString, QList<std::tuple<QString, int, double>>> outputs;   // card name: (regime, age, output) of each eater type
        auto rs = database.openRecordset(QStringLiteral("SELECT c.cname, t.shname, o.output1 FROM card_recipes AS c, [output] AS o, type_eating AS t "
                                                        "WHERE o.id_card_recipe = c.id AND o.id_type_eating = t.id"),
                                         db::RecordsetType::Snapshot);
        for (; !rs->eof(); rs->moveNext()) {
            ASSERT_TRUE(ageOf.contains(rs->value(1).toString())) << rs->value(1).toString().toStdString();
            // A type is not served (output 0) a dish its diet excludes, nor a diet's dish if it keeps no diet.
            const bool notServed = rs->value(2).toDouble() == 0 &&
                                   (dietTypes.contains(rs->value(1).toString()) || substitutes.contains(cards.value(rs->value(0).toString()).first));
            if (notServed) {
                outputs[rs->value(0).toString()];
                continue;
            }
            outputs[rs->value(0).toString()].append({regimeOf.value(rs->value(1).toString()), ageOf.value(rs->value(1).toString()), rs->value(2).toDouble()});
        }
        EXPECT_EQ(outputs.size(), ShippedCardCount());
        for (auto card = outputs.cbegin(); card != outputs.cend(); ++card) {
            const auto [number, dishClass] = cards.value(card.key());
            const QHash<QString, QString> portion = portions.contains(dishClass + QLatin1Char('/') + number)
                                                        ? portions.value(dishClass + QLatin1Char('/') + number)
                                                        : portions.value(dishClass + QLatin1Char('/'));
            QMap<QPair<QString, int>, QPair<double, double>> byAge;   // the least and most any type of the regime and age is served
            for (const auto& [regime, age, output] : card.value()) {
                const QPair<QString, int> key{regime, age};
                if (!byAge.contains(key))
                    byAge.insert(key, {output, output});
                byAge[key] = {std::min(byAge[key].first, output), std::max(byAge[key].second, output)};
                if (!portion.isEmpty() && (output < portion.value(ageColumns[age] + QStringLiteral("_min")).toDouble() ||
                                           output > portion.value(ageColumns[age] + QStringLiteral("_max")).toDouble()))
                    implausible[number + QStringLiteral(" portion ") + ageColumns[age]] = QStringLiteral("%1 «%2»: порция %3 г для %4 вне %5–%6 г")
                                       .arg(number, card.key())
                                       .arg(output)
                                       .arg(ageColumns[age], portion.value(ageColumns[age] + QStringLiteral("_min")),
                                            portion.value(ageColumns[age] + QStringLiteral("_max")));
            }
            for (auto younger = byAge.cbegin(); younger != byAge.cend(); ++younger)
                for (auto older = std::next(younger); older != byAge.cend(); ++older)
                    if (younger.key().first == older.key().first && younger.value().second > older.value().first)
                        implausible[number + QStringLiteral(" rise ") + ageColumns[younger.key().second]] = QStringLiteral("%1 «%2»: порция для %3 %4 г больше, чем для %5 %6 г")
                                           .arg(number, card.key(), ageColumns[younger.key().second])
                                           .arg(younger.value().second)
                                           .arg(ageColumns[older.key().second])
                                           .arg(older.value().first);
        }
    }
    EXPECT_GT(rows, 600);
    // No allowed list: every card of the collection is one a cook would make.
    const QStringList found = implausible.values();
    EXPECT_EQ(found, QStringList()) << found.size() << " implausible:\n" << found.join(QLatin1Char('\n')).toStdString();
}

// Every cooked card carries the vitamin losses of its processing (boiling, stewing, frying, baking,
// steaming) from the public tables of cooking losses (collection/vitamin_losses.tsv): C, B1, B2 and A,
// by the kind of its products; a card made without heat (raw salads, fruit, bread, juices) loses none,
// and no card loses anything of the minerals.
TEST(ShippedPackages, CookedCardsCarryTheVitaminLossesOfTheirProcessing)
{
    const QStringList losing = {QStringLiteral("C"), QStringLiteral("B1"), QStringLiteral("B2"), QStringLiteral("A")};
    QHash<QString, QHash<QString, QList<double>>> figures;   // processing: vitamin: the figures of its kinds of products
    for (const auto& row : ReferenceTableRows(QStringLiteral("collection/vitamin_losses.tsv")))
        for (const QString& v : losing)
            figures[row.value(QStringLiteral("processing"))][v].append(row.value(v).toDouble());
    for (bool school : {false, true}) {
        ShippedPackageDatabase data;
        data.load(school, ShippedEditions().front());
        auto rs = appState().currentDatabase->openRecordset(
            QStringLiteral("SELECT c.cname, t.cname, v.shname, k.kolpr FROM CARD_VITAMIN AS k, card_recipes AS c, vitamin AS v, type_culinary AS t "
                           "WHERE k.id_card_recipes = c.id AND k.id_vitamin = v.id AND c.id_type_culinary = t.id"),
            db::RecordsetType::Snapshot);
        int cooked = 0, raw = 0;
        for (; !rs->eof(); rs->moveNext()) {
            const QString card = rs->value(0).toString(), processing = rs->value(1).toString(), vitamin = rs->value(2).toString();
            const double loss = rs->value(3).toDouble();
            const std::string where = card.toStdString() + " (" + processing.toStdString() + "), " + vitamin.toStdString();
            if (processing == QStringLiteral("Без тепловой обработки") || !losing.contains(vitamin)) {
                EXPECT_EQ(loss, 0) << where;
                raw += vitamin == QLatin1String("C") && processing == QStringLiteral("Без тепловой обработки");
                continue;
            }
            ASSERT_TRUE(figures.contains(processing)) << where;
            EXPECT_TRUE(figures[processing][vitamin].contains(loss)) << where << ": " << loss;
            if (vitamin == QLatin1String("C")) {
                EXPECT_GT(loss, 0) << where;
                ++cooked;
            }
        }
        EXPECT_GT(cooked, 80);
        EXPECT_GT(raw, 20);
    }
}
