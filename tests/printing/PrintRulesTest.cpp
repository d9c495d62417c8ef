// The rules of the prints that need no database: the cell value rule, the column choice, the store
// document lines, and the two ways the head of the organisation is written.
#include "logic/forms/SheetCellValue.h"
#include "logic/forms/PaperWriter.h"
#include "logic/forms/documents/StoreDocumentPrint.h"
#include "logic/forms/haccp/HaccpDocuments.h"
#include "logic/forms/lists/ListPrintLayout.h"

#include <QVariant>
#include <gtest/gtest.h>

TEST(CellValueRule, NumbersTextsAndCodes)
{
    struct Case {
        const char* text;
        SheetCellValue::Kind kind;
        double number;
        const char* kept;
    };
    const Case cases[] = {
        {"1,5", SheetCellValue::Number, 1.5, ""},
        {"12", SheetCellValue::Number, 12, ""},
        {" -3.25 ", SheetCellValue::Number, -3.25, ""},
        {"0,5", SheetCellValue::Number, 0.5, ""},
        {"0", SheetCellValue::Number, 0, ""},
        {"0012", SheetCellValue::Text, 0, "0012"},
        {"1234567890123456", SheetCellValue::Text, 0, "1234567890123456"},
        {"12.03.2024", SheetCellValue::Text, 0, "12.03.2024"},
        {"Молоко\r\nпастеризованное", SheetCellValue::Text, 0, "Молоко пастеризованное"},
        {"", SheetCellValue::Empty, 0, ""},
        {",", SheetCellValue::Text, 0, ","},
    };
    for (const Case& c : cases) {
        const SheetCellValue v = SheetCellValueOf(QString::fromUtf8(c.text));
        EXPECT_EQ(v.kind, c.kind) << c.text;
        EXPECT_DOUBLE_EQ(v.number, c.number) << c.text;
        if (c.kind == SheetCellValue::Text)
            EXPECT_EQ(v.text, QString::fromUtf8(c.kept)) << c.text;
    }
}

TEST(ColumnChoice, DeletionPlan)
{
    struct Case {
        int upperBound;
        const char* choice;
        int rowNumbers;
        QList<int> plan;
    };
    const QList<Case> cases = {
        {5, "1011", 1, {3}},         // four data columns, the second off: sheet column C
        {5, "10", 1, {3}},           // missing positions count as "1"
        {5, "0000", 1, {2, 2, 2, 2}},
        {5, "10111111", 0, {2}},     // longer than the columns: cut
        {5, " 1x11 ", 1, {3}},       // blanks cut, any non-digit removes
        {3, "00", 1, {}},            // two data columns: nothing is removed
    };
    for (const Case& c : cases)
        EXPECT_EQ(ColumnDeletionPlan(c.upperBound, QString::fromUtf8(c.choice), c.rowNumbers), c.plan) << c.choice;
}

TEST(StoreDocumentLines, AdjacentEqualLinesMergeAndKeepTheirQuantities)
{
    // The lines as an expense's editor shows them.
    const auto line = [](const char* name, const char* q, const char* unit, const char* price, const char* sum) {
        return QStringList{QString(), QString::fromUtf8(name), QString::fromUtf8(q), QString::fromUtf8(unit), QString::fromUtf8(price),
                           QString::fromUtf8(sum)};
    };
    const QList<QStringList> lines = {
        line("Молоко", "1,5", "л", "80", "120"), line("Молоко", "2", "л", "80", "160"), line("Хлеб", "0,3333", "кг", "50", "16,67"),
        line("Молоко", "1", "л", "80", "80"),    line("Молоко", "1", "л", "85", "85"),
    };
    const QList<StorePrintLine> printed =
        MergeStoreLines(lines, storeLineCells(StoreKindExpense), [](const QString& name) { return name == QStringLiteral("Хлеб") ? 0 : 3; });
    ASSERT_EQ(printed.size(), 4);
    EXPECT_DOUBLE_EQ(printed[0].quantity, 3.5);
    EXPECT_DOUBLE_EQ(printed[0].sum, 280);
    // A quantity prints as the document holds it, even finer than its product's rounding.
    EXPECT_DOUBLE_EQ(printed[1].quantity, 0.3333);
    EXPECT_EQ(printed[1].decimals, 4);
    EXPECT_EQ(printed[2].priceText, QStringLiteral("80"));
    EXPECT_EQ(printed[3].priceText, QStringLiteral("85"));
}

