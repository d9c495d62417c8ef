// Escaping, quantity rounding, number increments, sheet and file names, amounts in words and the
// window-code table: the routines that need no database.
#include "data/common/AmountInWords.h"
#include "data/common/DbAccess.h"
#include "data/common/DocumentNumbering.h"
#include "data/common/OfficeHelpers.h"
#include "data/common/PerEaterQuantity.h"
#include "data/common/SqlLiterals.h"
#include "data/common/WindowCodes.h"
#include "platform/core/Settings.h"

#include "support/TempDir.h"

#include <QDate>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

TEST(SqlEscape, DoublesQuotesAndCutsAtTheNumberSign)
{
    struct Case {
        QString text;
        bool cut;
        QString result;
        QString textAfter;
    };
    const Case cases[] = {
        {QStringLiteral("a\"b\"c"), false, QStringLiteral("a\"\"b\"\"c"), QStringLiteral("a\"b\"c")},
        {QStringLiteral("Котлета №12"), false, QStringLiteral("Котлета №12"), QStringLiteral("Котлета №12")},
        {QStringLiteral("Котлета №12"), true, QStringLiteral("Котлета"), QStringLiteral("Котлета")},
        {QStringLiteral("А№5"), true, QString(), QString()},
        {QStringLiteral("№5"), true, QStringLiteral("№5"), QStringLiteral("№5")},
        {QStringLiteral("Суп"), true, QStringLiteral("Суп"), QStringLiteral("Суп")},
        {QStringLiteral("Борщ \"Люкс\" №2"), true, QStringLiteral("Борщ \"\"Люкс\"\""), QStringLiteral("Борщ \"Люкс\"")},
        {QStringLiteral("O'Brien"), false, QStringLiteral("O'Brien"), QStringLiteral("O'Brien")},
    };
    for (const Case& c : cases) {
        QString text = c.text;
        EXPECT_EQ(SqlEscape(text, c.cut), c.result) << c.text.toStdString();
        EXPECT_EQ(text, c.textAfter) << c.text.toStdString();
    }
    EXPECT_EQ(SqlEscape(QStringLiteral("\"\"")), QStringLiteral("\"\"\"\""));
}

TEST(SqlLiterals, NumbersInTheGeneralFormWithAPoint)
{
    struct Case {
        double value;
        bool single;
        const char* text;
    } cases[] = {
        {12.5, true, "12.5"}, {37.5, false, "37.5"}, {0.1, true, "0.1"}, {1.0 / 3, true, "0.3333333"},
        {1.0 / 3, false, "0.333333333333333"}, {200, true, "200"}, {0, false, "0"},
        {-0.0, true, "0"}, {1e20, false, "1E+20"},
    };
    for (const Case& c : cases)
        EXPECT_EQ((c.single ? SqlSingle(c.value) : SqlDouble(c.value)).toStdString(), c.text);
}

TEST(SqlLiterals, DatesAsJetLiterals)
{
    EXPECT_EQ(SqlDate(QDate(2026, 3, 7)), QStringLiteral("#03/07/2026#"));
    EXPECT_EQ(SqlDate(QDate(1999, 12, 31)), QStringLiteral("#12/31/1999#"));
}

