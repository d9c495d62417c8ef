// The list prints on small real databases: a reference book and a journal through the list body, the
// product book, the dish volumes and the seasonal losses each both ways; the saved files are read back.
#include "PrintDatabase.h"

#include "data/common/WindowCodes.h"
#include "platform/sheet/Workbook.h"
#include "logic/forms/PrintOutput.h"
#include "printing/lists/ListPrintBody.h"
#include "printing/lists/ProductBookPrint.h"
#include "printing/lists/VolumeAndLossPrints.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace {

// Builds one list row as the prints receive it. The tests pass the first cell empty, and column 1
// of the printed sheet still holds a number, so the numbering comes from the print and not from
// the row.
ListPrintRow row(bool selected, QStringList cells)
{
    return {selected, cells};
}

// Saves and opens the workbook again, so that what is checked is what the file holds.
std::unique_ptr<Workbook> reread(Workbook& book, const TempDir& dir, const QString& name)
{
    const QString path = dir.file(name + QStringLiteral(".xlsx"));
    EXPECT_TRUE(book.save(path));
    auto again = Workbook::open(path);
    EXPECT_TRUE(again);
    return again;
}

// True when exactly this area is merged: a larger or smaller merge over the same cells does not
// count. The range reads first row, first column, last row, last column, so {6, 1, 7, 1} is column
// 1 over rows 6 and 7.
bool merged(const Worksheet& s, CellRange r)
{
    return s.mergedAreas().contains(r);
}

// Opens a print template by its file name. If that fails the test is already marked as failed, and
// an empty workbook is returned so that callers can still dereference the result and run to their
// end.
std::unique_ptr<Workbook> fromTemplate(const QString& name)
{
    auto book = Workbook::open(PrintTemplatePath(name));
    EXPECT_TRUE(book) << name.toStdString();
    // The move is required: the conditional operator would otherwise try to copy the unique_ptr,
    // which does not compile.
    return book ? std::move(book) : std::make_unique<Workbook>();
}

}  // namespace

// Only the middle of three suppliers is selected, yet three rows are expected. The cells also
// cover the conversions on the way to the sheet: text that looks like a number, a decimal comma
// and a line break within a cell.
TEST(ListPrintBody, ReferenceBookPrintsEveryRowWhenOneIsSelected)
{
    PrintDatabase data;
    TempDir dir;
    ListPrintSnapshot list;
    list.code = KindSuppliers;
    list.captionUpperBound = 7;
    // The texts that vary arrive as const char* and go through fromUtf8, since QStringLiteral
    // accepts only literals. The note contains a line break, which the print is expected to turn
    // into a single space.
    const auto supplier = [](bool selected, const char* name, const char* phone) {
        return row(selected, {QString(), QString::fromUtf8(name), QStringLiteral("Петров"), QString::fromUtf8(phone),
                              QStringLiteral("ул. Мира, 1"), QString(), QStringLiteral("Доставка\r\nпо средам"), QStringLiteral("7")});
    };
    list.master = {supplier(false, "ООО Ромашка", "0012345"), supplier(true, "ИП Сидоров", "5,5"), supplier(false, "Хлебозавод", "")};
    auto book = fromTemplate(QStringLiteral("Справочник Поставщики (шаблон).xlsx"));
    NameListSheet(*book, list.code);
    const ListPrintLayout layout = *ListPrintLayoutOf(list.code);
    ListBodyOptions options;
    // One character per column after the number column, so the 0 in fourth place matches cell 4,
    // the address. Seven columns less one leave six, which is why the title is expected to be
    // merged over columns 1 to 6.
    options.columnChoice = QStringLiteral("111011");  // the address is left out
    // Data starts at row 4, so the three rows fill rows 4 to 6 and the running number 3 stands in
    // row 6.
    EXPECT_EQ(FillListBody(*book->activeSheet(), list, layout, options), 3);
    auto saved = reread(*book, dir, QStringLiteral("suppliers"));
    const Worksheet& s = *saved->activeSheet();
    EXPECT_EQ(s.name(), QStringLiteral("Поставщики"));
    EXPECT_EQ(s.text(1, 1), kindWindowTitle(KindSuppliers));
    EXPECT_TRUE(merged(s, {1, 1, 1, 6}));
    EXPECT_EQ(s.value(6, 1).number, 3);
    EXPECT_EQ(s.text(4, 2), QStringLiteral("ООО Ромашка"));
    EXPECT_EQ(s.value(4, 4).kind, CellValue::Text);   // a phone number keeps its leading zero
    EXPECT_EQ(s.text(4, 4), QStringLiteral("0012345"));
    // The decimal comma is understood: "5,5" becomes the number 5.5, while "0012345" in the same
    // column stays text.
    EXPECT_EQ(s.value(5, 4).number, 5.5);
    EXPECT_EQ(s.text(4, 6), QStringLiteral("Доставка по средам"));   // the address column went, the note moved left
    EXPECT_EQ(s.text(3, 5), QStringLiteral("Директор"));
    // The frame is checked at two opposite corners of the body: the left edge at the first row and
    // the bottom edge at the last row and last remaining column.
    EXPECT_EQ(s.format(4, 1).left, QStringLiteral("medium"));
    EXPECT_EQ(s.format(6, 6).bottom, QStringLiteral("medium"));
    EXPECT_TRUE(s.format(1, 1).bold);
}

