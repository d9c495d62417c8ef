// Proposed document numbers within the calendar year.
#include "WorkingDatabase.h"

#include "data/common/DocumentNumbering.h"
#include "data/common/WindowCodes.h"

#include <gtest/gtest.h>

namespace {

// The reference day for most tests. Rows dated 2025 fall in the year before it, and the 2026 rows
// used with it lie between 1 January and 1 April, so they are earlier in the same year.
const QDate kToday(2026, 6, 15);

// GoogleTest builds a new fixture for each test, so the rows a test inserts do not reach the next
// one. The numbering functions take no database argument, so the rows a test depends on must be
// inserted before the call.
class Numbering : public ::testing::Test {
protected:
    void SetUp() override { work.createTables(); }
    // jetDate goes between # marks and is read as month/day/year, so "02/01/2026" is 1 February.
    // It may carry a time of day. The table and field names go into the statement as they are, so
    // pass plain identifiers.
    void add(const QString& table, const QString& dateField, const QString& number, const QString& jetDate)
    {
        // A quote in the number is doubled because the value stands in a double-quoted literal.
        // The four-argument arg() fills the places in one pass, so a "%1" inside a value would not
        // be replaced again.
        work.exec(QStringLiteral("INSERT INTO %1 ([№docum], %2) VALUES (\"%3\", #%4#)")
                      .arg(table, dateField, QString(number).replace(QStringLiteral("\""), QStringLiteral("\"\"")), jetDate));
    }
    WorkingDatabase work;
};

}  // namespace

TEST_F(Numbering, DayMenuStartsAtOneInANewYear)
{
    // The 57 belongs to 2025 and does not count in 2026, so the proposal is 1 and not 58.
    work.exec(QStringLiteral("INSERT INTO day_menu (nom, ddate) VALUES (\"57\", #12/30/2025#)"));
    EXPECT_EQ(NextDayMenuNumber(kToday), QStringLiteral("1"));
    // The blanks around the 4 are ignored when it is read, and they do not come back in the
    // proposed "5".
    work.exec(QStringLiteral("INSERT INTO day_menu (nom, ddate) VALUES (\" 4 \", #02/01/2026#)"));
    EXPECT_EQ(NextDayMenuNumber(kToday), QStringLiteral("5"));
}

TEST_F(Numbering, LatestCreatedDocumentPlusOneSkippingUsedNumbers)
{
    // Insertion order matters here. The latest row of 2026 is 41, its successor 42 is taken by the
    // first row, so 43 is proposed. The higher 44 is from 2025 and neither starts the count nor
    // blocks a number.
    add(QStringLiteral("receipt"), QStringLiteral("rdate"), QStringLiteral("42"), QStringLiteral("02/01/2026"));
    add(QStringLiteral("receipt"), QStringLiteral("rdate"), QStringLiteral("41"), QStringLiteral("03/01/2026"));
    add(QStringLiteral("receipt"), QStringLiteral("rdate"), QStringLiteral("44"), QStringLiteral("03/01/2025"));
    EXPECT_EQ(NextDocumentNumber(KindReceipts, kToday), QStringLiteral("43"));
}

TEST_F(Numbering, EachKindSearchesItsOwnTable)
{
    // Three shapes of number, one per table. The first run of digits is raised and the text after
    // it stays: "7а" gives "8а" and "12/2" gives "13/2". Leading zeros keep the width, so "0099"
    // gives "0100".
    add(QStringLiteral("expence_docum"), QStringLiteral("ddate"), QStringLiteral("0099"), QStringLiteral("04/01/2026"));
    add(QStringLiteral("spisanie"), QStringLiteral("wdate"), QStringLiteral("7а"), QStringLiteral("04/01/2026"));
    add(QStringLiteral("orders"), QStringLiteral("odate"), QStringLiteral("12/2"), QStringLiteral("04/01/2026"));
    // A variable instead of the constant, so that the check after the call can show its value is
    // unchanged.
    int kind = KindExpense;
    EXPECT_EQ(NextDocumentNumber(kind, kToday), QStringLiteral("0100"));
    EXPECT_EQ(kind, KindExpense);
    EXPECT_EQ(NextDocumentNumber(KindWriteOffs, kToday), QStringLiteral("8а"));
    EXPECT_EQ(NextDocumentNumber(KindOrders, kToday), QStringLiteral("13/2"));
    // The receipt table is still empty, so numbers in the other three tables have no effect and
    // counting starts at 1.
    EXPECT_EQ(NextDocumentNumber(KindReceipts, kToday), QStringLiteral("1"));
}

