#include "store/StoreReportPrint.h"

#include "data/common/AppState.h"
#include "data/common/DbAccess.h"
#include "data/common/ListCatalogue.h"
#include "data/common/OfficeHelpers.h"
#include "platform/controls/ComboBoxControl.h"
#include "platform/core/Messages.h"
#include "platform/core/StatusReporter.h"
#include "platform/sheet/Workbook.h"
#include "platform/sheet/Worksheet.h"
#include "printing/PrintOutput.h"
#include "printing/dialogs/InputCodes.h"
#include "printing/dialogs/frmInput.h"
#include "store/ReportSheet.h"
#include "store/StoreReports.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QLocale>
#include <QVariant>
#include <functional>

namespace {

QString dayText(const QDate& date)
{
    return date.toString(QStringLiteral("dd.MM.yyyy"));
}

QString storeName(long long storeId)
{
    if (storeId <= 0)
        return QStringLiteral("все склады");
    return DbLookupValue(QStringLiteral("select name from STORAGES where IDSS=%1").arg(storeId), QStringLiteral("name"))
        .toString();
}

QVariant quantityCell(double value)
{
    return value;
}

QVariant moneyCell(double value)
{
    return value;
}

// "Нет данных …" when a report has nothing to show; nothing is saved then.
QString nothingToPrint(const QString& text)
{
    Messages::info(text);
    StatusReporter::current().setStatusText(QStringLiteral("Печатная форма не создана."));
    return QString();
}

QWidget* dialogParent()
{
    return QApplication::activeWindow();
}

// The stores of the report parameter dialog, the store of the balances list chosen when there is one.
void fillStores(frmInput& dialog, bool withAll)
{
    FillList(*dialog.Cmb1, ListStores);
    if (withAll) {
        dialog.Cmb1->addItem(QStringLiteral("Все"));
        dialog.Cmb1->setItemKey(dialog.Cmb1->count() - 1, 0);
    }
    int chosen = dialog.Cmb1->count() > 0 ? 0 : -1;
    for (int i = 0; i < dialog.Cmb1->count(); ++i)
        if (dialog.Cmb1->itemKey(i) == appState().currentStoreId && appState().currentStoreId > 0)
            chosen = i;
    dialog.Cmb1->setCurrentIndex(chosen);
}

}  // namespace

QString PrintStoreBalances(long long storeId, const QDate& date, const QList<long long>& productIds)
{
    db::Database* database = currentDatabase();
    if (!database)
        return QString();
    StatusReporter::current().setStatusText(QStringLiteral("Идет создание печатной формы отчета."));
    const std::vector<StoreBalanceLine> lines = StoreBalancesAt(*database, storeId, date, productIds);
    if (lines.empty())
        return nothingToPrint(QStringLiteral("На складе нет остатков продуктов на %1.").arg(dayText(date)));
    ReportSheet sheet(QStringLiteral("Остатки продуктов на складе на %1").arg(dayText(date)),
                      QStringLiteral("Склад: ") + storeName(storeId),
                      {{QStringLiteral("№"), {}, 5, ReportColumn::Text},
                       {QStringLiteral("Продукт"), {}, 28, ReportColumn::Text},
                       {QStringLiteral("Ед. изм."), {}, 8, ReportColumn::Text},
                       {QStringLiteral("Партия"), {}, 24, ReportColumn::Text},
                       {QStringLiteral("Реализовать до"), {}, 12, ReportColumn::Date},
                       {QStringLiteral("Количество"), {}, 12, ReportColumn::Quantity},
                       {QStringLiteral("Цена"), {}, 12, ReportColumn::Money},
                       {QStringLiteral("Сумма"), {}, 14, ReportColumn::Money}},
                      false);
    long long store = -1;
    double storeSum = 0;
    double total = 0;
    int number = 0;
    const auto storeTotal = [&] {
        if (storeId <= 0 && store >= 0)
            sheet.row({{}, QStringLiteral("Итого по складу"), {}, {}, {}, {}, {}, moneyCell(storeSum)}, true);
    };
    for (const StoreBalanceLine& line : lines) {
        if (storeId <= 0 && line.storeId != store) {
            storeTotal();
            store = line.storeId;
            storeSum = 0;
            sheet.caption(QStringLiteral("Склад: ") + line.store);
        }
        sheet.row({++number, line.product, line.unit, line.batch, line.useBy.isValid() ? QVariant(line.useBy) : QVariant(),
                   quantityCell(line.quantity), moneyCell(line.price), moneyCell(line.sum)});
        storeSum += line.sum;
        total += line.sum;
    }
    storeTotal();
    sheet.row({{}, QStringLiteral("Итого"), {}, {}, {}, {}, {}, moneyCell(total)}, true);
    return sheet.save(QStringLiteral("Остатки продуктов на складе на ") + dayText(date));
}

