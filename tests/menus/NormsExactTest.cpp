/*
 * Checks the norms analysis against figures computed independently from the same plan. Each test
 * writes the plan, builds the comparison, then reads the results from the table jjj, from the
 * printed lists, or from both. List rows carry no type of their own, so the loops recognise
 * headings by bold text and colour and remember the latest one as the context for the product rows
 * below. Counts at the end of the loops catch missing rows, which comparing only the rows present
 * would let through. Further eater types must be added before the comparison is built.
 */
#include "MenuDatabase.h"
#include "NormsBenchFixture.h"
#include "data/common/AppState.h"
#include "logic/planning/NormsAnalysis.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"

#include <gtest/gtest.h>
#include <cmath>
#include <map>
#include <set>
#include <vector>

namespace {

// Absorbs only floating-point noise. The compared figures are rounded to hundredths, so a result
// one hundredth off still fails.
constexpr double kExact = 1e-9;

// Columns count from 1, and 0 must not be passed. A row too short for the column gives an empty
// string, so callers can test spacer rows without checking their length.
QString cellText(const AnalysisRow& row, std::size_t column)
{
    return row.cells.size() >= column ? row.cells[column - 1].text : QString();
}

// The order of the members matters, because they are initialised as declared: the database has to
// exist before the plan is written through currentDatabase, and the expected figures are computed
// from the finished plan.
struct Fixture {
    MenuDatabase data;
    NormsBenchFixture plan;
    NormsFigures expected;
    Fixture()
        : plan(WriteNormsBenchFixture(*appState().currentDatabase))
        , expected(ComputeNormsFigures(plan))
    {
        // BuildNormsComparison takes no argument, so the menu type has to be set in the
        // application state before it is called.
        appState().currentTypeMenuId = plan.menuType;
    }
};

}  // namespace

