/*
 * Builds the store's printed reports. Each Print function checks the database, sets the status
 * text, asks the stock logic for ready lines, leaves through nothingToPrint when there are none,
 * and otherwise fills a ReportTable row by row, adds totals and signatures and returns what save
 * gives. Balances come already valued; the code here lays them out and adds them up. Cells match
 * columns by position alone, so a column list, its rows, its total row and the column numbers
 * given to PriceLineMarks must change together.
 */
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

#include <QVariant>
#include <vector>

using namespace storereport;

namespace {

// A line of a statement kept per price as its rounding note names it: "Кефир, л, цена 48,70".
QString lineName(const QString& product, const QString& unit, double price)
{
    // The price keeps apart the lines of one product held at two prices, which would otherwise
    // read the same in the note.
    return QStringLiteral("%1, %2, цена %3").arg(product, unit, db::moneyText(price));
}

}  // namespace

namespace storereport {

RoundingMiss turnoverMiss(const StoreTurnoverLine& line)
{
    // Expenses and write-offs both take goods out, so they form one credit figure; leaving the
    // write-offs out would report every written-off line as a miss. The sum is built in a copy, as
    // the line itself is const.
    StoreAmount out = line.expenses;
    out += line.writeOffs;
    return {QStringLiteral("%1, %2").arg(line.product, line.unit), line.opening.sum, line.receipts.sum, out.sum, line.closing.sum};
}

}  // namespace storereport

namespace {

}  // namespace

// Prints one row per batch. For a single store the rows run straight through; for all stores they
// are split into blocks, each with a caption and a subtotal, while the row number and the grand
// total run on across the blocks. No rounding note is needed, since the paper shows balances at
// one date and no movements.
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
    // Read once before the loop, because the constructor runs two queries over whole tables.
    const ProductDigits digits;
    // -1 means that no store's block has been opened yet. It differs from any real id, so the
    // first line opens a block.
    long long store = -1;
    double storeSum = 0;
    double total = 0;
    int number = 0;
    // Closes the block of the current store. It captures by reference and so prints the sum as it
    // stands at the call. The test on store keeps the first call, made before any block exists,
    // from printing an empty subtotal, and a paper for one store gets none, as its grand total
    // says the same.
    const auto storeTotal = [&] {
        if (storeId <= 0 && store >= 0)
            sheet.row({{}, QStringLiteral("Итого по складу"), {}, {}, {}, {}, {}, moneyCell(storeSum)}, true);
    };
    for (const StoreBalanceLine& line : lines) {
        // A change of store id is what starts a block, so this relies on the lines of one store
        // coming together; a store that came back later would get a second caption and subtotal.
        if (storeId <= 0 && line.storeId != store) {
            // The old block is closed before store and storeSum are reset, otherwise its subtotal
            // would print as zero.
            storeTotal();
            store = line.storeId;
            storeSum = 0;
            sheet.caption(QStringLiteral("Склад: ") + line.store);
        }
        // A batch without a valid use-by date gets a blank cell in place of an invalid date.
        sheet.row({++number, line.product, line.unit, line.batch, line.useBy.isValid() ? QVariant(line.useBy) : QVariant(),
                   quantityCell(line.quantity, digits.of(line.productId, line.unitId)), moneyCell(line.price), moneyCell(line.sum)});
        storeSum += line.sum;
        total += line.sum;
    }
    // The loop closes a block only when the next store begins, so the last one has to be closed
    // here.
    storeTotal();
    sheet.row({{}, QStringLiteral("Итого"), {}, {}, {}, {}, {}, moneyCell(total)}, true);
    sheet.signatures(paper::StoreStatementSignatures(req, false));
    return sheet.save(QStringLiteral("Остатки продуктов на складе на ") + dayText(date));
}

