// The VB conversions behind the SQL functions, which the program's code uses too: Format, Val, Str,
// Like and the text order.

#include "platform/db/JetCollation.h"

#include <cstring>
#include "platform/db/JetFunctions.h"
#include "platform/db/JetLike.h"
#include "platform/db/JetSqlWriter.h"
#include "platform/db/JetValue.h"

#include <QDate>
#include <gtest/gtest.h>

using db::JetFunctions;

TEST(DialectFunctionsTest, FormatNumberPatterns)
{
    struct C { double v; const char* pattern; const char* expected; };
    const C cases[] = {
        {1.5, "0.000", "1,500"},       {2.0005, "0.000", "2,001"},   {0.125, "0.00", "0,13"},
        {-1.5, "0.0", "-1,5"},         {1234567.891, "#,##0.00", "1\u00A0234\u00A0567,89"},
        {0.5, "#.##", ",5"},           {5, "#.##", "5,"},            {7, "000", "007"},
        {0.256, "0%", "26%"},          {-3, "0;(0)", "(3)"},         {0, "0.0;-0.0;\"ноль\"", "ноль"},
        {12.5, "Fixed", "12,50"},      {1234.5, "Standard", "1\u00A0234,50"},
        {3, "0\" шт.\"", "3 шт."},
    };
    for (const C& c : cases)
        EXPECT_EQ(JetFunctions::formatNumber(c.v, QString::fromUtf8(c.pattern)).toStdString(), std::string(c.expected))
            << c.pattern << " " << c.v;
}

TEST(DialectFunctionsTest, FormatDatePatterns)
{
    const double d = db::JetValue::toJetDate(QDateTime(QDate(2024, 3, 5), QTime(8, 7, 9)));
    struct C { const char* pattern; const char* expected; };
    const C cases[] = {
        {"dd.mm.yyyy", "05.03.2024"}, {"d.m.yy", "5.3.24"},           {"H:mm", "8:07"},
        {"hh:nn:ss", "08:07:09"},     {"dd/mm/yyyy", "05.03.2024"},   {"h:mm AM/PM", "8:07 AM"},
        {"dd mmmm yyyy", "05 март 2024"}, {"mmm", "мар"},             {"dddd", "вторник"},
        {"Short Date", "05.03.2024"}, {"Short Time", "08:07"},        {"Long Time", "8:07:09"},
        {"yyyy\\г", "2024г"},
    };
    for (const C& c : cases)
        EXPECT_EQ(JetFunctions::formatDate(d, QString::fromUtf8(c.pattern)).toStdString(), std::string(c.expected)) << c.pattern;
    EXPECT_TRUE(JetFunctions::isDatePattern(QStringLiteral("H:mm")));
    EXPECT_FALSE(JetFunctions::isDatePattern(QStringLiteral("0.000")));
}

TEST(DialectFunctionsTest, TypedNumbers)
{
    // The one reader of typed numbers against the strict reading of a whole field.
    struct Case {
        const char* text;
        std::optional<double> strict;
        double leading;
        double leadingPoint;
    };
    const Case cases[] = {
        {"12,5", 12.5, 12.5, 12},     {"12.5", 12.5, 12.5, 12.5}, {" 100", 100, 100, 100},
        {"0,5", 0.5, 0.5, 0},         {"abc", std::nullopt, 0, 0}, {"", std::nullopt, 0, 0},
        {"12,5 кг", std::nullopt, 12.5, 12}, {"-3", -3, -3, -3},    {"10,5%", std::nullopt, 10.5, 10},
        {"1e999", std::nullopt, 0, 0},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(db::JetValue::textToNumber(text), c.strict) << c.text;
        EXPECT_DOUBLE_EQ(db::JetFunctions::leadingNumber(text), c.leading) << c.text;
        EXPECT_DOUBLE_EQ(db::JetFunctions::leadingNumber(text, false), c.leadingPoint) << c.text;
    }
}

