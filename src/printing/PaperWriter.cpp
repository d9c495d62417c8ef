#include "printing/PaperWriter.h"

#include "data/common/DbAccess.h"
#include "data/common/OfficeHelpers.h"
#include "printing/PrintOutput.h"

#include <QFileInfo>

#include <algorithm>

namespace paper {

QString gramsFormat(int digits)
{
    return digits > 0 ? QStringLiteral("0.") + QString(std::min(digits, 3), QLatin1Char('0')) : QStringLiteral("0");
}

Writer::Writer(Worksheet& sheet, int gramsDigits) : m_sheet(sheet), m_grams(gramsFormat(gramsDigits)) {}

void Writer::text(int col, const QString& value, bool bold)
{
    m_sheet.setText(row, col, value);
    if (bold)
        m_sheet.setBold(CellRange::cell(row, col), true);
}

void Writer::number(int col, double value, const QString& format)
{
    m_sheet.setNumber(row, col, value);
    m_sheet.setNumberFormat(CellRange::cell(row, col), format);
    m_sheet.setHorizontalAlignment(CellRange::cell(row, col), HAlign::Right);
}

void Writer::date(int col, const QDate& value)
{
    if (!value.isValid())
        return;
    m_sheet.setDate(row, col, value);
    m_sheet.setNumberFormat(CellRange::cell(row, col), kDate);
    m_sheet.setHorizontalAlignment(CellRange::cell(row, col), HAlign::Center);
}

void Writer::paragraph(const QString& value, int lastCol, double charsPerLine)
{
    m_sheet.setText(row, 1, value);
    m_sheet.merge({row, 1, row, lastCol});
    m_sheet.setWrapText(CellRange::cell(row, 1), true);
    m_sheet.setVerticalAlignment(CellRange::cell(row, 1), VAlign::Top);
    int lines = 0;
    for (const QString& part : value.split(QLatin1Char('\n')))
        lines += 1 + static_cast<int>(part.size() / charsPerLine);
    m_sheet.setRowHeight(row, row, std::min(409.0, 13.0 * lines + 2));
}

void Writer::line(const QString& value, int lastCol, bool title)
{
    m_sheet.setText(row, 1, value);
    m_sheet.merge({row, 1, row, lastCol});
    m_sheet.setHorizontalAlignment(CellRange::cell(row, 1), HAlign::Center);
    if (title) {
        m_sheet.setBold(CellRange::cell(row, 1), true);
        m_sheet.setFontSize(CellRange::cell(row, 1), QStringLiteral("12"));
    }
}

void Writer::frame(int firstRow, int lastCol)
{
    m_sheet.setBorders({firstRow, 1, row, lastCol}, QStringLiteral("thin"), QStringLiteral("thin"));
}

void Writer::headerStyle(int firstRow, int lastCol)
{
    const CellRange r{firstRow, 1, row, lastCol};
    m_sheet.setBold(r, true);
    m_sheet.setWrapText(r, true);
    m_sheet.setHorizontalAlignment(r, HAlign::Center);
    m_sheet.setVerticalAlignment(r, VAlign::Center);
}

void Writer::header(const QStringList& captions, double height)
{
    for (int i = 0; i < captions.size(); ++i)
        m_sheet.setText(row, 1 + i, captions[i]);
    m_sheet.setRowHeight(row, row, height);
    headerStyle(row, static_cast<int>(captions.size()));
}

void Writer::fitRow(const QList<std::pair<int, QString>>& wrapped, double lineHeight)
{
    int lines = 1;
    for (const auto& [col, value] : wrapped) {
        m_sheet.setWrapText(CellRange::cell(row, col), true);
        // A width unit holds about one letter, less the cell's padding.
        const double perLine = std::max(1.0, m_sheet.columnWidth(col) - 1);
        int n = 0;
        for (const QString& part : value.split(QLatin1Char('\n'))) {
            // Words are not split: count the lines as the words fill them.
            int used = 0;
            int partLines = 1;
            for (const QString& word : part.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
                const int len = static_cast<int>(word.size());
                if (used > 0 && used + 1 + len > perLine) {
                    ++partLines;
                    used = len;
                } else {
                    used += (used > 0 ? 1 : 0) + len;
                }
                partLines += static_cast<int>(std::max(0, len - 1) / perLine);
            }
            n += partLines;
        }
        lines = std::max(lines, n);
    }
    m_sheet.setRowHeight(row, row, std::min(409.0, lineHeight * lines + 2.5));
}

double Writer::beginPages(Workbook& book, bool landscape, int lastCol, int titleFirst, int titleLast)
{
    const SheetPageSetup setup = m_sheet.pageSetup().value_or(SheetPageSetup{});
    // A column of width w takes w digits of the default font and a little padding; the office suite
    // lays out about 5.6 points a unit.
    double width = 0;
    for (int c = 1; c <= lastCol; ++c)
        width += 5.6 * m_sheet.columnWidth(c) + 4;
    // A table that upright would shrink its type much is turned.
    if (!landscape && width * 0.85 > 595 - 72 * (setup.left + setup.right))
        landscape = true;
    setA4(m_sheet, landscape);
    book.setPrintTitleRows(book.activeSheetIndex(), titleFirst, titleLast);
    const double paperWidth = landscape ? 842 : 595;
    const double paperHeight = landscape ? 595 : 842;
    const double printableWidth = paperWidth - 72 * (setup.left + setup.right);
    const double scale = width > printableWidth ? printableWidth / width : 1.0;
    double titles = 0;
    for (int r = titleFirst; r <= titleLast; ++r)
        titles += m_sheet.rowHeight(r);
    // A twentieth of the page is kept free for what the estimate misses (fonts, wrapped lines).
    m_pageBody = (paperHeight - 72 * (setup.top + setup.bottom)) / scale * 0.95 - titles;
    m_used = 0;
    for (int r = 1; r < row; ++r)
        m_used += m_sheet.rowHeight(r);
    m_used -= titles;
    return scale;
}

void Writer::keep(int firstRow)
{
    double height = 0;
    for (int r = firstRow; r < row; ++r)
        height += m_sheet.rowHeight(r);
    if (m_pageBody > 0 && m_used > 0 && m_used + height > m_pageBody) {
        m_sheet.addPageBreakAfter(firstRow - 1);
        m_used = height;
    } else {
        m_used += height;
    }
}

void setA4(Worksheet& sheet, bool landscape)
{
    SheetPageSetup setup = sheet.pageSetup().value_or(SheetPageSetup{});
    setup.paperSize = 9;
    setup.landscape = landscape;
    setup.fitToWidth = true;
    sheet.setPageSetup(setup);
}

QString organisationName(db::Database& database)
{
    return DbLookupValue(&database, QStringLiteral("select naim from INF;"), QStringLiteral("naim")).toString().trimmed();
}

std::unique_ptr<Workbook> openTemplate(const QString& templateName)
{
    std::unique_ptr<Workbook> book = Workbook::open(PrintTemplatePath(templateName));
    if (!book)
        book = std::make_unique<Workbook>();
    return book;
}

bool templateOrConsent(const QString& templateName, const QString& kindWord)
{
    return QFileInfo::exists(PrintTemplatePath(templateName)) || AskPrintWithoutTemplate(kindWord, templateName);
}

QString save(Workbook& book, QString base, const QString& kindWord)
{
    SanitizeFileName(base);
    return SavePrintForm(WorkbookPrintSaver(book), base, QStringLiteral(".xlsx"),
                         PrintResultTexts::forKind(kindWord));
}

}  // namespace paper
