/*
 * Checks that values bound to the `?` marks of a statement are stored and compared as given, by
 * way of execute, countRows, openRecordset and lookupValue. Each test starts with the empty table
 * v from SetUp, whose columns cover the types being bound. Values go to the marks in order and
 * their number has to match, so a `?` inside a quoted text must not count as a mark. For IN lists
 * db::ParameterList writes the marks from a count, and the ids travel separately. Refused
 * statements must leave v empty.
 */
#include "DbFixture.h"

#include "platform/db/DbError.h"
#include "platform/db/JetParameters.h"

#include <QDate>
#include <QDateTime>

// Values given beside a statement reach the row as they are, whatever text they hold: a quote, a
// `?`, a number with many digits, a date.
class SqlParametersTest : public DbFixture {
protected:
    void SetUp() override
    {
        DbFixture::SetUp();
        run({"CREATE TABLE v (id COUNTER PRIMARY KEY, l LONG, d DOUBLE, s SINGLE, t DATETIME, x TEXT(40), b BIT)"});
    }
};

TEST_F(SqlParametersTest, EachValueLandsInItsFieldAsGiven)
{
    struct Case { const char* field; QVariant value; QString stored; };
    // `stored` is the text column() gives for the field. A QVariant without a value is stored as
    // Null, an empty QString as empty text, and true as -1. The double 0.1 + 0.2 is
    // 0.30000000000000004 and shows as "0.3", yet a search with the same double must find it.
    const Case cases[] = {
        {"l", 17, "17"},
        {"l", qlonglong(-5), "-5"},
        {"l", QVariant(), "<Null>"},
        {"d", 0.1 + 0.2, "0.3"},
        {"d", -2.5, "-2.5"},
        {"d", 1e-7, "1e-07"},
        {"s", 0.165f, "0.165"},
        {"t", QDate(2024, 3, 5), "2024-03-05T00:00:00.000Z"},
        {"t", QDateTime(QDate(2024, 12, 31), QTime(8, 30, 15)), "2024-12-31T08:30:15.000Z"},
        {"x", QStringLiteral("Котлета \"Домашняя\" ' ? #1"), "Котлета \"Домашняя\" ' ? #1"},
        {"x", QString(), ""},
        {"b", true, "-1"},
        {"b", false, "0"},
    };
    // The search by parameter is left out for the Null case, because in SQL a comparison with Null
    // is not true for any row.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + c.stored.toStdString());
        db->execute(QStringLiteral("DELETE FROM v"));
        // The field name is put into the text with arg because a mark can stand for a value but
        // not for a name.
        EXPECT_EQ(db->execute(QStringLiteral("INSERT INTO v (%1) VALUES (?)").arg(QLatin1String(c.field)), {c.value}), 1);
        EXPECT_EQ(column(QStringLiteral("SELECT * FROM v"), QLatin1String(c.field)), QStringList{c.stored});
        // and a value found by the same value as a parameter
        if (!c.value.isNull())
            EXPECT_EQ(db->countRows(QStringLiteral("SELECT * FROM v WHERE %1 = ?").arg(QLatin1String(c.field)), {c.value}), 1);
    }
}

TEST_F(SqlParametersTest, MarksInTextsNamesAndDatesAreNotParameters)
{
    run({"INSERT INTO v (l, x, t) VALUES (1, 'a?', #01/02/2024#)", "INSERT INTO v (l, x) VALUES (2, 'ab')"});
    // As a LIKE pattern 'a?' matches both texts, the `?` standing for one character, so l = 2
    // decides which row is found. One value is given: counting the quoted `?` as a mark would
    // leave one mark without a value.
    EXPECT_EQ(db->countRows(QStringLiteral("SELECT * FROM v WHERE x LIKE 'a?' AND [l] = ?"), {2}), 1);
    EXPECT_EQ(db->countRows(QStringLiteral("SELECT * FROM v WHERE x = \"a?\" AND l = ?"), {1}), 1);
    EXPECT_EQ(db->countRows(QStringLiteral("SELECT * FROM v WHERE t = #01/02/2024# AND l = ?"), {1}), 1);
    auto rs = db->openRecordset(QStringLiteral("SELECT * FROM v WHERE l > ? AND x <> ?"), db::RecordsetType::Snapshot,
                                {0, QStringLiteral("a?")});
    ASSERT_FALSE(rs->eof());
    EXPECT_EQ(rs->value(QStringLiteral("l")).toInt(), 2);
    // Values are taken from left to right: -1 - -3 is 2 and finds 'ab', while the reverse order
    // would give -2 and find nothing.
    EXPECT_EQ(db->lookupValue(QStringLiteral("SELECT x FROM v WHERE l = ? - ?"), QStringLiteral("x"), {-1, -3}), QVariant(QStringLiteral("ab")));
}

TEST_F(SqlParametersTest, AStatementWhoseMarksAndValuesDifferIsRefusedAndChangesNothing)
{
    const QString statements[] = {QStringLiteral("INSERT INTO v (l, x) VALUES (?, ?)"), QStringLiteral("INSERT INTO v (l) VALUES (?)")};
    // One value for two marks, then two values for one mark: too few and too many are both
    // refused.
    const db::SqlParams given[] = {{1}, {1, 2}};
    for (int i = 0; i < 2; ++i)
        EXPECT_THROW(db->execute(statements[i], given[i]), db::DbError) << statements[i].toStdString();
    // A list inside a single QVariant is not spread over marks or turned into text; it is refused
    // as a value.
    EXPECT_THROW(db->execute(QStringLiteral("INSERT INTO v (l) VALUES (?)"), {QVariant::fromValue(QStringList{})}), db::DbError);
    EXPECT_EQ(db->countRows(QStringLiteral("v")), 0);
}