// Prints a block per product and unit: a caption, the opening remainder, a row per document and a
// closing row with the period's movements. The movements are added up here from the entries, while
// the remainders are taken as the journal gives them and are not recalculated from those
// movements.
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
    // A product's money: each document's movement is its lines' sums as the document adds them; the
    // remainder after each line and at the end is what the product holds, each batch valued to the kopeck,
    // as the balances and the turnover statement give it. The end's row adds the movements, so the opening
    // plus the receipts less the issues may differ from the closing by the kopecks the lines were rounded to.
    const ProductDigits digits;
    // These run over all products, and only their sums are printed; the quantities gathered along
    // with them mix units and are left out of the total row.
    StoreAmount allIn, allOut, allOff;
    std::vector<RoundingMiss> misses;
    for (const StoreProductJournal& j : journals) {
        // One product and unit make up the whole block, so its decimals are looked up once and
        // used in each of its rows.
        const int d = digits.of(j.productId, j.unitId);
        sheet.caption(QStringLiteral("%1, %2").arg(j.product, j.unit));
        // The opening row carries the first day of the period and fills only the two remainder
        // columns; the six blanks stand under receipt, expense and write-off.
        sheet.row({from, QStringLiteral("Остаток на начало"), {}, {}, {}, {}, {}, {}, quantityCell(j.opening.quantity, d),
                   moneyCell(j.opening.sum)});
        StoreAmount in, out, off;
        for (const StoreJournalEntry& e : j.entries) {
            // A document usually touches one kind of movement, and the other pairs stay blank in
            // place of zeros. Both helpers test the quantity, so a quantity and its sum are shown
            // or left blank together.
            const auto q = [d](const StoreAmount& a) { return a.quantity != 0 ? quantityCell(a.quantity, d) : QVariant(); };
            const auto s = [](const StoreAmount& a) { return a.quantity != 0 ? moneyCell(a.sum) : QVariant(); };
            sheet.row({e.date, e.document, q(e.receipt), s(e.receipt), q(e.expense), s(e.expense), q(e.writeOff), s(e.writeOff),
                       quantityCell(e.after.quantity, d), moneyCell(e.after.sum)});
            in += e.receipt;
            out += e.expense;
            off += e.writeOff;
        }
        // Unlike the document rows, this one writes its movements even when they are zero, so that
        // the block ends with a full line of figures.
        sheet.row({to, QStringLiteral("Остаток на конец"), quantityCell(in.quantity, d), moneyCell(in.sum), quantityCell(out.quantity, d),
                   moneyCell(out.sum), quantityCell(off.quantity, d), moneyCell(off.sum), quantityCell(j.closing.quantity, d),
                   moneyCell(j.closing.sum)},
                  true);
        // The journal shows expense and write-off in separate columns, but the balance check knows
        // a single credit, so they are joined in a copy after out has been printed.
        StoreAmount credit = out;
        credit += off;
        misses.push_back({QStringLiteral("%1, %2").arg(j.product, j.unit), j.opening.sum, in.sum, credit.sum, j.closing.sum});
        allIn += in;
        allOut += out;
        allOff += off;
    }
    // Products of different units are not added together: the journal's total is of money.
    if (journals.size() > 1)
        sheet.row({{}, QStringLiteral("Итого за период"), {}, moneyCell(allIn.sum), {}, moneyCell(allOut.sum), {}, moneyCell(allOff.sum), {}, {}},
                  true);
    // Comes after the last row, because caption puts its text at the point the table has reached;
    // earlier it would land among the products.
    noteRoundingMisses(sheet, misses);
    sheet.signatures(paper::StoreStatementSignatures(req, false));
    return sheet.save(QStringLiteral("Журнал учета движения товаров на складе с %1 по %2").arg(dayText(from), dayText(to)));
}