// Here the selection does limit the print: two of three receipts are selected, so they take rows 4
// and 5 and the total goes to row 6. A second pass with nothing selected covers the empty journal.
TEST(ListPrintBody, JournalTotalsSumTheSelectedRows)
{
    PrintDatabase data;
    TempDir dir;
    ListPrintSnapshot list;
    list.code = KindReceipts;
    list.captionUpperBound = 8;
    list.periodStart = QDate(2026, 3, 1);
    list.periodEnd = QDate(2026, 3, 31);
    const auto receipt = [](bool selected, const char* sum) {
        return row(selected, {QString(), QStringLiteral("Утвержден"), QStringLiteral("01.03.2026 9:00"), QStringLiteral("12"),
                              QString::fromUtf8(sum), QStringLiteral("Ромашка"), QStringLiteral("77"), QString(), QStringLiteral("5")});
    };
    // The first sum has a space between thousands and a decimal comma, and both must be parsed for
    // the total to be right. The selected rows give 1100.50 + 20.25 = 1120.75; the unselected 7.00
    // would make it 1127.75.
    list.master = {receipt(true, "1 100,50"), receipt(false, "7,00"), receipt(true, "20,25")};
    const ListPrintLayout layout = *ListPrintLayoutOf(list.code);
    auto book = fromTemplate(layout.templateBaseName() + QStringLiteral(".xlsx"));
    WriteListSubtitle(*book->activeSheet(), list, layout, true);
    EXPECT_EQ(FillListBody(*book->activeSheet(), list, layout, ListBodyOptions()), 2);
    auto saved = reread(*book, dir, QStringLiteral("receipts"));
    const Worksheet& s = *saved->activeSheet();
    EXPECT_EQ(s.text(1, 1), QStringLiteral("Журнал документов \"Приход\""));   // the template's own title
    // The period start is written with a two-digit year and the end with four digits.
    EXPECT_EQ(s.text(2, 1), QStringLiteral("01.03.26 - 31.03.2026"));
    EXPECT_EQ(s.text(6, 1), QStringLiteral("ИТОГО"));
    // The total's label spans the columns before the sum, here 1 to 4, because the sum is in
    // column 5.
    EXPECT_TRUE(merged(s, {6, 1, 6, 4}));
    // The dollar signs are removed so that the check accepts absolute and relative references
    // alike.
    EXPECT_EQ(s.formulaA1(6, 5).remove(QLatin1Char('$')), QStringLiteral("SUM(E4:E5)"));
    EXPECT_DOUBLE_EQ(s.value(6, 5).number, 1120.75);
    // Money: the sums and their total are numbers shown to the kopeck with grouped thousands.
    EXPECT_EQ(s.value(4, 5).kind, CellValue::Number);
    EXPECT_EQ(s.format(4, 5).numberFormat, QStringLiteral("#,##0.00"));
    EXPECT_EQ(s.format(6, 5).numberFormat, QStringLiteral("#,##0.00"));
    EXPECT_TRUE(s.format(6, 5).bold);

    // A journal without printed rows totals 0 rather than summing its own cell.
    for (ListPrintRow& r : list.master)
        r.selected = false;
    // With no data rows the total itself lands on row 4, the first data row. It must then be a
    // plain number in the money format and hold no formula.
    Workbook empty;
    FillListBody(*empty.activeSheet(), list, layout, ListBodyOptions());
    EXPECT_TRUE(empty.activeSheet()->formulaA1(4, 5).isEmpty());
    EXPECT_EQ(empty.activeSheet()->value(4, 5).kind, CellValue::Number);
    EXPECT_EQ(empty.activeSheet()->format(4, 5).numberFormat, QStringLiteral("#,##0.00"));
}

