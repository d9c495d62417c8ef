#include "StoreDatabase.h"

#include "nutrition/CardNutrients.h"
#include "logic/stock/BatchBalance.h"
#include "logic/stock/ChildDays.h"
#include "logic/stock/RationReports.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>
#include <cmath>
#include <map>
#include <set>

namespace {

const QDate kStart(2026, 4, 6);
const int kDays = 10;

// Ten days of a kindergarten made from a fixed seed: two eater types with their food norms and
// physiological norms, two dishes with their tech cards served to both on most days, and the expenses
// of each day (some left as drafts, one line a day without an eater type) that issue milk and potatoes
// in kilograms, eggs in pieces and sugar, which has no norm.
class RationReportsTest : public ::testing::Test {
protected:
    StoreDatabase w;
    long long nursery = eaterType(QStringLiteral("Ясли"));
    long long garden = eaterType(QStringLiteral("Сад"));
    long long piece = w.unit(50);
    long long vitaminC = 0;
    struct Product {
        long long id;
        long long unit;
        double koef;
        double inedible;
        long long batch;
    };
    std::vector<Product> products;
    long long porridge = 0, mash = 0;
    // What the approved lines issued, in grams: type → product → day.
    std::map<long long, std::map<long long, std::map<QDate, double>>> issued;
    // The eaters of each type and day, the most any of the day's dish lines serves.
    std::map<long long, std::map<QDate, long long>> eaters;

    long long eaterType(const QString& name)
    {
        w.exec(QStringLiteral("insert into type_eating (ename, shname, status) values (\"%1\", \"%1\", -1)").arg(name));
        return w.value(QStringLiteral("select max(id) from type_eating")).toLongLong();
    }
    long long last(const QString& table, const QString& key = QStringLiteral("id"))
    {
        return w.value(QStringLiteral("select max(%1) from %2").arg(key, table)).toLongLong();
    }
    void norm(long long type, long long product, const QString& group, double grams)
    {
        w.exec(QStringLiteral("insert into norms (id_type_eating, id_product, gname, norm) values (%1, %2, \"%3\", %4)")
                   .arg(type)
                   .arg(product)
                   .arg(group)
                   .arg(grams));
    }
    long long card(const QString& name, const std::vector<std::tuple<long long, double, double>>& rows)
    {
        w.exec(QStringLiteral("insert into card_recipes (cname, vih, pr_protein, pr_fat, pr_carbohyd, pr_calories) values (\"%1\", 200, 10, "
                              "12, 5, 8)")
                   .arg(name));
        const long long id = last(QStringLiteral("card_recipes"));
        for (const auto& [product, brutto, netto] : rows)
            w.exec(QStringLiteral("insert into recipes (id_card_recipes, id_product, brutto, netto, isComment, isVariant) values (%1, %2, "
                                  "%3, %4, 0, 0)")
                       .arg(id)
                       .arg(product)
                       .arg(brutto)
                       .arg(netto));
        w.exec(QStringLiteral("insert into card_vitamin (id_card_recipes, id_vitamin, kolpr) values (%1, %2, 60)").arg(id).arg(vitaminC));
        return id;
    }

