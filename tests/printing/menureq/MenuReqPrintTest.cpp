/*
 * Checks the printed menu-requirement from its small rules up to the finished files: signature
 * names, font steps, cost sums, the cells of the general and the cook's form, the print commands
 * with their messages, and the parameters dialog. Form tests take a day from PrintFixture, turn
 * its ids into a MenuReqPrintDocument, load MenuReqPrintData from that and hand it to the fill
 * functions, then read cells by row and column. The same small set of portions and grams runs
 * through all the expected figures, so a change to the fixture touches many tests. Settings and
 * the hooks for opening and choosing files are global, and tests that change them undo this at
 * their end.
 */
#include "PrintFixture.h"

#include "data/common/AppState.h"
#include "logic/planning/MenuReqPrint.h"
#include "menus/MenuReqWindow.h"
#include "logic/stock/menureq/MenuRequirementRoutines.h"
#include "logic/stock/menureq/MenuRequirementWork.h"
#include "platform/core/Folders.h"
#include "platform/core/Settings.h"
#include "platform/sheet/Workbook.h"
#include "logic/forms/menureq/CookForm.h"
#include "logic/forms/PrintOutput.h"
#include "printing/menureq/MenuReqPrintParametersDialog.h"
#include "logic/forms/menureq/GeneralForm.h"
#include "logic/forms/menureq/MenuReqPrintCost.h"
#include "logic/forms/menureq/MenuReqPrintFrame.h"
#include "logic/forms/menureq/MenuReqPrintSettings.h"
#include "logic/forms/menureq/SignatureBlock.h"
#include "support/OfficeCheck.h"
#include "support/RequiredProgram.h"
#include "support/ScriptedMessages.h"
#include "support/TempDir.h"

#include <QAction>
#include <QCheckBox>
#include <QMenu>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace menureqprint;

namespace {

// An invalid QVariant stands for a missing value. It is not the same as QString(""), and
// SignatureName treats the two differently.
QVariant null()
{
    return QVariant();
}

QString text(const Worksheet& ws, int row, int col)
{
    return ws.value(row, col).text;
}

double number(const Worksheet& ws, int row, int col)
{
    return ws.value(row, col).number;
}

// Ranges are given as first row, first column, last row, last column, so {8, 4, 8, 6} is row 8
// from column 4 to 6.
bool merged(const Worksheet& ws, const CellRange& range)
{
    return ws.mergedAreas().contains(range);
}

// A template as the forms need it: "Лист1" (and "Лист2" for the cook's form), markers in the header
// cells the eater-type block moves.
std::unique_ptr<Workbook> blankTemplate(bool cook)
{
    // The cook's form needs both sheets, because its table is first filled on "Лист1" and the
    // finished form stands on "Лист2".
    auto book = cook ? std::make_unique<Workbook>(QStringList{QStringLiteral("Лист1"), QStringLiteral("Лист2")})
                     : std::make_unique<Workbook>();
    return book;
}

// ASSERT_TRUE leaves only this function, which must return void for that reason. If the first
// template can't be saved, the second is not written either.
void writeTemplates(const QString& programFolder)
{
    QDir().mkpath(programFolder + QStringLiteral("/Шаблоны"));
    ASSERT_TRUE(blankTemplate(false)->save(programFolder + QStringLiteral("/Шаблоны/") + kGeneralTemplate));
    ASSERT_TRUE(blankTemplate(true)->save(programFolder + QStringLiteral("/Шаблоны/") + kCookTemplate));
}

// Status 1 groups the dishes by category and 2 by meal. The flag must agree with the fixture:
// tests that pass true call setByCategories(true) first.
MenuReqPrintDocument documentOf(const PrintFixture& f, bool categories)
{
    MenuReqPrintDocument doc;
    doc.dayMenuId = f.menu;
    doc.savedId = f.saved;
    doc.typeMenuStatus = categories ? 1 : 2;
    doc.roundingDigits = 2;
    return doc;
}

}  // namespace

