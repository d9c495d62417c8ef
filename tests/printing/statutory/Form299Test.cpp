#include "StatutoryFixture.h"

#include "platform/core/Folders.h"
#include "platform/core/Settings.h"
#include "platform/db/Database.h"
#include "platform/sheet/Workbook.h"
#include "logic/forms/PrintOutput.h"
#include "logic/forms/statutory/Form299Blocks.h"
#include "logic/forms/statutory/SheetSteps.h"
#include "logic/forms/statutory/StatutoryRun.h"
#include "printing/statutory/StatutoryPrint.h"
#include "data/common/OfficeHelpers.h"
#include "logic/planning/MenuReqPrint.h"
#include "printing/menureq/MenuReqPrintParametersDialog.h"
#include "support/PaperCheck.h"
#include "support/WhenModal.h"
#include "support/ScriptedMessages.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <cmath>

using namespace statutory;

namespace {

StatutorySnapshot snapshotWithTypes(int types)
{
    StatutorySnapshot s;
    for (int i = 1; i <= types; ++i)
        s.eaterTypes.push_back({i, QStringLiteral("T%1").arg(i), QStringLiteral("0%1").arg(i), 10L * i, false, 1.5, 2.5});
    return s;
}

// The text row r shows left to right, its cells' texts joined by "|": the head of the form closes up
// within the first page, its blocks wherever they fit there.
QString rowText(const Worksheet& w, int r)
{
    QStringList shown;
    for (int c = 1; c <= w.lastUsedCell().second; ++c)
        if (const QString t = w.text(r, c); !t.isEmpty())
            shown << t;
    return shown.join(QLatin1Char('|'));
}

}  // namespace

TEST(Form299Blocks, EaterBlockInsertsRowsBeyondTheTemplate)
{
    struct Case {
        int types, inserted, totalsRow;
        QString countFormula;
    };
    for (const Case& c : {Case{3, 0, 10, "=СУММ(R7C16:R9C17)"}, Case{4, 1, 11, "=СУММ(R7C16:R10C17)"},
                          Case{6, 3, 13, "=СУММ(R7C16:R12C17)"}}) {
        Workbook book;
        Worksheet& sheet = *book.activeSheet();
        sheet.setText(11, 2, QStringLiteral("шапка"));
        const EaterBlockResult r = WriteEaterBlock299(sheet, snapshotWithTypes(c.types), StatutoryFonts{});
        SCOPED_TRACE(c.types);
        EXPECT_EQ(r.inserted, c.inserted);
        EXPECT_EQ(r.totalsRow, c.totalsRow);
        EXPECT_EQ(r.nextRow, c.totalsRow + 1);
        EXPECT_EQ(sheet.text(11 + c.inserted, 2), QStringLiteral("шапка"));
        EXPECT_EQ(sheet.formulaLocal(r.totalsRow, 16), c.countFormula);
        // Costs per person are not added across eater types.
        EXPECT_TRUE(sheet.formulaLocal(r.totalsRow, 20).isEmpty());
        EXPECT_TRUE(sheet.formulaLocal(r.totalsRow, 24).isEmpty());
        EXPECT_EQ(sheet.value(r.totalsRow, 16).number, 10.0 * c.types * (c.types + 1) / 2);
        EXPECT_EQ(sheet.text(r.totalsRow, 9), QStringLiteral("Всего"));
        EXPECT_EQ(sheet.text(7, 13), QStringLiteral("01"));
        EXPECT_EQ(sheet.mergedAreaAt(7, 24), (CellRange{7, 24, 7, 27}));
        EXPECT_EQ(sheet.selection(), (CellRange{5, 9, r.totalsRow, 27}));
    }
}

