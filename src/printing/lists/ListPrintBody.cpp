#include "printing/lists/ListPrintBody.h"

#include "data/common/OfficeHelpers.h"
#include "data/common/WindowCodes.h"
#include "platform/sheet/Workbook.h"
#include "logic/forms/SheetCellValue.h"

#include <algorithm>

namespace {

const QList<ListPrintRow>& printedList(const ListPrintSnapshot& list)
{
    return list.code == KindVitaminContents || list.code == KindReplacements ? list.detail : list.master;
}

int writeRows(Worksheet& sheet, const ListPrintSnapshot& list, const ListPrintLayout& layout, int columns,
              const QStringList& vitamins)
{
    const QList<ListPrintRow>& rows = printedList(list);
    const int selected = SelectedCount(rows);
    int printed = 0;
    for (const ListPrintRow& row : rows) {
        if (selected == 0 || (selected == 2 && !row.selected))
            continue;
        ++printed;
        const int r = printed + 3;
        if (layout.rowNumbers == 1)
            sheet.setNumber(r, 1, printed);
        for (int k = 1; k <= columns; ++k)
            WriteCellByValueRule(sheet, r, k + layout.rowNumbers, row.subItem(k));
    }
    for (int i = 0; i < vitamins.size(); ++i)
        sheet.setText(3, 7 + i, vitamins[i]);
    return printed;
}

void writeTitle(Worksheet& sheet, const ListPrintLayout& layout)
{
    QString title = kindWindowTitle(layout.code);
    title.remove(QLatin1Char(':'));
    sheet.setText(1, 1, title);
    sheet.setBold(CellRange::cell(1, 1), true);
    sheet.setFontSize(CellRange::cell(1, 1), QStringLiteral("14"));
    sheet.setRowHeight(1, 1, 50);
    if (layout.row1 == ListPrintLayout::Title::Centred) {
        sheet.setHorizontalAlignment(CellRange::rows(1, 1), HAlign::Center);
        sheet.setVerticalAlignment(CellRange::rows(1, 1), VAlign::Center);
        return;
    }
    sheet.merge({1, 1, 1, 5});
    sheet.setVerticalAlignment(CellRange::rows(1, 1), VAlign::Center);
    sheet.setHorizontalAlignment(CellRange::rows(1, 1), HAlign::Left);
    if (layout.row1 == ListPrintLayout::Title::LeftWideSmall)
        sheet.setFontSize(CellRange::cell(1, 1), QStringLiteral("11"));
}

void writeTotals(Worksheet& sheet, const ListPrintLayout& layout, int printed, int lastColumn)
{
    const int sumColumn = layout.sumColumn();
    const int t = printed + 4;
    sheet.merge({t, 1, t, sumColumn - 1});
    sheet.setText(t, 1, QStringLiteral("ИТОГО"));
    sheet.setHorizontalAlignment(CellRange::cell(t, 1), HAlign::Right);
    sheet.setVerticalAlignment(CellRange::cell(t, 1), VAlign::Center);
    sheet.setBold(CellRange::cell(t, 1), true);
    // The journals' sums are money: two decimals and grouped thousands, as the lists show them.
    sheet.setNumberFormat({4, sumColumn, t, sumColumn}, QStringLiteral("#,##0.00"));
    // Without rows the sum would name its own cell; the journal then totals 0.
    if (printed > 0)
        sheet.setFormulaLocal(t, sumColumn, QStringLiteral("=СУММ(R4C%1:R%2C%1)").arg(sumColumn).arg(t - 1));
    else
        sheet.setNumber(t, sumColumn, 0);
    sheet.setBold(CellRange::cell(t, sumColumn), true);
    FramePrintRange(sheet, t, 1, t, lastColumn);
    sheet.select({t, 1, t, lastColumn});
}

}  // namespace

void FramePrintRange(Worksheet& sheet, int row1, int col1, int row2, int col2)
{
    sheet.setBorders({row1, col1, row2, col2}, QStringLiteral("medium"), QStringLiteral("thin"));
}

void NameListSheet(Workbook& book, int code)
{
    QString name;
    if (code == KindVitaminContents) {
        name = QStringLiteral("Содержание витаминов");
    } else {
        name = kindWindowTitle(code);
        name.remove(QLatin1Char(':'));
        name = CutTo31Chars(MakeExcelSheetName(name, QString()));
    }
    if (Worksheet* sheet = book.activeSheet())
        book.renameSheet(sheet->name(), name);
}

void WriteListSubtitle(Worksheet& sheet, const ListPrintSnapshot& list, const ListPrintLayout& layout, bool allGroups)
{
    switch (layout.subtitle) {
    case ListPrintLayout::Subtitle::Filter:
        sheet.setText(2, 1, list.filterText());
        break;
    case ListPrintLayout::Subtitle::Group:
        if (!allGroups && list.hasFilterChoice())
            sheet.setText(1, 1, QStringLiteral("Группа продуктов: ") + list.filterText());
        break;
    case ListPrintLayout::Subtitle::Period:
        // The period is written as its final text, so the spreadsheet cannot turn half of it into a date.
        sheet.setText(2, 1, list.periodStart.toString(QStringLiteral("dd.MM.yy")) + QStringLiteral(" - ") +
                                list.periodEnd.toString(QStringLiteral("dd.MM.yyyy")));
        break;
    case ListPrintLayout::Subtitle::Product:
        sheet.setText(2, 1, QStringLiteral("Продукт: ") + list.selectedMasterName());
        break;
    case ListPrintLayout::Subtitle::None:
    case ListPrintLayout::Subtitle::Volumes:
        break;
    }
}

int FillListBody(Worksheet& sheet, const ListPrintSnapshot& list, const ListPrintLayout& layout, const ListBodyOptions& options)
{
    const bool norms = layout.code == KindPhysiologicalNorms;
    int columns = layout.columns;
    if (norms) {
        if (options.vitaminCaptions.isEmpty())
            sheet.deleteColumns(7, 7);
        else
            columns += options.vitaminCaptions.size();
    }
    const int printed = writeRows(sheet, list, layout, columns, norms ? options.vitaminCaptions : QStringList());
    if (norms && columns > 5)
        sheet.merge({2, 7, 2, columns + 1});

    const QList<int> deleted = ColumnDeletionPlan(list.captionUpperBound, options.columnChoice, layout.rowNumbers);
    for (int column : deleted)
        sheet.deleteColumns(column, column);
    const int lastColumn = std::max(1, columns - static_cast<int>(deleted.size()) + layout.rowNumbers);

    sheet.merge({1, 1, 1, lastColumn});
    if (printed > 0) {
        FramePrintRange(sheet, 4, 1, printed + 3, lastColumn);
        if (norms) {
            sheet.autoFitColumns(2, 2);
            if (lastColumn >= 7)
                sheet.autoFitColumns(7, lastColumn);
        } else if (lastColumn >= 2) {
            sheet.autoFitColumns(2, lastColumn);
        }
    }
    FramePrintRange(sheet, 3, 1, 3, lastColumn);
    sheet.setActiveCell(1, 1);
    if (!layout.isJournal())
        writeTitle(sheet, layout);
    if (layout.sumColumn() > 0)
        writeTotals(sheet, layout, printed, lastColumn);
    return printed;
}
