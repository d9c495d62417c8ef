/*
 * Checks recordsets, one-value look-ups and row counts against a small seeded database with groups
 * and the items that belong to them. Most tests change rows through a recordset (addNew or edit,
 * then setValue, then update) and read the result back through column(), a separate query, so they
 * check what was stored and not just what the recordset holds in memory. Row ids come from
 * counters, so the expected numbers depend on the order of inserts in SetUp and within each test.
 */
#include "DbFixture.h"

#include "platform/db/StoredValue.h"

#include <sqlite3.h>

using namespace db;

class RecordsetTest : public DbFixture {
protected:
    void SetUp() override
    {
        DbFixture::SetUp();
        // No ids are written here, so insert order fixes them: groups 1 and 2, items 1 to 3. Tests
        // address rows by these numbers, and several count on the next item getting 4. The notes
        // cover Null, empty text and real text, in that order.
        run({"CREATE TABLE grp (id COUNTER PRIMARY KEY, name TEXT(30))",
             "CREATE TABLE item (id COUNTER PRIMARY KEY, grp_id LONG, name TEXT(30), qty DOUBLE, note MEMO)",
             "INSERT INTO grp (name) VALUES ('Овощи')", "INSERT INTO grp (name) VALUES ('Фрукты')",
             "INSERT INTO item (grp_id, name, qty, note) VALUES (1, 'Морковь', 2.5, Null)",
             "INSERT INTO item (grp_id, name, qty, note) VALUES (1, 'Лук', 1, '')",
             "INSERT INTO item (grp_id, name, qty, note) VALUES (2, 'Яблоко', 3, 'x')"});
    }
};

