// Lookups, counts and the cascade delete of an eater type's norms on a small working database.
#include "WorkingDatabase.h"

#include "data/common/AppState.h"
#include "data/common/DbAccess.h"
#include "platform/db/Database.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

class DbAccess : public ::testing::Test {
protected:
    void SetUp() override
    {
        work.createTables();
        work.execAll({
            QStringLiteral("INSERT INTO supplier (sname) VALUES (\"Первый\")"),
            QStringLiteral("INSERT INTO supplier (sname) VALUES (Null)"),
            QStringLiteral("INSERT INTO supplier (sname) VALUES (\"Третий\")"),
        });
    }
    WorkingDatabase work;
};

}  // namespace

TEST_F(DbAccess, LookupGivesFirstRowValueNullOrEmptyText)
{
    EXPECT_EQ(DbLookupValue(QStringLiteral("select * from supplier order by id"), QStringLiteral("sname")).toString(),
              QStringLiteral("Первый"));
    EXPECT_EQ(DbLookupValue(QStringLiteral("select * from supplier ORDER BY id DESC"), QStringLiteral("SNAME")).toString(),
              QStringLiteral("Третий"));
    const QVariant null = DbLookupValue(QStringLiteral("select * from supplier where id=2"), QStringLiteral("sname"));
    EXPECT_TRUE(null.isNull());

    for (const auto& [sql, field] : {
             std::pair{QStringLiteral("select * from supplier where id=99"), QStringLiteral("sname")},
             std::pair{QStringLiteral("select * from supplier"), QStringLiteral("nosuchfield")},
             std::pair{QStringLiteral("selec * frm supplier"), QStringLiteral("sname")},
             std::pair{QStringLiteral("select * from nosuchtable"), QStringLiteral("sname")},
         }) {
        const QVariant v = DbLookupValue(sql, field);
        EXPECT_FALSE(v.isNull()) << sql.toStdString();
        EXPECT_EQ(v.toString(), QStringLiteral("")) << sql.toStdString();
    }
    // A bare table name stands for the whole table.
    EXPECT_EQ(DbLookupValue(QStringLiteral("supplier"), QStringLiteral("sname")).toString(), QStringLiteral("Первый"));
}

TEST_F(DbAccess, CountGivesRowsOrZero)
{
    EXPECT_EQ(DbRecordCount(QStringLiteral("select * from supplier")), 3);
    EXPECT_EQ(DbRecordCount(QStringLiteral("select * from supplier where id>5")), 0);
    EXPECT_EQ(DbRecordCount(QStringLiteral("select * from nosuchtable")), 0);
}

TEST_F(DbAccess, WithoutADatabaseLookupsAreEmptyAndCountsZero)
{
    auto saved = std::move(appState().currentDatabase);
    EXPECT_EQ(DbLookupValue(QStringLiteral("select * from supplier"), QStringLiteral("sname")).toString(), QString());
    EXPECT_EQ(DbRecordCount(QStringLiteral("select * from supplier")), 0);
    DeleteTypeEatingNorms(1);
    appState().currentDatabase = std::move(saved);
}

TEST_F(DbAccess, CloseRecordsetClearsTheReference)
{
    std::unique_ptr<db::Recordset> none;
    CloseRecordset(none);
    EXPECT_FALSE(none);
    auto rs = currentDatabase()->openRecordset(QStringLiteral("select * from supplier"));
    rs->close();
    CloseRecordset(rs);
    EXPECT_FALSE(rs);
}