TEST(Form299Blocks, ColumnArithmeticOfDishChildAndStaffColumns)
{
    StatutorySnapshot s;
    s.childTypes = {{1, QStringLiteral("1-3"), {}, 0, false, 0, 0}, {2, QStringLiteral("3-7"), {}, 0, false, 0, 0}};
    s.dishColumns = {{5, QStringLiteral("Завтрак"), 10, QStringLiteral("Каша"), 1, QStringLiteral("1-3"), 150, 10, {}},
                     {5, QStringLiteral("Завтрак"), 10, QStringLiteral("Каша"), 2, QStringLiteral("3-7"), 180, 12, {}},
                     {5, QStringLiteral("Завтрак"), 11, QStringLiteral("Чай"), 1, QStringLiteral("1-3"), 200, std::nullopt, {}}};
    Workbook book;
    Worksheet& sheet = *book.activeSheet();
    sheet.setNumber(20, 8, 7);   // the template's last number before the dish columns
    const StatutoryFonts fonts;
    const int F = WriteDishColumns299(sheet, s, fonts, 0);
    EXPECT_EQ(F, 12);
    EXPECT_EQ(sheet.mergedAreaAt(12, 9), (CellRange{12, 9, 12, 11}));
    EXPECT_EQ(sheet.mergedAreaAt(13, 9), (CellRange{13, 9, 16, 10}));
    EXPECT_EQ(sheet.text(13, 11), QStringLiteral("Чай"));
    EXPECT_EQ(sheet.value(22, 10).number, 2160);
    EXPECT_TRUE(sheet.value(22, 11).isEmpty());
    EXPECT_EQ(sheet.value(23, 10).number, 10);
    EXPECT_EQ(sheet.value(25, 10).number, 2);
    const ChildColumnsResult c = WriteChildColumns299(sheet, s, fonts, 0, F);
    EXPECT_EQ(c.expenseColumn, 14);
    EXPECT_EQ(c.firstCorrectionColumn, 15);
    EXPECT_EQ(c.correctionTotalColumn, 17);
    EXPECT_EQ(c.nextColumn, 21);
    EXPECT_EQ(sheet.mergedAreaAt(12, 12), (CellRange{12, 12, 16, 13}));
    // A correction column per children's eater type, each headed by its type, and their total.
    EXPECT_EQ(sheet.mergedAreaAt(12, 15), (CellRange{12, 15, 16, 17}));
    EXPECT_EQ(sheet.text(12, 15), QStringLiteral("Снятие (-) добавление (+)"));
    EXPECT_EQ(sheet.text(17, 15), QStringLiteral("1-3"));
    EXPECT_EQ(sheet.text(17, 16), QStringLiteral("3-7"));
    EXPECT_EQ(sheet.mergedAreaAt(17, 16), (CellRange{17, 16, 19, 16}));
    EXPECT_EQ(sheet.text(17, 17), QStringLiteral("Всего"));
    // Nothing issued yet: the column holds what is to be issued, and says so.
    EXPECT_EQ(sheet.text(12, 18), QStringLiteral("Подлежит выдаче продуктов питания на детей с учетом снятия и добавления (не выдано)"));
    EXPECT_EQ(sheet.text(12, 19), QStringLiteral("Цена"));
    EXPECT_EQ(sheet.value(20, 20).number, 7 + 3 + 2 * 2 + 5);   // x + 2K + 5
    const int L = WriteStaffColumns299(sheet, fonts, 0, F, c.nextColumn);
    EXPECT_EQ(L, 26);
    EXPECT_EQ(sheet.text(12, 21), QStringLiteral("Меню сотрудников"));
    EXPECT_EQ(sheet.value(20, 26).number, 7 + 3 + 9 + 6);
    EXPECT_EQ(sheet.mergedAreaAt(17, 21), (CellRange{17, 21, 19, 22}));
}

// A page of the forms breaks between two products, or before the signature block, never inside one:
// landscape A4 with margins of 0.2 and 0.4 inch leaves 548 pt of rows, the head of 40 pt repeated.
TEST(Form299Blocks, PageBreaksKeepEachProductsLinesAndTheSignaturesTogether)
{
    struct Case {
        int products;
        double signatureLine;
        QList<int> breaks;
    };
    for (const Case& c : {Case{40, 10.5, {50}}, Case{40, 20, {50, 82}}, Case{10, 20, {}}}) {
        Workbook book;
        Worksheet& sheet = *book.activeSheet();
        SheetPageSetup page;
        page.landscape = true;
        page.top = 0.2;
        page.bottom = 0.4;
        sheet.setPageSetup(page);
        sheet.setText(1, 1, QStringLiteral("шапка"));
        sheet.setRowHeight(1, 2, 20);
        book.setPrintTitleRows(0, 1, 2);
        for (int i = 0; i < c.products; ++i) {
            const int r = 3 + 2 * i;
            sheet.setText(r, 2, QStringLiteral("продукт"));
            sheet.setRowHeight(r, r + 1, 10.5);
            sheet.keepTogether(r, r + 1);
        }
        const int signatures = 3 + 2 * c.products;
        sheet.setRowHeight(signatures, signatures + 9, c.signatureLine);
        sheet.setText(signatures, 2, QStringLiteral("Бухгалтер"));
        sheet.keepTogether(signatures, signatures + 9);
        book.fitToPaper();
        book.layOutPagesDown();
        EXPECT_EQ(sheet.pageBreaks(), c.breaks) << c.products << ' ' << c.signatureLine;
    }
}