// Rows added in turn to several tables keep the numbers handed out for each; a row that makes a trigger
// add rows to another table makes that table's next number be read again.
TEST_F(RecordsetTest, NumbersHandedOutStayFreeWhileOtherTablesGetRows)
{
    // Has to exist before the trigger below fires, since the trigger inserts into it.
    run({"CREATE TABLE log (id COUNTER PRIMARY KEY, item_id LONG)"});
    // A file made elsewhere may carry a trigger.
    db->close();
    // The library's handle is released before the file is opened directly through SQLite, so the
    // two do not hold it at the same time.
    db.reset();
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path().toUtf8().constData(), &other), SQLITE_OK);
    // The trigger stores the negated group id, so its rows cannot be confused with the log rows
    // this test adds itself with item_id 1.
    ASSERT_EQ(sqlite3_exec(other, "CREATE TRIGGER grp_log AFTER INSERT ON grp BEGIN INSERT INTO log (item_id) VALUES (-new.id); END",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(other);
    // The fixture member db does not get in the way here: in a name followed by ::, C++ looks up
    // only namespaces, types and templates.
    db = db::Database::open(path(), true);
    auto items = db->openRecordset("item");
    auto groups = db->openRecordset("grp");
    auto logs = db->openRecordset("log");
    for (int i = 0; i < 3; ++i) {
        groups->addNew();
        // The key is read while the row is still pending. The checks below look the row up by this
        // number, so they fail if it was stored under another one.
        const int group = groups->value("id").toInt();
        groups->setValue("name", QStringLiteral("группа %1").arg(i));
        groups->update();
        for (int k = 0; k < 2; ++k) {
            items->addNew();
            const int item = items->value("id").toInt();
            items->setValue("grp_id", group);
            items->setValue("name", QStringLiteral("строка %1.%2").arg(i).arg(k));
            items->update();
            EXPECT_EQ(column(QStringLiteral("SELECT name FROM item WHERE id = %1").arg(item), "name"),
                      QStringList{QStringLiteral("строка %1.%2").arg(i).arg(k)});
        }
        EXPECT_EQ(column(QStringLiteral("SELECT name FROM grp WHERE id = %1").arg(group), "name"), QStringList{QStringLiteral("группа %1").arg(i)});
        // Exactly one log row per group shows that the trigger ran once for the recordset's
        // insert; group 3, for example, leaves a row with item_id -3.
        EXPECT_EQ(column(QStringLiteral("SELECT count(*) AS n FROM log WHERE item_id = %1").arg(-group), "n"), QStringList{"1"});
    }
    // Three seeded items plus 3 × 2 new ones make 9; two seeded groups plus 3 make 5.
    EXPECT_EQ(column("SELECT count(*) AS n FROM item", "n"), QStringList{"9"});
    EXPECT_EQ(column("SELECT count(*) AS n FROM grp", "n"), QStringList{"5"});
    // The group rows add log rows by themselves: the log's next number is read again, not counted on.
    for (const char* name : {"первая", "вторая"}) {
        // The log holds three trigger rows by now, so this row needs id 4. The two group inserts
        // that follow take 5 and 6, and the next round must therefore begin at 7; a number merely
        // counted on from 4 would collide.
        logs->addNew();
        logs->setValue("item_id", 1);
        logs->update();
        for (int i = 0; i < 2; ++i) {
            groups->addNew();
            groups->setValue("name", QString::fromUtf8(name));
            groups->update();
        }
    }
    logs->addNew();
    logs->setValue("item_id", 1);
    EXPECT_NO_THROW(logs->update());
    // Three trigger rows from the first loop, then two rounds of one own row and two trigger rows,
    // then the last own row: 3 + 2 × 3 + 1 = 10. Three of them are the test's own.
    EXPECT_EQ(column("SELECT count(*) AS n FROM log", "n"), QStringList{"10"});
    EXPECT_EQ(column("SELECT count(*) AS n FROM log WHERE item_id = 1", "n"), QStringList{"3"});
}

TEST_F(RecordsetTest, NavigationAndPosition)
{
    auto rs = db->openRecordset("SELECT name FROM item ORDER BY id");
    EXPECT_EQ(rs->recordCount(), 3);
    EXPECT_FALSE(rs->bof());
    EXPECT_FALSE(rs->eof());
    EXPECT_EQ(rs->value("name").toString(), "Морковь");
    rs->moveLast();
    EXPECT_EQ(rs->value(0).toString(), "Яблоко");
    rs->moveNext();
    EXPECT_TRUE(rs->eof());
    // There is no current row at EOF, so reading a value is an error and does not give Null.
    EXPECT_THROW(rs->value(0), DbError);
    rs->moveNext();     // stays at EOF
    EXPECT_TRUE(rs->eof());
    // One step back from EOF reaches the last row even after two moveNext calls, so the extra call
    // did not push the position further out.
    rs->movePrevious();
    EXPECT_EQ(rs->value(0).toString(), "Яблоко");
    rs->moveFirst();
    rs->movePrevious();
    EXPECT_TRUE(rs->bof());
    // Positions count from zero, so 1 is the second row. The jump also works from BOF, where the
    // previous step left the recordset.
    rs->setAbsolutePosition(1);
    EXPECT_EQ(rs->value(0).toString(), "Лук");

    auto empty = db->openRecordset("SELECT * FROM item WHERE id < 0");
    EXPECT_TRUE(empty->eof());
    // With no rows, BOF and EOF hold together, and moveLast leaves that state alone without
    // throwing.
    EXPECT_TRUE(empty->bof());
    EXPECT_EQ(empty->recordCount(), 0);
    empty->moveLast();
    EXPECT_TRUE(empty->eof());
}

// A forward-only recordset gives the rows and values a snapshot gives, one at a time: it counts the rows
// read so far, moves only on, and cannot be changed; another statement may run while it reads.
TEST_F(RecordsetTest, AForwardOnlyRecordsetReadsWhatTheSnapshotReadsOneRowAtATime)
{
    const char* sql = "SELECT i.name, i.qty, i.note, g.name & '!' AS shout FROM item AS i, grp AS g WHERE g.id=i.grp_id ORDER BY i.id";
    auto snapshot = db->openRecordset(sql, RecordsetType::Snapshot);
    auto rs = db->openRecordset(sql, RecordsetType::ForwardOnly);
    // Opening already reads the first row, so the count begins at 1 and not at 0 or at the full 3.
    EXPECT_EQ(rs->recordCount(), 1);
    EXPECT_FALSE(rs->isUpdatable());
    int read = 0;
    // Both recordsets advance in step, which makes the snapshot the reference for the row being
    // read.
    for (; !rs->eof(); rs->moveNext(), snapshot->moveNext()) {
        ++read;
        EXPECT_EQ(rs->recordCount(), read);
        ASSERT_FALSE(snapshot->eof());
        for (int i = 0; i < snapshot->fieldCount(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(rs->value(i), snapshot->value(i));
            // Compared separately because the note is Null in the first row and empty text in the
            // second, a difference that must survive reading row by row.
            EXPECT_EQ(rs->value(i).isNull(), snapshot->value(i).isNull());
            EXPECT_EQ(rs->field(i).type(), snapshot->field(i).type());
        }
        // Runs a second query on the same connection while the first is only partly read; the next
        // turn of the loop shows that the reading was not disturbed.
        EXPECT_EQ(db->openRecordset("SELECT Count(*) FROM item")->value(0).toInt(), 3);
        // The refused calls must also leave the position alone, or the comparison with the
        // snapshot would slip on the next row.
        EXPECT_THROW(rs->edit(), DbError);
        EXPECT_THROW(rs->moveFirst(), DbError);
        EXPECT_THROW(rs->movePrevious(), DbError);
    }
    EXPECT_EQ(read, 3);
    EXPECT_TRUE(snapshot->eof());
    EXPECT_THROW(rs->value(0), DbError);
    rs->moveNext();
    EXPECT_TRUE(rs->eof());
    EXPECT_EQ(rs->recordCount(), 3);
    // Requery is the one way back shown here: it starts the reading again at the first row, even
    // after EOF.
    rs->requery();
    EXPECT_EQ(rs->value(0).toString(), "Морковь");
    EXPECT_TRUE(db->openRecordset("SELECT * FROM item WHERE id < 0", RecordsetType::ForwardOnly)->eof());
}

TEST_F(RecordsetTest, FieldsByNameAndIndexWithTypeAndSize)
{
    auto rs = db->openRecordset("item");
    ASSERT_EQ(rs->fieldCount(), 5);
    // lookup is the spelling asked for, name the one the field must report. The look-ups vary
    // letter case, add brackets or put the table name in front.
    struct Case { int index; const char* lookup; const char* name; DaoType type; int size; int attributes; };
    const Case cases[] = {
        {0, "ID", "id", DaoType::Long, 4, 17},
        {1, "Grp_Id", "grp_id", DaoType::Long, 4, 1},
        {2, "[name]", "name", DaoType::Text, 30, 2},
        {3, "item.qty", "qty", DaoType::Double, 8, 1},
        {4, "NOTE", "note", DaoType::Memo, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lookup);
        Field& byName = rs->field(QString::fromUtf8(c.lookup));
        // Compares addresses: a look-up by name and one by index must give the same Field object,
        // not two equal copies.
        EXPECT_EQ(&byName, &rs->field(c.index));
        EXPECT_EQ(byName.name(), c.name);
        EXPECT_EQ(byName.type(), c.type);
        EXPECT_EQ(byName.size(), c.size);
        EXPECT_EQ(byName.attributes(), c.attributes);
    }
    EXPECT_FALSE(rs->hasField("nosuch"));
    EXPECT_THROW(rs->field("nosuch"), DbError);
    // Null is kept apart from empty text.
    EXPECT_TRUE(rs->field("note").isNull());
    rs->moveNext();
    EXPECT_FALSE(rs->field("note").isNull());
    EXPECT_EQ(rs->value("note").toString(), "");
}

// SQLite by itself folds letter case for ASCII only, so matching Cyrillic table and column names
// regardless of case has to come from the library.
TEST_F(RecordsetTest, CyrillicNamesIgnoreLetterCaseAndDottedNamesFindUniqueColumns)
{
    run({"CREATE TABLE [Склад] ([Количество] DOUBLE, [Имя] TEXT(10))", "INSERT INTO [Склад] VALUES (5, 'а')"});
    // The table is opened in another letter case than it was created with, and under an alias,
    // which the dotted look-ups below use as the prefix.
    auto rs = db->openRecordset("SELECT * FROM склад AS s");
    EXPECT_EQ(rs->value("КОЛИЧЕСТВО").toDouble(), 5);
    EXPECT_EQ(rs->value("s.имя").toString(), "а");
    EXPECT_EQ(rs->value("[s].[Имя]").toString(), "а");
}

TEST_F(RecordsetTest, UpdatingThroughTableAndSingleTableSelects)
{
    struct Case { const char* source; };
    // All four sources lead to item 2. The last two do not select the id, so the row to write must
    // be found without the key being among the fields, and the last one also renames qty.
    const Case cases[] = {{"item"}, {"SELECT * FROM item WHERE id = 2"}, {"SELECT name, qty FROM item WHERE id = 2"},
                          {"SELECT i.qty AS amount, i.name FROM item AS i WHERE i.id = 2"}};
    double qty = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        auto rs = db->openRecordset(QString::fromUtf8(c.source));
        ASSERT_TRUE(rs->isUpdatable());
        // Only the whole table gives more than one row; position 1 there is the second row, item
        // 2. The other sources already stand on it.
        if (rs->recordCount() > 1)
            rs->setAbsolutePosition(1);
        rs->edit();
        rs->setValue(rs->hasField("amount") ? "amount" : "qty", qty);
        rs->setValue("name", "Лук репчатый");
        rs->update();
        // The open recordset shows the new value without a requery.
        EXPECT_EQ(rs->value("name").toString(), "Лук репчатый");
        EXPECT_EQ(column("SELECT qty FROM item WHERE id = 2", "qty"), QStringList{QString::number(qty)});
        // A different number for each source (10, 11, 12, 13), so that a write that did nothing
        // cannot pass on the value left by the case before.
        qty += 1;
    }
    // The neighbouring rows keep their names, so no update reached past its own row.
    EXPECT_EQ(column("SELECT name FROM item ORDER BY id", "name"), (QStringList{"Морковь", "Лук репчатый", "Яблоко"}));
}

TEST_F(RecordsetTest, UpdatingAJoinWritesEachColumnToItsOwnTable)
{
    // Both tables have a name column, so those fields are told apart by table; qty occurs once and
    // needs no prefix.
    auto rs = db->openRecordset(
        "SELECT item.name, grp.name, item.qty FROM grp INNER JOIN item ON grp.id = item.grp_id WHERE item.id = 3");
    ASSERT_EQ(rs->recordCount(), 1);
    ASSERT_TRUE(rs->isUpdatable());
    EXPECT_EQ(rs->value("grp.name").toString(), "Фрукты");
    rs->edit();
    rs->setValue("item.name", "Груша");
    rs->setValue("grp.name", "Сады");
    // Text with a decimal comma is converted for the numeric column: "4,5" is stored as 4.5.
    rs->setValue("qty", "4,5");
    rs->update();
    EXPECT_EQ(column("SELECT name FROM item WHERE id = 3", "name"), QStringList{"Груша"});
    EXPECT_EQ(column("SELECT qty FROM item WHERE id = 3", "qty"), QStringList{"4.5"});
    EXPECT_EQ(column("SELECT name FROM grp ORDER BY id", "name"), (QStringList{"Овощи", "Сады"}));
}

TEST_F(RecordsetTest, StarOverACommaJoinNamesSharedFieldsByTableAndWritesBack)
{
    // Both tables have id and name, so the star yields two fields of each name, and the table
    // prefix is what picks one.
    auto rs = db->openRecordset("SELECT * FROM item, grp WHERE item.grp_id = grp.id AND item.id = 1");
    ASSERT_EQ(rs->recordCount(), 1);
    EXPECT_EQ(rs->value("item.name").toString(), "Морковь");
    EXPECT_EQ(rs->value("grp.name").toString(), "Овощи");
    EXPECT_EQ(rs->value("qty").toDouble(), 2.5);              // a name only one table has
    EXPECT_EQ(rs->value("item.qty").toDouble(), 2.5);         // found by its bare name too
    rs->edit();
    rs->setValue("qty", 7);
    rs->setValue("grp.name", "Корнеплоды");
    rs->update();
    EXPECT_EQ(column("SELECT qty FROM item WHERE id = 1", "qty"), QStringList{"7"});
    EXPECT_EQ(column("SELECT name FROM grp WHERE id = 1", "name"), QStringList{"Корнеплоды"});
}

TEST_F(RecordsetTest, RepeatedLookupsWithDifferentLiteralsEditTheRightRows)
{
    // Statements differing only in their literals share one translation; each must still reach its own row.
    for (int id = 1; id <= 3; ++id) {
        // arg() replaces both %1 marks, so for id 2 the filter is id = 2 AND name <> "x2". No item
        // has such a name, so the id alone decides which row is found.
        auto rs = db->openRecordset(QStringLiteral("SELECT name, qty FROM item WHERE id = %1 AND name <> \"x%1\" "
                                                   "ORDER BY qty DESC").arg(id));
        ASSERT_EQ(rs->recordCount(), 1);
        rs->edit();
        rs->setValue("qty", id * 100);
        rs->update();
    }
    EXPECT_EQ(column("SELECT qty FROM item ORDER BY id", "qty"), (QStringList{"100", "200", "300"}));
    // execute returns the number of rows changed; an UPDATE that matches nothing gives 0 and is no
    // error. These two also differ only in the literal.
    EXPECT_EQ(db->execute("UPDATE item SET qty = 1 WHERE id = 2"), 1);
    EXPECT_EQ(db->execute("UPDATE item SET qty = 1 WHERE id = 9"), 0);
    EXPECT_EQ(column("SELECT qty FROM item ORDER BY id", "qty"), (QStringList{"100", "1", "300"}));
}

TEST_F(RecordsetTest, AFailedUpdateExplainsItselfAndKeepsTheEdit)
{
    run({"CREATE UNIQUE INDEX name ON item (name)"});
    auto rs = db->openRecordset("SELECT * FROM item ORDER BY id");
    rs->edit();
    // Item 2 already has this name, so saving it for item 1 breaks the unique index made above.
    rs->setValue("name", "Лук");
    try {
        rs->update();
        // FAIL returns from the test at once and throws nothing, so the catch below sees only
        // errors raised by update().
        FAIL() << "duplicate accepted";
    } catch (const DbError& e) {
        // The message must carry both an explanation in Russian and the engine's own wording.
        EXPECT_TRUE(e.message().contains("повторяющиеся")) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains("UNIQUE")) << e.message().toStdString();
    }
    EXPECT_EQ(rs->editMode(), EditMode::Edit);   // the user may correct the value and try again
    // Goes on without a second edit() call, which works only because the failed update left the
    // edit open.
    rs->setValue("name", "Морковь мытая");
    rs->update();
    EXPECT_EQ(column("SELECT name FROM item WHERE id = 1", "name"), QStringList{"Морковь мытая"});
}

