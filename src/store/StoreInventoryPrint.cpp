// The inventory papers of a store: the inventory statement and the comparison statement with the
// commission's signatures.
#include "store/StoreReportPrint.h"
#include "store/StoreReportPaper.h"
#include "data/common/AppState.h"
#include "data/common/DbAccess.h"
#include "platform/core/StatusReporter.h"
#include "platform/db/Database.h"
#include "platform/db/PlainNumberText.h"
#include "logic/forms/PaperWriter.h"
#include "logic/forms/Requisites.h"
#include "logic/stock/DocumentTotal.h"
#include "logic/stock/StoreReports.h"
#include "logic/stock/InventoryDifference.h"
#include "store/InventoryCountDialog.h"

#include "platform/db/JetValue.h"

#include <QHash>
#include <algorithm>
#include <QVariant>

using namespace storereport;

namespace {

QString nothingInStore(long long storeId, const QDate& date)
{
    return QStringLiteral("На складе «%1» на %2 нет остатков продуктов и ничего не пересчитано.").arg(storeName(storeId), dayText(date));
}

// The commission signs with its chairman and members, whom the store's papers do not know; the
// materially responsible person signs that the counts were made in their presence, the head approves.
QList<std::pair<QString, QString>> commissionSignatures(const paper::Requisites& r)
{
    return {{QStringLiteral("Председатель комиссии"), {}},
            {QStringLiteral("Члены комиссии"), {}},
            {QString(QStringLiteral("Члены комиссии").size(), QLatin1Char(' ')), {}},
            {QStringLiteral("Материально ответственное лицо"), r.storekeeper},
            {QStringLiteral("Руководитель учреждения"), r.head}};
}


// What the unified inventory forms carry of the count beside the organisation's requisites: the order it
// was taken on and the days it began and ended, in the codes block and in a line under the requisites;
// what was not typed is left blank for the pen. A count whose days were not typed was taken on its day.
void addBasis(paper::StatementHead& head, const InventoryBasis& basis, const QDate& date)
{
    const QString blank = QStringLiteral("________");
    const QDate begun = basis.begun.isValid() ? basis.begun : date;
    const QDate ended = basis.ended.isValid() ? basis.ended : date;
    head.lines << QStringLiteral("Основание для проведения инвентаризации: приказ № %1 от %2. Инвентаризация: начата %3, окончена %4")
                      .arg(basis.orderNumber.isEmpty() ? blank : basis.orderNumber,
                           basis.orderDate.isValid() ? dayText(basis.orderDate) : blank, dayText(begun), dayText(ended));
    head.codes = {{QStringLiteral("Приказ: номер"), basis.orderNumber},
                  {QStringLiteral("Приказ: дата"), basis.orderDate.isValid() ? QVariant(basis.orderDate) : QVariant(QString())},
                  {QStringLiteral("Дата начала инвентаризации"), begun},
                  {QStringLiteral("Дата окончания инвентаризации"), ended}};
}

// The receipt the materially responsible person gives before the count, as the inventory list carries
// it under its requisites.
QStringList responsibleReceipt(const paper::Requisites& r)
{
    return {QStringLiteral("РАСПИСКА. К началу проведения инвентаризации все расходные и приходные документы на продукты питания "
                           "сданы в бухгалтерию; все продукты, поступившие на мою (нашу) ответственность, оприходованы, а "
                           "выбывшие списаны в расход."),
            paper::signatureLine(QStringLiteral("Материально ответственное лицо"), r.storekeeper)};
}

// What the materially responsible person signs under the count.
QString responsibleStatement()
{
    return QStringLiteral("Все продукты, поименованные в настоящей ведомости, комиссией проверены в натуре в моем (нашем) "
                          "присутствии и внесены в ведомость, в связи с чем претензий к инвентаризационной комиссии не имею (не "
                          "имеем). Продукты, перечисленные в ведомости, находятся на моем (нашем) ответственном хранении.");
}

// The same under the inventory list: the commission, then the materially responsible person's
// statement with their signature, then the head.
QStringList inventoryListSignatures(const paper::Requisites& r)
{
    QStringList lines;
    for (const auto& [role, name] : commissionSignatures(r))
        if (role != QStringLiteral("Материально ответственное лицо") && role != QStringLiteral("Руководитель учреждения"))
            lines << paper::signatureLine(role, name);
    lines << responsibleStatement() << paper::signatureLine(QStringLiteral("Материально ответственное лицо"), r.storekeeper)
          << paper::signatureLine(QStringLiteral("Руководитель учреждения"), r.head);
    return lines;
}

// A line of the count at one price: its batches at that price together, as the turnover statement and
// the book print a product held at two prices on two lines. Its sums are its batches' values, each
// batch to the kopeck (StoreLineSum), as the balances, the turnover statement and the book value what
// is left; its differences are valued as the documents that settle them write their lines.
struct PriceLine {
    double price = 0;
    double book = 0;
    double settled = 0;
    double left = 0;
    double bookSum = 0;
    double countedSum = 0;
    double differenceSum = 0;
    double leftSum = 0;
    double counted() const { return book + settled + left; }
    double difference() const { return settled + left; }
};

double thousandths(double value)
{
    return db::JetValue::roundHalfEven(value, 3);
}

// A line of the count at one price as the note under the table names it: "Сахар-рафинад, кг, цена 24,25".
QString priceLineName(const StoreInventoryLine& line, double price)
{
    return QStringLiteral("%1, %2, цена %3").arg(line.product, line.unit, db::moneyText(price));
}

std::vector<PriceLine> priceLines(const StoreInventoryLine& line)
{
    std::vector<PriceLine> prices;
    for (const StoreInventoryPart& part : line.parts) {
        auto same = std::find_if(prices.begin(), prices.end(), [&](const PriceLine& p) { return p.price == part.price; });
        if (same == prices.end())
            same = prices.insert(prices.end(), PriceLine{part.price});
        same->book += part.book;
        same->settled += part.settled;
        same->left += part.left;
        same->bookSum += StoreLineSum(thousandths(part.book), part.price);
        same->countedSum += StoreLineSum(part.counted(), part.price);
        same->differenceSum += StoreLineSum(thousandths(part.settled + part.left), part.price);
        same->leftSum += StoreLineSum(thousandths(part.left), part.price);
    }
    if (prices.empty())
        prices.push_back({line.price});
    std::sort(prices.begin(), prices.end(), [](const PriceLine& a, const PriceLine& b) { return a.price < b.price; });
    for (PriceLine& p : prices) {
        p.book = thousandths(p.book);
        p.settled = thousandths(p.settled);
        p.left = thousandths(p.left);
        p.bookSum = money(p.bookSum);
        p.countedSum = money(p.countedSum);
        p.differenceSum = money(p.differenceSum);
        p.leftSum = money(p.leftSum);
    }
    return prices;
}

// The documents made from the inventory to settle its differences, named under the table: the
// executed ones that settled them, and the drafts that have settled nothing yet.
void captionSettlement(paper::ReportTable& sheet, long long storeId, const QDate& date)
{
    db::Database* database = currentDatabase();
    if (!database)
        return;
    QStringList made, executed;
    try {
        made = InventoryDocumentsMade(*database, storeId, date);
        executed = InventoryDocumentsMade(*database, storeId, date, true);
    } catch (const std::exception&) {
        return;
    }
    if (!executed.isEmpty())
        sheet.caption(QStringLiteral("Расхождения оформлены документами: %1.").arg(executed.join(QStringLiteral(", "))));
    if (made.size() > executed.size())
        sheet.caption(QStringLiteral("Не выполнены документы: %1.")
                          .arg(made.filter(QStringLiteral("(черновик)")).join(QStringLiteral(", "))));
}

}  // namespace

