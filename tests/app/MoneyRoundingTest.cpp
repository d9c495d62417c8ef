// One money rounding on a database made by the first start: a document whose exact sum lies a hair
// above half a kopeck is stored to the kopeck, and its window, its journal, form OKUD 0504035 and the
// message of a price correction give the same figure for it; the accumulation statements and the cost
// analysis of the child-day give a period's documents' sums.
#include "OnAShippedDatabase.h"
#include "RunningProgram.h"
#include "support/AddRow.h"
#include "support/ScriptedMessages.h"
#include "support/ShippedDatabase.h"

#include "data/common/AppState.h"
#include "data/common/WindowCodes.h"
#include "logic/lists/DetailRows.h"
#include "logic/lists/ListColumns.h"
#include "logic/lists/MasterRows.h"
#include "logic/stock/DocumentTotal.h"
#include "logic/stock/StoreDocumentsExport.h"
#include "logic/stock/StoreReports.h"
#include "platform/db/Database.h"
#include "platform/db/JetValue.h"
#include "platform/db/PlainNumberText.h"
#include "platform/db/Recordset.h"
#include "platform/sheet/Workbook.h"
#include "platform/sheet/Worksheet.h"
#include "store/ChildDayCostReport.h"
#include "store/StoreDocumentWindow.h"
#include "store/StoreReportPrint.h"
#include "platform/controls/ListViewControl.h"
#include "records/RecordDialogWidget.h"
#include "records/ShowRecordDialog.h"
#include "records/saving/SavingRules.h"
#include "logic/records/RecordSavingRules.h"
#include "support/TypeKeys.h"
#include "support/WhenModal.h"
#include "data/common/WindowCodes.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QXmlStreamReader>

#include <algorithm>
#include <functional>
#include <map>
#include <optional>

#include <gtest/gtest.h>

namespace {

class MoneyRounding : public ::testing::Test {
protected:
    ShippedDatabase w;
    db::Database& database() { return w.database(); }

    long long last(const QString& table)
    {
        return database().openRecordset(QStringLiteral("select max(id) from %1").arg(table))->value(0).toLongLong();
    }
    double stored(const QString& sql, const db::SqlParams& params)
    {
        return database().openRecordset(sql, db::RecordsetType::Snapshot, params)->value(0).toDouble();
    }
};

}  // namespace

TEST_F(MoneyRounding, AHalfKopeckIsTheSameFigureInTheWindowTheJournalTheStatementAndTheMessage)
{
    db::Database& db = database();
    const QDate day = ShippedDatabase::kSampleDay.addDays(1);
    const long long product = db.openRecordset(QStringLiteral("select min(id) from products"))->value(0).toLongLong();
    const long long unit = db.openRecordset(QStringLiteral("select id_ed_izmer from products where id=?"), db::RecordsetType::Snapshot, {product})
                               ->value(0)
                               .toLongLong();
    const long long store = db.openRecordset(QStringLiteral("select min(IDSS) from STORAGES"))->value(0).toLongLong();
    // 10 kg at 12,01 received; 0,5 kg issued: 6,005000114… as the single-precision price reckons it.
    db.execute(QStringLiteral("insert into receipt ([№docum], rdate, status, id_supplier) values ('901', ?, -1, 0)"), {day});
    const long long receipt = last(QStringLiteral("receipt"));
    db.execute(QStringLiteral("insert into storage (id_receipt, id_product, quantity, cost, date_realization, IDSS, status, id_ed_izmer) "
                              "values (?, ?, 10, 12.01, ?, ?, 0, ?)"),
               {receipt, product, QDate(2030, 1, 1), store, unit});
    const long long batch = last(QStringLiteral("storage"));
    db.execute(QStringLiteral("insert into expence_docum ([№docum], ddate, status) values ('902', ?, -1)"), {day});
    const long long expense = last(QStringLiteral("expence_docum"));
    db.execute(QStringLiteral("insert into expense (id_expence_docum, id_storage, quantity, id_type_eating) values (?, ?, 0.5, 0)"),
               {expense, batch});
    ASSERT_TRUE(WriteDocumentTotal(db, 24, receipt));
    ASSERT_TRUE(WriteDocumentTotal(db, 22, expense));

    // Stored to the kopeck.
    const double sum = stored(QStringLiteral("select [SUM] from expence_docum where id=?"), {expense});
    EXPECT_DOUBLE_EQ(sum, 6.01);
    // The expense window's total and the journal's "Сумма" show the stored sum.
    {
        AppState& app = appState();
        app.windowCode = 22;
        app.currentRecordId = expense;
        app.copyRecord = false;
        app.normsId = 0;
        app.expenseDocCreated = false;
        app.documentFromBasis = false;
        app.documentJustMade = false;
        StoreDocumentWindow window;
        ASSERT_TRUE(window.loaded());
        EXPECT_TRUE(window.totalLabel()->text().startsWith(QStringLiteral("Итого: 6,01"))) << window.totalLabel()->text().toStdString();
    }
    ListColumn money;
    money.money = true;
    EXPECT_EQ(ListCellText(money, sum), QStringLiteral("6,01"));
    // The store's balances show a batch's price as it stands, parts of a kopeck and all; its sums to the kopeck.
    {
        const ListCodeSetup balances = ListColumnSetup(KindStoreBalances, ListSetupInputs{QStringLiteral("руб."), {}, 0});
        const auto price = std::find_if(balances.detail.begin(), balances.detail.end(),
                                        [](const ListColumn& c) { return c.field == QStringLiteral("cost"); });
        ASSERT_NE(price, balances.detail.end());
        const struct {
            double value;
            const char* shown;
        } prices[] = {{78.5, "78,50"}, {81.37, "81,37"}, {0.08137, "0,08137"}, {0.22525, "0,22525"}, {1225.2525, "1\u00a0225,2525"},
                      {0.1 + 0.2, "0,30"}};
        for (const auto& p : prices) {
            EXPECT_EQ(ListCellText(*price, p.value), QString::fromUtf8(p.shown)) << p.value;
            EXPECT_EQ(db::priceText(p.value), QString::fromUtf8(p.shown)) << p.value;
        }
        EXPECT_EQ(ListCellText(money, 0.08137), QStringLiteral("0,08"));
    }
    // Form OKUD 0504035: the product's issue at that price.
    const auto turnoverIssue = [&](double price) {
        for (const StoreTurnoverLine& line : StoreTurnoverAtPrices(db, store, day, day))
            if (line.productId == product && std::abs(line.price - price) < 1e-4)
                return line.expenses.sum;
        return -1.0;
    };
    EXPECT_EQ(db::moneyText(turnoverIssue(12.01)), db::moneyText(sum));

    // The price corrected to 12,05: the issue now costs 6,025000095…; the message names the sums as the
    // window, the journal and the statement show them.
    db.execute(QStringLiteral("update storage set cost=12.05 where id=?"), {batch});
    const QStringList changed = WriteTotalsOfIssuesFrom(db, batch);
    ASSERT_EQ(changed.size(), 1);
    const double newSum = stored(QStringLiteral("select [SUM] from expence_docum where id=?"), {expense});
    EXPECT_DOUBLE_EQ(newSum, 6.03);
    EXPECT_TRUE(changed[0].endsWith(QStringLiteral(": 6,01 -> 6,03"))) << changed[0].toStdString();
    EXPECT_EQ(db::moneyText(turnoverIssue(12.05)), QStringLiteral("6,03"));
    // Only the issues' sums are written again: the receipt keeps its own, 10 × 12,01.
    EXPECT_DOUBLE_EQ(stored(QStringLiteral("select [SUM] from receipt where id=?"), {receipt}), 120.1);
}

