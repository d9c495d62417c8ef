#include "menus/AnalysisPaper.h"
#include "logic/planning/DistributionAnalysis.h"

#include "data/common/AppState.h"
#include "data/common/DbAccess.h"
#include "data/common/WindowCodes.h"
#include "logic/planning/AnalysisPrint.h"
#include "logic/planning/DishRepetitionAnalysis.h"
#include "logic/planning/ProductsByDishAnalysis.h"
#include "menus/AnalysisWindow.h"
#include "platform/controls/ComboBoxControl.h"
#include "platform/controls/ListViewControl.h"
#include "platform/core/StatusReporter.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "platform/db/JetValue.h"
#include "platform/sheet/Workbook.h"
#include "logic/forms/PaperWriter.h"
#include "logic/forms/SheetCellValue.h"

#include <QLabel>
#include <QPlainTextEdit>

#include <algorithm>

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
        auto rs = database->openRecordset(QStringLiteral("select ename from type_eating where status=true and id_type_menu=? order by id;"),
                                          db::RecordsetType::Snapshot, {menuTypeId});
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
// A later table's rows from `keepFrom` on (the lines that introduce it) stand on a page with its caption
// row and first row; 0: from its caption row. With `centredFigures` the columns after the first stand
// centred: where a column of numbers meets one of ranges ("20 - 25"), a right-aligned figure beside a
// left-aligned one would read as one text.
int writeList(paper::Writer& w, Workbook& book, const ListViewControl& list, bool first, AnalysisPaperResult& result,
              bool centredFigures = false, int keepFrom = 0)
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
        if (centredFigures && lastCol > 1)
            sheet.setHorizontalAlignment({w.row, 2, w.row, lastCol}, HAlign::Center);
        ++w.row;
        // The page count takes a later table's caption row (and what introduces it) with its first row.
        w.keep(r == 1 && !first ? (keepFrom > 0 ? keepFrom : top) : w.row - 1);
        ++result.rows;
    }
    sheet.setBorders({top, 1, w.row - 1, lastCol}, QStringLiteral("thin"), QStringLiteral("thin"));
    return lastCol;
}

// A table of the paper's own columns (caption, width): its header, printed on every page.
struct OwnColumn {
    QString caption;
    double width = 10;
};

int writeOwnHeader(paper::Writer& w, Workbook& book, const std::vector<OwnColumn>& columns)
{
    const int top = w.row;
    QStringList captions;
    for (const OwnColumn& c : columns)
        captions << c.caption;
    w.header(captions, 40);
    ++w.row;
    w.beginPages(book, false, static_cast<int>(columns.size()), top, top);
    return top;
}

QString idOf(const ListViewControl& list, int row)
{
    return list.text(row, list.columnCount()).trimmed();
}

// The repetition of dishes: every dish of the plan-menu with the days it is served on, the days around
// which it stands again within three days marked, and whether it repeats.
void writeRepetition(paper::Writer& w, Workbook& book, const ListViewControl& list, const std::vector<OwnColumn>& columns,
                     AnalysisPaperResult& result)
{
    Worksheet& sheet = w.sheet();
    const int top = writeOwnHeader(w, book, columns);
    const long long menuType = appState().currentTypeMenuId;
    for (int r = 1; r <= list.rowCount(); ++r) {
        const bool repeated = isRed(list, r, 3);
        QStringList days;
        for (const AnalysisRow& day : DishDayRows(menuType, QStringLiteral("0%1").arg(idOf(list, r)).toLongLong())) {
            if (day.cells.empty())
                continue;
            const AnalysisCell& cell = day.cells.front();
            days << cell.text.trimmed() + (cell.colour == AnalysisCell::Colour::Red ? kMarkSign : QString());
        }
        const QString dish = list.text(r, 3).trimmed();
        const QString served = days.join(QStringLiteral(", "));
        w.text(1, list.text(r, 2).trimmed());
        w.text(2, dish);
        w.text(3, served);
        w.text(4, repeated ? QStringLiteral("да") + kMarkSign : QStringLiteral("нет"));
        sheet.setWrapText({w.row, 1, w.row, 4}, true);
        sheet.setVerticalAlignment({w.row, 1, w.row, 4}, VAlign::Top);
        w.fitRow({{2, dish}, {3, served}});
        if (repeated) {
            sheet.setBold({w.row, 2, w.row, 4}, true);
            ++result.marked;
        }
        ++w.row;
        w.keep(w.row - 1);
        ++result.rows;
    }
    sheet.setBorders({top, 1, w.row - 1, static_cast<int>(columns.size())}, QStringLiteral("thin"), QStringLiteral("thin"));
}

