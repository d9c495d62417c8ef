/*
 * Fills the menu database with a small fixed plan and works out, from the in-memory copy alone,
 * the figures the norms analysis should report for it. The writer keeps the generated keys beside
 * the values it stored, so the calculation can go from day to dish to product, and into nested
 * dishes, without a query. A change to a dish, portion or norm therefore reaches the rows and the
 * expected figures together. The calculation rounds in the middle of its arithmetic as well as at
 * the end, so the order of the steps is part of the result.
 */
#include "NormsBenchFixture.h"

#include "platform/db/Database.h"
#include "platform/db/JetValue.h"
#include "platform/db/Recordset.h"

#include <functional>
#include <initializer_list>

namespace {

long long add(db::Database& d, const char* table, std::initializer_list<std::pair<const char*, QVariant>> values)
{
    auto rs = d.openRecordset(QString::fromLatin1(table));
    rs->addNew();
    for (const auto& [name, v] : values)
        rs->setValue(QString::fromLatin1(name), v);
    // The key is read before update, so addNew must already have filled it in, and it must be the
    // table's first field. Rows written later are linked through this value.
    const long long key = rs->value(0).toLongLong();
    rs->update();
    return key;
}

// Every rounding step goes through the database layer's JetValue, so halves are treated as they
// are there and not as by std::round.
double round(double value, int digits)
{
    return db::JetValue::roundHalfEven(value, digits);
}

// A weight written into the query text, and a planned quantity stored: single precision, 7 digits.
double single(double value)
{
    // Widening a float back to double exposes its binary tail; the seven-digit text cuts it off.
    // 0.1 turns into 0.10000000149 as a float and is 0.1 again after the text.
    return QString::number(double(float(value)), 'g', 7).toDouble();
}

// Decimal places for a product's rule: 1 gives 0, 2 gives 1, 3 gives 2, while 0 (or a negative
// rule) gives 3.
int digitsOf(int rule)
{
    return rule > 0 ? rule - 1 : 3;
}

}  // namespace

