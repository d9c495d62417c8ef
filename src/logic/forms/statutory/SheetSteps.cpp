#include "logic/forms/statutory/SheetSteps.h"

#include "platform/sheet/Workbook.h"

namespace statutory {

void KeepBlocksOnPages(Workbook& book, Worksheet& sheet, int firstTitle, int lastTitle,
                       const std::vector<std::pair<int, int>>& blocks)
{
    // The widths and heights the paper will have: figures widened, wrapped names grown.
    book.fitToPaper();
    const SheetPageSetup page = sheet.pageSetup().value_or(SheetPageSetup{});
    // The body of a page, less a little for the office suite measuring rows somewhat taller than we do.
    const double body = ((page.landscape ? 8.27 : 11.69) - page.top - page.bottom) * 72 - 12;
    double titles = 0;
    for (int r = firstTitle; r <= lastTitle; ++r)
        titles += sheet.rowHeight(r);
    double used = 0;
    int row = 1;
    for (const auto& [first, last] : blocks) {
        for (; row < first; ++row) {
            used += sheet.rowHeight(row);
            if (used > body)
                used = titles + sheet.rowHeight(row);
        }
        double height = 0;
        for (int r = first; r <= last; ++r)
            height += sheet.rowHeight(r);
        if (used + height > body && used > titles) {
            sheet.addPageBreakAfter(first - 1);
            used = titles;
        }
        used += height;
        row = last + 1;
    }
}

}  // namespace statutory