// The eater types of the plan-menu: id and short name.
std::vector<std::pair<long long, QString>> menuEaterTypes(long long menuType)
{
    std::vector<std::pair<long long, QString>> types;
    if (db::Database* database = currentDatabase()) {
        auto rs = database->openRecordset(QStringLiteral("select id, shname from type_eating where status=true and id_type_menu=? order by id;"),
                                          db::RecordsetType::Snapshot, {menuType});
        for (; !rs->eof(); rs->moveNext())
            types.emplace_back(rs->value(0).toLongLong(), rs->value(1).toString().trimmed());
    }
    return types;
}

double lookupNumber(const QString& sql, const QString& field, const db::SqlParams& params)
{
    return db::JetValue::toNumber(DbLookupValue(sql, field, params)).value_or(0);
}

// The gross grams of product `product` in a portion of the plan-menu's dish for the eater type: its
// grams in 100 g of the dish that holds it, times the portion; a nested dish's through its net weight in
// the plan-menu's dish above it. 0 where the dish has no output for the type.
double portionGrams(long long product, long long dish, long long parent, long long type)
{
    const auto gross = [&](long long card) {
        return lookupNumber(QStringLiteral("select sum(brutto) as g from recipes where id_card_recipes=? and id_product=? and iscard=0 and "
                                           "isvariant=0 and iscomment=0;"),
                            QStringLiteral("g"), {card, product});
    };
    const auto output = [&](long long card) {
        return lookupNumber(QStringLiteral("select (iif(output1 is null,0,output1)+iif(output2 is null,0,output2)+iif(output3 is null,0,output3)) "
                                           "as g from [output] where id_card_recipe=? and id_type_eating=?;"),
                            QStringLiteral("g"), {card, type});
    };
    if (parent <= 0)
        return gross(dish) * output(dish) / 100.0;
    const double net = lookupNumber(QStringLiteral("select sum(netto) as g from recipes where id_card_recipes=? and id_product=? and iscard=-1 "
                                                   "and isvariant=0 and iscomment=0;"),
                                    QStringLiteral("g"), {parent, dish});
    return gross(dish) * net / 100.0 * output(parent) / 100.0;
}

// The products by dish: for every product of the plan-menu, each dish it stands in (a nested dish under
// the plan-menu's dish) with the days it is served on and the product's gross grams in a portion of each
// eater type.
void writeProductsByDish(paper::Writer& w, Workbook& book, const ListViewControl& list, const std::vector<OwnColumn>& columns,
                         const std::vector<std::pair<long long, QString>>& types, AnalysisPaperResult& result)
{
    Worksheet& sheet = w.sheet();
    const int top = writeOwnHeader(w, book, columns);
    for (int r = 1; r <= list.rowCount(); ++r) {
        const long long product = QStringLiteral("0%1").arg(idOf(list, r)).toLongLong();
        const QString name = list.text(r, 2).trimmed();
        // A line per dish (and nested dish) the product stands in, with the days it is served on.
        struct Line {
            QString dish, nested;
            long long dishId = 0, parent = 0;
            QStringList days;
        };
        std::vector<Line> lines;
        for (const AnalysisRow& row : ProductDishRows(product)) {
            const auto text = [&](std::size_t i) { return i < row.cells.size() ? row.cells[i].text.trimmed() : QString(); };
            const long long dishId = text(5).toLongLong(), parent = text(4).toLongLong();
            auto it = std::find_if(lines.begin(), lines.end(), [&](const Line& l) { return l.dishId == dishId && l.parent == parent && l.dish == text(1); });
            if (it == lines.end()) {
                lines.push_back({text(1), text(2), dishId, parent, {}});
                it = lines.end() - 1;
            }
            it->days << text(0);
        }
        const int first = w.row;
        for (const Line& line : lines) {
            const QString days = line.days.join(QStringLiteral(", "));
            w.text(1, name);
            w.text(2, days);
            w.text(3, line.dish);
            w.text(4, line.nested);
            for (std::size_t t = 0; t < types.size(); ++t) {
                const double grams = portionGrams(product, line.dishId, line.parent, types[t].first);
                if (grams > 0)
                    w.number(5 + static_cast<int>(t), grams, paper::kTenths);
            }
            sheet.setWrapText({w.row, 1, w.row, 4}, true);
            sheet.setVerticalAlignment({w.row, 1, w.row, static_cast<int>(columns.size())}, VAlign::Top);
            w.fitRow({{1, name}, {2, days}, {3, line.dish}, {4, line.nested}});
            ++w.row;
            ++result.rows;
        }
        if (w.row > first)
            w.keep(first);
    }
    sheet.setBorders({top, 1, w.row - 1, static_cast<int>(columns.size())}, QStringLiteral("thin"), QStringLiteral("thin"));
}