TEST(Form299Blocks, PriceSourceFromStoreAccountingAndPriceMode)
{
    struct Case {
        bool store;
        long long filtr;
        PriceSource source;
        bool notice;
    };
    for (const Case& c : {Case{true, 0, PriceSource::BatchPrices, false}, Case{true, 1, PriceSource::PlannedPrices, false},
                          Case{true, 2, PriceSource::PlannedPrices, true}, Case{false, 0, PriceSource::PlannedPrices, false},
                          Case{false, 1, PriceSource::PlannedPrices, true}, Case{false, 2, PriceSource::None, false}}) {
        const PriceDecision d = DecidePriceSource(c.store, c.filtr);
        EXPECT_EQ(d.source, c.source) << c.store << " " << c.filtr;
        EXPECT_EQ(d.cardCostNotice, c.notice) << c.store << " " << c.filtr;
    }
}

TEST(Form299Prices, LatestCountedBatchUpToTheMenuDateInTheProductUnit)
{
    StatutoryFixture f;
    f.batch(f.groats, f.kg, 40, f.day.addDays(-5), f.store1);
    f.batch(f.groats, f.gram, 0.06, f.day.addDays(-1), f.store1);   // 60 a kilogram
    f.batch(f.groats, f.kg, 55, f.day.addDays(-1), f.store1);
    f.batch(f.groats, f.kg, 99, f.day.addDays(1), f.store1);        // after the menu date
    f.batch(f.groats, f.kg, 45, f.day.addDays(-1), f.store2, false); // not approved
    f.batch(f.sugar, f.kg, 70, f.day.addDays(-2), f.store2);
    f.batch(f.sugar, f.kg, 80, f.day.addDays(-3), f.store1);
    db::Database& d = f.database();
    struct Case {
        long long store;
        double groats, sugar;
    };
    for (const Case& c : {Case{0, 60, 70}, Case{f.store1, 60, 80}, Case{f.store2, 0, 70}}) {
        ReplacePriceQueries(d, f.req, f.day, c.store);
        const QHash<long long, double> prices = ReadBatchPrices(d, f.req, f.day, c.store);
        EXPECT_NEAR(prices.value(f.groats, 0), c.groats, 1e-6) << c.store;
        EXPECT_NEAR(prices.value(f.sugar, 0), c.sugar, 1e-6) << c.store;
        EXPECT_FALSE(prices.contains(f.milk));
        // The same prices as the stored query the run leaves in the file gives.
        QHash<long long, double> stored;
        auto rs = d.openRecordset(QStringLiteral("select st, pid from dateCostmtN"), db::RecordsetType::Snapshot);
        for (; !rs->eof(); rs->moveNext())
            if (!rs->value(0).isNull())
                stored.insert(rs->value(1).toLongLong(), rs->value(0).toDouble());
        EXPECT_EQ(prices, stored) << c.store;
    }
    EXPECT_TRUE(d.hasQueryDef(QStringLiteral("ccmtN")));
    EXPECT_TRUE(d.hasQueryDef(QStringLiteral("dateMaxmtN")));
}

class Form299Print : public ::testing::Test {
protected:
    void SetUp() override
    {
        Workbook blank;
        templatePath = dir.path() + QStringLiteral("/") + kTemplate299;
        ASSERT_TRUE(blank.save(templatePath));
    }
    std::unique_ptr<Workbook> printAndReadBack(int typeMenuStatus, bool gross = true)
    {
        StatutoryRunOptions o;
        o.templatePath = templatePath;
        o.signatureBlock = [&](Workbook& book, int row) {
            signatureRow = row;
            book.activeSheet()->setText(row, 2, QStringLiteral("Бухгалтер"));
        };
        StatutoryRequest request = f.request(typeMenuStatus);
        request.gross = gross;
        StatutoryRunResult r = BuildForm299(f.database(), request, o);
        if (!r.book)
            return nullptr;
        const QString out = dir.path() + QStringLiteral("/out.xlsx");
        EXPECT_TRUE(r.book->save(out));
        return Workbook::open(out);
    }
    StatutoryFixture f;
    TempDir dir;
    QString templatePath;
    int signatureRow = 0;
};

