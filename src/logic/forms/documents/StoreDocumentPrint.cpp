#include "logic/forms/documents/StoreDocumentPrint.h"

#include "data/common/AmountInWords.h"
#include "data/common/AppState.h"
#include "data/common/DbAccess.h"
#include "data/common/OfficeHelpers.h"
#include "data/common/SqlLiterals.h"
#include "platform/core/Messages.h"
#include "platform/db/Database.h"
#include "platform/db/JetFunctions.h"
#include "platform/db/JetValue.h"
#include "platform/db/PlainNumberText.h"
#include "platform/db/Recordset.h"
#include "platform/sheet/Workbook.h"
#include "logic/forms/PaperWriter.h"
#include "logic/forms/PrintOutput.h"
#include "logic/forms/Requisites.h"
#include "logic/forms/SheetCellValue.h"

#include <QFileInfo>
#include <QSet>
#include <cmath>

namespace {

const StoreDocumentCells kCells[] = {
    {24, u"Приход", 34, 18, 46},
    {22, u"Расход", 34, 18, 46},
    {25, u"Списание", 41, 18, 49},
    {28, u"Заказ", 29, 13, 41},
};

const QString kMoney = QStringLiteral("#,##0.00");
constexpr int kWriteOff = 25;
constexpr int kReceipt = 24;
constexpr int kOrder = 28;
constexpr int kExpense = 22;
constexpr int kDayMenu = 11;

// The column groups merged in every line row, each one a column of the document that shows something:
// the name, the unit, the quantity, (a write-off's reason,) the price and the sum.
QList<QPair<int, int>> lineGroups(int code)
{
    if (code == kWriteOff)
        return {{2, 25}, {26, 29}, {30, 33}, {34, 41}, {42, 45}, {46, 49}};
    return {{2, 29}, {30, 33}, {34, 41}, {42, 45}, {46, 49}};
}

// The column of the unit.
int unitColumn(int code)
{
    return code == kWriteOff ? 26 : 30;
}

// A cell of the editor's list: money there has its thousands grouped ("1 650,00").
double number(const QString& text)
{
    if (const std::optional<double> value = db::JetValue::textToNumber(text))
        return *value;
    return db::JetFunctions::leadingNumber(text, true);
}

// The decimals of a product's quantities in its own unit, the product found by `condition` on `key`.
int productDecimals(db::Database& database, const QString& condition, const QVariant& key)
{
    try {
        auto rs = database.openRecordset(QStringLiteral("select p.rule_okr, e.koef from products as p left join ed_izmer as e on e.id=p.id_ed_izmer "
                                                        "where %1;").arg(condition),
                                         db::RecordsetType::Snapshot, {key});
        if (!rs->eof())
            return paper::quantityDecimals(rs->value(0), rs->value(1));
    } catch (...) {
    }
    return paper::quantityDecimals(QVariant());
}

int decimalsByName(db::Database& database, const QString& name)
{
    return productDecimals(database, QStringLiteral("p.pname=?"), name);
}

// A write-off's lines, a line per batch and reason: the batch's quantity times its price is the line's sum,
// as the document's total adds it.
QList<StorePrintLine> writeOffLines(db::Database& database, long long id)
{
    QList<StorePrintLine> lines;
    try {
        auto rs = database.openRecordset(
            QStringLiteral("select p.id as pid,pname,ename,sum(sp.quantity) as q,sp.why as why,s.cost as cost, (s.cost*sum(sp.quantity)) as summ "
                           "from spisanie_point as sp,storage as s,products as p,ed_izmer as e where s.id=sp.id_storage and p.id=s.id_product "
                           "and id_spisanie=? and e.id=s.id_ed_izmer group by ename,s.cost,pname,ename,sp.why,p.id,s.id order by pname,s.id;"),
            db::RecordsetType::Snapshot, {id});
        for (; !rs->eof(); rs->moveNext()) {
            StorePrintLine line;
            line.name = rs->value(QStringLiteral("pname")).toString();
            line.unit = rs->value(QStringLiteral("ename")).toString();
            line.priceText = db::JetValue::toText(rs->value(QStringLiteral("cost")));
            line.reason = rs->value(QStringLiteral("why")).toString();
            const int decimals = productDecimals(database, QStringLiteral("p.id=?"), rs->value(QStringLiteral("pid")).toLongLong());
            // What was written off, as stored: a quantity finer than the product's rounding is shown whole,
            // so that the quantity times the price is the line's sum.
            line.quantity = db::JetValue::roundHalfEven(rs->value(QStringLiteral("q")).toDouble(), 6);
            line.decimals = paper::storedQuantityDecimals(line.quantity, decimals);
            line.sum = db::JetValue::roundMoney(rs->value(QStringLiteral("summ")).toDouble());
            lines.append(line);
        }
    } catch (...) {
    }
    return lines;
}

// The stores the lines name, each once, in the order they come.
QString storesOf(const StoreDocumentPrintData& document)
{
    const int column = storeLineCells(document.code).store;
    QStringList stores;
    for (const QStringList& line : document.lines) {
        const QString store = column < 0 ? QString() : line.value(column).simplified();
        if (!store.isEmpty() && !stores.contains(store))
            stores << store;
    }
    return stores.join(QStringLiteral(", "));
}

// The title of the document as its file and the foot of its pages name it.
QString documentTitle(const StoreDocumentCells& cells, const StoreDocumentPrintData& document)
{
    QString date = document.date.date().toString(QStringLiteral("dd.MM.yyyy"));
    if (document.date.time() != QTime(0, 0))
        date += QLatin1Char(' ') + document.date.time().toString(QStringLiteral("HH:mm:ss"));
    return QStringLiteral("Документ ") + QString::fromUtf16(cells.kindWord) + QStringLiteral(" №") + document.number + QStringLiteral(" от ") + date;
}

// Whether the document is executed (an order: approved), as its header row stores it; one not yet
// saved is not.
bool executed(db::Database& database, const StoreDocumentPrintData& document)
{
    const StoreKind* kind = storeKind(document.code);
    if (!kind || document.documentId <= 0)
        return false;
    const QVariant status = DbLookupValue(&database, QStringLiteral("select status from %1 where id=?").arg(kind->headerTable),
                                          QStringLiteral("status"), {document.documentId});
    return db::JetValue::toNumber(status).value_or(0) != 0;
}

// Who signs a document of the kind: the one who hands over or receives the goods beside the store's
// materially responsible person, and the accountant.
QList<std::pair<QString, QString>> signatures(int code, const paper::Requisites& requisites)
{
    QList<std::pair<QString, QString>> lines;
    if (code == kReceipt)
        lines.append({QStringLiteral("Сдал"), QString()});
    else if (code == kWriteOff)
        lines.append({QStringLiteral("Члены комиссии"), QString()});
    lines.append({QStringLiteral("Материально ответственное лицо"), requisites.storekeeper});
    if (code == kExpense)
        lines.append({QStringLiteral("Получил"), QString()});
    lines.append({QStringLiteral("Бухгалтер"), requisites.chiefAccountant});
    return lines;
}

void writeHeader(Worksheet& sheet, const paper::Requisites& requisites, const StoreDocumentCells& cells, const StoreDocumentPrintData& document)
{
    // The requisites stand at the top left of every kind, OKPO at the right of the fourth row. The
    // organisation's whole name is wrapped in its cell, the row as high as its lines.
    sheet.setText(1, 9, requisites.organisation);
    sheet.setWrapText(CellRange::cell(1, 9), true);
    sheet.setVerticalAlignment({1, 2, 1, 28}, VAlign::Top);
    sheet.setRowHeight(1, 1, StoreLineRowHeight(requisites.organisation, 20));
    sheet.setText(2, 13, requisites.subdivision);
    sheet.setText(3, 6, storesOf(document));
    sheet.setText(4, 15, requisites.storekeeper);
    sheet.setNumberFormat(CellRange::cell(4, 36), QStringLiteral("@"));
    sheet.setText(4, 36, requisites.okpo);
    if (cells.code == kReceipt || cells.code == kWriteOff)
        sheet.setText(3, 30, requisites.head);
    if (document.date.isValid()) {
        if (document.date.time() == QTime(0, 0))
            sheet.setDate(cells.headerRow, 31, document.date.date());
        else
            sheet.setDateTime(cells.headerRow, 31, document.date);
    }
    sheet.setText(cells.headerRow, 21, document.number);
    if (cells.code == kOrder)
        sheet.setText(15, 2, sheet.value(15, 2).toText().trimmed() + QLatin1Char(' ') + document.supplier);
    else if (cells.code == kReceipt)
        sheet.setText(20, 9, document.supplier);
}

// Opens line row B + n (n counted from 1): a new sheet row with the kind's merged groups.
void openLine(Worksheet& sheet, const StoreDocumentCells& cells, int n)
{
    const int row = cells.baseRow + n;
    sheet.insertRow(row);
    for (const auto& [first, last] : lineGroups(cells.code))
        sheet.merge({row, first, row, last});
}

void writeLine(Worksheet& sheet, const StoreDocumentCells& cells, int n, const StorePrintLine& line, bool wrap)
{
    const int row = cells.baseRow + n;
    sheet.setText(row, 2, line.name);
    sheet.setWrapText(CellRange::cell(row, 2), true);
    sheet.setRowHeight(row, row, StoreLineRowHeight(line.name, cells.code == kWriteOff ? 24 : 28));
    sheet.setNumberFormat(CellRange::cell(row, 30), QStringLiteral("@"));
    sheet.setText(row, unitColumn(cells.code), line.unit);
    if (const std::optional<double> price = db::JetValue::textToNumber(line.priceText.trimmed()))
        sheet.setNumber(row, 42, *price);
    else
        WriteCellByValueRule(sheet, row, 42, line.priceText);
    sheet.setNumber(row, 46, line.sum);
    sheet.setNumberFormat({row, 42, row, 49}, kMoney);
    // A price with parts of a kopeck prints them.
    if (const std::optional<double> price = db::JetValue::textToNumber(line.priceText.trimmed()))
        sheet.setNumberFormat(CellRange::cell(row, 42), paper::priceFormat(*price));
    const QString quantityFormat = paper::quantityFormat(line.decimals);
    if (cells.code == kWriteOff) {
        sheet.setNumber(row, 30, line.quantity);
        sheet.setNumberFormat(CellRange::cell(row, 30), quantityFormat);
        sheet.setText(row, 34, line.reason);
        return;
    }
    sheet.setHorizontalAlignment(CellRange::cell(row, 2), HAlign::Left);
    sheet.setVerticalAlignment(CellRange::cell(row, 2), VAlign::Center);
    sheet.setNumber(row, 34, line.quantity);
    sheet.setNumberFormat(CellRange::cell(row, 34), quantityFormat);
    // A new row takes the format of the line above it, so the last line is unwrapped explicitly.
    for (int col : {34, unitColumn(cells.code), 42, 46})
        sheet.setWrapText(CellRange::cell(row, col), wrap);
}

}  // namespace

