// An IN list of ids reaches SQL as one `?` mark per id, the ids bound in their order; an empty list
// still makes a statement that runs and matches no row.
#include "platform/db/JetParameters.h"

#include <QList>
#include <gtest/gtest.h>
#include <vector>

TEST(IdParameterList, OneMarkPerIdTheIdsBoundInTheirOrder)
{
    const struct {
        std::vector<long long> ids;
        const char* marks;
        db::SqlParams bound;
    } cases[] = {
        {{}, "(?)", {0}},
        {{7}, "(?)", {7}},
        {{3, 1, 2}, "(?,?,?)", {3, 1, 2}},
    };
    for (const auto& c : cases) {
        db::SqlParams params{QStringLiteral("before")};
        EXPECT_EQ(db::IdParameterList(c.ids, params), QString::fromLatin1(c.marks));
        db::SqlParams expected{QStringLiteral("before")};
        for (const QVariant& v : c.bound)
            expected.push_back(QVariant(v.toLongLong()));
        ASSERT_EQ(params.size(), expected.size()) << c.marks;
        for (size_t i = 0; i < params.size(); ++i)
            EXPECT_EQ(params[i].toString(), expected[i].toString()) << c.marks << " at " << i;
    }
    // The list of a QList reads the same.
    db::SqlParams params;
    EXPECT_EQ(db::IdParameterList(QList<long long>{5, 6}, params), QStringLiteral("(?,?)"));
    EXPECT_EQ(params.size(), 2u);
}

TEST(IdParameterList, TheMarksFillToTheIdsAsTheLayerWritesThem)
{
    db::SqlParams params;
    const QString sql = QStringLiteral("delete * from t where id in %1").arg(db::IdParameterList(std::vector<long long>{4, 10}, params));
    EXPECT_EQ(db::FillJetParameters(sql, params), QStringLiteral("delete * from t where id in (4,10)"));
    params.clear();
    const QString empty = QStringLiteral("delete * from t where id in %1").arg(db::IdParameterList(std::vector<long long>{}, params));
    EXPECT_EQ(db::FillJetParameters(empty, params), QStringLiteral("delete * from t where id in (0)"));
}
