#include "DbFixture.h"

#include "platform/db/StoredValue.h"

#include <limits>

// Values read back from a real row of each field type, as the program's code reads them: the one
// conversion follows Jet (either decimal mark in text, True as -1, a date as its date number and a
// number as the day it counts from 30.12.1899), and what cannot be read gives the neutral result
// instead of a stray number.
class StoredValueTest : public DbFixture {
protected:
    void SetUp() override
    {
        DbFixture::SetUp();
        run({"CREATE TABLE v (id COUNTER PRIMARY KEY, b BIT, d DOUBLE, t DATETIME, x TEXT(20))",
             "INSERT INTO v (b, d, t, x) VALUES (True, 12.75, #03/15/2024 10:30:00#, '1,5')",
             "INSERT INTO v (b, d, t, x) VALUES (Null, -3.9, Null, 'пять')",
             "INSERT INTO v (b, d, t, x) VALUES (False, Null, Null, '')"});
    }
    QVariant stored(int row, const char* field)
    {
        auto rs = db->openRecordset(QStringLiteral("SELECT * FROM v ORDER BY id"), db::RecordsetType::Snapshot);
        for (int i = 1; i < row; ++i)
            rs->moveNext();
        return rs->value(QString::fromLatin1(field));
    }
};

TEST_F(StoredValueTest, ReadsEveryFieldTypeAsJetDoes)
{
    struct Case { int row; const char* field; double number; bool present; long long whole; QDate day; QString text; };
    const Case cases[] = {
        {1, "b", -1, true, -1, QDate(1899, 12, 29), "-1"},
        {1, "d", 12.75, true, 12, QDate(1900, 1, 11), "12,75"},
        {1, "x", 1.5, true, 1, {}, "1,5"},
        {1, "t", 45366.4375, true, 45366, QDate(2024, 3, 15), "15.03.2024 10:30:00"},
        {2, "b", 0, true, 0, QDate(1899, 12, 30), "0"},   // a Yes/No field holds No for Null
        {2, "d", -3.9, true, -3, QDate(1899, 12, 27), "-3,9"},
        {2, "x", 0, false, 0, {}, "пять"},
        {2, "t", 0, false, 0, {}, ""},
        {3, "b", 0, true, 0, QDate(1899, 12, 30), "0"},
        {3, "d", 0, false, 0, {}, ""},
        {3, "x", 0, false, 0, {}, ""},
    };
    for (const Case& c : cases) {
        const QVariant v = stored(c.row, c.field);
        SCOPED_TRACE(QStringLiteral("row %1 field %2").arg(c.row).arg(QLatin1String(c.field)).toStdString());
        EXPECT_DOUBLE_EQ(db::stored::number(v), c.number);
        EXPECT_EQ(db::stored::optionalNumber(v).has_value(), c.present);
        EXPECT_EQ(db::stored::whole(v), c.whole);
        EXPECT_EQ(db::stored::dayOf(v), c.day);
        EXPECT_EQ(db::stored::text(v), c.text);
    }
}

TEST_F(StoredValueTest, AWholeNumberOfWhatIsNotFiniteIsNought)
{
    EXPECT_EQ(db::stored::whole(std::numeric_limits<double>::infinity()), 0);
    EXPECT_EQ(db::stored::whole(std::numeric_limits<double>::quiet_NaN()), 0);
    EXPECT_EQ(db::stored::whole(QStringLiteral("1E+300")), 0);
}
