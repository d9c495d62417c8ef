// Statements the layer refuses instead of crashing or storing a wrong value: arithmetic beyond the
// range of numbers and dates, values a field cannot hold, and statements nested too deeply.
#include "DbFixture.h"
#include "platform/db/JetSqlParser.h"


using namespace db;

namespace {

// Gives each test two small tables. t has a single row with id 1 and serves as the FROM for
// evaluating one expression; p has two rows and a column for each field type under test, and is
// compared before and after a refused statement.
class SqlRefusal : public DbFixture {
protected:
    void SetUp() override
    {
        DbFixture::SetUp();
        run({"CREATE TABLE t (id LONG)", "INSERT INTO t (id) VALUES (1)",
             "CREATE TABLE p (id COUNTER PRIMARY KEY, grp LONG, fat DOUBLE, sng SINGLE, cur CURRENCY, d DATETIME, "
             "ok BIT, small SHORT, name TEXT(20))",
             "INSERT INTO p (grp, fat, sng, cur, d, ok, small, name) VALUES (1, 2.5, 1.5, 10, #3/1/2025#, True, 7, 'a')",
             "INSERT INTO p (grp, fat, sng, cur, d, ok, small, name) VALUES (2, 3.5, 2.5, 20, #3/2/2025#, False, 8, 'b')"});
    }
    // The value of one expression, as text ("<Null>" for Null).
    std::string value(const QString& expression)
    {
        // With one row in t the list normally has one entry; "<no row>" keeps an empty result
        // apart from a Null.
        const QStringList v = column(QStringLiteral("SELECT ") + expression + QStringLiteral(" AS x FROM t"), "x");
        return v.isEmpty() ? std::string("<no row>") : v.first().toStdString();
    }
    // Every row of p as text, a line each, to see that a refused statement changed nothing.
    std::string rows()
    {
        QStringList out;
        // Ordered by id, so that two calls can be compared as text whatever order the rows are
        // stored in. A Null prints as nothing between two bars.
        auto rs = db->openRecordset("SELECT * FROM p ORDER BY id", RecordsetType::Snapshot);
        for (; !rs->eof(); rs->moveNext()) {
            QStringList row;
            for (int i = 0; i < rs->fieldCount(); ++i)
                row << rs->value(i).toString();
            out << row.join(u'|');
        }
        return out.join(u'\n').toStdString();
    }
};

QString repeated(const QString& text, int times)
{
    QString out;
    out.reserve(text.size() * times);
    for (int i = 0; i < times; ++i)
        out += text;
    return out;
}

// The processor time this thread has used, in milliseconds: what a loaded machine does not stretch.
qint64 threadCpuMs()
{
    timespec t{};
    // Counts the calling thread alone: work handed to another thread would not show. The division
    // drops the part below a millisecond, so readings are meant to be subtracted, not used alone.
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

}  // namespace

TEST_F(SqlRefusal, ArithmeticBeyondTheRangeIsAnOverflowNamingTheNumber)
{
    struct Case {
        const char* expression;
        const char* named;   // part of the message
    };
    // Many cases sit just past a limit. The first quotient, 9223372036854775808, is one more than
    // a signed 64-bit integer holds. 12/31/9999 is day 2958465, so one day later is 2958466;
    // 1/1/100 is day -657434, so one day earlier is -657435. Rounding comes before the range
    // check: 2147483647.5 becomes 2147483648 and 255.5 becomes 256. The message shows the number
    // before rounding, with a decimal comma and at most 15 digits.
    const Case cases[] = {
        {"-9223372036854775808 \\ -1", "9,22337203685478E+18"},
        {"1e30 \\ 3", "1E+30"},
        {"5 Mod 1e30", "1E+30"},
        {"CLng(1e20)", "1E+20"},
        {"CInt(-1e19)", "-1E+19"},
        {"DateSerial(2020, 1e10, 1)", "10000000000"},
        {"DateSerial(99999, 1, 1)", "35829926"},
        {"DateAdd('yyyy', 1e9, #1/1/2020#)", "1000000000"},
        {"DateAdd('d', 1, #12/31/9999#)", "2958466"},
        {"#12/31/9999# + 1", "2958466"},
        {"#1/1/100# - 1", "-657435"},
        {"CDate(1e10)", "10000000000"},
        {"Year(1e15)", "1E+15"},
        {"1e400", "1e400"},
        {"Val('1e400')", "1e400"},
        {"CDbl(1e200 * 1e200)", "inf"},
        {"Val('&HFFFFFFFFFFFFFFFFFF')", "&HFFFFFFFFFFFFFFFFFF"},
        {"Val('&H100000000')", "&H100000000"},
        {"Val('&O77777777777777777777777')", "&O7777777"},
        {"CLng(2147483647.5)", "2147483647,5"},
        {"CLng(-2147483649)", "-2147483649"},
        {"CLng(2147483648)", "2147483648"},
        {"CByte(300)", "300"},
        {"CByte(-1)", "-1"},
        {"CByte(255.5)", "255,5"},
        {"Hex(2147483648)", "2147483648"},
        {"Oct(-2147483649)", "-2147483649"},
    };
    for (const Case& c : cases) {
        try {
            // An expression that returns a value has missed its overflow, so the value is printed
            // with the failure.
            const std::string shown = value(QString::fromUtf8(c.expression));
            ADD_FAILURE() << c.expression << " gave " << shown;
        } catch (const DbError& e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("Переполнение"))) << c.expression << ": " << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.named), Qt::CaseInsensitive))
                << c.expression << ": " << e.message().toStdString();
        }
    }
}

