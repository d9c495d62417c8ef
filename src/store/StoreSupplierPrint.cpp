// The store's papers of its suppliers: the turnover statement by supplier and a supplier's card.
#include "store/StoreReportPrint.h"
#include "store/StoreReportPaper.h"
#include "data/common/AppState.h"
#include "data/common/DbAccess.h"
#include "platform/core/StatusReporter.h"
#include "platform/db/Database.h"
#include "logic/forms/PaperWriter.h"
#include "logic/forms/Requisites.h"
#include "logic/stock/StoreReports.h"

#include <QVariant>

using namespace storereport;

namespace {

QString supplierText(const QString& supplier)
{
    return supplier.isEmpty() ? QStringLiteral("Без поставщика (остатки, приходы без поставщика)") : supplier;
}

}  // namespace

QString PrintStoreSupplierTurnover(long long storeId, const QDate& from, const QDate& to)
{
    db::Database* database = currentDatabase();
    if (!database)
        return QString();
    StatusReporter::current().setStatusText(QStringLiteral("Идет создание печатной формы отчета."));
    const std::vector<StoreTurnoverLine> lines = StoreSupplierTurnover(*database, storeId, from, to);
    if (lines.empty())
        return nothingToPrint(QStringLiteral("За выбранный период на складе нет ни остатков, ни движения продуктов."));
    std::vector<paper::ReportColumn> columns = {{QStringLiteral("№"), {}, 5, paper::ReportColumn::Text},
                                         {QStringLiteral("Продукт"), {}, 26, paper::ReportColumn::Text},
                                         {QStringLiteral("Ед. изм."), {}, 7, paper::ReportColumn::Text}};
    for (const QString& group : {QStringLiteral("Остаток на %1").arg(dayText(from.addDays(-1))), QStringLiteral("Приход"),
                                 QStringLiteral("Расход"), QStringLiteral("Списание"), QStringLiteral("Остаток на %1").arg(dayText(to))}) {
        columns.push_back({QStringLiteral("Количество"), group, 12, paper::ReportColumn::Quantity});
        columns.push_back({QStringLiteral("Сумма"), group, 12, paper::ReportColumn::Money});
    }
    const paper::Requisites req = requisites();
    paper::ReportTable sheet(QStringLiteral("Оборотно-сальдовая ведомость по поставщикам"), QString(), columns, true,
                             headOf(req, storeId, periodText(from, to),
                                    QStringLiteral("Оборотно-сальдовая ведомость по поставщикам ") + periodText(from, to)));
    StoreAmount supplierTotals[5], totals[5];
    bool started = false;
    long long supplier = 0;
    QString supplierName;
    const auto totalRow = [&sheet](const QString& caption, const StoreAmount (&amounts)[5]) {
        QList<QVariant> cells = {{}, caption, {}};
        for (const StoreAmount& a : amounts)
            cells << QVariant() << moneyCell(a.sum);
        sheet.row(cells, true);
    };
    const ProductDigits digits;
    int number = 0;
    std::vector<RoundingMiss> misses;
    for (const StoreTurnoverLine& line : lines) {
        if (!started || line.supplierId != supplier || line.supplier != supplierName) {
            if (started)
                totalRow(QStringLiteral("Итого по поставщику"), supplierTotals);
            started = true;
            supplier = line.supplierId;
            supplierName = line.supplier;
            for (StoreAmount& a : supplierTotals)
                a = {};
            sheet.caption(QStringLiteral("Поставщик: ") + supplierText(line.supplier));
        }
        QList<QVariant> cells = {++number, line.product, line.unit};
        int i = 0;
        for (const StoreAmount& a : {line.opening, line.receipts, line.expenses, line.writeOffs, line.closing}) {
            cells << quantityCell(a.quantity, digits.of(line.productId, line.unitId)) << moneyCell(a.sum);
            supplierTotals[i] += a;
            totals[i++] += a;
        }
        RoundingMiss miss = turnoverMiss(line);
        miss.line = supplierText(line.supplier) + QStringLiteral(": ") + miss.line;
        misses.push_back(miss);
        sheet.row(cells);
    }
    totalRow(QStringLiteral("Итого по поставщику"), supplierTotals);
    totalRow(QStringLiteral("Итого"), totals);
    noteRoundingMisses(sheet, misses);
    sheet.signatures(paper::StoreStatementSignatures(req, false));
    return sheet.save(QStringLiteral("Оборотно-сальдовая ведомость по поставщикам ") + periodText(from, to));
}