    void SetUp() override
    {
        QRandomGenerator random(20260406);
        w.exec(QStringLiteral("insert into vitamin (vname, shname, ispCard) values (\"Витамин C\", \"C\", -1)"));
        vitaminC = last(QStringLiteral("vitamin"));
        w.exec(QStringLiteral("insert into vitamin (vname, shname, ispCard) values (\"Кальций\", \"Ca\", 0)"));
        const long long calcium = last(QStringLiteral("vitamin"));

        const long long receipt = w.receipt(QStringLiteral("1"), kStart.addDays(-5), true);
        const auto product = [&](const QString& name, long long unit, double koef, double inedible, QList<double> per100) {
            const long long id = w.product(name);
            w.exec(QStringLiteral("update products set procNe=%1, protein=%2, fat=%3, carbohyd=%4, calories=%5 where id=%6")
                       .arg(inedible)
                       .arg(per100[0])
                       .arg(per100[1])
                       .arg(per100[2])
                       .arg(per100[3])
                       .arg(id));
            w.exec(QStringLiteral("insert into vitamin_quantity (id_product, id_vitamin, quantity) values (%1, %2, %3)").arg(id).arg(vitaminC).arg(per100[4]));
            w.exec(QStringLiteral("insert into vitamin_quantity (id_product, id_vitamin, quantity) values (%1, %2, 120)").arg(id).arg(calcium));
            const long long batch = w.batch(receipt, id, 1000, 30);
            w.exec(QStringLiteral("update storage set id_ed_izmer=%1 where id=%2").arg(unit).arg(batch));
            products.push_back({id, unit, koef, inedible, batch});
            return id;
        };
        const long long milk = product(QStringLiteral("Молоко"), 1, 1000, 0, {2.8, 3.2, 4.7, 58, 1.3});
        const long long potato = product(QStringLiteral("Картофель"), 1, 1000, 25, {2, 0.4, 16.3, 77, 20});
        const long long egg = product(QStringLiteral("Яйцо"), piece, 50, 12, {12.7, 11.5, 0.7, 157, 0});
        product(QStringLiteral("Сахар"), 1, 1000, 0, {0, 0, 99.8, 399, 0});

        norm(nursery, milk, QStringLiteral("Молоко"), 390);
        norm(nursery, potato, QStringLiteral("Овощи, картофель"), 120);
        norm(nursery, egg, QStringLiteral("Яйцо"), 20);
        norm(garden, milk, QStringLiteral("Молоко"), 450);
        norm(garden, potato, QStringLiteral("Овощи, картофель"), 140);
        w.exec(QStringLiteral("insert into fnorms (id_type_eating, nprotein, nfat, ncarbohyd, ncalories) values (%1, 42, 47, 203, 1400)")
                   .arg(nursery));
        w.exec(QStringLiteral("insert into fnorms_vit (idf, id_vitamin, kol) values (%1, %2, 45)").arg(last(QStringLiteral("fnorms"),
                                                                                                             QStringLiteral("IDF")))
                   .arg(vitaminC));

        porridge = card(QStringLiteral("Каша молочная"), {{milk, 160, 160}, {egg, 10, 8.8}});
        mash = card(QStringLiteral("Пюре картофельное"), {{potato, 150, 112.5}, {milk, 20, 20}});
        for (long long c : {porridge, mash}) {
            ASSERT_TRUE(ComputeCardNutrients(c, false));
            for (long long type : {nursery, garden})
                w.exec(QStringLiteral("insert into [output] (id_card_recipe, id_type_eating, output1) values (%1, %2, %3)")
                           .arg(c)
                           .arg(type)
                           .arg(type == nursery ? 150 : 200));
        }

        int number = 0;
        for (int day = 0; day < kDays; ++day) {
            const QDate date = kStart.addDays(day);
            // The day menu: each dish served to some of each type (none of the nursery on the fourth day).
            w.exec(QStringLiteral("insert into day_menu (ddate, nom, id_type_menu, status) values (%1, \"%2\", 0, -1)")
                       .arg(StoreDatabase::d(date))
                       .arg(day));
            const long long menu = last(QStringLiteral("day_menu"));
            for (long long dish : {porridge, mash}) {
                w.exec(QStringLiteral("insert into day_menu_point (id_day_menu, id_card_recipe, id_eating) values (%1, %2, 1)").arg(menu).arg(dish));
                const long long line = last(QStringLiteral("day_menu_point"));
                for (long long type : {nursery, garden}) {
                    const long long n = type == nursery && day == 3 ? 0 : 5 + random.bounded(20);
                    w.exec(QStringLiteral("insert into quantity_eating (id_day_menu_point, id_type_eating, quantity) values (%1, %2, %3)")
                               .arg(line)
                               .arg(type)
                               .arg(n));
                    if (n > 0)
                        eaters[type][date] = std::max(eaters[type][date], n);
                }
            }
            // The day's expense; a draft now and then, which issues nothing.
            const bool approved = random.bounded(5) != 0;
            const long long doc = w.expenseDocument(QString::number(++number), date, approved);
            for (const Product& p : products)
                for (long long type : {nursery, garden, 0LL}) {
                    if (random.bounded(4) == 0)
                        continue;
                    const double quantity = p.unit == piece ? 1 + random.bounded(30) : (100 + random.bounded(5000)) / 1000.0;
                    w.expenseLine(doc, p.batch, quantity, type);
                    if (approved && type != 0)
                        issued[type][p.id][date] += quantity * p.koef;
                }
        }
        // An expense of the day after the period counts for nothing.
        w.expenseLine(w.expenseDocument(QStringLiteral("после"), kStart.addDays(kDays), true), products[0].batch, 5, nursery);
    }