// Counterpart of the overflow test: values at or just inside the limits, where a check that is too
// strict would refuse a valid result.
TEST_F(SqlRefusal, ArithmeticWithinTheRangeKeepsItsResults)
{
    struct Case {
        const char* expression;
        const char* result;
    };
    const Case cases[] = {
        {"-922337203685477 \\ -1", "922337203685477"},
        {"-9223372036854775808 Mod -1", "0"},
        {"7 Mod -1", "0"},
        {"-7 \\ 2", "-3"},
        {"7 \\ 0", "<Null>"},      // division by zero gives Null, as before
        {"7 Mod 0", "<Null>"},
        {"7 / 0", "<Null>"},
        {"2 ^ 3 ^ 2", "64"},       // powers are worked out from the left
        {"2 ^ -1", "0.5"},
        {"-2 ^ 2", "-4"},
        {"Year(#12/31/9999# - 1)", "9999"},
        {"Day(#12/31/9999# + 0.5)", "31"},
        {"Year(DateSerial(2020, 14, 1))", "2021"},
        {"CLng(2147483647.4)", "2147483647"},
        {"CLng(-2147483648)", "-2147483648"},
        {"CLng(2.5)", "2"},
        {"CByte(254.5)", "254"},
        {"CByte(0)", "0"},
        {"CInt(40000)", "40000"},   // kept beyond 16 bits on purpose: ids above 32767 are compared through it
        {"Hex(255)", "FF"},
        {"Hex(-1)", "FFFFFFFF"},
        {"Hex(2147483647)", "7FFFFFFF"},
        {"Hex(-2147483648)", "80000000"},
        {"Hex(0)", "0"},
        {"Hex(10.5)", "A"},
        {"Hex('459')", "1CB"},
        {"Hex(Null)", "<Null>"},
        {"Oct(8)", "10"},
        {"Val('&HFF')", "255"},
        {"Val('&HFFFF')", "-1"},
        {"Val('&H8000')", "-32768"},
        {"Val('&HFFFF&')", "65535"},
        {"Val('&H10000')", "65536"},
        {"Val('&HFFFFFFFF')", "-1"},
        {"Val('&H7FFFFFFF')", "2147483647"},
        {"Val('&O177777')", "-1"},
        {"Val('&H0000000000FF')", "255"},
        {"Round(2.5, 1e10)", "2.5"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(value(QString::fromUtf8(c.expression)), c.result) << c.expression;
}

TEST_F(SqlRefusal, AValueAFieldCannotHoldIsRefusedNamingValueAndFieldAndNothingChanges)
{
    struct Case {
        const char* statement;
        const char* field;
        const char* value;
    };
    // Each value breaks a rule of its field: grp ends at 2147483647, small at 32767, a Single near
    // 3.4E+38, Currency near 9.2E+14, and d at day 2958465. The name is 30 characters for 20
    // places, and the message is searched just for its beginning. In the IIf case the first row
    // would go from 2.5 to 3.5 before the second fails. The last insert fails on its first row,
    // 2.5 * 1e20.
    const Case cases[] = {
        {"UPDATE p SET grp = 1e30", "grp", "1E+30"},
        {"UPDATE p SET grp = 3000000000", "grp", "3000000000"},
        {"UPDATE p SET small = 40000", "small", "40000"},
        {"UPDATE p SET grp = 'abc'", "grp", "abc"},
        {"UPDATE p SET fat = 'abc'", "fat", "abc"},
        {"UPDATE p SET fat = IIf(id = 2, 'abc', fat + 1)", "fat", "abc"},   // the first row is put back too
        {"UPDATE p SET fat = 1e200 * 1e200", "fat", "inf"},
        {"UPDATE p SET sng = 1e39", "sng", "1E+39"},
        {"UPDATE p SET cur = 1e16", "cur", "1E+16"},
        {"UPDATE p SET d = 'завтра'", "d", "завтра"},
        {"UPDATE p SET d = 2958466", "d", "2958466"},
        {"UPDATE p SET ok = 'может быть'", "ok", "может быть"},
        {"UPDATE p SET name = 'слишком длинный текст для поля'", "name", "слишком длинный"},
        {"INSERT INTO p (grp) VALUES ('x')", "grp", "x"},
        {"INSERT INTO p (grp) SELECT fat * 1e20 FROM p", "grp", "2,5E+20"},
    };
    const std::string before = rows();
    for (const Case& c : cases) {
        // ConversionError is caught ahead of the more general DbError, so a refusal that does not
        // name its field ends in the second handler and counts as a failure.
        try {
            db->execute(QString::fromUtf8(c.statement));
            ADD_FAILURE() << c.statement << " was carried out";
        } catch (const ConversionError& e) {
            EXPECT_EQ(e.fieldName(), QString::fromUtf8(c.field)) << c.statement;
            // What callers put into the user's message is the user's words, never the statement.
            EXPECT_EQ(QString::fromUtf8(e.what()), e.message()) << c.statement;
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.value), Qt::CaseInsensitive))
                << c.statement << ": " << e.message().toStdString();
        } catch (const DbError& e) {
            ADD_FAILURE() << c.statement << " refused without naming a field: " << e.message().toStdString();
        }
        // Compared after each statement, which also lets the cases share p without refilling it.
        EXPECT_EQ(rows(), before) << c.statement;
    }
}

