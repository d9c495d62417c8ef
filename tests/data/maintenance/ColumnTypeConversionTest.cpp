/*
 * Each test brings a database file into the state that an old version or an interrupted column
 * rebuild leaves, runs OpenAndVerifyDatabase on its path and opens the file again to look at
 * column types and values. The preparing connection lives in its own block, so it is closed before
 * the check begins. A rebuild uses a temporary column named after the real one with a 2 added, and
 * what becomes of such a leftover is the main subject here.
 */
#include "MaintenanceFixture.h"

#include "data/maintenance/OpenAndVerifyDatabase.h"
#include "support/ScriptedMessages.h"

namespace {

class ColumnTypeConversionTest : public MaintenanceFixture {
protected:
    void SetUp() override
    {
        // The base class goes first, because makeCurrentFile relies on what it sets up.
        MaintenanceFixture::SetUp();
        makeCurrentFile();
    }
};

TEST_F(ColumnTypeConversionTest, LeftOverTemporaryColumnBecomesTheMissingColumn)
{
    {
        auto db = open();
        insert(*db, QStringLiteral("receipt"), {{"SUM", 150.25}});
        // A row without a value: it must come back as null and not as 0.
        insert(*db, QStringLiteral("receipt"), {});
        // A rebuild stopped after the column itself was dropped: the values are only in SUM2.
        db->renameField(QStringLiteral("receipt"), QStringLiteral("SUM"), QStringLiteral("SUM2"));
    }
    ScriptedMessages msgs;
    ASSERT_TRUE(OpenAndVerifyDatabase(path(), false));
    auto db = open();
    EXPECT_EQ(fieldName(*db, QStringLiteral("receipt"), QStringLiteral("SUM2")), QString());
    EXPECT_EQ(fieldType(*db, QStringLiteral("receipt"), QStringLiteral("SUM")), db::DaoType::Double);
    EXPECT_EQ(column(*db, QStringLiteral("select * from receipt order by id"), QStringLiteral("SUM")), (QVariantList{150.25, QVariant()}));
}

TEST_F(ColumnTypeConversionTest, LeftOverTemporaryColumnFillsAnEmptyRecreatedColumn)
{
    {
        auto db = open();
        // Now both columns exist, but SUM is empty in every row. Nothing can be lost, so the
        // values of SUM2 are moved over and SUM2 disappears.
        db->addField(QStringLiteral("orders"), {QStringLiteral("SUM2"), db::DaoType::Double});
        insert(*db, QStringLiteral("orders"), {{"SUM2", 99.5}});
        insert(*db, QStringLiteral("orders"), {{"SUM2", 1.0}});
    }
    ScriptedMessages msgs;
    ASSERT_TRUE(OpenAndVerifyDatabase(path(), false));
    auto db = open();
    EXPECT_EQ(fieldName(*db, QStringLiteral("orders"), QStringLiteral("SUM2")), QString());
    EXPECT_EQ(column(*db, QStringLiteral("select * from orders order by id"), QStringLiteral("SUM")), (QVariantList{99.5, 1.0}));
}

TEST_F(ColumnTypeConversionTest, TemporaryColumnBesideAFilledColumnStays)
{
    {
        auto db = open();
        db->addField(QStringLiteral("spisanie"), {QStringLiteral("SUM2"), db::DaoType::Double});
        // Here SUM holds 10 and SUM2 holds 7. Taking over the temporary values would overwrite
        // real ones, so both columns must stay as they are.
        insert(*db, QStringLiteral("spisanie"), {{"SUM", 10.0}, {"SUM2", 7.0}});
    }
    ASSERT_TRUE(OpenAndVerifyDatabase(path(), false));
    auto db = open();
    EXPECT_EQ(value(*db, QStringLiteral("select SUM as v from spisanie")).toDouble(), 10.0);
    EXPECT_EQ(value(*db, QStringLiteral("select SUM2 as v from spisanie")).toDouble(), 7.0);
}

TEST_F(ColumnTypeConversionTest, WorkingWeekBecomesZeroOrOne)
{
    struct Case {
        QVariant stored;
        int expected;
    };
    // Any number other than 0 is expected to become 1, as "2" does; 0 stays 0, and a missing value
    // counts as 1.
    const Case cases[] = {{QStringLiteral("2"), 1}, {QStringLiteral("0"), 0}, {QVariant(), 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored.toString().toStdString());
        {
            auto db = open();
            // The current file, and each earlier round, has the column as a number, so it is
            // replaced by a text column to restore the old form.
            db->dropField(QStringLiteral("INF"), QStringLiteral("5week"));
            db->addField(QStringLiteral("INF"), {QStringLiteral("5week"), db::DaoType::Text, 10});
            auto inf = db->openRecordset(QStringLiteral("INF"));
            // Edits the row that INF already has; dropping the column removed only that column's
            // value.
            inf->edit();
            inf->setValue(QStringLiteral("5week"), c.stored);
            inf->update();
        }
        ASSERT_TRUE(OpenAndVerifyDatabase(path(), false));
        auto db = open();
        EXPECT_EQ(fieldType(*db, QStringLiteral("INF"), QStringLiteral("5week")), db::DaoType::Long);
        EXPECT_EQ(value(*db, QStringLiteral("select [5week] as v from INF")).toInt(), c.expected);
    }
}

TEST_F(ColumnTypeConversionTest, FailedConversionLeavesTheOldColumnAndItsData)
{
    {
        auto db = open();
        db->dropField(QStringLiteral("INF"), QStringLiteral("5week"));
        db->addField(QStringLiteral("INF"), {QStringLiteral("5week"), db::DaoType::Text, 10});
        auto inf = db->openRecordset(QStringLiteral("INF"));
        inf->edit();
        // A word that cannot be read as a number, which makes the conversion fail midway.
        inf->setValue(QStringLiteral("5week"), QStringLiteral("пять"));
        inf->update();
    }
    {
        ScriptedMessages msgs;
        msgs.expect(QStringLiteral("Не удалось изменить размер текстового поля в таблице INF. Ошибка: "));
        EXPECT_FALSE(OpenAndVerifyDatabase(path(), false));
        EXPECT_EQ(msgs.requests().front().icon, MsgIcon::None);
        // The error text in the middle varies, so only the beginning and the end of the message
        // are compared.
        EXPECT_TRUE(msgs.requests().front().text.endsWith(
            QStringLiteral(" Закройте другие программы, использующие базу данных и откройте программу в монопольном режиме.")));
    }
    auto db = open();
    EXPECT_EQ(fieldType(*db, QStringLiteral("INF"), QStringLiteral("5week")), db::DaoType::Text);
    // The failed attempt must also clear away its temporary column, or the next start would find a
    // leftover beside a filled column.
    EXPECT_EQ(fieldName(*db, QStringLiteral("INF"), QStringLiteral("5week2")), QString());
    EXPECT_EQ(value(*db, QStringLiteral("select [5week] as v from INF")).toString(), QStringLiteral("пять"));
}

} // namespace