NormsBenchFixture WriteNormsBenchFixture(db::Database& d)
{
    NormsBenchFixture f;
    d.beginTrans();
    for (const char* t : {"plan_menu", "days", "type_menu", "card_recipes", "eating", "type_eating", "norms", "output", "recipes",
                          "products"})
        d.execute(QStringLiteral("DELETE FROM ") + QString::fromLatin1(t));
    f.menuType = add(d, "type_menu", {{"tname", QStringLiteral("Основное")}, {"status", 1}});
    for (int i = 1; i <= 10; ++i)
        f.days.push_back(add(d, "days", {{"dname", QStringLiteral("День %1").arg(i)}, {"id_type_menu", f.menuType}}));
    f.eaterName = QStringLiteral("Сад");
    // The lists are checked against shname, which is why f.eaterName keeps the short name and not
    // ename.
    f.eater = add(d, "type_eating", {{"ename", QStringLiteral("Сад 12 часов")}, {"shname", f.eaterName}, {"status", -1},
                                     {"id_type_menu", f.menuType}, {"tip", 0}});
    const long long meal = add(d, "eating", {{"ename", QStringLiteral("Обед")}});

    // Every rounding rule: 0 (thousandths), 1 (whole grams), 2 (tenths), 3 (hundredths).
    const std::pair<const char*, int> productList[] = {{"Говядина", 3}, {"Курица", 2},  {"Морковь", 0}, {"Картофель", 1}, {"Лук", 3},
                                                       {"Рис", 2},      {"Соль", 0},    {"Молоко", 3},  {"Масло", 0}};
    std::map<QString, long long> p;
    for (const auto& [name, rule] : productList) {
        const QString n = QString::fromUtf8(name);
        const long long id = add(d, "products", {{"pname", n}, {"rule_okr", rule}});
        p[n] = id;
        f.products[id] = {id, n, rule};
    }
    // The card row goes in first because its key is needed by the recipe rows. A nested line
    // stores a dish id in id_product, told apart by isCard, so the inner dish has to be written
    // before the dish that holds it.
    auto dish = [&](const char* name, std::vector<NormsBenchFixture::Line> lines) {
        const long long id = add(d, "card_recipes", {{"cname", QString::fromUtf8(name)}});
        for (const auto& l : lines)
            add(d, "recipes", {{"id_card_recipes", id}, {"id_product", l.item}, {"netto", l.netto}, {"brutto", l.netto},
                               {"isCard", l.nested ? -1 : 0}, {"isComment", 0}, {"isVariant", 0}, {"id_MainCard", 0}});
        f.dishes[id] = std::move(lines);
        return id;
    };
    // The name must be one from productList: operator[] would add an unknown one with id 0.
    auto product = [&](const char* name, double netto) { return NormsBenchFixture::Line{p[QString::fromUtf8(name)], netto, false}; };
    auto nested = [](long long id, double netto) { return NormsBenchFixture::Line{id, netto, true}; };

    // Two levels: "Соус" holds "Бульон"; the top dishes hold either.
    const long long broth = dish("Бульон", {product("Говядина", 12.347), product("Лук", 4.129), product("Морковь", 3.557)});
    const long long sauce = dish("Соус", {product("Морковь", 18.333), product("Масло", 2.718), nested(broth, 45.5)});
    const long long tops[] = {
        dish("Суп", {product("Картофель", 40.123), product("Морковь", 9.871), product("Лук", 5.06), nested(broth, 60)}),
        dish("Рагу", {product("Говядина", 35.77), product("Картофель", 50.211), nested(sauce, 25.25)}),
        dish("Каша рисовая", {product("Рис", 30.47), product("Масло", 3.141), product("Соль", 0.713)}),
        dish("Котлета", {product("Говядина", 62.419), product("Лук", 6.7), product("Соль", 1.234), nested(sauce, 15)}),
        dish("Плов", {product("Курица", 41.3), product("Рис", 28.9), product("Морковь", 11.05), nested(broth, 20)}),
        dish("Пюре", {product("Картофель", 88.8), product("Масло", 4.44), product("Соль", 0.37)}),
    };
    // Matched to the top dishes by position, so both lists must keep the same order and length.
    const int portions[] = {250, 200, 180, 100, 220, 150};
    for (int i = 0; i < 6; ++i) {
        add(d, "output", {{"id_card_recipe", tops[i]}, {"id_type_eating", f.eater}, {"output1", portions[i]}});
        f.outputs[tops[i]] = portions[i];
    }
    // The offsets 0, 1 and 3 stay distinct modulo 6, so no dish is planned twice on one day; the
    // last day (9) takes dishes 3, 4 and 0.
    for (int day = 0; day < 10; ++day)
        for (int k : {day % 6, (day + 1) % 6, (day + 3) % 6}) {
            add(d, "plan_menu", {{"id_day", f.days[day]}, {"id_card_recipes", tops[k]}, {"id_eating", meal}, {"id_type_meal", 0}});
            f.plan.emplace_back(f.days[day], tops[k]);
        }

    // Groups of several products share their norm; "Молоко" is never planned, "Соль" has no norm.
    const std::tuple<const char*, double, const char*> normList[] = {
        {"Говядина", 80, "Мясо"},      {"Курица", 80, "Мясо"},     {"Морковь", 300, "Овощи"}, {"Картофель", 300, "Овощи"},
        {"Лук", 300, "Овощи"},         {"Рис", 20, "Крупы"},        {"Масло", 10, "Жиры"},      {"Молоко", 450, "Молоко"}};
    for (const auto& [name, norm, group] : normList) {
        const long long id = p[QString::fromUtf8(name)];
        add(d, "norms", {{"id_type_eating", f.eater}, {"id_product", id}, {"norm", norm}, {"gname", QString::fromUtf8(group)}});
        f.norms.push_back({id, norm, QString::fromUtf8(group)});
    }
    d.commitTrans();
    return f;
}

