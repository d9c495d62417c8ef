// The accumulation statements of the store on paper: of receipts or of expenses by day, by supplier
// and in the statutory forms.
#include "store/StoreReportPrint.h"
#include "store/StoreReportPaper.h"
#include "data/common/AppState.h"
#include "data/common/DbAccess.h"
#include "platform/core/StatusReporter.h"
#include "platform/db/Database.h"
#include "platform/db/PlainNumberText.h"
#include "logic/forms/PaperWriter.h"
#include "logic/forms/Requisites.h"
#include "logic/stock/StoreReports.h"

#include <QHash>
#include <QVariant>

using namespace storereport;

namespace {

// An accumulation statement on paper: a line per product (and price), a column per day or supplier
// (`columnCaptions` under `columnGroup`), the period's quantity and sum.
struct AccumulationPaper {
    QString title;
    QString subtitle;
    paper::StatementHead head;
    QList<std::pair<QString, QString>> signatures;
    QString columnGroup;
    QStringList columnCaptions;
    double columnWidth = 9;
    bool withCodeAndPrice = false;   // the statutory form's product code and price columns
    QString fileName;
};

QString printAccumulation(const StoreAccumulation& statement, const AccumulationPaper& paper)
{
    std::vector<paper::ReportColumn> columns = {{QStringLiteral("№"), {}, 5, paper::ReportColumn::Text},
                                         {QStringLiteral("Продукт"), {}, 26, paper::ReportColumn::Text}};
    if (paper.withCodeAndPrice)
        columns.push_back({QStringLiteral("Код"), {}, 8, paper::ReportColumn::Text});
    columns.push_back({QStringLiteral("Ед. изм."), {}, 7, paper::ReportColumn::Text});
    const int named = static_cast<int>(columns.size());
    // The group's caption stands on one line over its columns.
    const double columnWidth = std::max(paper.columnWidth, (paper.columnGroup.size() + 2.0) / std::max<qsizetype>(1, paper.columnCaptions.size()));
    for (const QString& caption : paper.columnCaptions) {
        columns.push_back({caption, paper.columnGroup, columnWidth, paper::ReportColumn::Quantity});
    }
    columns.push_back({QStringLiteral("Количество"), QStringLiteral("Итого"), 12, paper::ReportColumn::Quantity});
    if (paper.withCodeAndPrice)
        columns.push_back({QStringLiteral("Цена"), QStringLiteral("Итого"), 10, paper::ReportColumn::Money});
    columns.push_back({QStringLiteral("Сумма"), QStringLiteral("Итого"), 12, paper::ReportColumn::Money});
    paper::ReportTable sheet(paper.title, paper.subtitle, columns, true, paper.head);
    sheet.repeatColumns(1, named);
    const ProductDigits digits;
    PriceLineMarks marks;
    int number = 0;
    double total = 0;
    for (const StoreAccumulationLine& line : statement.lines) {
        const int d = digits.of(line.productId, line.unitId);
        QList<QVariant> cells = {++number, line.product};
        if (paper.withCodeAndPrice)
            cells << line.productCode;
        cells << line.unit;
        for (double q : line.quantities)
            cells << (q != 0 ? quantityCell(q, d) : QVariant());
        cells << quantityCell(line.total.quantity, d);
        if (paper.withCodeAndPrice)
            cells << moneyCell(line.price);
        cells << moneyCell(line.total.sum);
        sheet.row(cells);
        if (paper.withCodeAndPrice)
            marks.check(sheet, QStringLiteral("%1, %2, цена %3").arg(line.product, line.unit, db::moneyText(line.price)), line.price, d,
                        {{QStringLiteral("итого"), line.total.quantity, line.total.sum, static_cast<int>(columns.size())}});
        total += line.total.sum;
    }
    QList<QVariant> cells = {{}, QStringLiteral("Итого")};
    for (int i = 2; i < static_cast<int>(columns.size()) - 1; ++i)
        cells << QVariant();
    cells << moneyCell(total);
    sheet.row(cells, true);
    marks.note(sheet);
    sheet.signatures(paper.signatures);
    return sheet.save(paper.fileName);
}


}  // namespace