    const Product& productOf(long long id) const
    {
        for (const Product& p : products)
            if (p.id == id)
                return p;
        return products.front();
    }
    long long childDays(long long type)
    {
        long long n = 0;
        for (const auto& [day, count] : eaters[type])
            n += count;
        return n;
    }
};

}  // namespace

// Per eater type each norm group holds its norm and the products of the group the approved lines of the
// period issued for the type: per day the grams over the day's eaters, over the period the grams per
// child-day, and the deviation of that from the norm. Net leaves each product's inedible part out. A
// product without a norm of the type stands in a group of its own; drafts, lines without an eater type
// and days outside the period count for nothing.
TEST_F(RationReportsTest, RationControlIsWhatTheApprovedLinesIssuedPerEaterBesideTheNorms)
{
    ASSERT_EQ(childDays(nursery), ChildDaysOf(w.db(), kStart, kStart.addDays(kDays - 1)).totals[0]);
    for (bool net : {false, true}) {
        const std::vector<RationEaterType> types = RationControlOf(w.db(), 0, kStart, kStart.addDays(kDays - 1), net);
        ASSERT_EQ(types.size(), 2u);
        for (const RationEaterType& t : types) {
            SCOPED_TRACE(t.name.toStdString() + (net ? " net" : " gross"));
            ASSERT_TRUE(t.id == nursery || t.id == garden);
            EXPECT_EQ(t.childDays, childDays(t.id));
            std::set<QDate> days;
            for (const auto& [day, n] : eaters[t.id])
                days.insert(day);
            for (const auto& [product, byDay] : issued[t.id])
                for (const auto& [day, g] : byDay)
                    days.insert(day);
            ASSERT_EQ(t.days, std::vector<QDate>(days.begin(), days.end()));
            // The nursery had no eaters on the fourth day: nothing is shared out over none.
            std::set<QString> groups;
            int productLines = 0;
            for (const RationGroup& g : t.groups) {
                groups.insert(g.name);
                double groupGrams = 0;
                std::vector<double> groupDays(t.days.size(), 0);
                for (const RationProduct& p : g.products) {
                    ++productLines;
                    const Product& fact = productOf(p.productId);
                    const double share = net ? (100 - fact.inedible) / 100 : 1;
                    double grams = 0;
                    for (size_t d = 0; d < t.days.size(); ++d) {
                        const double g = issued[t.id][p.productId][t.days[d]] * share;
                        grams += g;
                        groupDays[d] += g;
                        const long long n = eaters[t.id].count(t.days[d]) ? eaters[t.id][t.days[d]] : 0;
                        ASSERT_EQ(t.eaters[d], n);
                        if (n == 0)
                            EXPECT_FALSE(p.perEater[d].has_value());
                        else
                            EXPECT_NEAR(p.perEater[d].value_or(-1), g / n, 0.006) << p.name.toStdString();
                    }
                    EXPECT_NEAR(p.grams, grams, 1e-6);
                    EXPECT_NEAR(p.average, grams / t.childDays, 0.006);
                    groupGrams += grams;
                }
                EXPECT_NEAR(g.grams, groupGrams, 1e-6);
                EXPECT_NEAR(g.average, groupGrams / t.childDays, 0.006);
                for (size_t d = 0; d < t.days.size(); ++d)
                    if (t.eaters[d] > 0)
                        EXPECT_NEAR(g.perEater[d].value_or(-1), groupDays[d] / t.eaters[d], 0.006);
                if (g.norm)
                    EXPECT_NEAR(g.deviation().value_or(0), (g.average - *g.norm) / *g.norm * 100, 0.006);
            }
            if (t.id == nursery)
                EXPECT_EQ(groups, (std::set<QString>{QStringLiteral("Молоко"), QStringLiteral("Овощи, картофель"), QStringLiteral("Яйцо"),
                                                     QStringLiteral("Продукты без нормы")}));
            else   // eggs have no norm for the garden
                EXPECT_EQ(groups, (std::set<QString>{QStringLiteral("Молоко"), QStringLiteral("Овощи, картофель"),
                                                     QStringLiteral("Продукты без нормы")}));
            EXPECT_EQ(t.groups.back().name, QStringLiteral("Продукты без нормы"));
            EXPECT_FALSE(t.groups.back().norm.has_value());
            EXPECT_EQ(productLines, static_cast<int>(issued[t.id].size()));
        }
    }
    // Gross, the types' grams and the lines without a type together are what the balance service counts
    // as issued by expenses in the period, in grams of each batch's unit.
    MovementScope scope;
    scope.from = kStart;
    scope.to = kStart.addDays(kDays - 1);
    double service = 0;
    for (const BatchMovement& m : BatchBalance::movements(w.db(), scope))
        if (m.kind == BatchMovement::Expense)
            service += m.quantity * w.value(QStringLiteral("select koef from storage as s, ed_izmer as e where e.id=s.id_ed_izmer and s.id=%1")
                                                .arg(m.batchId))
                                        .toDouble();
    const double withoutType =
        w.value(QStringLiteral("select sum(e.quantity*u.koef) from ((expense as e inner join expence_docum as d on d.id=e.id_expence_docum) "
                               "inner join storage as s on s.id=e.id_storage) inner join ed_izmer as u on u.id=s.id_ed_izmer where "
                               "e.id_type_eating=0 and d.status=-1 and d.ddate<=%1")
                    .arg(StoreDatabase::d(scope.to)))
            .toDouble();
    double reported = 0;
    for (const RationEaterType& t : RationControlOf(w.db(), 0, scope.from, scope.to, false))
        for (const RationGroup& g : t.groups)
            reported += g.grams;
    EXPECT_NEAR(reported + withoutType, service, 1e-4);

    // One eater type asked for: only its section.
    const std::vector<RationEaterType> one = RationControlOf(w.db(), garden, scope.from, scope.to, true);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one.front().id, garden);
    EXPECT_TRUE(RationControlOf(w.db(), 0, QDate(2025, 1, 1), QDate(2025, 1, 31), false).empty());
}