// The form is an issue document: its quantities are the gross ones the store issues.
TEST_F(Form299Print, ByMealsPerPortionGross)
{
    f.batch(f.groats, f.kg, 40, f.day.addDays(-5), f.store1);
    SaveSetting(QStringLiteral("User"), QStringLiteral("ChOdin"), QStringLiteral("1"));
    auto book = printAndReadBack(2);
    ASSERT_TRUE(book);
    Worksheet& w = *book->activeSheet();
    // Header.
    // The head approves with a signature line, the name and the date to write in.
    // The table is wider than a page, and its first page ends before the head's last template column:
    // the head closes up within the first page, its rows keeping their texts in their order.
    ASSERT_FALSE(w.columnBreaks().isEmpty());
    EXPECT_LE(w.lastShownColumn(1, 11), w.columnBreaks().front());
    EXPECT_EQ(rowText(w, 1), QStringLiteral("Детский сад №5"));
    EXPECT_EQ(rowText(w, 2), QStringLiteral("_______ Иванова М.П. «__» ______ 20__ г.|Пищеблок"));
    EXPECT_EQ(rowText(w, 4), QStringLiteral("7701|Петров О.|15.03.2026|0123"));
    // Eater types: three (staff listed too), totals row 10: the count of all eaters, and no "Всего" of the
    // costs per person, which are per eater type.
    EXPECT_EQ(w.text(9, 9), QStringLiteral("Сотр"));
    EXPECT_TRUE(rowText(w, 8).contains(QStringLiteral("|12|"))) << rowText(w, 8).toStdString();
    EXPECT_EQ(rowText(w, 10), QStringLiteral("Всего|25"));
    // A page further right repeats the product columns with the table head, and nothing above the head:
    // the header and the eater types stand right of those columns.
    EXPECT_EQ(book->printTitleColumns(0), (std::pair{1, 8}));
    EXPECT_EQ(book->printTitleRows(0), (std::pair{12, 23}));
    for (int r = 1; r < 12; ++r)
        for (int c = 1; c <= 8; ++c)
            EXPECT_TRUE(w.value(r, c).isEmpty()) << r << ' ' << c;
    // Dish columns by meals in saved-line order: porridge 1-3, porridge 3-7, tea 1-3, tea 3-7, soup 1-3.
    EXPECT_EQ(w.text(13, 9), QStringLiteral("Завтрак"));
    EXPECT_EQ(w.mergedAreaAt(13, 9), (CellRange{13, 9, 13, 12}));
    EXPECT_EQ(w.text(13, 13), QStringLiteral("Обед"));
    EXPECT_EQ(w.text(14, 11), QStringLiteral("Чай"));
    EXPECT_EQ(w.value(23, 13).number, 150 * 9);
    // Work rows gone, the codes' key over the head: products start at row 24; columns F=14, X=16, the
    // corrections 17 and 18 with their total 19, the actual issue 20, P=21, Q=22, L=28.
    EXPECT_EQ(w.text(24, 4), QStringLiteral("Крупа"));
    EXPECT_EQ(w.text(26, 4), QStringLiteral("Молоко"));
    EXPECT_EQ(w.text(28, 4), QStringLiteral("Сахар"));
    for (int r = 20; r <= 30; ++r)
        EXPECT_TRUE(w.value(r, 1).isEmpty()) << r;
    EXPECT_EQ(w.value(24, 9).number, 30);        // gross per eater
    EXPECT_EQ(w.value(25, 9).number, 0.3);       // gross for all eaters
    EXPECT_EQ(w.formulaLocal(24, 14), QStringLiteral("=R24C9+R24C11+R24C13"));
    EXPECT_EQ(w.formulaLocal(25, 15), QStringLiteral("=R25C10+R25C12"));
    EXPECT_EQ(w.formulaLocal(25, 16), QStringLiteral("=R25C14+R25C15"));
    // One eater's grams of one type added to another's mean nothing: the store's expense is for all
    // eaters only, each type's grams for one eater in its own column.
    EXPECT_TRUE(w.value(24, 16).isEmpty()) << w.formulaLocal(24, 16).toStdString();
    EXPECT_NEAR(w.value(25, 16).number, 0.3 + 0.09 + 0.48, 1e-9);
    EXPECT_EQ(w.formulaLocal(25, 19), QStringLiteral("=R25C17+R25C18"));
    EXPECT_EQ(w.formulaLocal(25, 20), QStringLiteral("=R25C16+R25C19"));
    EXPECT_EQ(w.value(24, 21).number, 40);
    // Not issued, the sum is the children's part of the product's line of the day's planned cost: their
    // quantity at its price (40 × 0,915 = 36,60 of which the staff's 0,045 take 1,80).
    EXPECT_NEAR(w.value(25, 22).number, 34.8, 1e-9);
    // A product's sum stands only on its line for all eaters: one eater's line has none.
    EXPECT_TRUE(w.value(24, 22).isEmpty());
    // Prices and sums are money; the total sum of the products for all their eaters stands under them.
    EXPECT_EQ(w.format(25, 22).numberFormat, QStringLiteral("#,##0.00"));
    EXPECT_EQ(w.format(24, 21).numberFormat, QStringLiteral("#,##0.00"));
    EXPECT_EQ(w.value(26, 21).number, 0);        // no batch: price 0
    EXPECT_EQ(w.text(30, 4), QStringLiteral("Итого (не выдано)"));
    EXPECT_EQ(w.formulaLocal(30, 22), QStringLiteral("=R25C22+R27C22+R29C22"));
    EXPECT_EQ(w.format(30, 22).numberFormat, QStringLiteral("#,##0.00"));
    // Under it, beside the products' names: what the day not issued is costed at.
    EXPECT_TRUE(w.text(31, 3).startsWith(QStringLiteral("Расход не проведен, продукты не выданы: стоимость плановая — по последней поставке")))
        << w.text(31, 3).toStdString();
    // The title is one line with the number and the date, and says the weights.
    EXPECT_EQ(w.text(3, 10), QStringLiteral("МЕНЮ-ТРЕБОВАНИЕ НА ВЫДАЧУ ПРОДУКТОВ ПИТАНИЯ (брутто) № 7 от 15.03.2026"));
    // Every sheet names the form by its code beside the title, at its foot.
    ASSERT_TRUE(w.pageSetup());
    EXPECT_TRUE(w.pageSetup()->footerText.contains(QStringLiteral("Форма № 299. МЕНЮ-ТРЕБОВАНИЕ НА ВЫДАЧУ ПРОДУКТОВ ПИТАНИЯ (брутто)")))
        << w.pageSetup()->footerText.toStdString();
    // Every priced line multiplies.
    EXPECT_EQ(CostingFaults(*book).join(QStringLiteral("; ")).toStdString(), "");
    // Under the total the form's sum stands again, and the signatures under it, on the last page across,
    // which holds the form's total.
    const int lastPage = w.columnBreaks().isEmpty() ? 1 : w.columnBreaks().last() + 1;
    const auto columnOf = [&](int row, const QString& t) {
        for (int c = 1; c <= w.lastUsedCell().second; ++c)
            if (w.text(row, c) == t)
                return c;
        return 0;
    };
    const int again = columnOf(31, QStringLiteral("Итого по меню-требованию на сумму, руб. (не выдано)"));
    EXPECT_GE(again, lastPage);
    EXPECT_EQ(signatureRow, 31);   // written before the key's row went in above the head
    EXPECT_GE(columnOf(32, QStringLiteral("Бухгалтер")), lastPage);
    bool totalAgain = false;
    for (int c = again + 1; c <= w.lastUsedCell().second; ++c)
        totalAgain = totalAgain || w.formulaLocal(31, c) == QStringLiteral("=R30C22");
    EXPECT_TRUE(totalAgain);
}