QString PrintStoreAccumulation(long long storeId, const QDate& from, const QDate& to, bool receipts, bool runningTotal)
{
    db::Database* database = currentDatabase();
    if (!database)
        return QString();
    StatusReporter::current().setStatusText(QStringLiteral("Идет создание печатной формы отчета."));
    const StoreAccumulation statement = StoreAccumulationStatement(*database, storeId, from, to, receipts, runningTotal);
    if (statement.lines.empty())
        return nothingToPrint(receipts ? QStringLiteral("За выбранный период на склад не поступало продуктов.")
                                       : QStringLiteral("За выбранный период со склада не выдавалось продуктов."));
    AccumulationPaper paper;
    paper.title = QStringLiteral("Накопительная ведомость ") + (receipts ? QStringLiteral("прихода") : QStringLiteral("расхода"))
                  + QStringLiteral(" продуктов питания") + (runningTotal ? QStringLiteral(" нарастающим итогом") : QString());
    const paper::Requisites req = requisites();
    paper.head = headOf(req, storeId, periodText(from, to), paper.title + QLatin1Char(' ') + periodText(from, to));
    paper.signatures = paper::StoreStatementSignatures(req, false);
    paper.columnGroup = runningTotal ? QStringLiteral("Количество с начала периода по день") : QStringLiteral("Количество по дням");
    for (const QDate& day : statement.days)
        paper.columnCaptions << day.toString(QStringLiteral("dd.MM"));
    paper.fileName = paper.title + QLatin1Char(' ') + periodText(from, to);
    return printAccumulation(statement, paper);
}

QString PrintStoreAccumulationBySupplier(long long storeId, const QDate& from, const QDate& to, bool receipts)
{
    db::Database* database = currentDatabase();
    if (!database)
        return QString();
    StatusReporter::current().setStatusText(QStringLiteral("Идет создание печатной формы отчета."));
    const StoreAccumulation statement = StoreAccumulationBySupplier(*database, storeId, from, to, receipts);
    if (statement.lines.empty())
        return nothingToPrint(receipts ? QStringLiteral("За выбранный период на склад не поступало продуктов.")
                                       : QStringLiteral("За выбранный период со склада не выдавалось продуктов."));
    AccumulationPaper paper;
    paper.title = QStringLiteral("Накопительная ведомость ") + (receipts ? QStringLiteral("прихода") : QStringLiteral("расхода"))
                  + QStringLiteral(" продуктов питания по поставщикам");
    const paper::Requisites req = requisites();
    paper.head = headOf(req, storeId, periodText(from, to), paper.title + QLatin1Char(' ') + periodText(from, to));
    paper.signatures = paper::StoreStatementSignatures(req, false);
    paper.columnGroup = receipts ? QStringLiteral("Количество, полученное от поставщика")
                                 : QStringLiteral("Количество, выданное из партий поставщика");
    for (const StoreSupplierColumn& c : statement.suppliers)
        paper.columnCaptions << (c.supplier.isEmpty() ? QStringLiteral("Без поставщика") : c.supplier);
    paper.columnWidth = 14;
    paper.fileName = paper.title + QLatin1Char(' ') + periodText(from, to);
    return printAccumulation(statement, paper);
}

QString PrintStoreExpenseAccumulationOkud(long long storeId, const QDate& from, const QDate& to)
{
    db::Database* database = currentDatabase();
    if (!database)
        return QString();
    StatusReporter::current().setStatusText(QStringLiteral("Идет создание печатной формы отчета."));
    const StoreAccumulation statement = StoreAccumulationStatement(*database, storeId, from, to, false, false, true);
    if (statement.lines.empty())
        return nothingToPrint(QStringLiteral("За выбранный период со склада не выдавалось продуктов."));
    const paper::Requisites req = requisites();
    if (!paper::RequisitesOrConsent(req, paper::UnifiedFormRequisites(),
                                    QStringLiteral("Накопительная ведомость по расходу продуктов питания (ОКУД 0504038)")))
        return QString();
    AccumulationPaper paper;
    paper.title = QStringLiteral("НАКОПИТЕЛЬНАЯ ВЕДОМОСТЬ ПО РАСХОДУ ПРОДУКТОВ ПИТАНИЯ");
    paper.head = headOf(req, storeId, periodText(from, to),
                        QStringLiteral("Накопительная ведомость по расходу продуктов питания (ОКУД 0504038) ") + periodText(from, to),
                        QStringLiteral("0504038"), to);
    paper.signatures = paper::StoreStatementSignatures(req, true);
    paper.columnGroup = QStringLiteral("Количество по дням месяца");
    for (const QDate& day : statement.days)
        paper.columnCaptions << day.toString(QStringLiteral("dd.MM"));
    paper.withCodeAndPrice = true;
    paper.fileName = QStringLiteral("Накопительная ведомость по расходу продуктов питания (ОКУД 0504038) ") + periodText(from, to);
    return printAccumulation(statement, paper);
}