TEST_F(RecordsetTest, ExpressionsAndSnapshotsCannotBeChanged)
{
    // The recordset as a whole accepts edit(), as name is a plain column; the refusal comes when
    // the computed field is assigned.
    auto rs = db->openRecordset("SELECT name, qty * 2 AS twice FROM item");
    rs->edit();
    EXPECT_THROW(rs->setValue("twice", 1), DbError);
    rs->cancelUpdate();
    auto snap = db->openRecordset("item", RecordsetType::Snapshot);
    EXPECT_FALSE(snap->isUpdatable());
    EXPECT_THROW(snap->edit(), DbError);
    // A grouped row stands for several stored rows, so there is no single row to change.
    auto grouped = db->openRecordset("SELECT grp_id, Sum(qty) AS s FROM item GROUP BY grp_id");
    EXPECT_FALSE(grouped->isUpdatable());
    EXPECT_THROW(grouped->addNew(), DbError);
    // Assigning without AddNew/Edit is refused, as in DAO.
    auto table = db->openRecordset("item");
    EXPECT_THROW(table->setValue("qty", 1), DbError);
}

TEST_F(RecordsetTest, AddNewHandsOutTheKeyBeforeUpdate)
{
    struct Case { const char* source; };
    // The new row gets no grp_id and so does not match the last source's filter, yet it must be
    // added and saved all the same.
    const Case cases[] = {{"item"}, {"SELECT * FROM item"}, {"SELECT id, name FROM item WHERE grp_id = 1"}};
    // The seeded items hold 1 to 3, so the first number handed out is 4, and each source takes one
    // more.
    int expected = 4;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        auto rs = db->openRecordset(QString::fromUtf8(c.source));
        rs->addNew();
        int id = rs->value("id").toInt();
        EXPECT_EQ(id, expected);
        // A dependent row may be written with the key before the new row is saved.
        db->execute(QStringLiteral("INSERT INTO grp (name) VALUES ('для %1')").arg(id));
        rs->setValue("name", QStringLiteral("новый %1").arg(id));
        rs->update();
        EXPECT_EQ(column(QStringLiteral("SELECT name FROM item WHERE id = %1").arg(id), "name"),
                  QStringList{QStringLiteral("новый %1").arg(id)});
        ++expected;
    }
    // An INSERT written as SQL meanwhile does not take the number handed out.
    auto pending = db->openRecordset("item");
    pending->addNew();
    int reserved = pending->value("id").toInt();
    db->execute("INSERT INTO item (name) VALUES ('SQL')");
    // The loop used 4 to 6, so the pending row holds 7 and the SQL insert gets 8, although it is
    // stored first.
    EXPECT_EQ(column("SELECT id FROM item WHERE name = 'SQL'", "id"), QStringList{QString::number(reserved + 1)});
    pending->setValue("name", "после SQL");
    pending->update();
    EXPECT_EQ(column(QStringLiteral("SELECT name FROM item WHERE id = %1").arg(reserved), "name"), QStringList{"после SQL"});
    // Two pending new rows get different keys.
    auto a = db->openRecordset("item");
    auto b = db->openRecordset("item");
    a->addNew();
    b->addNew();
    EXPECT_NE(a->value("id").toInt(), b->value("id").toInt());
    // Neither row has a value set, so only the key is there to store, and update must still write
    // a row.
    a->update();
    b->update();
    // Three seeded rows, three from the loop, the SQL row, the pending one and these two make 10.
    EXPECT_EQ(column("SELECT count(*) AS n FROM item", "n"), QStringList{"10"});
}

