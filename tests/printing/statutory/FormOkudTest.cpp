#include "StatutoryFixture.h"

#include "platform/core/Settings.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "platform/sheet/Workbook.h"
#include "logic/forms/statutory/FormOkudBlocks.h"
#include "logic/forms/statutory/StatutoryRun.h"
#include "support/OfficeCheck.h"
#include "support/RequiredProgram.h"
#include "support/ScriptedMessages.h"
#include "support/TempDir.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace statutory;

TEST(FormOkudBlocks, EaterBlockListsChildrenAndCountsStaffOnce)
{
    struct Case {
        int children;
        int R;
        QString countFormula;
    };
    for (const Case& c : {Case{0, 10, ""}, Case{1, 11, "=СУММ(R9C16)"}, Case{2, 12, "=СУММ(R9C16;R10C16)"}}) {
        StatutorySnapshot s;
        for (int i = 1; i <= c.children; ++i)
            s.childTypesCounted.push_back({i, QStringLiteral("0%1-3").arg(i), {}, 10L * i, false, 2.5, 3});
        s.staffHeadcount = 12;   // two staff types of 5 and 7
        Workbook book;
        Worksheet& w = *book.activeSheet();
        const int R = WriteEaterBlockOkud(w, s, StatutoryFonts{});
        SCOPED_TRACE(c.children);
        EXPECT_EQ(R, c.R);
        const int totals = R - 1;
        EXPECT_EQ(w.text(totals, 9), QStringLiteral("Всего"));
        EXPECT_EQ(w.value(totals, 23).number, 12);
        if (c.children == 0) {
            EXPECT_TRUE(w.value(totals, 16).isEmpty());
            continue;
        }
        EXPECT_EQ(w.formulaLocal(totals, 16), c.countFormula);
        EXPECT_EQ(w.formulaLocal(9, 19), QStringLiteral("=R9C14*R9C16"));
        EXPECT_EQ(w.value(9, 19).number, 25);
        EXPECT_EQ(w.text(9, 9), QStringLiteral("01-3"));
    }
}

TEST(FormOkudBlocks, PagePlanFollowsTheHeadRowTheRepeatSwitchAndTheProductCount)
{
    struct Case {
        int R;
        bool dub;
        int products;
        int firstTop, lastTop, lastRow;
        std::vector<int> ends, copies;
    };
    for (const Case& c : {Case{10, false, 3, 20, 24, 25, {}, {}},
                          Case{10, true, 17, 20, 61, 62, {29}, {32}},
                          Case{10, true, 18, 20, 72, 73, {29, 62}, {32, 65}},
                          Case{11, true, 6, 21, 40, 41, {30}, {33}},
                          Case{19, true, 1, 38, 38, 39, {28}, {31}},
                          Case{25, true, 2, 44, 46, 47, {34}, {37}},
                          Case{10, true, 0, 0, 0, 19, {}, {}}}) {
        const OkudPagePlan p = PlanOkudPages(c.R, c.dub, c.products);
        SCOPED_TRACE(QStringLiteral("R %1 dub %2 n %3").arg(c.R).arg(c.dub).arg(c.products).toStdString());
        EXPECT_EQ(p.lastRow, c.lastRow);
        EXPECT_EQ(p.pageEnds, c.ends);
        EXPECT_EQ(p.headerCopies, c.copies);
        if (c.products > 0) {
            EXPECT_EQ(p.topRows.front(), c.firstTop);
            EXPECT_EQ(p.topRows.back(), c.lastTop);
        }
    }
}