// The ten-day comparison: every product's average day and every group's total, norm, deviation and
// per cent equal the figures computed straight from the plan with the same rounding steps.
TEST(NormsExact, TenDayComparisonEqualsTheFiguresComputedFromThePlan)
{
    Fixture f;
    ASSERT_TRUE(BuildNormsComparison());
    // Nine products less "Соль", which has no norm, and "Молоко", which no dish holds.
    ASSERT_EQ(f.expected.products.size(), 7u);   // every product with a norm that the plan holds
    ASSERT_EQ(f.expected.withoutNorm, std::vector<QString>{QStringLiteral("Соль")});

    // The comparison table, product by product.
    std::set<QString> seen;
    auto rs = appState().currentDatabase->openRecordset(QStringLiteral("select pp, plan, norm, otkl, otklRazn, gname from jjj"),
                                                        db::RecordsetType::Snapshot);
    for (; !rs->eof(); rs->moveNext()) {
        const QString name = rs->value(0).toString();
        seen.insert(name);
        // "Молоко" has a norm but no planned quantity, so it is absent from the expected products
        // and is checked by hand: average 0, difference 0 - 450.
        if (name == QStringLiteral("Молоко")) {
            EXPECT_EQ(rs->value(1).toDouble(), 0);
            EXPECT_EQ(rs->value(4).toDouble(), -450);
            continue;
        }
        ASSERT_TRUE(f.expected.products.count(name)) << name.toStdString();
        const NormsFigures::ProductFigure& e = f.expected.products.at(name);
        EXPECT_NEAR(rs->value(1).toDouble(), e.plan, kExact) << name.toStdString();
        EXPECT_NEAR(rs->value(2).toDouble(), e.norm, kExact) << name.toStdString();
        // As the checks show, otkl holds the per cent and otklRazn the difference in grams.
        EXPECT_NEAR(rs->value(3).toDouble(), e.percent, kExact) << name.toStdString();
        EXPECT_NEAR(rs->value(4).toDouble(), e.difference, kExact) << name.toStdString();
        EXPECT_EQ(rs->value(5).toString(), e.group) << name.toStdString();
    }
    // The extra one is "Молоко". Without this count a product left out of the table would go
    // unnoticed.
    EXPECT_EQ(seen.size(), f.expected.products.size() + 1);

    // The list: the product without a norm above, then the groups with their products.
    const AnalysisRows rows = NormsRows(f.plan.menuType);
    // Guards the fixed index below: the product without a norm is expected in the third row, with
    // a dash in place of a figure.
    ASSERT_GE(rows.size(), 4u);
    EXPECT_EQ(cellText(rows[2], 1), QStringLiteral("Соль"));
    EXPECT_EQ(cellText(rows[2], 3), QStringLiteral("-"));
    std::size_t at = 0;
    // If the "Итог" row is absent, the search stops at the end of the list and the next assertion
    // fails before anything is indexed.
    while (at < rows.size() && cellText(rows[at], 1) != QStringLiteral("Итог"))
        ++at;
    ASSERT_LT(at + 1, rows.size());
    EXPECT_EQ(cellText(rows[at + 1], 1), f.plan.eaterName);
    std::set<QString> groups, products;
    QString group;
    // Starts past "Итог" and the eater type's name. From here a bold row opens a group and a plain
    // row is a product of the group opened last.
    for (std::size_t r = at + 2; r < rows.size(); ++r) {
        const AnalysisRow& row = rows[r];
        if (row.cells.empty() || cellText(row, 1).trimmed().isEmpty())
            continue;
        const QString name = cellText(row, 1);
        if (row.cells[0].bold) {
            group = name;
            ASSERT_TRUE(f.expected.groups.count(name)) << name.toStdString();
            groups.insert(name);
            const NormsFigures::GroupFigure& e = f.expected.groups.at(name);
            EXPECT_NEAR(NormsCellNumber(cellText(row, 2)), e.total, kExact) << name.toStdString();
            EXPECT_NEAR(NormsCellNumber(cellText(row, 3)), e.norm, kExact) << name.toStdString();
            EXPECT_NEAR(NormsCellNumber(cellText(row, 4)), e.deviation, kExact) << name.toStdString();
            EXPECT_NEAR(NormsCellNumber(cellText(row, 5)), e.percent, kExact) << name.toStdString();
            // cells[4] is the cell that cellText calls column 5, the per cent; its colour must
            // agree with the 95 to 105 range.
            EXPECT_EQ(row.cells[4].colour == AnalysisCell::Colour::Red, e.red) << name.toStdString();
            continue;
        }
        products.insert(name);
        if (name == QStringLiteral("Молоко")) {
            EXPECT_EQ(NormsCellNumber(cellText(row, 2)), 0);
            continue;
        }
        ASSERT_TRUE(f.expected.products.count(name)) << name.toStdString();
        // Shows that the product is listed under its own group, not merely somewhere in the list.
        EXPECT_EQ(f.expected.products.at(name).group, group) << name.toStdString();
        EXPECT_NEAR(NormsCellNumber(cellText(row, 2)), f.expected.products.at(name).plan, kExact) << name.toStdString();
    }
    // The groups include "Молоко", which the expected figures hold with a zero total; the expected
    // products do not, hence the extra one in the next check.
    EXPECT_EQ(groups.size(), f.expected.groups.size());
    EXPECT_EQ(products.size(), f.expected.products.size() + 1);
}

// Day by day: every product of every day under its day's header equals that day's sum, to hundredths.
TEST(NormsExact, DayListEqualsTheDaySumsComputedFromThePlan)
{
    Fixture f;
    ASSERT_TRUE(BuildNormsComparison());
    const AnalysisRows rows = NormsDayRows(f.plan.menuType, -1);
    QString day;
    std::size_t compared = 0;
    for (const AnalysisRow& row : rows) {
        const QString name = cellText(row, 1);
        // Bold rows are headings. Only those beginning with "День " change the current day; other
        // bold rows and blank ones are passed over and leave it as it was.
        if (row.cells.empty() || name.trimmed().isEmpty() || row.cells[0].bold) {
            if (name.startsWith(QStringLiteral("День ")))
                day = name;
            continue;
        }
        // Before the first day heading the day is empty and has no expected figures, so a product
        // row placed there fails here.
        ASSERT_TRUE(f.expected.days.count(day) && f.expected.days.at(day).count(name)) << day.toStdString() << name.toStdString();
        EXPECT_NEAR(NormsCellNumber(cellText(row, 2)), f.expected.days.at(day).at(name), kExact) << day.toStdString() << name.toStdString();
        ++compared;
    }
    // Counts the day sums of products that have a norm. "Соль" has day sums too and would pass the
    // lookup above, but a row for it would push compared over this number.
    std::size_t expected = 0;
    for (const auto& [d, products] : f.expected.days)
        for (const auto& [name, grams] : products)
            expected += f.expected.products.count(name);
    EXPECT_EQ(compared, expected);
}