TEST_F(SqlRefusal, ValuesAFieldHoldsAreStoredAsBefore)
{
    // Texts are converted on the way in: '1,5' becomes 1.5 and '31.12.2024' is read day first.
    // 1.23456 is rounded to 1.2346, and grp = 2.5 to the even 2. 32767 and the last second of 9999
    // are the largest values small and d take. An empty text leaves fat without a value.
    run({"UPDATE p SET fat = '1,5', grp = '12', sng = 0.5, cur = 1.23456, d = '31.12.2024', ok = 'Да', small = 32767 "
         "WHERE id = 1",
         "UPDATE p SET fat = '', d = #12/31/9999 23:59:59#, grp = 2.5, ok = 0 WHERE id = 2"});
    EXPECT_EQ(rows(), "1|12|1.5|0.5|1.2346|2024-12-31T00:00:00.000Z|-1|32767|a\n"
                      "2|2||2.5|20|9999-12-31T23:59:59.000Z|0|8|b");
}

TEST_F(SqlRefusal, StatementsNestedTooDeeplyAreRefusedWithAMessage)
{
    // As addition groups from the left, 9200 additions make an expression tree about as many
    // levels deep, although the text has no brackets.
    const QString chain = QStringLiteral("1") + repeated(QStringLiteral(" + 1"), 9200);
    QString subqueries = QStringLiteral("1");
    // Built from the inside out: each pass wraps what is there in one more subquery.
    for (int i = 0; i < 3000; ++i)
        subqueries = QStringLiteral("(SELECT ") + subqueries + QStringLiteral(" FROM t)");
    // fewer levels than the translator allows may still be more than the engine reads: the same message
    QString someSubqueries = QStringLiteral("1");
    for (int i = 0; i < 95; ++i)
        someSubqueries = QStringLiteral("(SELECT ") + someSubqueries + QStringLiteral(" FROM t)");
    // The same wrapping in the FROM clause, with the table t innermost.
    QString derived = QStringLiteral("t");
    for (int i = 0; i < 3600; ++i)
        derived = QStringLiteral("(SELECT * FROM ") + derived + QStringLiteral(")");
    // Covers the ways a statement can grow deep: brackets, function calls, derived tables,
    // subqueries, operator chains, and prefix operators. The run of 600 UNION ALL parts is long
    // rather than nested, but gets the same message. The counts range from 95 to thousands, so
    // both smaller and very large excesses are tried.
    const QString statements[] = {
        QStringLiteral("SELECT ") + repeated(QStringLiteral("("), 7000) + u'1' + repeated(QStringLiteral(")"), 7000) + QStringLiteral(" FROM t"),
        QStringLiteral("SELECT ") + repeated(QStringLiteral("IIf(id = 1, "), 4700) + u'1' + repeated(QStringLiteral(", 0)"), 4700)
            + QStringLiteral(" FROM t"),
        QStringLiteral("SELECT * FROM ") + derived,
        QStringLiteral("SELECT ") + chain + QStringLiteral(" FROM t"),
        QStringLiteral("SELECT ") + subqueries + QStringLiteral(" FROM t"),
        QStringLiteral("SELECT ") + someSubqueries + QStringLiteral(" FROM t"),
        QStringLiteral("SELECT ") + repeated(QStringLiteral("IIf(id = 1, "), 190) + u'1' + repeated(QStringLiteral(", 0)"), 190)
            + QStringLiteral(" FROM t"),
        QStringLiteral("SELECT ") + repeated(QStringLiteral("Abs("), 190) + QStringLiteral("id") + repeated(QStringLiteral(")"), 190)
            + QStringLiteral(" FROM t"),
        QStringLiteral("SELECT ") + repeated(QStringLiteral("NOT "), 5000) + QStringLiteral("id FROM t"),
        QStringLiteral("SELECT ") + repeated(QStringLiteral("- "), 5000) + QStringLiteral("id FROM t"),
        QStringLiteral("UPDATE t SET id = ") + chain,
        QStringLiteral("SELECT id FROM t") + repeated(QStringLiteral(" UNION ALL SELECT id FROM t"), 600),
    };
    for (const QString& sql : statements) {
        try {
            // The UPDATE goes through execute, the queries through openRecordset, so both entry
            // points have to give the same message.
            if (sql.startsWith(QLatin1String("UPDATE")))
                db->execute(sql);
            else
                db->openRecordset(sql, RecordsetType::Snapshot);
            ADD_FAILURE() << sql.left(60).toStdString() << " was carried out";
        } catch (const DbError& e) {
            // the whole message is the Russian one, without the engine's English words
            EXPECT_EQ(e.message(), JetSqlParser::kTooComplex) << sql.left(60).toStdString();
        }
    }
    // Had the UPDATE run, id would be 9201. The query also shows that the database still answers
    // after the refusals.
    EXPECT_EQ(value("id"), "1");
}