namespace {

// A name as a file name may hold it: quotation marks left out, blanks single.
QString fileNamePart(QString text)
{
    for (const QChar mark : {QChar(u'"'), QChar(u'«'), QChar(u'»')})
        text.remove(mark);
    return text.simplified();
}

}  // namespace

QString PrintStoreSupplierCard(long long supplierId, const QDate& from, const QDate& to)
{
    db::Database* database = currentDatabase();
    if (!database)
        return QString();
    StatusReporter::current().setStatusText(QStringLiteral("Идет создание печатной формы отчета."));
    const StoreSupplierCard card = StoreSupplierCardOf(*database, supplierId, from, to);
    if (card.name.isEmpty())
        return nothingToPrint(QStringLiteral("Поставщик не найден."));
    // Headed and signed as the other store papers: the organisation, the store's responsible person, the
    // period; the storekeeper's and the accountant's signatures.
    const paper::Requisites req = requisites();
    const QString title = QStringLiteral("Карточка поставщика");
    paper::ReportTable sheet(title, QStringLiteral("Поставщик: %1").arg(card.name),
                      {{QStringLiteral("Дата"), {}, 11, paper::ReportColumn::Date},
                       {QStringLiteral("Приход №"), {}, 9, paper::ReportColumn::Text},
                       {QStringLiteral("Накладная поставщика"), {}, 12, paper::ReportColumn::Text},
                       {QStringLiteral("Склад"), {}, 13, paper::ReportColumn::Text},
                       {QStringLiteral("Продукт"), {}, 26, paper::ReportColumn::Text},
                       {QStringLiteral("Ед. изм."), {}, 7, paper::ReportColumn::Text},
                       {QStringLiteral("Количество"), {}, 12, paper::ReportColumn::Quantity},
                       {QStringLiteral("Цена"), {}, 11, paper::ReportColumn::Money},
                       {QStringLiteral("Сумма"), {}, 13, paper::ReportColumn::Money}},
                      true, headOf(req, 0, periodText(from, to), title + QLatin1Char(' ') + card.name));
    QStringList particulars;
    for (const auto& [caption, value] : {std::pair{QStringLiteral("Адрес"), card.address}, std::pair{QStringLiteral("Телефон"), card.phone},
                                         std::pair{QStringLiteral("Контактное лицо"), card.contact},
                                         std::pair{QStringLiteral("Руководитель"), card.director}})
        if (!value.isEmpty())
            particulars << caption + QStringLiteral(": ") + value;
    if (!particulars.isEmpty())
        sheet.caption(particulars.join(QStringLiteral("; ")));
    if (card.receipts.empty())
        sheet.caption(QStringLiteral("За период приходов от поставщика нет."));
    const ProductDigits digits;
    for (const StoreSupplierCardReceipt& r : card.receipts) {
        bool first = true;
        for (const StoreSupplierCardLine& line : r.lines) {
            sheet.row({first ? QVariant(r.date) : QVariant(), first ? QVariant(r.document) : QVariant(), first ? QVariant(r.invoice) : QVariant(),
                       first ? QVariant(r.store) : QVariant(), line.product, line.unit, quantityCell(line.quantity, digits.of(line.productId, line.unitId)), moneyCell(line.price),
                       moneyCell(line.sum)});
            first = false;
        }
        sheet.row({{}, {}, {}, {}, QStringLiteral("Итого по приходу № ") + r.document, {}, {}, {}, moneyCell(r.sum)}, true);
    }
    sheet.row({{}, {}, {}, {}, QStringLiteral("Итого за период"), {}, {}, {}, moneyCell(card.sum)}, true);
    sheet.signatures(paper::StoreStatementSignatures(req, false));
    return sheet.save(QStringLiteral("Карточка поставщика ") + fileNamePart(card.name) + QLatin1Char(' ') + periodText(from, to));
}
