#include "store/StoreReportPrint.h"
#include "platform/core/DialogParent.h"

#include "data/common/AppState.h"
#include "data/common/DbAccess.h"
#include "data/common/ListCatalogue.h"
#include "data/common/OfficeHelpers.h"
#include "platform/controls/ComboBoxControl.h"
#include "platform/core/Messages.h"
#include "platform/core/StatusReporter.h"
#include "platform/db/JetValue.h"
#include "platform/sheet/Workbook.h"
#include "platform/sheet/Worksheet.h"
#include "logic/forms/PrintOutput.h"
#include "dialogs/InputCodes.h"
#include "dialogs/ReportParameterDialog.h"
#include "data/common/ManualChapters.h"
#include "platform/core/ManualHelp.h"
#include "logic/forms/PaperWriter.h"
#include "logic/forms/Requisites.h"
#include "store/InventoryCountDialog.h"
#include "logic/stock/InventoryDifference.h"
#include "logic/stock/StoreReports.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QLocale>
#include <QHash>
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
    return DbLookupValue(QStringLiteral("select name from STORAGES where IDSS=?"), QStringLiteral("name"), {storeId})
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

double money(double value)
{
    return db::JetValue::roundHalfEven(value, 2);
}

// "Нет данных …" when a report has nothing to show; nothing is saved then.
QString nothingToPrint(const QString& text)
{
    Messages::info(text);
    StatusReporter::current().setStatusText(QStringLiteral("Печатная форма не создана."));
    return QString();
}

// The prices of the store's statements: each batch at the price it was received at.
const QString kBatchPrices = QStringLiteral("фактическая стоимость (цены поступивших партий)");

paper::Requisites requisites()
{
    db::Database* database = currentDatabase();
    return database ? paper::LoadRequisites(*database) : paper::Requisites{};
}

QString periodText(const QDate& from, const QDate& to)
{
    return QStringLiteral("с %1 по %2").arg(dayText(from), dayText(to));
}

// The head of a statement of store `storeId`.
paper::StatementHead headOf(const paper::Requisites& r, long long storeId, const QString& period, const QString& pageTitle,
                            const QString& formCode = QString(), const QDate& date = QDate())
{
    return paper::StoreStatementHead(r, storeName(storeId), period, kBatchPrices, pageTitle, formCode, date);
}

// The store's reports ask their parameters in the report dialog, whose "Помощь" and F1 open the
// storekeeper's chapter: its table says what each report holds, what it asks and when it is due.
bool askStoreReport(int code, const QString& title, const std::function<void(ReportParameterDialog&)>& prepare,
                    const std::function<void(ReportParameterDialog&)>& read = {})
{
    return AskReportParameters(
        code, title,
        [&prepare](ReportParameterDialog& dialog) {
            ManualHelp::setChapter(&dialog, ManualChapters::StorekeeperMonth);
            if (prepare)
                prepare(dialog);
        },
        read);
}