QString PrintStoreMovementJournal(long long storeId, const QList<long long>& productIds, const QDate& from, const QDate& to)
{
    db::Database* database = currentDatabase();
    if (!database)
        return QString();
    StatusReporter::current().setStatusText(QStringLiteral("Идет создание печатной формы отчета."));
    const std::vector<StoreProductJournal> journals = StoreMovementJournal(*database, storeId, productIds, from, to);
    if (journals.empty())
        return nothingToPrint(QStringLiteral("За выбранный период по выбранным продуктам нет ни остатков, ни движения."));
    const QString receipt = QStringLiteral("Приход");
    const QString expense = QStringLiteral("Расход");
    const QString writeOff = QStringLiteral("Списание");
    const QString remainder = QStringLiteral("Остаток");
    const QString quantity = QStringLiteral("Количество");
    const QString sum = QStringLiteral("Сумма");
    ReportSheet sheet(QStringLiteral("Журнал учета движения товаров на складе"),
                      QStringLiteral("Склад: %1. Период: с %2 по %3").arg(storeName(storeId), dayText(from), dayText(to)),
                      {{QStringLiteral("Дата"), {}, 12, ReportColumn::Date},
                       {QStringLiteral("Документ"), {}, 22, ReportColumn::Text},
                       {quantity, receipt, 12, ReportColumn::Quantity},
                       {sum, receipt, 14, ReportColumn::Money},
                       {quantity, expense, 12, ReportColumn::Quantity},
                       {sum, expense, 14, ReportColumn::Money},
                       {quantity, writeOff, 12, ReportColumn::Quantity},
                       {sum, writeOff, 14, ReportColumn::Money},
                       {quantity, remainder, 12, ReportColumn::Quantity},
                       {sum, remainder, 14, ReportColumn::Money}},
                      true);
    for (const StoreProductJournal& j : journals) {
        sheet.caption(QStringLiteral("%1, %2").arg(j.product, j.unit));
        sheet.row({from, QStringLiteral("Остаток на начало"), {}, {}, {}, {}, {}, {}, quantityCell(j.opening.quantity),
                   moneyCell(j.opening.sum)});
        StoreAmount in, out, off;
        for (const StoreJournalEntry& e : j.entries) {
            const auto q = [](const StoreAmount& a) { return a.quantity != 0 ? quantityCell(a.quantity) : QVariant(); };
            const auto s = [](const StoreAmount& a) { return a.quantity != 0 ? moneyCell(a.sum) : QVariant(); };
            sheet.row({e.date, e.document, q(e.receipt), s(e.receipt), q(e.expense), s(e.expense), q(e.writeOff), s(e.writeOff),
                       quantityCell(e.after.quantity), moneyCell(e.after.sum)});
            in += e.receipt;
            out += e.expense;
            off += e.writeOff;
        }
        sheet.row({to, QStringLiteral("Остаток на конец"), quantityCell(in.quantity), moneyCell(in.sum), quantityCell(out.quantity),
                   moneyCell(out.sum), quantityCell(off.quantity), moneyCell(off.sum), quantityCell(j.closing.quantity),
                   moneyCell(j.closing.sum)},
                  true);
    }
    return sheet.save(QStringLiteral("Журнал учета движения товаров на складе с %1 по %2").arg(dayText(from), dayText(to)));
}

