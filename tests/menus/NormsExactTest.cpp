#include "MenuDatabase.h"
#include "NormsBenchFixture.h"
#include "data/common/AppState.h"
#include "logic/planning/NormsAnalysis.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"

#include <gtest/gtest.h>
#include <set>

namespace {

constexpr double kExact = 1e-9;

QString cellText(const AnalysisRow& row, std::size_t column)
{
    return row.cells.size() >= column ? row.cells[column - 1].text : QString();
}

struct Fixture {
    MenuDatabase data;
    NormsBenchFixture plan;
    NormsFigures expected;
    Fixture()
        : plan(WriteNormsBenchFixture(*appState().currentDatabase))
        , expected(ComputeNormsFigures(plan))
    {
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
    ASSERT_EQ(f.expected.products.size(), 7u);   // every product with a norm that the plan holds
    ASSERT_EQ(f.expected.withoutNorm, std::vector<QString>{QStringLiteral("Соль")});

    // The comparison table, product by product.
    std::set<QString> seen;
    auto rs = appState().currentDatabase->openRecordset(QStringLiteral("select pp, plan, norm, otkl, otklRazn, gname from jjj"),
                                                        db::RecordsetType::Snapshot);
    for (; !rs->eof(); rs->moveNext()) {
        const QString name = rs->value(0).toString();
        seen.insert(name);
        if (name == QStringLiteral("Молоко")) {
            EXPECT_EQ(rs->value(1).toDouble(), 0);
            EXPECT_EQ(rs->value(4).toDouble(), -450);
            continue;
        }
        ASSERT_TRUE(f.expected.products.count(name)) << name.toStdString();
        const NormsFigures::ProductFigure& e = f.expected.products.at(name);
        EXPECT_NEAR(rs->value(1).toDouble(), e.plan, kExact) << name.toStdString();
        EXPECT_NEAR(rs->value(2).toDouble(), e.norm, kExact) << name.toStdString();
        EXPECT_NEAR(rs->value(3).toDouble(), e.percent, kExact) << name.toStdString();
        EXPECT_NEAR(rs->value(4).toDouble(), e.difference, kExact) << name.toStdString();
        EXPECT_EQ(rs->value(5).toString(), e.group) << name.toStdString();
    }
    EXPECT_EQ(seen.size(), f.expected.products.size() + 1);

    // The list: the product without a norm above, then the groups with their products.
    const AnalysisRows rows = NormsRows(f.plan.menuType);
    ASSERT_GE(rows.size(), 4u);
    EXPECT_EQ(cellText(rows[2], 1), QStringLiteral("Соль"));
    EXPECT_EQ(cellText(rows[2], 3), QStringLiteral("-"));
    std::size_t at = 0;
    while (at < rows.size() && cellText(rows[at], 1) != QStringLiteral("Итог"))
        ++at;
    ASSERT_LT(at + 1, rows.size());
    EXPECT_EQ(cellText(rows[at + 1], 1), f.plan.eaterName);
    std::set<QString> groups, products;
    QString group;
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
            EXPECT_EQ(row.cells[4].colour == AnalysisCell::Colour::Red, e.red) << name.toStdString();
            continue;
        }
        products.insert(name);
        if (name == QStringLiteral("Молоко")) {
            EXPECT_EQ(NormsCellNumber(cellText(row, 2)), 0);
            continue;
        }
        ASSERT_TRUE(f.expected.products.count(name)) << name.toStdString();
        EXPECT_EQ(f.expected.products.at(name).group, group) << name.toStdString();
        EXPECT_NEAR(NormsCellNumber(cellText(row, 2)), f.expected.products.at(name).plan, kExact) << name.toStdString();
    }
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
        if (row.cells.empty() || name.trimmed().isEmpty() || row.cells[0].bold) {
            if (name.startsWith(QStringLiteral("День ")))
                day = name;
            continue;
        }
        ASSERT_TRUE(f.expected.days.count(day) && f.expected.days.at(day).count(name)) << day.toStdString() << name.toStdString();
        EXPECT_NEAR(NormsCellNumber(cellText(row, 2)), f.expected.days.at(day).at(name), kExact) << day.toStdString() << name.toStdString();
        ++compared;
    }
    std::size_t expected = 0;
    for (const auto& [d, products] : f.expected.days)
        for (const auto& [name, grams] : products)
            expected += f.expected.products.count(name);
    EXPECT_EQ(compared, expected);
}