// The stores of the report parameter dialog, the store of the balances list chosen when there is one.
void fillStores(ReportParameterDialog& dialog, bool withAll)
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
    const paper::Requisites req = requisites();
    const QString title = QStringLiteral("Остатки продуктов на складе на %1").arg(dayText(date));
    paper::ReportTable sheet(title, QString(),
                      {{QStringLiteral("№"), {}, 5, paper::ReportColumn::Text},
                       {QStringLiteral("Продукт"), {}, 28, paper::ReportColumn::Text},
                       {QStringLiteral("Ед. изм."), {}, 8, paper::ReportColumn::Text},
                       {QStringLiteral("Партия"), {}, 24, paper::ReportColumn::Text},
                       {QStringLiteral("Реализовать до"), {}, 12, paper::ReportColumn::Date},
                       {QStringLiteral("Количество"), {}, 12, paper::ReportColumn::Quantity},
                       {QStringLiteral("Цена"), {}, 12, paper::ReportColumn::Money},
                       {QStringLiteral("Сумма"), {}, 14, paper::ReportColumn::Money}},
                      false, headOf(req, storeId, QStringLiteral("на ") + dayText(date), title));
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
    sheet.signatures(paper::StoreStatementSignatures(req, false));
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
    const paper::Requisites req = requisites();
    paper::ReportTable sheet(QStringLiteral("Журнал учета движения товаров на складе"), QString(),
                      {{QStringLiteral("Дата"), {}, 12, paper::ReportColumn::Date},
                       {QStringLiteral("Документ"), {}, 22, paper::ReportColumn::Text},
                       {quantity, receipt, 12, paper::ReportColumn::Quantity},
                       {sum, receipt, 14, paper::ReportColumn::Money},
                       {quantity, expense, 12, paper::ReportColumn::Quantity},
                       {sum, expense, 14, paper::ReportColumn::Money},
                       {quantity, writeOff, 12, paper::ReportColumn::Quantity},
                       {sum, writeOff, 14, paper::ReportColumn::Money},
                       {quantity, remainder, 12, paper::ReportColumn::Quantity},
                       {sum, remainder, 14, paper::ReportColumn::Money}},
                      true,
                      headOf(req, storeId, periodText(from, to),
                             QStringLiteral("Журнал учета движения товаров на складе ") + periodText(from, to)));
    StoreAmount allIn, allOut, allOff;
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
        allIn += in;
        allOut += out;
        allOff += off;
    }
    // Products of different units are not added together: the journal's total is of money.
    if (journals.size() > 1)
        sheet.row({{}, QStringLiteral("Итого за период"), {}, moneyCell(allIn.sum), {}, moneyCell(allOut.sum), {}, moneyCell(allOff.sum), {}, {}},
                  true);
    sheet.signatures(paper::StoreStatementSignatures(req, false));
    return sheet.save(QStringLiteral("Журнал учета движения товаров на складе с %1 по %2").arg(dayText(from), dayText(to)));
}