QString PrintStoreReceiptAccumulationOkud(long long storeId, const QDate& from, const QDate& to)
{
    db::Database* database = currentDatabase();
    if (!database)
        return QString();
    StatusReporter::current().setStatusText(QStringLiteral("Идет создание печатной формы отчета."));
    const StoreReceiptRegister reg = StoreReceiptsBySupplier(*database, storeId, from, to);
    if (reg.rows.empty())
        return nothingToPrint(QStringLiteral("За выбранный период на склад не поступало продуктов."));
    // A line per product received, a narrow column per supplier with what the product came from it, the
    // product's quantity and sum of the period; under the products a line per receipt document (the
    // supplier, the date and the number) with its sum in its supplier's column. A month of many
    // products and documents stays a few pages long: the products run down the page, not across it.
    struct SupplierColumn {
        QString name;
        double sum = 0;
    };
    std::vector<SupplierColumn> suppliers;
    QHash<long long, int> supplierColumn;
    for (const StoreReceiptRow& row : reg.rows)
        if (!supplierColumn.contains(row.supplierId)) {
            supplierColumn.insert(row.supplierId, static_cast<int>(suppliers.size()));
            suppliers.push_back({row.supplier.isEmpty() ? QStringLiteral("Без поставщика") : row.supplier, 0});
        }
    std::vector<std::vector<double>> received(reg.products.size(), std::vector<double>(suppliers.size(), 0.0));
    for (const StoreReceiptRow& row : reg.rows) {
        const int s = supplierColumn.value(row.supplierId);
        suppliers[static_cast<size_t>(s)].sum += row.sum;
        for (size_t p = 0; p < row.quantities.size() && p < received.size(); ++p)
            received[p][static_cast<size_t>(s)] += row.quantities[p];
    }
    const QString group = QStringLiteral("Поступило от поставщиков");
    std::vector<paper::ReportColumn> columns = {{QStringLiteral("№"), {}, 4, paper::ReportColumn::Text},
                                                {QStringLiteral("Наименование продукта питания"), {}, 28, paper::ReportColumn::Text},
                                                {QStringLiteral("Код"), {}, 6, paper::ReportColumn::Text},
                                                {QStringLiteral("Ед. изм."), {}, 4, paper::ReportColumn::Text}};
    for (const SupplierColumn& s : suppliers)
        columns.push_back({s.name, group, 10, paper::ReportColumn::Quantity});
    columns.push_back({QStringLiteral("Количество"), QStringLiteral("Итого"), 10, paper::ReportColumn::Quantity});
    columns.push_back({QStringLiteral("Сумма"), QStringLiteral("Итого"), 11, paper::ReportColumn::Money});
    double width = 0;
    for (const paper::ReportColumn& c : columns)
        width += c.width;
    const paper::Requisites req = requisites();
    if (!paper::RequisitesOrConsent(req, paper::UnifiedFormRequisites(),
                                    QStringLiteral("Накопительная ведомость по приходу продуктов питания (ОКУД 0504037)")))
        return QString();
    // Upright while the suppliers' columns leave the type readable, else turned.
    paper::ReportTable sheet(QStringLiteral("НАКОПИТЕЛЬНАЯ ВЕДОМОСТЬ ПО ПРИХОДУ ПРОДУКТОВ ПИТАНИЯ"), QString(),
                             columns, width > 110,
                             headOf(req, storeId, periodText(from, to),
                                    QStringLiteral("Накопительная ведомость по приходу продуктов питания (ОКУД 0504037) ") + periodText(from, to),
                                    QStringLiteral("0504037"), to));
    sheet.repeatColumns(1, 4);
    const int supplierCount = static_cast<int>(suppliers.size());
    const ProductDigits digits;
    int number = 0;
    for (size_t p = 0; p < reg.products.size(); ++p) {
        const StoreReceiptColumn& product = reg.products[p];
        const int d = digits.of(product.productId, product.unitId);
        QList<QVariant> cells = {++number, product.product, product.productCode.trimmed(), product.unit};
        for (double q : received[p])
            cells << (q != 0 ? quantityCell(q, d) : QVariant());
        cells << quantityCell(product.total.quantity, d) << moneyCell(money(product.total.sum));
        sheet.row(cells);
    }
    sheet.caption(QStringLiteral("Документы поступления: сумма документа в графе его поставщика"));
    number = 0;
    double total = 0;
    for (const StoreReceiptRow& row : reg.rows) {
        QList<QVariant> cells = {++number, QStringLiteral("%1 от %2").arg(row.document, dayText(row.date)), {}, {}};
        const int s = supplierColumn.value(row.supplierId);
        for (int i = 0; i < supplierCount; ++i)
            cells << (i == s ? moneyCell(money(row.sum)) : QVariant());
        cells << QVariant() << moneyCell(money(row.sum));
        sheet.row(cells, false, true);
        total += row.sum;
    }
    QList<QVariant> sums = {{}, QStringLiteral("Итого сумма"), {}, {}};
    for (const SupplierColumn& s : suppliers)
        sums << moneyCell(money(s.sum));
    sums << QVariant() << moneyCell(money(total));
    sheet.row(sums, true, true);
    sheet.signatures(paper::StoreStatementSignatures(req, true));
    return sheet.save(QStringLiteral("Накопительная ведомость по приходу продуктов питания (ОКУД 0504037) ") + periodText(from, to));
}