// Shared data for the product book: four products, one of them without group and unit, and three
// vitamins. GoogleTest constructs the fixture anew for each test, so each one starts with its own
// database and folder.
class ProductBookTest : public ::testing::Test {
protected:
    ProductBookTest()
    {
        const long long milkGroup = data.group(QStringLiteral("Молочные"));
        const long long flourGroup = data.group(QStringLiteral("Бакалея"));
        const long long litre = data.unit(QStringLiteral("л"));
        milk = data.product(QStringLiteral("Молоко"), litre, milkGroup);
        kefir = data.product(QStringLiteral("Кефир"), litre, milkGroup);
        data.product(QStringLiteral("Мука"), litre, flourGroup);
        data.product(QStringLiteral("Соль"), 0, 0);   // without unit and group
        const long long c = data.vitamin(QStringLiteral("C"));
        data.vitamin(QStringLiteral("A"));
        // B1 is added with false and gets no column in the book: the expected sheet ends with C
        // and A.
        data.vitamin(QStringLiteral("B1"), false);
        data.content(milk, c, 0.25);
        // This content row exists but its quantity is null, which must print differently from a
        // product that has no content row at all.
        data.content(kefir, c, QVariant());
        milkGroupId = milkGroup;
    }
    PrintDatabase data;
    TempDir dir;
    long long milk = 0, kefir = 0, milkGroupId = 0;
};

// Four products fill rows 4 to 7, sorted by group and then by name: Соль without a group, Мука,
// Кефир, Молоко. The group name is in column 1, merged where a group has several products.
TEST_F(ProductBookTest, AllGroupsInBlocksWithTheirVitamins)
{
    auto book = fromTemplate(QStringLiteral("Справочник Продукты (шаблон) все.xlsx"));
    EXPECT_EQ(PrintProductBook(*book->activeSheet(), data.database(), true, 0), 4);
    auto saved = reread(*book, dir, QStringLiteral("all"));
    const Worksheet& s = *saved->activeSheet();
    EXPECT_EQ(s.text(1, 1), QStringLiteral("Продукты"));
    // The title covers thirteen fixed columns and the two vitamin columns, fifteen in all. Another
    // vitamin in the fixture would move this bound.
    EXPECT_TRUE(merged(s, {1, 1, 1, 15}));
    EXPECT_EQ(s.text(4, 3), QStringLiteral("Соль"));   // no group: printed first, with empty group and unit
    EXPECT_EQ(s.text(4, 4), QString());
    EXPECT_EQ(s.text(5, 1), QStringLiteral("Бакалея"));
    EXPECT_EQ(s.text(6, 1), QStringLiteral("Молочные"));
    EXPECT_TRUE(merged(s, {6, 1, 7, 1}));
    // The numbering runs on across groups: Молоко is second in its group but fourth in the book.
    EXPECT_EQ(s.value(7, 2).number, 4);
    EXPECT_EQ(s.text(7, 3), QStringLiteral("Молоко"));
    EXPECT_EQ(s.text(7, 6), QStringLiteral("2,5"));
    EXPECT_EQ(s.value(7, 6).kind, CellValue::Number);   // the composition is stored as figures
    EXPECT_EQ(s.text(7, 10), QStringLiteral("2 сут."));
    EXPECT_EQ(s.text(7, 11), QStringLiteral("сотых (1,55)"));
    EXPECT_EQ(s.text(7, 13), QStringLiteral("Да"));   // the lactose flag; price and vitaminisation removed
    EXPECT_EQ(s.text(3, 14), QStringLiteral("C, мг"));
    EXPECT_EQ(s.text(3, 15), QStringLiteral("A, мг"));
    EXPECT_DOUBLE_EQ(s.value(7, 14).number, 0.25);
    EXPECT_EQ(s.value(6, 14).kind, CellValue::Empty);   // a content row without a quantity
    EXPECT_EQ(s.value(6, 15).kind, CellValue::Number);  // no content row: 0
    EXPECT_EQ(s.format(7, 15).bottom, QStringLiteral("medium"));
    // Every page repeats the captions and, where the vitamins run on, the number and name.
    EXPECT_EQ(saved->printTitleRows(0), std::make_pair(3, 3));
    EXPECT_EQ(saved->printTitleColumns(0), std::make_pair(2, 3));
}

