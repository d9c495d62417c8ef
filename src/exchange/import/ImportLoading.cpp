/*
 * Turns one worksheet into import rows whose cells follow the order of the given column set, not
 * the order in the sheet. LoadImportRows picks the sheet, looks for the header row by caption,
 * then reads the rows below it, and stops with a message at the first error value among the cells
 * it reads. ImportTwoDecimals normalises the numeric columns of store balances on the way. Nothing
 * is compared with the database here.
 */
#include "exchange/import/ImportLoading.h"

#include "data/common/WindowCodes.h"
#include "platform/sheet/WorkbookReader.h"

#include <QRegularExpression>

#include <algorithm>

#include <cfenv>
#include <cmath>

QString ImportBalanceSheetName()
{
    return QStringLiteral("По приходам");
}

// Takes the number at the start of the text and ignores the rest: "12,5 кг" gives "12,5". Text
// without a leading number, blank text included, gives "0".
QString ImportTwoDecimals(const QString& text)
{
    QString t = text.trimmed();
    t.replace(u',', u'.');
    // the leading numeric part: sign, digits, one point, digits, an exponent
    qsizetype end = 0;
    if (end < t.size() && (t[end] == u'-' || t[end] == u'+'))
        ++end;
    bool point = false;
    while (end < t.size() && (t[end].isDigit() || (t[end] == u'.' && !point))) {
        point = point || t[end] == u'.';
        ++end;
    }
    if (end < t.size() && (t[end] == u'e' || t[end] == u'E')) {
        qsizetype e = end + 1;
        if (e < t.size() && (t[e] == u'-' || t[e] == u'+'))
            ++e;
        // An "e" counts as an exponent when a digit follows, so "5e" is read as 5.
        if (e < t.size() && t[e].isDigit()) {
            while (e < t.size() && t[e].isDigit())
                ++e;
            end = e;
        }
    }
    bool ok = false;
    const double value = t.left(end).toDouble(&ok);
    if (!ok)
        return QStringLiteral("0");
    // nearbyint follows the current rounding mode, so nearest with ties to even is set and the old
    // mode put back: 0,125 becomes 12.5, then 12, then "0,12".
    const int saved = std::fegetround();
    std::fesetround(FE_TONEAREST);
    double rounded = std::nearbyint(value * 100.0) / 100.0;
    std::fesetround(saved);
    if (rounded == 0)
        rounded = 0;   // no "-0"
    // Two decimals are printed first, so the pattern strips zeros without touching whole tens:
    // "10.00" becomes "10" and "12.50" becomes "12,5".
    return QString::number(rounded, 'f', 2).remove(QRegularExpression(QStringLiteral("\\.?0+$"))).replace(u'.', u',');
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
    // Sheet rows and columns count from 1, so 0 means not found. A column whose caption is absent
    // yields empty cells; if no caption matches at all, reading starts from row 1.
    int headerRow = 0;
    for (int r = 1; r <= lastRow && headerRow == 0; ++r) {
        // The row is scanned to its end even after a match, because the other captions stand in
        // the same row.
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
        for (size_t k = 0; k < columns.size(); ++k) {
            const ImportColumn& col = columns[k];
            QString text;
            if (sheetColumn[k] > 0 && !cellText(r, sheetColumn[k], &text))
                return false;
            if (col.type == db::DaoType::Text && col.size > 0 && text.size() > col.size)
                text.truncate(col.size);
            // A blank numeric cell becomes "0" here, so RunImportPass does not see it as missing.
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