TEST_F(Numbering, ThirtyFirstOfDecemberBelongsToTheYear)
{
    const QDate lastDay(2026, 12, 31);
    add(QStringLiteral("receipt"), QStringLiteral("rdate"), QStringLiteral("5"), QStringLiteral("03/01/2026"));
    // The time of day matters: an upper bound of midnight on 31 December would miss this row and
    // give 6, from the 5 above, where 10 is expected.
    add(QStringLiteral("receipt"), QStringLiteral("rdate"), QStringLiteral("9"), QStringLiteral("12/31/2026 10:00:00"));
    EXPECT_EQ(NextDocumentNumber(KindReceipts, lastDay), QStringLiteral("10"));
    // A used number dated 31 December at a time of day is skipped as well.
    add(QStringLiteral("receipt"), QStringLiteral("rdate"), QStringLiteral("3"), QStringLiteral("06/01/2026"));
    // Number 2, added next, is the latest created. From it 3, 4 and 5 are found used, so 6 is
    // proposed. If this late-evening row were missed, the answer would be 4. The existing 9 is not
    // reached.
    add(QStringLiteral("receipt"), QStringLiteral("rdate"), QStringLiteral("4"), QStringLiteral("12/31/2026 23:59:00"));
    add(QStringLiteral("receipt"), QStringLiteral("rdate"), QStringLiteral("2"), QStringLiteral("07/01/2026"));
    EXPECT_EQ(NextDocumentNumber(KindReceipts, lastDay), QStringLiteral("6"));
    // 1 January of the next year is not.
    add(QStringLiteral("receipt"), QStringLiteral("rdate"), QStringLiteral("70"), QStringLiteral("01/01/2027"));
    // Had the 2027 row been counted as the latest, the proposal would be 71.
    EXPECT_EQ(NextDocumentNumber(KindReceipts, lastDay), QStringLiteral("6"));
}

// Numbers the user typed with a prefix go on in the user's own pattern, never glued to another number.
TEST_F(Numbering, APrefixedNumberGoesOnInItsOwnPattern)
{
    // The digits after the prefix are raised and "Н-" is kept, so the latest "Н-3" gives "Н-4".
    add(QStringLiteral("receipt"), QStringLiteral("rdate"), QStringLiteral("Н-1"), QStringLiteral("02/01/2026"));
    add(QStringLiteral("receipt"), QStringLiteral("rdate"), QStringLiteral("Н-3"), QStringLiteral("03/01/2026"));
    EXPECT_EQ(NextDocumentNumber(KindReceipts, kToday), QStringLiteral("Н-4"));
    // These two rows are created last but carry earlier dates. From "Н-4", the last created, the
    // next number "Н-5" is already used, so the result is "Н-6".
    add(QStringLiteral("receipt"), QStringLiteral("rdate"), QStringLiteral("Н-5"), QStringLiteral("01/01/2026"));
    add(QStringLiteral("receipt"), QStringLiteral("rdate"), QStringLiteral("Н-4"), QStringLiteral("01/02/2026"));
    EXPECT_EQ(NextDocumentNumber(KindReceipts, kToday), QStringLiteral("Н-6"));
}

TEST_F(Numbering, NumbersWithQuotesAreLookedUpEscaped)
{
    // The latest number 7"Б leads to the candidate 8"Б, which has to be looked up. Without
    // doubling its quote the literal in that lookup would end early; with it the number is found
    // used and 9"Б follows.
    add(QStringLiteral("receipt"), QStringLiteral("rdate"), QStringLiteral("8\"Б"), QStringLiteral("02/01/2026"));
    add(QStringLiteral("receipt"), QStringLiteral("rdate"), QStringLiteral("7\"Б"), QStringLiteral("03/01/2026"));
    EXPECT_EQ(NextDocumentNumber(KindReceipts, kToday), QStringLiteral("9\"Б"));
}

// A number without a digit (the example documents' "Пример") is passed over for the latest numbered
// document of the kind, for every kind and the day menus alike.
TEST_F(Numbering, WordNumbersArePassedOver)
{
    struct Case {
        int kind;
        const char* table;
        const char* dateField;
    };
    const Case cases[] = {
        {KindExpense, "expence_docum", "ddate"},
        {KindReceipts, "receipt", "rdate"},
        {KindWriteOffs, "spisanie", "wdate"},
        {KindOrders, "orders", "odate"},
    };
    // The cases share one database but use separate tables, so the rows of one kind do not change
    // the result of the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        add(QLatin1String(c.table), QLatin1String(c.dateField), QStringLiteral("Пример"), QStringLiteral("03/01/2026"));
        // With a word as the only number there is nothing to raise, so the count starts at 1 as in
        // an empty table.
        EXPECT_EQ(NextDocumentNumber(c.kind, kToday), QStringLiteral("1"));
        add(QLatin1String(c.table), QLatin1String(c.dateField), QStringLiteral("3"), QStringLiteral("03/01/2026"));
        // This word is now the latest row, yet the count goes on from the 3 before it and gives 4.
        add(QLatin1String(c.table), QLatin1String(c.dateField), QStringLiteral("Пример"), QStringLiteral("04/01/2026"));
        EXPECT_EQ(NextDocumentNumber(c.kind, kToday), QStringLiteral("4"));
    }
    work.exec(QStringLiteral("INSERT INTO day_menu (nom, ddate) VALUES (\"Пример\", #03/01/2026#)"));
    EXPECT_EQ(NextDayMenuNumber(kToday), QStringLiteral("1"));
    work.exec(QStringLiteral("INSERT INTO day_menu (nom, ddate) VALUES (\"2\", #03/01/2026#)"));
    work.exec(QStringLiteral("INSERT INTO day_menu (nom, ddate) VALUES (\"Пример\", #04/01/2026#)"));
    EXPECT_EQ(NextDayMenuNumber(kToday), QStringLiteral("3"));
}