// Numbers are read by hand where they are plain ASCII: the same values, bit for bit, and the same
// refusals as the general reader, for the forms the strict reading lets through and for the rest.
TEST(DialectFunctionsTest, PlainNumbersReadAsTheGeneralReaderReadsThem)
{
    const char* const texts[] = {"1", "1.", ".5", "+.5", "+1.5", "-1.5", "-.5", "-5.", "00012", "0.1", "12.5e-3", "1E+5",
                                 "1e-5", "0", "-0", "+0", "0.0", "1e400", "-1e400", "1e-400", "4.9e-324", "2.2250738585072014e-308",
                                 "1.7976931348623157e308", "123456789012345678901234567890", "0.30000000000000004",
                                 "9007199254740993", "+-1", "1e", "e1", ".", "1..2", "--1", "1e+", "", "+",
                                 "1234567890123456789012345678901234567890123456789012345678901234567890.5"};
    for (const char* t : texts) {
        const QString text = QString::fromLatin1(t);
        bool generalOk = false, plainOk = false;
        const double general = text.toDouble(&generalOk);
        const double plain = db::JetValue::plainToDouble(text, &plainOk);
        EXPECT_EQ(plainOk, generalOk) << t;
        EXPECT_EQ(std::memcmp(&plain, &general, sizeof plain), 0) << t << ": " << plain << " against " << general;
    }
    // What the strict reading refuses without asking the general reader.
    for (const char* t : {"1..2", "1e", "+-1", ".", "e5", "1,2,3", "1.5.", "0x10", "1e5.5", "١٢", "12a", "+", "-"})
        EXPECT_EQ(db::JetValue::textToNumber(QString::fromUtf8(t)), std::nullopt) << t;
    for (const auto& [t, v] : {std::pair{"+.5", 0.5}, {"-5.", -5.0}, {"1,25e2", 125.0}, {" 7 ", 7.0}, {"1 650,5", 1650.5}})
        EXPECT_EQ(db::JetValue::textToNumber(QString::fromUtf8(t)), std::optional<double>(v)) << t;
    // Plain digits with one decimal comma or point, as files and fields give them, read to the last bit
    // as the general reader reads them, whatever their length.
    quint32 seed = 2024;
    const auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
    for (int i = 0; i < 3000; ++i) {
        QString text;
        const int digits = 1 + int(next() % 18);
        const int point = 1 + int(next() % (digits + 1));
        for (int d = 0; d < digits; ++d) {
            text += QChar(u'0' + next() % 10);
            if (d + 1 == point && d + 1 < digits)
                text += next() % 2 ? QLatin1Char(',') : QLatin1Char('.');
        }
        const std::optional<double> read = db::JetValue::textToNumber(text);
        const double general = QString(text).replace(QLatin1Char(','), QLatin1Char('.')).toDouble();
        ASSERT_TRUE(read.has_value()) << text.toStdString();
        EXPECT_EQ(std::memcmp(&*read, &general, sizeof general), 0) << text.toStdString() << ": " << *read << " against " << general;
    }
}

TEST(DialectFunctionsTest, ValAndStr)
{
    EXPECT_EQ(JetFunctions::val(QStringLiteral("  12.5 кг")), 12.5);
    EXPECT_EQ(JetFunctions::val(QStringLiteral("1 000")), 1000);
    EXPECT_EQ(JetFunctions::val(QStringLiteral("12,5")), 12);
    EXPECT_EQ(JetFunctions::val(QStringLiteral("-3e2x")), -300);
    EXPECT_EQ(JetFunctions::val(QStringLiteral("&HFF")), 255);
    EXPECT_EQ(JetFunctions::val(QString()), 0);
    EXPECT_EQ(JetFunctions::str(12), QStringLiteral(" 12"));
    EXPECT_EQ(JetFunctions::str(-1.25), QStringLiteral("-1.25"));
}

TEST(DialectFunctionsTest, LikeWithJetWildcards)
{
    struct C { const char* text; const char* pattern; bool match; };
    const C cases[] = {
        {"Молоко", "*ОЛОК*", true},   {"Молоко", "м?локо", true},   {"Молоко", "м?лок", false},
        {"ab12", "ab##", true},       {"ab1x", "ab##", false},      {"Ёлка", "[а-я]лка", true},
        {"Ёлка", "[!а-я]лка", false}, {"Zebra", "[!а-я]*", true},  {"a*b", "a[*]b", true},
        {"axb", "a[*]b", false},      {"", "*", true},              {"", "?", false},
        {"abc", "a*c*", true},        {"abcbd", "a*b?", true},      {"x[y", "x[y", true},
    };
    for (const C& c : cases)
        EXPECT_EQ(db::JetLike::matches(QString::fromUtf8(c.text), QString::fromUtf8(c.pattern)), c.match)
            << c.text << " like " << c.pattern;
}

TEST(DialectFunctionsTest, TextOrderIsRussianIgnoringCase)
{
    QStringList words = {"яблоко", "Ель", "ёж", "Еда", "Banana", "apple", "Жук", "10", "9", "ежевика"};
    std::sort(words.begin(), words.end(),
              [](const QString& a, const QString& b) { return db::JetCollation::compare(a, b) < 0; });
    EXPECT_EQ(words, QStringList({"10", "9", "apple", "Banana", "Еда", "ежевика", "Ель", "ёж", "Жук", "яблоко"}));
    EXPECT_EQ(db::JetCollation::compare(QStringLiteral("МОЛОКО"), QStringLiteral("молоко")), 0);
    EXPECT_NE(db::JetCollation::compare(QStringLiteral("еж"), QStringLiteral("ёж")), 0);
}

