// The inventory papers of a store: the inventory statement and the comparison statement with the
// commission's signatures.
#include "store/StoreReportPrint.h"
#include "store/StoreReportPaper.h"
#include "data/common/AppState.h"
#include "data/common/DbAccess.h"
#include "platform/core/StatusReporter.h"
#include "platform/db/Database.h"
#include "logic/forms/PaperWriter.h"
#include "logic/forms/Requisites.h"
#include "logic/stock/StoreReports.h"
#include "logic/stock/InventoryDifference.h"
#include "store/InventoryCountDialog.h"

#include <QHash>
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

// Quantities are added up only within one unit: a total per unit, in the order the units come.
struct UnitTotals {
    QStringList units;
    QHash<QString, std::pair<double, double>> amounts;   // first and second quantity of each unit
    void add(const QString& unit, double first, double second)
    {
        if (!amounts.contains(unit))
            units << unit;
        auto& a = amounts[unit];
        a.first += first;
        a.second += second;
    }
};

// The documents made from the inventory to settle its differences, named under the table.
void captionSettlement(paper::ReportTable& sheet, long long storeId, const QDate& date)
{
    db::Database* database = currentDatabase();
    if (!database)
        return;
    QStringList made;
    try {
        made = InventoryDocumentsMade(*database, storeId, date);
    } catch (const std::exception&) {
        return;
    }
    if (!made.isEmpty())
        sheet.caption(QStringLiteral("Расхождения оформлены документами: %1.").arg(made.join(QStringLiteral(", "))));
}

}  // namespace

QString PrintStoreInventory(long long storeId, const QDate& date)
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
                      true,
                      headOf(req, storeId, QStringLiteral("на ") + dayText(date), name, QStringLiteral("0504087"), date));
    int number = 0;
    double total = 0, countedTotal = 0;
    bool anyCounted = false;
    UnitTotals units;
    for (const StoreInventoryLine& line : lines) {
        // What was counted and saved stands beside the books; a line not counted stays empty for the
        // commission to fill in by hand while counting.
        const double countedSum = money(line.countedQuantity * line.price);
        sheet.row({++number, line.product, line.productCode, line.unit, moneyCell(line.price), quantityCell(line.book.quantity),
                   moneyCell(line.book.sum), line.counted ? quantityCell(line.countedQuantity) : QVariant(),
                   line.counted ? moneyCell(countedSum) : QVariant()});
        total += line.book.sum;
        if (line.counted) {
            anyCounted = true;
            countedTotal += countedSum;
        }
        units.add(line.unit, line.book.quantity, line.counted ? line.countedQuantity : 0);
    }
    for (const QString& unit : units.units)
        sheet.row({{}, QStringLiteral("Итого количество"), {}, unit, {}, quantityCell(units.amounts[unit].first), {},
                   anyCounted ? quantityCell(units.amounts[unit].second) : QVariant(), {}},
                  true);
    sheet.row({{}, QStringLiteral("Итого"), {}, {}, {}, {}, moneyCell(total), {}, anyCounted ? moneyCell(countedTotal) : QVariant()}, true);
    captionSettlement(sheet, storeId, date);
    sheet.signatures(commissionSignatures(req));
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
    const paper::Requisites req = requisites();
    const QString form = QStringLiteral("Сличительная ведомость (ОКУД 0504092)");
    if (!paper::RequisitesOrConsent(req, paper::InventoryFormRequisites(), form))
        return QString();
    const QString name = form + QStringLiteral(" склада %1 на %2").arg(storeName(storeId), dayText(date));
    paper::ReportTable sheet(QStringLiteral("СЛИЧИТЕЛЬНАЯ ВЕДОМОСТЬ результатов инвентаризации"),
                             QStringLiteral("ведомость расхождений по результатам инвентаризации"),
                      {{QStringLiteral("№"), {}, 5, paper::ReportColumn::Text},
                       {QStringLiteral("Продукт"), {}, 24, paper::ReportColumn::Text},
                       {QStringLiteral("Ед. изм."), {}, 7, paper::ReportColumn::Text},
                       {QStringLiteral("Цена"), {}, 10, paper::ReportColumn::Money},
                       {quantity, book, 12, paper::ReportColumn::Quantity},
                       {sum, book, 12, paper::ReportColumn::Money},
                       {quantity, actual, 12, paper::ReportColumn::Quantity},
                       {sum, actual, 12, paper::ReportColumn::Money},
                       {quantity, surplus, 12, paper::ReportColumn::Quantity},
                       {sum, surplus, 12, paper::ReportColumn::Money},
                       {quantity, shortage, 12, paper::ReportColumn::Quantity},
                       {sum, shortage, 12, paper::ReportColumn::Money}},
                      true,
                      headOf(req, storeId, QStringLiteral("на ") + dayText(date), name, QStringLiteral("0504092"), date));
    int number = 0, notCounted = 0;
    UnitTotals units;
    double surplusSum = 0, shortageSum = 0;
    for (const StoreInventoryLine& line : lines) {
        if (!line.counted) {
            ++notCounted;
            continue;
        }
        const StoreAmount d = line.difference();
        if (d.quantity == 0)
            continue;
        const double countedSum = money(line.countedQuantity * line.price);
        const bool more = d.quantity > 0;
        sheet.row({++number, line.product, line.unit, moneyCell(line.price), quantityCell(line.book.quantity), moneyCell(line.book.sum),
                   quantityCell(line.countedQuantity), moneyCell(countedSum), more ? quantityCell(d.quantity) : QVariant(),
                   more ? moneyCell(d.sum) : QVariant(), more ? QVariant() : quantityCell(-d.quantity), more ? QVariant() : moneyCell(-d.sum)});
        (more ? surplusSum : shortageSum) += std::abs(d.sum);
        units.add(line.unit, more ? d.quantity : 0, more ? 0 : -d.quantity);
    }
    if (number == 0)
        sheet.caption(QStringLiteral("Расхождений между фактическим наличием и данными учета нет."));
    // The surplus and the shortage in quantity for each unit, in money for the whole statement.
    for (const QString& unit : units.units) {
        const auto [more, less] = units.amounts[unit];
        sheet.row({{}, QStringLiteral("Итого количество"), unit, {}, {}, {}, {}, {}, more != 0 ? quantityCell(more) : QVariant(), {},
                   less != 0 ? quantityCell(less) : QVariant(), {}},
                  true);
    }
    sheet.row({{}, QStringLiteral("Итого"), {}, {}, {}, {}, {}, {}, {}, moneyCell(surplusSum), {}, moneyCell(shortageSum)}, true);
    if (notCounted > 0)
        sheet.caption(QStringLiteral("Не пересчитано и в ведомость не включено продуктов: %1.").arg(notCounted));
    captionSettlement(sheet, storeId, date);
    sheet.signatures(commissionSignatures(req));
    return sheet.save(name);
}