// A new row is stored under the key shown at AddNew, whether the key is written or left to the engine:
// after a cancelled new row, after rows deleted at the end, with two recordsets adding in turn, in a run,
// and after a rolled back transaction.
TEST_F(RecordsetTest, EachNewRowIsStoredUnderTheKeyShownAtAddNew)
{
    // Grows along with the table and is compared with it in id order at the end, so entries must
    // be appended in key order.
    QStringList expected = column("SELECT id & ' ' & name AS r FROM item ORDER BY id", "r");
    // Adds one row and records it under the key shown while it was pending, so the last check
    // fails if any row was stored under another number.
    auto add = [&](Recordset& rs, const QString& name) {
        rs.addNew();
        const int id = rs.value("id").toInt();
        rs.setValue("name", name);
        rs.setValue("qty", 1.5);
        rs.update();
        expected << QStringLiteral("%1 %2").arg(id).arg(name);
        return id;
    };
    auto items = db->openRecordset("item");
    const int first = add(*items, "первая");
    EXPECT_EQ(first, 4);
    items->addNew();
    items->cancelUpdate();
    // The cancelled row used up 5, so this one gets 6: a number once handed out is not given
    // again.
    EXPECT_EQ(add(*items, "после отмены"), first + 2);
    db->execute(QStringLiteral("DELETE FROM item WHERE id = %1").arg(first + 2));
    expected.removeLast();
    // Row 6 was the highest and is gone, yet the next key is 7: deleting at the end does not free
    // the number either.
    EXPECT_EQ(add(*items, "после удаления"), first + 3);
    auto a = db->openRecordset("item");
    auto b = db->openRecordset("item");
    a->addNew();
    b->addNew();
    const int ka = a->value("id").toInt(), kb = b->value("id").toInt();
    // b is saved before a although a took the lower key, so the rows reach the table out of key
    // order (9 before 8).
    b->setValue("name", "вторая из двух");
    b->update();
    a->setValue("name", "первая из двух");
    a->update();
    // Appended in key order, not in the order of saving, to match the sorted result below.
    expected << QStringLiteral("%1 первая из двух").arg(ka) << QStringLiteral("%1 вторая из двух").arg(kb);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(add(*items, QStringLiteral("подряд %1").arg(i)), kb + 1 + i);
    db->beginTrans();
    add(*items, "отменённая");
    db->rollback();
    // The helper had already recorded the row that the rollback took away.
    expected.removeLast();
    // The number itself is not checked here, only that the row is stored under the one shown.
    add(*items, "после отката");
    EXPECT_EQ(column("SELECT id & ' ' & name AS r FROM item ORDER BY id", "r"), expected);
}