// The texts of the program are compared in their own form; the order is the one the database gives
// their stored (UTF-8) form, for every pair of a mixed set: Latin and Cyrillic letters in both cases,
// Ё, digits, signs, a letter beyond the basic plane, a lone surrogate and prefixes; and so do their sort keys.
TEST(DialectFunctionsTest, TextOrderIsTheSameForTheProgramsTextsAsForTheStoredOnes)
{
    const QStringList texts = {"", "a", "A", "ab", "Ab", "z", "[", "~", "Ж", "ж", "е", "ё", "Ё", "Ея", "ея", "ё1",
                               "1", "10", "Продукт 2", "продукт 10", "ß", "İ", QString::fromUcs4(U"\U0001D400x"),
                               QString(QChar(0xD800)) + "a", "a" + QString(QChar(0xDC00))};
    for (const QString& a : texts)
        for (const QString& b : texts) {
            const QByteArray ua = a.toUtf8(), ub = b.toUtf8();
            const int stored = db::JetCollation::compare(ua.constData(), int(ua.size()), ub.constData(), int(ub.size()));
            const int sign = (stored > 0) - (stored < 0);
            const int shown = db::JetCollation::compare(a, b);
            EXPECT_EQ((shown > 0) - (shown < 0), sign) << a.toStdString() << " / " << b.toStdString();
            // The texts' sort keys, weighed once, compare as the texts do.
            const int keyed = db::JetCollation::sortKey(a).compare(db::JetCollation::sortKey(b));
            EXPECT_EQ((keyed > 0) - (keyed < 0), sign) << "keys of " << a.toStdString() << " / " << b.toStdString();
        }
}

// Texts that begin alike are told apart by the first character that differs, also when the first
// byte that differs is inside a character ("Д" and "Ф" share their first byte; "д" sorts before "Ф").
TEST(DialectFunctionsTest, TextsThatBeginAlikeCompareByTheirFirstDifferentCharacter)
{
    struct Case { const char* a; const char* b; int sign; };
    const Case cases[] = {
        {"Д", "Ф", -1}, {"д", "Ф", -1}, {"Продукт д", "Продукт Ф", -1}, {"Продукт Ё", "Продукт ж", -1},
        {"Продукт Ё", "Продукт Е", 1}, {"Продукт 00002", "Продукт 00010", -1}, {"МОЛОКО 1", "молоко 1", 0},
        {"Продукт", "Продукт", 0}, {"Продукт", "Продукты", -1}, {"Яблоко", "яблоко", 0}, {"Щи", "щи ", -1},
    };
    for (const Case& c : cases) {
        const QString a = QString::fromUtf8(c.a), b = QString::fromUtf8(c.b);
        const int stored = db::JetCollation::compare(c.a, int(std::strlen(c.a)), c.b, int(std::strlen(c.b)));
        const int shown = db::JetCollation::compare(a, b);
        EXPECT_EQ((stored > 0) - (stored < 0), c.sign) << c.a << " / " << c.b;
        EXPECT_EQ((shown > 0) - (shown < 0), c.sign) << c.a << " / " << c.b;
    }
}

TEST(DialectFunctionsTest, DateLiteralsReadDayFirstWhenMonthCannotBe)
{
    auto d = [](const char* s) { return db::JetSqlWriter::parseDateLiteral(QString::fromUtf8(s)); };
    const double dec31 = db::JetValue::toJetDate(QDate(2025, 12, 31));
    EXPECT_EQ(d("12/31/2025"), dec31);
    EXPECT_EQ(d("31/12/2025"), dec31);
    EXPECT_EQ(d("2025-12-31"), dec31);
    EXPECT_EQ(d("3/5/2024"), db::JetValue::toJetDate(QDate(2024, 3, 5)));   // month first when both can be
    EXPECT_EQ(d("1/1/90"), db::JetValue::toJetDate(QDate(1990, 1, 1)));
    EXPECT_DOUBLE_EQ(*d("3/5/2024 18:30:00"), db::JetValue::toJetDate(QDate(2024, 3, 5)) + 0.7708333333333334);
    EXPECT_DOUBLE_EQ(*d("6:00 PM"), 0.75);
    EXPECT_FALSE(d("13/13/2024"));
    EXPECT_FALSE(d("2/30/2024"));
    EXPECT_FALSE(d("tomorrow"));
}
