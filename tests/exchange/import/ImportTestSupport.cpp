/*
 * Turns rows of QVariant values into a saved workbook file for the import tests and returns its
 * path. The type of each value decides what kind of cell is written.
 */
#include "ImportTestSupport.h"

#include "platform/sheet/Workbook.h"
#include "platform/sheet/Worksheet.h"

#include <QDate>
#include <QDir>

QString WriteTestWorkbook(const QString& folder, const std::vector<std::vector<QVariant>>& rows, const QString& sheetName,
                          const QString& fileName)
{
    Workbook book;
    // The sheet of a new book is looked up here as "Лист1", so a rename is needed only for another
    // name.
    if (sheetName != QStringLiteral("Лист1"))
        book.renameSheet(QStringLiteral("Лист1"), sheetName);
    Worksheet* sheet = book.sheet(0);
    for (size_t r = 0; r < rows.size(); ++r) {
        for (size_t c = 0; c < rows[r].size(); ++c) {
            const QVariant& v = rows[r][c];
            // Cells are addressed from 1: rows[0][0] becomes row 1, column 1, which is A1.
            const int row = int(r) + 1, col = int(c) + 1;
            if (!v.isValid())
                continue;
            if (v.typeId() == QMetaType::Double) {
                sheet->setNumber(row, col, v.toDouble());
            } else if (v.typeId() == QMetaType::QDate) {
                // A date is stored as a serial number; the number format set after it is what
                // marks the cell as a date.
                const QDate d = v.toDate();
                sheet->setNumber(row, col, dateToSerial(d.year(), d.month(), d.day()));
                sheet->setNumberFormat(CellRange::cell(row, col), QStringLiteral("dd.mm.yyyy"));
            } else {
                sheet->setText(row, col, v.toString());
            }
        }
    }
    const QString path = QDir(folder).filePath(fileName);
    book.save(path);
    return path;
}
