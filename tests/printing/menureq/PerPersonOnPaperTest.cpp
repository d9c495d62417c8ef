// The general form's column of one person's grams beside the column of all eaters: each figure is its
// row's quantity for all the eaters of the meal over them, rounded to the column's digits, never the
// recipe's grams nor a figure cut short; a vitamin's dose is the one its journal prints, to the milligram.
#include "PrintFixture.h"

#include "data/common/DbAccess.h"
#include "data/common/PerEaterQuantity.h"
#include "platform/core/Settings.h"
#include "platform/sheet/Workbook.h"
#include "logic/forms/menureq/GeneralForm.h"
#include "logic/forms/PrintOutput.h"
#include "logic/forms/menureq/MenuReqPrintFrame.h"
#include "logic/forms/menureq/SignatureBlock.h"
#include "logic/forms/menureq/CookForm.h"
#include "logic/forms/menureq/MenuReqPrintData.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace menureqprint;

namespace {

// The children's breakfast of the fixture's day with a loaf whose rounded quantity for the ten children is
// 0,093 kg (9,3 g each) where the recipe gives 9,4 g, and ascorbic acid of 0,127 g for them (12,7 mg
// each) where the recipe's 0,012 g was cut; the document printed of it, one person's column shown.
MenuReqPrintDocument withLoafAndAcid(PrintFixture& f)
{
    const long long loaf = f.add(QStringLiteral("products"), QStringLiteral("pname, schif, id_ed_izmer, plpris"),
                                 QStringLiteral("'Батон', '11', %1, 50").arg(f.kg));
    const long long acid = f.add(QStringLiteral("products"), QStringLiteral("pname, schif, id_ed_izmer, plpris"),
                                 QStringLiteral("'Кислота аскорбиновая', '12', %1, 2").arg(f.gram));
    for (const auto& [product, kol, kolv] : {std::tuple{loaf, 9.4, 0.093}, std::tuple{acid, 0.012, 0.127}})
        f.exec(QStringLiteral("insert into menutr_point (IDM, id_product, id_type_eating, id_eating, id_card, output, kol, kolN, kolv, kolNv) "
                              "values (%1, %2, %3, %4, %5, 200, %6, %6, %7, %7)")
                   .arg(f.saved).arg(product).arg(f.children).arg(f.breakfast).arg(f.cocoa).arg(kol).arg(kolv));
    SaveSetting(QStringLiteral("User"), QStringLiteral("ChOdin"), QStringLiteral("1"));
    MenuReqPrintDocument doc;
    doc.dayMenuId = f.menu;
    doc.savedId = f.saved;
    doc.roundingDigits = 2;
    return doc;
}

}  // namespace

TEST(PerPersonOnPaper, TheGeneralFormsFigureForOnePersonIsItsRowsTotalOverTheEaters)
{
    PrintFixture f;
    const MenuReqPrintDocument doc = withLoafAndAcid(f);
    const MenuReqPrintData data(f.database(), doc);
    Workbook book;
    FillGeneralForm(book, data, false);
    const Worksheet& ws = *book.activeSheet();
    DeleteSetting(appExeName(), QStringLiteral("User"), QStringLiteral("ChOdin"));

    // The children's breakfast: one person's grams and all ten's quantity, side by side.
    const auto rowOf = [&](const QString& name) {
        for (int r = 1; r <= ws.lastUsedCell().first; ++r)
            if (ws.text(r, 1) == name)
                return r;
        return 0;
    };
    ASSERT_EQ(ws.text(14, 4), QStringLiteral("1 чел., г"));
    struct Case {
        const char* product;
        double gramsPerUnit;
        double share;      // what one child's cell holds
        const char* shown; // as the cell prints it
    } cases[] = {
        {"Батон", 1000, 9.3, "9,3"},
        {"Кислота аскорбиновая", 1, 0.013, "0,013"},
        {"Крупа", 1000, 38, "38,0"},
        {"Молоко", 1000, 250, "250,0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.product);
        const int r = rowOf(QString::fromUtf8(c.product));
        ASSERT_GT(r, 0);
        const double all = ws.value(r, 5).number;
        EXPECT_DOUBLE_EQ(ws.value(r, 4).number, c.share);
        EXPECT_DOUBLE_EQ(ws.value(r, 4).number, PerEaterQuantity(all, c.gramsPerUnit, 10, IsDose(c.share) ? DoseDigits(c.share) : 1));
        EXPECT_EQ(ws.text(r, 4), QString::fromUtf8(c.shown));
    }
    // The acid's dose is the one the vitaminisation journal states: 13 mg, not the cut 0,012 g.
    EXPECT_DOUBLE_EQ(ws.value(rowOf(QStringLiteral("Кислота аскорбиновая")), 4).number, PerEaterDose(0.127, 10));
}

// The cook's form's figure for one person of a dish beside the dish's quantity for all its eaters: that
// quantity over the dish's eaters, rounded (the loaf's 9,3 g, not the recipe's 9,4; the acid's 0,013 g,
// not the cut 0,012), a dose printed to the milligram.
TEST(PerPersonOnPaper, TheCooksFormsFigureForOnePersonIsItsDishColumnsQuantityOverTheEaters)
{
    PrintFixture f;
    const MenuReqPrintDocument doc = withLoafAndAcid(f);
    const MenuReqPrintData data(f.database(), doc);
    auto book = Workbook::open(PrintTemplatePath(kCookTemplate));
    ASSERT_TRUE(book);
    book->selectSheet(QStringLiteral("Лист1"));
    FillCookTable(*book, data, static_cast<int>(data.fedEaterTypes().size()), false);
    DeleteSetting(appExeName(), QStringLiteral("User"), QStringLiteral("ChOdin"));
    const Worksheet& ws = *book->sheet(QStringLiteral("Лист1"));
    const auto rowOf = [&](const QString& name) {
        for (int r = 1; r <= ws.lastUsedCell().first; ++r)
            if (ws.text(r, 2) == name)
                return r;
        return 0;
    };
    struct Case {
        const char* product;
        double all;        // the cocoa column's quantity for the ten children
        double share;      // one child's figure beside it
        const char* shown; // a dose as the cell prints it, to its milligram
    } cases[] = {
        {"Батон", 0.093, 9.3, nullptr},
        {"Кислота аскорбиновая", 0.127, 0.013, "0,013"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.product);
        const int r = rowOf(QString::fromUtf8(c.product));
        ASSERT_GT(r, 0);
        int column = 0;
        for (int col = 8; col <= ws.lastUsedCell().second && column == 0; ++col)
            if (ws.value(r + 1, col).kind == CellValue::Number && std::abs(ws.value(r + 1, col).number - c.all) < 1e-9)
                column = col;
        ASSERT_GT(column, 0);
        EXPECT_DOUBLE_EQ(ws.value(r, column).number, c.share);
        if (c.shown)
            EXPECT_EQ(ws.text(r, column), QString::fromUtf8(c.shown));
    }
}