QString PrintStoreMaterialBook(long long storeId, const QDate& from, const QDate& to)
{
    db::Database* database = currentDatabase();
    if (!database)
        return QString();
    StatusReporter::current().setStatusText(QStringLiteral("Идет создание печатной формы отчета."));
    // Every product, unit and price the store held at either end of the period or moved in it; one that
    // neither held anything nor moved has no line.
    const std::vector<StoreProductJournal> pages = StoreMaterialBook(*database, storeId, from, to);
    if (pages.empty())
        return nothingToPrint(QStringLiteral("За выбранный период на складе нет ни остатков, ни движения продуктов."));
    const QString quantity = QStringLiteral("кол-во");
    const QString sum = QStringLiteral("сумма");
    const QString opening = QStringLiteral("Остаток на начало");
    const QString receipt = QStringLiteral("Приход");
    const QString expense = QStringLiteral("Расход");
    const QString closing = QStringLiteral("Остаток на конец");
    const paper::Requisites req = requisites();
    // A line per product, unit and price: what it held at the start, received, issued (expenses and
    // write-offs both left the store) and held at the end; the documents of each movement are the
    // movement journal's.
    paper::ReportTable sheet(QStringLiteral("Книга учета материальных ценностей"), QString(),
                      {{QStringLiteral("№"), {}, 4, paper::ReportColumn::Text},
                       {QStringLiteral("Наименование"), {}, 32, paper::ReportColumn::Text},
                       {QStringLiteral("Номенкл. номер"), {}, 7, paper::ReportColumn::Text},
                       {QStringLiteral("Ед. изм."), {}, 4, paper::ReportColumn::Text},
                       {QStringLiteral("Цена"), {}, 8, paper::ReportColumn::Money},
                       {quantity, opening, 8, paper::ReportColumn::Quantity},
                       {sum, opening, 10, paper::ReportColumn::Money},
                       {quantity, receipt, 8, paper::ReportColumn::Quantity},
                       {sum, receipt, 10, paper::ReportColumn::Money},
                       {quantity, expense, 8, paper::ReportColumn::Quantity},
                       {sum, expense, 10, paper::ReportColumn::Money},
                       {quantity, closing, 8, paper::ReportColumn::Quantity},
                       {sum, closing, 10, paper::ReportColumn::Money}},
                      true,
                      headOf(req, storeId, periodText(from, to), QStringLiteral("Книга учета материальных ценностей ") + periodText(from, to)));
    StoreAmount totals[4];
    int number = 0;
    for (const StoreProductJournal& page : pages) {
        StoreAmount in, out;
        for (const StoreJournalEntry& e : page.entries) {
            in += e.receipt;
            out += e.expense;
            out += e.writeOff;
        }
        const StoreAmount amounts[4] = {page.opening, in, out, page.closing};
        QList<QVariant> cells = {++number, page.product, page.productCode.trimmed(), page.unit, moneyCell(page.price)};
        for (int i = 0; i < 4; ++i) {
            // A movement the period did not have is left blank; the balances are written, nought too.
            const bool blank = (i == 1 || i == 2) && amounts[i].quantity == 0 && amounts[i].sum == 0;
            cells << (blank ? QVariant() : quantityCell(amounts[i].quantity)) << (blank ? QVariant() : moneyCell(money(amounts[i].sum)));
            totals[i] += amounts[i];
        }
        sheet.row(cells);
    }
    // Products of different units are not added together: the book's total is of money.
    QList<QVariant> cells = {{}, QStringLiteral("Итого по книге"), {}, {}, {}};
    for (const StoreAmount& a : totals)
        cells << QVariant() << moneyCell(money(a.sum));
    sheet.row(cells, true);
    sheet.signatures(paper::StoreStatementSignatures(req, false));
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
    std::vector<paper::ReportColumn> columns = {{QStringLiteral("№"), {}, 5, paper::ReportColumn::Text},
                                         {QStringLiteral("Продукт"), {}, 28, paper::ReportColumn::Text},
                                         {QStringLiteral("Ед. изм."), {}, 8, paper::ReportColumn::Text}};
    const QStringList groups = {QStringLiteral("Остаток на %1").arg(dayText(from.addDays(-1))), QStringLiteral("Приход"),
                                QStringLiteral("Расход"), QStringLiteral("Списание"),
                                QStringLiteral("Остаток на %1").arg(dayText(to))};
    for (const QString& group : groups) {
        if (withQuantities)
            columns.push_back({QStringLiteral("Количество"), group, 12, paper::ReportColumn::Quantity});
        if (withSums)
            columns.push_back({QStringLiteral("Сумма"), group, 14, paper::ReportColumn::Money});
    }
    const paper::Requisites req = requisites();
    paper::ReportTable sheet(QStringLiteral("Оборотно-сальдовая ведомость"), QString(), columns, true,
                             headOf(req, storeId, periodText(from, to), QStringLiteral("Оборотно-сальдовая ведомость ") + periodText(from, to)));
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
    sheet.signatures(paper::StoreStatementSignatures(req, false));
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
    const paper::Requisites req = requisites();
    const QString title = QStringLiteral("ОБОРОТНАЯ ВЕДОМОСТЬ по нефинансовым активам");
    if (!paper::RequisitesOrConsent(req, paper::UnifiedFormRequisites(), QStringLiteral("Оборотная ведомость (ОКУД 0504035)")))
        return QString();
    paper::ReportTable sheet(title, QString(),
                      {{QStringLiteral("Наименование"), QStringLiteral("Нефинансовый актив"), 26, paper::ReportColumn::Text},
                       {QStringLiteral("номенклатурный номер"), QStringLiteral("Нефинансовый актив"), 11, paper::ReportColumn::Text},
                       {QStringLiteral("Ед. изм."), {}, 7, paper::ReportColumn::Text},
                       {QStringLiteral("Цена"), {}, 10, paper::ReportColumn::Money},
                       {quantity, opening, 10, paper::ReportColumn::Quantity},
                       {sum, opening, 12, paper::ReportColumn::Money},
                       {quantity, debit, 10, paper::ReportColumn::Quantity},
                       {sum, debit, 12, paper::ReportColumn::Money},
                       {quantity, credit, 10, paper::ReportColumn::Quantity},
                       {sum, credit, 12, paper::ReportColumn::Money},
                       {quantity, closing, 10, paper::ReportColumn::Quantity},
                       {sum, closing, 12, paper::ReportColumn::Money}},
                      true,
                      headOf(req, storeId, periodText(from, to), QStringLiteral("Оборотная ведомость (ОКУД 0504035) ") + periodText(from, to),
                             QStringLiteral("0504035"), to));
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
    sheet.signatures(paper::StoreStatementSignatures(req, true));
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
    const paper::Requisites req = requisites();
    const QString title = QStringLiteral("Ведомость учета остатков продуктов и товаров на складе на %1").arg(dayText(date));
    paper::ReportTable sheet(title, QString(),
                      {{QStringLiteral("№"), {}, 5, paper::ReportColumn::Text},
                       {QStringLiteral("Продукт"), {}, 34, paper::ReportColumn::Text},
                       {QStringLiteral("Ед. изм."), {}, 8, paper::ReportColumn::Text},
                       {QStringLiteral("Количество"), {}, 13, paper::ReportColumn::Quantity},
                       {QStringLiteral("Сумма"), {}, 15, paper::ReportColumn::Money}},
                      false, headOf(req, storeId, QStringLiteral("на ") + dayText(date), title));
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
    sheet.signatures(paper::StoreStatementSignatures(req, false));
    return sheet.save(QStringLiteral("Ведомость учета остатков продуктов на складе на ") + dayText(date));
}

