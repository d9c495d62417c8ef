/*
 * Checks that values assigned by INSERT and UPDATE statements are converted to the type of the
 * target column, whatever form the statement takes: literal values, a SELECT, a UNION ALL, a
 * joined or comma-listed update. SetUp makes an empty target table w and an empty source table
 * src; the tests fill src where they need one, write to w and read it back as text through
 * column(). Loops that expect success clear w before each case, while the loop over refused
 * statements depends on w staying as it was.
 */
#include "DbFixture.h"

#include "platform/db/JetValue.h"

using namespace db;

// Values written by SQL statements are stored as a recordset stores them: Single columns at single
// precision, Currency to four decimals, and a text too long for its Text(n) column refused as a whole.
class SqlAssignmentTest : public DbFixture {
protected:
    void SetUp() override
    {
        DbFixture::SetUp();
        run({"CREATE TABLE w (id COUNTER PRIMARY KEY, k LONG, s SINGLE, c CURRENCY, x TEXT(5), m MEMO, b BIT)",
             "CREATE TABLE src (id COUNTER PRIMARY KEY, k LONG, v DOUBLE, t MEMO)"});
    }
    // The query must name its result n. An empty result also gives 0, since value(0) of an empty
    // list is an empty string.
    long long count(const QString& sql) { return column(sql, "n").value(0).toLongLong(); }
};

TEST_F(SqlAssignmentTest, SingleAndCurrencyColumnsStoreWhatARecordsetStores)
{
    // the value as a Jet literal, and as the text a user would type
    struct Case { const char* literal; const char* text; };
    // The texts use both a decimal comma and a decimal point. 123456789 has more digits than a
    // Single keeps (the nearest is 123456792), 0.00015 and -2.00005 lie halfway between two
    // four-decimal amounts, and 1E-8 vanishes at four decimals.
    const Case cases[] = {
        {"0.1", "0,1"}, {"1.1", "1,1"}, {"3.14159", "3,14159"}, {"123456789", "123456789"},
        {"0.00015", "0,00015"}, {"-2.00005", "-2,00005"}, {"12.345678", "12.345678"}, {"1E-8", "1E-8"},
    };
    for (const Case& c : cases) {
        const QString lit = QString::fromUtf8(c.literal);
        SCOPED_TRACE(c.literal);
        run({"DELETE * FROM w", "DELETE * FROM src"});
        // The same value is stored as a number in v and as text in t, so the INSERT ... SELECT
        // statements below convert from both.
        db->execute(QStringLiteral("INSERT INTO src (k, v, t) VALUES (1, %1, \"%2\")").arg(lit, QString::fromUtf8(c.text)));
        {
            // Row k = 1, written through a recordset, is the reference for the rows that follow;
            // the block lets go of the recordset before the statements run.
            auto rs = db->openRecordset("w");
            rs->addNew();
            rs->setValue("k", 1);
            rs->setValue("s", lit.toDouble());
            rs->setValue("c", lit.toDouble());
            rs->update();
        }
        // Order matters here: the inserts fill rows 2 to 8 and add bare rows 9, 10 and 11, which
        // the three updates then complete. The first update reaches row 9 because the single src
        // row has k = 1, and 1 + 8 = 9. The insert without a column list goes by position, so it
        // has to supply id, k, s, c, x, m and b in table order. With the reference row this makes
        // 11 rows.
        const QString statements[] = {
            QStringLiteral("INSERT INTO w (k, s, c) VALUES (2, %1, %1)").arg(lit),
            QStringLiteral("INSERT INTO w (k, s, c) VALUES (3, \"%1\", '%1')").arg(QString::fromUtf8(c.text)),
            QStringLiteral("INSERT INTO w (k, s, c) SELECT 4, v, v FROM src"),
            QStringLiteral("INSERT INTO w (k, s, c) SELECT 5, t, t FROM src"),
            QStringLiteral("INSERT INTO w (k, s, c) SELECT 6, v, v FROM src UNION ALL SELECT 7, src.v * 1, v FROM src"),
            QStringLiteral("INSERT INTO w SELECT 100 AS id, 8 AS k, v, v, Null, Null, 0 FROM src"),
            QStringLiteral("INSERT INTO w (k) VALUES (9)"),
            QStringLiteral("INSERT INTO w (k) VALUES (10)"),
            QStringLiteral("INSERT INTO w (k) VALUES (11)"),
            QStringLiteral("UPDATE w INNER JOIN src ON w.k = src.k + 8 SET w.s = src.v, w.c = src.v"),
            QStringLiteral("UPDATE w, src SET w.s = src.v * 1, c = [src].[v] WHERE w.k = 10"),
            QStringLiteral("UPDATE w SET s = %1, c = %1 WHERE k = 11").arg(lit),
        };
        for (const QString& s : statements) db->execute(s);
        // one group: every path stored the same Single and the same Currency value
        EXPECT_EQ(column("SELECT s, c, Count(*) AS n FROM w GROUP BY s, c", "n"), QStringList{"11"});
        // Rows that agree could still share a wrong value, so the Single is also compared with
        // CSng of the literal and the Currency with the rounded double.
        EXPECT_EQ(count(QStringLiteral("SELECT Count(*) AS n FROM w WHERE s = CSng(%1)").arg(lit)), 11);
        EXPECT_EQ(column("SELECT c FROM w WHERE k = 2", "c").value(0).toDouble(),
                  JetValue::roundHalfEven(lit.toDouble(), 4));
    }
}