TEST(RoundQuantity, FollowsTheRulesForWholeNumbersAndDecimals)
{
    struct Case {
        double value;
        int digits;
        double result;
    };
    const Case cases[] = {
        {5, 0, 5}, {5.0004, 0, 5}, {5.0006, 0, 6}, {0.2, 0, 1}, {2.0004, 0, 2}, {2.001, 0, 3}, {2.3, 0, 3},
        {0, 0, 0},
        // A negative quantity goes to its ceiling.
        {-2.3, 0, -2}, {-0.2, 0, 0}, {-2.0, 0, -2}, {-2.0004, 0, -2}, {-2.9996, 0, -3}, {2.9996, 0, 3},
        {1.234, 2, 1.23}, {0.004, 2, 0.004}, {0.0004, 2, 0.0004}, {0.00004, 2, 0.00004}, {0.000004, 2, 0},
        {0, 2, 0}, {2.5, 1, 2.5}, {0.25, 1, 0.2}, {0.35, 1, 0.4}, {12.3456, 3, 12.346},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(RoundQuantity(c.value, c.digits), c.result) << c.value << " digits " << c.digits;
}

TEST(RoundQuantity, TakesTheWholeNumberPrecisionFromTheSettingEachTime)
{
    EXPECT_DOUBLE_EQ(RoundQuantity(5.004, 0), 6);
    SaveSetting(QStringLiteral("Settings"), QStringLiteral("tochOkrugl"), QStringLiteral("2"));
    EXPECT_DOUBLE_EQ(RoundQuantity(5.004, 0), 5);
    // a hand-edited fraction is read as at start-up: 2.5 gives 2 (halves to even), not the default
    SaveSetting(QStringLiteral("Settings"), QStringLiteral("tochOkrugl"), QStringLiteral("2.5"));
    EXPECT_EQ(ReadRoundingDigits(), 2);
    EXPECT_DOUBLE_EQ(RoundQuantity(5.004, 0), 5);
    SaveSetting(QStringLiteral("Settings"), QStringLiteral("tochOkrugl"), QStringLiteral("3"));
    EXPECT_DOUBLE_EQ(RoundQuantity(5.004, 0), 6);
}

TEST(RoundingDigits, AreTheLeadingNumberRoundedHalfToEven)
{
    struct Case {
        const char* text;
        int digits;
    };
    const Case cases[] = {{"2", 2},      {"2.5", 2}, {"3.5", 4},   {"4x", 4},      {"abc", 0},  {"", 0},
                          {" 1 ", 1},    {"\t5\n", 5}, {"40000", 3}, {"-1", -1},     {"2,7", 2},  {"1e400", 3},
                          {"&H10", 16}, {"&HFFFFFFFFFFFFFFFFFF", 3}};
    for (const Case& c : cases)
        EXPECT_EQ(RoundingDigitsFromText(QString::fromUtf8(c.text)), c.digits) << c.text;
}

TEST(RoundingDigits, DefaultToThreeAndAreReadFromTheOneSetting)
{
    DeleteSetting(appExeName(), QStringLiteral("Settings"), QStringLiteral("tochOkrugl"));
    EXPECT_EQ(ReadRoundingDigits(), 3);
    SaveSetting(QStringLiteral("Settings"), QStringLiteral("tochOkrugl"), QStringLiteral("2"));
    EXPECT_EQ(ReadRoundingDigits(), 2);
    DeleteSetting(appExeName(), QStringLiteral("Settings"), QStringLiteral("tochOkrugl"));
}

TEST(IncrementNumberString, RaisesTheFirstDigitsKeepingWidthAndWhatStandsAround)
{
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("15"), QStringLiteral("16")},      {QStringLiteral("7"), QStringLiteral("8")},
        {QStringLiteral("9"), QStringLiteral("10")},       {QStringLiteral("099"), QStringLiteral("100")},
        {QStringLiteral("1909"), QStringLiteral("1910")},  {QStringLiteral("009"), QStringLiteral("010")},
        {QStringLiteral("15-А"), QStringLiteral("16-А")},  {QStringLiteral("12/2"), QStringLiteral("13/2")},
        {QStringLiteral("А-5"), QStringLiteral("А-6")},    {QString(), QStringLiteral("1")},
        {QStringLiteral("Н-3"), QStringLiteral("Н-4")},    {QStringLiteral("Н-09/2026"), QStringLiteral("Н-10/2026")},
        {QStringLiteral("Пример"), QStringLiteral("1")},   {QStringLiteral("№ 99 б"), QStringLiteral("№ 100 б")},
        {QStringLiteral("0099"), QStringLiteral("0100")},  {QStringLiteral("7а"), QStringLiteral("8а")},
        {QStringLiteral("999x"), QStringLiteral("1000x")}, {QStringLiteral(" 5"), QStringLiteral(" 6")},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(IncrementNumberString(in), out) << in.toStdString();
}

TEST(OfficeNames, SheetNamesLoseForbiddenCharactersAndFit31)
{
    QString name = QStringLiteral("Отчет: склад 1/2");
    EXPECT_EQ(MakeExcelSheetName(name, QStringLiteral(" (1)")), QStringLiteral("Отчет склад 12 (1)"));
    EXPECT_EQ(name, QStringLiteral("Отчет склад 12"));

    QString longName = QString(40, QChar(0x0416));
    const QString result = MakeExcelSheetName(longName, QStringLiteral("_abc"));
    EXPECT_EQ(longName.size(), 27);
    EXPECT_EQ(result.size(), 31);

    QString brackets = QStringLiteral("[Итог]*?\\");
    EXPECT_EQ(MakeExcelSheetName(brackets, QString()), QStringLiteral("Итог"));
    QString quoted = QStringLiteral("'Лист'");
    EXPECT_EQ(MakeExcelSheetName(quoted, QString()), QStringLiteral("Лист"));
    QString nothing = QStringLiteral("[/]");
    EXPECT_EQ(MakeExcelSheetName(nothing, QString()), QStringLiteral("Лист1"));
    EXPECT_EQ(nothing, QString());

    QString kept = QStringLiteral("Имя");
    const QString longSuffix(32, QLatin1Char('s'));
    EXPECT_EQ(MakeExcelSheetName(kept, longSuffix), QStringLiteral("Имя") + longSuffix);
}