namespace {

// One more eater type of the fixture's menu type: its portion of every dish the fixture's portion scaled,
// the same norms; returns the fixture as that type sees it, for the figures computed straight from it.
NormsBenchFixture addEaterType(MenuDatabase& data, const NormsBenchFixture& plan, const QString& name, double scale)
{
    NormsBenchFixture type = plan;
    type.eaterName = name;
    type.eater = data.insert(QStringLiteral("type_eating"), QStringLiteral("ename, shname, status, id_type_menu, tip"),
                             QStringLiteral("\"%1\", \"%1\", -1, %2, 0").arg(name).arg(plan.menuType));
    for (auto& [dish, portion] : type.outputs) {
        // The portion is stored as a whole number, and the same number is kept in the copy so that
        // both sides start alike: 180 * 1.37 = 246.6 becomes 247.
        portion = int(std::lround(portion * scale));
        data.insert(QStringLiteral("output"), QStringLiteral("id_card_recipe, id_type_eating, output1"),
                    QStringLiteral("%1, %2, %3").arg(dish).arg(type.eater).arg(portion));
    }
    // The norm is written with QString's default six significant digits; a longer one would differ
    // between the database and the copy.
    for (const NormsBenchFixture::Norm& n : plan.norms)
        data.insert(QStringLiteral("norms"), QStringLiteral("id_type_eating, id_product, norm, gname"),
                    QStringLiteral("%1, %2, %3, \"%4\"").arg(type.eater).arg(n.product).arg(n.norm).arg(n.group));
    return type;
}

}  // namespace

