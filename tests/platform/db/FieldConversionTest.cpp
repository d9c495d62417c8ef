#include "DbFixture.h"

#include "platform/db/JetValue.h"
#include "platform/db/PlainNumberText.h"

#include <charconv>
#include <cmath>
#include <iomanip>
#include <random>
#include <string>

using namespace db;

class FieldConversionTest : public DbFixture {
protected:
    void SetUp() override
    {
        DbFixture::SetUp();
        run({"CREATE TABLE v (id COUNTER PRIMARY KEY, b BIT, y BYTE, i SHORT, l LONG, c CURRENCY, s SINGLE, "
             "d DOUBLE, t DATETIME, x TEXT(5), m MEMO)"});
    }
    // Assigns `input` to `field` of a new row, saves it, and reads it back through a fresh recordset.
    QVariant roundTrip(const QString& field, const QVariant& input)
    {
        auto rs = db->openRecordset("v");
        rs->addNew();
        int id = rs->value("id").toInt();
        rs->setValue(field, input);
        rs->update();
        auto back = db->openRecordset(QStringLiteral("SELECT * FROM v WHERE id = %1").arg(id));
        return back->value(field);
    }
};

TEST_F(FieldConversionTest, AssignmentConvertsAsJetDoes)
{
    struct Case { const char* field; QVariant input; QVariant expected; };
    const Case cases[] = {
        {"d", "12,5", 12.5},
        {"d", "12.5", 12.5},
        {"d", " -3 ", -3.0},
        {"d", "", QVariant()},
        {"l", "2,5", 2},            // halves to even
        {"l", "3.5", 4},
        {"l", 7.0, 7},
        {"i", "-32768", -32768},
        {"y", "255", 255},
        {"c", "1,23456", 1.2346},
        {"b", "-1", -1},
        {"b", "1", -1},
        {"b", "0", 0},
        {"b", "True", -1},
        {"b", "false", 0},
        {"b", true, -1},
        {"b", 5, -1},
        {"x", 1.5, "1,5"},
        {"x", "abcde", "abcde"},
        {"x", "", ""},
        {"m", QString(1000, QChar(u'я')), QString(1000, QChar(u'я'))},
        {"t", "08:30", QDateTime(QDate(1899, 12, 30), QTime(8, 30))},
        {"t", "8:00:00", QDateTime(QDate(1899, 12, 30), QTime(8, 0))},
        {"t", "08:00:00 AM", QDateTime(QDate(1899, 12, 30), QTime(8, 0))},
        {"t", "12:30 PM", QDateTime(QDate(1899, 12, 30), QTime(12, 30))},
        {"t", "2025-03-04", QDateTime(QDate(2025, 3, 4), QTime(0, 0))},
        {"t", "31.12.2025", QDateTime(QDate(2025, 12, 31), QTime(0, 0))},
        {"t", "01.02.2025 13:05", QDateTime(QDate(2025, 2, 1), QTime(13, 5))},
        {"t", QDate(2024, 2, 29), QDateTime(QDate(2024, 2, 29), QTime(0, 0))},
        {"t", QDateTime(QDate(2024, 3, 1), QTime(23, 59, 59)), QDateTime(QDate(2024, 3, 1), QTime(23, 59, 59))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " <- " + c.input.toString().toStdString());
        QVariant got = roundTrip(QString::fromUtf8(c.field), c.input);
        if (!c.expected.isValid()) {
            EXPECT_TRUE(got.isNull());
            continue;
        }
        if (c.expected.typeId() == QMetaType::Double) {
            EXPECT_DOUBLE_EQ(got.toDouble(), c.expected.toDouble());
        } else if (c.expected.typeId() == QMetaType::QDateTime) {
            ASSERT_EQ(got.typeId(), QMetaType::QDateTime);
            EXPECT_EQ(got.toDateTime().date(), c.expected.toDateTime().date());
            EXPECT_EQ(got.toDateTime().time(), c.expected.toDateTime().time());
        }
        else {
            EXPECT_EQ(got, c.expected) << got.toString().toStdString();
        }
    }
}