// A line's sum is the exact decimal product of its quantity and price rounded once to the kopeck, halves
// up, not the nearest double of the product rounded: 0,37 × 78,50 = 29,045 gives 29,05, though the double
// nearest the product lies below the half. The expense's stored sum, its window's line and total and the
// turnover statement's issue give that figure.
TEST_F(MoneyRounding, ALineSumIsTheExactProductRoundedOnceHalvesUp)
{
    const struct {
        double quantity;
        double price;
        double sum;
    } cases[] = {
        {0.37, 78.5, 29.05},     {1.1, 24.35, 26.79},   {0.3, 24.35, 7.31},   {1.5, 24.25, 36.38}, {0.333, 99.99, 33.3},
        {0.005, 1, 0.01},        {0.004, 1, 0},         {-0.37, 78.5, -29.05}, {0.1, 0.15, 0.02},   {12345.5, 987.65, 12193033.08},
        {3, 12.13, 36.39},       {0, 78.5, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(db::moneyText(StoreLineSum(c.quantity, c.price)), db::moneyText(c.sum)) << c.quantity << " × " << c.price;

    db::Database& db = database();
    const QDate day = ShippedDatabase::kSampleDay.addDays(1);
    const long long product = db.openRecordset(QStringLiteral("select min(id) from products"))->value(0).toLongLong();
    const long long unit = db.openRecordset(QStringLiteral("select id_ed_izmer from products where id=?"), db::RecordsetType::Snapshot, {product})
                               ->value(0)
                               .toLongLong();
    const long long store = db.openRecordset(QStringLiteral("select min(IDSS) from STORAGES"))->value(0).toLongLong();
    db.execute(QStringLiteral("insert into receipt ([№docum], rdate, status, id_supplier) values ('903', ?, -1, 0)"), {day});
    const long long receipt = last(QStringLiteral("receipt"));
    db.execute(QStringLiteral("insert into storage (id_receipt, id_product, quantity, cost, date_realization, IDSS, status, id_ed_izmer) "
                              "values (?, ?, 10, 78.5, ?, ?, 0, ?)"),
               {receipt, product, QDate(2030, 1, 1), store, unit});
    const long long batch = last(QStringLiteral("storage"));
    db.execute(QStringLiteral("insert into expence_docum ([№docum], ddate, status) values ('904', ?, -1)"), {day});
    const long long expense = last(QStringLiteral("expence_docum"));
    const long long eaters = db.openRecordset(QStringLiteral("select min(id) from type_eating"))->value(0).toLongLong();
    db.execute(QStringLiteral("insert into expense (id_expence_docum, id_storage, quantity, id_type_eating) values (?, ?, 0.37, ?)"),
               {expense, batch, eaters});
    ASSERT_TRUE(WriteDocumentTotal(db, 24, receipt));
    ASSERT_EQ(WriteDocumentTotal(db, 22, expense), std::optional<double>(29.05));
    EXPECT_DOUBLE_EQ(stored(QStringLiteral("select [SUM] from expence_docum where id=?"), {expense}), 29.05);
    {
        AppState& app = appState();
        app.windowCode = 22;
        app.currentRecordId = expense;
        app.copyRecord = false;
        app.normsId = 0;
        app.expenseDocCreated = false;
        app.documentFromBasis = false;
        app.documentJustMade = false;
        StoreDocumentWindow window;
        ASSERT_TRUE(window.loaded());
        ASSERT_EQ(window.lines()->rowCount(), 1);
        int sumColumn = 0;
        for (int c = 1; c <= window.lines()->columnCount(); ++c)
            if (window.lines()->columnCaption(c).startsWith(QStringLiteral("Сумма")))
                sumColumn = c;
        ASSERT_GT(sumColumn, 0);
        EXPECT_EQ(window.lines()->text(1, sumColumn), QStringLiteral("29,05"));
        EXPECT_TRUE(window.totalLabel()->text().startsWith(QStringLiteral("Итого: 29,05"))) << window.totalLabel()->text().toStdString();
    }
    double issued = -1;
    for (const StoreTurnoverLine& line : StoreTurnoverAtPrices(db, store, day, day))
        if (line.productId == product && std::abs(line.price - 78.5) < 1e-4)
            issued = line.expenses.sum;
    EXPECT_EQ(db::moneyText(issued), QStringLiteral("29,05"));
}

// A price typed into a receipt line is stored as typed: 99,99 on 0,333 kg, the focus passing through the
// line's sum (33,297 as the quantity and the price make it) on its way, stays 99,99, not the 99,991 the
// rounded sum would give back. A sum the user changes still gives the price.
TEST_F(MoneyRounding, APriceTypedIntoAReceiptLineIsStoredAsTyped)
{
    db::Database& db = database();
    RegisterSavingRules();
    const long long product = db.openRecordset(QStringLiteral("select min(id) from products"))->value(0).toLongLong();
    const long long store = db.openRecordset(QStringLiteral("select min(IDSS) from STORAGES"))->value(0).toLongLong();
    db.execute(QStringLiteral("insert into receipt ([№docum], rdate, status, id_supplier) values ('905', ?, 0, 0)"),
               {ShippedDatabase::kSampleDay.addDays(1)});
    const long long receipt = last(QStringLiteral("receipt"));
    struct Case {
        const char* name;
        QString quantity;
        QString price;
        QString sum;   // typed over the sum; empty: the focus only passes through it
        double stored;
    };
    const Case cases[] = {
        {"passing through the sum", QStringLiteral("0,333"), QStringLiteral("99,99"), QString(), 99.99},
        {"a sum typed", QStringLiteral("2"), QStringLiteral("10"), QStringLiteral("25"), 12.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AppState& app = appState();
        app.windowCode = KindReceipts;
        app.currentRecordId = 0;
        app.copyRecord = false;
        app.currentDocumentId = receipt;
        QString shownPrice;
        const auto type = [](RecordDialogWidget* dialog, int field, const QString& text) {
            dialog->focusField(field);
            QTest::qWait(1);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
            TypeKeys(QApplication::focusWidget(), text);
        };
        whenModal<RecordDialogWidget>([&](RecordDialogWidget* dialog) {
            dialog->activateWindow();
            ASSERT_TRUE(dialog->selectComboKey(0, product));
            type(dialog, 2, c.quantity);
            type(dialog, 3, c.price);
            dialog->focusField(4);
            QTest::qWait(1);
            if (!c.sum.isEmpty())
                type(dialog, 4, c.sum);
            // The sum left for the next field.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QTest::qWait(1);
            shownPrice = dialog->fieldText(3);
            dialog->setDateValue(dialog->FieldIndexByCaption(QStringLiteral("Дата выработки")),
                                 QDateTime(ShippedDatabase::kSampleDay, QTime(0, 0)));
            dialog->setDateValue(dialog->FieldIndexByCaption(QStringLiteral("Реализовать до")), QDateTime(QDate(2030, 1, 1), QTime(0, 0)));
            EXPECT_TRUE(dialog->selectComboKey(dialog->FieldIndexByCaption(QStringLiteral("Склад")), store));
            QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
            if (dialog->isVisible())
                QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
        });
        ScriptedMessages msgs;
        msgs.refuseUnexpected();
        EXPECT_TRUE(ShowRecordDialog());
        dropPendingModalHandlers();
        EXPECT_EQ(shownPrice, db::JetValue::toText(c.stored));
        EXPECT_DOUBLE_EQ(stored(QStringLiteral("select cost from storage where id=?"), {last(QStringLiteral("storage"))}), c.stored)
            << msgs.shown().join(QLatin1Char('\n')).toStdString();
    }
    RegisterRecordSavingRules(nullptr);
}

namespace {

// The movement journal of one product printed: the last figure of the row before «Остаток на конец» (what
// the last entry leaves) and of that row itself.
struct JournalPaperEnd {
    std::optional<double> lastEntry;
    std::optional<double> closing;
};

JournalPaperEnd PrintedJournalEnd(long long store, long long product, const QDate& from, const QDate& to)
{
    ScriptedMessages msgs;
    msgs.expect(QStringLiteral("Печатная форма отчета выполнена и сохранена в файле"));
    const QString file = PrintStoreMovementJournal(store, {product}, from, to);
    EXPECT_FALSE(file.isEmpty());
    auto paper = Workbook::open(file);
    EXPECT_TRUE(paper);
    if (!paper)
        return {};
    const Worksheet& sheet = *paper->activeSheet();
    const auto [lastRow, lastCol] = sheet.lastUsedCell();
    const auto lastFigure = [&](int row) {
        std::optional<double> figure;
        for (int c = 1; c <= lastCol; ++c)
            if (const CellValue v = sheet.value(row, c); v.kind == CellValue::Number)
                figure = v.number;
        return figure;
    };
    for (int r = 2; r <= lastRow; ++r)
        for (int c = 1; c <= lastCol; ++c)
            if (const CellValue v = sheet.value(r, c); v.kind == CellValue::Text && v.text == QStringLiteral("Остаток на конец"))
                return {lastFigure(r - 1), lastFigure(r)};
    ADD_FAILURE() << "the journal's paper has no closing row";
    return {};
}

class HalfKopecksOnPaper : public OnAShippedDatabase {
protected:
    // The sum a paper prints on its last line of totals ("Итого", "Итого сумма"): that row's last figure.
    static std::optional<double> printedTotal(const QString& file)
    {
        auto book = Workbook::open(file);
        if (!book)
            return std::nullopt;
        const Worksheet& sheet = *book->activeSheet();
        const auto [lastRow, lastCol] = sheet.lastUsedCell();
        for (int r = lastRow; r >= 1; --r) {
            bool totals = false;
            std::optional<double> figure;
            for (int c = 1; c <= lastCol; ++c) {
                const CellValue v = sheet.value(r, c);
                totals = totals || (v.kind == CellValue::Text && v.text.startsWith(QStringLiteral("Итого")));
                if (v.kind == CellValue::Number)
                    figure = v.number;
            }
            if (totals && figure)
                return figure;
        }
        return std::nullopt;
    }

    // Three days of one product in lines of half a kopeck: a receipt a day (1,5 kg at 24,25 = 36,375; then
    // 1,5 kg and 0,5 kg at 24,35) and an expense a day of 0,5 kg of the first batch (12,125 each). Each line
    // is stored to the kopeck, so the days' expenses are 3 × 12,13 = 36,39, though 1,5 kg at 24,25 rounded
    // once is 36,38.
    long long product = 0;
    long long store = 0;
    QDate from;
    QDate to;
    std::vector<long long> batches;
    std::vector<long long> expenseIds;

    void enterThreeDays(db::Database& db)
    {
        db.execute(QStringLiteral(
            "UPDATE INF SET Naim='МБДОУ Детский сад № 7', okpo='41234567', INN='6901012345', KPP='690101001', FamDir='Кузнецова', "
            "ImDir='Елена', OtchDir='Викторовна', famB='Иванова', ImB='Мария', OtchB='Петровна', famMat='Сидорова', ImMat='Ольга', "
            "OtchMat='Ивановна', famK='Петрова', ImK='Анна', OtchK='Сергеевна'"));
        const auto first = [&](const QString& sql) { return db.openRecordset(sql)->value(0).toLongLong(); };
        const long long unit = first(QStringLiteral("select id_ed_izmer from products where id=(select min(id) from products)"));
        product = AddRow(db, QStringLiteral("products"), {{"pname", QStringLiteral("Кефир 2,5%")}, {"id_ed_izmer", unit}});
        store = first(QStringLiteral("select min(IDSS) from STORAGES"));
        const long long eaters = first(QStringLiteral("select min(id) from type_eating"));
        from = ShippedDatabase::kSampleDay.addDays(10);
        to = from.addDays(2);
        for (const auto& [day, quantity, price] : {std::tuple{0, 1.5, 24.25}, std::tuple{1, 1.5, 24.35}, std::tuple{2, 0.5, 24.35}}) {
            const long long receipt = AddRow(db, QStringLiteral("receipt"),
                                             {{"№docum", QStringLiteral("К-%1").arg(day)}, {"rdate", from.addDays(day)}, {"status", -1}, {"id_supplier", 0}});
            batches.push_back(AddRow(db, QStringLiteral("storage"),
                                     {{"id_receipt", receipt}, {"id_product", product}, {"quantity", quantity}, {"cost", price}, {"IDSS", store},
                                      {"status", 0}, {"id_ed_izmer", unit}, {"date_realization", QDate(2030, 1, 1)}}));
            ASSERT_TRUE(WriteDocumentTotal(db, 24, receipt));
            expenseIds.push_back(AddRow(db, QStringLiteral("expence_docum"),
                                      {{"№docum", QStringLiteral("Р-%1").arg(day)}, {"ddate", from.addDays(day)}, {"status", -1}}));
            AddRow(db, QStringLiteral("expense"),
                   {{"id_expence_docum", expenseIds.back()}, {"id_storage", batches.front()}, {"quantity", 0.5}, {"id_type_eating", eaters}});
            ASSERT_EQ(WriteDocumentTotal(db, 22, expenseIds.back()), std::optional<double>(12.13));
        }
    }

    // The three days with Р-3 on the last issuing part of both batches at 24,35: 0,4 kg of the first and
    // 0,2 kg of the second (9,74 + 4,87 = 14,61). What they keep, 1,1 kg and 0,3 kg, is worth 26,785 and
    // 7,305: 26,79 + 7,31 = 34,10 batch by batch, where 1,4 kg at 24,35 rounded once would be 34,09. The
    // batch at 24,25 is issued whole.
    void issuePartOfTheBatchesAtOnePrice(db::Database& db)
    {
        const long long eaters = db.openRecordset(QStringLiteral("select min(id) from type_eating"))->value(0).toLongLong();
        const long long expense = AddRow(db, QStringLiteral("expence_docum"), {{"№docum", QStringLiteral("Р-3")}, {"ddate", to}, {"status", -1}});
        for (const auto& [batch, quantity] : {std::pair{batches[1], 0.4}, std::pair{batches[2], 0.2}})
            AddRow(db, QStringLiteral("expense"),
                   {{"id_expence_docum", expense}, {"id_storage", batch}, {"quantity", quantity}, {"id_type_eating", eaters}});
        ASSERT_EQ(WriteDocumentTotal(db, 22, expense), std::optional<double>(14.61));
    }
};

}  // namespace

// The three days (enterThreeDays): the accumulation statements (the statutory ones and those by day) and the
// cost analysis of the child-day print the documents' sums; the turnover statement at prices takes the
// same sums for its debit and credit, and still closes the batch issued in three lines at 0,00.
TEST_F(HalfKopecksOnPaper, TheAccumulationStatementsAndTheCostAnalysisPrintTheDocumentsSums)
{
    RunningProgram program;
    db::Database& db = *appState().currentDatabase;
    ASSERT_NO_FATAL_FAILURE(enterThreeDays(db));
    const auto storedSum = [&](const QString& table, const QString& dateField) {
        return db::JetValue::roundMoney(db.openRecordset(QStringLiteral("select sum([SUM]) from %1 where %2>=? and %2<=?").arg(table, dateField),
                                                         db::RecordsetType::Snapshot, {from, to})
                                            ->value(0)
                                            .toDouble());
    };
    const double expenses = storedSum(QStringLiteral("expence_docum"), QStringLiteral("ddate"));
    const double receipts = storedSum(QStringLiteral("receipt"), QStringLiteral("rdate"));
    ASSERT_DOUBLE_EQ(expenses, 36.39);
    ASSERT_DOUBLE_EQ(receipts, 36.38 + 36.53 + 12.18);

    const struct {
        const char* paper;
        std::function<QString()> print;
        double documents;
    } cases[] = {
        {"0504038", [&] { return PrintStoreExpenseAccumulationOkud(store, from, to); }, expenses},
        {"0504037", [&] { return PrintStoreReceiptAccumulationOkud(store, from, to); }, receipts},
        {"accumulation of expenses by day", [&] { return PrintStoreAccumulation(store, from, to, false, false); }, expenses},
        {"accumulation of receipts by day", [&] { return PrintStoreAccumulation(store, from, to, true, false); }, receipts},
        {"accumulation of expenses by supplier", [&] { return PrintStoreAccumulationBySupplier(store, from, to, false); }, expenses},
        {"cost analysis of the child-day", [&] { return PrintChildDayCost(from, to); }, expenses},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.paper);
        ScriptedMessages msgs;
        msgs.expect(QStringLiteral("Печатная форма отчета выполнена и сохранена в файле"));
        const QString file = c.print();
        ASSERT_FALSE(file.isEmpty());
        const std::optional<double> total = printedTotal(file);
        ASSERT_TRUE(total);
        EXPECT_DOUBLE_EQ(*total, c.documents);
    }

    // The turnover statement at prices: its debit and credit are the documents' sums, as 0504037 and
    // 0504038 give them; the batch received as one line (36,38) and issued in three (36,39) closes at
    // nothing, so its line's opening plus debit less credit is a kopeck off its closing.
    std::vector<StoreTurnoverLine> turnover;
    for (const StoreTurnoverLine& line : StoreTurnoverAtPrices(db, store, from, to))
        if (line.productId == product)
            turnover.push_back(line);
    ASSERT_EQ(turnover.size(), 2u);
    EXPECT_DOUBLE_EQ(db::JetValue::roundMoney(turnover[0].receipts.sum + turnover[1].receipts.sum), receipts);
    EXPECT_DOUBLE_EQ(db::JetValue::roundMoney(turnover[0].expenses.sum + turnover[1].expenses.sum), expenses);
    EXPECT_DOUBLE_EQ(turnover[0].price, 24.25);
    EXPECT_DOUBLE_EQ(turnover[0].receipts.sum, 36.38);
    EXPECT_DOUBLE_EQ(turnover[0].expenses.quantity, 1.5);
    EXPECT_DOUBLE_EQ(turnover[0].expenses.sum, 36.39);
    EXPECT_DOUBLE_EQ(turnover[0].closing.quantity, 0);
    EXPECT_DOUBLE_EQ(turnover[0].closing.sum, 0);
    EXPECT_DOUBLE_EQ(turnover[1].receipts.sum, 36.53 + 12.18);
    EXPECT_DOUBLE_EQ(turnover[1].closing.sum, 36.53 + 12.18);
}

// The three days with 0,5 kg of the second batch (24,35) written off on the last. Each entry of the book
// of material values and of the goods movement journal moves its document's own sum, while what is left
// after it is what the product then holds, each batch valued to the kopeck: so the page at 24,25 ends at
// nothing at 0,00 (though 36,38 came in and 3 × 12,13 went out), the page at 24,35 holds 1,5 kg and
// 0,5 kg at 36,53 + 12,18 = 48,71 before the write-off, and the book, the journal and its paper end where
// the turnover statements and the balances end.
TEST_F(HalfKopecksOnPaper, TheBookAndTheJournalRunTheirRemainderToWhereTheTurnoverEnds)
{
    RunningProgram program;
    db::Database& db = *appState().currentDatabase;
    ASSERT_NO_FATAL_FAILURE(enterThreeDays(db));
    const long long writeOff = AddRow(db, QStringLiteral("spisanie"), {{"№docum", QStringLiteral("С-1")}, {"wdate", to}, {"status", -1}});
    AddRow(db, QStringLiteral("spisanie_point"),
           {{"id_spisanie", writeOff}, {"id_storage", batches[1]}, {"quantity", 0.5}, {"why", QStringLiteral("порча")}});
    ASSERT_EQ(WriteDocumentTotal(db, 25, writeOff), std::optional<double>(12.18));
    // A journal entry's document sum, as its header stores it.
    const auto documentSum = [&](const QString& document) {
        const struct {
            const char* words;
            const char* table;
        } kinds[] = {{"Приход № ", "receipt"}, {"Расход № ", "expence_docum"}, {"Списание № ", "spisanie"}};
        for (const auto& k : kinds)
            if (document.startsWith(QString::fromUtf8(k.words)))
                return db.openRecordset(QStringLiteral("select [SUM] from %1 where [№docum]=?").arg(QString::fromLatin1(k.table)),
                                        db::RecordsetType::Snapshot, {document.mid(QString::fromUtf8(k.words).size())})
                    ->value(0)
                    .toDouble();
        return -1.0;
    };
    const auto movedSum = [](const StoreJournalEntry& e) { return e.receipt.sum + e.expense.sum + e.writeOff.sum; };

    // The book: a page per price.
    const struct {
        double price;
        StoreAmount closing;
        std::vector<double> left;   // the money left after each entry
    } pages[] = {
        {24.25, {0, 0}, {36.38, 24.25, 12.13, 0}},
        {24.35, {1.5, 36.53}, {36.53, 48.71, 36.53}},
    };
    const std::vector<StoreTurnoverLine> atPrices = StoreTurnoverAtPrices(db, store, from, to);
    const std::vector<StoreProductJournal> book = StoreMaterialBook(db, store, from, to);
    for (const auto& p : pages) {
        SCOPED_TRACE(p.price);
        const auto page = std::find_if(book.begin(), book.end(), [&](const StoreProductJournal& j) {
            return j.productId == product && std::abs(j.price - p.price) < 1e-4;
        });
        ASSERT_NE(page, book.end());
        const auto statement = std::find_if(atPrices.begin(), atPrices.end(), [&](const StoreTurnoverLine& l) {
            return l.productId == product && std::abs(l.price - p.price) < 1e-4;
        });
        ASSERT_NE(statement, atPrices.end());
        ASSERT_EQ(page->entries.size(), p.left.size());
        for (size_t i = 0; i < p.left.size(); ++i) {
            const StoreJournalEntry& e = page->entries[i];
            SCOPED_TRACE(e.document.toStdString());
            EXPECT_DOUBLE_EQ(e.after.sum, p.left[i]);
            EXPECT_DOUBLE_EQ(movedSum(e), documentSum(e.document));
        }
        EXPECT_DOUBLE_EQ(page->entries.back().after.quantity, p.closing.quantity);
        EXPECT_DOUBLE_EQ(page->closing.quantity, p.closing.quantity);
        EXPECT_DOUBLE_EQ(page->closing.sum, p.closing.sum);
        EXPECT_DOUBLE_EQ(statement->closing.sum, p.closing.sum);
    }

    // The journal of the product, both prices together: it ends at the turnover statement's closing and
    // at the balances at the last day, 1 kg at 24,35 and 0,5 kg at 24,35.
    const std::vector<StoreProductJournal> journal = StoreMovementJournal(db, store, {product}, from, to);
    ASSERT_EQ(journal.size(), 1u);
    const std::vector<double> left = {36.38, 24.25, 60.78, 48.66, 60.84, 48.71, 36.53};
    ASSERT_EQ(journal[0].entries.size(), left.size());
    for (size_t i = 0; i < left.size(); ++i) {
        const StoreJournalEntry& e = journal[0].entries[i];
        SCOPED_TRACE(e.document.toStdString());
        EXPECT_DOUBLE_EQ(e.after.sum, left[i]);
        EXPECT_DOUBLE_EQ(movedSum(e), documentSum(e.document));
    }
    EXPECT_DOUBLE_EQ(journal[0].closing.sum, 36.53);
    double balances = 0;
    for (const StoreBalanceLine& b : StoreBalancesAt(db, store, to, {product}))
        balances += b.sum;
    EXPECT_DOUBLE_EQ(db::JetValue::roundMoney(balances), 36.53);
    // The turnover statement's issues are the documents' sums: 1,5 kg at 24,25 issued in three lines is
    // 36,39 issued, though it was received at 36,38.
    const std::vector<StoreTurnoverLine> turnover = StoreTurnover(db, store, from, to);
    const auto line = std::find_if(turnover.begin(), turnover.end(), [&](const StoreTurnoverLine& l) { return l.productId == product; });
    ASSERT_NE(line, turnover.end());
    EXPECT_DOUBLE_EQ(line->closing.sum, 36.53);
    EXPECT_DOUBLE_EQ(line->expenses.sum, 36.39);

    // On the journal's paper the last entry leaves what the closing row holds.
    const JournalPaperEnd paper = PrintedJournalEnd(store, product, from, to);
    EXPECT_EQ(paper.lastEntry, std::optional<double>(36.53));
    EXPECT_EQ(paper.closing, std::optional<double>(36.53));
}

// The three days with one more expense on the last, Р-3, of 0,5 kg from each batch at 24,35: its lines are
// 12,18 each, so its sum is 24,36 where 1 kg at 24,35 is 24,35. Each transfer note gives its expense's
// lines a line per batch at their own sums: each line multiplies, and its lines and its total add to the
// expense's stored sum, in the notes and on their paper.
TEST_F(HalfKopecksOnPaper, EachTransferNoteAddsItsExpensesLinesToTheStoredSum)
{
    RunningProgram program;
    db::Database& db = *appState().currentDatabase;
    ASSERT_NO_FATAL_FAILURE(enterThreeDays(db));
    const long long eaters = db.openRecordset(QStringLiteral("select min(id) from type_eating"))->value(0).toLongLong();
    const long long expense = AddRow(db, QStringLiteral("expence_docum"), {{"№docum", QStringLiteral("Р-3")}, {"ddate", to}, {"status", -1}});
    for (const long long batch : {batches[1], batches[2]})
        AddRow(db, QStringLiteral("expense"), {{"id_expence_docum", expense}, {"id_storage", batch}, {"quantity", 0.5}, {"id_type_eating", eaters}});
    ASSERT_EQ(WriteDocumentTotal(db, 22, expense), std::optional<double>(24.36));
    const auto storedSum = [&](const QString& number) {
        return db.openRecordset(QStringLiteral("select [SUM] from expence_docum where [№docum]=?"), db::RecordsetType::Snapshot, {number})
            ->value(0)
            .toDouble();
    };

    const std::vector<StoreTransferNote> notes = StoreTransferNotes(db, store, from, to);
    ASSERT_EQ(notes.size(), 4u);
    for (const StoreTransferNote& note : notes) {
        SCOPED_TRACE(note.number.toStdString());
        double lines = 0;
        for (const StoreTransferLine& line : note.lines)
            lines += line.amount.sum;
        EXPECT_DOUBLE_EQ(note.sum, storedSum(note.number));
        EXPECT_DOUBLE_EQ(db::JetValue::roundMoney(lines), note.sum);
    }
    ASSERT_EQ(notes.back().number, QStringLiteral("Р-3"));
    ASSERT_EQ(notes.back().lines.size(), 2u);
    for (const StoreTransferLine& line : notes.back().lines) {
        EXPECT_DOUBLE_EQ(line.amount.quantity, 0.5);
        EXPECT_DOUBLE_EQ(line.amount.sum, 12.18);
        EXPECT_DOUBLE_EQ(StoreLineSum(line.amount.quantity, line.price), line.amount.sum);
    }

    // On paper each note's total is its expense's sum, and the period's is theirs added up.
    ScriptedMessages msgs;
    msgs.expect(QStringLiteral("Печатная форма отчета выполнена и сохранена в файле"));
    const QString file = PrintStoreTransferNotes(store, from, to);
    ASSERT_FALSE(file.isEmpty());
    auto paper = Workbook::open(file);
    ASSERT_TRUE(paper);
    const Worksheet& sheet = *paper->activeSheet();
    const auto [lastRow, lastCol] = sheet.lastUsedCell();
    const QString noteTotal = QStringLiteral("Итого по накладной № ");
    int totals = 0;
    double period = 0;
    bool periodTotal = false;
    for (int r = 1; r <= lastRow; ++r) {
        QString words;
        std::optional<double> figure;
        for (int c = 1; c <= lastCol; ++c) {
            const CellValue v = sheet.value(r, c);
            if (v.kind == CellValue::Text && words.isEmpty())
                words = v.text;
            if (v.kind == CellValue::Number)
                figure = v.number;
        }
        if (words.startsWith(noteTotal)) {
            SCOPED_TRACE(words.toStdString());
            ++totals;
            ASSERT_TRUE(figure);
            EXPECT_DOUBLE_EQ(*figure, storedSum(words.mid(noteTotal.size())));
            period += *figure;
        } else if (words == QStringLiteral("Всего за период")) {
            periodTotal = true;
            ASSERT_TRUE(figure);
            EXPECT_DOUBLE_EQ(*figure, db::JetValue::roundMoney(period));
            EXPECT_DOUBLE_EQ(*figure, 3 * 12.13 + 24.36);
        }
    }
    EXPECT_EQ(totals, 4);
    EXPECT_TRUE(periodTotal);
}

// The three days with a line of each kind whose quantity is finer than the thousandth, on the last day:
// a receipt of 2,0005 kg at 24,35 (48,71; 2,000 kg would be 48,70), an expense of 0,1235 kg and a
// write-off of 0,0626 kg of the batch at 24,35 (3,01 and 1,52; 0,124 and 0,063 kg would be 3,02 and
// 1,53). The export for 1C writes the quantities to the thousandth, and each line's sum and each
// document's total as the document keeps them: the total is the stored sum.
TEST_F(HalfKopecksOnPaper, TheExportFor1cWritesEachDocumentsStoredSum)
{
    RunningProgram program;
    db::Database& db = *appState().currentDatabase;
    ASSERT_NO_FATAL_FAILURE(enterThreeDays(db));
    const long long unit = db.openRecordset(QStringLiteral("select id_ed_izmer from storage where id=?"), db::RecordsetType::Snapshot, {batches[1]})
                               ->value(0)
                               .toLongLong();
    const long long eaters = db.openRecordset(QStringLiteral("select min(id) from type_eating"))->value(0).toLongLong();
    const long long receipt = AddRow(db, QStringLiteral("receipt"), {{"№docum", QStringLiteral("К-3")}, {"rdate", to}, {"status", -1}, {"id_supplier", 0}});
    AddRow(db, QStringLiteral("storage"),
           {{"id_receipt", receipt}, {"id_product", product}, {"quantity", 2.0005}, {"cost", 24.35}, {"IDSS", store}, {"status", 0},
            {"id_ed_izmer", unit}, {"date_realization", QDate(2030, 1, 1)}});
    const long long expense = AddRow(db, QStringLiteral("expence_docum"), {{"№docum", QStringLiteral("Р-4")}, {"ddate", to}, {"status", -1}});
    AddRow(db, QStringLiteral("expense"), {{"id_expence_docum", expense}, {"id_storage", batches[1]}, {"quantity", 0.1235}, {"id_type_eating", eaters}});
    const long long writeOff = AddRow(db, QStringLiteral("spisanie"), {{"№docum", QStringLiteral("С-2")}, {"wdate", to}, {"status", -1}});
    AddRow(db, QStringLiteral("spisanie_point"), {{"id_spisanie", writeOff}, {"id_storage", batches[1]}, {"quantity", 0.0626}});
    ASSERT_EQ(WriteDocumentTotal(db, 24, receipt), std::optional<double>(48.71));
    ASSERT_EQ(WriteDocumentTotal(db, 22, expense), std::optional<double>(3.01));
    ASSERT_EQ(WriteDocumentTotal(db, 25, writeOff), std::optional<double>(1.52));

    const auto storedSum = [&](ExportedDocument::Kind kind, long long id) {
        const QString table = kind == ExportedDocument::Receipt ? QStringLiteral("receipt")
                              : kind == ExportedDocument::Expense ? QStringLiteral("expence_docum")
                                                                  : QStringLiteral("spisanie");
        return db.openRecordset(QStringLiteral("select [SUM] from %1 where id=?").arg(table), db::RecordsetType::Snapshot, {id})->value(0).toDouble();
    };
    StoreExportScope scope;
    scope.from = from;
    scope.to = to;
    const std::vector<ExportedDocument> documents = StoreDocumentsForExport(db, scope);
    ASSERT_EQ(documents.size(), 9u);   // four receipts, four expenses, a write-off
    std::map<QString, double> stored;   // by the file's kind and number
    for (const ExportedDocument& d : documents) {
        SCOPED_TRACE(d.number.toStdString());
        stored[ExportedKindName(d.kind) + QLatin1Char(' ') + d.number] = storedSum(d.kind, d.id);
        EXPECT_DOUBLE_EQ(d.total, storedSum(d.kind, d.id));
    }
    EXPECT_DOUBLE_EQ(stored[QStringLiteral("receipt К-3")], 48.71);

    // The file: each document's total and its lines' sums are its stored sum; the fine quantities are
    // written to the thousandth.
    const QByteArray file = StoreDocumentsXml(documents, QStringLiteral("МБДОУ Детский сад № 7"), from, to);
    QXmlStreamReader xml(file);
    QString document;
    double lines = 0;
    int documentsRead = 0;
    QStringList quantities;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QStringLiteral("document")) {
            document = xml.attributes().value(QStringLiteral("kind")).toString() + QLatin1Char(' ') +
                       xml.attributes().value(QStringLiteral("number")).toString();
            ++documentsRead;
            lines = 0;
            SCOPED_TRACE(document.toStdString());
            ASSERT_TRUE(stored.count(document));
            EXPECT_EQ(xml.attributes().value(QStringLiteral("total")).toString().toStdString(),
                      QString::number(stored[document], 'f', 2).toStdString());
        } else if (xml.isStartElement() && xml.name() == QStringLiteral("sum")) {
            lines += xml.readElementText().toDouble();
        } else if (xml.isStartElement() && xml.name() == QStringLiteral("quantity")) {
            quantities << xml.readElementText();
        } else if (xml.isEndElement() && xml.name() == QStringLiteral("document")) {
            SCOPED_TRACE(document.toStdString());
            EXPECT_DOUBLE_EQ(db::JetValue::roundMoney(lines), stored[document]);
        }
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    EXPECT_EQ(documentsRead, 9);
    for (const char* fine : {"2.000", "0.124", "0.063"})
        EXPECT_TRUE(quantities.contains(QString::fromLatin1(fine))) << fine << " in " << quantities.join(QLatin1Char(' ')).toStdString();
}

// The three days with part of both batches at 24,35 issued on the last (issuePartOfTheBatchesAtOnePrice):
// what is left at the last day has one value everywhere, each batch's remainder at its price to the kopeck
// and the batches added: 34,10 in the balances at a date, the stock-balance statement, the batches of the
// «Остатки на складе» list, the turnover statement at prices (0504035) and per product, the book of
// material values and the goods movement journal (its last entry, its closing and the closing row of its
// paper). The batch at 24,25, issued whole, is worth 0,00 in each of them.
TEST_F(HalfKopecksOnPaper, WhatIsLeftHasOneValueInEveryBalance)
{
    RunningProgram program;
    db::Database& db = *appState().currentDatabase;
    ASSERT_NO_FATAL_FAILURE(enterThreeDays(db));
    ASSERT_NO_FATAL_FAILURE(issuePartOfTheBatchesAtOnePrice(db));
    const long long unit = db.openRecordset(QStringLiteral("select id_ed_izmer from storage where id=?"), db::RecordsetType::Snapshot, {batches[1]})
                               ->value(0)
                               .toLongLong();
    const double left = 1.4;
    const double value = 26.79 + 7.31;
    ASSERT_NE(db::moneyText(value), db::moneyText(db::JetValue::roundMoney(left * 24.35)));
    const auto samePrice = [](double a, double b) { return std::abs(a - b) < 1e-4; };

    // The balances at a date: a line per batch that holds something, the one issued whole has none.
    std::map<long long, double> batchValues;
    for (const StoreBalanceLine& b : StoreBalancesAt(db, store, to, {product}))
        batchValues[b.batchId] = b.sum;
    EXPECT_EQ(batchValues, (std::map<long long, double>{{batches[1], 26.79}, {batches[2], 7.31}}));
    const std::vector<StoreStockLine> stock = StoreStockStatement(db, store, to);
    const auto stockLine = std::find_if(stock.begin(), stock.end(), [&](const StoreStockLine& l) { return l.productId == product; });
    ASSERT_NE(stockLine, stock.end());
    EXPECT_DOUBLE_EQ(stockLine->quantity, left);
    EXPECT_DOUBLE_EQ(stockLine->sum, value);

    // «Остатки на складе» at the last day: the product's row and its batches under it, each batch at its
    // price, the one issued whole with its nought.
    const ListCodeSetup setup = ListColumnSetup(KindStoreBalances, ReadListSetupInputs());
    const MasterFill master = StoreBalanceRows(setup.master, store, to);
    ASSERT_TRUE(master.error.isEmpty()) << master.error.toStdString();
    const auto row = std::find_if(master.rows.begin(), master.rows.end(),
                                  [&](const ListRow& r) { return r.text(5).toLongLong() == product && r.text(4).toLongLong() == unit; });
    ASSERT_NE(row, master.rows.end());
    const QLocale russian(QLocale::Russian);
    EXPECT_DOUBLE_EQ(russian.toDouble(row->text(3)), left);
    DetailInputs in;
    in.code = KindStoreBalances;
    in.recordId = product;
    in.unitId = unit;
    in.filter1 = int(store);
    in.balanceDate = to;
    in.today = to;
    const DetailFill detail = FillDetailRows(in, setup.detail);
    ASSERT_TRUE(detail.error.isEmpty()) << detail.error.toStdString();
    std::map<long long, double> listed;   // each batch's remainder at its price
    double listedValue = 0;
    for (const ListRow& r : detail.rows) {
        const double batchValue = db::JetValue::roundMoney(russian.toDouble(r.text(4)) * russian.toDouble(r.text(5)));
        listed[r.text(14).toLongLong()] = batchValue;
        listedValue += batchValue;
    }
    EXPECT_EQ(listed, (std::map<long long, double>{{batches[0], 0}, {batches[1], 26.79}, {batches[2], 7.31}}));
    EXPECT_DOUBLE_EQ(db::JetValue::roundMoney(listedValue), value);

    // The turnover statement at prices (0504035): the line at 24,35 receives its two batches' line sums
    // (36,53 + 12,18), issues Р-3's 14,61 and keeps 34,10; the line at 24,25 ends at nothing.
    std::map<double, StoreTurnoverLine> atPrices;
    for (const StoreTurnoverLine& l : StoreTurnoverAtPrices(db, store, from, to))
        if (l.productId == product)
            atPrices[l.price] = l;
    ASSERT_EQ(atPrices.size(), 2u);
    const StoreTurnoverLine& whole = atPrices.begin()->second;
    const StoreTurnoverLine& part = atPrices.rbegin()->second;
    ASSERT_TRUE(samePrice(whole.price, 24.25));
    ASSERT_TRUE(samePrice(part.price, 24.35));
    EXPECT_DOUBLE_EQ(whole.closing.quantity, 0);
    EXPECT_DOUBLE_EQ(whole.closing.sum, 0);
    EXPECT_DOUBLE_EQ(part.receipts.sum, 36.53 + 12.18);
    EXPECT_DOUBLE_EQ(part.expenses.sum, 14.61);
    EXPECT_DOUBLE_EQ(part.closing.quantity, left);
    EXPECT_DOUBLE_EQ(part.closing.sum, value);
    // The turnover statement per product.
    const std::vector<StoreTurnoverLine> turnover = StoreTurnover(db, store, from, to);
    const auto line = std::find_if(turnover.begin(), turnover.end(), [&](const StoreTurnoverLine& l) { return l.productId == product; });
    ASSERT_NE(line, turnover.end());
    EXPECT_DOUBLE_EQ(line->closing.quantity, left);
    EXPECT_DOUBLE_EQ(line->closing.sum, value);

    // The book: a page per price, each ending (its last running balance and its closing) at its batches'
    // values.
    const std::vector<StoreProductJournal> book = StoreMaterialBook(db, store, from, to);
    for (const auto& [price, closing] : {std::pair{24.25, StoreAmount{0, 0}}, std::pair{24.35, StoreAmount{left, value}}}) {
        SCOPED_TRACE(price);
        const auto page = std::find_if(book.begin(), book.end(),
                                       [&](const StoreProductJournal& j) { return j.productId == product && samePrice(j.price, price); });
        ASSERT_NE(page, book.end());
        ASSERT_FALSE(page->entries.empty());
        EXPECT_DOUBLE_EQ(page->entries.back().after.quantity, closing.quantity);
        EXPECT_DOUBLE_EQ(page->entries.back().after.sum, closing.sum);
        EXPECT_DOUBLE_EQ(page->closing.quantity, closing.quantity);
        EXPECT_DOUBLE_EQ(page->closing.sum, closing.sum);
    }
    // The journal of the product.
    const std::vector<StoreProductJournal> journal = StoreMovementJournal(db, store, {product}, from, to);
    ASSERT_EQ(journal.size(), 1u);
    ASSERT_FALSE(journal[0].entries.empty());
    EXPECT_DOUBLE_EQ(journal[0].entries.back().after.sum, value);
    EXPECT_DOUBLE_EQ(journal[0].closing.quantity, left);
    EXPECT_DOUBLE_EQ(journal[0].closing.sum, value);
    // Its paper's closing row.
    EXPECT_EQ(PrintedJournalEnd(store, product, from, to).closing, std::optional<double>(value));
}

namespace {

// Every cell of a printed paper's first sheet, by row and column.
std::vector<std::vector<CellValue>> PrintedCells(const QString& file)
{
    std::vector<std::vector<CellValue>> rows;
    auto book = Workbook::open(file);
    EXPECT_TRUE(book) << file.toStdString();
    if (!book)
        return rows;
    const Worksheet& sheet = *book->activeSheet();
    const auto [lastRow, lastCol] = sheet.lastUsedCell();
    for (int r = 1; r <= lastRow; ++r) {
        rows.emplace_back();
        for (int c = 1; c <= lastCol; ++c)
            rows.back().push_back(sheet.value(r, c));
    }
    return rows;
}

QString CellText(const std::vector<CellValue>& row, int column)
{
    return column >= 1 && size_t(column) <= row.size() && row[size_t(column - 1)].kind == CellValue::Text ? row[size_t(column - 1)].text : QString();
}

std::optional<double> CellNumber(const std::vector<CellValue>& row, int column)
{
    if (column >= 1 && size_t(column) <= row.size() && row[size_t(column - 1)].kind == CellValue::Number)
        return row[size_t(column - 1)].number;
    return std::nullopt;
}

// The texts of a paper that contain `part`.
QStringList PrintedTextsWith(const QString& file, const QString& part)
{
    QStringList found;
    for (const auto& row : PrintedCells(file))
        for (const CellValue& v : row)
            if (v.kind == CellValue::Text && v.text.contains(part))
                found << v.text;
    return found;
}

}  // namespace

// What is left at the last day (issuePartOfTheBatchesAtOnePrice) valued on the inventory statement (OKUD
// 0504087) as the turnover statement at prices (0504035) values it: the line at 24,35 holds 1,4 kg worth
// 26,79 + 7,31 = 34,10 batch by batch on both (not the 34,09 of 1,4 kg at 24,35), and the statement's
// book total is 0504035's closing total to the kopeck.
TEST_F(HalfKopecksOnPaper, TheInventoryStatementValuesWhatIsLeftAsTheTurnoverStatementDoes)
{
    RunningProgram program;
    db::Database& db = *appState().currentDatabase;
    ASSERT_NO_FATAL_FAILURE(enterThreeDays(db));
    ASSERT_NO_FATAL_FAILURE(issuePartOfTheBatchesAtOnePrice(db));
    const QString name = db.openRecordset(QStringLiteral("select pname from products where id=?"), db::RecordsetType::Snapshot, {product})
                             ->value(0)
                             .toString();
    ScriptedMessages msgs;
    msgs.refuseUnexpected().answerBeyondScript(QStringLiteral("Печатать?"), MsgAnswer::Yes);
    const QString turnover = PrintStoreTurnoverOkud(store, from, to);
    const QString inventory = PrintStoreInventory(store, to);
    ASSERT_FALSE(turnover.isEmpty()) << msgs.shown().join(QLatin1Char('\n')).toStdString();
    ASSERT_FALSE(inventory.isEmpty()) << msgs.shown().join(QLatin1Char('\n')).toStdString();
    // 0504035: name, code, unit, price, then the opening, debit, credit and closing pairs.
    std::optional<double> turnoverLine, turnoverTotal;
    for (const auto& row : PrintedCells(turnover)) {
        if (CellText(row, 1) == name && CellNumber(row, 4) && std::abs(*CellNumber(row, 4) - 24.35) < 1e-6)
            turnoverLine = CellNumber(row, 12);
        if (CellText(row, 1) == QStringLiteral("Итого"))
            turnoverTotal = CellNumber(row, 12);
    }
    // 0504087: number, name, code, unit, price, the books' quantity and sum, the counted ones.
    std::optional<double> inventoryLine, inventoryTotal;
    for (const auto& row : PrintedCells(inventory)) {
        if (CellText(row, 2) == name && CellNumber(row, 5) && std::abs(*CellNumber(row, 5) - 24.35) < 1e-6)
            inventoryLine = CellNumber(row, 7);
        if (CellText(row, 2) == QStringLiteral("Итого"))
            inventoryTotal = CellNumber(row, 7);
    }
    EXPECT_EQ(turnoverLine, std::optional<double>(34.1));
    EXPECT_EQ(inventoryLine, std::optional<double>(34.1));
    ASSERT_TRUE(turnoverTotal);
    ASSERT_TRUE(inventoryTotal);
    EXPECT_EQ(db::moneyText(*inventoryTotal), db::moneyText(*turnoverTotal));
}

// A count of the store at the last day that counted only the kefir, as the books hold it: the inventory
// statement (OKUD 0504087) names every product not counted, whose «Фактическое наличие» is empty and out
// of its total, and adds no quantities of different products (no «Итого количество» of kilograms).
TEST_F(HalfKopecksOnPaper, TheInventoryStatementOfACountNamesWhatWasNotCounted)
{
    RunningProgram program;
    db::Database& db = *appState().currentDatabase;
    ASSERT_NO_FATAL_FAILURE(enterThreeDays(db));
    std::vector<StoreInventoryLine> lines = StoreInventory(db, store, to);
    ASSERT_GT(lines.size(), 2u);
    QStringList notCounted;
    for (StoreInventoryLine& line : lines) {
        line.counted = line.productId == product;
        line.countedQuantity = line.book.quantity;
        if (!line.counted)
            notCounted << line.product;
    }
    ASSERT_EQ(notCounted.size(), static_cast<qsizetype>(lines.size()) - 1);
    SaveStoreInventory(db, store, to, lines);
    ScriptedMessages msgs;
    msgs.refuseUnexpected().answerBeyondScript(QStringLiteral("Печатать?"), MsgAnswer::Yes);
    const QString inventory = PrintStoreInventory(store, to);
    ASSERT_FALSE(inventory.isEmpty()) << msgs.shown().join(QLatin1Char('\n')).toStdString();
    const QStringList notes = PrintedTextsWith(inventory, QStringLiteral("Не пересчитано"));
    ASSERT_EQ(notes.size(), 1);
    EXPECT_TRUE(notes[0].contains(QStringLiteral("продуктов: %1 — ").arg(notCounted.size()))) << notes[0].toStdString();
    for (const QString& name : notCounted)
        EXPECT_TRUE(notes[0].contains(name)) << name.toStdString();
    EXPECT_TRUE(PrintedTextsWith(inventory, QStringLiteral("Итого количество")).isEmpty());
    // Before anything was counted the statement is the commission's blank: nothing is named.
    SaveStoreInventory(db, store, to, {});
    const QString blank = PrintStoreInventory(store, to);
    ASSERT_FALSE(blank.isEmpty());
    EXPECT_TRUE(PrintedTextsWith(blank, QStringLiteral("Не пересчитано")).isEmpty());
}

// The three days (enterThreeDays): the batch at 24,25 came in as one line (36,38) and went out in three
// (36,39), so its line of the turnover statement at prices (0504035) and its page of the book open at
// nothing, move 36,38 in and 36,39 out and close at nothing: each paper says under its table that the line
// misses its opening plus debit less credit by 0,01 and why. The papers that keep the product on one line
// whatever its prices (the turnover statement, the one by suppliers, the movement journal) open at
// nothing, move 85,09 in and 36,39 out and close at 48,71, and say so of the product's line. A period
// whose lines all agree says nothing.
TEST_F(HalfKopecksOnPaper, ALineMissingItsOpeningPlusTurnoverByTheRoundingIsNotedOnThePaper)
{
    RunningProgram program;
    db::Database& db = *appState().currentDatabase;
    ASSERT_NO_FATAL_FAILURE(enterThreeDays(db));
    const auto text = [&](const QString& sql) {
        return db.openRecordset(sql, db::RecordsetType::Snapshot, {product})->value(0).toString();
    };
    const QString named = QStringLiteral("%1, %2")
                              .arg(text(QStringLiteral("select pname from products where id=?")),
                                   text(QStringLiteral("select e.ename from products as p, ed_izmer as e where e.id=p.id_ed_izmer and p.id=?")));
    const QString atPrice = named + QStringLiteral(", цена 24,25: 0,01");
    const QString whole = named + QStringLiteral(": 0,01");
    const QString note = QStringLiteral("Остаток на конец отличается от остатка на начало с оборотами");
    ScriptedMessages msgs;
    msgs.refuseUnexpected().answerBeyondScript(QStringLiteral("Печатать?"), MsgAnswer::Yes);
    const struct {
        const char* paper;
        std::function<QString(const QDate&, const QDate&)> print;
        QString line;
    } papers[] = {
        {"0504035", [&](const QDate& a, const QDate& b) { return PrintStoreTurnoverOkud(store, a, b); }, atPrice},
        {"the book", [&](const QDate& a, const QDate& b) { return PrintStoreMaterialBook(store, a, b); }, atPrice},
        {"the turnover statement", [&](const QDate& a, const QDate& b) { return PrintStoreTurnover(store, a, b, true, true); }, whole},
        {"the turnover statement by suppliers", [&](const QDate& a, const QDate& b) { return PrintStoreSupplierTurnover(store, a, b); },
         QStringLiteral("Без поставщика (остатки, приходы без поставщика): ") + whole},
        {"the movement journal", [&](const QDate& a, const QDate& b) { return PrintStoreMovementJournal(store, {product}, a, b); }, whole},
    };
    for (const auto& p : papers) {
        SCOPED_TRACE(p.paper);
        const QString missing = p.print(from, to);
        ASSERT_FALSE(missing.isEmpty()) << msgs.shown().join(QLatin1Char('\n')).toStdString();
        const QStringList notes = PrintedTextsWith(missing, note);
        ASSERT_EQ(notes.size(), 1);
        EXPECT_TRUE(notes[0].contains(p.line)) << notes[0].toStdString();
        // The first day: 1,5 kg in at 36,38, 0,5 kg out at 12,13, 1 kg left at 24,25.
        const QString agreeing = p.print(from, from);
        ASSERT_FALSE(agreeing.isEmpty());
        EXPECT_TRUE(PrintedTextsWith(agreeing, note).isEmpty());
    }
}