// Prints the whole period of a product, unit and price as one line, without its documents. It uses
// both checks: noteRoundingMisses compares each line across, from opening to closing, and
// PriceLineMarks compares each sum with its quantity times the price.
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
    // movement journal's. The balances are the batches' values, each to the kopeck, as the balances at a
    // date and the turnover statement at prices give them; the receipts and issues add their documents'
    // line sums, so the opening plus the receipts less the issues may differ from the closing by the
    // kopecks the document lines were rounded to (0,5 kg at 24,25 issued three times: 36,38 in, 36,39
    // out, nothing left).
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
    const ProductDigits digits;
    PriceLineMarks marks;
    // Indexed like amounts below: 0 opening, 1 receipts, 2 issues, 3 closing. The order is that of
    // the column groups.
    StoreAmount totals[4];
    int number = 0;
    std::vector<RoundingMiss> misses;
    for (const StoreProductJournal& page : pages) {
        StoreAmount in, out;
        for (const StoreJournalEntry& e : page.entries) {
            in += e.receipt;
            out += e.expense;
            // Write-offs go into the same figure as expenses, since the book has a single issue
            // group; the movement journal keeps them apart.
            out += e.writeOff;
        }
        const StoreAmount amounts[4] = {page.opening, in, out, page.closing};
        // The sums are handed over unrounded, as noteRoundingMisses rounds each of them itself.
        misses.push_back({lineName(page.product, page.unit, page.price), page.opening.sum, in.sum, out.sum, page.closing.sum});
        QList<QVariant> cells = {++number, page.product, page.productCode.trimmed(), page.unit, moneyCell(page.price)};
        for (int i = 0; i < 4; ++i) {
            // A movement the period did not have is left blank; the balances are written, nought too.
            const bool blank = (i == 1 || i == 2) && amounts[i].quantity == 0 && amounts[i].sum == 0;
            // Each pass adds a quantity and a sum, blank or not, so the later pairs stay under
            // their own columns.
            cells << (blank ? QVariant() : quantityCell(amounts[i].quantity, digits.of(page.productId, page.unitId)))
                  << (blank ? QVariant() : moneyCell(money(amounts[i].sum)));
            // The unrounded amount is added even when the cells are blank, which changes nothing,
            // as a blank pair is zero.
            totals[i] += amounts[i];
        }
        // The row has to be written before marks.check, which formats cells of the table's last
        // row.
        sheet.row(cells);
        // The last number of each figure is its sum's column counted from 1: five columns come
        // first, then pairs of quantity and sum, so pair i has its sum in column 7 + 2i, giving 7,
        // 9, 11 and 13. A column added on the left shifts all four.
        marks.check(sheet, lineName(page.product, page.unit, page.price), page.price, digits.of(page.productId, page.unitId),
                    {{QStringLiteral("остаток на начало"), amounts[0].quantity, amounts[0].sum, 7},
                     {QStringLiteral("приход"), amounts[1].quantity, amounts[1].sum, 9},
                     {QStringLiteral("расход"), amounts[2].quantity, amounts[2].sum, 11},
                     {QStringLiteral("остаток на конец"), amounts[3].quantity, amounts[3].sum, 13}});
    }
    // Products of different units are not added together: the book's total is of money.
    QList<QVariant> cells = {{}, QStringLiteral("Итого по книге"), {}, {}, {}};
    // Five leading cells and four pairs make the 13 columns; the blank in each pair stands under
    // the quantity.
    for (const StoreAmount& a : totals)
        cells << QVariant() << moneyCell(money(a.sum));
    sheet.row(cells, true);
    // The two notes explain different things, the first a line's opening, movements and closing,
    // the second the cells marked with an asterisk. Both follow the total row, and either prints
    // nothing when it has no lines to name.
    noteRoundingMisses(sheet, misses);
    marks.note(sheet);
    sheet.signatures(paper::StoreStatementSignatures(req, false));
    return sheet.save(QStringLiteral("Книга учета материальных ценностей с %1 по %2").arg(dayText(from), dayText(to)));
}

