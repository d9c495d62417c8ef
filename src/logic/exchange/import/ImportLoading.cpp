#include "logic/exchange/import/ImportLoading.h"

#include "data/common/WindowCodes.h"
#include "platform/db/JetValue.h"
#include "platform/sheet/WorkbookReader.h"

#include <algorithm>
#include <optional>

QString ImportBalanceSheetName()
{
    return QStringLiteral("По приходам");
}

QString ImportTwoDecimals(const QString& text)
{
    const std::optional<double> value = db::JetValue::textToNumber(text);
    if (!value)
        return text.trimmed().isEmpty() ? QString() : text;
    const double rounded = db::JetValue::roundHalfEven(*value, 2);
    return db::JetValue::numberToText(rounded == 0 ? 0.0 : rounded);   // no "-0"
}

bool LoadImportRows(WorkbookReader& reader, int windowCode, const std::vector<ImportColumn>& columns,
                    const QString& foodNormGroup, std::vector<ImportRow>& rows, QString* error)
{
    rows.clear();
    if (windowCode == KindStoreBalances) {
        const int sheet = reader.sheetNames().indexOf(ImportBalanceSheetName());
        if (sheet < 0 || !reader.selectSheet(sheet)) {
            if (error)
                *error = QStringLiteral("Импорт возможен только со вкладки \"По приходам\".");
            return false;
        }
    } else {
        reader.selectSheet(reader.savedActiveSheet());
    }
    const auto [lastRow, lastCol] = reader.lastUsedCell();

    auto cellText = [&](int r, int c, QString* text) {
        const CellValue v = reader.value(r, c);
        if (v.kind == CellValue::Error) {
            if (error)
                *error = QStringLiteral("в ячейке %1 значение ошибки %2.").arg(cellAddress(r, c), v.text);
            return false;
        }
        *text = v.toText();
        return true;
    };

    // header row: the first row where a trimmed cell equals a caption; the rightmost match wins
    std::vector<int> sheetColumn(columns.size(), 0);
    int headerRow = 0;
    for (int r = 1; r <= lastRow && headerRow == 0; ++r) {
        for (int c = 1; c <= lastCol; ++c) {
            QString text;
            if (!cellText(r, c, &text))
                return false;
            text = text.trimmed();
            if (text.isEmpty())
                continue;
            for (size_t k = 0; k < columns.size(); ++k) {
                if (columns[k].caption == text) {
                    sheetColumn[k] = c;
                    headerRow = r;
                }
            }
        }
    }

    rows.reserve(size_t(std::max(0, lastRow - headerRow)));
    for (int r = headerRow + 1; r <= lastRow; ++r) {
        ImportRow row;
        row.sheetRow = r;
        for (size_t k = 0; k < columns.size(); ++k) {
            const ImportColumn& col = columns[k];
            QString text;
            if (sheetColumn[k] > 0 && !cellText(r, sheetColumn[k], &text))
                return false;
            if (col.type == db::DaoType::Text && col.size > 0 && text.size() > col.size)
                text.truncate(col.size);
            if (windowCode == KindStoreBalances && col.numeric)
                text = ImportTwoDecimals(text);
            row.cells << text;
        }
        if (windowCode == KindFoodNorms && !row.cells.isEmpty() && row.cells[0].trimmed().isEmpty() && !foodNormGroup.isEmpty())
            row.cells[0] = foodNormGroup;
        rows.push_back(std::move(row));
    }
    return true;
}
