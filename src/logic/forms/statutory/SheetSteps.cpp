#include "logic/forms/statutory/SheetSteps.h"

#include "platform/sheet/Workbook.h"

#include <cmath>

namespace statutory {

double LineHeight(const QString& size)
{
    bool ok = false;
    const double points = size.toDouble(&ok);
    return std::ceil(((ok && points > 0) ? points : 10.0) * 1.15 * 4 + 0.2) / 4;
}

void TitleAtTheFoot(Worksheet& sheet, const QString& title)
{
    SheetPageSetup page = sheet.pageSetup().value_or(SheetPageSetup{});
    page.footerText = QStringLiteral("&L") + QString(title).replace(QLatin1Char('&'), QStringLiteral("&&")) +
                      QStringLiteral("&RЛист &P из &N");
    sheet.setPageSetup(page);
}

void KeepBlocksOnPages(Workbook& book, Worksheet& sheet, int firstTitle, int lastTitle,
                       const std::vector<std::pair<int, int>>& blocks)
{
    // The widths and heights the paper will have: figures widened, wrapped names grown. The paper
    // layout itself is left as the form has it; saving lays it out again.
    const std::optional<SheetPageSetup> own = sheet.pageSetup();
    book.fitToPaper();
    const SheetPageSetup page = sheet.pageSetup().value_or(SheetPageSetup{});
    if (own)
        sheet.setPageSetup(*own);
    // The body of a page, less a little for the office suite rounding the rows' heights.
    const double body = ((page.landscape ? 8.27 : 11.69) - page.top - page.bottom) * 72 - 4;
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