// Prints one line per product and unit, with five groups of figures. The two flags choose which
// columns each group has: with both there are 3 + 5 × 2 = 13 columns, with one of them 8. The same
// flags, in the same order, steer the columns, the cells and the total row.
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
    // The opening is what the store held before the period began, so it is headed with the day
    // before it: a period that starts on the first of a month shows the last day of the previous
    // month. The closing is headed with the period's last day.
    const QStringList groups = {QStringLiteral("Остаток на %1").arg(dayText(from.addDays(-1))), QStringLiteral("Приход"),
                                QStringLiteral("Расход"), QStringLiteral("Списание"),
                                QStringLiteral("Остаток на %1").arg(dayText(to))};
    for (const QString& group : groups) {
        // Quantity goes before sum, as in the loop that fills the cells; swapping them in one
        // place alone would put figures under the wrong heading.
        if (withQuantities)
            columns.push_back({QStringLiteral("Количество"), group, 12, paper::ReportColumn::Quantity});
        if (withSums)
            columns.push_back({QStringLiteral("Сумма"), group, 14, paper::ReportColumn::Money});
    }
    const paper::Requisites req = requisites();
    paper::ReportTable sheet(QStringLiteral("Оборотно-сальдовая ведомость"), QString(), columns, true,
                             headOf(req, storeId, periodText(from, to), QStringLiteral("Оборотно-сальдовая ведомость ") + periodText(from, to)));
    const ProductDigits digits;
    StoreAmount totals[5];
    int number = 0;
    std::vector<RoundingMiss> misses;
    for (const StoreTurnoverLine& line : lines) {
        QList<QVariant> cells = {++number, line.product, line.unit};
        int i = 0;
        // The list follows the order of groups above, and i walks totals alongside it, so the
        // three must keep the same five entries in the same order.
        for (const StoreAmount& a : {line.opening, line.receipts, line.expenses, line.writeOffs, line.closing}) {
            if (withQuantities)
                cells << quantityCell(a.quantity, digits.of(line.productId, line.unitId));
            if (withSums)
                cells << moneyCell(a.sum);
            // Added whether or not the columns are shown; the flags decide only what is printed.
            totals[i++] += a;
        }
        // Collected in every case, but used only when sums are printed.
        misses.push_back(turnoverMiss(line));
        sheet.row(cells);
    }
    // Without sums there is no total row, because quantities of different units cannot be added,
    // and no rounding note, because it would speak of money the paper does not show.
    if (withSums) {
        QList<QVariant> cells = {{}, QStringLiteral("Итого"), {}};
        for (const StoreAmount& a : totals) {
            // Keeps the place of the quantity column, so that the total stands under its sum.
            if (withQuantities)
                cells << QVariant();
            cells << moneyCell(a.sum);
        }
        sheet.row(cells, true);
        noteRoundingMisses(sheet, misses);
    }
    sheet.signatures(paper::StoreStatementSignatures(req, false));
    return sheet.save(QStringLiteral("Оборотно-сальдовая ведомость с %1 по %2").arg(dayText(from), dayText(to)));
}