TEST_F(FieldConversionTest, UnconvertibleOrTooLongValuesRaiseAnErrorNamingTheField)
{
    struct Case { const char* field; QVariant input; };
    const Case cases[] = {
        {"x", "abcdef"},  {"d", "abc"},    {"d", "1,2,3"},    {"l", "1e10"}, {"y", "256"},
        {"y", "-1"},      {"i", "40000"},  {"t", "31.02.2025"}, {"t", "завтра"}, {"b", "может быть"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " <- " + c.input.toString().toStdString());
        auto rs = db->openRecordset("v");
        rs->addNew();
        try {
            rs->setValue(QString::fromUtf8(c.field), c.input);
            ADD_FAILURE() << "accepted";
        } catch (const ConversionError& e) {
            EXPECT_EQ(e.fieldName(), QString::fromUtf8(c.field));
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.field)));
        }
        rs->cancelUpdate();
    }
    EXPECT_EQ(column("SELECT count(*) AS n FROM v", "n"), QStringList{"0"});
}

TEST_F(FieldConversionTest, YesNoFieldsReadNoInsteadOfNull)
{
    run({"INSERT INTO v (l) VALUES (1)", "INSERT INTO v (l, b) VALUES (2, Null)"});
    EXPECT_EQ(column("SELECT b FROM v ORDER BY l", "b"), (QStringList{"0", "0"}));
    EXPECT_EQ(column("v", "b"), (QStringList{"0", "0"}));
}