// A missing surname empties the whole name, but an empty one does not: " А." remains. A missing
// first name ends the result after the surname and its space, even if a patronymic is given, while
// an empty first name still leaves its dot, as in "Петрова .И.". Initials are put in capitals.
TEST(MenuReqPrintRules, SignatureNames)
{
    struct Case {
        QVariant s, f, p;
        QString expected;
    } cases[] = {
        {null(), QStringLiteral("Анна"), QStringLiteral("Петровна"), QString()},
        {QStringLiteral("Петрова"), null(), QStringLiteral("Ивановна"), QStringLiteral("Петрова ")},
        {QStringLiteral("Петрова"), QStringLiteral("анна"), QStringLiteral("ивановна"), QStringLiteral("Петрова А.И.")},
        {QStringLiteral("Петрова"), QStringLiteral("Анна"), null(), QStringLiteral("Петрова А.")},
        {QStringLiteral("Петрова"), QString(""), QStringLiteral("Ивановна"), QStringLiteral("Петрова .И.")},
        {QString(""), QStringLiteral("Анна"), null(), QStringLiteral(" А.")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SignatureName(c.s, c.f, c.p), c.expected) << c.expected.toStdString();
}

// One step is 0,5. Comma and dot are both read as the decimal sign, but the result is written with
// a comma. Limits apply after the step: "24,8" up would be 25,3 and becomes 25, and "2" down
// becomes 3. An empty text steps up to 3,5 as if it held 3, whereas a text that is no number ends
// at 3.
TEST(MenuReqPrintRules, FontSizeArrowsStayWithinThreeToTwentyFive)
{
    struct Case {
        const char* text;
        bool up;
        const char* expected;
    } cases[] = {
        {"", false, "3"},  {"", true, "3,5"},   {"3", false, "3"},    {"25", true, "25"},  {"8", true, "8,5"},
        {"8", false, "7,5"}, {"7,5", true, "8"}, {"7.5", false, "7"}, {"2", false, "3"},   {"30", true, "25"},
        {"24,8", true, "25"}, {"abc", true, "3"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StepFontSize(QString::fromUtf8(c.text), c.up), QString::fromUtf8(c.expected)) << c.text << " " << c.up;
}

TEST(MenuReqPrintRules, ProductNamesBoxDecidesTheOtherTwo)
{
    ParamBoxes boxes;
    // Box 1 is the one that rules. When ticked, it clears and disables box 0 and ticks and
    // disables box 3; boxes 2 and 4 are left alone.
    boxes.checked = {true, true, false, false, false};
    ApplyProductNamesRule(boxes);
    EXPECT_EQ(boxes.checked, (std::array<bool, 5>{false, true, false, true, false}));
    EXPECT_EQ(boxes.enabled, (std::array<bool, 5>{false, true, true, false, true}));
    // Unticking box 1 only enables the others again. Box 0 does not get its old tick back, and box
    // 3 keeps the tick the rule gave it.
    boxes.checked[1] = false;
    ApplyProductNamesRule(boxes);
    EXPECT_EQ(boxes.checked, (std::array<bool, 5>{false, false, false, true, false}));
    EXPECT_EQ(boxes.enabled, (std::array<bool, 5>{true, true, true, true, true}));
}

// The same price mode means different methods with and without store accounting. With it, mode 0
// is taken by the batch prices, so the planned methods move up by one: the tech cards' cost is
// mode 2 there and mode 1 here. Modes past the end of either list give None.
TEST(MenuReqPrintRules, CostMethodByStoreAccountingAndPriceMode)
{
    struct Case {
        bool store;
        long long filtr;
        PrintCostMethod method;
    } cases[] = {
        {true, 0, PrintCostMethod::BatchPrices},         {true, 1, PrintCostMethod::PlannedProductPrices},
        {true, 2, PrintCostMethod::PlannedCardCost},     {true, 3, PrintCostMethod::None},
        {false, 0, PrintCostMethod::PlannedProductPrices}, {false, 1, PrintCostMethod::PlannedCardCost},
        {false, 2, PrintCostMethod::None},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PrintCostMethodFor(c.store, c.filtr), c.method) << c.store << " " << c.filtr;
}

TEST(MenuReqPrintRules, SettingsHaveOneDefaultEach)
{
    EXPECT_EQ(Schrif(), QStringLiteral("8"));
    EXPECT_EQ(Schrif1(), QStringLiteral("10"));
    EXPECT_EQ(Schrif2(), QStringLiteral("8"));
    EXPECT_EQ(printsOnePortion(), 1);
    EXPECT_EQ(SwitchValue(PrintSettingKeys::dub), 1);
    EXPECT_FALSE(GroupByDishes());
    // An empty stored size counts as not set and gives the default, and a switch whose text is not
    // a number reads as off. Both keys are deleted at the end, so other tests find the defaults
    // again.
    SaveSetting(QStringLiteral("User"), QStringLiteral("Schrif2"), QString());
    EXPECT_EQ(Schrif2(), QStringLiteral("8"));
    SaveSetting(QStringLiteral("User"), QStringLiteral("GroupMT"), QStringLiteral("x"));
    EXPECT_FALSE(GroupByDishes());
    DeleteSetting(appExeName(), QStringLiteral("User"), QStringLiteral("Schrif2"));
    DeleteSetting(appExeName(), QStringLiteral("User"), QStringLiteral("GroupMT"));
}

TEST(MenuReqPrintCost, SumsByTheChosenMethod)
{
    PrintFixture f;
    PrintCostRequest r;
    r.dayMenuId = f.menu;
    r.menuDate = PrintFixture::kDay;
    r.savedId = f.saved;
    r.roundingDigits = 2;
    // Without store accounting, price mode 1 is the tech cards' planned cost: output × cost / 100.
    r.eaterTypeId = f.children;
    // The three terms are porridge, cocoa and soup: 100 + 40 + 20 = 160. The staff take no cocoa,
    // so their sum has two terms, 125 + 25 = 150.
    EXPECT_DOUBLE_EQ(MenuRequirementCostForPrint(f.database(), r), 200 * 0.5 + 200 * 0.2 + 200 * 0.1);
    r.eaterTypeId = f.staff;
    EXPECT_DOUBLE_EQ(MenuRequirementCostForPrint(f.database(), r), 250 * 0.5 + 250 * 0.1);
    // Price mode 0 prices the products at their planned prices: grams per eater at the price per gram.
    f.exec(QStringLiteral("update day_menu set filtr=0"));
    r.eaterTypeId = f.children;
    // Gross grams count here: porridge with 40 g of groats and 100 g of milk, cocoa with 150 g of
    // milk, soup with 10 g of groats and 2 g of salt. That is 9,20 + 9,00 + 0,84 = 19,04 for one
    // child.
    EXPECT_NEAR(MenuRequirementCostForPrint(f.database(), r), (40 * 0.08 + 100 * 0.06) + 150 * 0.06 + (10 * 0.08 + 2 * 0.02), 1e-4);
    // A price mode without a method gives 0, as does a menu-requirement never saved.
    f.exec(QStringLiteral("update day_menu set filtr=2"));
    EXPECT_EQ(MenuRequirementCostForPrint(f.database(), r), 0);
    // With store accounting, price mode 2 is the tech cards' planned cost, whichever way the file holds
    // the option (1 in older files), as the statutory forms read it.
    r.eaterTypeId = f.staff;
    for (const char* on : {"-1", "1", "True"}) {
        f.exec(QStringLiteral("update inf set VestSkl=") + QString::fromLatin1(on));
        EXPECT_DOUBLE_EQ(MenuRequirementCostForPrint(f.database(), r), 250 * 0.5 + 250 * 0.1) << on;
    }
    // Both options go back to a pair that has a method, so the 0 below can come only from the
    // missing saved id.
    f.exec(QStringLiteral("update inf set VestSkl=0"));
    f.exec(QStringLiteral("update day_menu set filtr=1"));
    r.savedId = 0;
    EXPECT_EQ(MenuRequirementCostForPrint(f.database(), r), 0);
}

TEST(MenuReqPrintForms, EaterTypeBlockForOneThreeAndFiveTypes)
{
    // The block takes six rows, 5 to 10, and the function returns the next row, 11, whatever the
    // number of types.
    for (const int types : {1, 3, 5}) {
        SCOPED_TRACE(types);
        Workbook book;
        Worksheet& ws = *book.activeSheet();
        std::vector<EaterBlockEntry> entries;
        for (int i = 0; i < types; ++i)
            entries.push_back({QStringLiteral("Т%1").arg(i), 10 + i, 100.0, 50.125});
        // Rows from 5: names, eaters, planned and actual per eater, planned and actual in all.
        EXPECT_EQ(WriteEaterTypeBlock(ws, 5, entries, 2, QStringLiteral("8")), 11);
        // Labels fill columns 1 to 3 and each type three merged columns from 4 on, so "Всего"
        // starts at 7, 13 or 19 for one, three or five types.
        const int total = 4 + 3 * types;   // the three columns of "Всего"
        EXPECT_EQ(text(ws, 5, 1), QStringLiteral("Показатели"));
        EXPECT_EQ(text(ws, 6, 1), QStringLiteral("Количество довольствующихся"));
        EXPECT_EQ(text(ws, 10, 1), QStringLiteral("Фактическая стоимость всего"));
        EXPECT_EQ(text(ws, 5, 4), QStringLiteral("Т0"));
        EXPECT_EQ(text(ws, 5, total), QStringLiteral("Всего"));
        EXPECT_TRUE(merged(ws, CellRange{8, 4, 8, 6}));
        EXPECT_TRUE(merged(ws, CellRange{6, total, 6, total + 2}));
        // The cost per eater 50.125 rounds to 50.12 (halves to even); the totals add the rounded figures.
        EXPECT_DOUBLE_EQ(number(ws, 8, 4), 50.12);
        // The total is built from the rounded cost, 10 × 50,12 = 501,20, and not from 10 × 50,125
        // = 501,25. The printed figures thus multiply out on paper.
        EXPECT_DOUBLE_EQ(number(ws, 10, 4), 501.2);
        EXPECT_DOUBLE_EQ(number(ws, 9, 4), 1000);
        double actual = 0, count = 0;
        for (int i = 0; i < types; ++i) {
            actual += (10 + i) * 50.12;
            count += 10 + i;
        }
        EXPECT_NEAR(number(ws, 10, total), actual, 1e-9);
        EXPECT_NEAR(number(ws, 6, total), count, 1e-9);
        EXPECT_NEAR(number(ws, 9, total), count * 100, 1e-9);
        // Per eater, the total column holds the cost of one of all the eaters, not a sum over the types.
        EXPECT_DOUBLE_EQ(number(ws, 7, total), 100);
        // All types cost the same per eater in this test, so the average over all the eaters must
        // equal the single figure. Adding up the columns would give 150,36 for three types.
        EXPECT_DOUBLE_EQ(number(ws, 8, total), 50.12);
        EXPECT_EQ(ws.format(10, total).numberFormat, QStringLiteral("#,##0.00"));
    }
}

// Ten eater types and "Всего" at no more than nine a row: two rows of blocks, six and five, one row
// empty between them, each with its labels; the total stands last in the second.
TEST(MenuReqPrintForms, EaterTypeBlockOfManyTypesTakesRowsOfBlocksAsWideAsAPageHolds)
{
    Workbook book;
    Worksheet& ws = *book.activeSheet();
    std::vector<EaterBlockEntry> entries;
    for (int i = 0; i < 10; ++i)
        entries.push_back({QStringLiteral("Т%1").arg(i), 15, 100.0, 50.0});
    // Eleven blocks at nine a row need two rows, and they are shared out evenly as six and five,
    // not as nine and two. The first row of blocks takes sheet rows 5 to 10, row 11 stays empty,
    // the second takes 12 to 17, and 18 is returned.
    EXPECT_EQ(WriteEaterTypeBlock(ws, 5, entries, 2, QStringLiteral("8"), 9), 18);
    // The last used column is 21: three for the labels and 6 × 3 for the wider row of blocks.
    EXPECT_EQ(ws.lastUsedCell().second, 3 + 3 * 6);
    for (const int top : {5, 12}) {
        EXPECT_EQ(text(ws, top, 1), QStringLiteral("Показатели"));
        EXPECT_EQ(text(ws, top + 5, 1), QStringLiteral("Фактическая стоимость всего"));
        EXPECT_EQ(ws.format(top + 1, 4).fontSize, 8);
    }
    EXPECT_TRUE(text(ws, 11, 1).isEmpty());
    EXPECT_EQ(text(ws, 5, 4), QStringLiteral("Т0"));
    EXPECT_EQ(text(ws, 5, 19), QStringLiteral("Т5"));
    EXPECT_EQ(text(ws, 12, 4), QStringLiteral("Т6"));
    // Four types, "Т6" to "Т9", stand before the total in the second row of blocks, which puts it
    // at column 4 + 4 × 3 = 16. It still covers all ten types: 10 × 15 = 150 eaters, and 150 × 50
    // = 7500.
    EXPECT_EQ(text(ws, 12, 16), QStringLiteral("Всего"));
    EXPECT_TRUE(text(ws, 12, 19).isEmpty());
    EXPECT_DOUBLE_EQ(number(ws, 13, 16), 150);
    EXPECT_DOUBLE_EQ(number(ws, 17, 16), 7500);
    // Without a limit the block stays one row.
    Workbook one;
    // Unlimited, the ten types take 30 columns from 4 on, so "Всего" starts at 34 and the block
    // again ends before row 11.
    EXPECT_EQ(WriteEaterTypeBlock(*one.activeSheet(), 5, entries, 2, QStringLiteral("8")), 11);
    EXPECT_EQ(text(*one.activeSheet(), 5, 34), QStringLiteral("Всего"));
}

namespace {

// Fills, saves and reads back a form.
std::unique_ptr<Workbook> roundTrip(Workbook& book, const TempDir& dir, const QString& name)
{
    const QString path = dir.file(name);
    // EXPECT is used because ASSERT can't stand in a function that returns a value. The callers
    // check the returned book with ASSERT_TRUE before they read from it.
    EXPECT_TRUE(book.save(path));
    return Workbook::open(path);
}

}  // namespace

TEST(MenuReqPrintForms, GeneralFormByMealsSavedAndReadBack)
{
    PrintFixture f;
    TempDir dir;
    struct Case {
        int chOdin;
        bool gross;
    } cases[] = {{1, false}, {0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chOdin);
        // With ChOdin at 1, each meal and eater type has two columns, grams for one eater and the
        // amount for all; with 0 only the amount for all remains. The setting has to be stored
        // before the form is filled.
        SaveSetting(QStringLiteral("User"), QStringLiteral("ChOdin"), QString::number(c.chOdin));
        auto book = blankTemplate(false);
        const MenuReqPrintData data(f.database(), documentOf(f, false));
        FillGeneralForm(*book, data, c.gross);
        auto back = roundTrip(*book, dir, QStringLiteral("general%1.xlsx").arg(c.chOdin));
        ASSERT_TRUE(back);
        const Worksheet& ws = *back->sheet(0);
        // Header: the organisation, the title with the weights, number and date, the requisites in one line.
        EXPECT_EQ(text(ws, 1, 1), QStringLiteral("Детский сад №1 г. Город"));
        EXPECT_EQ(text(ws, 2, 1), MenuRequirementTitle(QStringLiteral("МЕНЮ-ТРЕБОВАНИЕ НА ВЫДАЧУ ПРОДУКТОВ ПИТАНИЯ"), c.gross, QStringLiteral("7"),
                                                       PrintFixture::kDay));
        EXPECT_TRUE(text(ws, 3, 1).contains(QStringLiteral("7700"))) << text(ws, 3, 1).toStdString();
        EXPECT_TRUE(text(ws, 3, 1).contains(QStringLiteral("Утверждаю: ____________ Иванова М.П."))) << text(ws, 3, 1).toStdString();
        // Eater-type block: children 12 eaters (planned 120 valid on the menu date), staff 4. The day is
        // not issued: it costs its gross need at the products' planned prices, each product's sum shared
        // by the types' need (groats 57,44 as 41,60 and 15,84; milk 171,60 as 150,00 and 21,60; salt 0,64
        // as 0,48 and 0,16), and says so.
        EXPECT_EQ(text(ws, 5, 4), QStringLiteral("1-3"));
        // The children number 12 although breakfast has only 10 portions for them; lunch has 12.
        // Counts are not added up over the meals, so the total is 12 + 4 = 16.
        EXPECT_EQ(number(ws, 6, 4), 12);
        EXPECT_EQ(number(ws, 7, 4), 120);
        EXPECT_NEAR(number(ws, 10, 4), 192.08, 1e-9);
        // 192,08 / 12 = 16,0067, rounded to 16,01. The planned sum is simply 12 × 120 = 1440, and
        // the staff's figure is 37,60 / 4 = 9,40.
        EXPECT_NEAR(number(ws, 8, 4), 16.01, 1e-9);
        EXPECT_EQ(number(ws, 9, 4), 1440);
        EXPECT_NEAR(number(ws, 10, 7), 37.6, 1e-9);
        EXPECT_NEAR(number(ws, 8, 7), 9.4, 1e-9);
        EXPECT_EQ(text(ws, 5, 10), QStringLiteral("Всего"));
        EXPECT_EQ(number(ws, 6, 10), 16);
        // 229,68 / 16 is 14,355, exactly between two kopecks. The tolerance of 0,0051 accepts that
        // unrounded value as well as 14,36.
        EXPECT_NEAR(number(ws, 8, 10), 14.36, 0.0051);
        EXPECT_NEAR(number(ws, 10, 10), 229.68, 1e-9);
        EXPECT_EQ(text(ws, 8, 1), QStringLiteral("Стоимость на 1 чел. (не выдано)"));
        EXPECT_EQ(text(ws, 10, 1), QStringLiteral("Стоимость всего (не выдано)"));
        // Under the requisites: the basis, and the kopeck 12 × 16,01 misses the children's 192,08 by.
        EXPECT_TRUE(text(ws, 4, 1).contains(QStringLiteral("Расход не проведен, продукты не выданы: стоимость плановая — по плановой цене продуктов")))
            << text(ws, 4, 1).toStdString();
        // 12 × 16,01 = 192,12, which is 0,04 more than the children's 192,08. The staff's 4 × 9,40
        // meets their 37,60 exactly.
        EXPECT_TRUE(text(ws, 4, 1).contains(QStringLiteral("На 1 чел. — до копейки; × питающихся к стоимости всего: 1-3 +0,04")))
            << text(ws, 4, 1).toStdString();
        // The staff have no fixed planned cost: their plan is 0, whatever their products' planned prices.
        EXPECT_EQ(number(ws, 7, 7), 0);
        EXPECT_EQ(number(ws, 9, 7), 0);
        EXPECT_EQ(number(ws, 9, 10), 1440);
        // The table's head from row 12: the meals over their eater types, the totals of each type, "Всего".
        const int w = c.chOdin == 1 ? 2 : 1;   // columns per meal and eater type
        EXPECT_EQ(text(ws, 12, 1), QStringLiteral("Наименование продукта"));
        EXPECT_EQ(text(ws, 12, 4), QStringLiteral("Завтрак"));
        EXPECT_EQ(text(ws, 13, 4), QStringLiteral("1-3"));
        EXPECT_EQ(text(ws, 13, 4 + w), QStringLiteral("Персонал"));
        EXPECT_EQ(text(ws, 12, 4 + 2 * w), QStringLiteral("Обед"));
        // Two meals with two eater types each stand before the totals, so these begin at column 12
        // with two columns per type and at column 8 with one.
        const int totals = 4 + 4 * w;
        EXPECT_EQ(text(ws, 12, totals), QStringLiteral("Итого"));
        EXPECT_EQ(text(ws, 13, totals), QStringLiteral("1-3"));
        EXPECT_EQ(text(ws, 13, totals + 1), QStringLiteral("Персонал"));
        EXPECT_EQ(text(ws, 12, totals + 2), QStringLiteral("Всего"));
        // Products by name from row 15; codes kept as text.
        EXPECT_EQ(text(ws, 15, 1), QStringLiteral("Крупа"));
        EXPECT_EQ(text(ws, 16, 1), QStringLiteral("Молоко"));
        EXPECT_EQ(text(ws, 17, 1), QStringLiteral("Соль"));
        EXPECT_EQ(text(ws, 15, 2), QStringLiteral("кг"));
        EXPECT_EQ(text(ws, 15, 3), QStringLiteral("0102"));
        // In the two-column layout, columns 4 to 7 are breakfast (children, then staff) and 8 to
        // 11 lunch. The amount is grams times portions in the product's unit: 38 g × 10 = 0,38 kg
        // for the children and 47 g × 3 = 0,141 kg for the staff.
        if (c.chOdin == 1) {
            EXPECT_EQ(text(ws, 14, 4), QStringLiteral("1 чел., г"));
            EXPECT_EQ(number(ws, 15, 4), 38);           // net grams per child at breakfast
            EXPECT_NEAR(number(ws, 15, 5), 0.38, 1e-12);
            EXPECT_EQ(number(ws, 15, 6), 47);
            EXPECT_NEAR(number(ws, 15, 11), 0.044, 1e-12);   // staff at lunch
            // One cell gathers all dishes of the meal that use the product: 100 g in the porridge
            // and 150 g in the cocoa make 250 g, and 10 portions make 2,5.
            EXPECT_EQ(number(ws, 16, 4), 250);          // milk: porridge and cocoa
            EXPECT_NEAR(number(ws, 16, 5), 2.5, 1e-12);
            EXPECT_NEAR(number(ws, 17, 9), 24, 1e-12);  // salt in grams
            // The total adds up the meals with their own portions, 38 g × 10 at breakfast and 9 g
            // × 12 at lunch.
            EXPECT_NEAR(number(ws, 15, totals), 0.38 + 0.108, 1e-12);
            EXPECT_NEAR(number(ws, 15, totals + 1), 0.141 + 0.044, 1e-12);
            EXPECT_NEAR(number(ws, 15, totals + 2), 0.38 + 0.108 + 0.141 + 0.044, 1e-12);
            EXPECT_NEAR(number(ws, 16, totals + 2), 1.0 + 1.5 + 0.36, 1e-12);
        } else {
            EXPECT_NEAR(number(ws, 15, 4), 0.4, 1e-12);   // gross for all eaters
            EXPECT_NEAR(number(ws, 15, 7), 0.048, 1e-12);
            // The gross need is 718 g of groats. At 0,08 a gram this is the 57,44 that the
            // eater-type block above counts for them, so the table and the cost rest on the same
            // amounts.
            EXPECT_NEAR(number(ws, 15, totals + 2), 0.4 + 0.12 + 0.15 + 0.048, 1e-9);
        }
        // The dishes under the products: each with the portions and the output of each eater type.
        EXPECT_EQ(text(ws, 19, 1), QStringLiteral("Прием пищи, блюдо"));
        EXPECT_EQ(text(ws, 19, 4), QStringLiteral("1-3"));
        EXPECT_EQ(text(ws, 19, 6), QStringLiteral("Персонал"));
        EXPECT_EQ(text(ws, 21, 1), QStringLiteral("Завтрак"));
        EXPECT_EQ(text(ws, 22, 1), QStringLiteral("Каша"));
        EXPECT_EQ(number(ws, 22, 4), 10);
        EXPECT_EQ(number(ws, 22, 5), 200);
        EXPECT_EQ(number(ws, 22, 6), 3);     // portions of staff at breakfast
        EXPECT_EQ(number(ws, 22, 7), 250);
        EXPECT_EQ(text(ws, 23, 1), QStringLiteral("Какао"));
        // The staff get no cocoa, and their cells for it stay empty instead of showing 0.
        EXPECT_TRUE(ws.value(23, 6).isEmpty());
        EXPECT_EQ(text(ws, 24, 1), QStringLiteral("Обед"));
        EXPECT_EQ(text(ws, 25, 1), QStringLiteral("Суп"));
        EXPECT_EQ(number(ws, 25, 4), 12);
        // The signature block under the dishes.
        EXPECT_EQ(text(ws, 27, 2), QStringLiteral("Бухгалтер"));
        EXPECT_EQ(text(ws, 27, 9), QStringLiteral("Петрова А."));
        EXPECT_EQ(text(ws, 27, 15), QStringLiteral("Повар"));
        EXPECT_EQ(text(ws, 27, 22), QStringLiteral("Кузнецова О.И."));
        EXPECT_EQ(text(ws, 30, 22), QStringLiteral("Смирнов .П."));
        EXPECT_EQ(text(ws, 30, 9), QStringLiteral("Сидорова "));
        // A line of the signature block may have no name at all. The names above follow the rule
        // of SignatureName: "Сидорова " keeps its space when there is no first name, and "Смирнов
        // .П." shows an empty one.
        EXPECT_EQ(text(ws, 33, 9), QString());
        EXPECT_EQ(text(ws, 36, 6), QStringLiteral("(подпись)"));
        // Every page repeats the head and the products' names.
        EXPECT_EQ(back->printTitleRows(0), (std::pair{12, 14}));
        EXPECT_EQ(back->printTitleColumns(0), (std::pair{1, 3}));
    }
    DeleteSetting(appExeName(), QStringLiteral("User"), QStringLiteral("ChOdin"));
}

TEST(MenuReqPrintForms, GeneralFormByCategories)
{
    PrintFixture f;
    f.setByCategories(true);
    SaveSetting(QStringLiteral("User"), QStringLiteral("GroupMT"), QStringLiteral("1"));
    // Not issued, the day costs its planned cost, whatever the menu-requirement's own total or the day
    // menu's estimate (1234,5) say.
    f.exec(QStringLiteral("update menutr set stoim=972.8 where idm=%1").arg(f.saved));
    auto book = blankTemplate(false);
    const MenuReqPrintData data(f.database(), documentOf(f, true));
    FillGeneralForm(*book, data, false);
    const Worksheet& ws = *book->sheet(0);
    // One total block: the caption in it, counts summed, the menu-requirement's total.
    EXPECT_EQ(text(ws, 5, 4), QStringLiteral("Всего"));
    // By categories the block has no column for each eater type, only the total, so 12 children
    // and 4 staff appear as 16.
    EXPECT_EQ(number(ws, 6, 4), 16);
    EXPECT_NEAR(number(ws, 10, 4), 229.68, 1e-9);
    EXPECT_NEAR(number(ws, 8, 4), 14.36, 0.0051);
    // Categories by id: porridge and soup under "Каши", cocoa under "Напитки".
    EXPECT_EQ(text(ws, 12, 4), QStringLiteral("Каши"));
    // Four columns are merged over "Каши": two eater types with two columns each, as no ChOdin is
    // stored here and the one-portion column is on by default.
    EXPECT_TRUE(merged(ws, CellRange{12, 4, 12, 7}));
    EXPECT_EQ(text(ws, 12, 8), QStringLiteral("Напитки"));
    EXPECT_EQ(text(ws, 13, 8), QStringLiteral("1-3"));
    EXPECT_EQ(number(ws, 15, 4), 38 + 9);       // groats per child: porridge and soup
    // The amount is summed dish by dish, because the dishes have different portions: 38 g × 10 + 9
    // g × 12 = 488 g. Multiplying the 47 g above by the 12 children would give 564 g.
    EXPECT_NEAR(number(ws, 15, 5), 0.38 + 0.108, 1e-12);
    EXPECT_EQ(number(ws, 16, 4), 100);          // milk per child of the porridge
    EXPECT_EQ(number(ws, 16, 8), 150);          // and of the cocoa
    EXPECT_EQ(text(ws, 19, 1), QStringLiteral("Категория, блюдо"));
    EXPECT_EQ(text(ws, 21, 1), QStringLiteral("Каши"));
    EXPECT_EQ(text(ws, 22, 1), QStringLiteral("Каша"));
    EXPECT_EQ(number(ws, 22, 6), 3);
    // Grouping follows the category and not the meal, so the soup from lunch stands before the
    // cocoa from breakfast.
    EXPECT_EQ(text(ws, 23, 1), QStringLiteral("Суп"));
    EXPECT_EQ(text(ws, 24, 1), QStringLiteral("Напитки"));
    EXPECT_EQ(text(ws, 25, 1), QStringLiteral("Какао"));
    EXPECT_EQ(number(ws, 25, 5), 200);
    DeleteSetting(appExeName(), QStringLiteral("User"), QStringLiteral("GroupMT"));
}

TEST(MenuReqPrintForms, CookFormOnTheSecondSheet)
{
    PrintFixture f;
    TempDir dir;
    // The setting only changes the order of the products. The rest of the sheet must be the same
    // in both passes, which is why the product rows are kept in variables further down.
    for (bool byCode : {false, true}) {
        SCOPED_TRACE(byCode);
        SaveSetting(QStringLiteral("User"), QStringLiteral("SortShif"), byCode ? QStringLiteral("1") : QStringLiteral("0"));
        auto book = blankTemplate(true);
        const MenuReqPrintData data(f.database(), documentOf(f, false));
        // The form is made in two steps. FillCookTable writes the table and returns where it lies,
        // and FinishCookForm needs that layout to complete the form, so they must run in this
        // order on the same book.
        const CookTableLayout layout = FillCookTable(*book, data, 2, false);
        // Dish columns start at 10. There are five of them, one for each dish and eater type that
        // has portions, so the product code comes at 15 and the totals for children, staff and all
        // at 16 to 18.
        EXPECT_EQ(layout.productCodeColumn, 15);
        // Rows are counted on "Лист1", where the products start at 26: three products with two
        // rows each reach 31. In the finished form the table stands ten rows higher and ends at
        // 21.
        EXPECT_EQ(layout.tableLastRow, 31);
        FinishCookForm(*book, data, layout, 2, false);
        auto back = roundTrip(*book, dir, QStringLiteral("cook%1.xlsx").arg(byCode));
        ASSERT_TRUE(back);
        // Only the finished sheet is left in the saved file, so index 0 below is "Лист2".
        EXPECT_EQ(back->sheetNames(), QStringList{QStringLiteral("Лист2")});
        const Worksheet& ws = *back->sheet(0);
        EXPECT_EQ(text(ws, 2, 1), QStringLiteral("МЕНЮ-ТРЕБОВАНИЕ ДЛЯ ПОВАРА (нетто) № 7 от 10.03.2026"));
        // One page across: the title reads as one line over the whole table, and names every page at its foot.
        EXPECT_TRUE(merged(ws, CellRange{2, 1, 3, 18}));
        EXPECT_TRUE(ws.pageSetup().value_or(SheetPageSetup{}).footerText.contains(QStringLiteral("МЕНЮ-ТРЕБОВАНИЕ ДЛЯ ПОВАРА (нетто) № 7 от 10.03.2026")));
        // Columns: cocoa children, porridge children and staff, soup children and staff.
        EXPECT_EQ(text(ws, 6, 10), QStringLiteral("Завтрак"));
        EXPECT_EQ(text(ws, 7, 10), QStringLiteral("Какао"));
        EXPECT_EQ(text(ws, 10, 10), QStringLiteral("1-3"));
        EXPECT_EQ(text(ws, 7, 11), QStringLiteral("Каша"));
        EXPECT_EQ(text(ws, 10, 12), QStringLiteral("Персонал"));
        EXPECT_EQ(text(ws, 6, 13), QStringLiteral("Обед"));
        // Row 13 numbers the columns for the reader, 7 less than the sheet's own number in both
        // cells checked: 10 shows 3 and 15 shows 8.
        EXPECT_EQ(number(ws, 13, 10), 3);
        EXPECT_EQ(number(ws, 13, 15), 8);
        EXPECT_EQ(number(ws, 14, 12), 3);        // staff portions of porridge
        EXPECT_EQ(text(ws, 5, 15), QStringLiteral("Шифр продукта"));
        EXPECT_EQ(text(ws, 6, 16), QStringLiteral("1-3"));
        EXPECT_EQ(text(ws, 6, 18), QStringLiteral("Всего"));
        // Products from row 16, two rows each.
        // By code the text order puts "010" before "0102" before "9".
        const int groatsRow = byCode ? 18 : 16;
        const int milkRow = byCode ? 16 : 18;
        // Salt is last in both orders: by name it follows the other two, and its code "9" comes
        // after any text that begins with "0". Only groats and milk change places.
        const int saltRow = 20;
        EXPECT_EQ(text(ws, groatsRow, 2), QStringLiteral("Крупа"));
        EXPECT_EQ(text(ws, groatsRow, 15), QStringLiteral("0102"));
        EXPECT_EQ(text(ws, milkRow, 2), QStringLiteral("Молоко"));
        EXPECT_EQ(text(ws, saltRow, 2), QStringLiteral("Соль"));
        EXPECT_EQ(number(ws, milkRow, 10), 150);
        // The upper row of a product holds grams for one eater and the lower one the amount for
        // all portions: 150 g of milk in the cocoa × 10 = 1,5.
        EXPECT_NEAR(number(ws, milkRow + 1, 10), 1.5, 1e-12);
        EXPECT_EQ(number(ws, groatsRow, 12), 47);            // porridge for staff
        EXPECT_NEAR(number(ws, groatsRow + 1, 12), 0.141, 1e-12);
        EXPECT_NEAR(number(ws, groatsRow, 16), 47, 1e-9);    // children: porridge 38 + soup 9
        // The last column adds all four uses of the groats, 673 g, the same net amount that the
        // general form gives.
        EXPECT_NEAR(number(ws, groatsRow + 1, 18), 0.38 + 0.141 + 0.108 + 0.044, 1e-9);
        EXPECT_TRUE(ws.value(groatsRow, 1).text.isEmpty());
        // The signatures one row under the table.
        EXPECT_EQ(text(ws, 23, 2), QStringLiteral("Бухгалтер"));
    }
    DeleteSetting(appExeName(), QStringLiteral("User"), QStringLiteral("SortShif"));
}

namespace {

// The program folder with both templates and a recorder of the files handed to the desktop.
struct PrintRun {
    // The templates are written before the program folder is pointed at them, so printing finds
    // them there. The opener is replaced so that a printed file is only noted in opened and not
    // started on the desktop. The forms are registered so that the print items can reach them.
    PrintRun()
    {
        writeTemplates(program.path());
        Folders::setProgramFolderOverride(program.path());
        printedFileOpener() = [this](const QString& path) { opened.append(path); };
        RegisterMenuReqPrintForms();
    }
    // The opener holds a pointer to this object and must be cleared before it goes, or a later
    // print would append to a list that no longer exists.
    ~PrintRun()
    {
        Folders::setProgramFolderOverride(QString());
        printedFileOpener() = nullptr;
    }
    TempDir program;
    QStringList opened;
};

}  // namespace

TEST(MenuReqPrintFrame, TheFourPrintItemsReachTheirForms)
{
    PrintFixture f;
    PrintRun run;
    struct Case {
        const char* key;
        const char* text;
        QString file;
        bool cook;
    } cases[] = {
        {"keyDen", "Печать меню-требования (нетто)", QStringLiteral("Меню-требование (нетто) на 10.03.2026.xlsx"), false},
        {"keyDenBrut", "Печать меню-требования (брутто)", QStringLiteral("Меню-требование (брутто) на 10.03.2026.xlsx"), false},
        {"keyPrintPovar", "Печать меню для повара (нетто)", QStringLiteral("Меню-требование для повара (нетто) на 10.03.2026.xlsx"), true},
        {"keyPrintPovarBrut", "Печать меню для повара (брутто)", QStringLiteral("Меню-требование для повара (брутто) на 10.03.2026.xlsx"), true},
    };
    const MenuReqPrintContext context{f.menu, 0, f.saved, 0};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        const QString key = QString::fromUtf8(c.key);
        const auto item = std::find_if(MenuReqPrintItems().begin(), MenuReqPrintItems().end(),
                                       [&](const MenuReqPrintItem& i) { return i.key == key; });
        ASSERT_NE(item, MenuReqPrintItems().end());
        EXPECT_TRUE(MenuReqPrintItemEnabled(*item));
        ScriptedMessages msgs;
        // The message is announced before the command runs, as it appears during the run. Here it
        // is given with the exact file name, quotes included.
        msgs.expect(QStringLiteral("Печатная форма меню-требования выполнена и сохранена в файле \"") + c.file + QStringLiteral("\"."));
        RunMenuReqPrintItem(key, QString::fromUtf8(c.text), QStringLiteral("Меню-требование"), context);
        ASSERT_FALSE(run.opened.isEmpty());
        EXPECT_EQ(QFileInfo(run.opened.last()).fileName(), c.file);
        auto book = Workbook::open(run.opened.last());
        ASSERT_TRUE(book);
        EXPECT_EQ(book->sheetNames(), QStringList{c.cook ? QStringLiteral("Лист2") : QStringLiteral("Лист1")});
        const bool gross = key.endsWith(QStringLiteral("Brut"));
        // Net or gross grams of porridge groats per child.
        const double expected = gross ? 40 : 38;
        // The same figure, children's groats in the porridge, is in different places. In the
        // cook's form column 10 belongs to the cocoa, so the porridge is at 11 and the first
        // product at row 16; in the general form it is row 15, column 4. Net is 38 g and gross 40
        // g.
        if (c.cook)
            EXPECT_EQ(book->sheet(0)->value(16, 11).number, expected);
        else
            EXPECT_EQ(book->sheet(0)->value(15, 4).number, expected);
    }
}

TEST(MenuReqPrintFrame, TheRunningWindowsPrintMenuPrintsTheSavedDocument)
{
    PrintFixture f;
    PrintRun run;
    AppState& app = appState();
    // The window prints what the shared state names, so the day, the saved record and the computed
    // requirement are set before it is built.
    app.currentDayMenuId = f.menu;
    app.currentRecordId = f.saved;
    app.openerWindowCode = 50;
    currentMenuReqId() = MenuRequirementWork(f.database()).compute(f.menu);
    auto* window = new MenuReqWindow;
    window->show();
    // The refresh is called directly, so the test does not depend on the desktop activating the
    // window.
    window->refreshOnActivation();
    for (const char* key : {"keyDen", "keyDenBrut", "keyPrintPovar", "keyPrintPovarBrut"}) {
        SCOPED_TRACE(key);
        // The actions are found by object name, which must be the key of the print item. Renaming
        // a key means changing it here too.
        QAction* action = window->printMenu()->findChild<QAction*>(QString::fromLatin1(key));
        ASSERT_TRUE(action);
        EXPECT_TRUE(action->isEnabled());
        ScriptedMessages msgs;
        msgs.expect(QStringLiteral("Печатная форма меню-требования выполнена и сохранена в файле"));
        // The list of opened files grows through the loop, so the length before the click is kept,
        // and exactly one more is expected. That also shows that the last entry is from this
        // action.
        const qsizetype before = run.opened.size();
        action->trigger();
        ASSERT_EQ(run.opened.size(), before + 1);
        EXPECT_EQ(QFileInfo(run.opened.last()).fileName().startsWith(QStringLiteral("Меню-требование для повара")),
                  QString::fromLatin1(key).startsWith(QStringLiteral("keyPrintPovar")));
    }
    delete window;
}

TEST(MenuReqPrintFrame, MissingTemplateAndNoEatersAreRefused)
{
    PrintFixture f;
    PrintRun run;
    // Only the cook's template is removed. The general one stays, so the second refusal below is
    // due to the eaters and not to a file.
    QFile::remove(run.program.path() + QStringLiteral("/Шаблоны/") + kCookTemplate);
    {
        ScriptedMessages msgs;
        msgs.expect(QStringLiteral("Шаблон Меню-требования не найден! Он должен находиться в файле \"Меню-требование.xlsx\" в папке "
                                   "\"Шаблоны\". Печать невозможна"));
        // A refused print returns an empty path after its message, and nothing is handed to the
        // opener, as the check at the end confirms.
        EXPECT_TRUE(PrintCookForm(documentOf(f, false), false, false).isEmpty());
    }
    f.exec(QStringLiteral("update quantity_eating set quantity=0"));
    {
        ScriptedMessages msgs;
        msgs.expect(QStringLiteral("Печать невозможна! Нет активных типов довольствующихся!"));
        EXPECT_TRUE(PrintMenuRequirementForm(documentOf(f, false), false).isEmpty());
    }
    EXPECT_TRUE(run.opened.isEmpty());
}

TEST(MenuReqPrintFrame, AFailedSaveOffersAnotherPlace)
{
    PrintFixture f;
    PrintRun run;
    TempDir elsewhere;
    // "Документы" taken by a file: nothing can be saved there.
    QFile blocker(Folders::dataFolder() + QStringLiteral("/Документы"));
    // The folder has to be removed first, since a file can't be created under the name of an
    // existing folder.
    QDir(Folders::dataFolder() + QStringLiteral("/Документы")).removeRecursively();
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString target = elsewhere.file(QStringLiteral("форма.xlsx"));
    printFileChooser() = [&](const QString&) { return target; };
    ScriptedMessages msgs;
    // The three messages come in this order: the failed save, the offer of another place, answered
    // with Yes, and the success with the new name. The path returned is then the chosen one.
    msgs.expect(QStringLiteral("Печатная форма меню-требования выполнена, но не сохранена в файле."));
    msgs.expect(QStringLiteral("Сохранить печатную форму в другом файле?"), MsgAnswer::Yes);
    msgs.expect(QStringLiteral("Печатная форма меню-требования выполнена и сохранена в файле \"форма.xlsx\"."));
    EXPECT_EQ(PrintMenuRequirementForm(documentOf(f, false), false), target);
    EXPECT_TRUE(QFileInfo::exists(target));
    // Removing the blocking file frees the name "Документы" again for later prints, and the
    // chooser is reset because it refers to the local target.
    QFile::remove(blocker.fileName());
    printFileChooser() = nullptr;
}

TEST(MenuReqPrintDialog, LayoutsStoredValuesAndCancel)
{
    PrintFixture f;
    SaveSetting(QStringLiteral("User"), QStringLiteral("ProdMT"), QStringLiteral("1"));
    SaveSetting(QStringLiteral("User"), QStringLiteral("MinGr"), QStringLiteral("1"));
    SaveSetting(QStringLiteral("User"), QStringLiteral("SortShif"), QStringLiteral("1"));
    SaveSetting(QStringLiteral("User"), QStringLiteral("Schrif"), QStringLiteral("9,5"));
    int fullHeight = 0;
    {
        MenuReqPrintParametersDialog dialog;
        EXPECT_FALSE(dialog.compactLayout());
        fullHeight = dialog.height();
        // The rule of the product names box already applies on loading: as ProdMT is stored as 1,
        // box 3 is ticked and disabled, and box 0 is cleared and disabled.
        EXPECT_TRUE(dialog.optionChecks[1]->isChecked());
        EXPECT_TRUE(dialog.optionChecks[3]->isChecked());
        EXPECT_FALSE(dialog.optionChecks[3]->isEnabled());
        EXPECT_FALSE(dialog.optionChecks[0]->isChecked());
        EXPECT_FALSE(dialog.optionChecks[0]->isEnabled());
        EXPECT_FALSE(dialog.optionChecks[4]->isHidden());
        EXPECT_EQ(dialog.fontSizeEdits[0]->text(), QStringLiteral("9,5"));
        EXPECT_EQ(dialog.fontSizeEdits[1]->text(), QStringLiteral("10"));
        dialog.optionChecks[1]->click();
        EXPECT_TRUE(dialog.optionChecks[0]->isEnabled());
        EXPECT_TRUE(dialog.optionChecks[3]->isChecked());
        // Two changes are made before Cancel, an unticked box and a larger font. Afterwards ProdMT
        // must still be 1 and Schrif2 still not stored.
        dialog.fontUpButtons[2]->click();
        dialog.Cancel->click();
        EXPECT_FALSE(mtPrintParamsOk());
    }
    EXPECT_EQ(GetSetting(QStringLiteral("User"), QStringLiteral("ProdMT")), QStringLiteral("1"));
    EXPECT_EQ(GetSetting(QStringLiteral("User"), QStringLiteral("Schrif2")), QString());
    {
        MenuReqPrintParametersDialog dialog;
        // Nothing was stored for this size, so the step starts from the default 8 and gives 8,5.
        dialog.fontUpButtons[2]->click();
        dialog.optionChecks[2]->click();
        dialog.Ok->click();
        EXPECT_TRUE(mtPrintParamsOk());
    }
    EXPECT_EQ(GetSetting(QStringLiteral("User"), QStringLiteral("Schrif2")), QStringLiteral("8,5"));
    EXPECT_EQ(GetSetting(QStringLiteral("User"), QStringLiteral("GroupMT")), QStringLiteral("1"));
    // OK stores the state the rule produced: box 0 was cleared by it, not by the user, and Dub
    // becomes 0.
    EXPECT_EQ(GetSetting(QStringLiteral("User"), QStringLiteral("Dub")), QStringLiteral("0"));
    // The statutory form's compact layout: the first option and the sizes; OK keeps the hidden options.
    f.exec(QStringLiteral("update inf set schab=2"));
    {
        MenuReqPrintParametersDialog dialog;
        EXPECT_TRUE(dialog.compactLayout());
        for (int i = 1; i <= 4; ++i)
            EXPECT_TRUE(dialog.optionChecks[i]->isHidden()) << i;
        EXPECT_FALSE(dialog.optionChecks[0]->isHidden());
        // Four options fewer: the dialog is shorter by their rows.
        EXPECT_LT(dialog.height(), fullHeight - 3 * dialog.optionChecks[0]->sizeHint().height());
        // ProdMT is still 1, yet box 0 must be enabled in this layout: click() does nothing on a
        // disabled box, and Dub has to go from 0 to 1.
        dialog.optionChecks[0]->click();
        dialog.Ok->click();
    }
    EXPECT_EQ(GetSetting(QStringLiteral("User"), QStringLiteral("Dub")), QStringLiteral("1"));
    EXPECT_EQ(GetSetting(QStringLiteral("User"), QStringLiteral("GroupMT")), QStringLiteral("1"));
    EXPECT_EQ(GetSetting(QStringLiteral("User"), QStringLiteral("SortShif")), QStringLiteral("1"));
    // OK stores more keys than the test wrote at the start, so all the keys involved are deleted.
    for (const char* key : {"ProdMT", "MinGr", "SortShif", "Schrif", "Schrif1", "Schrif2", "GroupMT", "Dub"})
        DeleteSetting(appExeName(), QStringLiteral("User"), QString::fromLatin1(key));
}

TEST(MenuReqPrintOffice, LibreOfficeOpensBothFormsWithTheirTotals)
{
    // The test needs an installed office program and is skipped without one.
    SKIP_WITHOUT_OFFICE();
    PrintFixture f;
    TempDir dir;
    // The shipped templates, as the build makes them.
    auto general = Workbook::open(PrintTemplatePath(kGeneralTemplate));
    auto cook = Workbook::open(PrintTemplatePath(kCookTemplate));
    ASSERT_TRUE(general && cook);
    cook->selectSheet(QStringLiteral("Лист1"));
    const MenuReqPrintData data(f.database(), documentOf(f, false));
    FillGeneralForm(*general, data, false);
    ASSERT_TRUE(general->save(dir.file(QStringLiteral("general.xlsx"))));
    const CookTableLayout layout = FillCookTable(*cook, data, 2, false);
    FinishCookForm(*cook, data, layout, 2, false);
    ASSERT_TRUE(cook->save(dir.file(QStringLiteral("cook.xlsx"))));
    QString log;
    ASSERT_TRUE(OfficeCheck::convert({dir.file(QStringLiteral("general.xlsx")), dir.file(QStringLiteral("cook.xlsx"))},
                                     OfficeCheck::csvEverySheet(), dir.path(), &log))
        << log.toStdString();
    const auto g = OfficeCheck::readCsv(dir.file(QStringLiteral("general-Лист1.csv")));
    // The size is asserted before rows are indexed. CSV rows and fields count from 0 and sheet
    // cells from 1, so g[14].value(13) is row 15, column 14.
    ASSERT_GE(g.size(), 17);
    // Figures as the forms' number formats show them.
    auto figure = [](QString shown) { return shown.remove(QLatin1Char(',')).remove(QLatin1Char(' ')).toDouble(); };
    EXPECT_EQ(figure(g[14].value(13)), 0.673);      // N15: all groats
    EXPECT_EQ(figure(g[8].value(9)), 1440);         // J9: the planned total
    const auto c = OfficeCheck::readCsv(dir.file(QStringLiteral("cook-Лист2.csv")));
    ASSERT_GE(c.size(), 16);
    EXPECT_EQ(figure(c[15].value(15)), 47);         // P16: children's groats
    // The column for all adds one child's and one staff member's grams: 47 for the child, and 47
    // of porridge plus 11 of soup for the staff, 105 together.
    EXPECT_EQ(figure(c[15].value(17)), 105);        // R16: all groats
}

TEST(MenuReqPrintForms, CookFormByCategories)
{
    PrintFixture f;
    f.setByCategories(true);
    auto book = blankTemplate(true);
    const MenuReqPrintData data(f.database(), documentOf(f, true));
    const CookTableLayout layout = FillCookTable(*book, data, 2, false);
    // The book is read before FinishCookForm, so the cells are on "Лист1" and ten rows lower than
    // in the finished form: the heads at 16 instead of 6, the first product at 26 instead of 16.
    EXPECT_EQ(layout.productCodeColumn, 15);
    const Worksheet& ws = *book->sheet(QStringLiteral("Лист1"));
    // Categories by id: porridge and soup under "Каши", cocoa under "Напитки"; rows 26 and 27 are gone.
    EXPECT_EQ(text(ws, 16, 10), QStringLiteral("Каши"));
    // "Каши" spans four columns, porridge and soup for children and staff. The cocoa needs only
    // column 14, as the staff have none.
    EXPECT_TRUE(merged(ws, CellRange{16, 10, 16, 13}));
    EXPECT_EQ(text(ws, 16, 14), QStringLiteral("Напитки"));
    EXPECT_EQ(text(ws, 17, 12), QStringLiteral("Суп"));
    EXPECT_EQ(number(ws, 24, 11), 3);         // porridge: the staff's count
    EXPECT_EQ(number(ws, 26, 10), 38);        // groats of porridge per child
    EXPECT_EQ(number(ws, 26, 12), 9);         // and of soup
    EXPECT_NEAR(number(ws, 28, 16), 100 + 150, 1e-9);   // children's milk: porridge and cocoa
}
