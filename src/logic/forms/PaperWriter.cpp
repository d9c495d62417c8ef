#include "logic/forms/PaperWriter.h"

#include "data/common/DbAccess.h"
#include "data/common/OfficeHelpers.h"
#include "platform/db/JetFunctions.h"
#include "platform/db/PlainNumberText.h"
#include "platform/core/StatusReporter.h"
#include "platform/sheet/Worksheet.h"
#include "logic/forms/PrintOutput.h"

#include <QDate>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace paper {

QString gramsFormat(int digits)
{
    return digits > 0 ? QStringLiteral("0.") + QString(std::min(digits, 3), QLatin1Char('0')) : QStringLiteral("0");
}

int quantityDecimals(const QVariant& rule, const QVariant& unitGrams)
{
    const int r = rule.isNull() ? 0 : static_cast<int>(db::JetFunctions::leadingNumber(rule.toString()));
    if (r >= 1)
        return r - 1;
    const double grams = unitGrams.isNull() ? 0 : db::JetFunctions::leadingNumber(unitGrams.toString());
    return grams > 0 && grams < 1000 ? 0 : 3;
}

int decimalsShown(double quantity)
{
    int decimals = 0;
    while (decimals < 6 && std::abs(quantity * std::pow(10.0, decimals) - std::round(quantity * std::pow(10.0, decimals))) > 1e-6)
        ++decimals;
    return decimals;
}

int storedQuantityDecimals(double quantity, int decimals)
{
    return std::max(decimals, decimalsShown(quantity));
}

QString quantityFormat(int decimals)
{
    return decimals <= 0 ? QStringLiteral("#,##0") : QStringLiteral("#,##0.") + QString(decimals, QLatin1Char('0'));
}

QString storedQuantityFormat(double quantity, int decimals)
{
    return quantityFormat(storedQuantityDecimals(quantity, decimals));
}

QVariant storedQuantityCell(double value, int decimals)
{
    return QVariant::fromValue(StoredQuantity{value, decimals});
}