TEST(FormOkudBlocks, TheProductsRunOnWithoutCopiesOfTheHeadOrPageBreaks)
{
    StatutorySnapshot s;
    for (int i = 1; i <= 5; ++i)
        s.products.push_back({i, QStringLiteral("Продукт %1").arg(i), QStringLiteral("кг"), QStringLiteral("00%1").arg(i), 1000, {}});
    Workbook book;
    Worksheet& w = *book.activeSheet();
    const int R = 12;
    w.setText(R + 4, 3, QStringLiteral("Наименование"));
    StatutoryFonts fonts;
    fonts.dub = 1;
    OkudColumns cols;
    cols.firstStaff = 9;
    cols.dishEnd = 8;
    cols.firstPair = 9;
    cols.lastColumn = 10;
    const OkudPagePlan plan = WriteProductRowsOkud(w, s, fonts, R, cols);
    // The head repeated on every page is the print title the closing sets, so it follows the printed
    // pages: the products follow each other from row 22, with no copy of the head and no page break.
    EXPECT_TRUE(plan.pageEnds.empty());
    EXPECT_TRUE(w.pageBreaks().isEmpty());
    EXPECT_EQ(plan.topRows.back(), 30);
    EXPECT_EQ(w.text(30, 3), QStringLiteral("Продукт 5"));
    EXPECT_EQ(w.text(30, 7), QStringLiteral("005"));
    EXPECT_EQ(w.value(30, 1).number, 5);
    // The quantity issued in all, the price and the sum span the product's two rows.
    EXPECT_EQ(w.mergedAreaAt(22, cols.sumColumn()), (CellRange{22, cols.sumColumn(), 23, cols.sumColumn()}));
}

class FormOkudPrint : public ::testing::Test {
protected:
    void SetUp() override
    {
        Workbook blank;
        templatePath = dir.path() + QStringLiteral("/") + kTemplateOkud;
        ASSERT_TRUE(blank.activeSheet()->setPageSetup(layout));
        ASSERT_TRUE(blank.save(templatePath));
    }
    std::unique_ptr<Workbook> print(int typeMenuStatus, const QString& name)
    {
        StatutoryRunOptions o;
        o.templatePath = templatePath;
        o.askParameters = [] { return true; };
        o.signatureBlock = [&](Workbook& book, int row) {
            signatureRow = row;
            book.activeSheet()->setText(row, 2, QStringLiteral("Бухгалтер"));
        };
        StatutoryRunResult r = BuildFormOkud(f.database(), f.request(typeMenuStatus), o);
        if (!r.book)
            return nullptr;
        const QString out = dir.path() + QStringLiteral("/") + name;
        EXPECT_TRUE(r.book->save(out));
        return Workbook::open(out);
    }
    StatutoryFixture f;
    TempDir dir;
    QString templatePath;
    const SheetPageSetup layout{.landscape = true, .left = 0.4, .right = 0.4, .top = 0.5, .bottom = 0.5, .fitToWidth = true};
    int signatureRow = 0;
};

// The staff pair «на персонал» adds up the staff's dishes: for all eaters the figures of every staff type
// (a quantity in the product's unit), for one eater nothing where two types feed it, since one cook's
// grams and one guard's added together are no one's portion.
TEST_F(FormOkudPrint, TheStaffPairAddsNoGramsOfDifferentTypesForOneEater)
{
    const long long cooks = f.add(QStringLiteral("type_eating"), {{"ename", QStringLiteral("Повара")}, {"shname", QStringLiteral("Пов")},
                                                                   {"Kod", QStringLiteral("04")}, {"pes", -1}, {"status", -1}});
    for (long long card : {f.porridge, f.tea, f.soup})
        f.add(QStringLiteral("output"), {{"id_card_recipe", card}, {"id_type_eating", cooks}, {"output1", 250}});
    const long long soupLine = f.database().openRecordset(QStringLiteral("select id from day_menu_point where id_card_recipe=%1").arg(f.soup))->value(0).toLongLong();
    f.add(QStringLiteral("quantity_eating"), {{"id_day_menu_point", soupLine}, {"id_type_eating", cooks}, {"quantity", 2}});
    f.line(f.soup, cooks, f.lunch, f.groats, 20, 18, 0.04, 0.036);
    SaveSetting(QStringLiteral("User"), QStringLiteral("ChOdin"), QStringLiteral("1"));
    SaveSetting(QStringLiteral("User"), QStringLiteral("Dub"), QStringLiteral("0"));
    auto book = print(2, QStringLiteral("okud-two-staff.xlsx"));
    ASSERT_TRUE(book);
    const Worksheet& w = *book->activeSheet();
    int pair = 0, groats = 0;
    for (int r = 1; r <= w.lastUsedCell().first; ++r)
        for (int c = 1; c <= w.lastUsedCell().second; ++c) {
            if (pair == 0 && w.text(r, c) == QStringLiteral("на персонал"))
                pair = c;
            if (groats == 0 && w.text(r, c) == QStringLiteral("Крупа"))
                groats = r;
        }
    ASSERT_GT(pair, 0);
    ASSERT_GT(groats, 0);
    EXPECT_TRUE(w.value(groats, pair).isEmpty()) << w.formulaLocal(groats, pair).toStdString();
    EXPECT_NEAR(w.value(groats + 1, pair).number, 0.045 + 0.04, 1e-9);
}

