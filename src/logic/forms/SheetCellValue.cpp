#include "logic/forms/SheetCellValue.h"

#include "platform/sheet/Worksheet.h"

#include <QRegularExpression>

SheetCellValue SheetCellValueOf(const QString& text)
{
    if (text.isEmpty())
        return {SheetCellValue::Empty, 0, QString()};
    static const QRegularExpression number(QStringLiteral("^\\s*([+-]?)(\\d*)(?:\\.(\\d*))?\\s*$"));
    QString dotted = text;
    // Thousands grouped by non-breaking blanks, as the lists write money ("8 039,36"), are one number.
    static const QRegularExpression grouped(QStringLiteral("^\\s*[+-]?\\d{1,3}([\\x{00A0}\\x{202F}]\\d{3})+(?:[.,]\\d*)?\\s*$"));
    if (grouped.match(dotted).hasMatch())
        dotted.remove(QChar(0x00A0)).remove(QChar(0x202F));
    dotted.replace(QLatin1Char(','), QLatin1Char('.'));
    const QRegularExpressionMatch m = number.match(dotted);
    if (m.hasMatch() && m.capturedLength(2) + m.capturedLength(3) > 0) {
        const QString whole = m.captured(2);
        const bool leadingZero = whole.size() > 1 && whole.startsWith(QLatin1Char('0'));
        const bool tooLong = whole.size() + m.capturedLength(3) > 15;
        if (!leadingZero && !tooLong)
            return {SheetCellValue::Number, dotted.trimmed().toDouble(), QString()};
    }
    QString kept = text;
    kept.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    return {SheetCellValue::Text, 0, kept};
}

void WriteCellByValueRule(Worksheet& sheet, int row, int col, const QString& text)
{
    const SheetCellValue v = SheetCellValueOf(text);
    if (v.kind == SheetCellValue::Number)
        sheet.setNumber(row, col, v.number);
    else if (v.kind == SheetCellValue::Text)
        sheet.setText(row, col, v.text);
}
