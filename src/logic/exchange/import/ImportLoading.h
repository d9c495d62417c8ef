#pragma once
#include "logic/exchange/import/ImportColumns.h"

#include <QStringList>
#include <vector>

class WorkbookReader;

// A row read from the worksheet: its mark ("удалить" once the check rejected it) and one text per
// import column, in set order.
struct ImportRow {
    QString mark;
    QStringList cells;
    int sheetRow = 0;     // the worksheet row it was read from (0: not from a worksheet)
    QString refusal;      // why the last pass refused it: "Строка 5, столбец \"Количество\": ..."
    // Why a cell of the row cannot be read ("в ячейке значение ошибки #NUM!"), by column; empty when every
    // cell can. Such a row is refused by every pass, naming the cell's row and column.
    QStringList cellErrors;
};

// The sheet store balances are read from.
QString ImportBalanceSheetName();

// Reads the data rows under the header row of the code's sheet (for store balances the sheet
// "По приходам", else the sheet the workbook was saved on). Texts come the Russian way, cut to the
// size of their Text field; the store-balance numbers get two decimals, halves to even. For food
// norms an empty group takes `foodNormGroup`. A cell holding an error value (or a number no
// spreadsheet can hold) refuses its row, not the file. False with `error` in Russian words when the
// sheet is missing.
bool LoadImportRows(WorkbookReader& reader, int windowCode, const std::vector<ImportColumn>& columns,
                    const QString& foodNormGroup, std::vector<ImportRow>& rows, QString* error);

// A store-balance number cell: the whole text read as a number (either decimal mark, group separators
// allowed), two decimals with halves to even, written with a decimal comma. A text that is not wholly
// a number is kept as it is and an empty one stays empty, so that the passes refuse the row and say why.
QString ImportTwoDecimals(const QString& text);