QString priceFormat(double price)
{
    return db::hasPartsOfKopeck(price) ? QStringLiteral("#,##0.00####") : kMoney;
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

void Writer::wrappedLine(const QString& value, int lastCol, bool bold)
{
    double width = 0;
    for (int c = 1; c <= lastCol; ++c)
        width += m_sheet.columnWidth(c);
    m_sheet.setText(row, 1, value);
    m_sheet.merge({row, 1, row, lastCol});
    m_sheet.setWrapText(CellRange::cell(row, 1), true);
    m_sheet.setVerticalAlignment(CellRange::cell(row, 1), VAlign::Top);
    if (bold)
        m_sheet.setBold(CellRange::cell(row, 1), true);
    // A bold letter takes a little more than a width unit.
    m_sheet.setRowHeight(row, row, std::min(409.0, 13.0 * wrappedLines(value, bold ? width * 0.9 : width) + 2));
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

int wrappedLines(const QString& text, double width)
{
    // A width unit holds about one letter, less the cell's padding.
    const double perLine = std::max(1.0, width - 1);
    int n = 0;
    for (const QString& part : text.split(QLatin1Char('\n'))) {
        // Words are not split: count the lines as the words fill them.
        int used = 0;
        int partLines = 1;
        // Blanks that open the text (an indented name) stay on its first line, before its first word.
        int lead = 0;
        while (lead < part.size() && part[lead] == QLatin1Char(' '))
            ++lead;
        for (const QString& word : part.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const int len = static_cast<int>(word.size()) + lead;
            lead = 0;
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
    return std::max(1, n);
}

void Writer::fitRow(const QList<std::pair<int, QString>>& wrapped, double lineHeight)
{
    int lines = 1;
    for (const auto& [col, value] : wrapped) {
        m_sheet.setWrapText(CellRange::cell(row, col), true);
        lines = std::max(lines, wrappedLines(value, m_sheet.columnWidth(col)));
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
    if (titleFirst > 0)
        book.setPrintTitleRows(book.activeSheetIndex(), titleFirst, titleLast);
    const double paperWidth = landscape ? 842 : 595;
    const double paperHeight = landscape ? 595 : 842;
    const double printableWidth = paperWidth - 72 * (setup.left + setup.right);
    const double scale = width > printableWidth ? printableWidth / width : 1.0;
    double titles = 0;
    for (int r = titleFirst; titleFirst > 0 && r <= titleLast; ++r)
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
        if (m_head > 0 && firstRow > m_head) {
            m_sheet.insertRow(firstRow);
            m_sheet.pasteFrom(m_sheet, CellRange::rows(m_head, m_head), firstRow, 1);
            ++row;
            m_used += m_sheet.rowHeight(firstRow);
        }
    } else {
        m_used += height;
    }
}

void Writer::newPage()
{
    m_sheet.addPageBreakAfter(row - 1);
    m_used = 0;
}

ReportTable::ReportTable(const QString& title, const QString& subtitle, std::vector<ReportColumn> columns, bool landscape)
    : m_landscape(landscape),
      m_book(QStringList{QStringLiteral("Отчет")}),
      m_sheet(*m_book.activeSheet()),
      m_writer(m_sheet),
      m_columns(std::move(columns))
{
    const int last = lastColumn();
    m_writer.row = 1;
    m_writer.line(title, last, true);
    m_writer.row = 2;
    m_writer.line(subtitle, last);
    m_sheet.setFontSize(CellRange::cell(2, 1), QStringLiteral("10"));
    double tableWidth = 0;
    for (const ReportColumn& c : m_columns)
        tableWidth += c.width;
    fitSubtitle(tableWidth, last);
    writeHeader(4, landscape);
}

ReportTable::ReportTable(const QString& title, const QString& subtitle, std::vector<ReportColumn> columns, bool landscape,
                         const StatementHead& head)
    : m_landscape(landscape),
      m_book(QStringList{QStringLiteral("Отчет")}),
      m_sheet(*m_book.activeSheet()),
      m_writer(m_sheet),
      m_columns(std::move(columns)),
      m_statement(true)
{
    // The title stands over the columns of the first page, where the requisites are read.
    const int first = firstPageColumns();
    m_writer.row = 1;
    m_writer.line(title, first, true);
    double width = 0;
    for (int i = 0; i < first; ++i)
        width += m_columns[static_cast<size_t>(i)].width;
    // A bold title of 12 points takes about one and a half width units a letter.
    m_sheet.setWrapText(CellRange::cell(1, 1), true);
    if (title.size() * 1.5 > width * 0.95)
        m_sheet.setRowHeight(1, 1, 16.0 * std::ceil(title.size() * 1.5 / std::max(10.0, width * 0.95)) + 2);
    for (int i = 0; i < lastColumn(); ++i)
        m_sheet.setColumnWidth(i + 1, i + 1, m_columns[static_cast<size_t>(i)].width);
    m_sheet.setText(2, 1, subtitle);
    writeHeader(writeHead(head) + 1, landscape);
    nameEachPage(head.pageTitle.isEmpty() ? title : head.pageTitle);
}

int ReportTable::firstPageColumns() const
{
    // The widths of the columns an A4 page holds at full size, with room to spare; a table a little
    // wider is printed smaller to fit the page.
    const double page = m_landscape ? 140 : 95;
    double total = 0;
    for (const ReportColumn& c : m_columns)
        total += c.width;
    if (total <= page / 0.85)
        return lastColumn();
    double width = 0;
    int fits = 0;
    while (fits < lastColumn() && width + m_columns[static_cast<size_t>(fits)].width <= page)
        width += m_columns[static_cast<size_t>(fits++)].width;
    return std::max(1, fits);
}

int ReportTable::writeHead(const StatementHead& head)
{
    const int first = firstPageColumns();
    const bool codes = !head.formCode.isEmpty() && first >= 5;
    // The codes block takes the three right columns of the first page, its captions over two of them;
    // the requisites stand at its left.
    const int textEnd = codes ? first - 3 : first;
    double width = 0;
    for (int i = 0; i < textEnd; ++i)
        width += m_columns[static_cast<size_t>(i)].width;
    const QString blank = QStringLiteral("________________________");
    const auto orBlank = [&blank](const QString& v) { return v.isEmpty() ? blank : v; };
    QStringList lines;
    if (!m_sheet.text(2, 1).isEmpty())
        lines << m_sheet.text(2, 1);
    lines << QStringLiteral("Учреждение: ") + orBlank(head.organisation)
          << QStringLiteral("Структурное подразделение: ") + orBlank(head.subdivision)
          << QStringLiteral("Склад: %1. Материально ответственное лицо: %2").arg(orBlank(head.store), orBlank(head.responsible));
    if (!head.period.isEmpty())
        lines << QStringLiteral("Период: ") + head.period;
    if (!head.prices.isEmpty())
        lines << QStringLiteral("Цены: ") + head.prices;
    lines << head.lines;
    int r = 2;
    for (const QString& text : lines) {
        m_writer.row = r;
        m_writer.paragraph(text, textEnd, std::max(10.0, width * 0.85));
        m_sheet.setFontSize(CellRange::cell(r, 1), QStringLiteral("10"));
        if (text.size() <= width * 0.85)
            m_sheet.setRowHeight(r, r, 13.5);
        ++r;
    }
    if (codes) {
        const int label = first - 2, value = first;
        const auto put = [&](int row, const QString& caption, const QVariant& v) {
            m_sheet.merge({row, label, row, value - 1});
            m_sheet.setText(row, label, caption);
            m_sheet.setHorizontalAlignment(CellRange::cell(row, label), HAlign::Right);
            if (v.typeId() == QMetaType::QDate && v.toDate().isValid()) {
                m_sheet.setDate(row, value, v.toDate());
                m_sheet.setNumberFormat(CellRange::cell(row, value), kDate);
            } else {
                m_sheet.setText(row, value, v.toString());
            }
            m_sheet.setHorizontalAlignment(CellRange::cell(row, value), HAlign::Center);
            m_sheet.setFontSize({row, label, row, value}, QStringLiteral("10"));
        };
        put(2, QString(), QStringLiteral("Коды"));
        put(3, QStringLiteral("Форма по ОКУД"), head.formCode);
        put(4, QStringLiteral("Дата"), head.date);
        put(5, QStringLiteral("по ОКПО"), head.okpo);
        int last = 5;
        for (const auto& [caption, v] : head.codes)
            put(++last, caption, v);
        m_sheet.setBorders({2, value, last, value}, QStringLiteral("medium"), QStringLiteral("thin"));
        r = std::max(r, last + 1);
    }
    return r;
}

void ReportTable::writeHeader(int top, bool landscape)
{
    const int last = lastColumn();
    bool groups = false;
    for (const ReportColumn& c : m_columns)
        groups = groups || !c.group.isEmpty();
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
    m_writer.row = m_headerEnd;
    m_writer.headerStyle(top, last);
    m_sheet.setFontSize({top, 1, m_headerEnd, last}, QStringLiteral("10"));
    m_writer.frame(top, last);

    SheetPageSetup page;
    page.left = page.right = 0.4;
    page.top = page.bottom = 0.5;
    m_sheet.setPageSetup(page);
    setA4(m_sheet, landscape);
    m_book.setPrintTitleRows(0, m_statement ? top : 1, m_headerEnd);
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
    m_writer.row = m_headerEnd + 1;
}

void ReportTable::fitRow(int row, const QList<std::pair<int, QString>>& texts)
{
    // A row whose texts all fit their columns keeps the height of its font.
    const bool wraps = std::any_of(texts.begin(), texts.end(), [this](const std::pair<int, QString>& t) {
        return t.second.size() > m_sheet.columnWidth(t.first) - 1;
    });
    if (!wraps)
        return;
    const int next = m_writer.row;
    m_writer.row = row;
    m_writer.fitRow(texts, 12.75);
    m_writer.row = next;
}

void ReportTable::row(const QList<QVariant>& cells, bool bold, bool money)
{
    const int r = m_writer.row;
    for (int i = 0; i < cells.size() && i < lastColumn(); ++i) {
        const QVariant& v = cells[i];
        const int col = i + 1;
        const ReportColumn& c = m_columns[static_cast<size_t>(i)];
        if (!v.isValid() || v.isNull())
            continue;
        if (v.typeId() == QMetaType::QDate)
            m_writer.date(col, v.toDate());
        else if (v.typeId() == qMetaTypeId<StoredQuantity>()) {
            const StoredQuantity q = v.value<StoredQuantity>();
            m_writer.number(col, q.value, storedQuantityFormat(q.value, q.decimals));
        }
        else if (v.typeId() == QMetaType::Double)
            m_writer.number(col, v.toDouble(), money || c.kind == ReportColumn::Money ? kMoney : kQuantity);
        else if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong)
            m_writer.number(col, v.toDouble(), kWhole);
        else
            m_writer.text(col, v.toString());
    }
    const CellRange line{r, 1, r, lastColumn()};
    m_sheet.setFontSize(line, QStringLiteral("10"));
    m_writer.frame(r, lastColumn());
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
    ++m_writer.row;
}

void ReportTable::formatLastRowCell(int column, const QString& numberFormat)
{
    if (m_writer.row > 1 && column >= 1 && column <= lastColumn())
        m_sheet.setNumberFormat(CellRange::cell(m_writer.row - 1, column), numberFormat);
}

void ReportTable::repeatColumns(int first, int last)
{
    m_book.setPrintTitleColumns(0, first, last);
    // A statement's head already stands over the columns of its first page.
    if (m_statement)
        return;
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

void ReportTable::fitSubtitle(double width, int lastCol)
{
    // A subtitle longer than its row is wide wraps onto the lines it needs rather than running off the
    // page.
    const QString text = m_sheet.text(2, 1);
    if (text.size() <= width * 0.95)
        return;
    const int next = m_writer.row;
    m_writer.row = 2;
    m_writer.paragraph(text, lastCol, std::max(10.0, width * 0.95));
    m_sheet.setHorizontalAlignment(CellRange::cell(2, 1), HAlign::Center);
    m_writer.row = next;
}

void ReportTable::caption(const QString& text)
{
    const CellRange line{m_writer.row, 1, m_writer.row, lastColumn()};
    m_sheet.setBold(line, true);
    // A caption longer than the table is wide wraps onto the lines it needs.
    double width = 0;
    for (const ReportColumn& c : m_columns)
        width += c.width;
    m_writer.paragraph(text, lastColumn(), std::max(10.0, width * 0.95));
    m_sheet.setFontSize(line, QStringLiteral("10"));
    m_sheet.setBorders(line, QStringLiteral("thin"), QString());
    ++m_writer.row;
}

void ReportTable::footer(const QStringList& lines)
{
    ++m_writer.row;
    double width = 0;
    for (const ReportColumn& c : m_columns)
        width += c.width;
    for (const QString& text : lines) {
        const int r = m_writer.row++;
        m_sheet.setText(r, 1, text);
        const CellRange line{r, 1, r, lastColumn()};
        m_sheet.merge(line);
        m_sheet.setFontSize(line, QStringLiteral("10"));
        m_sheet.setVerticalAlignment(line, VAlign::Bottom);
        // A line longer than a narrow table is wide wraps onto the lines it needs.
        const double perLine = std::max(10.0, width * 0.85);
        if (text.size() > perLine) {
            m_sheet.setWrapText(line, true);
            m_sheet.setRowHeight(r, r, 13.0 * std::ceil(text.size() / perLine) + 7);
        } else {
            m_sheet.setRowHeight(r, r, 20);
        }
    }
}

void ReportTable::signatures(const QList<std::pair<QString, QString>>& people)
{
    QStringList lines;
    for (const auto& [role, name] : people)
        lines << signatureLine(role, name);
    footer(lines);
}

QString statementPageFooter(const QString& pageTitle)
{
    QString named = pageTitle;
    named.replace(QLatin1Char('&'), QStringLiteral("&&"));
    return QStringLiteral("&L&10") + named + QStringLiteral("&R&10Лист &P из &N");
}

QString signatureLine(const QString& role, const QString& name)
{
    return role + QStringLiteral("  ______________ / ") + (name.isEmpty() ? QStringLiteral("________________________") : name)
        + QStringLiteral(" /");
}

void ReportTable::nameEachPage(const QString& pageTitle)
{
    paper::nameEachPage(m_sheet, pageTitle);
}

QString ReportTable::save(const QString& baseName, const QString& kindWord)
{
    StatusReporter::current().setStatusText(QString());
    return paper::save(m_book, baseName, kindWord);
}

void nameEachPage(Worksheet& sheet, const QString& pageTitle)
{
    SheetPageSetup page = sheet.pageSetup().value_or(SheetPageSetup{});
    page.footerText = statementPageFooter(pageTitle);
    sheet.setPageSetup(page);
}

void setA4(Worksheet& sheet, bool landscape)
{
    SheetPageSetup setup = sheet.pageSetup().value_or(SheetPageSetup{});
    setup.paperSize = 9;
    setup.landscape = landscape;
    setup.fitToWidth = true;
    sheet.setPageSetup(setup);
}

int firstPageEnd(const Worksheet& sheet, const QList<int>& groupEnds)
{
    if (groupEnds.isEmpty())
        return 0;
    double width = 0;
    int last = groupEnds.first();
    int col = 1;
    for (const int end : groupEnds) {
        for (; col <= end; ++col)
            width += sheet.columnWidth(col);
        if (width > kLandscapePageWidth)
            break;
        last = end;
    }
    return last;
}

bool breakAcross(Workbook& book, Worksheet& sheet, int titleColumns, const QList<int>& groupEnds)
{
    const int first = firstPageEnd(sheet, groupEnds);
    if (groupEnds.isEmpty() || first >= groupEnds.last())
        return false;
    book.setPrintTitleColumns(book.activeSheetIndex(), 1, titleColumns);
    double names = 0;
    for (int c = 1; c <= titleColumns; ++c)
        names += sheet.columnWidth(c);
    sheet.addColumnBreakAfter(first);
    double used = names;
    int previous = first;
    for (const int end : groupEnds) {
        if (end <= first)
            continue;
        double group = 0;
        for (int c = previous + 1; c <= end; ++c)
            group += sheet.columnWidth(c);
        if (used > names && used + group > kLandscapePageWidth) {
            sheet.addColumnBreakAfter(previous);
            used = names;
        }
        used += group;
        previous = end;
    }
    return true;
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