QString PrintStoreMaterialBook(long long storeId, const QDate& from, const QDate& to)
{
    db::Database* database = currentDatabase();
    if (!database)
        return QString();
    StatusReporter::current().setStatusText(QStringLiteral("Идет создание печатной формы отчета."));
    const std::vector<StoreProductJournal> pages = StoreMaterialBook(*database, storeId, from, to);
    if (pages.empty())
        return nothingToPrint(QStringLiteral("За выбранный период на складе нет ни остатков, ни движения продуктов."));
    const QString quantity = QStringLiteral("Количество");
    const QString sum = QStringLiteral("Сумма");
    const QString receipt = QStringLiteral("Приход");
    const QString expense = QStringLiteral("Расход");
    const QString remainder = QStringLiteral("Остаток");
    ReportSheet sheet(QStringLiteral("Книга учета материальных ценностей"),
                      QStringLiteral("Склад: %1. Период: с %2 по %3").arg(storeName(storeId), dayText(from), dayText(to)),
                      {{QStringLiteral("Дата"), {}, 11, ReportColumn::Date},
                       {QStringLiteral("Документ"), {}, 16, ReportColumn::Text},
                       {QStringLiteral("От кого получено или кому отпущено"), {}, 24, ReportColumn::Text},
                       {quantity, receipt, 11, ReportColumn::Quantity},
                       {sum, receipt, 13, ReportColumn::Money},
                       {quantity, expense, 11, ReportColumn::Quantity},
                       {sum, expense, 13, ReportColumn::Money},
                       {quantity, remainder, 11, ReportColumn::Quantity},
                       {sum, remainder, 13, ReportColumn::Money}},
                      true);
    // A page of the book per product, unit and price; expenses and write-offs are both what left the store.
    for (const StoreProductJournal& page : pages) {
        QString head = page.product;
        if (!page.productCode.trimmed().isEmpty())
            head += QStringLiteral(", номенклатурный номер ") + page.productCode.trimmed();
        sheet.caption(QStringLiteral("%1, %2, цена %3").arg(head, page.unit, QLocale(QLocale::Russian).toString(page.price, 'f', 2)));
        sheet.row({from, QStringLiteral("Остаток на начало"), {}, {}, {}, {}, {}, quantityCell(page.opening.quantity),
                   moneyCell(page.opening.sum)});
        StoreAmount in, out;
        for (const StoreJournalEntry& e : page.entries) {
            StoreAmount left = e.expense;
            left += e.writeOff;
            const auto q = [](const StoreAmount& a) { return a.quantity != 0 ? quantityCell(a.quantity) : QVariant(); };
            const auto s = [](const StoreAmount& a) { return a.quantity != 0 ? moneyCell(a.sum) : QVariant(); };
            sheet.row({e.date, e.document, e.counterpart, q(e.receipt), s(e.receipt), q(left), s(left), quantityCell(e.after.quantity),
                       moneyCell(e.after.sum)});
            in += e.receipt;
            out += left;
        }
        sheet.row({to, QStringLiteral("Итого"), QStringLiteral("Остаток на конец"), quantityCell(in.quantity), moneyCell(in.sum),
                   quantityCell(out.quantity), moneyCell(out.sum), quantityCell(page.closing.quantity), moneyCell(page.closing.sum)},
                  true);
    }
    return sheet.save(QStringLiteral("Книга учета материальных ценностей с %1 по %2").arg(dayText(from), dayText(to)));
}

