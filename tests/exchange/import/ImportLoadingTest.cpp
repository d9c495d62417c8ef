/*
 * Checks the first stage of an import, which turns a workbook sheet into rows of text cells in the
 * order of the column set for an import code. The helper load() writes the given cells to a
 * temporary workbook, opens it with WorkbookReader and passes it to LoadImportRows; the tests then
 * compare the texts. The column set is asked for with the current database, so the fixture keeps a
 * test database alive around each test. Two checks go past the helper: the rounding function and a
 * file that is no workbook.
 */
#include "ImportTestSupport.h"
#include "logic/exchange/import/ImportLoading.h"
#include "lists/ListTestDatabase.h"
#include "data/common/AppState.h"
#include "platform/sheet/WorkbookReader.h"

#include <QDate>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// When the workbook cannot be opened or loaded, ok is false and error holds the reason.
struct Loaded {
    bool ok = false;
    QString error;
    std::vector<ImportRow> rows;
};

Loaded load(int code, const std::vector<std::vector<QVariant>>& sheet, const QString& sheetName = QStringLiteral("Лист1"),
            const QString& group = QString())
{
    // Declared before the reader, so it is destroyed after it: the workbook is let go before its
    // directory is removed. The rows are returned by value and outlive both.
    QTemporaryDir dir;
    const QString path = WriteTestWorkbook(dir.path(), sheet, sheetName);
    Loaded out;
    auto reader = WorkbookReader::open(path, &out.error);
    if (!reader)
        return out;
    out.ok = LoadImportRows(*reader, code, ImportColumnSet(code, currentDatabase()), group, out.rows, &out.error);
    return out;
}

// A missing row gives a marker text, so a comparison fails with a readable message instead of
// reading past the end.
QStringList cellsOf(const Loaded& l, size_t row)
{
    return row < l.rows.size() ? l.rows[row].cells : QStringList{QStringLiteral("<no row>")};
}

class ImportLoading : public ::testing::Test {
protected:
    ListTestDatabase database;
};

}  // namespace

// The title row above the header is skipped and blanks around a caption are ignored. Letter case
// counts, so "краткое наименование" matches nothing and its cell stays empty. Of the two
// "Наименование" columns the right one wins, giving "Ясли-сад" rather than "Ясли".
TEST_F(ImportLoading, FindsTheHeaderRowTrimmedWithLetterCaseAndTheRightmostMatch)
{
    // code 3: "Наименование", "Краткое наименование", "Стоит на довольствии"
    const Loaded l = load(3, {
        {QStringLiteral("Список")},
        {QStringLiteral(" Наименование "), QStringLiteral("краткое наименование"), QStringLiteral("Стоит на довольствии"),
         QStringLiteral("Наименование")},
        {QStringLiteral("Ясли"), QStringLiteral("я"), QStringLiteral("да"), QStringLiteral("Ясли-сад")},
    });
    ASSERT_TRUE(l.ok) << l.error.toStdString();
    ASSERT_EQ(l.rows.size(), 1u);
    EXPECT_EQ(cellsOf(l, 0), (QStringList{QStringLiteral("Ясли-сад"), QString(), QStringLiteral("да")}));
}

// With no caption found, nothing can be skipped as a header: all three sheet rows come back, the
// blank one included, each with its single cell empty.
TEST_F(ImportLoading, WithoutAHeaderEveryRowIsADataRowWithEmptyCells)
{
    const Loaded l = load(10, {{QStringLiteral("Молочные")}, {}, {QStringLiteral("Овощи")}});
    ASSERT_TRUE(l.ok);
    ASSERT_EQ(l.rows.size(), 3u);
    for (const ImportRow& row : l.rows)
        EXPECT_EQ(row.cells, QStringList{QString()});
}

TEST_F(ImportLoading, CutsTextsToTheirFieldSizeButNeverAMemo)
{
    // 300 characters exceed the 255 of the name field but must pass whole into the memo field.
    const QString longText(300, u'ж');
    const Loaded l = load(29, {
        {QStringLiteral("Наименование"), QStringLiteral("Примечание"), QStringLiteral("Телефон")},
        {longText, longText, QString(60, u'1')},
        {},
        {QStringLiteral("ООО \"Ромашка\""), QVariant(), 123.5},
    });
    ASSERT_TRUE(l.ok);
    ASSERT_EQ(l.rows.size(), 3u);   // the blank row stays a row
    EXPECT_EQ(cellsOf(l, 0)[0].size(), 255);
    EXPECT_EQ(cellsOf(l, 0)[5].size(), 300);   // notes: Memo
    EXPECT_EQ(cellsOf(l, 0)[2].size(), 50);    // phone: Text(50)
    // The set for code 29 has six columns, and a blank row still gets a cell for each.
    EXPECT_EQ(cellsOf(l, 1), QStringList(6, QString()));
    EXPECT_EQ(cellsOf(l, 2)[0], QStringLiteral("ООО \"Ромашка\""));
    // A number cell becomes text with a decimal comma.
    EXPECT_EQ(cellsOf(l, 2)[2], QStringLiteral("123,5"));
}

