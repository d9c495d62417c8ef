#include "data/common/AppState.h"
#include "data/views/ListViews.h"
#include "platform/controls/ListViewControl.h"
#include "platform/db/Database.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace {

class FillListViewFromSqlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        appState().currentDatabase = db::Database::create(dir.file(QStringLiteral("fill.mdb")));
        db::Database& d = *appState().currentDatabase;
        d.execute(QStringLiteral("CREATE TABLE card (id LONG, cname TEXT(50), num TEXT(10))"));
        d.execute(QStringLiteral("CREATE TABLE outp (id_card LONG, gram DOUBLE)"));
        d.execute(QStringLiteral("INSERT INTO card (id, cname, num) VALUES (1, \"Каша\", \" 12 \")"));
        d.execute(QStringLiteral("INSERT INTO card (id, cname, num) VALUES (2, \"Суп\", \"  \")"));
        d.execute(QStringLiteral("INSERT INTO outp (id_card, gram) VALUES (1, 150.5)"));
        lv.addColumn(QString(), 0, 0);
        lv.addColumn(QStringLiteral("Блюдо"));
        lv.addColumn(QStringLiteral("Номер"));
        lv.addColumn(QStringLiteral("Выход"));
        lv.addColumn(QStringLiteral("Пусто"));
    }
    void TearDown() override { appState().currentDatabase.reset(); }

    TempDir dir;
    ListViewControl lv;
};

TEST_F(FillListViewFromSqlTest, OneRowPerOuterRowWithDetailColumns)
{
    lv.addRow(QStringLiteral("old"));
    ASSERT_TRUE(FillListViewFromSql(lv, QStringLiteral("SELECT o.gram AS o_gram FROM outp AS o WHERE o.id_card=@id@"),
                                    {"", "c.cname", "c.num", "o.gram", "x"}, {"", "cname", "[num]", "out", ""},
                                    QStringLiteral("SELECT c.id, c.cname, c.num FROM card AS c ORDER BY c.id"),
                                    QStringLiteral("c.num")));
    ASSERT_EQ(lv.rowCount(), 2);
    EXPECT_EQ(lv.rowKey(1), QStringLiteral("R12"));
    EXPECT_EQ(lv.text(1, 1), QString());
    EXPECT_EQ(lv.text(1, 2), QStringLiteral("Каша"));
    EXPECT_EQ(lv.text(1, 3), QStringLiteral(" 12 "));   // shown untrimmed
    EXPECT_EQ(lv.text(1, 4), QStringLiteral("150,5"));
    EXPECT_EQ(lv.text(1, 5), QString());
    // A blank value and a row query without rows give one blank.
    EXPECT_EQ(lv.rowKey(2), QStringLiteral("R"));
    EXPECT_EQ(lv.text(2, 3), QStringLiteral(" "));
    EXPECT_EQ(lv.text(2, 4), QStringLiteral(" "));
}

TEST_F(FillListViewFromSqlTest, NoOuterRowsOrABadQueryLeaveTheViewEmpty)
{
    lv.addRow(QStringLiteral("old"));
    EXPECT_TRUE(FillListViewFromSql(lv, QStringLiteral("SELECT 1"), {"", "c.cname"}, {"", "cname"},
                                    QStringLiteral("SELECT c.id, c.cname FROM card AS c WHERE c.id=99"),
                                    QStringLiteral("c.id")));
    EXPECT_EQ(lv.rowCount(), 0);
    lv.addRow(QStringLiteral("old"));
    EXPECT_FALSE(FillListViewFromSql(lv, QStringLiteral("SELECT 1"), {"", "c.cname"}, {"", "cname"},
                                     QStringLiteral("SELECT * FROM nosuchtable"), QStringLiteral("c.id")));
    EXPECT_EQ(lv.rowCount(), 0);
}

} // namespace