// Prints the turnover at prices as form 0504035. Receipts become the debit turnover, and expenses
// together with write-offs the credit turnover. Like the material book it runs both rounding
// checks, but its lines carry no number and its zero movements are written out.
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
    // Asked after the data has been found, so an empty period raises no question about requisites,
    // and before the table is built, so that a refusal leaves nothing half made. A false answer
    // ends the function with an empty string.
    if (!paper::RequisitesOrConsent(req, paper::UnifiedFormRequisites(), QStringLiteral("Оборотная ведомость (ОКУД 0504035)")))
        return QString();
    // This is the one head here that is given a form code and a date, the last day of the period;
    // the other papers use the empty defaults of headOf.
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
    const ProductDigits digits;
    PriceLineMarks marks;
    StoreAmount totals[4];
    std::vector<RoundingMiss> misses;
    for (const StoreTurnoverLine& line : lines) {
        // Joined before amounts is filled, so that the printed credit, the totals and the rounding
        // check all work from the same figure.
        StoreAmount out = line.expenses;
        out += line.writeOffs;
        const StoreAmount amounts[4] = {line.opening, line.receipts, out, line.closing};
        misses.push_back({lineName(line.product, line.unit, line.price), line.opening.sum, line.receipts.sum, out.sum, line.closing.sum});
        QList<QVariant> cells = {line.product, line.productCode, line.unit, moneyCell(line.price)};
        for (int i = 0; i < 4; ++i) {
            // Zero movements are not blanked here, so every line has all its figures filled in.
            cells << quantityCell(amounts[i].quantity, digits.of(line.productId, line.unitId)) << moneyCell(amounts[i].sum);
            totals[i] += amounts[i];
        }
        sheet.row(cells);
        // Four columns come before the first pair, one fewer than in the material book, so the
        // sums stand in columns 6 + 2i: 6, 8, 10 and 12. The captions name the figures as debit
        // and credit, in line with this form's headings.
        marks.check(sheet, lineName(line.product, line.unit, line.price), line.price, digits.of(line.productId, line.unitId),
                    {{QStringLiteral("остаток на начало"), amounts[0].quantity, amounts[0].sum, 6},
                     {QStringLiteral("дебет"), amounts[1].quantity, amounts[1].sum, 8},
                     {QStringLiteral("кредит"), amounts[2].quantity, amounts[2].sum, 10},
                     {QStringLiteral("остаток на конец"), amounts[3].quantity, amounts[3].sum, 12}});
    }
    // The label stands in the first column, as there is no number column; three blanks cover code,
    // unit and price, and four pairs complete the 12 columns.
    QList<QVariant> cells = {QStringLiteral("Итого"), {}, {}, {}};
    for (const StoreAmount& a : totals)
        cells << QVariant() << moneyCell(a.sum);
    sheet.row(cells, true);
    noteRoundingMisses(sheet, misses);
    marks.note(sheet);
    sheet.signatures(paper::StoreStatementSignatures(req, true));
    return sheet.save(QStringLiteral("Оборотная ведомость (ОКУД 0504035) с %1 по %2").arg(dayText(from), dayText(to)));
}

// Prints the stock at a date without batches or prices, one row per line the stock logic returns.
// Store blocks, subtotals and the grand total work as in PrintStoreBalances; the total rows are
// shorter to match the five columns.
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
    const ProductDigits digits;
    long long store = -1;
    double storeSum = 0, total = 0;
    int number = 0;
    // Called when the store changes and once more after the loop. It prints nothing for a single
    // store or before the first block is opened.
    const auto storeTotal = [&] {
        if (storeId <= 0 && store >= 0)
            sheet.row({{}, QStringLiteral("Итого по складу"), {}, {}, moneyCell(storeSum)}, true);
    };
    for (const StoreStockLine& line : lines) {
        // Needs the lines of each store to come one after another, as storeSum starts again from
        // zero at each change of id.
        if (storeId <= 0 && line.storeId != store) {
            storeTotal();
            store = line.storeId;
            storeSum = 0;
            sheet.caption(QStringLiteral("Склад: ") + line.store);
        }
        // The number is raised here and not reset at a new store, so it runs through the whole
        // paper.
        sheet.row({++number, line.product, line.unit, quantityCell(line.quantity, digits.of(line.productId, line.unitId)), moneyCell(line.sum)});
        storeSum += line.sum;
        total += line.sum;
    }
    // Must come before the grand total, or the last store's subtotal would stand below it.
    storeTotal();
    sheet.row({{}, QStringLiteral("Итого"), {}, {}, moneyCell(total)}, true);
    sheet.signatures(paper::StoreStatementSignatures(req, false));
    return sheet.save(QStringLiteral("Ведомость учета остатков продуктов на складе на ") + dayText(date));
}