TEST_F(SqlRefusal, ALongRunOfConditionsRunsUpToTheLimitAndBeyondIsRefusedAtOnce)
{
    // "first op second op second ...", `terms` in all, %1 in `term` numbered from 1
    const auto flat = [](const QString& term, const QString& op, int terms) {
        // A term without %1 is repeated as it is, because QString::arg on a text without a place
        // marker prints a warning.
        const auto numbered = [&term](int i) { return term.contains(QLatin1String("%1")) ? term.arg(i) : term; };
        QString out = numbered(1);
        for (int i = 2; i <= terms; ++i)
            out += op + numbered(i);
        return out;
    };
    // Measured from here to the end of the test, so the limit covers the runs that succeed as well
    // as the refusals.
    const qint64 start = threadCpuMs();
    const int limit = JetSqlParser::kMaxRun;
    // within the limit a run is written for the engine as a balanced tree, far from its depth limit
    EXPECT_EQ(column(QStringLiteral("SELECT id FROM t WHERE ") + flat(QStringLiteral("id <> %1"), QStringLiteral(" AND "), limit), "id"),
              QStringList{});
    // With id = 1 just the second term, id = 2 - 1, is true, so the row is found only if the terms
    // are really evaluated. In the AND run above, the first term, id <> 1, already rules the row
    // out.
    EXPECT_EQ(column(QStringLiteral("SELECT id FROM t WHERE ") + flat(QStringLiteral("id = %1 - 1"), QStringLiteral(" OR "), limit), "id"),
              QStringList{QStringLiteral("1")});
    // The first term, id < 2, is the strictest and leaves row 1, hence one changed row. The
    // statement does alter p, which is why the rows used for comparison are read after it.
    EXPECT_EQ(db->execute(QStringLiteral("UPDATE p SET grp = 9 WHERE ") + flat(QStringLiteral("id < %1 + 1"), QStringLiteral(" AND "), limit)), 1);
    // beyond it, up to the flat condition of 50,000 terms a reliability run found (16.6 s to be refused)
    const std::string before = rows();
    // One term too many tests the exact edge; 50,000 tests that refusing stays quick for a very
    // long text. The DELETE would remove row 2 if it ran, since 2 > 1 makes its first term true.
    for (const int terms : {limit + 1, 50000}) {
        for (const QString& sql : {QStringLiteral("SELECT * FROM t WHERE ") + flat(QStringLiteral("1=1"), QStringLiteral(" AND "), terms),
                                   QStringLiteral("SELECT * FROM t WHERE ") + flat(QStringLiteral("id = %1"), QStringLiteral(" OR "), terms),
                                   QStringLiteral("DELETE FROM p WHERE ") + flat(QStringLiteral("id > %1"), QStringLiteral(" OR "), terms)}) {
            try {
                db->execute(sql);
                ADD_FAILURE() << terms << " terms were carried out";
            } catch (const DbError& e) {
                EXPECT_EQ(e.message(), JetSqlParser::kTooManyTerms.arg(limit)) << terms;
            }
        }
    }
    EXPECT_EQ(rows(), before);
    // a chain of 50,000 additions is beyond the engine's depth: refused as quickly
    try {
        // Sums are not held to the limit on the number of conditions; they fail on depth, and so
        // with the other message. If carried out, this would set id to 50000.
        db->execute(QStringLiteral("UPDATE t SET id = ") + flat(QStringLiteral("1"), QStringLiteral(" + "), 50000));
        ADD_FAILURE() << "a chain of 50,000 additions was carried out";
    } catch (const DbError& e) {
        EXPECT_EQ(e.message(), JetSqlParser::kTooComplex);
    }
    EXPECT_EQ(value("id"), "1");
    // The allowance is for three runs at the limit, six refused ones and the chain of additions
    // together.
    EXPECT_LT(threadCpuMs() - start, 10000) << "the time grows in proportion to the text (was 16.6 s for one refusal)";
}