class AnalysisPaperPrint : public AnalysisPrint {
public:
    bool printAnalysis(AnalysisWindow& window, bool school) override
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

AnalysisPaperResult FillAnalysisPaper(Workbook& book, AnalysisWindow& window, bool school)
{
    AnalysisPaperResult result;
    Worksheet& sheet = *book.activeSheet();
    paper::Writer w(sheet);
    // The repetition of dishes and the products by dish print every dish's days and every product's
    // dishes with their quantities, not only those of the row the window has chosen.
    const int mode = window.analysisMode();
    std::vector<OwnColumn> own;
    std::vector<std::pair<long long, QString>> types;
    if (mode == KindDishRepetitionAnalysis) {
        own = {{QStringLiteral("№ карты/№ рецептуры"), 12}, {QStringLiteral("Блюдо"), 36}, {QStringLiteral("Дни подачи"), 36},
               {QStringLiteral("Повтор в пределах 3 дней"), 11}};
    } else if (mode == KindProductsByDishAnalysis) {
        types = menuEaterTypes(appState().currentTypeMenuId);
        own = {{QStringLiteral("Продукт"), 20}, {QStringLiteral("Дни подачи"), 18}, {QStringLiteral("Блюдо плана-меню"), 26},
               {QStringLiteral("Вложенное блюдо"), 20}};
        for (const auto& [id, name] : types)
            own.push_back({name + QStringLiteral(", г брутто"), 9});
    }
    const QList<int> columns = own.empty() ? shownColumns(*window.resultList) : QList<int>();
    const int lastCol = own.empty() ? std::max(1, static_cast<int>(columns.size())) : static_cast<int>(own.size());
    // Column widths as the window gives them: about 110 twips a width unit.
    double total = 0;
    int widest = 1;
    for (int i = 0; i < static_cast<int>(own.size()); ++i) {
        sheet.setColumnWidth(i + 1, i + 1, own[static_cast<size_t>(i)].width);
        total += own[static_cast<size_t>(i)].width;
    }
    for (int i = 0; i < columns.size(); ++i) {
        // No narrower than the longest word of its caption, set in bold.
        qsizetype word = 0;
        for (const QString& w : window.resultList->columnCaption(columns[i]).split(QLatin1Char(' '), Qt::SkipEmptyParts))
            word = std::max(word, w.size());
        double width = std::clamp(std::max(window.resultList->columnWidthTwips(columns[i]) / 110.0, 1.15 * static_cast<double>(word) + 1), 6.0, 45.0);
        // The distribution's shares and their norms, a range with its mark ("30 - 35 (!)") among them, each
        // with room to stand apart from its neighbour.
        if (mode == KindDistributionAnalysis && i > 0)
            width = std::max(width, 14.0);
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
        w.wrappedLine(paper::organisationName(*database), lastCol);
        ++w.row;
    }
    w.line(title.simplified(), lastCol, true);
    sheet.setWrapText(CellRange::cell(w.row, 1), true);
    sheet.setRowHeight(w.row, w.row, title.size() > total * 0.8 ? 32 : 17);
    ++w.row;
    QStringList lines{QStringLiteral("Тип меню: ") + AnalysisWindow::menuTypeDisplayName(menuType) +
                      (school ? QStringLiteral(" (школьное)") : QStringLiteral(" (дошкольное)"))};
    const QString range = window.rangeLabel ? window.rangeLabel->text().trimmed() : QString();
    if (!range.isEmpty())
        lines << range;
    lines << QStringLiteral("Типы довольствующихся: ") + eaterTypesOf(menuType);
    if (window.analysisMode() == KindDistributionAnalysis && window.selectorCombo && !window.selectorCombo->currentText().isEmpty())
        lines << QStringLiteral("Распределение показателя: ") + window.selectorCombo->currentText();
    // What the average day is made of (a day without dishes counted in) belongs with what was analysed.
    if (!window.analysedDaysNote().isEmpty())
        lines << window.analysedDaysNote();
    for (const QString& l : lines) {
        w.paragraph(l, lastCol, total * 0.9);
        ++w.row;
    }
    ++w.row;
    if (mode == KindDishRepetitionAnalysis) {
        writeRepetition(w, book, *window.resultList, own, result);
        ++w.row;
        w.paragraph(QStringLiteral("Повтор — блюдо подается снова в пределах 3 дней (дни плана-меню считаются по кругу); знаком «(!)» "
                                   "отмечены дни, около которых блюдо повторяется."),
                    lastCol, total * 0.9);
        ++w.row;
        return result;
    }
    if (mode == KindProductsByDishAnalysis) {
        writeProductsByDish(w, book, *window.resultList, own, types, result);
        ++w.row;
        w.paragraph(QStringLiteral("Количество — масса брутто продукта в порции блюда для типа довольствующихся (во вложенном блюде — по "
                                   "его массе нетто в блюде плана-меню)."),
                    lastCol, total * 0.9);
        ++w.row;
        return result;
    }
    const bool centredFigures = mode == KindDistributionAnalysis;
    writeList(w, book, *window.resultList, true, result, centredFigures);
    if (window.detailList && window.detailList->isVisible() && window.detailList->rowCount() > 0 && !shownColumns(*window.detailList).isEmpty()) {
        const int between = w.row;
        w.row += 1;
        // The norms' second list is of the one day chosen in the window: it says which, so that it is not
        // read as a second figure of the whole period.
        // Every page the list runs on to opens with that line again, so that a page read alone says so too.
        if (mode == KindNormsAnalysis && window.selectorCombo && !window.selectorCombo->currentText().trimmed().isEmpty()) {
            w.paragraph(QStringLiteral("Выполнение норм за один день плана-меню: ") + window.selectorCombo->currentText().trimmed(), lastCol, total * 0.9);
            sheet.setBold(CellRange::cell(w.row, 1), true);
            w.headRow(w.row);
            ++w.row;
        }
        writeList(w, book, *window.detailList, false, result, centredFigures, between);
        w.headRow(0);
    }
    if (result.marked > 0) {
        ++w.row;
        w.paragraph(QStringLiteral("Знаком «(!)» отмечены значения вне допуска нормы (выше или ниже нее) и недостающие."), lastCol,
                    total * 0.9);
        ++w.row;
    }
    if (mode == KindDistributionAnalysis) {
        ++w.row;
        w.paragraph(MealShareRuleText(QStringLiteral("знаком «(!)»")), lastCol, total * 0.9);
        ++w.row;
    }
    // Why the shipped menu leaves a marked value where it stands, as the window says it under its list.
    if (window.outsideReasons && !window.outsideReasons->isHidden() && !window.outsideReasonLines().isEmpty()) {
        ++w.row;
        // Each reason stands whole on one page, as tall as its lines wrapped in the page's width.
        for (const QString& line : window.outsideReasonLines()) {
            w.wrappedLine(line, lastCol);
            ++w.row;
            w.keep(w.row - 1);
        }
    }
    return result;
}

void RegisterAnalysisPaper()
{
    static AnalysisPaperPrint print;
    installAnalysisPrint(&print);
}