TEST_F(FormOkudPrint, ByMealsPerPortion)
{
    SaveSetting(QStringLiteral("User"), QStringLiteral("ChOdin"), QStringLiteral("1"));
    SaveSetting(QStringLiteral("User"), QStringLiteral("Dub"), QStringLiteral("0"));
    auto book = print(2, QStringLiteral("okud.xlsx"));
    ASSERT_TRUE(book);
    Worksheet& w = *book->activeSheet();
    // Header and eater block: two children's types, totals row 11 (inserted), staff headcount 3.
    // Column 1 is gone on the finished sheet: every cell stands one column left of where it was written.
    EXPECT_EQ(w.text(2, 15), QStringLiteral("_______ Иванова М.П. «__» ______ 20__ г."));
    // The products' captions each stand in one merged area over the head's rows: no border crosses them.
    {
        int found = 0;
        for (int r = 1; r <= w.lastUsedCell().first && found == 0; ++r)
            for (int c = 1; c <= 8; ++c)
                if (w.text(r, c) == QStringLiteral("Наименование продукта")) {
                    const std::optional<CellRange> area = w.mergedAreaAt(r, c);
                    ASSERT_TRUE(area);
                    EXPECT_EQ(area->col2 - area->col1, 3);
                    EXPECT_EQ(area->row2 - area->row1, 3);
                    EXPECT_TRUE(w.format(r, c).wrap);
                    found = r;
                }
        EXPECT_GT(found, 0);
    }
    EXPECT_EQ(w.text(4, 10), QStringLiteral("Детский сад №5"));
    EXPECT_EQ(w.text(6, 25), QStringLiteral("7"));
    EXPECT_EQ(w.text(3, 8), QStringLiteral("МЕНЮ-ТРЕБОВАНИЕ НА ВЫДАЧУ ПРОДУКТОВ ПИТАНИЯ (брутто) № 7 от 15.03.2026"));
    EXPECT_EQ(w.text(11, 8), QStringLiteral("Всего"));
    EXPECT_EQ(w.value(11, 15).number, 22);
    EXPECT_EQ(w.value(11, 22).number, 3);
    // The actual cost per person is not added up across eater types; the planned costs of all eaters are.
    EXPECT_TRUE(w.value(11, 20).isEmpty());
    EXPECT_FALSE(w.formulaLocal(11, 18).isEmpty());
    // A page further right repeats the product columns, and nothing above the table head: the header and
    // the eater types stand right of those columns.
    EXPECT_EQ(book->printTitleColumns(0), (std::pair{1, 7}));
    for (int r = 1; r <= 12; ++r)
        for (int c = 1; c <= 7; ++c)
            EXPECT_TRUE(w.value(r, c).isEmpty()) << r << ' ' << c;
    // R = 12, the codes' key in row 13 over the head, work rows 21 and 22 gone. Children's columns 8..12 (porridge, porridge, tea, tea, soup),
    // staff column 13, pairs 14/15, 16/17 and the staff pair 18/19.
    EXPECT_EQ(w.text(15, 8), QStringLiteral("Завтрак"));
    EXPECT_EQ(w.text(16, 8), QStringLiteral("01"));   // the type's code, which the eater-type block lists
    EXPECT_EQ(w.text(17, 8), QStringLiteral("Каша"));
    EXPECT_EQ(w.text(15, 13), QStringLiteral("Для обслуживающего персонала"));
    EXPECT_EQ(w.text(17, 14), QStringLiteral("01"));
    EXPECT_EQ(w.text(17, 18), QStringLiteral("на персонал"));
    EXPECT_EQ(w.value(19, 12).number, 9);        // soup eaters 1-3
    // Products from row 21 (R + 10 - 2, and the key's row): Крупа, Молоко, Сахар.
    EXPECT_EQ(w.text(21, 2), QStringLiteral("Крупа"));
    // Gross, as the store issues them.
    EXPECT_EQ(w.value(21, 8).number, 30);
    EXPECT_EQ(w.value(22, 8).number, 0.3);
    EXPECT_EQ(w.value(21, 13).number, 15);       // staff soup
    EXPECT_EQ(w.formulaLocal(21, 14), QStringLiteral("=R21C8+R21C12"));
    EXPECT_EQ(w.formulaLocal(22, 14), QStringLiteral("=R22C8+R22C12"));
    EXPECT_NEAR(w.value(22, 14).number, 0.3 + 0.09, 1e-9);
    EXPECT_EQ(w.formulaLocal(21, 18), QStringLiteral("=R21C13"));
    // Right of the pairs: the quantity issued in all (the pairs' quantities for all eaters), price, sum;
    // before the issue (this day's expense is not executed) the quantity is what is to be issued.
    EXPECT_EQ(w.text(14, 20), QStringLiteral("Всего к выдаче (не выдано)"));
    EXPECT_EQ(w.text(14, 21), QStringLiteral("Цена, руб."));
    EXPECT_EQ(w.text(14, 22), QStringLiteral("Сумма, руб."));
    EXPECT_EQ(w.formulaLocal(21, 20), QStringLiteral("=R22C14+R22C16+R22C18"));
    // Not issued, each sum is the product's line of the day's planned cost: its quantity at its price, to
    // the kopeck.
    double sum = 0;
    for (int r : {21, 23, 25}) {
        EXPECT_FALSE(w.value(r, 21).isEmpty()) << r;
        EXPECT_FALSE(w.formulaLocal(r, 22).startsWith(QLatin1Char('='))) << r;
        EXPECT_NEAR(w.value(r, 22).number, w.value(r, 20).number * w.value(r, 21).number, 0.005) << r;
        sum += w.value(r, 22).number;
    }
    // The total sum under the sums, money with two decimals, then the signatures a row below.
    EXPECT_EQ(w.text(27, 2), QStringLiteral("Итого (не выдано)"));
    EXPECT_EQ(w.formulaLocal(27, 22), QStringLiteral("=R21C22+R23C22+R25C22"));
    EXPECT_NEAR(w.value(27, 22).number, sum, 1e-9);
    EXPECT_EQ(w.format(27, 22).numberFormat, QStringLiteral("#,##0.00"));
    EXPECT_EQ(signatureRow, 28);   // written before the key's row went in above the head
    EXPECT_EQ(w.text(29, 2), QStringLiteral("Бухгалтер"));
    EXPECT_TRUE(w.pageBreaks().isEmpty());
    // The template's paper layout stays with the form, which says its title and sheet at every page's foot.
    SheetPageSetup withFoot = layout;
    withFoot.footerText = QStringLiteral("&LМЕНЮ-ТРЕБОВАНИЕ НА ВЫДАЧУ ПРОДУКТОВ ПИТАНИЯ (брутто) № 7 от 15.03.2026&RЛист &P из &N");
    // The key to the children's eater types' codes that head the dish columns stands in a row of its own
    // right above the table head, over the columns right of the product columns, and is printed on every
    // page though the head itself is not repeated.
    EXPECT_EQ(w.text(13, 8), QStringLiteral("Коды категорий довольствующихся: 01 — 1-3; 02 — 3-7"));
    EXPECT_TRUE(w.format(13, 8).wrap);
    EXPECT_EQ(book->printTitleRows(0), (std::pair{13, 13}));
    EXPECT_EQ(w.pageSetup(), withFoot);
}

