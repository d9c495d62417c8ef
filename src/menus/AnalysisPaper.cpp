#include "menus/AnalysisPaper.h"

#include "data/common/AppState.h"
#include "data/common/DbAccess.h"
#include "data/common/SqlLiterals.h"
#include "data/common/WindowCodes.h"
#include "logic/planning/AnalysisPrint.h"
#include "menus/frmRashod.h"
#include "platform/controls/ComboBoxControl.h"
#include "platform/controls/ListViewControl.h"
#include "platform/core/StatusReporter.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "platform/sheet/Workbook.h"
#include "logic/forms/PaperWriter.h"
#include "logic/forms/SheetCellValue.h"

#include <QLabel>

namespace {

const QString kTemplate = QStringLiteral("Анализ план-меню.xlsx");
// The sign of a value the window marks (outside its norm's tolerance, or missing).
const QString kMarkSign = QStringLiteral(" (!)");

// The visible columns of a list: from column 2 on (column 1 holds the list's own sort text), those with a width.
QList<int> shownColumns(const ListViewControl& list)
{
    QList<int> columns;
    for (int c = 2; c <= list.columnCount(); ++c)
        if (list.columnWidthTwips(c) > 0)
            columns << c;
    return columns;
}

QString eaterTypesOf(long long menuTypeId)
{
    QStringList names;
    if (db::Database* database = currentDatabase()) {
        auto rs = database->openRecordset(QStringLiteral("select ename from type_eating where status=true and id_type_menu=") +
                                              SqlInteger(menuTypeId) + QStringLiteral(" order by id;"),
                                          db::RecordsetType::Snapshot);
        for (; !rs->eof(); rs->moveNext())
            names << rs->value(0).toString().trimmed();
    }
    return names.join(QStringLiteral(", "));
}

bool isRed(const ListViewControl& list, int row, int col)
{
    const QColor c = list.textColor(row, col);
    return c.isValid() && c.red() > 200 && c.green() < 80 && c.blue() < 80;
}

// One list as a table: its caption row (printed on every page when it is the first table) and its rows.
int writeList(paper::Writer& w, Workbook& book, const ListViewControl& list, bool first, AnalysisPaperResult& result)
{
    Worksheet& sheet = w.sheet();
    const QList<int> columns = shownColumns(list);
    const int lastCol = static_cast<int>(columns.size());
    const int top = w.row;
    QStringList captions;
    for (int c : columns)
        captions << list.columnCaption(c);
    w.header(captions, 40);
    ++w.row;
    if (first)
        w.beginPages(book, false, lastCol, top, top);
    for (int r = 1; r <= list.rowCount(); ++r) {
        QList<std::pair<int, QString>> wrapped;
        for (int i = 0; i < lastCol; ++i) {
            QString text = list.text(r, columns[i]).trimmed();
            const bool red = isRed(list, r, columns[i]) && !text.isEmpty();
            const SheetCellValue value = SheetCellValueOf(text);
            // A value outside its norm carries the sign on paper, whatever else is bold: a number stays a
            // number and shows the sign through its format.
            if (red && value.kind == SheetCellValue::Text)
                text += kMarkSign;
            WriteCellByValueRule(sheet, w.row, i + 1, text);
            if (red && value.kind == SheetCellValue::Number)
                sheet.setNumberFormat(CellRange::cell(w.row, i + 1), QStringLiteral("General\"") + kMarkSign + QStringLiteral("\""));
            if (value.kind == SheetCellValue::Text)
                wrapped.append({i + 1, text});
            if (list.isBold(r, columns[i]))
                sheet.setBold(CellRange::cell(w.row, i + 1), true);
            if (red)
                ++result.marked;
        }
        w.fitRow(wrapped);
        ++w.row;
        w.keep(w.row - 1);
        ++result.rows;
    }
    sheet.setBorders({top, 1, w.row - 1, lastCol}, QStringLiteral("thin"), QStringLiteral("thin"));
    return lastCol;
}

class AnalysisPaperPrint : public AnalysisPrint {
public:
    bool printAnalysis(frmRashod& window, bool school) override
    {
        if (!paper::templateOrConsent(kTemplate, QStringLiteral("анализа ")))
            return true;
        StatusReporter::current().setStatusText(QStringLiteral("Идет создание печатной формы анализа."));
        std::unique_ptr<Workbook> book = paper::openTemplate(kTemplate);
        FillAnalysisPaper(*book, window, school);
        QString name = window.windowTitle();
        name.remove(QLatin1Char('*')).remove(QLatin1Char('"'));
        // The window's caption names the analysis and the menu type.
        paper::save(*book, name.simplified(), QStringLiteral("анализа "));
        return true;
    }
};

}  // namespace