// A net form of a day not issued prices the net quantities it prints: each product's sum is the net
// quantity for all the children beside it at the planned price, to the kopeck, the heading says so, and
// the note says what is to leave the store (gross) and at what planned cost.
TEST_F(Form299Print, ANetFormOfADayNotIssuedPricesTheNet)
{
    f.batch(f.groats, f.kg, 40, f.day.addDays(-5), f.store1);
    f.batch(f.milk, f.gram, 0.06, f.day.addDays(-5), f.store1);
    SaveSetting(QStringLiteral("User"), QStringLiteral("ChOdin"), QStringLiteral("1"));
    auto book = printAndReadBack(2, false);
    ASSERT_TRUE(book);
    const Worksheet& w = *book->activeSheet();
    EXPECT_EQ(w.text(24, 4), QStringLiteral("Крупа"));
    int priced = 0;
    for (int r = 25; r <= 29; r += 2) {
        SCOPED_TRACE(r);
        EXPECT_TRUE(w.value(r - 1, 16).isEmpty());
        const double quantity = w.value(r, 20).number, price = w.value(r - 1, 21).number;
        ASSERT_EQ(w.value(r, 22).kind, CellValue::Number);
        EXPECT_EQ(std::llround(w.value(r, 22).number * 100), std::llround(quantity * price * 100));
        priced += price > 0 ? 1 : 0;
    }
    EXPECT_EQ(priced, 2);
    // Net: less than the gross need, which the gross form prints.
    EXPECT_LT(w.value(25, 20).number, 0.3 + 0.09 + 0.48);
    bool heading = false, note = false;
    for (int r = 1; r <= w.lastUsedCell().first; ++r)
        for (int c = 1; c <= w.lastUsedCell().second; ++c) {
            heading = heading || w.text(r, c) == QStringLiteral("Сумма") + kPlannedNetSumMark;
            note = note || w.text(r, c).contains(QStringLiteral("Суммы — количества нетто по плановой цене; к выдаче со склада — брутто (форма брутто) на сумму "));
        }
    EXPECT_TRUE(heading);
    EXPECT_TRUE(note);
    EXPECT_EQ(CostingFaults(*book).join(QStringLiteral("; ")).toStdString(), "");
}