// Net: what the served dishes hold, each line's eaters times the dish's output for the type times the
// composition of 100 g the tech card's calculation stored. Gross: what the approved lines issued for the
// type holds raw, grams times each product's composition of 100 g. Both per child-day beside the type's
// physiological norms; only the calculation vitamins are reported.
TEST_F(RationReportsTest, ChemicalCompositionIsTheCardsCalculationForTheDishesServedAndTheRawProductsIssued)
{
    const QDate to = kStart.addDays(kDays - 1);
    // What the dishes served hold, from the cards' stored composition.
    std::map<long long, std::vector<double>> served;   // type → protein, fat, carbohydrates, energy, vitamin C
    for (long long type : {nursery, garden}) {
        std::vector<double>& a = served[type];
        a.assign(5, 0);
        const double output = type == nursery ? 150 : 200;
        for (long long dish : {porridge, mash}) {
            const double portions = w.value(QStringLiteral("select sum(q.quantity) from quantity_eating as q, day_menu_point as p where "
                                                           "p.id=q.id_day_menu_point and p.id_card_recipe=%1 and q.id_type_eating=%2")
                                                .arg(dish)
                                                .arg(type))
                                        .toDouble();
            int k = 0;
            for (const char* field : {"protein", "fat", "carbohyd", "calories"})
                a[k++] += portions * output *
                          w.value(QStringLiteral("select %1 from card_recipes where id=%2").arg(QLatin1String(field)).arg(dish)).toDouble() / 100;
            a[4] += portions * output *
                    w.value(QStringLiteral("select kol from card_vitamin where id_card_recipes=%1 and id_vitamin=%2").arg(dish).arg(vitaminC))
                        .toDouble() /
                    100;
        }
        ASSERT_GT(a[0], 0);
        ASSERT_GT(a[4], 0);
    }
    // What the issued products hold raw.
    std::map<long long, std::vector<double>> raw;
    for (long long type : {nursery, garden}) {
        std::vector<double>& a = raw[type];
        a.assign(5, 0);
        for (const auto& [product, byDay] : issued[type]) {
            double grams = 0;
            for (const auto& [day, g] : byDay)
                grams += g;
            int k = 0;
            for (const char* field : {"protein", "fat", "carbohyd", "calories"})
                a[k++] += grams * w.value(QStringLiteral("select %1 from products where id=%2").arg(QLatin1String(field)).arg(product)).toDouble() /
                          100;
            a[4] += grams *
                    w.value(QStringLiteral("select quantity from vitamin_quantity where id_product=%1 and id_vitamin=%2").arg(product).arg(vitaminC))
                        .toDouble() /
                    100;
        }
    }
    const QStringList names = {QStringLiteral("Белки"), QStringLiteral("Жиры"), QStringLiteral("Углеводы"),
                               QStringLiteral("Энергетическая ценность"), QStringLiteral("Витамин C")};
    const std::vector<std::optional<double>> nurseryNorms = {42, 47, 203, 1400, 45};
    for (bool gross : {false, true}) {
        const std::vector<CompositionEaterType> types = ChemicalCompositionOf(w.db(), 0, kStart, to, gross);
        ASSERT_EQ(types.size(), 2u);
        for (const CompositionEaterType& t : types) {
            SCOPED_TRACE(t.name.toStdString() + (gross ? " gross" : " net"));
            EXPECT_EQ(t.childDays, childDays(t.id));
            ASSERT_EQ(t.rows.size(), 5u);
            const std::vector<double>& expected = gross ? raw[t.id] : served[t.id];
            for (size_t k = 0; k < 5; ++k) {
                EXPECT_EQ(t.rows[k].name, names[static_cast<int>(k)]);
                EXPECT_NEAR(t.rows[k].amount, expected[k], k < 4 ? 0.006 : 0.0001);
                EXPECT_NEAR(t.rows[k].average, expected[k] / t.childDays, k < 4 ? 0.006 : 0.0001);
                if (t.id == nursery) {
                    EXPECT_EQ(t.rows[k].norm, nurseryNorms[k]);
                    EXPECT_NEAR(t.rows[k].percent().value_or(-1), t.rows[k].average / *nurseryNorms[k] * 100, 0.006);
                } else {
                    EXPECT_FALSE(t.rows[k].norm.has_value());
                    EXPECT_FALSE(t.rows[k].percent().has_value());
                }
            }
        }
    }
    // One eater type asked for: only its section.
    const std::vector<CompositionEaterType> one = ChemicalCompositionOf(w.db(), garden, kStart, kStart, false);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one.front().id, garden);
}