QString PrintStoreTurnover(long long storeId, const QDate& from, const QDate& to, bool withSums, bool withQuantities)
{
    db::Database* database = currentDatabase();
    if (!database)
        return QString();
    StatusReporter::current().setStatusText(QStringLiteral("Идет создание печатной формы отчета."));
    const std::vector<StoreTurnoverLine> lines = StoreTurnover(*database, storeId, from, to);
    if (lines.empty())
        return nothingToPrint(QStringLiteral("За выбранный период на складе нет ни остатков, ни движения продуктов."));
    std::vector<ReportColumn> columns = {{QStringLiteral("№"), {}, 5, ReportColumn::Text},
                                         {QStringLiteral("Продукт"), {}, 28, ReportColumn::Text},
                                         {QStringLiteral("Ед. изм."), {}, 8, ReportColumn::Text}};
    const QStringList groups = {QStringLiteral("Остаток на %1").arg(dayText(from.addDays(-1))), QStringLiteral("Приход"),
                                QStringLiteral("Расход"), QStringLiteral("Списание"),
                                QStringLiteral("Остаток на %1").arg(dayText(to))};
    for (const QString& group : groups) {
        if (withQuantities)
            columns.push_back({QStringLiteral("Количество"), group, 12, ReportColumn::Quantity});
        if (withSums)
            columns.push_back({QStringLiteral("Сумма"), group, 14, ReportColumn::Money});
    }
    ReportSheet sheet(QStringLiteral("Оборотно-сальдовая ведомость"),
                      QStringLiteral("Склад: %1. Период: с %2 по %3").arg(storeName(storeId), dayText(from), dayText(to)),
                      columns, true);
    StoreAmount totals[5];
    int number = 0;
    for (const StoreTurnoverLine& line : lines) {
        QList<QVariant> cells = {++number, line.product, line.unit};
        int i = 0;
        for (const StoreAmount& a : {line.opening, line.receipts, line.expenses, line.writeOffs, line.closing}) {
            if (withQuantities)
                cells << quantityCell(a.quantity);
            if (withSums)
                cells << moneyCell(a.sum);
            totals[i++] += a;
        }
        sheet.row(cells);
    }
    if (withSums) {
        QList<QVariant> cells = {{}, QStringLiteral("Итого"), {}};
        for (const StoreAmount& a : totals) {
            if (withQuantities)
                cells << QVariant();
            cells << moneyCell(a.sum);
        }
        sheet.row(cells, true);
    }
    return sheet.save(QStringLiteral("Оборотно-сальдовая ведомость с %1 по %2").arg(dayText(from), dayText(to)));
}

QString PrintStoreTurnoverOkud(long long storeId, const QDate& from, const QDate& to)
{
    db::Database* database = currentDatabase();
    if (!database)
        return QString();
    StatusReporter::current().setStatusText(QStringLiteral("Идет создание печатной формы отчета."));
    const std::vector<StoreTurnoverLine> lines = StoreTurnoverAtPrices(*database, storeId, from, to);
    if (lines.empty())
        return nothingToPrint(QStringLiteral("За выбранный период на складе нет ни остатков, ни движения продуктов."));
    const QString quantity = QStringLiteral("количество");
    const QString sum = QStringLiteral("сумма");
    const QString opening = QStringLiteral("Остаток на начало периода");
    const QString debit = QStringLiteral("Обороты по дебету");
    const QString credit = QStringLiteral("Обороты по кредиту");
    const QString closing = QStringLiteral("Остаток на конец периода");
    const QString organisation = DbLookupValue(QStringLiteral("select * from inf"), QStringLiteral("Naim")).toString().simplified();
    ReportSheet sheet(QStringLiteral("ОБОРОТНАЯ ВЕДОМОСТЬ по нефинансовым активам"),
                      QStringLiteral("Форма по ОКУД 0504035. Учреждение: %1. Склад: %2. Период: с %3 по %4")
                          .arg(organisation, storeName(storeId), dayText(from), dayText(to)),
                      {{QStringLiteral("Наименование"), QStringLiteral("Нефинансовый актив"), 26, ReportColumn::Text},
                       {QStringLiteral("номенклатурный номер"), QStringLiteral("Нефинансовый актив"), 11, ReportColumn::Text},
                       {QStringLiteral("Ед. изм."), {}, 7, ReportColumn::Text},
                       {QStringLiteral("Цена"), {}, 10, ReportColumn::Money},
                       {quantity, opening, 10, ReportColumn::Quantity},
                       {sum, opening, 12, ReportColumn::Money},
                       {quantity, debit, 10, ReportColumn::Quantity},
                       {sum, debit, 12, ReportColumn::Money},
                       {quantity, credit, 10, ReportColumn::Quantity},
                       {sum, credit, 12, ReportColumn::Money},
                       {quantity, closing, 10, ReportColumn::Quantity},
                       {sum, closing, 12, ReportColumn::Money}},
                      true);
    StoreAmount totals[4];
    for (const StoreTurnoverLine& line : lines) {
        StoreAmount out = line.expenses;
        out += line.writeOffs;
        const StoreAmount amounts[4] = {line.opening, line.receipts, out, line.closing};
        QList<QVariant> cells = {line.product, line.productCode, line.unit, moneyCell(line.price)};
        for (int i = 0; i < 4; ++i) {
            cells << quantityCell(amounts[i].quantity) << moneyCell(amounts[i].sum);
            totals[i] += amounts[i];
        }
        sheet.row(cells);
    }
    QList<QVariant> cells = {QStringLiteral("Итого"), {}, {}, {}};
    for (const StoreAmount& a : totals)
        cells << QVariant() << moneyCell(a.sum);
    sheet.row(cells, true);
    return sheet.save(QStringLiteral("Оборотная ведомость (ОКУД 0504035) с %1 по %2").arg(dayText(from), dayText(to)));
}

