// An IN list of ids reaches SQL as `?` marks, the ids bound in their order; a list longer than four is
// filled up to one of a few fixed lengths with its last id again, so that lists of many lengths share a
// statement text; an empty list still makes a statement that runs and matches no row.
#include "DbFixture.h"
#include "platform/db/JetParameters.h"

#include <QList>
#include <QSet>
#include <algorithm>
#include <gtest/gtest.h>
#include <vector>

namespace {

QString marks(int count)
{
    return db::ParameterList(count);
}

}  // namespace

TEST(IdParameterList, TheIdsBoundInTheirOrderTheListFilledWithItsLastId)
{
    const struct {
        std::vector<long long> ids;
        int marks;
        std::vector<long long> bound;
    } cases[] = {
        {{}, 1, {0}},
        {{7}, 1, {7}},
        {{3, 1, 2}, 3, {3, 1, 2}},
        {{3, 1, 2, 9}, 4, {3, 1, 2, 9}},
        {{5, 4, 3, 2, 1}, 8, {5, 4, 3, 2, 1, 1, 1, 1}},
        {{1, 2, 3, 4, 5, 6, 7, 8}, 8, {1, 2, 3, 4, 5, 6, 7, 8}},
        {{1, 2, 3, 4, 5, 6, 7, 8, 9}, 16, {1, 2, 3, 4, 5, 6, 7, 8, 9, 9, 9, 9, 9, 9, 9, 9}},
    };
    for (const auto& c : cases) {
        db::SqlParams params{QStringLiteral("before")};
        EXPECT_EQ(db::IdParameterList(c.ids, params), marks(c.marks)) << c.ids.size() << " ids";
        ASSERT_EQ(params.size(), c.bound.size() + 1) << c.ids.size() << " ids";
        EXPECT_EQ(params[0].toString(), QStringLiteral("before"));
        for (size_t i = 0; i < c.bound.size(); ++i)
            EXPECT_EQ(params[i + 1].toLongLong(), c.bound[i]) << c.ids.size() << " ids, at " << i;
    }
    // The list of a QList reads the same.
    db::SqlParams params;
    EXPECT_EQ(db::IdParameterList(QList<long long>{5, 6}, params), QStringLiteral("(?,?)"));
    EXPECT_EQ(params.size(), 2u);
}

// A long list read in parts of one length: every part, the last too, is the one statement, its ids in
// their order and the last filled with its last id.
TEST(IdParameterList, ThePartsOfALongListAreOneStatement)
{
    QList<long long> ids;
    for (long long id = 1; id <= 150; ++id)
        ids << id;
    QStringList texts;
    QList<long long> bound;
    db::ForEachIdPart(ids, [&](const QList<long long>& part) {
        db::SqlParams params;
        texts << db::IdParameterList(part, params, 64);
        for (const QVariant& v : params)
            bound << v.toLongLong();
    }, 64);
    EXPECT_EQ(texts, QStringList({marks(64), marks(64), marks(64)}));
    ASSERT_EQ(bound.size(), 3 * 64);
    EXPECT_EQ(bound.mid(0, 150), ids);
    EXPECT_EQ(bound.mid(150), QList<long long>(42, 150));
}

// The lengths a list is written at: few, whatever the number of ids, and never shorter than the list.
TEST(IdParameterList, ListsOfManyLengthsShareAFewTexts)
{
    QSet<qsizetype> lengths;
    for (qsizetype count = 1; count <= 3000; ++count) {
        const qsizetype length = db::IdListLength(count);
        EXPECT_GE(length, count);
        EXPECT_LE(length, count <= 1024 ? 2 * count : count + 1023) << count;
        lengths.insert(length);
    }
    // 1 to 4, 8 to 1024 by doubling, 2048 and 3072.
    EXPECT_EQ(lengths.size(), 4 + 8 + 2);
    EXPECT_EQ(db::IdListLength(1000), 1024);
    EXPECT_EQ(db::IdListLength(1025), 2048);
}

TEST(IdParameterList, TheMarksFillToTheIdsAsTheLayerWritesThem)
{
    db::SqlParams params;
    const QString sql = QStringLiteral("delete * from t where id in %1").arg(db::IdParameterList(std::vector<long long>{4, 10}, params));
    EXPECT_EQ(db::FillJetParameters(sql, params), QStringLiteral("delete * from t where id in (4,10)"));
    params.clear();
    const QString empty = QStringLiteral("delete * from t where id in %1").arg(db::IdParameterList(std::vector<long long>{}, params));
    EXPECT_EQ(db::FillJetParameters(empty, params), QStringLiteral("delete * from t where id in (0)"));
    params.clear();
    const QString filled = QStringLiteral("delete * from t where id in %1").arg(db::IdParameterList(std::vector<long long>{1, 2, 3, 4, 5}, params));
    EXPECT_EQ(db::FillJetParameters(filled, params), QStringLiteral("delete * from t where id in (1,2,3,4,5,5,5,5)"));
}

// A filled list finds, under IN and under NOT IN, the rows its ids name and no other.
class IdParameterListOnAFile : public DbFixture {};

TEST_F(IdParameterListOnAFile, AFilledListFindsWhatItsIdsName)
{
    run({"create table t (id long primary key)"});
    for (int id = 1; id <= 20; ++id)
        db->execute(QStringLiteral("insert into t (id) values (?)"), {id});
    const std::vector<long long> ids{11, 3, 7, 19, 5, 2};   // filled to eight with 2
    for (const bool in : {true, false}) {
        db::SqlParams params;
        const QString sql = QStringLiteral("select id from t where %1 id in %2 order by id")
                                .arg(in ? QString() : QStringLiteral("not"), db::IdParameterList(ids, params));
        QStringList found;
        auto rs = db->openRecordset(sql, db::RecordsetType::Snapshot, params);
        for (; !rs->eof(); rs->moveNext())
            found << rs->value(0).toString();
        QStringList expected;
        for (int id = 1; id <= 20; ++id)
            if ((std::find(ids.begin(), ids.end(), id) != ids.end()) == in)
                expected << QString::number(id);
        EXPECT_EQ(found, expected) << (in ? "in" : "not in");
    }
}