// Printing one group drops the group column, so number and name move to columns 1 and 2. The price
// stays in column 12 and the vitamins follow in 13 and 14, hence the title merged over fourteen
// columns.
TEST_F(ProductBookTest, OneGroupKeepsThePlannedPrice)
{
    ListPrintSnapshot list;
    list.code = KindProducts;
    // The filter item supplies the group's name for the title, while the rows are chosen by the id
    // passed to PrintProductBook. Both have to refer to the same group.
    list.filterItems = {{QStringLiteral("Молочные"), static_cast<int>(milkGroupId)}};
    list.filterIndex = 0;
    auto book = fromTemplate(QStringLiteral("Справочник Продукты (шаблон) по выбранной группе.xlsx"));
    WriteListSubtitle(*book->activeSheet(), list, *ListPrintLayoutOf(KindProducts), false);
    EXPECT_EQ(PrintProductBook(*book->activeSheet(), data.database(), false, milkGroupId), 2);
    auto saved = reread(*book, dir, QStringLiteral("group"));
    const Worksheet& s = *saved->activeSheet();
    EXPECT_EQ(s.text(1, 1), QStringLiteral("Группа продуктов: Молочные"));
    EXPECT_EQ(s.text(4, 2), QStringLiteral("Кефир"));
    EXPECT_EQ(s.text(5, 12), QStringLiteral("80,00"));   // money
    EXPECT_EQ(s.value(5, 12).kind, CellValue::Number);
    EXPECT_DOUBLE_EQ(s.value(5, 13).number, 0.25);
    EXPECT_EQ(s.text(3, 13), QStringLiteral("C, мг"));
    EXPECT_TRUE(merged(s, {1, 1, 1, 14}));
}

// The first half prints a block for each eater type from the database, while list.master is still
// empty. The second half prints the single type at filterIndex from rows supplied in list.master.
TEST(DishVolumePrint, AllEaterTypesInBlocksAndTheChosenOne)
{
    PrintDatabase data;
    TempDir dir;
    const long long nursery = data.insert(QStringLiteral("type_eating"), {{"ename", QStringLiteral("Ясли")}, {"shname", QStringLiteral("Ясли")}}).toLongLong();
    const long long garden = data.insert(QStringLiteral("type_eating"), {{"ename", QStringLiteral("Сад")}, {"shname", QStringLiteral("Сад")}}).toLongLong();
    const long long breakfast = data.insert(QStringLiteral("eating"), {{"ename", QStringLiteral("Завтрак-тест")}}).toLongLong();
    const long long dinner = data.insert(QStringLiteral("eating"), {{"ename", QStringLiteral("Обед-тест")}}).toLongLong();
    // Status -1 marks an interval and prints as "150 - 200". The next row has status 0, so its
    // minimum 250 is printed alone and its maximum 300 does not appear.
    data.insert(QStringLiteral("SOBBLUD"), {{"id_type_eating", nursery}, {"id_eating", breakfast}, {"status", -1}, {"objemMin", 150}, {"objemMax", 200}});
    data.insert(QStringLiteral("SOBBLUD"), {{"id_type_eating", nursery}, {"id_eating", dinner}, {"status", 0}, {"objemMin", 250}, {"objemMax", 300}});
    ListPrintSnapshot list;
    list.code = KindTotalDishVolumes;
    list.filterItems = {{QStringLiteral("Ясли"), static_cast<int>(nursery)}, {QStringLiteral("Сад"), static_cast<int>(garden)}};
    list.filterIndex = 0;

    auto book = fromTemplate(QStringLiteral("Справочник Суммарный объем блюд по приемам пищи (шаблон).xlsx"));
    PrintDishVolumesAll(*book->activeSheet(), data.database(), list);
    auto saved = reread(*book, dir, QStringLiteral("volumes"));
    const Worksheet& s = *saved->activeSheet();
    EXPECT_EQ(s.text(2, 3), QStringLiteral("Ясли"));
    EXPECT_EQ(s.text(4, 1), QStringLiteral("Завтрак-тест"));
    EXPECT_EQ(s.text(4, 2), QStringLiteral("150 - 200"));
    EXPECT_EQ(s.value(5, 2).number, 250);   // not an interval: the minimum alone, as a number
    EXPECT_EQ(s.format(5, 2).bottom, QStringLiteral("medium"));
    // The first block ends at row 5 with its second meal, two rows stay blank, and the next block
    // starts at row 8. Its name and captions follow in rows 9 and 10, so its data would begin at
    // row 11.
    EXPECT_EQ(s.text(8, 1), QStringLiteral("Суммарный объем блюд"));   // the copied title row
    EXPECT_EQ(s.text(9, 3), QStringLiteral("Сад"));
    EXPECT_EQ(s.text(10, 1), QStringLiteral("Прием пищи"));            // the copied caption row
    EXPECT_EQ(s.format(11, 1).top, QString());                          // no volumes: no frame

    list.master = {row(true, {QString(), QStringLiteral("Завтрак-тест"), QStringLiteral("150 - 200"), QStringLiteral("1")})};
    Workbook one;
    // The header puts the name of the eater type in row 2 and FillListBody writes the rows from
    // row 4, so the two calls together make up the sheet.
    PrintDishVolumesHeader(*one.activeSheet(), list);
    FillListBody(*one.activeSheet(), list, *ListPrintLayoutOf(KindTotalDishVolumes), ListBodyOptions());
    EXPECT_EQ(one.activeSheet()->text(2, 3), QStringLiteral("Ясли"));
    EXPECT_EQ(one.activeSheet()->text(4, 1), QStringLiteral("Завтрак-тест"));
    EXPECT_EQ(one.activeSheet()->text(4, 2), QStringLiteral("150 - 200"));
}