// The eater block of the form printed on its shipped template has no column without a head: each column
// of its rows, from the eater type's name to the actual cost, stands under a head of the form's own
// texts, and each area of an eater type's row lies under one head.
TEST_F(Form299Print, TheEaterBlockHasNoColumnWithoutAHead)
{
    templatePath = PrintTemplatePath(kTemplate299);
    ASSERT_TRUE(QFileInfo::exists(templatePath));
    f.batch(f.groats, f.kg, 40, f.day.addDays(-5), f.store1);
    auto book = printAndReadBack(2);
    ASSERT_TRUE(book);
    Worksheet& w = *book->activeSheet();
    ASSERT_EQ(w.text(7, 9), QStringLiteral("1-3"));
    const auto areaAt = [&w](int r, int c) {
        const std::optional<CellRange> area = w.mergedAreaAt(r, c);
        return area ? *area : CellRange::cell(r, c);
    };
    const int last = areaAt(7, w.lastShownColumn(7, 7)).col2;
    ASSERT_GE(last, 13);
    QStringList heads;
    for (int c = 9; c <= last; ++c) {
        SCOPED_TRACE(c);
        const CellRange head = areaAt(5, c);
        EXPECT_FALSE(w.text(head.row1, head.col1).trimmed().isEmpty());
        EXPECT_EQ(head.row2, 6);
        if (heads.isEmpty() || heads.back() != w.text(head.row1, head.col1))
            heads << w.text(head.row1, head.col1);
        for (int r = 7; r <= 10; ++r) {
            const CellRange cell = areaAt(r, c);
            EXPECT_GE(cell.col1, head.col1) << r;
            EXPECT_LE(cell.col2, head.col2) << r;
        }
    }
    EXPECT_EQ(heads, (QStringList{QStringLiteral("Категория довольствующихся"), QStringLiteral("Код"), QStringLiteral("Количество довольствующихся"),
                                  QStringLiteral("Плановая стоимость на 1 чел., руб."),
                                  QStringLiteral("Стоимость по меню на 1 чел., руб. (не выдано)")}));
}

// A long organisation name on the shipped template wraps in its own cell, and its caption «Учреждение» and
// the head's other texts on its line stand at the top beside its first line, not beside its last («Учреждение
// 15»); the same on form 0504202.
TEST_F(Form299Print, ALongOrganisationNameKeepsItsOwnCellBesideItsCaption)
{
    const QString name = QStringLiteral("Муниципальное бюджетное дошкольное образовательное учреждение «Детский сад общеразвивающего вида "
                                        "с приоритетным осуществлением художественно-эстетического развития воспитанников» № 15");
    f.exec(QStringLiteral("update INF set Naim='%1'").arg(name));
    for (const bool okud : {false, true}) {
        SCOPED_TRACE(okud ? "0504202" : "299");
        StatutoryRunOptions o;
        o.templatePath = PrintTemplatePath(okud ? kTemplateOkud : kTemplate299);
        o.askParameters = [] { return true; };
        ASSERT_TRUE(QFileInfo::exists(o.templatePath));
        StatutoryRunResult r = okud ? BuildFormOkud(f.database(), f.request(2), o) : BuildForm299(f.database(), f.request(2), o);
        ASSERT_TRUE(r.book);
        const Worksheet& w = *r.book->activeSheet();
        int row = 0, col = 0, caption = 0;
        for (int rr = 1; rr <= 10 && row == 0; ++rr)
            for (int c = 1; c <= w.lastUsedCell().second; ++c)
                if (w.text(rr, c) == name) {
                    row = rr;
                    col = c;
                }
        ASSERT_GT(row, 0);
        for (int c = 1; c < col; ++c)
            if (w.text(row, c) == QStringLiteral("Учреждение"))
                caption = c;
        ASSERT_GT(caption, 0);
        EXPECT_TRUE(w.format(row, col).wrap);
        EXPECT_EQ(w.format(row, col).vertical, VAlign::Top);
        EXPECT_EQ(w.format(row, caption).vertical, VAlign::Top);
        EXPECT_GT(w.rowHeight(row), 15);
    }
}

// A product counted in pieces gives one eater's quantity in pieces, as its row counts it, beside the pieces of
// all its eaters: an egg of 40 g a piece, 24 g a portion, is 0,6 шт a child; the weighed products keep grams.
TEST_F(Form299Print, APieceProductsPortionIsInPiecesAsItsRowIsCounted)
{
    const long long piece = f.add(QStringLiteral("ed_izmer"), {{"ename", QStringLiteral("шт")}, {"koef", 40}});
    const long long egg = f.add(QStringLiteral("products"), {{"pname", QStringLiteral("Яйцо")}, {"id_ed_izmer", piece}, {"rule_okr", 1}});
    f.line(f.porridge, f.small, f.breakfast, egg, 24, 24, 6, 6);
    SaveSetting(QStringLiteral("User"), QStringLiteral("ChOdin"), QStringLiteral("1"));
    auto book = printAndReadBack(2);
    ASSERT_TRUE(book);
    Worksheet& w = *book->activeSheet();
    int row = 0;
    for (int r = 20; r <= 40 && row == 0; ++r)
        if (w.text(r, 4) == QStringLiteral("Яйцо"))
            row = r;
    ASSERT_GT(row, 0);
    EXPECT_EQ(w.text(row, 8), QStringLiteral("шт"));
    // The porridge's column of 1-3 years: the one the egg stands in.
    int column = 0;
    for (int c = 9; c <= 20 && column == 0; ++c)
        if (!w.value(row, c).isEmpty())
            column = c;
    ASSERT_GT(column, 0);
    EXPECT_NEAR(w.value(row, column).number, 0.6, 1e-9);       // one child, in pieces
    EXPECT_NEAR(w.value(row + 1, column).number, 6, 1e-9);     // all ten of them
    EXPECT_EQ(w.value(24, column).number, 30);                 // the groats, weighed: grams a child
}