TEST_F(FieldConversionTest, SingleColumnsKeepSinglePrecisionAsTheTypedDecimal)
{
    // A Single holds 7 significant digits; what reads back is the decimal that was typed, not the
    // binary neighbour of the single, so code and SQL reckon with the same number.
    struct Case { double typed; double stored; } cases[] = {
        {0.1, 0.1}, {0.165, 0.165}, {12.13, 12.13}, {3.6, 3.6}, {1.0 / 3, 0.33333334}, {123456789.0, 123456792.0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(roundTrip("s", c.typed).toDouble(), c.stored) << c.typed;
    EXPECT_EQ(db->tableDef("v").field("s")->type, DaoType::Single);
    EXPECT_EQ(roundTrip("d", 0.1).toDouble(), 0.1);
}

TEST(JetValue, RoundHalfToEvenOnTheDecimalValue)
{
    struct Case { double value; int digits; double rounded; } cases[] = {
        {0.125, 2, 0.12}, {0.135, 2, 0.14}, {2.675, 2, 2.68}, {2.665, 2, 2.66}, {-2.675, 2, -2.68},
        {1.0005, 3, 1.0}, {1.0015, 3, 1.002}, {0.00125, 4, 0.0012}, {0.00135, 4, 0.0014}, {6.065, 2, 6.06},
        {0.5, 0, 0}, {1.5, 0, 2}, {2.5, 0, 2}, {-2.5, 0, -2}, {9.995, 2, 10.0}, {99.9995, 3, 100.0},
        {1.2344, 3, 1.234}, {1.2346, 3, 1.235}, {7, 2, 7}, {0.1 + 0.2, 2, 0.3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(JetValue::roundHalfEven(c.value, c.digits), c.rounded) << c.value << " at " << c.digits;
    // A Single-stored price times a half reckons as the kopecks typed: 12.13 × 0.5 = 6.065 → 6.06.
    EXPECT_EQ(JetValue::roundHalfEven(JetValue::singleValue(12.13) * 0.5, 2), 6.06);
    EXPECT_EQ(JetValue::roundHalfEven(JetValue::singleValue(0.165), 2), 0.16);
}

// Money to the kopeck as the papers print it: halves away from zero on the decimal value, so a sum kept
// with a third decimal and the same sum reckoned anew give one figure.
TEST(JetValue, MoneyRoundsHalfAKopeckAwayFromZero)
{
    struct Case { double value; double rounded; } cases[] = {
        {6287.605, 6287.61}, {19366.205, 19366.21}, {157639.664, 157639.66}, {0.125, 0.13}, {2.665, 2.67}, {-2.665, -2.67},
        {6.0049999, 6.0}, {6.005, 6.01}, {9.995, 10.0}, {7, 7}, {0.1 + 0.2, 0.3}, {28100.975, 28100.98},
    };
    for (const Case& c : cases)
        EXPECT_EQ(JetValue::roundMoney(c.value), c.rounded) << c.value;
    EXPECT_EQ(JetValue::roundMoney(JetValue::singleValue(12.01) * 0.5), 6.01);
}

namespace {

// Half to even worked out on the digits of the value's shortest decimal, one digit at a time.
double roundedOnTheDigits(double value, int digits)
{
    char buf[400];
    const auto written = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::fixed);
    std::string text(buf, written.ptr);
    const size_t point = text.find('.');
    if (point == std::string::npos || text.size() - point - 1 <= size_t(digits))
        return value;
    std::string kept = text.substr(0, point) + text.substr(point + 1, size_t(digits));
    const char next = text[point + 1 + size_t(digits)];
    const bool restZero = text.find_first_not_of('0', point + 2 + size_t(digits)) == std::string::npos;
    if (next > '5' || (next == '5' && (!restZero || (kept.back() - '0') % 2 == 1))) {
        int i = int(kept.size()) - 1;
        for (; i >= 0 && kept[size_t(i)] == '9'; --i)
            kept[size_t(i)] = '0';
        if (i < 0)
            kept.insert(kept.begin(), '1');
        else
            ++kept[size_t(i)];
    }
    if (digits > 0)
        kept.insert(kept.size() - size_t(digits), 1, '.');
    double result = 0;
    std::from_chars(kept.data(), kept.data() + kept.size(), result);
    return value < 0 ? -result : result;
}

}  // namespace

// The sums and differences of quantities and prices the store reckons with, their halves and their
// products, round as their decimals do, whichever way the rounding finds it.
TEST(JetValue, RoundHalfEvenAgreesWithTheDigitsOnEveryReckonedFigure)
{
    std::mt19937_64 random(20261215);
    std::uniform_int_distribution<long long> thousandths(-2000000, 2000000);
    for (int i = 0; i < 50000; ++i) {
        const double a = double(thousandths(random)) / 1000, b = double(thousandths(random)) / 1000;
        const double c = double(thousandths(random) % 100000) / 1000;
        for (const double value : {a + b, a - b, a - b - c, a * 0.5, a * c, (a + c) / 7, a / 1000})
            for (const int digits : {0, 2, 3, 5})
                ASSERT_EQ(JetValue::roundHalfEven(value, digits), roundedOnTheDigits(value, digits))
                    << std::setprecision(17) << value << " at " << digits;
    }
}

// Every number a list shows is written with the digits Qt's exact rounding gives (fifteen
// significant, seven for a Single, halves away from zero), whichever way the text is made: numbers of
// every size, both signs, long fractions, exact halves at the last digit kept, and Singles as read.
TEST(JetValue, PlainNumbersHaveTheDigitsOfExactRounding)
{
    const auto reference = [](double value, bool single) {
        QString s = QString::number(value, 'g', single ? 7 : 15);
        const qsizetype e = s.indexOf(QLatin1Char('e'));
        if (e >= 0) {
            const bool negative = s.startsWith(QLatin1Char('-'));
            QString digits = s.left(e).remove(QLatin1Char('-')).remove(QLatin1Char('.'));
            const int exponent = s.mid(e + 1).toInt();
            if (exponent >= 0) {
                digits = digits.leftJustified(exponent + 1, QLatin1Char('0'));
                if (digits.size() > exponent + 1)
                    digits.insert(exponent + 1, QLatin1Char('.'));
            } else {
                digits = QStringLiteral("0.") + QString(-exponent - 1, QLatin1Char('0')) + digits;
            }
            s = negative ? QLatin1Char('-') + digits : digits;
        }
        return s.replace(QLatin1Char('.'), QLatin1Char(','));
    };
    std::vector<double> values = {0.1 + 0.2, 2.0 / 3, 1e15, 1e15 + 1, 999999999999999.5, 1000000000000005,
                                  1000000000000015, 0.30000000000000004, 9.9999999999999995, 123456789012345.67,
                                  1.0000000000000002, 5e-324, 1.7976931348623157e308, 0.000123456789012345678,
                                  12.13, 0.165, 2.675, 1e-5, 4.35, 1e22, 1e23};
    std::mt19937_64 random(20261212);
    for (int i = 0; i < 20000; ++i) {
        const int magnitude = int(random() % 40) - 20;
        values.push_back(std::ldexp(double(random() >> 11), -53) * std::pow(10.0, magnitude));
        values.push_back(double(random() % 100000) / 100 * std::pow(10.0, magnitude / 4));
    }
    for (double v : values) {
        for (double signed_ : {v, -v}) {
            EXPECT_EQ(db::numberToPlainText(signed_), reference(signed_, false)) << signed_;
            const double single = JetValue::singleValue(signed_);
            EXPECT_EQ(db::numberToPlainText(double(float(signed_)), true), reference(double(float(signed_)), true)) << signed_;
            EXPECT_EQ(db::numberToPlainText(single), reference(single, false)) << signed_;
        }
    }
    EXPECT_EQ(db::toPlainText(QVariant(0.1f)), "0,1");
    EXPECT_EQ(db::toPlainText(QVariant(1000000000000005.0)), reference(1000000000000005.0, false));
}

// A Single reads back as the shortest decimal that is that Single, whether it is a whole number, a
// short binary fraction or neither.
TEST(JetValue, SinglesReadBackAsTheirShortestDecimal)
{
    const auto reference = [](double value) {
        const float single = float(value);
        char text[64];
        const auto written = std::to_chars(text, text + sizeof text, single);
        double result = 0;
        std::from_chars(text, written.ptr, result);
        return result;
    };
    std::vector<double> values = {0, 1, -1, 0.5, 1.5, 2.25, 0.1, 12.13, 0.165, 9999999, 10000000, 16777216,
                                  16777217, 1e10, 0.0009765625, 1e-7, 123.456, 3.4e38, 1234567.5, 123456.75};
    std::mt19937 random(1212);
    for (int i = 0; i < 20000; ++i) {
        values.push_back(double(random() % 4000000) / double(1u << (random() % 12)));
        values.push_back(std::ldexp(double(random()), int(random() % 60) - 40));
    }
    for (double v : values)
        for (double signed_ : {v, -v})
            EXPECT_EQ(JetValue::singleValue(signed_), reference(signed_)) << signed_;
    EXPECT_TRUE(std::signbit(JetValue::singleValue(-0.0)));
}

TEST(JetValue, NumbersAndDatesAsTextTheRussianWay)
{
    struct Case { double value; const char* text; };
    const Case numbers[] = {{1.5, "1,5"}, {-0.25, "-0,25"}, {100, "100"}, {1e20, "1E+20"}, {0.00001, "1E-05"},
                            {1.0 / 3, "0,333333333333333"}};
    for (const Case& c : numbers)
        EXPECT_EQ(JetValue::numberToText(c.value), QString::fromUtf8(c.text));
    EXPECT_EQ(JetValue::numberToText(double(0.1f), true), "0,1");
    // What a window shows: the same digits written out in full.
    const Case plain[] = {{0.00005, "0,00005"}, {-1.25e-7, "-0,000000125"}, {1e20, "100000000000000000000"},
                          {1.5e16, "15000000000000000"}, {1.0 / 3, "0,333333333333333"}, {2.5, "2,5"}, {0, "0"}};
    for (const Case& c : plain)
        EXPECT_EQ(db::numberToPlainText(c.value), QString::fromUtf8(c.text));
    EXPECT_EQ(db::toPlainText(QVariant(0.00005)), "0,00005");
    const Case dates[] = {{45658, "01.01.2025"}, {45658.5, "01.01.2025 12:00:00"}, {0.3541666666666667, "8:30:00"}};
    for (const Case& c : dates)
        EXPECT_EQ(JetValue::dateToText(c.value), QString::fromUtf8(c.text));
    EXPECT_EQ(JetValue::toJetDate(QDateTime(QDate(1899, 12, 30), QTime(6, 0))), 0.25);
    EXPECT_EQ(JetValue::toJetDate(QDateTime(QDate(1899, 12, 29), QTime(6, 0))), -1.25);
    EXPECT_EQ(JetValue::fromJetDate(-1.25), QDateTime(QDate(1899, 12, 29), QTime(6, 0)));
    EXPECT_EQ(JetValue::fromJetDate(45658.999999), QDateTime(QDate(45658 > 0 ? 2025 : 0, 1, 2), QTime(0, 0)));
}

TEST(JetValue, ADateIsRoundedToTheWholeSecondAsItsDateAndTimeWouldBeStored)
{
    // A whole day, a time of day, a time a fraction of a second off, one just short of midnight, the
    // first and last days the file can hold, and days before the epoch: each rounded as writing its
    // date and time out and reading them back would.
    const double dates[] = {0, 1, 45658, 2958465, 45658.5, 0.3541666666666667, 45658.123456789, 45658.999999, 45658 + 1e-9,
                            2958465.99999, -1.25, -657434, -0.5000001};
    for (double d : dates)
        EXPECT_EQ(JetValue::roundJetDate(d), JetValue::toJetDate(JetValue::fromJetDate(d))) << d;
    for (double d : {0.0, 1.0, 45658.0, 2958465.0})
        EXPECT_EQ(JetValue::roundJetDate(d), d);
    EXPECT_EQ(JetValue::roundJetDate(45658.999999), 45659.0);
    EXPECT_EQ(JetValue::roundJetDate(45658 + 1e-9), 45658.0);
    // The day before nothing is day zero, as its written date and time would give, not a negative zero.
    EXPECT_FALSE(std::signbit(JetValue::roundJetDate(-0.0)));
}