QString PrintStoreStockStatement(long long storeId, const QDate& date)
{
    db::Database* database = currentDatabase();
    if (!database)
        return QString();
    StatusReporter::current().setStatusText(QStringLiteral("Идет создание печатной формы отчета."));
    const std::vector<StoreStockLine> lines = StoreStockStatement(*database, storeId, date);
    if (lines.empty())
        return nothingToPrint(QStringLiteral("На складе нет остатков продуктов на %1.").arg(dayText(date)));
    ReportSheet sheet(QStringLiteral("Ведомость учета остатков продуктов и товаров на складе на %1").arg(dayText(date)),
                      QStringLiteral("Склад: ") + storeName(storeId),
                      {{QStringLiteral("№"), {}, 5, ReportColumn::Text},
                       {QStringLiteral("Продукт"), {}, 34, ReportColumn::Text},
                       {QStringLiteral("Ед. изм."), {}, 8, ReportColumn::Text},
                       {QStringLiteral("Количество"), {}, 13, ReportColumn::Quantity},
                       {QStringLiteral("Сумма"), {}, 15, ReportColumn::Money}},
                      false);
    long long store = -1;
    double storeSum = 0, total = 0;
    int number = 0;
    const auto storeTotal = [&] {
        if (storeId <= 0 && store >= 0)
            sheet.row({{}, QStringLiteral("Итого по складу"), {}, {}, moneyCell(storeSum)}, true);
    };
    for (const StoreStockLine& line : lines) {
        if (storeId <= 0 && line.storeId != store) {
            storeTotal();
            store = line.storeId;
            storeSum = 0;
            sheet.caption(QStringLiteral("Склад: ") + line.store);
        }
        sheet.row({++number, line.product, line.unit, quantityCell(line.quantity), moneyCell(line.sum)});
        storeSum += line.sum;
        total += line.sum;
    }
    storeTotal();
    sheet.row({{}, QStringLiteral("Итого"), {}, {}, moneyCell(total)}, true);
    return sheet.save(QStringLiteral("Ведомость учета остатков продуктов на складе на ") + dayText(date));
}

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
    const QString title = QStringLiteral("Накопительная ведомость ") + (receipts ? QStringLiteral("прихода") : QStringLiteral("расхода"))
                          + QStringLiteral(" продуктов питания") + (runningTotal ? QStringLiteral(" нарастающим итогом") : QString());
    std::vector<ReportColumn> columns = {{QStringLiteral("№"), {}, 5, ReportColumn::Text},
                                         {QStringLiteral("Продукт"), {}, 26, ReportColumn::Text},
                                         {QStringLiteral("Ед. изм."), {}, 7, ReportColumn::Text}};
    const QString days = runningTotal ? QStringLiteral("Количество с начала периода по день") : QStringLiteral("Количество по дням");
    for (const QDate& day : statement.days)
        columns.push_back({day.toString(QStringLiteral("dd.MM")), days, 9, ReportColumn::Quantity});
    columns.push_back({QStringLiteral("Количество"), QStringLiteral("Итого"), 10, ReportColumn::Quantity});
    columns.push_back({QStringLiteral("Сумма"), QStringLiteral("Итого"), 12, ReportColumn::Money});
    ReportSheet sheet(title, QStringLiteral("Склад: %1. Период: с %2 по %3").arg(storeName(storeId), dayText(from), dayText(to)),
                      columns, true);
    sheet.repeatColumns(1, 3);
    int number = 0;
    double total = 0;
    for (const StoreAccumulationLine& line : statement.lines) {
        QList<QVariant> cells = {++number, line.product, line.unit};
        for (double q : line.quantities)
            cells << (q != 0 ? quantityCell(q) : QVariant());
        cells << quantityCell(line.total.quantity) << moneyCell(line.total.sum);
        sheet.row(cells);
        total += line.total.sum;
    }
    QList<QVariant> cells = {{}, QStringLiteral("Итого"), {}};
    for (size_t i = 0; i <= statement.days.size(); ++i)
        cells << QVariant();
    cells << moneyCell(total);
    sheet.row(cells, true);
    return sheet.save(title + QStringLiteral(" с %1 по %2").arg(dayText(from), dayText(to)));
}