QString PrintStoreInventory(long long storeId, const QDate& date, const std::optional<InventoryBasis>& basis)
{
    db::Database* database = currentDatabase();
    if (!database)
        return QString();
    StatusReporter::current().setStatusText(QStringLiteral("Идет создание печатной формы отчета."));
    const std::vector<StoreInventoryLine> lines = StoreInventory(*database, storeId, date);
    if (lines.empty())
        return nothingToPrint(nothingInStore(storeId, date));
    const QString book = QStringLiteral("По данным учета");
    const QString actual = QStringLiteral("Фактическое наличие");
    const paper::Requisites req = requisites();
    const QString form = QStringLiteral("Инвентаризационная ведомость (ОКУД 0504087)");
    if (!paper::RequisitesOrConsent(req, paper::InventoryFormRequisites(), form))
        return QString();
    const QString name = form + QStringLiteral(" склада %1 на %2").arg(storeName(storeId), dayText(date));
    paper::StatementHead head = headOf(req, storeId, QStringLiteral("на ") + dayText(date), name, QStringLiteral("0504087"), date);
    addBasis(head, basis.value_or(StoreInventoryBasis(*database, storeId, date)), date);
    head.lines << responsibleReceipt(req);
    paper::ReportTable sheet(QStringLiteral("ИНВЕНТАРИЗАЦИОННАЯ ВЕДОМОСТЬ"),
                             QStringLiteral("инвентаризационная опись (сличительная ведомость) по объектам нефинансовых активов"),
                      {{QStringLiteral("№"), {}, 5, paper::ReportColumn::Text},
                       {QStringLiteral("Продукт"), {}, 28, paper::ReportColumn::Text},
                       {QStringLiteral("Код"), {}, 8, paper::ReportColumn::Text},
                       {QStringLiteral("Ед. изм."), {}, 7, paper::ReportColumn::Text},
                       {QStringLiteral("Цена"), {}, 11, paper::ReportColumn::Money},
                       {QStringLiteral("Количество"), book, 12, paper::ReportColumn::Quantity},
                       {QStringLiteral("Сумма"), book, 13, paper::ReportColumn::Money},
                       {QStringLiteral("Количество"), actual, 12, paper::ReportColumn::Quantity},
                       {QStringLiteral("Сумма"), actual, 13, paper::ReportColumn::Money}},
                      true, head);
    const ProductDigits digits;
    PriceLineMarks marks;
    int number = 0;
    double total = 0, countedTotal = 0;
    bool anyCounted = false;
    QStringList notCounted;
    for (const StoreInventoryLine& line : lines) {
        // What was counted and saved stands beside the books, a line per price; a line not counted
        // stays empty for the commission to fill in by hand while counting.
        const std::vector<PriceLine> prices = priceLines(line);
        const int places = digits.of(line.productId, line.unitId);
        double bookSum = 0, countedSum = 0;
        for (const PriceLine& p : prices) {
            const double counted = thousandths(p.counted());
            sheet.row({++number, line.product, line.productCode, line.unit, moneyCell(p.price), quantityCell(p.book, places), moneyCell(p.bookSum),
                       line.counted ? quantityCell(counted, places) : QVariant(), line.counted ? moneyCell(p.countedSum) : QVariant()});
            QList<PriceLineMarks::Figure> figures = {{QStringLiteral("по данным учета"), p.book, p.bookSum, 7}};
            if (line.counted)
                figures.append({QStringLiteral("фактическое наличие"), counted, p.countedSum, 9});
            marks.check(sheet, priceLineName(line, p.price), p.price, places, figures);
            bookSum += p.bookSum;
            countedSum += p.countedSum;
        }
        // A product held at several prices: what it holds and what was counted of it, as counted.
        if (prices.size() > 1)
            sheet.row({{}, line.product, line.productCode, line.unit, {}, quantityCell(line.book.quantity, places), moneyCell(money(bookSum)),
                       line.counted ? quantityCell(line.countedQuantity, places) : QVariant(),
                       line.counted ? moneyCell(money(countedSum)) : QVariant()},
                      true);
        total += bookSum;
        if (line.counted) {
            anyCounted = true;
            countedTotal += countedSum;
        } else {
            notCounted << line.product;
        }
    }
    // The total is of money: the quantities of different products (and units) are not added together.
    sheet.row({{}, QStringLiteral("Итого"), {}, {}, {}, {}, moneyCell(money(total)), {}, anyCounted ? moneyCell(money(countedTotal)) : QVariant()},
              true);
    // Of a count, the products whose actual quantity was not entered are named: their «Фактическое
    // наличие» is empty and is not in its total.
    if (anyCounted && !notCounted.isEmpty())
        sheet.caption(QStringLiteral("Не пересчитано (фактическое наличие не введено и в итог фактического наличия не включено) продуктов: "
                                     "%1 — %2.")
                          .arg(notCounted.size())
                          .arg(notCounted.join(QStringLiteral(", "))));
    marks.note(sheet);
    captionSettlement(sheet, storeId, date);
    sheet.footer(inventoryListSignatures(req));
    return sheet.save(name);
}