namespace {

QString supplierText(const QString& supplier)
{
    return supplier.isEmpty() ? QStringLiteral("Без поставщика (остатки, приходы без поставщика)") : supplier;
}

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
    int number = 0;
    double total = 0;
    for (const StoreAccumulationLine& line : statement.lines) {
        QList<QVariant> cells = {++number, line.product};
        if (paper.withCodeAndPrice)
            cells << line.productCode;
        cells << line.unit;
        for (double q : line.quantities)
            cells << (q != 0 ? quantityCell(q) : QVariant());
        cells << quantityCell(line.total.quantity);
        if (paper.withCodeAndPrice)
            cells << moneyCell(line.price);
        cells << moneyCell(line.total.sum);
        sheet.row(cells);
        total += line.total.sum;
    }
    QList<QVariant> cells = {{}, QStringLiteral("Итого")};
    for (int i = 2; i < static_cast<int>(columns.size()) - 1; ++i)
        cells << QVariant();
    cells << moneyCell(total);
    sheet.row(cells, true);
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
    int number = 0;
    for (size_t p = 0; p < reg.products.size(); ++p) {
        const StoreReceiptColumn& product = reg.products[p];
        QList<QVariant> cells = {++number, product.product, product.productCode.trimmed(), product.unit};
        for (double q : received[p])
            cells << (q != 0 ? quantityCell(q) : QVariant());
        cells << quantityCell(product.total.quantity) << moneyCell(money(product.total.sum));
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
    int number = 0;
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
            cells << quantityCell(a.quantity) << moneyCell(a.sum);
            supplierTotals[i] += a;
            totals[i++] += a;
        }
        sheet.row(cells);
    }
    totalRow(QStringLiteral("Итого по поставщику"), supplierTotals);
    totalRow(QStringLiteral("Итого"), totals);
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
    paper::ReportTable sheet(QStringLiteral("Карточка поставщика"),
                      QStringLiteral("Поставщик: %1. Период: %2").arg(card.name, periodText(from, to)),
                      {{QStringLiteral("Дата"), {}, 11, paper::ReportColumn::Date},
                       {QStringLiteral("Приход №"), {}, 9, paper::ReportColumn::Text},
                       {QStringLiteral("Накладная поставщика"), {}, 12, paper::ReportColumn::Text},
                       {QStringLiteral("Склад"), {}, 13, paper::ReportColumn::Text},
                       {QStringLiteral("Продукт"), {}, 26, paper::ReportColumn::Text},
                       {QStringLiteral("Ед. изм."), {}, 7, paper::ReportColumn::Text},
                       {QStringLiteral("Количество"), {}, 12, paper::ReportColumn::Quantity},
                       {QStringLiteral("Цена"), {}, 11, paper::ReportColumn::Money},
                       {QStringLiteral("Сумма"), {}, 13, paper::ReportColumn::Money}},
                      true);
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
    for (const StoreSupplierCardReceipt& r : card.receipts) {
        bool first = true;
        for (const StoreSupplierCardLine& line : r.lines) {
            sheet.row({first ? QVariant(r.date) : QVariant(), first ? QVariant(r.document) : QVariant(), first ? QVariant(r.invoice) : QVariant(),
                       first ? QVariant(r.store) : QVariant(), line.product, line.unit, quantityCell(line.quantity), moneyCell(line.price),
                       moneyCell(line.sum)});
            first = false;
        }
        sheet.row({{}, {}, {}, {}, QStringLiteral("Итого по приходу № ") + r.document, {}, {}, {}, moneyCell(r.sum)}, true);
    }
    sheet.row({{}, {}, {}, {}, QStringLiteral("Итого за период"), {}, {}, {}, moneyCell(card.sum)}, true);
    return sheet.save(QStringLiteral("Карточка поставщика ") + fileNamePart(card.name) + QLatin1Char(' ') + periodText(from, to));
}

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