TEST_F(FormOkudPrint, ByCategoriesTotalsOnlyWithoutStaffRepeatingTheHead)
{
    f.exec(QStringLiteral("delete from quantity_eating where id_type_eating=") + QString::number(f.staff));
    f.exec(QStringLiteral("delete from menutr_point where id_type_eating=") + QString::number(f.staff));
    SaveSetting(QStringLiteral("User"), QStringLiteral("ChOdin"), QStringLiteral("0"));
    SaveSetting(QStringLiteral("User"), QStringLiteral("Dub"), QStringLiteral("1"));
    auto book = print(1, QStringLiteral("okud-cat.xlsx"));
    ASSERT_TRUE(book);
    Worksheet& w = *book->activeSheet();
    // R = 12, the key in row 13, allowance 7: all three products on the first page, no page end.
    EXPECT_EQ(w.text(15, 8), QStringLiteral("Каши"));
    EXPECT_EQ(w.mergedAreaAt(21, 8), (CellRange{21, 8, 22, 8}));
    EXPECT_EQ(w.value(21, 8).number, 0.3);       // gross for all eaters
    // No staff columns: pairs 13/14, 15/16, the staff pair 17/18 holds 0 once per product; nothing beyond.
    EXPECT_EQ(w.mergedAreaAt(21, 17), (CellRange{21, 17, 22, 18}));
    EXPECT_EQ(w.formulaLocal(21, 17), QStringLiteral("0"));
    EXPECT_EQ(w.formulaLocal(21, 13), QStringLiteral("=R21C8+R21C12"));
    EXPECT_EQ(w.formulaLocal(21, 19), QStringLiteral("=R21C13+R21C15+R21C17"));
    EXPECT_TRUE(w.value(21, 22).isEmpty());
    // The head repeats on every printed page as the sheet's title rows.
    EXPECT_EQ(book->printTitleRows(0), (std::pair{13, 20}));
}

