#include "store/ReportSheet.h"

#include "data/common/OfficeHelpers.h"
#include "platform/core/StatusReporter.h"
#include "platform/sheet/Worksheet.h"
#include "printing/PaperWriter.h"
#include "printing/PrintOutput.h"

#include <QDate>
#include <algorithm>
#include <cmath>

namespace {

const QString kDateFormat = QStringLiteral("dd.mm.yyyy");
const QString kQuantityFormat = QStringLiteral("#,##0.000");
const QString kMoneyFormat = QStringLiteral("#,##0.00");   // "# ##0,00" in the Russian way

}  // namespace

ReportSheet::ReportSheet(const QString& title, const QString& subtitle, std::vector<ReportColumn> columns, bool landscape)
    : m_landscape(landscape), m_book(QStringList{QStringLiteral("Отчет")}), m_sheet(*m_book.activeSheet()), m_columns(std::move(columns))
{
    const int last = lastColumn();
    m_sheet.setText(1, 1, title);
    m_sheet.setBold(CellRange::cell(1, 1), true);
    m_sheet.setFontSize(CellRange::cell(1, 1), QStringLiteral("12"));
    m_sheet.merge({1, 1, 1, last});
    m_sheet.setHorizontalAlignment(CellRange::cell(1, 1), HAlign::Center);
    m_sheet.setText(2, 1, subtitle);
    m_sheet.setFontSize(CellRange::cell(2, 1), QStringLiteral("10"));
    m_sheet.merge({2, 1, 2, last});
    m_sheet.setHorizontalAlignment(CellRange::cell(2, 1), HAlign::Center);
    double tableWidth = 0;
    for (const ReportColumn& c : m_columns)
        tableWidth += c.width;
    fitSubtitle(tableWidth, last);

    bool groups = false;
    for (const ReportColumn& c : m_columns)
        groups = groups || !c.group.isEmpty();
    const int top = 4;
    m_headerEnd = groups ? top + 1 : top;
    for (int i = 0; i < last; ++i) {
        const ReportColumn& c = m_columns[static_cast<size_t>(i)];
        const int col = i + 1;
        m_sheet.setColumnWidth(col, col, c.width);
        if (c.group.isEmpty()) {
            m_sheet.setText(top, col, c.caption);
            if (groups)
                m_sheet.merge({top, col, top + 1, col});
        } else {
            if (i == 0 || m_columns[static_cast<size_t>(i - 1)].group != c.group) {
                int end = i;
                while (end + 1 < last && m_columns[static_cast<size_t>(end + 1)].group == c.group)
                    ++end;
                m_sheet.setText(top, col, c.group);
                m_sheet.merge({top, col, top, end + 1});
            }
            m_sheet.setText(top + 1, col, c.caption);
        }
    }
    const CellRange header{top, 1, m_headerEnd, last};
    m_sheet.setBold(header, true);
    m_sheet.setFontSize(header, QStringLiteral("10"));
    m_sheet.setWrapText(header, true);
    m_sheet.setHorizontalAlignment(header, HAlign::Center);
    m_sheet.setVerticalAlignment(header, VAlign::Center);
    m_sheet.setBorders(header, QStringLiteral("thin"), QStringLiteral("thin"));
    m_next = m_headerEnd + 1;

    SheetPageSetup page;
    page.landscape = landscape;
    page.paperSize = 9;
    page.left = page.right = 0.4;
    page.top = page.bottom = 0.5;
    page.fitToWidth = true;
    m_sheet.setPageSetup(page);
    m_book.setPrintTitleRows(0, 1, m_headerEnd);
    // A group caption over narrow columns wraps in the width of its columns together.
    if (groups) {
        int lines = 1;
        for (int i = 0; i < last;) {
            const QString& group = m_columns[static_cast<size_t>(i)].group;
            double width = 0;
            int end = i;
            for (; end < last && m_columns[static_cast<size_t>(end)].group == group; ++end)
                width += m_columns[static_cast<size_t>(end)].width;
            if (!group.isEmpty())
                lines = std::max(lines, static_cast<int>(std::ceil(group.size() * 1.15 / std::max(1.0, width - 1))));
            i = end;
        }
        if (lines > 1)
            m_sheet.setRowHeight(top, top, 12.75 * lines + 2.5);
    }
    // The lowest header row gets the lines its captions wrap to (the office suite keeps a stored height).
    QList<std::pair<int, QString>> captions;
    for (int i = 0; i < last; ++i)
        captions.append({i + 1, m_columns[static_cast<size_t>(i)].caption});
    fitRow(m_headerEnd, captions);
}

void ReportSheet::fitRow(int row, const QList<std::pair<int, QString>>& texts)
{
    // A row whose texts all fit their columns keeps the height of its font.
    const bool wraps = std::any_of(texts.begin(), texts.end(), [this](const std::pair<int, QString>& t) {
        return t.second.size() > m_sheet.columnWidth(t.first) - 1;
    });
    if (!wraps)
        return;
    paper::Writer writer(m_sheet);
    writer.row = row;
    writer.fitRow(texts, 12.75);
}