TEST(OfficeNames, CutTo31AndFileNames)
{
    const QString t31(31, QLatin1Char('a'));
    EXPECT_EQ(CutTo31Chars(t31), t31);
    EXPECT_EQ(CutTo31Chars(t31 + QLatin1Char('b')), t31);
    EXPECT_EQ(CutTo31Chars(QString()), QString());

    QString file = QStringLiteral("Акт №5? от 01/02 \"x\" <a|b> *:\\");
    const QString before = file;
    const QString cleaned = SanitizeFileName(file);
    EXPECT_EQ(cleaned, QStringLiteral("Акт №5  от 01 02  x   a b     "));
    EXPECT_EQ(cleaned.size(), before.size());
    EXPECT_EQ(file, cleaned);
}

TEST(OfficeNames, FirstFreeFileNameTakesTheSmallestFreeNumber)
{
    struct Case {
        QStringList existing;
        QString expected;
    };
    const QList<Case> cases = {
        {{}, QStringLiteral("План.docx")},
        {{QStringLiteral("План.docx")}, QStringLiteral("План (1).docx")},
        {{QStringLiteral("План.docx"), QStringLiteral("План (1).docx")}, QStringLiteral("План (2).docx")},
        {{QStringLiteral("План (2).docx")}, QStringLiteral("План.docx")},
        {{QStringLiteral("План.docx"), QStringLiteral("План (2).docx")}, QStringLiteral("План (1).docx")},
        {{QStringLiteral("План.xlsx")}, QStringLiteral("План.docx")},
    };
    for (const Case& c : cases) {
        TempDir dir;
        for (const QString& name : c.existing) {
            QFile f(dir.file(name));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        EXPECT_EQ(FirstFreeFileName(dir.path(), QStringLiteral("План"), QStringLiteral(".docx")), c.expected)
            << c.existing.join(QLatin1Char(',')).toStdString();
    }
    // A name put together from parts, some of them empty or blanked, keeps single blanks between words.
    {
        TempDir dir;
        // "Справочник "Сезонные проценты потерь" все" with its quotes blanked
        const QString blanked = QStringLiteral("Справочник  Сезонные проценты потерь  все ");
        EXPECT_EQ(FirstFreeFileName(dir.path(), blanked, QStringLiteral(".xlsx")), QStringLiteral("Справочник Сезонные проценты потерь все.xlsx"));
        QFile taken(dir.file(QStringLiteral("Справочник Сезонные проценты потерь все.xlsx")));
        ASSERT_TRUE(taken.open(QIODevice::WriteOnly));
        EXPECT_EQ(FirstFreeFileName(dir.path(), blanked, QStringLiteral(".xlsx")),
                  QStringLiteral("Справочник Сезонные проценты потерь все (1).xlsx"));
    }
    EXPECT_TRUE(DocumentsFolder().endsWith(QStringLiteral("/Документы")));
}

TEST(ShellAndWait, WaitsForTheProgramAndReturnsItsExitCode)
{
    short code = -5;
    EXPECT_TRUE(ShellAndWait(QStringLiteral("/bin/sh"), QStringLiteral("-c \"sleep 0.2; exit 2\""), code, 0));
    EXPECT_EQ(code, 2);
    short untouched = 7;
    EXPECT_FALSE(ShellAndWait(QStringLiteral("/nonexistent/program"), QString(), untouched, 1));
    EXPECT_EQ(untouched, 7);
    QProcess never;
    EXPECT_EQ(WaitForProcess(never), 0);
}

TEST(AmountInWords, SpellsRoublesAndKopecks)
{
    const QString rub = QStringLiteral("руб.");
    struct Case {
        double amount;
        bool always;
        QString text;
    };
    const Case cases[] = {
        {0, true, QStringLiteral("Ноль руб. 00 коп.")},
        {0, false, QStringLiteral("Ноль руб. ")},
        {1234.50, false, QStringLiteral("Одна тысяча двести тридцать четыре руб. 50 коп.")},
        {21000, false, QStringLiteral("Двадцать одна тысяча руб. ")},
        {15000, false, QStringLiteral("Пятнадцать тысяч руб. ")},
        {100000, false, QStringLiteral("Сто тысяч руб. ")},
        {110000, false, QStringLiteral("Сто десять тысяч руб. ")},
        {222000, false, QStringLiteral("Двести двадцать две тысячи руб. ")},
        {2000005.07, false, QStringLiteral("Два миллиона пять руб. 07 коп.")},
        {20999999.99, false,
         QStringLiteral("Двадцать миллионов девятьсот девяносто девять тысяч девятьсот девяносто девять руб. 99 коп.")},
        {11, true, QStringLiteral("Одиннадцать руб. 00 коп.")},
        {0.07, false, QStringLiteral("Ноль руб. 07 коп.")},
        // Millions and billions, each with its case ending.
        {21000000, false, QStringLiteral("Двадцать один миллион руб. ")},
        {34000000, false, QStringLiteral("Тридцать четыре миллиона руб. ")},
        {111000000, false, QStringLiteral("Сто одиннадцать миллионов руб. ")},
        {1000000000, false, QStringLiteral("Один миллиард руб. ")},
        {2500000000.0, false, QStringLiteral("Два миллиарда пятьсот миллионов руб. ")},
        // Whole kopecks first: a fraction of 0.995 or more carries into the roubles.
        {1.999, true, QStringLiteral("Два руб. 00 коп.")},
        {0.995, true, QStringLiteral("Один руб. 00 коп.")},
        {1.994, false, QStringLiteral("Один руб. 99 коп.")},
        // Half a kopeck goes up, as the kopeck digits are formatted.
        {1.125, false, QStringLiteral("Один руб. 13 коп.")},
        {2.345, false, QStringLiteral("Два руб. 35 коп.")},
        {0.005, false, QStringLiteral("Ноль руб. 01 коп.")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AmountInWords(c.amount, c.always, rub), c.text) << c.amount;
}

TEST(AmountInWords, OtherCurrenciesGetNoKopeckUnit)
{
    EXPECT_EQ(AmountInWords(1.50, false, QStringLiteral("USD")), QStringLiteral("Один USD 50"));
    EXPECT_EQ(AmountInWords(100.50, false, QString()), QStringLiteral("Сто  50"));
}

TEST(WindowCodes, TableHoldsTheCodesCaptionsAndTitleFields)
{
    EXPECT_EQ(kindTableNames[KindProducts], QStringLiteral("products"));
    EXPECT_EQ(kindWindowTitles[KindProducts], QStringLiteral("Продукты"));
    EXPECT_EQ(kindSingularCaptions[KindProducts], QStringLiteral("Продукты"));
    EXPECT_EQ(kindIdFields[KindUsers], QStringLiteral("IDU"));
    EXPECT_TRUE(kindWindowTitles[KindOrganisation].isEmpty());
    EXPECT_EQ(kindSingularCaptions[KindOrganisation], QStringLiteral("Организация"));
    for (int code : {KindProductCalculation, KindMenuRequirement}) {
        EXPECT_TRUE(kindTableNames[code].isEmpty());
        EXPECT_FALSE(kindWindowTitles[code].isEmpty());
    }
    for (int code = KindMenuRequirementDishes; code <= KindMenuRequirementProductsWork; ++code) {
        EXPECT_FALSE(kindTableNames[code].isEmpty());
        EXPECT_TRUE(kindSingularCaptions[code].isEmpty());
        EXPECT_TRUE(kindWindowTitles[code].isEmpty());
    }
    for (int i = 0; i < KindTitleFieldCount; ++i) {
        const int expected = (i == KindRecipes || i == KindOrganisation) ? 1 : i == KindTechCards ? 3 : 0;
        EXPECT_EQ(kindTitleFieldIndex[i], expected) << i;
    }
    const QList<int> differing = {0, 1, 34, 62, 63, 64};
    for (int code = 0; code < KindCount; ++code)
        EXPECT_EQ(kindSingularCaptions[code] != kindWindowTitles[code], differing.contains(code)) << code;
    EXPECT_EQ(kindWindowTitles[KindRooms], QStringLiteral("Помещения"));
    EXPECT_EQ(kindSingularCaptions[KindRooms], QStringLiteral("Помещение"));
    EXPECT_EQ(kindWindowTitles[KindTotalDishVolumes], totalDishVolumeCaption);
    EXPECT_EQ(kindWindowTitles[KindNutrientDistribution], QStringLiteral("Распределение пищевых веществ и энергии"));
    EXPECT_TRUE(kindTableNames[53].isEmpty());
    EXPECT_TRUE(kindTableNames[69].isEmpty());
    EXPECT_EQ(kindWindowTitle(71), QString());
    EXPECT_EQ(kindWindowTitle(-1), QString());
}

// One eater's share is the row's total over its eaters, rounded to the column's digits, never cut: the
// figure beside a total is that total's, and the vitaminisation journal's dose is the same share.
TEST(PerEaterQuantity, TheRowsTotalOverItsEatersRoundedToTheColumn)
{
    struct Case {
        const char* row;
        double quantity;       // the row's total in the product's unit
        double gramsPerUnit;
        double eaters;
        int digits;
        double share;          // grams of one eater
    } cases[] = {
        {"a loaf, 0,56 kg for 60, to the tenth (9,333 is not 9,4)", 0.56, 1000, 60, 1, 9.3},
        {"her group's loaf, 0,03 kg for 4, rounded up (7,5 is not cut to 7,2)", 0.03, 1000, 4, 1, 7.5},
        {"a cut would lose the last digit: 0,0557 kg for 3", 0.0557, 1000, 3, 1, 18.6},
        {"ascorbic acid, 0,254 g for 20, the journal's 12,7 mg", 0.254, 1, 20, 4, 0.0127},
        {"a half goes to the even digit: 0,25 g for 1 to the tenth", 0.25, 1, 1, 1, 0.2},
        {"eggs in pieces of 40 g, 3 for 10", 3, 40, 10, 1, 12.0},
        {"a unit without grams counts in grams", 5, 0, 2, 1, 2.5},
        {"no eaters, no share", 1.5, 1000, 0, 1, 0.0},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(PerEaterQuantity(c.quantity, c.gramsPerUnit, c.eaters, c.digits), c.share) << c.row;
    // The journal's dose (grams to the thousandth of a milligram) is the share the same rounding gives.
    EXPECT_DOUBLE_EQ(VitaminPerEater(0.254, 20), 0.0127);
    EXPECT_DOUBLE_EQ(VitaminPerEater(0.0100005, 1), PerEaterShare(10.0005, 1, 3) / 1000);
    EXPECT_DOUBLE_EQ(VitaminPerEater(1, 3), 0.333333);
}

// A dish column's figure for one person (the cook's form, No. 299) is the column's quantity for
// all its eaters over them, to the hundredth, a dose (under 0,1 g) to the milligram, a product counted in
// pieces in pieces; rounded, never cut.
TEST(PerEaterQuantity, ADishColumnsFigureForOnePersonIsItsQuantityOverTheEaters)
{
    struct Case {
        const char* column;
        double quantity;       // the column's quantity for all its eaters, in the product's unit
        double gramsPerUnit;   // 1 for a product counted in its own unit
        double eaters;
        bool inUnits;          // counted in pieces
        double figure;
    } cases[] = {
        {"a loaf, 0,56 kg for 60 (9,333 g), not the recipe's 9,4", 0.56, 1000, 60, false, 9.33},
        {"her group's loaf, 0,03 kg for 4, whole", 0.03, 1000, 4, false, 7.5},
        {"rounded up where a cut would lose it: 0,0557 kg for 3 (18,5667 g)", 0.0557, 1000, 3, false, 18.57},
        {"ascorbic acid, 0,254 g for 20: the journal's 13 mg", 0.254, 1, 20, false, 0.013},
        {"a school's dose, 1,322 g for 20: 66 mg, not 0,07 g", 1.322, 1, 20, false, 0.066},
        {"a dose in a product kept in kilograms, 0,0002 kg for 15 (13,333 mg)", 0.0002, 1000, 15, false, 0.013},
        {"a dose of exactly half a milligram goes to the even digit", 0.0125, 1, 1, false, 0.012},
        {"a dose under half a milligram to its first digit: 0,006 g for 20", 0.006, 1, 20, false, 0.0003},
        {"a tenth of a gram and more is no dose: 2,2 g for 20, to the hundredth", 2.2, 1, 20, false, 0.11},
        {"vanilla sugar, 0,002 kg for 15", 0.002, 1000, 15, false, 0.13},
        {"one egg in pieces for 15, in pieces to the hundredth", 1, 1, 15, true, 0.07},
        {"one egg in pieces for 40, in pieces to the thousandth", 1, 1, 40, true, 0.025},
        {"no eaters, no figure", 1.5, 1000, 0, false, 0},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(DishPortionFigure(c.quantity, c.gramsPerUnit, c.eaters, c.inUnits), c.figure) << c.column;
    // A dose is stated as the vitaminisation journal states it: the same milligram.
    EXPECT_DOUBLE_EQ(DishPortionFigure(0.254, 1, 20), PerEaterDose(0.254, 20));
    EXPECT_DOUBLE_EQ(DishPortionFigure(0.006, 1, 20), PerEaterDose(0.006, 20));
    EXPECT_TRUE(IsDose(0.0999));
    EXPECT_FALSE(IsDose(0.1));
    EXPECT_FALSE(IsDose(0));
}