// A half goes to the even digit: 1,125 becomes 1,12 because 2 is even, and 1,375 becomes 1,38
// because 7 is odd. Trailing zeros are dropped, so 3,999 gives 4, and -0,004 gives 0 without a
// minus. Plain or non-breaking spaces count as thousands separators only before groups of three
// digits, so "1 2" is left as it is.
TEST_F(ImportLoading, StoreBalanceNumbersGetTwoDecimalsHalvesToEven)
{
    struct Case {
        const char* text;
        const char* expected;
    };
    // A text that is not wholly a number is kept, so that the check refuses the row and says why.
    const Case cases[] = {{"1,125", "1,12"},      {"1,375", "1,38"},     {"2.5", "2,5"},       {"", ""},
                          {"кг 5", "кг 5"},        {"3,999", "4"},        {"12abc", "12abc"},   {"-0,004", "0"},
                          {"1 000,50", "1000,5"}, {"1\u00a0000,50", "1000,5"}, {"12 345 678", "12345678"}, {"1 2", "1 2"}};
    for (const Case& c : cases)
        EXPECT_EQ(ImportTwoDecimals(QString::fromUtf8(c.text)), QString::fromUtf8(c.expected)) << c.text;
}

TEST_F(ImportLoading, StoreBalancesComeFromTheSheetOfReceiptsOnly)
{
    const std::vector<std::vector<QVariant>> sheet = {
        {QStringLiteral("Продукт"), QStringLiteral("Ед.изм."), QStringLiteral("Количество"), QStringLiteral("Цена, "),
         QStringLiteral("Реализовать до"), QStringLiteral("Дата поставки")},
        {QStringLiteral("Морковь"), QStringLiteral("кг"), 1.125, 30.0, QDate(2026, 3, 1), QDate(2026, 1, 10)},
    };
    // The default sheet name "Лист1" is refused with a reason, though the cells are the same ones
    // that load below.
    Loaded wrong = load(19, sheet);
    EXPECT_FALSE(wrong.ok);
    EXPECT_EQ(wrong.error, QStringLiteral("Импорт возможен только со вкладки \"По приходам\"."));

    Loaded l = load(19, sheet, QStringLiteral("По приходам"));
    ASSERT_TRUE(l.ok) << l.error.toStdString();
    ASSERT_EQ(l.rows.size(), 1u);
    // no main currency: the price caption keeps its trailing blank and no header matches it, so the
    // price stays empty (and the check refuses the row as unfilled instead of storing a price of 0)
    EXPECT_EQ(cellsOf(l, 0), (QStringList{QStringLiteral("Морковь"), QStringLiteral("кг"), QStringLiteral("1,12"),
                                          QString(), QStringLiteral("01.03.2026"), QStringLiteral("10.01.2026")}));
    // Sheet rows count from 1 and the header takes the first, so the first data row is 2.
    EXPECT_EQ(l.rows[0].sheetRow, 2);
}

// A group cell holding only blanks counts as empty and takes the group passed in, "Ясли"; a group
// given in the row is kept.
TEST_F(ImportLoading, FoodNormGroupsLeftEmptyTakeTheOpenersGroup)
{
    const Loaded l = load(8, {
        {QStringLiteral("Группа"), QStringLiteral("Продукт"), QStringLiteral("Норма"), QStringLiteral("Тип")},
        {QStringLiteral("  "), QStringLiteral("Морковь"), 20.0, QStringLiteral("я")},
        {QStringLiteral("Своя"), QStringLiteral("Морковь"), 25.0, QStringLiteral("с")},
    }, QStringLiteral("Лист1"), QStringLiteral("Ясли"));
    ASSERT_TRUE(l.ok);
    ASSERT_EQ(l.rows.size(), 2u);
    EXPECT_EQ(cellsOf(l, 0)[0], QStringLiteral("Ясли"));
    EXPECT_EQ(cellsOf(l, 1)[0], QStringLiteral("Своя"));
}

// The name ends in .xlsx but the content is plain text, so the extension alone must not be enough
// to open it.
TEST_F(ImportLoading, AFileThatIsNotAWorkbookIsRefusedWithAReason)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("notes.xlsx"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("just text");
    // Closing writes the buffered text to disk, so the reader meets the real content and not an
    // empty file.
    f.close();
    QString error;
    EXPECT_EQ(WorkbookReader::open(path, &error), nullptr);
    EXPECT_FALSE(error.isEmpty());
}