const StoreDocumentCells* StoreDocumentCellsOf(int code)
{
    for (const StoreDocumentCells& c : kCells)
        if (c.code == code)
            return &c;
    return nullptr;
}

QString StoreDocumentNotExecutedMark(int code)
{
    switch (code) {
    case kExpense: return QStringLiteral(" (не выдано)");
    case kReceipt: return QStringLiteral(" (не оприходовано)");
    case kWriteOff: return QStringLiteral(" (не списано)");
    case kOrder: return QStringLiteral(" (не утверждено)");
    default: return QString();
    }
}

QList<StorePrintLine> MergeStoreLines(const QList<QStringList>& lines, const StoreLineCells& cells,
                                      const std::function<int(const QString&)>& decimalsOf)
{
    QList<StorePrintLine> printed;
    QList<long long> batches;   // the batch of each printed line; 0 where the lines name none
    const auto cell = [](const QStringList& l, int i) { return i >= 0 && i < l.size() ? l[i] : QString(); };
    for (const QStringList& l : lines) {
        const QString name = cell(l, cells.name), unit = cell(l, cells.unit), price = cell(l, cells.price);
        bool known = false;
        const long long batch = cell(l, cells.batch).trimmed().toLongLong(&known);
        // The lines of one batch are one line wherever they stand, so that its quantity times its price
        // is its sum; lines that name no batch are merged where they follow each other.
        qsizetype at = -1;
        if (known && batch > 0)
            at = batches.indexOf(batch);
        else if (!printed.isEmpty() && batches.last() == 0 && printed.last().name == name && printed.last().unit == unit &&
                 printed.last().priceText == price)
            at = printed.size() - 1;
        if (at < 0) {
            printed.append({name, unit, price, 0, 0, QString()});
            batches.append(known && batch > 0 ? batch : 0);
            at = printed.size() - 1;
        }
        StorePrintLine& line = printed[at];
        // A quantity is printed as the document holds it: to its product's digits, or to its own where
        // it has more (2,005 kg of salt whose product keeps hundredths is 2,005 × 24,25 = 48,62).
        line.quantity = db::JetValue::roundHalfEven(line.quantity + number(cell(l, cells.quantity)), 6);
        line.decimals = paper::storedQuantityDecimals(line.quantity, decimalsOf(name));
        line.sum += number(cell(l, cells.sum));
    }
    return printed;
}