TEST_F(SqlParametersTest, AListOfValuesTakesOneMarkForEach)
{
    run({"INSERT INTO v (l) VALUES (1)", "INSERT INTO v (l) VALUES (2)", "INSERT INTO v (l) VALUES (3)"});
    struct Case { db::SqlParams ids; const char* marks; QStringList found; };
    // The rows come back in the order of l, not of the ids: {3, 1} gives 1, 3. The id 4 has no row
    // and adds nothing.
    const Case cases[] = {
        {{2}, "(?)", {"2"}},
        {{3, 1}, "(?,?)", {"1", "3"}},
        {{1, 2, 3, 4}, "(?,?,?,?)", {"1", "2", "3"}},
    };
    for (const Case& c : cases) {
        // Only the number of ids goes into the statement's text; the ids themselves are passed to
        // openRecordset.
        const QString marks = db::ParameterList(qsizetype(c.ids.size()));
        EXPECT_EQ(marks, QLatin1String(c.marks));
        auto rs = db->openRecordset(QStringLiteral("SELECT l FROM v WHERE l IN ") + marks + QStringLiteral(" ORDER BY l"), db::RecordsetType::Snapshot,
                                    c.ids);
        QStringList found;
        for (; !rs->eof(); rs->moveNext())
            found << rs->value(0).toString();
        EXPECT_EQ(found, c.found) << c.marks;
    }
    EXPECT_EQ(db::ParameterList(0), QStringLiteral("()"));
}

// An id list is written as one mark for each id, the ids given in the same order: the rows found are
// those of the ids given, a repeated or unknown id adds nothing, and a list of a thousand (the most a
// report asks at once) goes through as well.
TEST_F(SqlParametersTest, AnInListTakesOneMarkForEachId)
{
    run({"INSERT INTO v (l) VALUES (1)", "INSERT INTO v (l) VALUES (2)", "INSERT INTO v (l) VALUES (3)",
         "INSERT INTO v (l) VALUES (4)", "INSERT INTO v (l) VALUES (5)"});
    // Runs from 1000 down to 1, so the ids are in the opposite order to the rows expected and 995
    // of them match no row.
    db::SqlParams thousand;
    for (int i = 1000; i >= 1; --i)
        thousand.push_back(i);
    struct Case { db::SqlParams ids; QString marks; QStringList found; };
    // The repeated 2 yields its row once, 9 is unknown, and the pair -4 and 4 mixes a 64-bit id
    // with an int.
    const Case cases[] = {
        {{3}, QStringLiteral("(?)"), {QStringLiteral("3")}},
        {{5, 1, 3}, QStringLiteral("(?,?,?)"), {QStringLiteral("1"), QStringLiteral("3"), QStringLiteral("5")}},
        {{2, 2, 9}, QStringLiteral("(?,?,?)"), {QStringLiteral("2")}},
        {{qlonglong(-4), 4}, QStringLiteral("(?,?)"), {QStringLiteral("4")}},
        {thousand, QString(), {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("5")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ids.size());
        const QString marks = db::ParameterList(qsizetype(c.ids.size()));
        // The case of a thousand ids leaves its marks empty, which skips the comparison of their
        // text; the rows found are still checked.
        if (!c.marks.isEmpty())
            EXPECT_EQ(marks, c.marks);
        auto rs = db->openRecordset(QStringLiteral("SELECT l FROM v WHERE l IN %1 ORDER BY l").arg(marks), db::RecordsetType::Snapshot,
                                    c.ids);
        QStringList found;
        for (; !rs->eof(); rs->moveNext())
            found << rs->value(0).toString();
        EXPECT_EQ(found, c.found);
    }
}

// A bound day the stored dates cannot hold as given (a year of fewer than three digits, or of five) is
// refused with a message naming it, and nothing is stored; the first and last days they hold are stored
// as given.
TEST_F(SqlParametersTest, ABoundDayTheDatesCannotHoldIsRefusedNotStoredAsAnother)
{
    // The years 99 and 100 lie on either side of the lower bound, 9999 and 10000 on either side of
    // the upper one. A QDateTime is refused like a QDate.
    for (const QVariant& day : {QVariant(QDate(1, 1, 1)), QVariant(QDate(99, 12, 31)), QVariant(QDateTime(QDate(1, 1, 1), QTime(10, 0))),
                                QVariant(QDate(10000, 1, 1))}) {
        SCOPED_TRACE(day.toString().toStdString());
        try {
            db->execute(QStringLiteral("INSERT INTO v (t) VALUES (?)"), {day});
            ADD_FAILURE() << "stored";
        } catch (const db::DbError& error) {
            EXPECT_TRUE(error.message().contains(QStringLiteral("не может быть записана"))) << error.message().toStdString();
        }
        EXPECT_EQ(db->countRows(QStringLiteral("SELECT * FROM v")), 0);
    }
    // The accepted days are read back to show they kept their year: 100 appears as 0100, not moved
    // to another century.
    for (const auto& [day, stored] : {std::pair{QDate(100, 1, 1), "0100-01-01T00:00:00.000Z"}, std::pair{QDate(9999, 12, 31), "9999-12-31T00:00:00.000Z"}}) {
        db->execute(QStringLiteral("DELETE FROM v"));
        db->execute(QStringLiteral("INSERT INTO v (t) VALUES (?)"), {day});
        EXPECT_EQ(column(QStringLiteral("SELECT * FROM v"), QStringLiteral("t")), QStringList{QString::fromLatin1(stored)});
    }
}