TEST_F(SqlAssignmentTest, TextTooLongForItsColumnIsRefusedAndNothingIsWritten)
{
    // The first text has five letters but ten bytes in UTF-8, so it fits only if characters are
    // counted. In src, 'abc' fits the five places of x and 'abcdef' does not.
    run({"INSERT INTO w (k, x) VALUES (1, \"абвгд\")", "INSERT INTO w (k, x) VALUES (2, 'ok')",
         "INSERT INTO src (k, t) VALUES (1, 'abc')", "INSERT INTO src (k, t) VALUES (2, 'abcdef')"});
    // Apart from the first, these statements mix a row that fits with one that does not, so a
    // partial write would show. In the UNION ALL, for instance, 'abcx' has four characters and
    // 'abcdefx' seven; in the first UPDATE 'okZ' fits and the five-letter text grows to six.
    const char* refused[] = {
        "INSERT INTO w (k, x) VALUES (3, \"abcdef\")",
        "INSERT INTO w (k, x) VALUES (3, 'ok'), (4, 'длинный')",
        "INSERT INTO w (k, x) SELECT k + 10, t FROM src",
        "INSERT INTO w (k, x) SELECT 20, 'a' FROM src UNION ALL SELECT 21, t & 'x' FROM src",
        "UPDATE w SET x = x & 'Z'",
        "UPDATE w INNER JOIN src ON w.k = src.k SET w.x = src.t",
        "UPDATE w, src SET w.x = src.t & src.t WHERE w.k = src.k",
    };
    const QStringList before = column("SELECT k & '=' & x AS r FROM w ORDER BY k", "r");
    // The second pass repeats the statements inside a transaction that already holds an
    // uncommitted change to src, to see that a refusal undoes the statement and not the
    // transaction.
    for (bool inTransaction : {false, true}) {
        for (const char* sql : refused) {
            SCOPED_TRACE(sql);
            if (inTransaction) {
                db->beginTrans();
                db->execute("UPDATE src SET v = 1");
            }
            try {
                db->execute(QString::fromUtf8(sql));
                ADD_FAILURE() << "accepted";
            } catch (const ConversionError& e) {
                EXPECT_EQ(e.fieldName(), "x");
                EXPECT_TRUE(e.message().contains(QStringLiteral("поле \"x\""))) << e.message().toStdString();
                EXPECT_TRUE(e.message().contains(QStringLiteral("длиннее 5"))) << e.message().toStdString();
                EXPECT_EQ(e.statement(), QString::fromUtf8(sql));
            }
            if (inTransaction) {
                // the failed statement left nothing; the transaction's earlier work stays
                EXPECT_EQ(count("SELECT Count(*) AS n FROM src WHERE v = 1"), 2);
                db->commitTrans();
                // v goes back to Null so that the count of 2 in the next round comes from that
                // round's own transaction.
                db->execute("UPDATE src SET v = Null");
            }
            EXPECT_EQ(column("SELECT k & '=' & x AS r FROM w ORDER BY k", "r"), before);
        }
    }
    // exactly n characters fit; Memo has no limit
    run({"UPDATE w SET x = 'абвгд' WHERE k = 2",
         "INSERT INTO w (k, m) SELECT 5, t & t & t & t FROM src WHERE k = 2"});
    db->execute(QStringLiteral("UPDATE w SET m = '%1' WHERE k = 1").arg(QString(1000, QChar(0x044F))));
    EXPECT_EQ(column("SELECT x FROM w WHERE k = 2", "x"), QStringList{"абвгд"});
    // The src text with k = 2 has six characters, and four copies make 24.
    EXPECT_EQ(column("SELECT Len(m) AS n FROM w WHERE k IN (1, 5) ORDER BY k", "n"), (QStringList{"1000", "24"}));
}