TEST_F(Form299Print, ByCategoriesTotalsOnlyGross)
{
    f.exec(QStringLiteral("update day_menu set filtr=1"));
    SaveSetting(QStringLiteral("User"), QStringLiteral("ChOdin"), QStringLiteral("0"));
    auto book = printAndReadBack(1);
    ASSERT_TRUE(book);
    Worksheet& w = *book->activeSheet();
    // Categories: porridges (porridge 1-3, 3-7; tea 1-3, 3-7), soups (soup 1-3): F = 14.
    EXPECT_EQ(w.text(13, 9), QStringLiteral("Каши"));
    EXPECT_EQ(w.text(13, 13), QStringLiteral("Супы"));
    EXPECT_EQ(w.mergedAreaAt(24, 9), (CellRange{24, 9, 25, 9}));
    EXPECT_EQ(w.value(24, 9).number, 0.3);       // gross for all eaters
    EXPECT_EQ(w.mergedAreaAt(24, 16), (CellRange{24, 16, 25, 16}));
    EXPECT_EQ(w.formulaLocal(24, 16), QStringLiteral("=R24C14+R24C15"));
    EXPECT_EQ(w.mergedAreaAt(24, 22), (CellRange{24, 22, 25, 22}));
    EXPECT_NEAR(w.value(24, 22).number, 50.5 * w.value(24, 16).number, 0.011);   // the children's part of the planned line
    EXPECT_EQ(w.value(24, 21).number, 50.5);     // planned price
    EXPECT_TRUE(w.value(28, 21).isEmpty());      // sugar has no planned price
    EXPECT_EQ(w.mergedAreaAt(24, 17), (CellRange{24, 17, 25, 17}));   // a type's correction, one for both lines
    EXPECT_EQ(w.mergedAreaAt(24, 25), (CellRange{24, 25, 25, 25}));
    EXPECT_EQ(w.formulaLocal(30, 22), QStringLiteral("=R24C22+R26C22+R28C22"));
}

TEST_F(Form299Print, RefusalsShowTheirMessage)
{
    {
        ScriptedMessages msgs;
        msgs.expect(QStringLiteral("Шаблон Меню-требования не найден! Он должен находиться в файле \"missing.xlsx\" в папке "
                                   "\"Шаблоны\". Печать невозможна."));
        StatutoryRunOptions o;
        o.templatePath = dir.path() + QStringLiteral("/missing.xlsx");
        EXPECT_FALSE(BuildForm299(f.database(), f.request(2), o).book);
    }
    f.exec(QStringLiteral("update quantity_eating set quantity=0"));
    ScriptedMessages msgs;
    msgs.expect(QStringLiteral("Печать невозможна! Нет активных типов довольствующихся!"));
    StatutoryRunOptions o;
    o.templatePath = templatePath;
    EXPECT_FALSE(BuildForm299(f.database(), f.request(2), o).book);
}

TEST_F(Form299Print, TechCardPricingIsAnnouncedAndPlannedPricesUsed)
{
    f.exec(QStringLiteral("update day_menu set filtr=2"));
    ScriptedMessages msgs;
    msgs.expect(QStringLiteral("Расчет цен будет выполнен по плановым ценам продуктов."));
    auto book = printAndReadBack(2);
    ASSERT_TRUE(book);
    EXPECT_EQ(book->activeSheet()->value(24, 21).number, 50.5);
}