TEST_F(FormOkudPrint, CancelledParametersPrintNothing)
{
    StatutoryRunOptions o;
    o.templatePath = templatePath;
    o.askParameters = [] { return false; };
    EXPECT_FALSE(BuildFormOkud(f.database(), f.request(2), o).book);
    ScriptedMessages msgs;
    msgs.expect(QStringLiteral("в папке \"Шаблоны\". Печать невозможна"));
    o.askParameters = nullptr;
    o.templatePath = dir.path() + QStringLiteral("/none.xlsx");
    EXPECT_FALSE(BuildFormOkud(f.database(), f.request(2), o).book);
    EXPECT_FALSE(msgs.shown().front().endsWith(QLatin1Char('.')));
}

TEST_F(FormOkudPrint, LibreOfficeOpensBothForms)
{
    SKIP_WITHOUT_OFFICE();
    SaveSetting(QStringLiteral("User"), QStringLiteral("ChOdin"), QStringLiteral("1"));
    SaveSetting(QStringLiteral("User"), QStringLiteral("Dub"), QStringLiteral("0"));
    ASSERT_TRUE(print(2, QStringLiteral("okud.xlsx")));
    Workbook blank;
    const QString t299 = dir.path() + QStringLiteral("/") + kTemplate299;
    ASSERT_TRUE(blank.save(t299));
    StatutoryRunOptions o;
    o.templatePath = t299;
    StatutoryRunResult r = BuildForm299(f.database(), f.request(2), o);
    ASSERT_TRUE(r.book);
    const QString f299 = dir.path() + QStringLiteral("/f299.xlsx");
    ASSERT_TRUE(r.book->save(f299));
    const QString out = dir.path() + QStringLiteral("/csv");
    QDir().mkpath(out);
    QString log;
    ASSERT_TRUE(OfficeCheck::convert({dir.path() + QStringLiteral("/okud.xlsx"), f299}, OfficeCheck::csvEverySheet(), out, &log))
        << log.toStdString();
    const auto okud = OfficeCheck::readCsv(out + QStringLiteral("/okud-Лист1.csv"));
    ASSERT_GT(okud.size(), 22);
    EXPECT_EQ(okud[20][13], QStringLiteral("40"));      // =R21C8+R21C12 computed by the office suite
    EXPECT_EQ(okud[21][13], QStringLiteral("0.39"));
    const auto form299 = OfficeCheck::readCsv(out + QStringLiteral("/f299-Лист1.csv"));
    ASSERT_GT(form299.size(), 23);
    // The eater-count total 10 + 12 + 3, in the head closed up within the first page.
    EXPECT_TRUE(form299[9].contains(QStringLiteral("25"))) << form299[9].join(QLatin1Char(',')).toStdString();
}