TEST_F(RecordsetTest, ARunOfNewRowsCarriesNothingOverFromThePreviousRow)
{
    run({"CREATE TABLE ev (id COUNTER PRIMARY KEY, n LONG, q DOUBLE, d DATETIME, t TEXT(10))"});
    // The second source matches no row at all, so its recordset opens empty, and neither new row
    // meets its filter.
    for (const char* source : {"ev", "SELECT id, n, q, d, t FROM ev WHERE n > 100"}) {
        SCOPED_TRACE(source);
        run({"DELETE * FROM ev"});
        auto rs = db->openRecordset(QString::fromUtf8(source));
        rs->addNew();
        rs->setValue("n", 7);
        rs->setValue("q", 1.5);
        rs->setValue("d", 45000.5);   // a Jet date number
        rs->setValue("t", "первая");
        // a pending value reads back as the field's type
        EXPECT_EQ(rs->value("d").toDateTime().date(), QDate(2023, 3, 15));
        // The whole part of the number counts days and the fraction is part of a day, so .5 is
        // noon.
        EXPECT_EQ(rs->value("d").toDateTime().time(), QTime(12, 0));
        rs->update();
        rs->addNew();
        // Fields not yet set in the second row must read as Null, not as the 7 and the date of the
        // row just saved.
        EXPECT_TRUE(rs->value("n").isNull());
        EXPECT_TRUE(rs->value("d").isNull());
        rs->setValue("t", "вторая");
        rs->update();
        // Joining with & turns Null into empty text, so the second row shows nothing before its
        // three bars. The number 1.5 comes out with a decimal comma.
        EXPECT_EQ(column("SELECT n & '|' & q & '|' & Format(d, 'dd.mm.yyyy hh:nn') & '|' & t AS r FROM ev ORDER BY id", "r"),
                  (QStringList{"7|1,5|15.03.2023 12:00|первая", "|||вторая"}));
    }
}