QString PrintStoreTransferNotes(long long storeId, const QDate& from, const QDate& to)
{
    db::Database* database = currentDatabase();
    if (!database)
        return QString();
    StatusReporter::current().setStatusText(QStringLiteral("Идет создание печатной формы отчета."));
    const std::vector<StoreTransferNote> notes = StoreTransferNotes(*database, storeId, from, to);
    const QString period = from == to ? QStringLiteral("за ") + dayText(from) : periodText(from, to);
    if (notes.empty())
        return nothingToPrint(QStringLiteral("Со склада «%1» %2 продукты не отпускались.").arg(storeName(storeId), period));
    paper::ReportTable sheet(QStringLiteral("НАКЛАДНАЯ на внутреннее перемещение, передачу товаров"),
                      QStringLiteral("Учреждение: %1. Отправитель: склад «%2». Получатель: пищеблок. Период: %3")
                          .arg(requisites().organisation, storeName(storeId), period),
                      {{QStringLiteral("№"), {}, 5, paper::ReportColumn::Text},
                       {QStringLiteral("наименование"), QStringLiteral("Товар"), 34, paper::ReportColumn::Text},
                       {QStringLiteral("код"), QStringLiteral("Товар"), 9, paper::ReportColumn::Text},
                       {QStringLiteral("Ед. изм."), {}, 8, paper::ReportColumn::Text},
                       {QStringLiteral("Количество"), {}, 13, paper::ReportColumn::Quantity},
                       {QStringLiteral("Цена"), {}, 11, paper::ReportColumn::Money},
                       {QStringLiteral("Сумма"), {}, 13, paper::ReportColumn::Money}},
                      false);
    double total = 0;
    for (const StoreTransferNote& note : notes) {
        QString head = QStringLiteral("Накладная № %1 от %2, основание: расход № %1").arg(note.number, dayText(note.date));
        if (storeId <= 0)
            head += QStringLiteral(", отправитель: склад «%1»").arg(note.store);
        sheet.caption(head);
        int number = 0;
        for (const StoreTransferLine& line : note.lines)
            sheet.row({++number, line.product, line.productCode, line.unit, quantityCell(line.amount.quantity), moneyCell(line.price),
                       moneyCell(line.amount.sum)});
        sheet.row({{}, QStringLiteral("Итого по накладной № ") + note.number, {}, {}, {}, {}, moneyCell(note.sum)}, true);
        total += note.sum;
    }
    if (notes.size() > 1)
        sheet.row({{}, QStringLiteral("Всего за период"), {}, {}, {}, {}, moneyCell(money(total))}, true);
    sheet.footer({paper::signatureLine(QStringLiteral("Отпустил")), paper::signatureLine(QStringLiteral("Получил"))});
    return sheet.save(QStringLiteral("Накладная на внутреннее перемещение склада %1 %2").arg(storeName(storeId), period));
}