double StoreLineRowHeight(const QString& name, int nameColumns)
{
    // A column of the name holds about two and a half letters.
    const double letters = std::floor(nameColumns * 2.5);
    const auto lines = static_cast<long>(std::ceil(name.size() / letters));
    return 12.0 * (lines < 1 ? 1 : lines);
}

QString HeadSurnameWithInitials(const QVariant& surname, const QVariant& name, const QVariant& patronymic)
{
    return paper::SurnameWithInitials(surname.toString(), name.toString(), patronymic.toString());
}

namespace {

// An expense's lines priced as their batches stand: the editor's money column shows a price to the
// kopeck, and a batch kept in grams costs parts of a kopeck a gram (81,37 a kilogram is 0,08137 a gram),
// so that its paper would print a price its quantity and sum do not agree with. A line without its
// batch keeps the price the editor shows.
QList<QStringList> PricedByBatch(db::Database& database, int code, QList<QStringList> lines)
{
    const StoreKind* kind = storeKind(code);
    const StoreLineCells cells = storeLineCells(code);
    if (code != kExpense || !kind || cells.price < 0)
        return lines;
    int batchColumn = -1;
    for (int k = 0; k < int(kind->columns.size()); ++k)
        if (kind->columns[k].field == QStringLiteral("s.id"))
            batchColumn = k;
    if (batchColumn < 0)
        return lines;
    for (QStringList& line : lines) {
        bool ok = false;
        const long long batch = line.value(batchColumn).toLongLong(&ok);
        if (!ok || batch <= 0 || cells.price >= line.size())
            continue;
        const QVariant cost = DbLookupValue(&database, QStringLiteral("select cost from storage where id=?;"), QStringLiteral("cost"), {batch});
        if (!cost.isNull())
            line[cells.price] = db::numberToPlainText(cost.toDouble(), true);
    }
    return lines;
}

}  // namespace