// A day set back to a draft (its day menu and its expense) fed nobody yet: the chemical composition, net
// and gross, and the ration control count neither its eaters nor its dishes nor its products, and the
// reports name it under their tables as the child-day reports do.
TEST_F(RationReportsTest, ADaySetBackToADraftCountsForNothingAndIsNamed)
{
    const QDate to = kStart.addDays(kDays - 1);
    const QDate day = kStart.addDays(2);
    ASSERT_FALSE(ChemicalCompositionOf(w.db(), 0, day, day, false).empty());
    // What the period held with the day and what the day alone held, before it was set back.
    std::map<std::pair<bool, long long>, std::vector<double>> whole, ofDay;
    for (bool gross : {false, true}) {
        for (const CompositionEaterType& t : ChemicalCompositionOf(w.db(), 0, kStart, to, gross))
            for (const CompositionRow& row : t.rows)
                whole[{gross, t.id}].push_back(row.amount);
        for (const CompositionEaterType& t : ChemicalCompositionOf(w.db(), 0, day, day, gross))
            for (const CompositionRow& row : t.rows)
                ofDay[{gross, t.id}].push_back(row.amount);
    }
    w.exec(QStringLiteral("update day_menu set status=0 where ddate=%1").arg(StoreDatabase::d(day)));
    w.exec(QStringLiteral("update expence_docum set status=0 where ddate=%1").arg(StoreDatabase::d(day)));

    // The day alone: nothing counted, every report empty, and the day menu named.
    for (bool gross : {false, true})
        EXPECT_TRUE(ChemicalCompositionOf(w.db(), 0, day, day, gross).empty()) << (gross ? "gross" : "net");
    for (bool net : {false, true})
        EXPECT_TRUE(RationControlOf(w.db(), 0, day, day, net).empty()) << (net ? "net" : "gross");
    const std::vector<ChildDaysLeftOut> leftOut = ChildDaysOf(w.db(), day, day).leftOut;
    ASSERT_EQ(leftOut.size(), 1u);
    EXPECT_EQ(LeftOutNote(leftOut),
              (QStringList{QStringLiteral("Не учтены (расход по меню-требованию не выполнен):"),
                           QStringLiteral("Меню на день № 2 от %1 (питающихся %2)")
                               .arg(day.toString(QStringLiteral("dd.MM.yyyy")))
                               .arg(eaters[nursery][day] + eaters[garden][day])}));
    EXPECT_TRUE(LeftOutNote({}).isEmpty());

    // The period: its child-days and its totals less the day's, per cent and average of what is left.
    for (bool gross : {false, true}) {
        for (const CompositionEaterType& t : ChemicalCompositionOf(w.db(), 0, kStart, to, gross)) {
            SCOPED_TRACE(t.name.toStdString() + (gross ? " gross" : " net"));
            EXPECT_EQ(t.childDays, childDays(t.id) - eaters[t.id][day]);
            const std::vector<double>& before = whole[{gross, t.id}];
            const std::vector<double> dayOnly = ofDay.count({gross, t.id}) ? ofDay[{gross, t.id}] : std::vector<double>(before.size(), 0.0);
            ASSERT_EQ(t.rows.size(), before.size());
            for (size_t k = 0; k < t.rows.size(); ++k) {
                EXPECT_NEAR(t.rows[k].amount, before[k] - dayOnly[k], k < 4 ? 0.011 : 0.0002) << t.rows[k].name.toStdString();
                EXPECT_NEAR(t.rows[k].average, t.rows[k].amount / t.childDays, k < 4 ? 0.006 : 0.0001);
            }
        }
    }
    for (const RationEaterType& t : RationControlOf(w.db(), 0, kStart, to, true)) {
        EXPECT_EQ(t.childDays, childDays(t.id) - eaters[t.id][day]) << t.name.toStdString();
        EXPECT_EQ(std::count(t.days.begin(), t.days.end(), day), 0) << t.name.toStdString();
    }
}