TEST_F(DbAccess, DeleteTypeEatingNormsRemovesOnlyThatEaterType)
{
    work.execAll({
        QStringLiteral("INSERT INTO output (id_card_recipe, id_type_eating) VALUES (1, 5)"),
        QStringLiteral("INSERT INTO output (id_card_recipe, id_type_eating) VALUES (1, 6)"),
        QStringLiteral("INSERT INTO norms (id_type_eating, id_product) VALUES (5, 1)"),
        QStringLiteral("INSERT INTO norms (id_type_eating, id_product) VALUES (6, 1)"),
        QStringLiteral("INSERT INTO norms_point (id_norms, id_eating) VALUES (1, 1)"),
        QStringLiteral("INSERT INTO norms_point (id_norms, id_eating) VALUES (1, 2)"),
        QStringLiteral("INSERT INTO norms_point (id_norms, id_eating) VALUES (2, 1)"),
        QStringLiteral("INSERT INTO fnorms (id_type_eating) VALUES (5)"),
        QStringLiteral("INSERT INTO fnorms (id_type_eating) VALUES (6)"),
        QStringLiteral("INSERT INTO fnorms_vit (idf) VALUES (1)"),
        QStringLiteral("INSERT INTO fnorms_vit (idf) VALUES (2)"),
    });
    DeleteTypeEatingNorms(5);
    EXPECT_EQ(DbRecordCount(QStringLiteral("select * from output")), 1);
    EXPECT_EQ(DbRecordCount(QStringLiteral("select * from output where id_type_eating=6")), 1);
    EXPECT_EQ(DbRecordCount(QStringLiteral("select * from norms where id_type_eating=6")), 1);
    EXPECT_EQ(DbRecordCount(QStringLiteral("select * from norms")), 1);
    EXPECT_EQ(DbRecordCount(QStringLiteral("select * from norms_point")), 1);
    EXPECT_EQ(DbRecordCount(QStringLiteral("select * from norms_point where id_norms=2")), 1);
    EXPECT_EQ(DbRecordCount(QStringLiteral("select * from fnorms")), 1);
    EXPECT_EQ(DbRecordCount(QStringLiteral("select * from fnorms_vit")), 1);
    EXPECT_EQ(DbRecordCount(QStringLiteral("select * from fnorms_vit where idf=2")), 1);
    // An eater type without rows changes nothing.
    DeleteTypeEatingNorms(77);
    EXPECT_EQ(DbRecordCount(QStringLiteral("select * from norms")), 1);
}

// The store-accounting option as files of every age hold it: the menu-requirement, its prints and the
// costing cards all read it here, so a file holding 1 prices by batches everywhere, not 0 in one print.
TEST_F(DbAccess, StoreAccountingIsReadAsEveryBooleanOfTheFile)
{
    EXPECT_FALSE(StoreAccountingOn()) << "no row";
    work.exec(QStringLiteral("INSERT INTO INF (VestSkl) VALUES (0)"));
    const struct {
        const char* stored;
        bool on;
    } cases[] = {{"-1", true}, {"1", true}, {"True", true}, {"'True'", true}, {"'1'", true},
                 {"0", false}, {"False", false}, {"'False'", false}, {"Null", false}, {"''", false}};
    for (const auto& c : cases) {
        work.exec(QStringLiteral("UPDATE INF SET VestSkl=") + QString::fromLatin1(c.stored));
        EXPECT_EQ(StoreAccountingOn(), c.on) << c.stored;
        EXPECT_EQ(StoreAccountingOn(currentDatabase()), c.on) << c.stored;
    }
    EXPECT_FALSE(StoreAccountingOn(nullptr));
}

TEST(SetCurrentFolder, EmptyPathKeepsTheFolderAndMissingFolderFails)
{
    const QString before = QDir::currentPath();
    EXPECT_TRUE(SetCurrentFolder(QString()));
    EXPECT_EQ(QDir::currentPath(), before);
    EXPECT_FALSE(SetCurrentFolder(QStringLiteral("/no/such/folder/here")));
    EXPECT_EQ(QDir::currentPath(), before);
    EXPECT_TRUE(SetCurrentFolder(QDir::tempPath()));
    EXPECT_EQ(QDir::currentPath(), QDir(QDir::tempPath()).canonicalPath());
    QDir::setCurrent(before);
}

TEST(SafeUBound, EmptyGivesMinusOne)
{
    EXPECT_EQ(SafeUBound(std::vector<int>{}), -1);
    EXPECT_EQ(SafeUBound(std::vector<int>{1, 2, 3}), 2);
}
