// The general form of a menu-requirement prints a small need in its unit's own precision: a few grams of
// a product counted in kilograms are "0,005", not "0,0". On the sample days the first start makes.
#include "support/ShippedDatabase.h"

#include "logic/forms/PrintOutput.h"
#include "logic/forms/menureq/GeneralForm.h"
#include "logic/forms/menureq/MenuReqPrintData.h"
#include "logic/forms/menureq/MenuReqPrintFrame.h"
#include "platform/sheet/Workbook.h"
#include "platform/sheet/Worksheet.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

void smallNeedsShow(ShippedDatabase& file)
{
    using namespace menureqprint;
    const MenuReqPrintData data(file.database(), PrintDocumentOf(file.sampleDayMenu(), file.sampleMenuRequirement(), 0));
    std::unique_ptr<Workbook> book = Workbook::open(PrintTemplatePath(kGeneralTemplate));
    ASSERT_TRUE(book);
    FillGeneralForm(*book, data, true);
    const Worksheet& ws = *book->activeSheet();
    int figures = 0;
    for (int r = 1; r <= ws.lastUsedCell().first; ++r)
        for (int c = 4; c <= ws.lastUsedCell().second; ++c) {
            const CellValue v = ws.value(r, c);
            if (v.kind != CellValue::Number || v.number == 0)
                continue;
            ++figures;
            const QString shown = ws.text(r, c);
            SCOPED_TRACE(QStringLiteral("%1 %2 (%3, %4): %5").arg(ws.text(r, 1), ws.text(r, 2)).arg(r).arg(c).arg(v.number, 0, 'g', 12).toStdString());
            // Nothing printed is 0 where the figure is not.
            EXPECT_TRUE(shown.contains(QRegularExpression(QStringLiteral("[1-9]")))) << shown.toStdString();
        }
    EXPECT_GT(figures, 20);
}

}  // namespace

TEST(SmallNeedOnPaper, TheGeneralFormShowsEveryNeedInItsUnitsPrecision)
{
    {
        SCOPED_TRACE("kindergarten");
        ShippedDatabase file;
        smallNeedsShow(file);
    }
    {
        SCOPED_TRACE("school");
        ShippedSchoolDatabase file;
        smallNeedsShow(file);
    }
}