void ReportSheet::row(const QList<QVariant>& cells, bool bold, bool money)
{
    const int r = m_next++;
    for (int i = 0; i < cells.size() && i < lastColumn(); ++i) {
        const QVariant& v = cells[i];
        const int col = i + 1;
        const ReportColumn& c = m_columns[static_cast<size_t>(i)];
        if (!v.isValid() || v.isNull())
            continue;
        if (v.typeId() == QMetaType::QDate) {
            m_sheet.setDate(r, col, v.toDate());
            m_sheet.setNumberFormat(CellRange::cell(r, col), kDateFormat);
        } else if (v.typeId() == QMetaType::Double) {
            m_sheet.setNumber(r, col, v.toDouble());
            m_sheet.setNumberFormat(CellRange::cell(r, col), money || c.kind == ReportColumn::Money ? kMoneyFormat : kQuantityFormat);
        } else if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong) {
            m_sheet.setNumber(r, col, v.toDouble());
        } else {
            m_sheet.setText(r, col, v.toString());
        }
    }
    const CellRange line{r, 1, r, lastColumn()};
    m_sheet.setFontSize(line, QStringLiteral("10"));
    m_sheet.setBorders(line, QStringLiteral("thin"), QStringLiteral("thin"));
    m_sheet.setVerticalAlignment(line, VAlign::Top);
    QList<std::pair<int, QString>> texts;
    for (int i = 0; i < lastColumn(); ++i)
        if (m_columns[static_cast<size_t>(i)].kind == ReportColumn::Text) {
            m_sheet.setWrapText(CellRange::cell(r, i + 1), true);
            if (i < cells.size() && cells[i].typeId() == QMetaType::QString)
                texts.append({i + 1, cells[i].toString()});
        }
    // A long name takes the lines it wraps to instead of running over the next row.
    fitRow(r, texts);
    if (bold)
        m_sheet.setBold(line, true);
}

void ReportSheet::repeatColumns(int first, int last)
{
    m_book.setPrintTitleColumns(0, first, last);
    // The widths of the columns an A4 page holds at full size, with room to spare.
    const double page = m_landscape ? 140 : 95;
    double width = 0;
    int fits = 0;
    while (fits < lastColumn() && width + m_columns[static_cast<size_t>(fits)].width <= page)
        width += m_columns[static_cast<size_t>(fits++)].width;
    if (fits >= lastColumn() || fits < 1)
        return;
    m_sheet.merge({1, 1, 1, fits});
    m_sheet.merge({2, 1, 2, fits});
    fitSubtitle(width, fits);
}

void ReportSheet::fitSubtitle(double width, int lastCol)
{
    // A subtitle longer than its row is wide wraps onto the lines it needs rather than running off the
    // page.
    const QString text = m_sheet.text(2, 1);
    if (text.size() <= width * 0.95)
        return;
    paper::Writer writer(m_sheet);
    writer.row = 2;
    writer.paragraph(text, lastCol, std::max(10.0, width * 0.95));
    m_sheet.setHorizontalAlignment(CellRange::cell(2, 1), HAlign::Center);
}

void ReportSheet::caption(const QString& text)
{
    const int r = m_next++;
    m_sheet.setText(r, 1, text);
    const CellRange line{r, 1, r, lastColumn()};
    m_sheet.merge(line);
    m_sheet.setBold(line, true);
    // A caption longer than the table is wide wraps onto the lines it needs.
    double width = 0;
    for (const ReportColumn& c : m_columns)
        width += c.width;
    paper::Writer writer(m_sheet);
    writer.row = r;
    writer.paragraph(text, lastColumn(), std::max(10.0, width * 0.95));
    m_sheet.setFontSize(line, QStringLiteral("10"));
    m_sheet.setBorders(line, QStringLiteral("thin"), QString());
}

void ReportSheet::footer(const QStringList& lines)
{
    ++m_next;
    for (const QString& text : lines) {
        const int r = m_next++;
        m_sheet.setText(r, 1, text);
        const CellRange line{r, 1, r, lastColumn()};
        m_sheet.merge(line);
        m_sheet.setFontSize(line, QStringLiteral("10"));
        m_sheet.setRowHeight(r, r, 20);
        m_sheet.setVerticalAlignment(line, VAlign::Bottom);
    }
}


QString ReportSheet::save(QString baseName)
{
    SanitizeFileName(baseName);
    StatusReporter::current().setStatusText(QString());
    return SavePrintForm(WorkbookPrintSaver(m_book), baseName,
                         QStringLiteral(".xlsx"), PrintResultTexts::forKind(QStringLiteral("отчета ")));
}
