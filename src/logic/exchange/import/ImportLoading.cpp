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

    // The text of a cell; "" and the reason in `why` for a cell holding an error value.
    auto cellText = [&](int r, int c, QString* why) {
        const CellValue v = reader.value(r, c);
        if (v.kind == CellValue::Error) {
            if (why)
                *why = QStringLiteral("в ячейке %1 значение ошибки %2, а не значение поля").arg(cellAddress(r, c), v.text);
            return QString();
        }
        return v.toText();
    };

    // header row: the first row where a trimmed cell equals a caption; the rightmost match wins
    std::vector<int> sheetColumn(columns.size(), 0);
    int headerRow = 0;
    for (int r = 1; r <= lastRow && headerRow == 0; ++r) {
        for (int c = 1; c <= lastCol; ++c) {
            const QString text = cellText(r, c, nullptr).trimmed();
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
            QString text, why;
            if (sheetColumn[k] > 0)
                text = cellText(r, sheetColumn[k], &why);
            if (!why.isEmpty()) {
                while (row.cellErrors.size() < qsizetype(k))
                    row.cellErrors << QString();
                row.cellErrors << why;
            }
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