int FillStoreDocument(Worksheet& sheet, db::Database& database, const StoreDocumentPrintData& document)
{
    const StoreDocumentCells* cells = StoreDocumentCellsOf(document.code);
    if (!cells)
        return 0;
    const paper::Requisites requisites = paper::LoadRequisites(database);
    StoreDocumentPrintData shown = document;
    // The supplier of a saved order or receipt as the document stores it, whatever the editor shows.
    if (document.documentId > 0 && (document.code == kOrder || document.code == kReceipt)) {
        const QString stored = DbLookupValue(&database,
                                             QStringLiteral("select s.sname from %1 as d, supplier as s where s.id=d.id_supplier and d.id=?;")
                                                 .arg(document.code == kOrder ? QStringLiteral("orders") : QStringLiteral("receipt")),
                                             QStringLiteral("sname"), {document.documentId})
                                   .toString()
                                   .simplified();
        if (!stored.isEmpty())
            shown.supplier = stored;
    }
    writeHeader(sheet, requisites, *cells, shown);
    // A document not executed says so in its title and at the foot of each page, as the day's papers
    // of a day not issued do: it has not moved anything yet.
    const QString mark = executed(database, document) ? QString() : StoreDocumentNotExecutedMark(document.code);
    if (!mark.isEmpty()) {
        const int titleRow = cells->headerRow - 2;
        sheet.setText(titleRow, 2, sheet.value(titleRow, 2).toText().trimmed() + mark);
    }
    const QList<StorePrintLine> lines =
        document.code == kWriteOff
            ? writeOffLines(database, document.documentId)
            : MergeStoreLines(PricedByBatch(database, document.code, document.lines), storeLineCells(document.code),
                              [&database](const QString& name) { return decimalsByName(database, name); });
    const int n = static_cast<int>(lines.size());
    double sum = 0, quantity = 0;
    int decimals = 0;
    QSet<QString> units;
    for (int k = 1; k <= n; ++k) {
        openLine(sheet, *cells, k);
        writeLine(sheet, *cells, k, lines[k - 1], k < n);
        sum += lines[k - 1].sum;
        quantity += lines[k - 1].quantity;
        decimals = std::max(decimals, lines[k - 1].decimals);
        units.insert(lines[k - 1].unit.trimmed());
    }
    const int b = cells->baseRow;
    if (n > 0)
        sheet.setBorders({b + 1, 2, b + n, 49}, QStringLiteral("medium"), QStringLiteral("thin"));
    for (int row : {b + n + 1, b + n + 2}) {
        sheet.setNumber(row, 46, sum);
        sheet.setNumberFormat(CellRange::cell(row, 46), kMoney);
        // Kilograms, litres and pieces are not added together: the quantity is totalled only when every
        // line is in one unit.
        if (units.size() == 1) {
            sheet.setNumber(row, 34, RoundQuantity(quantity, decimals));
            sheet.setNumberFormat(CellRange::cell(row, 34), paper::quantityFormat(decimals));
        } else
            sheet.clearValue(row, 34);
    }
    if (document.code == kWriteOff) {
        const QString currency = DbLookupValue(&database, QStringLiteral("select * from valuta where status=-1"), QStringLiteral("shnamev")).toString();
        sheet.setText(b + n + 5, 18, db::moneyText(sum) + QLatin1Char(' ') + currency);
        sheet.setText(b + n + 5, 29, AmountInWords(sum, true));
    } else {
        sheet.setText(b + n + 9, 7, AmountInWords(sum, true));
    }
    int row = cells->signatureRow + n;
    for (const auto& [role, name] : signatures(document.code, requisites)) {
        sheet.setText(row, 2, paper::signatureLine(role, name));
        ++row;
    }
    SheetPageSetup page = sheet.pageSetup().value_or(SheetPageSetup{});
    page.footerText = paper::statementPageFooter(documentTitle(*cells, document) + mark);
    sheet.setPageSetup(page);
    sheet.setActiveCell(1, 1);
    return n;
}

