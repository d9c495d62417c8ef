#pragma once
#include "platform/sheet/SheetTypes.h"

#include <QString>
#include <QStringList>

#include <memory>

// Reads the cells of a workbook the user chose, for the import: .xlsx through the spreadsheet
// layer, the older binary .xls through libfreexl. The file is only read.
//
// What libfreexl gives of an .xls: texts, numbers and dates; formula, Boolean and error cells read
// as empty, and the sheet the workbook was saved on is not known, so the first sheet is current.
class WorkbookReader {
public:
    virtual ~WorkbookReader() = default;

    // The reader of the file, told by its content rather than its name; nothing, with `error` in
    // Russian words, when it is missing, not a workbook, or protected by a password.
    static std::unique_ptr<WorkbookReader> open(const QString& path, QString* error = nullptr);

    virtual QStringList sheetNames() const = 0;
    // The sheet the workbook was saved on (0 when the format does not say).
    virtual int savedActiveSheet() const = 0;
    // Makes a sheet current; false for a position that does not exist.
    virtual bool selectSheet(int index) = 0;
    virtual int currentSheet() const = 0;
    // The last used row and column of the current sheet; formatted empty cells count.
    virtual std::pair<int, int> lastUsedCell() const = 0;
    // A cell of the current sheet, rows and columns from 1.
    virtual CellValue value(int row, int col) const = 0;
};