TEST_F(RecordsetTest, AfterUpdateOfANewRowTheFormerRowStaysCurrentAndTheNewOneIsLast)
{
    auto rs = db->openRecordset("SELECT * FROM item ORDER BY id");
    rs->addNew();
    rs->setValue("name", "Свёкла");
    rs->update();
    // Saving a new row does not move to it: the recordset is back on the row that was current
    // before addNew.
    EXPECT_EQ(rs->value("name").toString(), "Морковь");
    EXPECT_EQ(rs->recordCount(), 4);
    rs->moveLast();
    EXPECT_EQ(rs->value("name").toString(), "Свёкла");
    EXPECT_EQ(rs->value("id").toInt(), 4);
    EXPECT_TRUE(rs->field("qty").isNull());
    // The added row can be edited and deleted like any other.
    rs->edit();
    rs->setValue("qty", 3);
    rs->update();
    EXPECT_EQ(column("SELECT qty FROM item WHERE id = 4", "qty"), QStringList{"3"});
    rs->addNew();
    rs->setValue("name", "Редис");
    rs->update();
    rs->moveLast();
    // The last row is now Редис, so one step back stands on Свёкла, the row added first.
    rs->movePrevious();
    rs->deleteRecord();
    EXPECT_EQ(column("SELECT name FROM item ORDER BY id", "name"), (QStringList{"Морковь", "Лук", "Яблоко", "Редис"}));
    // After a delete the position stays where the row was, and moveNext goes on to the row that
    // followed it.
    rs->moveNext();
    EXPECT_EQ(rs->value("name").toString(), "Редис");
}

TEST_F(RecordsetTest, CancelUpdateAndCloseDropAPendingRow)
{
    {
        // Three ways to abandon a new row follow: cancelling, closing, and destroying the
        // recordset at the end of this block.
        auto rs = db->openRecordset("item");
        rs->addNew();
        rs->setValue("name", "отменено");
        rs->cancelUpdate();
        EXPECT_EQ(rs->editMode(), EditMode::None);
        rs->addNew();
        rs->setValue("name", "закрыто");
        rs->close();
        auto rs2 = db->openRecordset("item");
        rs2->addNew();
        rs2->setValue("name", "уничтожено");
    }   // destroyed with a pending row
    EXPECT_EQ(column("SELECT count(*) AS n FROM item", "n"), QStringList{"3"});
    auto rs = db->openRecordset("item");
    rs->edit();
    rs->setValue("name", "изменено");
    rs->moveNext();     // moving drops the pending edit
    EXPECT_EQ(column("SELECT name FROM item WHERE id = 1", "name"), QStringList{"Морковь"});
}