TEST_F(SqlRefusal, AChainOfThousandsOfComparisonsIsRefusedAtOnce)
{
    const std::string before = rows();
    const qint64 start = threadCpuMs();
    // The chains have the form id = 1 = 1 = 1 and so on, with 5000 comparisons. Unlike a run of
    // AND or OR, they are refused with the message about complexity.
    for (const QString& op : {QStringLiteral(" = "), QStringLiteral(" <> "), QStringLiteral(" < ")}) {
        QString chain = QStringLiteral("id");
        for (int i = 0; i < 5000; ++i)
            chain += op + QStringLiteral("1");
        // The same chain is tried in a query and in a DELETE; the latter is why p is compared at
        // the end.
        for (const QString& sql : {QStringLiteral("SELECT * FROM t WHERE ") + chain, QStringLiteral("DELETE FROM p WHERE ") + chain}) {
            try {
                db->execute(sql);
                ADD_FAILURE() << "a chain of 5,000 comparisons was carried out";
            } catch (const DbError& e) {
                EXPECT_EQ(e.message(), JetSqlParser::kTooComplex);
            }
        }
    }
    EXPECT_EQ(rows(), before);
    // One second of processor time has to cover all six refusals, three operators with two
    // statements each.
    EXPECT_LT(threadCpuMs() - start, 1000) << "was 12 s for one refusal";
}