TEST(StoreDocumentLines, RowHeightsAndDecimals)
{
    // The name of a receipt takes 28 columns (70 letters a line), of a write-off 24 (60 letters).
    for (const auto& [length, height] : {std::pair{0, 12.0}, {70, 12.0}, {71, 24.0}, {140, 24.0}, {141, 36.0}})
        EXPECT_DOUBLE_EQ(StoreLineRowHeight(QString(length, QLatin1Char('a')), 28), height) << length;
    EXPECT_DOUBLE_EQ(StoreLineRowHeight(QString(61, QLatin1Char('a')), 24), 24.0);
    for (const auto& [rule, decimals] : {std::pair{QVariant(1), 0}, {QVariant(2), 1}, {QVariant(4), 3}, {QVariant(0), 3}, {QVariant(), 3},
                                         {QVariant(QString()), 3}})
        EXPECT_EQ(paper::quantityDecimals(rule), decimals) << rule.toString().toStdString();
    // Without a rule a unit lighter than a kilogram or a litre (a piece of 50 g, a gram) counts whole units.
    for (const auto& [rule, grams, decimals] : {std::tuple{QVariant(), QVariant(50), 0}, {QVariant(0), QVariant(1), 0}, {QVariant(), QVariant(1000), 3},
                                                {QVariant(), QVariant(), 3}, {QVariant(3), QVariant(50), 2}, {QVariant(1), QVariant(1000), 0}})
        EXPECT_EQ(paper::quantityDecimals(rule, grams), decimals) << rule.toString().toStdString() << " " << grams.toString().toStdString();
}

// A stored quantity prints with its product's decimals, or with all of its own where it holds more: a
// small dose the rounding kept to three more places than the product's (0,00004 kg) as well.
TEST(StoreDocumentLines, AStoredQuantityPrintsEveryDigitItHolds)
{
    struct Case {
        double quantity;
        int productDecimals;
        const char* format;
    };
    for (const Case& c : {Case{22, 0, "#,##0"}, Case{22.5, 0, "#,##0.0"}, Case{2.5, 2, "#,##0.00"}, Case{2.005, 2, "#,##0.000"},
                          Case{0.333, 2, "#,##0.000"}, Case{0.0004, 3, "#,##0.0000"}, Case{0.00004, 2, "#,##0.00000"},
                          Case{0.3 + 0.6, 2, "#,##0.00"}, Case{1234.5678, 3, "#,##0.0000"}})
        EXPECT_EQ(paper::storedQuantityFormat(c.quantity, c.productDecimals), QString::fromLatin1(c.format)) << c.quantity;
}

TEST(HeadOfOrganisation, BothFormats)
{
    const QVariant none;
    const QVariant fam(QStringLiteral("Иванова")), im(QStringLiteral("мария")), otch(QStringLiteral("петровна"));
    EXPECT_EQ(HeadSurnameWithInitials(fam, im, otch), QStringLiteral("Иванова М.П."));
    EXPECT_EQ(HeadSurnameWithInitials(fam, im, none), QStringLiteral("Иванова М."));
    EXPECT_EQ(HeadSurnameWithInitials(fam, none, otch), QStringLiteral("Иванова"));
    EXPECT_EQ(HeadSurnameWithInitials(none, im, otch), QString());
    EXPECT_EQ(HeadInitialsWithSurname(fam, im, otch), QStringLiteral("м.п.Иванова"));
    EXPECT_EQ(HeadInitialsWithSurname(fam, im, none), QStringLiteral("м.Иванова"));
    EXPECT_EQ(HeadInitialsWithSurname(fam, none, otch), QStringLiteral(".п.Иванова"));
    EXPECT_EQ(HeadInitialsWithSurname(none, none, none), QString());
}