AnalysisPaperResult FillAnalysisPaper(Workbook& book, frmRashod& window, bool school)
{
    AnalysisPaperResult result;
    Worksheet& sheet = *book.activeSheet();
    paper::Writer w(sheet);
    const QList<int> columns = shownColumns(*window.Спр);
    const int lastCol = std::max(1, static_cast<int>(columns.size()));
    // Column widths as the window gives them: about 110 twips a width unit.
    double total = 0;
    int widest = 1;
    for (int i = 0; i < columns.size(); ++i) {
        // No narrower than the longest word of its caption, set in bold.
        qsizetype word = 0;
        for (const QString& w : window.Спр->columnCaption(columns[i]).split(QLatin1Char(' '), Qt::SkipEmptyParts))
            word = std::max(word, w.size());
        const double width = std::clamp(std::max(window.Спр->columnWidthTwips(columns[i]) / 110.0, 1.15 * static_cast<double>(word) + 1), 6.0, 45.0);
        sheet.setColumnWidth(i + 1, i + 1, width);
        total += width;
        if (width > sheet.columnWidth(widest))
            widest = i + 1;
    }
    // A list of few columns still gets the page's width for its title and names.
    if (!columns.isEmpty() && total < 95)
        sheet.setColumnWidth(widest, widest, sheet.columnWidth(widest) + 95 - total);
    total = std::max(total, 95.0);
    QString title = window.windowTitle();
    title.remove(QLatin1Char('*'));
    const long long menuType = appState().currentTypeMenuId;
    if (db::Database* database = currentDatabase()) {
        w.text(1, paper::organisationName(*database));
        sheet.merge({w.row, 1, w.row, lastCol});
        ++w.row;
    }
    w.line(title.simplified(), lastCol, true);
    sheet.setWrapText(CellRange::cell(w.row, 1), true);
    sheet.setRowHeight(w.row, w.row, title.size() > total * 0.8 ? 32 : 17);
    ++w.row;
    QStringList lines{QStringLiteral("Тип меню: ") + frmRashod::menuTypeDisplayName(menuType) +
                      (school ? QStringLiteral(" (школьное)") : QStringLiteral(" (дошкольное)"))};
    const QString range = window.Label1 ? window.Label1->text().trimmed() : QString();
    if (!range.isEmpty())
        lines << range;
    lines << QStringLiteral("Типы довольствующихся: ") + eaterTypesOf(menuType);
    if (window.analysisMode() == KindDistributionAnalysis && window.Cm1 && !window.Cm1->currentText().isEmpty())
        lines << QStringLiteral("Распределение показателя: ") + window.Cm1->currentText();
    for (const QString& l : lines) {
        w.paragraph(l, lastCol, total * 0.9);
        ++w.row;
    }
    ++w.row;
    writeList(w, book, *window.Спр, true, result);
    if (window.Спр2 && window.Спр2->isVisible() && window.Спр2->rowCount() > 0 && !shownColumns(*window.Спр2).isEmpty()) {
        w.row += 1;
        writeList(w, book, *window.Спр2, false, result);
    }
    if (result.marked > 0) {
        ++w.row;
        w.paragraph(QStringLiteral("Знаком «(!)» отмечены значения вне допуска нормы (выше или ниже нее) и недостающие."), lastCol,
                    total * 0.9);
        ++w.row;
    }
    return result;
}

void RegisterAnalysisPaper()
{
    static AnalysisPaperPrint print;
    installAnalysisPrint(&print);
}
