/*
 * Creates a database in a temporary directory, adds one row by SQL and one through a recordset,
 * then checks what the recordset and the table definition report.
 */
#include "platform/db/Database.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

using namespace db;

TEST(DbSmoke, CreateInsertRead)
{
    TempDir dir;
    auto database = Database::create(dir.file("a.db"));
    database->execute("CREATE TABLE t (id COUNTER PRIMARY KEY, name TEXT(10), d DATETIME, b BIT)");
    EXPECT_EQ(database->execute("INSERT INTO t (name) VALUES ('x')"), 1);
    auto rs = database->openRecordset("t");
    ASSERT_FALSE(rs->eof());
    EXPECT_EQ(rs->value("NAME").toString(), "x");
    rs->addNew();
    // The counter value is readable between addNew and update: the SQL row took 1, so this one has
    // 2.
    int id = rs->value("id").toInt();
    EXPECT_EQ(id, 2);
    rs->setValue("name", "y");
    rs->setValue("d", "01.02.2025");
    rs->update();
    EXPECT_EQ(rs->recordCount(), 2);
    rs->moveLast();
    EXPECT_EQ(rs->value("d").toDateTime().date(), QDate(2025, 2, 1));
    // b was not set for the new row, and the field reads 0.
    EXPECT_EQ(rs->value("b").toInt(), 0);
    auto def = database->tableDef("T");
    ASSERT_EQ(def.fields.size(), 4u);
    EXPECT_EQ(def.fields[0].attributes, 17);
    EXPECT_EQ(def.fields[1].size, 10);
    ASSERT_EQ(def.indexes.size(), 1u);
    EXPECT_EQ(def.indexes[0].name, "PrimaryKey");
}
