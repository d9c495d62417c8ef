#pragma once
#include <QString>
#include <QVariant>
#include <vector>

// A workbook written through the spreadsheet layer: rows of cells (a double is a number, a QDate a
// date cell, anything else text; an invalid QVariant leaves the cell empty) on a sheet of the name.
QString WriteTestWorkbook(const QString& folder, const std::vector<std::vector<QVariant>>& rows,
                          const QString& sheetName = QStringLiteral("Лист1"), const QString& fileName = QStringLiteral("book.xlsx"));