TEST(StatutoryPrintEntry, MenuRequirementPrintFollowsTheChosenForm)
{
    StatutoryFixture f;
    TempDir program;
    QDir(program.path()).mkpath(QStringLiteral("Шаблоны"));
    Folders::setProgramFolderOverride(program.path());
    Workbook blank;
    ASSERT_TRUE(blank.save(program.path() + QStringLiteral("/Шаблоны/") + kTemplate299));
    ASSERT_TRUE(blank.save(program.path() + QStringLiteral("/Шаблоны/") + kTemplateOkud));
    std::vector<long> before;
    menuReqPrintEntries().bPrint = [&](const MenuReqPrintContext&, long paramm, bool, bool) { before.push_back(paramm); };
    RegisterStatutoryForms();
    MenuReqPrintContext context;
    context.dayMenuId = f.menu;
    context.savedId = f.req;
    f.exec(QStringLiteral("update INF set schab=1"));
    // The net print command prints the dishes' net quantities and says so in the title and the file's
    // name; the gross one the gross quantities the store issues (the porridge's groats for the older
    // children: 0,48 kg gross, 0,456 kg net).
    menuReqPrintEntries().bPrint(context, 0, true, false);
    menuReqPrintEntries().bPrint(context, 0, true, true);
    menuReqPrintEntries().bPrint(context, 1, true, false);
    const auto holds = [](const Worksheet& sheet, double figure) {
        for (int r = 1; r <= sheet.lastUsedCell().first; ++r)
            for (int c = 1; c <= sheet.lastUsedCell().second; ++c)
                if (sheet.value(r, c).kind == CellValue::Number && std::abs(sheet.value(r, c).number - figure) < 1e-9)
                    return true;
        return false;
    };
    for (const bool gross : {true, false}) {
        SCOPED_TRACE(gross);
        const QString weights = gross ? QStringLiteral("брутто") : QStringLiteral("нетто");
        const QString saved = DocumentsFolder() + QStringLiteral("/Меню-требование (форма № 299, %1) на 15.03.2026.xlsx").arg(weights);
        ASSERT_TRUE(QFileInfo::exists(saved));
        auto book = Workbook::open(saved);
        ASSERT_TRUE(book);
        const Worksheet& sheet = *book->activeSheet();
        EXPECT_EQ(sheet.text(24, 4), QStringLiteral("Крупа"));
        EXPECT_EQ(holds(sheet, 0.48), gross);
        EXPECT_EQ(holds(sheet, 0.456), !gross);
        bool titled = false;
        for (int r = 1; r <= 10; ++r)
            for (int c = 1; c <= sheet.lastUsedCell().second; ++c)
                titled = titled || (sheet.text(r, c).startsWith(QStringLiteral("МЕНЮ-ТРЕБОВАНИЕ")) && sheet.text(r, c).contains(weights));
        EXPECT_TRUE(titled);
    }
    // Form OKUD 0504202 asks its print parameters first: Cancel prints nothing, OK prints the form.
    f.exec(QStringLiteral("update INF set schab=2"));
    const QString okud = DocumentsFolder() + QStringLiteral("/Меню-требование (ОКУД 0504202, нетто) на 15.03.2026.xlsx");
    whenModal<menureqprint::MenuReqPrintParametersDialog>([](menureqprint::MenuReqPrintParametersDialog* d) { d->cancel(); });
    menuReqPrintEntries().bPrint(context, 0, true, false);
    EXPECT_FALSE(QFileInfo::exists(okud));
    whenModal<menureqprint::MenuReqPrintParametersDialog>([](menureqprint::MenuReqPrintParametersDialog* d) { d->saveSettings(); });
    menuReqPrintEntries().bPrint(context, 0, true, false);
    EXPECT_TRUE(QFileInfo::exists(okud));
    f.exec(QStringLiteral("update INF set schab=0"));
    menuReqPrintEntries().bPrint(context, 0, true, false);
    EXPECT_EQ(before, (std::vector<long>{1, 0}));
    menuReqPrintEntries().bPrint = nullptr;
    Folders::setProgramFolderOverride(QString());
}

TEST(StatutorySnapshotTest, ACategoryColumnTakesItsOwnLinesMealAndRepeatedLinesAddUp)
{
    StatutoryFixture f;
    const long long lunchPorridge = f.add(QStringLiteral("day_menu_point"),
                                          {{"id_day_menu", f.menu}, {"id_card_recipe", f.porridge}, {"id_eating", f.lunch}});
    f.add(QStringLiteral("quantity_eating"), {{"id_day_menu_point", lunchPorridge}, {"id_type_eating", f.small}, {"quantity", 9}});
    f.line(f.porridge, f.small, f.lunch, f.groats, 50, 50, 0.45, 0.45);
    f.line(f.porridge, f.small, f.breakfast, f.groats, 1, 1, 0.01, 0.01);   // a repeated line of the breakfast
    StatutorySnapshot s = LoadStatutoryHeader(f.database(), f.request(1));
    LoadForm299Body(f.database(), s);
    std::vector<double> porridgeSmall;
    for (const StatDishColumn& c : s.dishColumns)
        if (c.cardId == f.porridge && c.typeId == f.small)
            porridgeSmall.push_back(c.quantities.value(f.groats).kolN);
    EXPECT_EQ(porridgeSmall, (std::vector<double>{29, 50}));
}
