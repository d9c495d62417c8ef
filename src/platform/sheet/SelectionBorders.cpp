#include "platform/sheet/SelectionBorders.h"
#include "platform/sheet/Workbook.h"

void SetExcelSelectionBorders(Workbook& book, int noInsideLines)
{
    Worksheet* sheet = book.activeSheet();
    if (!sheet)
        return;
    sheet->setBorders(sheet->selection(), QStringLiteral("medium"), noInsideLines == 0 ? QStringLiteral("thin") : QString());
}