namespace {

// A report at one date (the balances): the period's start is not asked.
void prepareOneDate(ReportParameterDialog& dialog)
{
    dialog.Label5->setText(QStringLiteral("Дата:"));
    dialog.Label4->setVisible(false);
    dialog.DTP3->setVisible(false);
    dialog.Label3->setText(QStringLiteral("На:"));
    dialog.DTP3->setDate(QDate::currentDate());
    dialog.DTP1->setDate(QDate::currentDate());
    fillStores(dialog, false);
    dialog.Cmb1_Click();
}

// A paper that always has both quantities and sums: the two ticks are set and cannot be taken off.
void keepQuantitiesAndSums(ReportParameterDialog& dialog)
{
    for (QCheckBox* box : {dialog.Check1, dialog.Check2}) {
        box->setChecked(true);
        box->setEnabled(false);
    }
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
    askStoreReport(
        InputProductReportOptions, QStringLiteral("Остатки продуктов на выбранную дату"),
        [](ReportParameterDialog& dialog) {
            prepareOneDate(dialog);
        },
        [](ReportParameterDialog& dialog) { PrintStoreBalances(appState().selectedId, dialog.DTP1->date(), chosenProducts()); });
}

void StoreMovementJournalCommand()
{
    askStoreReport(
        InputProductReportOptions, QStringLiteral("Журнал учета движения товаров на складе"),
        [](ReportParameterDialog& dialog) {
            dialog.DTP3->setDate(monthStart());
            dialog.DTP1->setDate(QDate::currentDate());
            fillStores(dialog, false);
            dialog.Cmb1_Click();
        },
        [](ReportParameterDialog&) {
            const AppState& app = appState();
            PrintStoreMovementJournal(app.selectedId, chosenProducts(), app.periodStart, app.periodEnd);
        });
}

void StoreTurnoverCommand()
{
    appState().selectedId = 0;
    askStoreReport(
        InputStockReportOptions, QStringLiteral("Оборотно-сальдовая ведомость"),
        [](ReportParameterDialog& dialog) {
            dialog.DTP3->setDate(monthStart());
            dialog.DTP1->setDate(QDate::currentDate());
            fillStores(dialog, true);
        },
        [](ReportParameterDialog&) {
            const AppState& app = appState();
            PrintStoreTurnover(app.selectedId, app.stockReportPeriodStart, app.stockReportPeriodEnd,
                               app.stockReportWithSums != 0, app.stockReportWithQuantities != 0);
        });
}

void StoreTurnoverOkudCommand()
{
    appState().selectedId = 0;
    askStoreReport(
        InputStockReportOptions, QStringLiteral("Оборотно-сальдовая ведомость (ОКУД 0504035)"),
        [](ReportParameterDialog& dialog) {
            dialog.DTP3->setDate(monthStart());
            dialog.DTP1->setDate(QDate::currentDate());
            keepQuantitiesAndSums(dialog);
            fillStores(dialog, true);
        },
        [](ReportParameterDialog&) {
            const AppState& app = appState();
            PrintStoreTurnoverOkud(app.selectedId, app.stockReportPeriodStart, app.stockReportPeriodEnd);
        });
}

void StoreMaterialBookCommand()
{
    appState().selectedId = 0;
    askStoreReport(
        InputStockReportOptions, QStringLiteral("Книга учета материальных ценностей"),
        [](ReportParameterDialog& dialog) {
            dialog.DTP3->setDate(monthStart());
            dialog.DTP1->setDate(QDate::currentDate());
            keepQuantitiesAndSums(dialog);
            fillStores(dialog, true);
        },
        [](ReportParameterDialog&) {
            const AppState& app = appState();
            PrintStoreMaterialBook(app.selectedId, app.stockReportPeriodStart, app.stockReportPeriodEnd);
        });
}

void StoreStockStatementCommand()
{
    askStoreReport(
        InputProductReportOptions, QStringLiteral("Ведомость учета остатков продуктов и товаров на складе"),
        [](ReportParameterDialog& dialog) {
            prepareOneDate(dialog);
        },
        [](ReportParameterDialog& dialog) { PrintStoreStockStatement(appState().selectedId, dialog.DTP1->date()); });
}

namespace {

// The report parameter dialog of the turnover statement (code 14) used for another report: its boxes
// are hidden or carry other choices, and the ticks the turnover statement remembers stay as they were.
void askOtherReport(const QString& title, const std::function<void(ReportParameterDialog&)>& prepare,
                    const std::function<void(ReportParameterDialog&)>& read)
{
    AppState& app = appState();
    const auto sums = app.stockReportWithSums;
    const auto quantities = app.stockReportWithQuantities;
    app.selectedId = 0;
    askStoreReport(InputStockReportOptions, title, prepare, read);
    app.stockReportWithSums = sums;
    app.stockReportWithQuantities = quantities;
}

void hideChoices(ReportParameterDialog& dialog)
{
    dialog.Check1->setChecked(true);
    dialog.Check2->setChecked(true);
    dialog.Label7->setVisible(false);
    dialog.Check1->setVisible(false);
    dialog.Check2->setVisible(false);
}

void preparePeriodAndStore(ReportParameterDialog& dialog, bool withAll)
{
    dialog.DTP3->setDate(monthStart());
    dialog.DTP1->setDate(QDate::currentDate());
    hideChoices(dialog);
    fillStores(dialog, withAll);
}

// One day and one store: the period's start is not asked.
void prepareDayAndStore(ReportParameterDialog& dialog)
{
    dialog.Label5->setText(QStringLiteral("Дата:"));
    dialog.Label4->setVisible(false);
    dialog.DTP3->setVisible(false);
    dialog.Label3->setText(QStringLiteral("На:"));
    dialog.DTP3->setDate(QDate(2000, 1, 1));
    dialog.DTP1->setDate(QDate::currentDate());
    hideChoices(dialog);
    fillStores(dialog, false);
}

// The store the dialog answered, or 0 after saying that none was chosen.
long long chosenStore()
{
    const long long store = appState().selectedId;
    if (store <= 0)
        Messages::warning(QStringLiteral("Не был выбран склад. Необходимо обязательно выбрать из списка."));
    return store;
}

}  // namespace

void StoreAccumulationCommand(bool receipts, bool runningTotal)
{
    const QString title = QStringLiteral("Накопительная ведомость ") + (receipts ? QStringLiteral("прихода") : QStringLiteral("расхода"));
    if (runningTotal) {
        // A running total runs over the days: the statement is by day only.
        askOtherReport(
            title, [](ReportParameterDialog& dialog) { preparePeriodAndStore(dialog, true); },
            [receipts](ReportParameterDialog&) {
                const AppState& app = appState();
                PrintStoreAccumulation(app.selectedId, app.periodStart, app.periodEnd, receipts, true);
            });
        return;
    }
    askOtherReport(
        title,
        [](ReportParameterDialog& dialog) {
            dialog.DTP3->setDate(monthStart());
            dialog.DTP1->setDate(QDate::currentDate());
            dialog.Label7->setText(QStringLiteral("Количество в колонках:"));
            dialog.Check1->setText(QStringLiteral("по дням"));
            dialog.Check2->setText(QStringLiteral("по поставщикам"));
            for (QCheckBox* box : {dialog.Check1, dialog.Check2})
                box->resize(box->sizeHint().expandedTo(box->size()));
            dialog.Check1->setChecked(true);
            dialog.Check2->setChecked(false);
            fillStores(dialog, true);
        },
        [receipts](ReportParameterDialog& dialog) {
            const AppState& app = appState();
            if (dialog.Check1->isChecked())
                PrintStoreAccumulation(app.selectedId, app.periodStart, app.periodEnd, receipts, false);
            if (dialog.Check2->isChecked())
                PrintStoreAccumulationBySupplier(app.selectedId, app.periodStart, app.periodEnd, receipts);
        });
}

void StoreAccumulationOkudCommand(bool receipts)
{
    askOtherReport(
        receipts ? QStringLiteral("Накопительная ведомость прихода (ОКУД 0504037)")
                 : QStringLiteral("Накопительная ведомость расхода (ОКУД 0504038)"),
        [](ReportParameterDialog& dialog) { preparePeriodAndStore(dialog, true); },
        [receipts](ReportParameterDialog&) {
            const AppState& app = appState();
            if (receipts)
                PrintStoreReceiptAccumulationOkud(app.selectedId, app.periodStart, app.periodEnd);
            else
                PrintStoreExpenseAccumulationOkud(app.selectedId, app.periodStart, app.periodEnd);
        });
}

void StoreSupplierTurnoverCommand()
{
    askOtherReport(
        QStringLiteral("Оборотно-сальдовая ведомость по поставщикам"), [](ReportParameterDialog& dialog) { preparePeriodAndStore(dialog, true); },
        [](ReportParameterDialog&) {
            const AppState& app = appState();
            PrintStoreSupplierTurnover(app.selectedId, app.periodStart, app.periodEnd);
        });
}

void StoreSupplierCardCommand()
{
    askOtherReport(
        QStringLiteral("Карточка поставщика"),
        [](ReportParameterDialog& dialog) {
            dialog.DTP3->setDate(monthStart());
            dialog.DTP1->setDate(QDate::currentDate());
            hideChoices(dialog);
            dialog.Label6->setText(QStringLiteral("Поставщик:"));
            dialog.Label6->resize(dialog.Label6->sizeHint().expandedTo(dialog.Label6->size()));
            const QRect combo = dialog.Cmb1->geometry();
            const int left = dialog.Label6->geometry().right() + 8;
            dialog.Cmb1->setGeometry(left, combo.top(), std::max(combo.right() - left, 120), combo.height());
            FillList(*dialog.Cmb1, ListSuppliers);
            dialog.Cmb1->setCurrentIndex(dialog.Cmb1->count() > 0 ? 0 : -1);
        },
        [](ReportParameterDialog&) {
            const AppState& app = appState();
            if (app.selectedId <= 0) {
                Messages::warning(QStringLiteral("Не был выбран поставщик. Необходимо обязательно выбрать из списка."));
                return;
            }
            PrintStoreSupplierCard(app.selectedId, app.periodStart, app.periodEnd);
        });
}

void StoreInventoryCommand()
{
    askOtherReport(
        QStringLiteral("Инвентаризационная ведомость"), [](ReportParameterDialog& dialog) { prepareDayAndStore(dialog); },
        [](ReportParameterDialog& dialog) {
            const long long store = chosenStore();
            if (store > 0)
                InventoryCountDialog::run(store, storeName(store), dialog.DTP1->date(), DialogParent::current());
        });
}

void StoreComparisonCommand()
{
    askOtherReport(
        QStringLiteral("Сличительная ведомость"), [](ReportParameterDialog& dialog) { prepareDayAndStore(dialog); },
        [](ReportParameterDialog& dialog) {
            const long long store = chosenStore();
            if (store > 0)
                PrintStoreComparison(store, dialog.DTP1->date());
        });
}

void StoreMovementJournalOfProducts(long long storeId, const QList<long long>& productIds)
{
    askStoreReport(
        InputChoosePeriod, QStringLiteral("Журнал учета движения товаров на складе"),
        [](ReportParameterDialog& dialog) {
            dialog.DT1->setDate(monthStart());
            dialog.DT2->setDate(QDate::currentDate());
        },
        [storeId, productIds](ReportParameterDialog&) {
            PrintStoreMovementJournal(storeId, productIds, appState().periodStart, appState().periodEnd);
        });
}

void StoreTransferNoteCommand()
{
    askOtherReport(
        QStringLiteral("Накладная на внутреннее перемещение, передачу товаров"),
        [](ReportParameterDialog& dialog) {
            preparePeriodAndStore(dialog, false);
            // Notes are printed for a day as a rule.
            dialog.DTP3->setDate(QDate::currentDate());
        },
        [](ReportParameterDialog&) {
            const long long store = chosenStore();
            if (store > 0)
                PrintStoreTransferNotes(store, appState().periodStart, appState().periodEnd);
        });
}