TEST_F(SqlAssignmentTest, YesNoColumnsHoldMinusOneOrZero)
{
    run({"INSERT INTO src (k, v, t) VALUES (1, 5, 'Да')", "INSERT INTO src (k, v, t) VALUES (2, 0, '0')"});
    // statement, then the k of the rows that must read Yes in SQL (b = -1)
    struct Case { const char* sql; const char* yes; };
    // '1', 'Yes', 'Да', True and nonzero numbers such as 2.5 read as Yes; 'False', '0', 0 and Null
    // do not.
    const Case cases[] = {
        {"INSERT INTO w (k, b) VALUES (1, 1)", "1"},
        {"INSERT INTO w (k, b) VALUES (1, '1'), (2, 'False'), (3, 'Yes'), (4, Null), (5, 2.5)", "1,3,5"},
        {"INSERT INTO w (k, b) SELECT k, v FROM src", "1"},
        {"INSERT INTO w (k, b) SELECT k, t FROM src UNION ALL SELECT 3, True FROM src WHERE k = 1", "1,3"},
        {"INSERT INTO w (k, b) VALUES (1, 0), (2, 0)", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        run({"DELETE * FROM w"});
        db->execute(QString::fromUtf8(c.sql));
        EXPECT_EQ(column("SELECT k FROM w WHERE b = -1 ORDER BY k", "k").join(u','), QString::fromUtf8(c.yes));
        // No row may keep the raw number it was given, such as 1 or 5.
        EXPECT_EQ(column("SELECT Count(*) AS n FROM w WHERE b <> -1 AND b <> 0", "n"), QStringList{"0"});
    }
    // Works on the two rows the last case left, both 0. The join turns row 1 to Yes from v = 5 and
    // gives row 2 the 0 of its src row; the second update then turns row 2 to Yes from 7.
    run({"UPDATE w INNER JOIN src ON w.k = src.k SET w.b = src.v", "UPDATE w SET b = 7 WHERE k = 2"});
    EXPECT_EQ(column("SELECT k FROM w WHERE b = -1 ORDER BY k", "k"), (QStringList{"1", "2"}));
}

TEST_F(SqlAssignmentTest, NumbersAndDatesWrittenToTextAsJetWritesThem)
{
    run({"CREATE TABLE d (id COUNTER PRIMARY KEY, dt DATETIME, r DOUBLE)",
         "INSERT INTO d (dt, r) VALUES (#12/31/2025#, 2.25)"});
    struct Case { const char* sql; const char* x; const char* m; };
    // Numbers become text with a decimal comma. A date is written day first, and its time appears
    // only when there is one: adding 0.5 is half a day, hence 12:00:00.
    const Case cases[] = {
        {"INSERT INTO w (k, x, m) VALUES (1, 1.5, 0.125)", "1,5", "0,125"},
        {"INSERT INTO w (k, x, m) SELECT 1, r, dt FROM d", "2,25", "31.12.2025"},
        {"INSERT INTO w (k, x, m) SELECT 1, r * 2, dt + 0.5 FROM d", "4,5", "31.12.2025 12:00:00"},
        {"INSERT INTO w (k, x, m) VALUES (1, 12, -1)", "12", "-1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        run({"DELETE * FROM w"});
        db->execute(QString::fromUtf8(c.sql));
        EXPECT_EQ(column("SELECT x FROM w", "x"), QStringList{QString::fromUtf8(c.x)});
        EXPECT_EQ(column("SELECT m FROM w", "m"), QStringList{QString::fromUtf8(c.m)});
    }
    // Updates the one row left by the last case; 2.25 / 3 * 3 comes back to exactly 2.25, so the
    // text is again "2,25".
    run({"UPDATE w, d SET w.x = d.r / 3 * 3, w.m = d.dt"});
    EXPECT_EQ(column("SELECT x & '|' & m AS r FROM w", "r"), QStringList{"2,25|31.12.2025"});
    // the text a number or date becomes must fit too
    EXPECT_THROW(db->execute("UPDATE w, d SET w.x = d.dt + 0.5"), DbError);
    // One third has far more decimals than the five places of x can show; it is refused, not cut
    // short.
    EXPECT_THROW(db->execute("UPDATE w SET x = 1 / 3"), DbError);
}