namespace {

// Shows the report parameter dialog under `code` with `title` after `prepare`; `read` takes the answer
// after OK.
void askParameters(int code, const QString& title, const std::function<void(frmInput&)>& prepare,
                   const std::function<void(frmInput&)>& read)
{
    AppState& app = appState();
    app.dialogResult = false;
    app.windowCode = code;
    frmInput dialog(dialogParent());
    dialog.setWindowTitle(title);
    prepare(dialog);
    dialog.exec();
    if (app.dialogResult)
        read(dialog);
}

QDate monthStart()
{
    const QDate today = QDate::currentDate();
    return QDate(today.year(), today.month(), 1);
}

QList<long long> chosenProducts()
{
    const long long product = appState().inputProductId;
    return product > 0 ? QList<long long>{product} : QList<long long>{};
}

}  // namespace

void StoreBalancesCommand()
{
    askParameters(
        InputProductReportOptions, QStringLiteral("Остатки продуктов на выбранную дату"),
        [](frmInput& dialog) {
            // One date: the period's start is not asked.
            dialog.Label5->setText(QStringLiteral("Дата:"));
            dialog.Label4->setVisible(false);
            dialog.DTP3->setVisible(false);
            dialog.Label3->setText(QStringLiteral("На:"));
            dialog.DTP3->setDate(QDate::currentDate());
            dialog.DTP1->setDate(QDate::currentDate());
            fillStores(dialog, false);
            dialog.Cmb1_Click();
        },
        [](frmInput& dialog) { PrintStoreBalances(appState().selectedId, dialog.DTP1->date(), chosenProducts()); });
}

void StoreMovementJournalCommand()
{
    askParameters(
        InputProductReportOptions, QStringLiteral("Журнал учета движения товаров на складе"),
        [](frmInput& dialog) {
            dialog.DTP3->setDate(monthStart());
            dialog.DTP1->setDate(QDate::currentDate());
            fillStores(dialog, false);
            dialog.Cmb1_Click();
        },
        [](frmInput&) {
            const AppState& app = appState();
            PrintStoreMovementJournal(app.selectedId, chosenProducts(), app.periodStart, app.periodEnd);
        });
}

void StoreTurnoverCommand()
{
    appState().selectedId = 0;
    askParameters(
        InputStockReportOptions, QStringLiteral("Оборотно-сальдовая ведомость"),
        [](frmInput& dialog) {
            dialog.DTP3->setDate(monthStart());
            dialog.DTP1->setDate(QDate::currentDate());
            fillStores(dialog, true);
        },
        [](frmInput&) {
            const AppState& app = appState();
            PrintStoreTurnover(app.selectedId, app.stockReportPeriodStart, app.stockReportPeriodEnd,
                               app.stockReportWithSums != 0, app.stockReportWithQuantities != 0);
        });
}