TEST_F(RecordsetTest, DeleteRemovesTheCurrentRow)
{
    auto rs = db->openRecordset("SELECT * FROM item ORDER BY id");
    while (!rs->eof()) {
        if (rs->value("grp_id").toInt() == 1)
            rs->deleteRecord();
        // Called after a delete as well: deleteRecord does not advance by itself, otherwise the
        // second item would be skipped and survive.
        rs->moveNext();
    }
    EXPECT_EQ(column("SELECT name FROM item", "name"), QStringList{"Яблоко"});
    // Over a join the row goes from the table whose rows appear once.
    run({"INSERT INTO item (grp_id, name) VALUES (2, 'Слива')"});
    // Both joined rows belong to group 2, so the group appears twice and each item once; the
    // delete must take an item and leave the group.
    auto join = db->openRecordset("SELECT item.name, grp.name FROM grp INNER JOIN item ON grp.id = item.grp_id");
    ASSERT_EQ(join->recordCount(), 2);
    join->deleteRecord();
    EXPECT_EQ(column("SELECT count(*) AS n FROM item", "n"), QStringList{"1"});
    EXPECT_EQ(column("SELECT count(*) AS n FROM grp", "n"), QStringList{"2"});
}

TEST_F(RecordsetTest, ARecordsetOutlivingItsDatabaseRefusesChangesWithAnError)
{
    auto rs = db->openRecordset("item");
    // The recordset is still alive while the database goes away, so it must not rely on the
    // connection being there.
    db.reset();
    EXPECT_EQ(rs->value("name").toString(), "Морковь");   // rows already read stay readable
    // Beginning the edit and setting the value raise no error; it comes at update(), where the
    // change has to be written.
    rs->edit();
    rs->setValue("qty", 1);
    EXPECT_THROW(rs->update(), DbError);
    EXPECT_THROW(rs->requery(), DbError);
}

TEST_F(RecordsetTest, StoredQueryAndBracketedTableNamesOpen)
{
    db->createQueryDef("fruit", "SELECT * FROM item WHERE grp_id = 2");
    EXPECT_EQ(db->openRecordset("fruit")->recordCount(), 1);
    EXPECT_EQ(db->openRecordset("[item]")->recordCount(), 3);
    EXPECT_THROW(db->openRecordset("nosuch"), DbError);
    EXPECT_THROW(db->openRecordset("DELETE FROM item"), DbError);
    // column() takes a bare table name too. The count of 3 also shows that the refused DELETE did
    // not run before its error.
    EXPECT_EQ(column("item", "name").size(), 3);
}