QString PrintStoreComparison(long long storeId, const QDate& date)
{
    db::Database* database = currentDatabase();
    if (!database)
        return QString();
    if (!StoreInventoryCounted(*database, storeId, date))
        return nothingToPrint(QStringLiteral("На складе «%1» на %2 фактическое наличие не введено. Введите его в окне "
                                             "«Инвентаризационная ведомость» и сохраните.")
                                  .arg(storeName(storeId), dayText(date)));
    StatusReporter::current().setStatusText(QStringLiteral("Идет создание печатной формы отчета."));
    const std::vector<StoreInventoryLine> lines = StoreInventory(*database, storeId, date);
    const QString book = QStringLiteral("По данным учета");
    const QString actual = QStringLiteral("Фактически");
    const QString surplus = QStringLiteral("Излишки");
    const QString shortage = QStringLiteral("Недостача");
    const QString quantity = QStringLiteral("Количество");
    const QString sum = QStringLiteral("Сумма");
    const QString left = QStringLiteral("Не оформлено документами");
    const paper::Requisites req = requisites();
    const QString form = QStringLiteral("Сличительная ведомость (ОКУД 0504092)");
    if (!paper::RequisitesOrConsent(req, paper::InventoryFormRequisites(), form))
        return QString();
    const QString name = form + QStringLiteral(" склада %1 на %2").arg(storeName(storeId), dayText(date));
    paper::StatementHead head = headOf(req, storeId, QStringLiteral("на ") + dayText(date), name, QStringLiteral("0504092"), date);
    addBasis(head, StoreInventoryBasis(*database, storeId, date), date);
    // The surplus and the shortage are what the count found, a line per price at which they were (or
    // will be) received and written off; the last pair is what of them the executed documents of the
    // count have not settled yet, a surplus above zero and a shortage below.
    paper::ReportTable sheet(QStringLiteral("СЛИЧИТЕЛЬНАЯ ВЕДОМОСТЬ результатов инвентаризации"),
                             QStringLiteral("ведомость расхождений по результатам инвентаризации"),
                      {{QStringLiteral("№"), {}, 5, paper::ReportColumn::Text},
                       {QStringLiteral("Продукт"), {}, 22, paper::ReportColumn::Text},
                       {QStringLiteral("Ед. изм."), {}, 6, paper::ReportColumn::Text},
                       {QStringLiteral("Цена"), {}, 10, paper::ReportColumn::Money},
                       {quantity, book, 11, paper::ReportColumn::Quantity},
                       {sum, book, 11, paper::ReportColumn::Money},
                       {quantity, actual, 11, paper::ReportColumn::Quantity},
                       {sum, actual, 11, paper::ReportColumn::Money},
                       {quantity, surplus, 11, paper::ReportColumn::Quantity},
                       {sum, surplus, 11, paper::ReportColumn::Money},
                       {quantity, shortage, 11, paper::ReportColumn::Quantity},
                       {sum, shortage, 11, paper::ReportColumn::Money},
                       {quantity, left, 11, paper::ReportColumn::Quantity},
                       {sum, left, 11, paper::ReportColumn::Money}},
                      true, head);
    const ProductDigits digits;
    PriceLineMarks marks;
    int number = 0, notCounted = 0;
    double surplusSum = 0, shortageSum = 0, leftSum = 0;
    for (const StoreInventoryLine& line : lines) {
        if (!line.counted) {
            ++notCounted;
            continue;
        }
        // A product with a difference shows every price it is held at and what was counted of it, so
        // its «Фактически» adds up to the count; a product counted as the books hold it is left out.
        const std::vector<PriceLine> prices = priceLines(line);
        if (std::none_of(prices.begin(), prices.end(), [](const PriceLine& p) { return thousandths(p.difference()) != 0; }))
            continue;
        const int places = digits.of(line.productId, line.unitId);
        const auto q = [places](double quantity) { return quantityCell(quantity, places); };
        double bookSum = 0, countedSum = 0;
        for (const PriceLine& p : prices) {
            const double d = thousandths(p.difference());
            const double counted = thousandths(p.counted());
            const bool more = d > 0;
            const QVariant none;
            sheet.row({++number, line.product, line.unit, moneyCell(p.price), q(p.book), moneyCell(p.bookSum),
                       q(counted), moneyCell(p.countedSum), more ? q(d) : none, more ? moneyCell(p.differenceSum) : none,
                       d < 0 ? q(-d) : none, d < 0 ? moneyCell(-p.differenceSum) : none,
                       p.left != 0 ? q(p.left) : none, p.left != 0 ? moneyCell(p.leftSum) : none});
            marks.check(sheet, priceLineName(line, p.price), p.price, places,
                        {{QStringLiteral("по данным учета"), p.book, p.bookSum, 6},
                         {QStringLiteral("фактически"), counted, p.countedSum, 8},
                         {more ? QStringLiteral("излишки") : QStringLiteral("недостача"), std::abs(d), std::abs(p.differenceSum), more ? 10 : 12},
                         {QStringLiteral("не оформлено документами"), p.left, p.leftSum, 14}});
            if (d != 0)
                (more ? surplusSum : shortageSum) += std::abs(p.differenceSum);
            leftSum += p.leftSum;
            bookSum += p.bookSum;
            countedSum += p.countedSum;
        }
        if (prices.size() > 1)
            sheet.row({{}, line.product, line.unit, {}, q(line.book.quantity), moneyCell(money(bookSum)), q(line.countedQuantity),
                       moneyCell(money(countedSum))},
                      true);
    }
    if (number == 0)
        sheet.caption(QStringLiteral("Расхождений между фактическим наличием и данными учета нет."));
    // The surplus and the shortage are added up in money only: quantities of different products are not
    // added together, whatever their unit.
    sheet.row({{}, QStringLiteral("Итого"), {}, {}, {}, {}, {}, {}, {}, moneyCell(surplusSum), {}, moneyCell(shortageSum), {},
               moneyCell(money(leftSum))},
              true);
    marks.note(sheet);
    if (notCounted > 0)
        sheet.caption(QStringLiteral("Не пересчитано и в ведомость не включено продуктов: %1.").arg(notCounted));
    captionSettlement(sheet, storeId, date);
    sheet.signatures(commissionSignatures(req));
    return sheet.save(name);
}