TEST_F(SqlRefusal, LongFlatChainsWithinTheLimitsRun)
{
    // a chain is written for the engine without brackets around its left part
    EXPECT_EQ(value(QStringLiteral("1") + repeated(QStringLiteral(" + 1"), 900)), "901");
    // Subtraction shows whether the grouping is kept: from the left, 1000 less 900 ones is 100,
    // while grouped from the right the ones would cancel out and leave 1000.
    EXPECT_EQ(value(QStringLiteral("1000") + repeated(QStringLiteral(" - 1"), 900)), "100");
    EXPECT_EQ(value(QStringLiteral("1") + repeated(QStringLiteral(" * 1"), 900)), "1");
    // 901 terms, of which just id = 1 is true for the row in t.
    QString ors = QStringLiteral("id = 0");
    for (int i = 1; i <= 900; ++i)
        ors += QStringLiteral(" OR id = %1").arg(i);
    EXPECT_EQ(column(QStringLiteral("SELECT id FROM t WHERE ") + ors, "id").join(u','), QStringLiteral("1"));
    // Forty brackets are within the depth allowed and must not change the value.
    EXPECT_EQ(value(repeated(QStringLiteral("("), 40) + u'1' + repeated(QStringLiteral(")"), 40)), "1");
    // Brackets that matter have to survive the translation: 9 - (-1) - 1 is 9. Without those
    // around 4 - 5 the result would be -1, and without those around 2 * 3 it would be 1.
    EXPECT_EQ(value("(1 + 2) * 3 - (4 - 5) - 6 / (2 * 3)"), "9");
}

// A statement's translation takes time in proportion to the length of its FROM list, not to its
// square: 32 000 sources, which took 35 s when each of them walked the whole list, take well under a
// second of processor time (5 s allowed). The engine refuses such a join afterwards.
TEST_F(SqlRefusal, ALongFromListIsTranslatedInTimeLinearInItsLength)
{
    run({"CREATE TABLE w (id LONG, name TEXT(20))"});
    // Three kinds of source: a bare name for which no table was made, a real table under an alias,
    // and a subquery under an alias. The number put in for %1 makes the names differ, r0 to
    // r31999.
    for (const char* source : {"r%1", "w AS r%1", "(SELECT id FROM t) AS r%1"}) {
        SCOPED_TRACE(source);
        QStringList from;
        for (int i = 0; i < 32000; ++i)
            from << QString::fromLatin1(source).arg(i);
        // Taken after the list is built, so joining its text and running the statement are
        // measured but not the loop above.
        const qint64 start = threadCpuMs();
        // Success is no failure here, unlike in the tests above: this one judges time alone, and a
        // refusal is expected.
        try {
            db->openRecordset(QStringLiteral("SELECT * FROM ") + from.join(QStringLiteral(", ")), RecordsetType::Snapshot);
        } catch (const DbError&) {
            // more tables than the engine joins
        }
        EXPECT_LT(threadCpuMs() - start, 5000);
    }
}