// A one-value look-up and a row count read what a snapshot recordset of the same text holds: the first
// row's value as the recordset gives it, nothing without a row, an error for an unknown field or a
// text that is no SELECT, and the number of rows; every row read as it comes reads as the snapshot's.
TEST_F(RecordsetTest, LookupsAndCountsGiveWhatTheSnapshotGives)
{
    run({"CREATE TABLE doc (id COUNTER PRIMARY KEY, ddate DATETIME, done YESNO, sum CURRENCY)",
         "INSERT INTO doc (ddate, done, sum) VALUES (#03/10/2026#, True, 12.5)", "INSERT INTO doc (ddate, sum) VALUES (#03/11/2026#, 3)"});
    db->createQueryDef("vegetables", "SELECT name, qty FROM item WHERE grp_id = 1 ORDER BY name");
    struct Case { const char* text; const char* field; };
    // The same join is asked for g.name and for i.name, to show that equal names are told apart.
    // The last text has only computed columns, among them a Null for the document not marked done,
    // a text that looks like a number, and a date with a time of day (0.75 is 18:00).
    const Case cases[] = {
        {"item", "name"},
        {"[item]", "QTY"},
        {"vegetables", "name"},
        {"SELECT name, qty FROM item WHERE id = 2", "qty"},
        {"SELECT name, qty FROM item WHERE id = 3", "qty"},
        {"SELECT name FROM item WHERE name = 'Лук'", "name"},
        {"SELECT i.name, g.name FROM item AS i, grp AS g WHERE g.id = i.grp_id ORDER BY i.id DESC", "g.name"},
        {"SELECT i.name, g.name FROM item AS i, grp AS g WHERE g.id = i.grp_id ORDER BY i.id DESC", "i.name"},
        {"SELECT note FROM item WHERE id = 1", "note"},
        {"SELECT ddate, done, sum FROM doc ORDER BY id DESC", "ddate"},
        {"SELECT ddate, done, sum FROM doc ORDER BY id DESC", "done"},
        {"SELECT ddate, done, sum FROM doc", "sum"},
        {"SELECT max(qty) AS m, count(*) AS c FROM item", "m"},
        {"SELECT * FROM item WHERE id < 0", "name"},
        {"SELECT id, ddate, iif(done, 1.5, Null) AS x, sum * 2 AS y, '2,5' AS t, ddate + 0.75 AS z FROM doc", "x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto rs = db->openRecordset(c.text, RecordsetType::Snapshot);
        const std::optional<QVariant> value = db->lookupValue(c.text, c.field);
        ASSERT_EQ(value.has_value(), !rs->eof());
        if (value) {
            EXPECT_EQ(*value, rs->value(c.field));
            // Types are checked separately because QVariant can find numbers of different types
            // equal.
            EXPECT_EQ(value->typeId(), rs->value(c.field).typeId());
        }
        EXPECT_EQ(db->countRows(c.text), rs->recordCount());
        const std::optional<std::vector<QVariant>> row = db->lookupRow(c.text);
        ASSERT_EQ(row.has_value(), !rs->eof());
        if (row) {
            ASSERT_EQ(static_cast<int>(row->size()), rs->fieldCount());
            for (int i = 0; i < rs->fieldCount(); ++i) {
                EXPECT_EQ((*row)[size_t(i)], rs->value(i)) << i;
                EXPECT_EQ((*row)[size_t(i)].typeId(), rs->value(i).typeId()) << i;
            }
        }
    }
    // Every row read as it comes, each column as the program reads the snapshot's value of it: a
    // number, a whole number and a day, Nulls, texts and Booleans included.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto rs = db->openRecordset(c.text, RecordsetType::Snapshot);
        int rows = 0;
        db->eachRow(QString::fromUtf8(c.text), {}, [&](const db::RowValues& row) {
            // Catches a row too many. In a lambda the ASSERT leaves only the callback, not the
            // whole test, so the check at EOF below is still made.
            ASSERT_FALSE(rs->eof());
            for (int i = 0; i < rs->fieldCount(); ++i) {
                EXPECT_EQ(row.number(i), db::stored::number(rs->value(i))) << i;
                EXPECT_EQ(row.whole(i), db::stored::whole(rs->value(i))) << i;
                EXPECT_EQ(row.day(i), db::stored::dayOf(rs->value(i))) << i;
            }
            rs->moveNext();
            ++rows;
        });
        // Catches a row too few. For the text without rows the callback is never entered, and this
        // holds at once.
        EXPECT_TRUE(rs->eof());
        EXPECT_EQ(rows, rs->recordCount());
    }
    EXPECT_THROW(db->eachRow(QStringLiteral("missing_table"), {}, [](const db::RowValues&) {}), DbError);
    EXPECT_THROW(db->lookupValue("item", "nothing"), DbError);
    EXPECT_THROW(db->lookupValue("UPDATE item SET qty = 1", "qty"), DbError);
    EXPECT_THROW(db->countRows("missing_table"), DbError);
    EXPECT_EQ(db->lookupValue("SELECT qty FROM item WHERE id = 2", "qty"), QVariant(1.0));
}

// What a recordset knows of its table or statement is kept between openings; it follows changes of the
// table's columns and of a stored query's text.
TEST_F(RecordsetTest, OpeningsAgainFollowChangedColumnsAndQueries)
{
    db->createQueryDef("names", "SELECT name FROM item ORDER BY id");
    // The second round opens the same texts again, so the changes below meet a layout already in
    // use.
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(db->openRecordset("item")->fieldCount(), 5);
        EXPECT_EQ(db->openRecordset("SELECT * FROM item WHERE id = 1")->fieldCount(), 5);
        EXPECT_EQ(db->lookupValue("names", "name"), QVariant(QStringLiteral("Морковь")));
    }
    db->addField("item", FieldDef{"price", DaoType::Double});
    db->execute("UPDATE item SET price = qty * 2");
    // Gives an existing query a new text under the same name; the order is reversed, so the first
    // row changes from item 1 to item 3.
    db->createQueryDef("names", "SELECT name FROM item ORDER BY id DESC");
    auto table = db->openRecordset("item");
    ASSERT_EQ(table->fieldCount(), 6);
    // Item 1 has qty 2.5, so its price is 5; item 3 has qty 3 and gives 6 below.
    EXPECT_EQ(table->value("price"), QVariant(5.0));
    auto select = db->openRecordset("SELECT * FROM item WHERE id = 1");
    ASSERT_EQ(select->fieldCount(), 6);
    EXPECT_EQ(select->value("price"), QVariant(5.0));
    EXPECT_EQ(db->lookupValue("SELECT * FROM item WHERE id = 3", "price"), QVariant(6.0));
    EXPECT_EQ(db->lookupValue("names", "name"), QVariant(QStringLiteral("Яблоко")));
    // A new row through the kept layout is written and read back whole.
    table->addNew();
    table->setValue("name", QStringLiteral("Груша"));
    table->setValue("price", 7.5);
    table->update();
    EXPECT_EQ(db->lookupValue("SELECT price FROM item WHERE name = 'Груша'", "price"), QVariant(7.5));
}