// The width of a column of the day menu's paper: as wide as the longest word of its caption and of its
// texts (a meal) and its figures need, so that the menu stands one landscape page wide at 8 points.
double dayMenuColumnWidth(const QString& caption, const QStringList& texts)
{
    if (caption == QStringLiteral("Блюдо"))
        return 26;
    const auto longestWord = [](const QString& text) {
        qsizetype longest = 0;
        for (const QString& w : text.split(QLatin1Char(' '), Qt::SkipEmptyParts))
            longest = std::max(longest, w.size());
        return static_cast<double>(longest);
    };
    // A bold letter of the header takes about a digit's width; the figures take about seven.
    double width = std::max(7.0, longestWord(caption) + 1);
    for (const QString& text : texts)
        if (!db::JetValue::textToNumber(text.trimmed()))
            width = std::max(width, longestWord(text) + 2);
    return width;
}

QString DayMenuRoundedCostFormat()
{
    return paper::kMarkedMoney;
}

QString DayMenuRoundedCostNote()
{
    return QStringLiteral("* Стоимость порции — сумма строки, деленная на количество, до копейки: количество × стоимость порции "
                          "отличается от суммы на копейки округления.");
}

void PrintDayMenuDocument(const StoreDocumentPrintData& document)
{
    db::Database* database = currentDatabase();
    if (!database)
        return;
    if (document.lines.isEmpty()) {
        Messages::warning(QStringLiteral("Печать невозможна: в меню на день нет блюд. Сначала добавьте блюда, а потом повторите операцию."));
        return;
    }
    // The columns the editor shows, each cell a number where it reads as one ("150/50" of a dish with
    // two outputs stays a text); money in the cost columns; a column with a fraction in any line shows
    // every line's figure with the same decimals.
    std::vector<paper::ReportColumn> columns;
    QList<int> shown;
    QList<bool> fractions;
    int dish = -1, sum = -1, count = -1, portion = -1;
    for (int c = 0; c < document.captions.size(); ++c) {
        const QString& caption = document.captions.at(c);
        if (caption.trimmed().isEmpty())
            continue;
        const bool money = caption.startsWith(QStringLiteral("Стоимость")) || caption.startsWith(QStringLiteral("Сумма"));
        const bool name = caption == QStringLiteral("Блюдо");
        if (name)
            dish = static_cast<int>(shown.size());
        if (caption.startsWith(QStringLiteral("Сумма")))
            sum = static_cast<int>(shown.size());
        if (caption.startsWith(QStringLiteral("Стоимость")))
            portion = static_cast<int>(shown.size());
        if (caption.startsWith(QStringLiteral("Количество")))
            count = static_cast<int>(shown.size());
        bool fraction = money;
        QStringList texts;
        for (const QStringList& line : document.lines) {
            const std::optional<double> value = db::JetValue::textToNumber(line.value(c).trimmed());
            fraction = fraction || (value && *value != std::trunc(*value));
            texts << line.value(c);
        }
        shown << c;
        fractions << fraction;
        columns.push_back({caption, QString(), dayMenuColumnWidth(caption, texts), money ? paper::ReportColumn::Money : paper::ReportColumn::Text});
    }
    const QString date = document.date.isValid() ? document.date.date().toString(QStringLiteral("dd.MM.yyyy")) : QString();
    const QString title = QStringLiteral("Меню на день № ") + document.number.trimmed() + QStringLiteral(" от ") + date;
    paper::ReportTable table(title, paper::organisationName(*database), columns, true);
    // The columns up to the dish name stand again at the left of the page the figures run on to.
    if (dish >= 0)
        table.repeatColumns(1, dish + 1);
    double total = 0;
    bool marked = false;
    for (const QStringList& line : document.lines) {
        QList<QVariant> cells;
        for (int i = 0; i < shown.size(); ++i) {
            const QString text = line.value(shown[i]).trimmed();
            const std::optional<double> value = db::JetValue::textToNumber(text);
            if (!value)
                cells << (text.isEmpty() ? QVariant() : QVariant(text));
            else if (!fractions[i])
                cells << QVariant(static_cast<long long>(*value));
            else
                cells << QVariant(*value);
            if (i == sum && value)
                total += db::JetValue::roundMoney(*value);
        }
        table.row(cells);
        // A portion's cost is the line's sum over its portions to the kopeck: where the portions times it
        // miss the sum, the cost carries the mark the note under the table explains.
        if (count >= 0 && portion >= 0 && sum >= 0) {
            const auto number = [&](int i) { return db::JetValue::textToNumber(line.value(shown[i]).trimmed()); };
            const std::optional<double> n = number(count), price = number(portion), lineSum = number(sum);
            const auto kopecks = [](double money) { return std::llround(db::JetValue::roundMoney(money) * 100); };
            if (n && price && lineSum && kopecks(*n * db::JetValue::roundMoney(*price)) != kopecks(*lineSum)) {
                table.formatLastRowCell(portion + 1, DayMenuRoundedCostFormat());
                marked = true;
            }
        }
    }
    // The sum of the lines under their column, and the editor's total that names its basis.
    if (sum >= 0 && dish >= 0) {
        QList<QVariant> cells;
        for (int i = 0; i < shown.size(); ++i)
            cells << (i == dish ? QVariant(QStringLiteral("Итого")) : i == sum ? QVariant(db::JetValue::roundMoney(total)) : QVariant());
        table.row(cells, true);
    }
    QStringList foot{document.total};
    if (marked)
        foot << DayMenuRoundedCostNote();
    table.footer(foot);
    table.nameEachPage(title);
    QString base = title;
    base.replace(QLatin1Char('/'), QLatin1Char(' '));
    SanitizeFileName(base);
    table.save(base, QStringLiteral("меню "));
}