// Two products with two periods and one period are printed together, then one product alone. Both
// sheets are checked in memory, without saving.
TEST(SeasonalLossPrint, PeriodsAreNumberedPerProductAndFramed)
{
    PrintDatabase data;
    const long long unit = data.unit(QStringLiteral("кг"));
    // In this test milk holds the id of Яблоки and kefir that of Морковь. Морковь is inserted
    // second but printed first, which shows that the products are sorted by name.
    const long long milk = data.product(QStringLiteral("Яблоки"), unit, 0);
    const long long kefir = data.product(QStringLiteral("Морковь"), unit, 0);
    // Months are passed counting from zero while days count from one: 5, 8 to 31, 9 is printed as
    // 05.09 to 31.10.
    const auto period = [&data](long long p, int d1, int m1, int d2, int m2, double loss) {
        data.insert(QStringLiteral("SEZON"), {{"id_PRODUCT", p}, {"DAY_N", d1}, {"MES_N", m1}, {"DAY_O", d2}, {"MES_O", m2}, {"PROZ", loss}});
    };
    period(milk, 1, 0, 28, 1, 10);
    period(milk, 1, 2, 31, 11, 5);
    period(kefir, 5, 8, 31, 9, 25);

    Workbook all;
    // The result counts periods, not sheet rows: 3 is returned although the two product names in
    // rows 5 and 7 take the sheet down to row 9.
    EXPECT_EQ(PrintSeasonalLossRows(*all.activeSheet(), data.database(), true, 0), 3);
    const Worksheet& s = *all.activeSheet();
    EXPECT_EQ(s.text(5, 1), QStringLiteral("Морковь"));
    EXPECT_EQ(s.value(6, 1).number, 1);
    EXPECT_EQ(s.text(6, 2), QStringLiteral("05.09"));
    EXPECT_EQ(s.text(6, 3), QStringLiteral("31.10"));
    EXPECT_EQ(s.text(7, 1), QStringLiteral("Яблоки"));
    EXPECT_EQ(s.value(8, 1).number, 1);
    // The second period of Яблоки has number 2, because numbering restarts under each product
    // name.
    EXPECT_EQ(s.value(9, 1).number, 2);
    EXPECT_EQ(s.value(9, 4).number, 5);
    EXPECT_EQ(s.format(9, 4).bottom, QStringLiteral("medium"));

    Workbook one;
    // For a single product no name row is written, so its first period is already in row 5.
    EXPECT_EQ(PrintSeasonalLossRows(*one.activeSheet(), data.database(), false, kefir), 1);
    EXPECT_EQ(one.activeSheet()->value(5, 1).number, 1);
    EXPECT_EQ(one.activeSheet()->format(5, 1).left, QStringLiteral("medium"));   // one period is framed too
}
