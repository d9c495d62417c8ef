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
#include "logic/lists/ListColumns.h"
#include "logic/stock/DocumentTotal.h"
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

#include <QLabel>

#include <functional>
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

namespace {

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
};

}  // namespace

// Three days of one product in lines of half a kopeck: a receipt a day (1,5 kg at 24,25 = 36,375; then
// 1,5 kg and 0,5 kg at 24,35) and an expense a day of 0,5 kg of the first batch (12,125 each). Each line
// is stored to the kopeck, so the days' expenses are 3 × 12,13 = 36,39, though 1,5 kg at 24,25 rounded
// once is 36,38. The accumulation statements (the statutory ones and those by day) and the cost analysis
// of the child-day print the documents' sums; the turnover statement at prices still closes the batch
// issued in three lines at 0,00.
TEST_F(HalfKopecksOnPaper, TheAccumulationStatementsAndTheCostAnalysisPrintTheDocumentsSums)
{
    RunningProgram program;
    db::Database& db = *appState().currentDatabase;
    db.execute(QStringLiteral(
        "UPDATE INF SET Naim='МБДОУ Детский сад № 7', okpo='41234567', INN='6901012345', KPP='690101001', FamDir='Кузнецова', "
        "ImDir='Елена', OtchDir='Викторовна', famB='Иванова', ImB='Мария', OtchB='Петровна', famMat='Сидорова', ImMat='Ольга', "
        "OtchMat='Ивановна', famK='Петрова', ImK='Анна', OtchK='Сергеевна'"));
    const auto first = [&](const QString& sql) { return db.openRecordset(sql)->value(0).toLongLong(); };
    const long long unit = first(QStringLiteral("select id_ed_izmer from products where id=(select min(id) from products)"));
    const long long product = AddRow(db, QStringLiteral("products"), {{"pname", QStringLiteral("Кефир 2,5%")}, {"id_ed_izmer", unit}});
    const long long store = first(QStringLiteral("select min(IDSS) from STORAGES"));
    const long long eaters = first(QStringLiteral("select min(id) from type_eating"));
    const QDate from = ShippedDatabase::kSampleDay.addDays(10);
    const QDate to = from.addDays(2);
    std::vector<long long> batches;
    for (const auto& [day, quantity, price] : {std::tuple{0, 1.5, 24.25}, std::tuple{1, 1.5, 24.35}, std::tuple{2, 0.5, 24.35}}) {
        const long long receipt = AddRow(db, QStringLiteral("receipt"),
                                         {{"№docum", QStringLiteral("К-%1").arg(day)}, {"rdate", from.addDays(day)}, {"status", -1}, {"id_supplier", 0}});
        batches.push_back(AddRow(db, QStringLiteral("storage"),
                                 {{"id_receipt", receipt}, {"id_product", product}, {"quantity", quantity}, {"cost", price}, {"IDSS", store},
                                  {"status", 0}, {"id_ed_izmer", unit}, {"date_realization", QDate(2030, 1, 1)}}));
        ASSERT_TRUE(WriteDocumentTotal(db, 24, receipt));
        const long long expense = AddRow(db, QStringLiteral("expence_docum"),
                                         {{"№docum", QStringLiteral("Р-%1").arg(day)}, {"ddate", from.addDays(day)}, {"status", -1}});
        AddRow(db, QStringLiteral("expense"), {{"id_expence_docum", expense}, {"id_storage", batches.front()}, {"quantity", 0.5}, {"id_type_eating", eaters}});
        ASSERT_EQ(WriteDocumentTotal(db, 22, expense), std::optional<double>(12.13));
    }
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

    // The turnover statement at prices values a batch at its price: the batch received as one line and
    // issued in three closes at nothing, and every line's balances and movements add up.
    std::vector<StoreTurnoverLine> turnover;
    for (const StoreTurnoverLine& line : StoreTurnoverAtPrices(db, store, from, to))
        if (line.productId == product)
            turnover.push_back(line);
    ASSERT_EQ(turnover.size(), 2u);
    for (const StoreTurnoverLine& line : turnover) {
        SCOPED_TRACE(line.price);
        EXPECT_NEAR(line.opening.sum + line.receipts.sum - line.expenses.sum - line.writeOffs.sum, line.closing.sum, 1e-9);
    }
    EXPECT_DOUBLE_EQ(turnover[0].price, 24.25);
    EXPECT_DOUBLE_EQ(turnover[0].expenses.quantity, 1.5);
    EXPECT_DOUBLE_EQ(turnover[0].closing.quantity, 0);
    EXPECT_DOUBLE_EQ(turnover[0].closing.sum, 0);
}