void StoreTurnoverOkudCommand()
{
    appState().selectedId = 0;
    askParameters(
        InputStockReportOptions, QStringLiteral("Оборотно-сальдовая ведомость (ОКУД 0504035)"),
        [](frmInput& dialog) {
            dialog.DTP3->setDate(monthStart());
            dialog.DTP1->setDate(QDate::currentDate());
            // The form always has both quantities and sums.
            dialog.Check1->setChecked(true);
            dialog.Check2->setChecked(true);
            dialog.Check1->setEnabled(false);
            dialog.Check2->setEnabled(false);
            fillStores(dialog, true);
        },
        [](frmInput&) {
            const AppState& app = appState();
            PrintStoreTurnoverOkud(app.selectedId, app.stockReportPeriodStart, app.stockReportPeriodEnd);
        });
}

void StoreMaterialBookCommand()
{
    appState().selectedId = 0;
    askParameters(
        InputStockReportOptions, QStringLiteral("Книга учета материальных ценностей"),
        [](frmInput& dialog) {
            dialog.DTP3->setDate(monthStart());
            dialog.DTP1->setDate(QDate::currentDate());
            // The book keeps both quantities and sums.
            dialog.Check1->setChecked(true);
            dialog.Check2->setChecked(true);
            dialog.Check1->setEnabled(false);
            dialog.Check2->setEnabled(false);
            fillStores(dialog, true);
        },
        [](frmInput&) {
            const AppState& app = appState();
            PrintStoreMaterialBook(app.selectedId, app.stockReportPeriodStart, app.stockReportPeriodEnd);
        });
}

void StoreStockStatementCommand()
{
    askParameters(
        InputProductReportOptions, QStringLiteral("Ведомость учета остатков продуктов и товаров на складе"),
        [](frmInput& dialog) {
            dialog.Label5->setText(QStringLiteral("Дата:"));
            dialog.Label4->setVisible(false);
            dialog.DTP3->setVisible(false);
            dialog.Label3->setText(QStringLiteral("На:"));
            dialog.DTP3->setDate(QDate::currentDate());
            dialog.DTP1->setDate(QDate::currentDate());
            fillStores(dialog, false);
            dialog.Cmb1_Click();
        },
        [](frmInput& dialog) { PrintStoreStockStatement(appState().selectedId, dialog.DTP1->date()); });
}

void StoreAccumulationCommand(bool receipts, bool runningTotal)
{
    appState().selectedId = 0;
    askParameters(
        InputStockReportOptions,
        QStringLiteral("Накопительная ведомость ") + (receipts ? QStringLiteral("прихода") : QStringLiteral("расхода")),
        [](frmInput& dialog) {
            dialog.DTP3->setDate(monthStart());
            dialog.DTP1->setDate(QDate::currentDate());
            // The statement shows quantities by day and the sum of the period.
            dialog.Check1->setChecked(true);
            dialog.Check2->setChecked(true);
            dialog.Check1->setEnabled(false);
            dialog.Check2->setEnabled(false);
            fillStores(dialog, true);
        },
        [receipts, runningTotal](frmInput&) {
            const AppState& app = appState();
            PrintStoreAccumulation(app.selectedId, app.stockReportPeriodStart, app.stockReportPeriodEnd, receipts, runningTotal);
        });
}

void StoreMovementJournalOfProducts(long long storeId, const QList<long long>& productIds)
{
    askParameters(
        InputChoosePeriod, QStringLiteral("Журнал учета движения товаров на складе"),
        [](frmInput& dialog) {
            dialog.DT1->setDate(monthStart());
            dialog.DT2->setDate(QDate::currentDate());
        },
        [storeId, productIds](frmInput&) {
            PrintStoreMovementJournal(storeId, productIds, appState().periodStart, appState().periodEnd);
        });
}