NormsFigures ComputeNormsFigures(const NormsBenchFixture& f)
{
    NormsFigures out;
    // product id -> day id -> sum of the stored planned quantities
    std::map<long long, std::map<long long, double>> planned;
    // Spreads a nested dish's weight in grams over its products, going down until a dish has no
    // nested lines. A dish that contained itself would never end.
    std::function<void(long long, double, long long)> nestedDish = [&](long long dish, double weight, long long day) {
        bool hasNested = false;
        for (const auto& l : f.dishes.at(dish)) {
            if (l.nested) {
                hasNested = true;
                continue;
            }
            const int digits = digitsOf(f.products.at(l.item).rule);
            // The share per gram is rounded before it is multiplied. In 150 g of "Бульон",
            // "Говядина" has 12.347 / 100, rounded to 0.12, and so 18 g instead of 18.52.
            planned[l.item][day] += single(round(round(l.netto / 100, digits) * weight, digits));
            out.bareTotal += l.netto / 100 * weight;
        }
        if (hasNested)
            for (const auto& l : f.dishes.at(dish))
                if (l.nested)
                    nestedDish(l.item, single(round(round(l.netto / 100, 4) * weight, 4)), day);
    };
    // A top dish is scaled straight from its portion, with one rounding per line: "Картофель" in
    // "Суп" is 40.123 * 250 / 100 = 100.3075, stored as 100 under rule 1.
    for (const auto& [day, dish] : f.plan) {
        const int portion = f.outputs.at(dish);
        for (const auto& l : f.dishes.at(dish)) {
            if (l.nested) {
                nestedDish(l.item, single(round(l.netto * portion / 100, 4)), day);
            } else {
                planned[l.item][day] += single(round(l.netto * portion / 100, digitsOf(f.products.at(l.item).rule)));
                out.bareTotal += l.netto * portion / 100;
            }
        }
    }

    std::map<long long, const NormsBenchFixture::Norm*> normOf;
    for (const auto& n : f.norms)
        normOf[n.product] = &n;
    // The average divides by all days of the menu, including those on which the product is absent.
    const double dayCount = double(f.days.size());
    std::map<long long, QString> dayNames;
    // Must build the same names as the rows written to days, since the day figures are looked up
    // by name.
    for (std::size_t i = 0; i < f.days.size(); ++i)
        dayNames[f.days[i]] = QStringLiteral("День %1").arg(i + 1);
    for (const auto& [product, byDay] : planned) {
        const QString name = f.products.at(product).name;
        double sum = 0;
        for (const auto& [day, grams] : byDay) {
            sum += grams;
            out.days[dayNames[day]][name] = round(grams, 2);
        }
        if (!normOf.count(product)) {
            out.withoutNorm.push_back(name);
            continue;
        }
        const NormsBenchFixture::Norm& n = *normOf[product];
        // The ten-day sum is taken from unrounded day sums. Per cent and difference start from it,
        // not from the rounded average: 84.56 against a norm of 10 gives plan 8.46, per cent 84.56
        // (not 84.6) and difference -1.54.
        const double tenDays = round(sum, 2);
        out.products[name] = {n.group, n.norm, round(tenDays / dayCount, 2), round(tenDays / n.norm / dayCount * 100, 2),
                              round(tenDays / dayCount - n.norm, 2)};
    }
    // Products of a group carry the same norm, so it is assigned and not added up. Going through
    // the norms also creates "Молоко", which ends with total 0, deviation -450 and red set.
    for (const auto& n : f.norms) {
        NormsFigures::GroupFigure& g = out.groups[n.group];
        g.norm = n.norm;
    }
    // The group adds the products' listed averages, in the order of the list (by name).
    for (const auto& [name, figure] : out.products)
        out.groups[figure.group].total += figure.plan;
    for (auto& [name, g] : out.groups) {
        g.percent = round(g.total / g.norm * 100, 2);
        g.deviation = round(g.total - g.norm, 2);
        // Tested on the rounded per cent, with both limits still acceptable: 105.004 becomes 105
        // and is not red.
        g.red = g.percent > 105 || g.percent < 95;
    }
    return out;
}

double NormsCellNumber(const QString& text)
{
    QString t = text.trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    return t.toDouble();
}