// With several eater types, each type's average day, group lines and day sums equal the figures computed
// straight from its own portions, whatever the other types hold: the planned rows of one type are read and
// summed as when it is alone.
TEST(NormsExact, EachEaterTypeOfSeveralEqualsItsOwnFigures)
{
    // One, two and four eater types in turn, counting the fixture's own. The scales differ so that
    // one type's figures cannot pass for another's.
    const std::vector<std::vector<std::pair<QString, double>>> cases = {
        {},
        {{QStringLiteral("Ясли"), 0.6}},
        {{QStringLiteral("Ясли"), 0.6}, {QStringLiteral("Школа"), 1.37}, {QStringLiteral("Группа"), 0.85}},
    };
    for (const auto& others : cases) {
        SCOPED_TRACE(others.size() + 1);
        // A new fixture for each case, so the types added for the previous one do not carry over.
        Fixture f;
        // Keyed by the short name, which is what the column tt and the headings of the lists are
        // looked up by.
        std::map<QString, NormsFigures> expected{{f.plan.eaterName, f.expected}};
        for (const auto& [name, scale] : others)
            expected[name] = ComputeNormsFigures(addEaterType(f.data, f.plan, name, scale));
        ASSERT_TRUE(BuildNormsComparison());

        // The comparison table, type by type and product by product.
        std::size_t compared = 0;
        // plan>0 leaves out "Молоко", which has no expected product figure for any type.
        auto rs = appState().currentDatabase->openRecordset(QStringLiteral("select tt, pp, plan, norm, otkl, otklRazn from jjj where plan>0"),
                                                            db::RecordsetType::Snapshot);
        for (; !rs->eof(); rs->moveNext(), ++compared) {
            const QString type = rs->value(0).toString(), name = rs->value(1).toString();
            ASSERT_TRUE(expected.count(type) && expected.at(type).products.count(name)) << type.toStdString() << name.toStdString();
            const NormsFigures::ProductFigure& e = expected.at(type).products.at(name);
            EXPECT_NEAR(rs->value(2).toDouble(), e.plan, kExact) << type.toStdString() << name.toStdString();
            EXPECT_NEAR(rs->value(3).toDouble(), e.norm, kExact) << type.toStdString() << name.toStdString();
            EXPECT_NEAR(rs->value(4).toDouble(), e.percent, kExact) << type.toStdString() << name.toStdString();
            EXPECT_NEAR(rs->value(5).toDouble(), e.difference, kExact) << type.toStdString() << name.toStdString();
        }
        // Seven products for each type, so 28 rows with four types.
        EXPECT_EQ(compared, expected.size() * f.expected.products.size());

        // The list: under each type its groups with their totals, then their products.
        const AnalysisRows rows = NormsRows(f.plan.menuType);
        std::size_t at = 0;
        while (at < rows.size() && cellText(rows[at], 1) != QStringLiteral("Итог"))
            ++at;
        QString type;
        std::map<QString, std::size_t> groups, products;
        // If "Итог" is not found, this loop does not run and the counts below fail with zeros.
        for (std::size_t r = at + 1; r < rows.size(); ++r) {
            const AnalysisRow& row = rows[r];
            const QString name = cellText(row, 1);
            if (row.cells.empty() || name.trimmed().isEmpty())
                continue;
            // Both eater types and groups are bold; the caption colour marks the type. It has to
            // be tested first, or a type's name would be looked up as a group.
            if (row.cells[0].bold && row.cells[0].colour == AnalysisCell::Colour::Caption) {
                type = name;
                ASSERT_TRUE(expected.count(type)) << type.toStdString();
                continue;
            }
            // Throws if a row comes before the first type heading, which ends the test as a
            // failure.
            const NormsFigures& e = expected.at(type);
            if (row.cells[0].bold) {
                ASSERT_TRUE(e.groups.count(name)) << type.toStdString() << name.toStdString();
                ++groups[type];
                const NormsFigures::GroupFigure& g = e.groups.at(name);
                EXPECT_NEAR(NormsCellNumber(cellText(row, 2)), g.total, kExact) << type.toStdString() << name.toStdString();
                EXPECT_NEAR(NormsCellNumber(cellText(row, 4)), g.deviation, kExact) << type.toStdString() << name.toStdString();
                EXPECT_NEAR(NormsCellNumber(cellText(row, 5)), g.percent, kExact) << type.toStdString() << name.toStdString();
                EXPECT_EQ(row.cells[4].colour == AnalysisCell::Colour::Red, g.red) << type.toStdString() << name.toStdString();
            } else if (e.products.count(name)) {
                ++products[type];
                EXPECT_NEAR(NormsCellNumber(cellText(row, 2)), e.products.at(name).plan, kExact) << type.toStdString() << name.toStdString();
            }
        }
        // operator[] supplies 0 for a type that never appeared in the list, so a type missing
        // altogether fails here as well.
        for (const auto& [name, e] : expected) {
            EXPECT_EQ(groups[name], e.groups.size()) << name.toStdString();
            EXPECT_EQ(products[name], e.products.size()) << name.toStdString();
        }

        // Day by day, every product under its day and type.
        QString day;
        std::size_t daySums = 0;
        for (const AnalysisRow& row : NormsDayRows(f.plan.menuType, -1)) {
            const QString name = cellText(row, 1);
            if (row.cells.empty() || name.trimmed().isEmpty())
                continue;
            // Type and day headings are both bold, and the caption colour separates them. Each
            // stays in force until the next of its kind, so a product row is checked against the
            // pair last seen.
            if (row.cells[0].bold) {
                if (row.cells[0].colour == AnalysisCell::Colour::Caption)
                    type = name;
                else if (name.startsWith(QStringLiteral("День ")))
                    day = name;
                continue;
            }
            ASSERT_TRUE(expected.count(type)) << type.toStdString();
            const auto& days = expected.at(type).days;
            ASSERT_TRUE(days.count(day) && days.at(day).count(name)) << type.toStdString() << day.toStdString() << name.toStdString();
            EXPECT_NEAR(NormsCellNumber(cellText(row, 2)), days.at(day).at(name), kExact) << type.toStdString() << day.toStdString();
            ++daySums;
        }
        // Sums over all types, again leaving out products without a norm; a type or day missing
        // from the list makes the two counts differ.
        std::size_t dayExpected = 0;
        for (const auto& [name, e] : expected)
            for (const auto& [d, byProduct] : e.days)
                for (const auto& [product, grams] : byProduct)
                    dayExpected += e.products.count(product);
        EXPECT_EQ(daySums, dayExpected);
    }
}