void PrintStoreDocument(const StoreDocumentPrintData& document)
{
    if (document.code == kDayMenu) {
        PrintDayMenuDocument(document);
        return;
    }
    const StoreDocumentCells* cells = StoreDocumentCellsOf(document.code);
    db::Database* database = currentDatabase();
    if (!cells || !database)
        return;
    if (document.lines.isEmpty()) {
        Messages::warning(QStringLiteral("Печать невозможна, так как не заполнен документ. Сначала заполните документ информацией, "
                                         "а потом повторите операцию."));
        return;
    }
    const QString title = QStringLiteral("Документ ") + QString::fromUtf16(cells->kindWord);
    const QString templateFile = title + QStringLiteral(".xlsx");
    if (!QFileInfo::exists(PrintTemplatePath(templateFile)) && !AskPrintWithoutTemplate(QStringLiteral("документа "), templateFile))
        return;
    std::unique_ptr<Workbook> book = Workbook::open(PrintTemplatePath(templateFile));
    if (!book)
        book = std::make_unique<Workbook>();
    FillStoreDocument(*book->activeSheet(), *database, document);
    StoreDocumentPrintData named = document;
    named.number.replace(QLatin1Char('/'), QLatin1Char(' '));
    QString base = documentTitle(*cells, named);
    SanitizeFileName(base);
    SavePrintForm(WorkbookPrintSaver(*book), base, QStringLiteral(".xlsx"),
                  PrintResultTexts::forKind(QStringLiteral("документа ")));
}
