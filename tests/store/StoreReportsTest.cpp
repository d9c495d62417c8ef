/*
 * Checks the store's reports against the balance service, and against one another, over a history
 * of documents rebuilt before each test. SetUp fills a database with receipts, an entered balance,
 * expenses and write-offs, and keeps in `batches` what the approved issues leave of the approved
 * stock. A test then runs a report for one store, or for both with 0, counts the same figures from
 * BatchBalance or by plain SQL, and compares them by product, unit and, where it applies, price or
 * supplier. Opening figures are taken at the end of the day before the period, so a document dated
 * on its first day counts as a movement. Sums get a wider tolerance than quantities in most
 * places, because they are rounded to the kopeck at different stages.
 */
#include "StoreDatabase.h"

#include "logic/lists/ListColumns.h"
#include "logic/lists/MasterRows.h"
#include "data/common/WindowCodes.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "logic/stock/BatchBalance.h"
#include "logic/stock/ChildDayCost.h"
#include "logic/stock/DocumentTotal.h"
#include "logic/stock/StoreReports.h"

#include <QLocale>
#include <QRandomGenerator>
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <set>
#include "platform/db/JetValue.h"

#include <tuple>

namespace {

// The tests write their dates as offsets from this day. kStart.addDays(-1) is 28 February, when
// the history made by SetUp has just one approved batch in stock, the balance entered on 20
// February.
const QDate kStart(2026, 3, 1);
// Receipts fall on days 0, 3 and so on to 27, and issues on days 1 to 29, so
// kStart.addDays(kDays), 31 March, is the first day after the whole history.
const int kDays = 30;

// A store history made from a fixed seed: two stores, three products, one of them kept in two units,
// receipts (some left as drafts) and balances entered directly, then expenses and write-offs (some
// drafts) that never take more than a batch holds.
class StoreReportsTest : public ::testing::Test {
protected:
    // Must stay the first member: members are initialised in the order they are declared, and the
    // initialisers below call it. GoogleTest builds a new fixture for each test, so each one has
    // its own StoreDatabase and its own run of SetUp.
    StoreDatabase w;
    // The tests reach the other store by the literal id 1. A store id of 0 passed to a report
    // means both stores together.
    long long second = w.store(QStringLiteral("Второй склад"));
    long long kg = w.unit(1000);
    long long piece = w.unit(50);
    struct Batch {
        long long id;
        long long store;
        // The quantity received less the approved issue lines. Draft lines do not lower it, so a
        // draft and a later approved line may count on the same goods.
        double left;
        QDate date;
    };
    // Holds the batches of approved receipts and the entered balance. The batches of draft
    // receipts are in the database but not here, so no issue is drawn from them, and a report that
    // counted them would differ from the service.
    std::vector<Batch> batches;
    std::vector<long long> suppliers;
    // Counts lines, not documents, because the service returns one movement for each line. The
    // journal joins the lines of a document, so its entries can be fewer than this.
    int approvedIssueLines = 0;
    int draftIssueLines = 0;

    void SetUp() override
    {
        // The seed fixes the whole sequence of draws. Each value depends on how many were drawn
        // before it, so adding, removing or reordering one call to `random` changes all of the
        // history after that point.
        QRandomGenerator random(20260312);
        // The positions matter below: products[1] is the one kept in two units, and products[2]
        // gets the balance entered directly.
        const long long products[] = {w.product(QStringLiteral("Молоко")), w.product(QStringLiteral("Яйцо")),
                                      w.product(QStringLiteral("Мука"))};
        for (const char* name : {"ООО \"Молочная ферма\"", "ИП Петров"}) {
            w.exec(QStringLiteral("insert into supplier (sname) values ('%1')").arg(QString::fromUtf8(name)));
            // Reads back the id of the row just inserted. It relies on ids that grow and on no
            // other insert into the table between the two statements.
            suppliers.push_back(w.value(QStringLiteral("select max(id) from supplier")).toLongLong());
        }
        int number = 0;
        // Ten receipts with one batch of each product, so thirty batches, drafts included.
        for (int day = 0; day < kDays; day += 3) {
            const QDate date = kStart.addDays(day);
            // bounded(5) gives 0 to 4, so about one receipt in five stays a draft.
            const bool approved = random.bounded(5) != 0;
            // Every third receipt comes without a supplier.
            const int which = number % 3;
            // `which` is taken before `number` grows: receipt 1 gets suppliers[0], receipt 2 gets
            // suppliers[1], receipt 3 gets 0, and receipt 4 starts again with suppliers[0]. The
            // same counter numbers the expenses and write-offs later, so a number belongs to one
            // document of the history.
            const long long r = w.receipt(QString::number(++number), date, approved, which < 2 ? suppliers[which] : 0);
            for (long long product : products) {
                // The store is drawn for each batch, not for the receipt, so one receipt can be
                // split between the two stores. The reports for a single store must then take part
                // of a document.
                const long long store = random.bounded(2) == 0 ? 1 : second;
                // From 5.000 to 24.999 in thousandths. The cost below runs from 20.00 to 59.99 in
                // hundredths, so a quantity times a cost has up to five decimals and the rounding
                // of sums to the kopeck really comes into play.
                const double quantity = 5 + random.bounded(20000) / 1000.0;
                const double cost = 20 + random.bounded(4000) / 100.0;
                // This call contains a single draw; the quantity, the cost and the store are drawn
                // in statements of their own. C++ leaves the order in which arguments are
                // evaluated open, so two draws inside one call could give different histories with
                // different compilers.
                const long long id = w.batch(r, product, quantity, cost, date.addDays(random.bounded(40)), store);
                // The eggs come in kilograms and in pieces: two units of one product.
                const long long unit = product == products[1] && random.bounded(2) == 0 ? piece : kg;
                // The unit is written to the batch row afterwards. The draw above it happens only
                // for products[1], since && stops at the first false operand, so the other
                // products use up no number there and are kept in kilograms.
                w.exec(QStringLiteral("update storage set id_ed_izmer=%1 where id=%2").arg(unit).arg(id));
                if (approved)
                    batches.push_back({id, store, quantity, date});
            }
        }
        // The balance is dated before the first receipt, which gives the reports an opening stock
        // on 1 March. It is 40 at 31.5 in the second store; store 1 starts with nothing.
        const long long balance = w.balanceBatch(products[2], 40, 31.5, QDate(2030, 1, 1), QDate(2026, 2, 20), second);
        w.exec(QStringLiteral("update storage set id_ed_izmer=%1 where id=%2").arg(kg).arg(balance));
        batches.push_back({balance, second, 40, QDate(2026, 2, 20)});

        // Two documents a day, an expense and then a write-off, from day 1 on. A document that
        // drew no batch stays in the database without lines.
        for (int day = 1; day < kDays; ++day) {
            const QDate date = kStart.addDays(day);
            for (int kind = 0; kind < 2; ++kind) {
                const bool approved = random.bounded(6) != 0;
                // The conditional operator evaluates one branch only, so `number` grows by one for
                // each document, although ++number is written twice.
                const long long doc = kind == 0 ? w.expenseDocument(QString::number(++number), date, approved)
                                                : w.writeOff(QString::number(++number), date, approved);
                // Taken by reference, because `left` has to shrink for the documents that come
                // after. A copy would let later lines issue the same goods again.
                for (Batch& b : batches) {
                    // The conditions run from left to right, so a number is drawn only for a batch
                    // already received and not used up. About one in three of those gets a line.
                    // The date check keeps an issue from coming before its batch.
                    if (b.date > date || b.left <= 0 || random.bounded(3) != 0)
                        continue;
                    // Draws 0.500 to 6.499 but takes no more than is left: with 2.3 left and 4.1
                    // drawn, the line takes 2.3 and empties the batch. Repeated subtraction can
                    // leave a tiny remainder such as 4e-16, which passes the `left <= 0` check and
                    // rounds to a line of quantity 0. The comparisons below allow for such lines.
                    const double quantity = std::round(std::min(b.left, 0.5 + random.bounded(6000) / 1000.0) * 1000) / 1000;
                    if (kind == 0)
                        w.expenseLine(doc, b.id, quantity);
                    else
                        w.writeOffLine(doc, b.id, quantity);
                    // Just the approved lines reduce the batch, as they do in the service. If
                    // drafts reduced it too, the history would issue less than it could and `left`
                    // would not match the remainders.
                    if (approved) {
                        b.left -= quantity;
                        ++approvedIssueLines;
                    } else {
                        ++draftIssueLines;
                    }
                }
            }
        }
        // Guards against an empty proof: without issues of both kinds, the tests that drafts stay
        // out of the reports would pass on nothing. A fatal failure in SetUp also keeps the test
        // body from running.
        ASSERT_GT(approvedIssueLines, 20);
        ASSERT_GT(draftIssueLines, 0);
    }

    // What the balance service counts at the end of `date` per product and unit of store `store` (0 all).
    std::map<std::pair<long long, long long>, double> serviceBalances(long long store, const QDate& date)
    {
        // Keyed by product and unit. A key whose batches are used up may be present with 0, and
        // one with no batch is absent, so the callers treat a missing key and a zero alike.
        std::map<std::pair<long long, long long>, double> sums;
        // The scope carries the date alone, and the store is filtered in the loop, so the expected
        // figures do not rest on the service's own store filter.
        BalanceScope scope;
        scope.date = date;
        for (const BatchStock& s : BatchBalance::compute(w.db(), scope)) {
            if (store > 0 && s.storeId != store)
                continue;
            // The unit is looked up in the batch's row, one query for each batch. Quantities in
            // different units must not be added up, so the unit is part of the key.
            const long long unit = w.value(QStringLiteral("select id_ed_izmer from storage where id=%1").arg(s.batchId)).toLongLong();
            sums[{s.productId, unit}] += s.remainder();
        }
        return sums;
    }

    // The supplier of a batch as the reports name it: 0 for a balance entered or a receipt without one.
    long long supplierOf(long long batchId)
    {
        // In `storage` a status of -1 marks a balance entered directly, while in `receipt` -1
        // means approved. The left join keeps batches that have no receipt row, and nz turns a
        // missing supplier into 0, so both cases fall into the group without a supplier.
        return w.value(QStringLiteral("select iif(s.status=-1, 0, nz(r.id_supplier, 0)) from storage as s left join receipt as r "
                                      "on r.id=s.id_receipt where s.id=%1")
                           .arg(batchId))
            .toLongLong();
    }
    long long unitOf(long long batchId)
    {
        return w.value(QStringLiteral("select id_ed_izmer from storage where id=%1").arg(batchId)).toLongLong();
    }
    // The cost is read as it is stored. It serves as part of map keys compared exactly with the
    // prices in the reports, so it must not be rounded or recomputed here.
    double priceOf(long long batchId) { return w.value(QStringLiteral("select cost from storage where id=%1").arg(batchId)).toDouble(); }
};

// Goes batch by batch, the finest level a balance report has: the same number of lines as the
// service has remainders other than zero, then quantity, price and sum for each line.
TEST_F(StoreReportsTest, BalancesAtADateAreTheServiceRemaindersOfEveryBatch)
{
    // 28 February, 11 March and 31 March: before the receipts, among them and after the last
    // document. On the first date store 1 holds nothing, so both sides must be empty.
    for (const QDate& date : {kStart.addDays(-1), kStart.addDays(10), kStart.addDays(kDays)}) {
        for (long long store : {1LL, second, 0LL}) {
            const std::vector<StoreBalanceLine> lines = StoreBalancesAt(w.db(), store, date);
            BalanceScope scope;
            scope.date = date;
            // Used-up batches are left out, because the report is expected to drop a line of
            // exactly 0.
            std::map<long long, double> expected;
            for (const BatchStock& s : BatchBalance::compute(w.db(), scope))
                if ((store == 0 || s.storeId == store) && s.remainder() != 0)
                    expected[s.batchId] = s.remainder();
            ASSERT_EQ(lines.size(), expected.size()) << date.toString().toStdString() << " store " << store;
            for (const StoreBalanceLine& line : lines) {
                // operator[] adds a 0 for a batch the service did not name, so a line for a wrong
                // batch fails here unless its quantity is 0. The equal sizes checked above catch a
                // missing line.
                EXPECT_DOUBLE_EQ(line.quantity, expected[line.batchId]);
                const double price = w.value(QStringLiteral("select cost from storage where id=%1").arg(line.batchId)).toDouble();
                EXPECT_NEAR(line.price, price, 1e-9);
                // Half a kopeck, the most that rounding a sum to two decimals can move it.
                EXPECT_NEAR(line.sum, line.quantity * price, 0.005);
                EXPECT_TRUE(store == 0 || line.storeId == store);
                EXPECT_FALSE(line.unit.isEmpty());
            }
        }
    }
    // The balance entered directly is named as such.
    const std::vector<StoreBalanceLine> lines = StoreBalancesAt(w.db(), second, kStart.addDays(-1));
    // Just the entered balance can be here, as the other batches come with receipts from 1 March
    // on. The assertion is fatal because front() on an empty vector is undefined.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines.front().batch.startsWith(QStringLiteral("остаток"))) << lines.front().batch.toStdString();
}

// Checks a chain: the opening equals the service's remainder, each entry moves a running quantity,
// and the last value must meet the closing, which is compared with the service too. An entry lost
// or counted twice breaks the chain even when both ends are right.
TEST_F(StoreReportsTest, JournalRunsFromTheServiceOpeningThroughEachDocumentToTheServiceClosing)
{
    const QDate from = kStart.addDays(5);
    const QDate to = kStart.addDays(20);
    for (long long store : {1LL, second}) {
        // The day before `from`, because the remainders are those at the end of a date. Taking
        // `from` itself would count the movements of 6 March in the opening and again in the
        // entries.
        const auto opening = serviceBalances(store, from.addDays(-1));
        const auto closing = serviceBalances(store, to);
        // The empty braces name no products, which leaves the journal unrestricted; the check
        // below expects a journal for each product and unit the service holds.
        const std::vector<StoreProductJournal> journals = StoreMovementJournal(w.db(), store, {}, from, to);
        ASSERT_FALSE(journals.empty());
        for (const StoreProductJournal& j : journals) {
            const std::pair<long long, long long> key{j.productId, j.unitId};
            // The maps are const, so operator[] is not available, and count with at turns a
            // missing key into 0.
            EXPECT_NEAR(j.opening.quantity, opening.count(key) ? opening.at(key) : 0, 1e-6) << j.product.toStdString();
            EXPECT_NEAR(j.closing.quantity, closing.count(key) ? closing.at(key) : 0, 1e-6) << j.product.toStdString();
            double running = j.opening.quantity;
            for (const StoreJournalEntry& e : j.entries) {
                EXPECT_GE(e.date, from);
                EXPECT_LE(e.date, to);
                running += e.receipt.quantity - e.expense.quantity - e.writeOff.quantity;
                // Checked after each entry, not just at the end, so two mistakes that cancel out
                // still show, and the failing entry tells where.
                EXPECT_NEAR(e.after.quantity, running, 1e-6);
            }
            EXPECT_NEAR(running, j.closing.quantity, 1e-6) << j.product.toStdString();
        }
        // Every product and unit the service holds at either end has its journal.
        for (const auto* ends : {&opening, &closing})
            for (const auto& [key, quantity] : *ends)
                if (quantity != 0)
                    EXPECT_TRUE(std::any_of(journals.begin(), journals.end(), [&](const StoreProductJournal& j) {
                        return j.productId == key.first && j.unitId == key.second;
                    }));
    }
    // The movements are exactly the approved lines: drafts never appear, and the journal's entries join
    // the lines of one document.
    const std::vector<StoreProductJournal> all = StoreMovementJournal(w.db(), 0, {}, kStart.addDays(-30), kStart.addDays(kDays));
    // The period begins on 30 January, before the entered balance, and ends on 31 March, so it
    // takes in all the movements of the history.
    int issueLines = 0;
    for (const StoreProductJournal& j : all)
        for (const StoreJournalEntry& e : j.entries)
            issueLines += (e.expense.quantity != 0) + (e.writeOff.quantity != 0);
    // An upper bound only: three lines of one document on batches of the same product and unit can
    // be one entry. A journal that took in drafts could exceed it, and the exact count is checked
    // on the service's movements below.
    EXPECT_LE(issueLines, approvedIssueLines);
    MovementScope scope;
    scope.from = kStart.addDays(-30);
    scope.to = kStart.addDays(kDays);
    int movedLines = 0;
    for (const BatchMovement& m : BatchBalance::movements(w.db(), scope))
        movedLines += m.kind != BatchMovement::Receipt;
    // Exact, because the service gives one movement for each line, lines of quantity 0 included.
    // Everything that is not a receipt is an expense or a write-off here.
    EXPECT_EQ(movedLines, approvedIssueLines);
}

// The book of material values keeps a page per product, unit and price: it opens and closes on what the
// balance service holds of the batches at that price, runs through each document and names whom the
// product came from (the receipt's supplier, the balances entered) or went to (the kitchen, the
// write-off's reason). Its pages of one product and unit add up to the movement journal's.
TEST_F(StoreReportsTest, MaterialBookKeepsAPagePerPriceFromTheServiceOpeningToItsClosing)
{
    w.exec(QStringLiteral("insert into supplier (sname) values (\"ООО Молочный двор\")"));
    // Puts one supplier on all the receipts, those without one included, so the counterpart of a
    // receipt entry can be compared with a single name.
    w.exec(QStringLiteral("update receipt set id_supplier=%1").arg(w.value(QStringLiteral("select max(id) from supplier")).toLongLong()));
    // 30 January, before the balance of 20 February. The balance therefore appears as a receipt
    // entry within the period, which brings the "Ввод остатков" counterpart into the test, and
    // both stores open with nothing.
    const QDate from = kStart.addDays(-30);
    const QDate to = kStart.addDays(20);
    for (long long store : {1LL, second}) {
        // The service's remainders per product, unit and price at both ends.
        std::map<std::tuple<long long, long long, double>, double> opening, closing;
        // `ends` is a pointer to one of the two maps, so one loop body fills the opening on the
        // first pass and the closing on the second.
        for (auto [date, ends] : {std::pair{from.addDays(-1), &opening}, std::pair{to, &closing}}) {
            BalanceScope scope;
            scope.date = date;
            for (const BatchStock& s : BatchBalance::compute(w.db(), scope)) {
                if (s.storeId != store)
                    continue;
                const long long unit = w.value(QStringLiteral("select id_ed_izmer from storage where id=%1").arg(s.batchId)).toLongLong();
                // A double works as part of a key because this price and the page's price come
                // from the same stored cost, with no arithmetic between.
                const double price = w.value(QStringLiteral("select cost from storage where id=%1").arg(s.batchId)).toDouble();
                (*ends)[{s.productId, unit, price}] += s.remainder();
            }
        }
        const std::vector<StoreProductJournal> book = StoreMaterialBook(w.db(), store, from, to);
        ASSERT_FALSE(book.empty());
        std::set<std::tuple<long long, long long, double>> pages;
        std::map<std::pair<long long, long long>, StoreAmount> byUnit;
        std::set<QString> counterparts;
        for (const StoreProductJournal& page : book) {
            const std::tuple<long long, long long, double> key{page.productId, page.unitId, page.price};
            // insert reports false for a key already in the set, so a second page for the same
            // product, unit and price fails here.
            EXPECT_TRUE(pages.insert(key).second) << "one page per product, unit and price";
            // operator[] gives 0 for a key the service does not hold, so a page for goods used up
            // or not yet received must show 0 at that end.
            EXPECT_NEAR(page.opening.quantity, opening[key], 1e-6);
            EXPECT_NEAR(page.closing.quantity, closing[key], 1e-6);
            EXPECT_NEAR(page.closing.sum, page.closing.quantity * page.price, 0.01);
            double running = page.opening.quantity;
            for (const StoreJournalEntry& e : page.entries) {
                running += e.receipt.quantity - e.expense.quantity - e.writeOff.quantity;
                EXPECT_NEAR(e.after.quantity, running, 1e-6);
                // Gathered so that the checks after the loop can tell whether the conditional
                // comparisons below ran for receipts and expenses at all.
                counterparts.insert(e.counterpart);
                if (e.expense.quantity != 0)
                    EXPECT_EQ(e.counterpart, QStringLiteral("Пищеблок"));
                if (e.writeOff.quantity != 0)
                    EXPECT_EQ(e.counterpart, QStringLiteral("порча"));
                if (e.receipt.quantity != 0)
                    EXPECT_EQ(e.counterpart, e.document == QStringLiteral("Остаток") ? QStringLiteral("Ввод остатков")
                                                                                    : QStringLiteral("ООО Молочный двор"));
            }
            EXPECT_NEAR(running, page.closing.quantity, 1e-6);
            // The pages of one product and unit differ by price, so their closings are added up
            // here for the comparison with the journal, which does not split by price.
            byUnit[{page.productId, page.unitId}] += page.closing;
        }
        // The comparisons above sit under conditions and would pass if no entry met them. These
        // two lines make sure that the book had at least one receipt from the supplier and one
        // issue to the kitchen.
        EXPECT_TRUE(counterparts.count(QStringLiteral("ООО Молочный двор")));
        EXPECT_TRUE(counterparts.count(QStringLiteral("Пищеблок")));
        for (const StoreProductJournal& j : StoreMovementJournal(w.db(), store, {}, from, to)) {
            const StoreAmount& pagesOfUnit = byUnit[std::pair{j.productId, j.unitId}];
            EXPECT_NEAR(pagesOfUnit.quantity, j.closing.quantity, 1e-6);
            // Wider than for one page: each of the pages added up may have been rounded to the
            // kopeck by itself, so the differences gather.
            EXPECT_NEAR(pagesOfUnit.sum, j.closing.sum, 0.05);
        }
    }
}

// Tests three things for each line: both ends against the service, the identity opening + receipts
// - expenses - write-offs = closing, and, over the lines together, the receipts against the
// batches themselves.
TEST_F(StoreReportsTest, TurnoverIsTheJournalTotalledPerProductAndUnit)
{
    const QDate from = kStart.addDays(3);
    const QDate to = kStart.addDays(24);
    const auto opening = serviceBalances(0, from.addDays(-1));
    const auto closing = serviceBalances(0, to);
    const std::vector<StoreTurnoverLine> lines = StoreTurnover(w.db(), 0, from, to);
    std::set<std::pair<long long, long long>> seen;
    bool twoUnits = false;
    for (const StoreTurnoverLine& line : lines) {
        const std::pair<long long, long long> key{line.productId, line.unitId};
        EXPECT_TRUE(seen.insert(key).second) << "one line per product and unit";
        // True once some product has more than one line. With || the search stops after the first
        // such product is found.
        twoUnits = twoUnits || std::count_if(lines.begin(), lines.end(), [&](const StoreTurnoverLine& l) {
                                   return l.productId == line.productId;
                               }) > 1;
        EXPECT_NEAR(line.opening.quantity, opening.count(key) ? opening.at(key) : 0, 1e-6);
        EXPECT_NEAR(line.closing.quantity, closing.count(key) ? closing.at(key) : 0, 1e-6);
        // For example, an opening of 10 with receipts of 5, expenses of 3 and write-offs of 1 must
        // close on 11. The same holds for the sums, within the rounding of their parts.
        EXPECT_NEAR(line.opening.quantity + line.receipts.quantity - line.expenses.quantity - line.writeOffs.quantity,
                    line.closing.quantity, 1e-6)
            << line.product.toStdString();
        EXPECT_NEAR(line.opening.sum + line.receipts.sum - line.expenses.sum - line.writeOffs.sum, line.closing.sum, 0.05)
            << line.product.toStdString();
    }
    // Without a product in two units the split by unit would go untested, so the history must
    // contain one for this test to mean anything.
    EXPECT_TRUE(twoUnits);
    // The receipts equal the quantities of the approved batches received in the period.
    double received = 0;
    // The received quantity is read from the database, because `left` has already been reduced by
    // the issues. The entered balance is in `batches` too, but its date, 20 February, lies outside
    // the period.
    for (const Batch& b : batches)
        if (b.date >= from && b.date <= to)
            received += w.value(QStringLiteral("select quantity from storage where id=%1").arg(b.id)).toDouble();
    double reported = 0;
    for (const StoreTurnoverLine& line : lines)
        reported += line.receipts.quantity;
    EXPECT_NEAR(reported, received, 1e-3);
}

// A report's balances at both ends are counted only for the batches the kept remainders name. Documents
// entered after them with earlier dates (a receipt dated before the history and issued from in it and
// after it, an expense and a write-off dated back, a draft approved late) must leave every period's
// opening and closing, in the statement and in the book of material values, what a full recount of the
// documents gives, for each store and for all.
TEST_F(StoreReportsTest, PeriodBalancesAgreeWithAFullRecountAfterBackDatedDocuments)
{
    // Called before the back-dated documents are entered, and the order is the point of the test:
    // the remainders are kept first, so the documents below come in behind them.
    BatchBalance::keepRemainders(w.db());
    const long long product = w.value(QStringLiteral("select min(id) from products")).toLongLong();
    // Dated 23 February. Its batch of 9 loses 2.5 on 3 March and 3 on 10 April, so it holds 9 at
    // the end of February, 6.5 from 3 March and 3.5 from 10 April. The periods below open and
    // close on different steps of this.
    const long long early = w.receipt(QStringLiteral("90"), kStart.addDays(-6), true);
    const long long old = w.batch(early, product, 9, 44.5, QDate(2030, 1, 1), second);
    w.exec(QStringLiteral("update storage set id_ed_izmer=%1 where id=%2").arg(kg).arg(old));
    const long long lateExpense = w.expenseDocument(QStringLiteral("91"), kStart.addDays(2), true);
    w.expenseLine(lateExpense, old, 2.5);
    // Dated 10 April, after the last document of the history, so only the fourth period has it
    // between its opening and its closing.
    const long long afterAll = w.expenseDocument(QStringLiteral("92"), kStart.addDays(kDays + 10), true);
    w.expenseLine(afterAll, old, 3);
    const long long lateWriteOff = w.writeOff(QStringLiteral("93"), kStart.addDays(7), true);
    int added = 0;
    for (const Batch& b : batches)
        // (a batch received after the write-off's date too: a line dated before its batch)
        if (b.left >= 0.375 && added < 3) {
            // This line and the expense below take 0.25 + 0.125 = 0.375, which is why the batch
            // must have that much left. The write-off is dated 8 March whatever the date of the
            // batch, while the expense, dated 3 March, is limited to batches received by then.
            w.writeOffLine(lateWriteOff, b.id, 0.25);
            if (b.date <= kStart.addDays(2))
                w.expenseLine(lateExpense, b.id, 0.125);
            ++added;
        }
    // Makes sure that the back-dated lines were really entered; with no suitable batch the rest of
    // the test would compare an unchanged history.
    ASSERT_EQ(added, 3);
    // Approves the draft expenses dated up to 10 March. Their lines were not taken from `left`, so
    // from here on `left` no longer tells what a batch holds, and the rest of the test works from
    // recounts alone.
    w.exec(QStringLiteral("update expence_docum set status=-1 where status=0 and ddate<=%1").arg(StoreDatabase::d(kStart.addDays(9))));

    using Ends = std::map<std::pair<long long, long long>, std::pair<double, double>>;
    // Compares the pairs of opening and closing, taking a missing key as zero at both ends: one
    // side may list a used-up product that the other leaves out, and that is no difference.
    const auto near = [](const Ends& a, const Ends& b) {
        // Goes through both maps in turn. Looking from one side only would miss a key that just
        // the other one has.
        for (const auto* side : {&a, &b})
            for (const auto& [key, ends] : *side) {
                const auto other = (side == &a ? b : a).find(key);
                const std::pair<double, double> there = other == (side == &a ? b : a).end() ? std::pair{0.0, 0.0} : other->second;
                if (std::fabs(ends.first - there.first) > 1e-6 || std::fabs(ends.second - there.second) > 1e-6)
                    return false;
            }
        return true;
    };
    // 19 to 28 February, 1 to 10 March, 6 to 21 March and 26 March to 20 April: before the
    // history, at its start, inside it and past its end, so back-dated documents fall before,
    // within and after a period.
    const std::pair<QDate, QDate> periods[] = {{kStart.addDays(-10), kStart.addDays(-1)}, {kStart, kStart.addDays(9)},
                                               {kStart.addDays(5), kStart.addDays(20)}, {kStart.addDays(25), kStart.addDays(kDays + 20)}};
    for (const auto& [from, to] : periods)
        for (const long long store : {0LL, 1LL, second}) {
            SCOPED_TRACE(from.toString(Qt::ISODate).toStdString() + " store " + std::to_string(store));
            Ends recounted;
            // Fills the opening alone; a key that first turns up in the closing loop gets an
            // opening of 0, because the map creates its pair with zeros.
            for (const auto& [key, quantity] : serviceBalances(store, from.addDays(-1)))
                recounted[key].first = quantity;
            for (const auto& [key, quantity] : serviceBalances(store, to))
                recounted[key].second = quantity;
            Ends statement, book;
            // Plain assignment is enough here, since the statement has one line per product and
            // unit, while the pages of the book, one per price, have to be added up below.
            for (const StoreTurnoverLine& line : StoreTurnover(w.db(), store, from, to))
                statement[{line.productId, line.unitId}] = {line.opening.quantity, line.closing.quantity};
            for (const StoreProductJournal& page : StoreMaterialBook(w.db(), store, from, to)) {
                std::pair<double, double>& ends = book[{page.productId, page.unitId}];
                ends.first += page.opening.quantity;
                ends.second += page.closing.quantity;
            }
            EXPECT_TRUE(near(statement, recounted));
            EXPECT_TRUE(near(book, recounted));
        }
}

// Takes the statement by prices apart and puts it together again: each line must agree with its
// own price, and the lines of one product and unit, added up, must give the plain turnover
// statement.
TEST_F(StoreReportsTest, TurnoverAtPricesSplitsEachLineByTheBatchPricesAndAddsUpToIt)
{
    const QDate from = kStart.addDays(4);
    const QDate to = kStart.addDays(22);
    for (long long store : {0LL, second}) {
        SCOPED_TRACE(store);
        std::map<std::pair<long long, long long>, StoreTurnoverLine> added;
        std::set<std::tuple<long long, long long, double>> seen;
        for (const StoreTurnoverLine& line : StoreTurnoverAtPrices(w.db(), store, from, to)) {
            EXPECT_TRUE(seen.insert({line.productId, line.unitId, line.price}).second) << "one line per product, unit and price";
            // The price is written out with six decimals, 31.5 as 31.500000, and the costs here
            // have at most two, so the comparison in SQL loses nothing. It proves that the price
            // is a real cost of a batch of that product and not an average.
            EXPECT_GT(w.value(QStringLiteral("select count(*) from storage where id_product=%1 and cost=%2")
                                  .arg(line.productId)
                                  .arg(line.price, 0, 'f', 6))
                          .toInt(),
                      0)
                << "the price of a batch";
            // At one price every sum is the quantity times that price (each document's share rounded to
            // the kopeck).
            for (const StoreAmount& a : {line.opening, line.receipts, line.expenses, line.writeOffs, line.closing})
                EXPECT_NEAR(a.sum, a.quantity * line.price, 0.05) << line.product.toStdString();
            EXPECT_NEAR(line.opening.quantity + line.receipts.quantity - line.expenses.quantity - line.writeOffs.quantity,
                        line.closing.quantity, 1e-6);
            // A reference into the map: the additions below gather in it across the lines of one
            // product and unit that differ in price.
            StoreTurnoverLine& sum = added[{line.productId, line.unitId}];
            sum.opening += line.opening;
            sum.receipts += line.receipts;
            sum.expenses += line.expenses;
            sum.writeOffs += line.writeOffs;
            sum.closing += line.closing;
        }
        const std::vector<StoreTurnoverLine> whole = StoreTurnover(w.db(), store, from, to);
        // Equal sizes, together with the lookup of each whole line below, mean that neither
        // statement has a product and unit the other lacks.
        ASSERT_EQ(added.size(), whole.size());
        for (const StoreTurnoverLine& line : whole) {
            const StoreTurnoverLine& sum = added[{line.productId, line.unitId}];
            EXPECT_NEAR(sum.opening.quantity, line.opening.quantity, 1e-6);
            EXPECT_NEAR(sum.receipts.quantity, line.receipts.quantity, 1e-6);
            // Compares the two kinds of issue together; the check by supplier further down
            // compares them one by one.
            EXPECT_NEAR(sum.expenses.quantity + sum.writeOffs.quantity, line.expenses.quantity + line.writeOffs.quantity, 1e-6);
            EXPECT_NEAR(sum.closing.quantity, line.closing.quantity, 1e-6);
            EXPECT_NEAR(sum.closing.sum, line.closing.sum, 0.05);
        }
    }
}

// Checks the quantities against the service and the sums against the report of balances at a date,
// which values the stock batch by batch.
TEST_F(StoreReportsTest, StockStatementIsTheServiceBalancePerStoreProductAndUnit)
{
    for (const QDate& date : {kStart.addDays(-1), kStart.addDays(12), kStart.addDays(kDays)}) {
        for (long long store : {1LL, second, 0LL}) {
            SCOPED_TRACE(store);
            const std::vector<StoreStockLine> lines = StoreStockStatement(w.db(), store, date);
            std::map<std::pair<long long, long long>, double> quantities;
            double sum = 0;
            for (const StoreStockLine& line : lines) {
                EXPECT_TRUE(store == 0 || line.storeId == store);
                // Added, not assigned: for store 0 the statement has a line for each store, so a
                // product can come up twice, while the expected figures join the stores.
                quantities[{line.productId, line.unitId}] += line.quantity;
                sum += line.sum;
            }
            // Remainders of 1e-9 or less are dropped as leftovers of binary subtraction. Otherwise
            // a used-up product would count towards the size without having a line in the
            // statement.
            std::map<std::pair<long long, long long>, double> expected;
            for (const auto& [key, quantity] : serviceBalances(store, date))
                if (std::abs(quantity) > 1e-9)
                    expected[key] = quantity;
            ASSERT_EQ(quantities.size(), expected.size()) << date.toString().toStdString();
            for (const auto& [key, quantity] : expected)
                EXPECT_NEAR(quantities[key], quantity, 1e-6);
            double batchSums = 0;
            for (const StoreBalanceLine& b : StoreBalancesAt(w.db(), store, date))
                batchSums += b.sum;
            EXPECT_NEAR(sum, batchSums, 0.005);
        }
    }
}

// Runs the same checks for receipts and for expenses; write-offs belong to neither statement. The
// daily cells are compared with the service, the running ones with the daily ones, and the totals
// with the turnover.
TEST_F(StoreReportsTest, AccumulationStatementsAreTheServiceMovementsOfEachDay)
{
    const QDate from = kStart.addDays(2);
    const QDate to = kStart.addDays(25);
    for (const bool receipts : {true, false}) {
        SCOPED_TRACE(receipts ? "receipts" : "expenses");
        // What the service moved per product, unit and day.
        MovementScope scope;
        scope.from = from;
        scope.to = to;
        std::map<std::tuple<long long, long long, QDate>, double> moved;
        for (const BatchMovement& m : BatchBalance::movements(w.db(), scope))
            if (m.kind == (receipts ? BatchMovement::Receipt : BatchMovement::Expense)) {
                const long long unit = w.value(QStringLiteral("select id_ed_izmer from storage where id=%1").arg(m.batchId)).toLongLong();
                // Added up, since several documents of one day, or several batches of one, can
                // move the same product and unit.
                moved[{m.productId, unit, m.date}] += m.quantity;
            }
        // The last argument is the difference between the two calls: false gives the quantity of
        // each day, true the quantity since the start of the period.
        const StoreAccumulation plain = StoreAccumulationStatement(w.db(), 0, from, to, receipts, false);
        const StoreAccumulation running = StoreAccumulationStatement(w.db(), 0, from, to, receipts, true);
        ASSERT_FALSE(plain.lines.empty());
        // Both statements are read below with the same line and day indexes, so they have to agree
        // on the order of the days, and of the lines, before the cells can be compared.
        ASSERT_EQ(plain.days, running.days);
        size_t cells = 0;
        for (size_t i = 0; i < plain.lines.size(); ++i) {
            const StoreAccumulationLine& line = plain.lines[i];
            double sum = 0;
            for (size_t d = 0; d < plain.days.size(); ++d) {
                const auto key = std::make_tuple(line.productId, line.unitId, plain.days[d]);
                EXPECT_NEAR(line.quantities[d], moved.count(key) ? moved.at(key) : 0, 1e-6);
                cells += line.quantities[d] != 0;
                sum += line.quantities[d];
                // Daily cells of 2, 0 and 3 must appear in the running statement as 2, 2 and 5: a
                // day without movement repeats the figure before it.
                EXPECT_NEAR(running.lines[i].quantities[d], sum, 1e-6);
            }
            EXPECT_NEAR(line.total.quantity, sum, 1e-6);
        }
        // Every day a product moved has its cell (lines of nothing, which a used-up batch can leave, none).
        EXPECT_EQ(cells, static_cast<size_t>(std::count_if(moved.begin(), moved.end(), [](const auto& m) { return std::abs(m.second) > 1e-9; })));
        // The totals are the turnover statement's receipts or expenses.
        for (const StoreTurnoverLine& t : StoreTurnover(w.db(), 0, from, to)) {
            const StoreAmount& expected = receipts ? t.receipts : t.expenses;
            const auto line = std::find_if(plain.lines.begin(), plain.lines.end(), [&](const StoreAccumulationLine& l) {
                return l.productId == t.productId && l.unitId == t.unitId;
            });
            // The turnover also lists products that were merely in stock. Those without a movement
            // of this kind must have no line in the accumulation, and `continue` keeps the end
            // iterator from being read below.
            if (expected.quantity == 0) {
                EXPECT_EQ(line, plain.lines.end());
                continue;
            }
            ASSERT_NE(line, plain.lines.end());
            EXPECT_NEAR(line->total.quantity, expected.quantity, 1e-6);
            EXPECT_NEAR(line->total.sum, expected.sum, 0.05);
        }
    }
}

// Takes the supplier from each batch, so issues and balances are split by where the goods came
// from. The receipts are compared with the service directly, the other columns by adding the
// suppliers up to the plain turnover.
TEST_F(StoreReportsTest, SupplierTurnoverIsTheTurnoverSplitByTheSupplierOfEachBatch)
{
    const QDate from = kStart.addDays(4);
    const QDate to = kStart.addDays(23);
    for (long long store : {0LL, second}) {
        SCOPED_TRACE(store);
        // What the service received in the period per supplier, product and unit.
        MovementScope scope;
        scope.from = from;
        scope.to = to;
        // Passes the store to the service's own filter, with 0 for both stores.
        scope.storeId = store;
        std::map<std::tuple<long long, long long, long long>, double> received;
        for (const BatchMovement& m : BatchBalance::movements(w.db(), scope))
            if (m.kind == BatchMovement::Receipt)
                received[{supplierOf(m.batchId), m.productId, unitOf(m.batchId)}] += m.quantity;
        std::map<std::pair<long long, long long>, StoreTurnoverLine> added;
        std::set<long long> seen;
        for (const StoreTurnoverLine& line : StoreSupplierTurnover(w.db(), store, from, to)) {
            seen.insert(line.supplierId);
            const auto key = std::make_tuple(line.supplierId, line.productId, line.unitId);
            EXPECT_NEAR(line.receipts.quantity, received.count(key) ? received.at(key) : 0, 1e-6) << line.product.toStdString();
            // Holds in both directions: a line with supplier 0 has no name, and a line with a real
            // supplier must have one.
            EXPECT_EQ(line.supplier.isEmpty(), line.supplierId == 0);
            EXPECT_NEAR(line.opening.quantity + line.receipts.quantity - line.expenses.quantity - line.writeOffs.quantity,
                        line.closing.quantity, 1e-6);
            StoreTurnoverLine& sum = added[{line.productId, line.unitId}];
            // Adds the five amounts through pairs of pointers, target first. Inside the loop `to`
            // and `from` are these pointers and hide the dates of the same names.
            for (auto [to, from] : {std::pair{&sum.opening, &line.opening}, std::pair{&sum.receipts, &line.receipts},
                                    std::pair{&sum.expenses, &line.expenses}, std::pair{&sum.writeOffs, &line.writeOffs},
                                    std::pair{&sum.closing, &line.closing}})
                *to += *from;
        }
        // Exactly these three groups, in both scopes. The 0 holds the entered balance and the
        // batches of receipts without a supplier.
        EXPECT_EQ(seen, (std::set<long long>{0, suppliers[0], suppliers[1]}));
        const std::vector<StoreTurnoverLine> whole = StoreTurnover(w.db(), store, from, to);
        ASSERT_EQ(added.size(), whole.size());
        for (const StoreTurnoverLine& line : whole) {
            const StoreTurnoverLine& sum = added[{line.productId, line.unitId}];
            EXPECT_NEAR(sum.opening.quantity, line.opening.quantity, 1e-6);
            EXPECT_NEAR(sum.receipts.sum, line.receipts.sum, 0.05);
            EXPECT_NEAR(sum.expenses.quantity, line.expenses.quantity, 1e-6);
            EXPECT_NEAR(sum.writeOffs.quantity, line.writeOffs.quantity, 1e-6);
            EXPECT_NEAR(sum.closing.quantity, line.closing.quantity, 1e-6);
            EXPECT_NEAR(sum.closing.sum, line.closing.sum, 0.05);
        }
    }
}

// Lays out one set of movements in three ways, with days, suppliers or prices as the split, and
// checks that each way gives back the same totals.
TEST_F(StoreReportsTest, AccumulationBySupplierAndByPriceAddUpToTheStatementByDay)
{
    const QDate from = kStart.addDays(1);
    const QDate to = kStart.addDays(27);
    for (const bool receipts : {true, false}) {
        SCOPED_TRACE(receipts ? "receipts" : "expenses");
        MovementScope scope;
        scope.from = from;
        scope.to = to;
        std::map<std::tuple<long long, long long, long long>, double> moved;   // supplier, product, unit
        std::map<std::tuple<long long, long long, double>, double> atPrice;     // product, unit, price
        for (const BatchMovement& m : BatchBalance::movements(w.db(), scope))
            if (m.kind == (receipts ? BatchMovement::Receipt : BatchMovement::Expense)) {
                moved[{supplierOf(m.batchId), m.productId, unitOf(m.batchId)}] += m.quantity;
                atPrice[{m.productId, unitOf(m.batchId), priceOf(m.batchId)}] += m.quantity;
            }
        const StoreAccumulation byDay = StoreAccumulationStatement(w.db(), 0, from, to, receipts, false);
        const StoreAccumulation bySupplier = StoreAccumulationBySupplier(w.db(), 0, from, to, receipts);
        const StoreAccumulation byPrice = StoreAccumulationStatement(w.db(), 0, from, to, receipts, false, true);
        // Splitting by supplier adds columns, not rows, so the lines pair up by index with those
        // of the statement by day.
        ASSERT_EQ(bySupplier.lines.size(), byDay.lines.size());
        // Here `quantities` is indexed by `suppliers`, so there are no days to index.
        EXPECT_TRUE(bySupplier.days.empty());
        // The two suppliers and the group without one. The expenses need all three as well, since
        // goods of each were issued in the period.
        ASSERT_EQ(bySupplier.suppliers.size(), 3u);
        EXPECT_EQ(bySupplier.suppliers.front().supplierId, 0);   // the batches without a supplier first
        for (size_t i = 0; i < byDay.lines.size(); ++i) {
            const StoreAccumulationLine& line = bySupplier.lines[i];
            EXPECT_EQ(line.productId, byDay.lines[i].productId);
            double sum = 0;
            for (size_t c = 0; c < bySupplier.suppliers.size(); ++c) {
                const auto key = std::make_tuple(bySupplier.suppliers[c].supplierId, line.productId, line.unitId);
                EXPECT_NEAR(line.quantities[c], moved.count(key) ? moved.at(key) : 0, 1e-6);
                sum += line.quantities[c];
            }
            EXPECT_NEAR(sum, byDay.lines[i].total.quantity, 1e-6);
            EXPECT_NEAR(line.total.sum, byDay.lines[i].total.sum, 0.005);
        }
        // Per price: the same days, a line per price whose quantities add up to the product's line.
        EXPECT_EQ(byPrice.days, byDay.days);
        std::map<std::pair<long long, long long>, double> perProduct;
        for (const StoreAccumulationLine& line : byPrice.lines) {
            const auto key = std::make_tuple(line.productId, line.unitId, line.price);
            // A missing key gives -1 here, not 0 as elsewhere: a line at a price the service did
            // not move has to fail, even if its quantity is 0.
            EXPECT_NEAR(line.total.quantity, atPrice.count(key) ? atPrice.at(key) : -1, 1e-6) << line.product.toStdString();
            EXPECT_NEAR(line.total.sum, line.total.quantity * line.price, 0.05);
            perProduct[{line.productId, line.unitId}] += line.total.quantity;
        }
        // At least one product moved at two prices; otherwise the statement by price would equal
        // the one by day and prove nothing about the split.
        EXPECT_GT(byPrice.lines.size(), byDay.lines.size());
        for (const StoreAccumulationLine& line : byDay.lines)
            EXPECT_NEAR((perProduct[{line.productId, line.unitId}]), line.total.quantity, 1e-6);
    }
}

// The accumulation statements add the documents' lines, each to the kopeck: whether by day, per price or
// by supplier, their total for a period is the sum of the documents' sums, though many of their lines
// per price are not their quantity times their price. The turnover statement at prices moves the same
// line sums (its expenses per price are the accumulation's) and values its balances batch by batch, as the
// balances at a date value them.
TEST_F(StoreReportsTest, AccumulationStatementsAndTheTurnoverAtPricesAddTheDocumentsSums)
{
    // 2 March, after the balance of 20 February, so the receipts of the period come from receipt
    // documents alone and their totals can be compared with the statement.
    const QDate from = kStart.addDays(1);
    const QDate to = kStart.addDays(27);
    // Tells whether a sum is the quantity times the price rounded once. It is used to count the
    // lines where this does not hold, not to demand that it does.
    const auto multiplies = [](const StoreAmount& a, double price) {
        return std::abs(a.sum - db::JetValue::roundHalfEven(a.quantity * price, 2)) < 1e-9;
    };
    // Adds the totals of the approved documents of one table within the period. The table and
    // field names are put into the text, while the dates go in as parameters. A document without a
    // total counts as -1000, which throws the sum far enough off to be noticed.
    const auto documentsSum = [&](int code, const QString& table, const QString& dateField) {
        double sum = 0;
        for (auto rs = w.db().openRecordset(QStringLiteral("select id from %1 where status=-1 and %2>=? and %2<=?").arg(table, dateField),
                                            db::RecordsetType::Snapshot, {from, to});
             !rs->eof(); rs->moveNext())
            sum += WriteDocumentTotal(w.db(), code, rs->value(0).toLongLong()).value_or(-1000);
        // Adding many kopeck values leaves binary noise in the last digits. Rounding both this and
        // the statement's total lets them be compared with EXPECT_DOUBLE_EQ, which allows almost
        // no difference.
        return db::JetValue::roundMoney(sum);
    };
    const auto total = [](const StoreAccumulation& statement) {
        double sum = 0;
        for (const StoreAccumulationLine& line : statement.lines)
            sum += line.total.sum;
        return db::JetValue::roundMoney(sum);
    };
    // Two lines of 0.333 at 20.10 come to 6.6933 each, so 6.69 and 6.69, together 13.38. Their
    // joint quantity, 0.666, times 20.10 is 13.3866, or 13.39.
    int remultiplied = 0;   // lines per price whose sum is not their quantity times their price
    for (const bool receipts : {true, false}) {
        SCOPED_TRACE(receipts ? "receipts" : "expenses");
        const double documents = receipts ? documentsSum(24, QStringLiteral("receipt"), QStringLiteral("rdate"))
                                          : documentsSum(22, QStringLiteral("expence_docum"), QStringLiteral("ddate"));
        ASSERT_GT(documents, 0);
        const StoreAccumulation byPrice = StoreAccumulationStatement(w.db(), 0, from, to, receipts, false, true);
        EXPECT_DOUBLE_EQ(total(StoreAccumulationStatement(w.db(), 0, from, to, receipts, false)), documents);
        EXPECT_DOUBLE_EQ(total(StoreAccumulationStatement(w.db(), 0, from, to, receipts, true)), documents);
        EXPECT_DOUBLE_EQ(total(byPrice), documents);
        EXPECT_DOUBLE_EQ(total(StoreAccumulationBySupplier(w.db(), 0, from, to, receipts)), documents);
        for (const StoreAccumulationLine& line : byPrice.lines)
            remultiplied += !multiplies(line.total, line.price);
    }
    // If no line showed the difference, a statement that multiplied the joint quantity by the
    // price would pass as well, and the equalities above would not tell the two ways apart.
    EXPECT_GT(remultiplied, 0) << "the history has lines per price whose rounding once and per document line differ";

    const StoreAccumulation expenses = StoreAccumulationStatement(w.db(), 0, from, to, false, false, true);
    const std::vector<StoreTurnoverLine> turnover = StoreTurnoverAtPrices(w.db(), 0, from, to);
    int compared = 0;
    for (const StoreAccumulationLine& line : expenses.lines) {
        SCOPED_TRACE(line.product.toStdString() + " " + std::to_string(line.price));
        for (const StoreTurnoverLine& t : turnover)
            if (t.productId == line.productId && t.unitId == line.unitId && t.price == line.price) {
                EXPECT_DOUBLE_EQ(t.expenses.quantity, line.total.quantity);
                EXPECT_DOUBLE_EQ(t.expenses.sum, line.total.sum);
                ++compared;
            }
    }
    // The inner loop passes in silence over a line that has no partner in the turnover, so the
    // number of matches has to be checked separately.
    EXPECT_EQ(compared, static_cast<int>(expenses.lines.size()));
    // The balances at both ends: the balances at a date of the batches at the line's price, each batch to
    // the kopeck, added up.
    using PriceKey = std::tuple<long long, long long, double>;
    // Builds the expected balances from the batch lines of another report, each with its sum
    // already rounded, so the rounding is done per batch before anything is added up.
    const auto balancesAt = [&](const QDate& date) {
        std::map<PriceKey, StoreAmount> held;
        for (const StoreBalanceLine& b : StoreBalancesAt(w.db(), 0, date))
            held[{b.productId, b.unitId, b.price}] += {b.quantity, b.sum};
        return held;
    };
    // Not const, because the lookups below use operator[], which gives a zero amount for a price
    // that held nothing at that end.
    std::map<PriceKey, StoreAmount> opening = balancesAt(from.addDays(-1)), closing = balancesAt(to);
    for (const StoreTurnoverLine& t : turnover) {
        SCOPED_TRACE(t.product.toStdString() + " " + std::to_string(t.price));
        const PriceKey key{t.productId, t.unitId, t.price};
        EXPECT_NEAR(t.opening.quantity, opening[key].quantity, 1e-9);
        EXPECT_DOUBLE_EQ(t.opening.sum, db::JetValue::roundMoney(opening[key].sum));
        EXPECT_NEAR(t.closing.quantity, closing[key].quantity, 1e-9);
        EXPECT_DOUBLE_EQ(t.closing.sum, db::JetValue::roundMoney(closing[key].sum));
    }
}

// Reads the register both ways: each row against its own document in the database, each column
// against the receipts of the turnover statement.
TEST_F(StoreReportsTest, ReceiptsBySupplierShowEachDocumentAndAddUpToTheTurnoverReceipts)
{
    const QDate from = kStart.addDays(3);
    const QDate to = kStart.addDays(26);
    for (long long store : {0LL, 1LL}) {
        SCOPED_TRACE(store);
        const StoreReceiptRegister reg = StoreReceiptsBySupplier(w.db(), store, from, to);
        ASSERT_FALSE(reg.rows.empty());
        std::set<QString> documents;
        for (const StoreReceiptRow& row : reg.rows) {
            EXPECT_TRUE(documents.insert(row.document).second) << "one row per document";
            // Takes what follows the last space of the row's text as the number of the document,
            // which the queries below look up.
            const QString number = row.document.section(QLatin1Char(' '), -1);
            // The row is the document's approved batches in the store at their prices.
            const QString where = QStringLiteral(" from storage as s, receipt as r where s.id_receipt=r.id and r.status=-1 and s.status=0 "
                                                 "and r.[№docum]='%1'%2")
                                      .arg(number, store > 0 ? QStringLiteral(" and s.IDSS=%1").arg(store) : QString());
            // The query rounds each batch and then adds, as the documents do. Its condition
            // s.status=0 leaves out entered balances, and with a store given, a receipt split
            // between stores counts just the part that went there.
            EXPECT_NEAR(row.sum, w.value(QStringLiteral("select sum(round(s.quantity*s.cost, 2))") + where).toDouble(), 0.011)
                << row.document.toStdString();
            // The batches of one receipt share its supplier, so max merely picks that one value,
            // and nz makes a missing supplier 0.
            EXPECT_EQ(row.supplierId, w.value(QStringLiteral("select nz(max(r.id_supplier), 0)") + where).toLongLong());
            EXPECT_EQ(row.date, w.value(QStringLiteral("select max(r.rdate)") + where).toDate());
            // A cell for each product column, empty ones included, so the column index used below
            // is valid in each row.
            EXPECT_EQ(row.quantities.size(), reg.products.size());
        }
        // tie compares the supplier first and the date only among equal suppliers, so the rows are
        // grouped by supplier and run by date within a group. Equal pairs are allowed. Starting
        // from 1 keeps i - 1 in range.
        for (size_t i = 1; i < reg.rows.size(); ++i)
            EXPECT_LE(std::tie(reg.rows[i - 1].supplier, reg.rows[i - 1].date), std::tie(reg.rows[i].supplier, reg.rows[i].date));
        const std::vector<StoreTurnoverLine> turnover = StoreTurnover(w.db(), store, from, to);
        for (size_t c = 0; c < reg.products.size(); ++c) {
            const StoreReceiptColumn& column = reg.products[c];
            double quantity = 0;
            for (const StoreReceiptRow& row : reg.rows)
                quantity += row.quantities[c];
            EXPECT_NEAR(quantity, column.total.quantity, 1e-6);
            const auto line = std::find_if(turnover.begin(), turnover.end(), [&](const StoreTurnoverLine& l) {
                return l.productId == column.productId && l.unitId == column.unitId;
            });
            // A product with a column was received in the period, so it must have a turnover line;
            // the assertion is fatal because the iterator is read next.
            ASSERT_NE(line, turnover.end());
            EXPECT_NEAR(column.total.quantity, line->receipts.quantity, 1e-6);
            EXPECT_NEAR(column.total.sum, line->receipts.sum, 0.05);
        }
    }
}

// Compares the card's total with the supplier's lines in the turnover of both stores, its receipts
// with a count in the database, and each receipt's sum with its own lines.
TEST_F(StoreReportsTest, SupplierCardListsTheSuppliersReceiptsAsTheServiceCountsThem)
{
    const QDate from = kStart;
    const QDate to = kStart.addDays(20);
    for (long long supplier : suppliers) {
        const StoreSupplierCard card = StoreSupplierCardOf(w.db(), supplier, from, to);
        EXPECT_FALSE(card.name.isEmpty());
        double received = 0;
        for (const StoreTurnoverLine& line : StoreSupplierTurnover(w.db(), 0, from, to))
            if (line.supplierId == supplier)
                received += line.receipts.sum;
        EXPECT_NEAR(card.sum, received, 0.05);
        // The card covers both stores, so the count has no store condition. `between` takes in
        // both end days, as the checks on the receipt dates below do.
        const int approved = w.value(QStringLiteral("select count(*) from receipt where id_supplier=%1 and status=-1 and rdate between %2 and %3")
                                         .arg(supplier)
                                         .arg(StoreDatabase::d(from), StoreDatabase::d(to)))
                                 .toInt();
        EXPECT_EQ(static_cast<int>(card.receipts.size()), approved);
        for (const StoreSupplierCardReceipt& r : card.receipts) {
            double sum = 0;
            for (const StoreSupplierCardLine& line : r.lines) {
                EXPECT_NEAR(line.sum, line.quantity * line.price, 0.005);
                sum += line.sum;
            }
            EXPECT_NEAR(r.sum, sum, 0.005);
            EXPECT_GE(r.date, from);
            EXPECT_LE(r.date, to);
        }
    }
    // An id that does not exist gives a card with an empty name rather than an exception, so a
    // caller can recognise it by the name.
    EXPECT_TRUE(StoreSupplierCardOf(w.db(), 999999, from, to).name.isEmpty());
}

// Follows a count through its life in one database: not yet counted, saved, saved again, a save
// that fails, and a product added by hand. The row numbers expected in INVENT depend on the steps
// before them, so the order matters.
TEST_F(StoreReportsTest, InventoryCountsAreKeptPerStoreAndDayAndAFailedSaveKeepsWhatWasThere)
{
    const QDate date = kStart.addDays(15);
    std::vector<StoreInventoryLine> lines = StoreInventory(w.db(), second, date);
    const std::vector<StoreStockLine> stock = StoreStockStatement(w.db(), second, date);
    // Before anything is counted, the inventory is the stock statement with empty counts, line for
    // line in the same order.
    ASSERT_EQ(lines.size(), stock.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].productId, stock[i].productId);
        EXPECT_EQ(lines[i].unitId, stock[i].unitId);
        EXPECT_DOUBLE_EQ(lines[i].book.quantity, stock[i].quantity);
        EXPECT_DOUBLE_EQ(lines[i].book.sum, stock[i].sum);
        EXPECT_FALSE(lines[i].counted);
    }
    // The lines at 0 and 1 are changed below, so both have to exist.
    ASSERT_GE(lines.size(), 2u);
    EXPECT_FALSE(StoreInventoryCounted(w.db(), second, date));

    // A shortage on the first line, a surplus on the second, the rest not counted.
    lines[0].counted = true;
    lines[0].countedQuantity = lines[0].book.quantity - 1.25;
    lines[1].counted = true;
    lines[1].countedQuantity = lines[1].book.quantity + 0.5;
    SaveStoreInventory(w.db(), second, date, lines);
    SaveStoreInventory(w.db(), 1, date.addDays(1), lines);   // another store and day keep theirs
    // Two counted lines for each of the two saves. The lines not counted are passed to the save
    // too but leave no row.
    EXPECT_EQ(w.value(QStringLiteral("select count(*) from INVENT")).toInt(), 4);
    EXPECT_TRUE(StoreInventoryCounted(w.db(), second, date));
    // The next day was saved for store 1 only. A lookup that went by the date alone would answer
    // true here.
    EXPECT_FALSE(StoreInventoryCounted(w.db(), second, date.addDays(1)));
    const std::vector<StoreInventoryLine> read = StoreInventory(w.db(), second, date);
    ASSERT_EQ(read.size(), lines.size());
    EXPECT_TRUE(read[0].counted);
    EXPECT_NEAR(read[0].countedQuantity, lines[0].countedQuantity, 1e-9);
    EXPECT_NEAR(read[0].difference().quantity, -1.25, 1e-9);
    // The shortage is valued at the average price of the books: with 40 worth 1260.00, a shortage
    // of 1.25 comes to 1.25 * 31.5 = 39.375. The tolerance leaves room for rounding that to the
    // kopeck.
    EXPECT_NEAR(read[0].difference().sum, -1.25 * read[0].book.sum / read[0].book.quantity, 0.006);
    EXPECT_NEAR(read[1].difference().quantity, 0.5, 1e-9);
    for (size_t i = 2; i < read.size(); ++i)
        EXPECT_FALSE(read[i].counted);

    // Saving again replaces the day's counts; a line counted whole has no difference at all.
    lines[1].counted = false;
    lines[0].countedQuantity = lines[0].book.quantity;
    SaveStoreInventory(w.db(), second, date, lines);
    // One row is left of the two: the second line is no longer counted, so saving removed its row
    // rather than just updating the first.
    EXPECT_EQ(w.value(QStringLiteral("select count(*) from INVENT where IDSS=%1").arg(second)).toInt(), 1);
    const StoreAmount none = StoreInventory(w.db(), second, date)[0].difference();
    // Exact zeros: a line whose count equals the books must not show a stray kopeck from dividing
    // the sum and multiplying it back.
    EXPECT_EQ(none.quantity, 0);
    EXPECT_EQ(none.sum, 0);

    // A save that fails half-way leaves the counts as they were.
    std::vector<StoreInventoryLine> broken = lines;
    broken[1].counted = true;
    // The line before this one is valid, so the save meets the value that cannot be stored after a
    // good line, and has to undo the work already done.
    broken[1].countedQuantity = std::nan("");
    EXPECT_ANY_THROW(SaveStoreInventory(w.db(), second, date, broken));
    // One row of the second store and the two of store 1, as before the failed save. The next
    // check makes sure that the second store's row is still the one for the first line.
    EXPECT_EQ(w.value(QStringLiteral("select count(*) from INVENT")).toInt(), 3);
    EXPECT_EQ(w.value(QStringLiteral("select count(*) from INVENT where IDSS=%1 and id_product=%2").arg(second).arg(lines[0].productId)).toInt(), 1);

    // A product counted that the books no longer hold keeps its line, priced at its latest batch.
    const QDate later = kStart.addDays(kDays + 400);
    std::vector<StoreInventoryLine> empty = StoreInventory(w.db(), second, later);
    // Filled with the ids and the count alone. The name and the price checked below must therefore
    // come from reading the inventory back, not from what was saved.
    StoreInventoryLine found;
    found.productId = lines[0].productId;
    found.unitId = lines[0].unitId;
    found.counted = true;
    found.countedQuantity = 2;
    empty.push_back(found);
    SaveStoreInventory(w.db(), second, later, empty);
    for (const StoreInventoryLine& line : StoreInventory(w.db(), second, later))
        if (line.productId == found.productId && line.unitId == found.unitId) {
            EXPECT_EQ(line.product, lines[0].product);
            EXPECT_GT(line.price, 0);
            // Stated against the quantity in the books, so the check holds whatever the books show
            // for the product on that day.
            EXPECT_NEAR(line.difference().quantity, 2 - line.book.quantity, 1e-9);
        }
}

// Each internal transfer note is one approved expense document's share of the store: its lines are what
// the balance service counts as issued by that document from the store's batches, per product, unit and
// price; drafts and other stores' batches never appear. All the notes of a period are the turnover
// statement's expenses.
TEST_F(StoreReportsTest, TransferNotesAreTheServiceExpensesOfEachDocumentFromTheStore)
{
    const QDate from = kStart.addDays(2);
    const QDate to = kStart.addDays(21);
    for (long long store : {1LL, second}) {
        SCOPED_TRACE(store);
        using Key = std::tuple<QDate, QString, long long, long long, double>;   // day, document, product, unit, price
        // The service gives the expected issues for one store, and keying them by day, document,
        // product, unit and price matches the lines of a note one to one.
        MovementScope scope;
        scope.from = from;
        scope.to = to;
        scope.storeId = store;
        std::map<Key, double> issued;
        for (const BatchMovement& m : BatchBalance::movements(w.db(), scope))
            if (m.kind == BatchMovement::Expense)
                issued[{m.date, m.documentNumber, m.productId, unitOf(m.batchId), priceOf(m.batchId)}] += m.quantity;
        const std::vector<StoreTransferNote> notes = StoreTransferNotes(w.db(), store, from, to);
        ASSERT_FALSE(notes.empty());
        std::map<Key, double> printed;
        std::map<std::pair<long long, long long>, StoreAmount> perProduct;
        for (size_t i = 0; i < notes.size(); ++i) {
            const StoreTransferNote& note = notes[i];
            EXPECT_EQ(note.storeId, store);
            if (i > 0)
                EXPECT_LE(notes[i - 1].date, note.date);
            // -1 is the status of an approved document. Document numbers are not repeated in the
            // history, so the number finds the right one.
            EXPECT_EQ(w.value(QStringLiteral("select status from expence_docum where [№docum]='%1'").arg(note.number)).toInt(), -1)
                << "a draft's note " << note.number.toStdString();
            double sum = 0;
            for (const StoreTransferLine& line : note.lines) {
                // emplace reports false if the key is already there, so a note that did not join
                // two batches of the same price into one line fails here.
                EXPECT_TRUE(printed.emplace(Key{note.date, note.number, line.productId, line.unitId, line.price}, line.amount.quantity).second)
                    << "one line per product, unit and price";
                EXPECT_NEAR(line.amount.sum, line.amount.quantity * line.price, 0.005);
                sum += line.amount.sum;
                perProduct[{line.productId, line.unitId}] += line.amount;
            }
            EXPECT_NEAR(note.sum, sum, 0.005);
        }
        // An issue with no printed line is compared with 0, so a document line of quantity 0 may
        // be missing from the note.
        for (const auto& [key, quantity] : issued)
            EXPECT_NEAR(printed.count(key) ? printed.at(key) : 0, quantity, 1e-6) << std::get<1>(key).toStdString();
        // The loop above shows that nothing issued is missing. The equal counts show the opposite,
        // that no line was printed without an issue behind it.
        EXPECT_EQ(printed.size(), static_cast<size_t>(std::count_if(issued.begin(), issued.end(), [](const auto& i) {
                                      return std::abs(i.second) > 1e-9;
                                  })));
        for (const StoreTurnoverLine& t : StoreTurnover(w.db(), store, from, to)) {
            // Adds a zero amount for a product without notes, so a product that had stock but no
            // expenses must show 0 in the turnover.
            const StoreAmount& notesOfProduct = perProduct[{t.productId, t.unitId}];
            EXPECT_NEAR(notesOfProduct.quantity, t.expenses.quantity, 1e-6) << t.product.toStdString();
            EXPECT_NEAR(notesOfProduct.sum, t.expenses.sum, 0.05) << t.product.toStdString();
        }
    }
}

// The cost of a child-day spends what the balance service counts as issued by the store's expenses of
// the period at the batches' prices, each eater type its own lines, the lines without one apart.
TEST_F(StoreReportsTest, ChildDayCostSpendsWhatTheServiceIssuedPerEaterType)
{
    std::vector<long long> types;
    for (const char* name : {"Ясли", "Сад"}) {
        // The one argument fills both places marked %1, so the full and the short name are the
        // same.
        w.exec(QStringLiteral("insert into type_eating (ename, shname, status) values ('%1', '%1', -1)").arg(QString::fromUtf8(name)));
        types.push_back(w.value(QStringLiteral("select max(id) from type_eating")).toLongLong());
    }
    // A third of the lines for each type, a third without one.
    std::vector<long long> lines;
    // The ids are read to the end before any row is changed, so the updates below do not run while
    // the recordset is being read. The order by id makes the split the same on each run.
    for (auto rs = w.db().openRecordset(QStringLiteral("select id from expense order by id"), db::RecordsetType::Snapshot); !rs->eof(); rs->moveNext())
        lines.push_back(rs->value(0).toLongLong());
    for (size_t i = 0; i < lines.size(); ++i)
        w.exec(QStringLiteral("update expense set id_type_eating=%1 where id=%2").arg(i % 3 == 2 ? 0 : types[i % 3]).arg(lines[i]));
    const QDate from = kStart.addDays(3);
    const QDate to = kStart.addDays(19);
    for (long long store : {0LL, second}) {
        SCOPED_TRACE(store);
        MovementScope scope;
        scope.from = from;
        scope.to = to;
        scope.storeId = store;
        // Keyed by eater type, with 0 for lines without one. Each line is rounded before it is
        // added, because rounding the total of a type could differ by some kopecks.
        std::map<long long, double> spent;
        for (const BatchMovement& m : BatchBalance::movements(w.db(), scope))
            if (m.kind == BatchMovement::Expense)
                spent[w.value(QStringLiteral("select id_type_eating from expense where id=%1").arg(m.lineId)).toLongLong()] +=
                    db::JetValue::roundMoney(m.quantity * priceOf(m.batchId));   // each line to the kopeck
        const ChildDayCostTable table = ChildDayCostOf(w.db(), store, from, to);
        double total = 0;
        for (const ChildDayCostLine& line : table.lines) {
            EXPECT_NEAR(line.spent, spent[line.eaterTypeId], 1e-6) << line.eaterType.toStdString();
            total += spent[line.eaterTypeId];
        }
        // The two types and the lines without one, also when a single store is asked for.
        ASSERT_EQ(table.lines.size(), 3u);
        EXPECT_NEAR(table.total.spent, total, 0.02);
        double turnover = 0;
        for (const StoreTurnoverLine& t : StoreTurnover(w.db(), store, from, to))
            turnover += t.expenses.sum;
        // A wider tolerance than above, since this compares two reports that group and round the
        // same issues in different ways.
        EXPECT_NEAR(table.total.spent, turnover, 0.1);
    }
}

// One store, one day, the same products: the closing balance of the turnover statement, the
// stock-balance statement, the balances at the date, the book of material values, the movement journal
// and the store-balances list all show what the balance service holds, product by product and unit by
// unit (the list shows quantities only).
TEST_F(StoreReportsTest, EveryReportClosesOnTheBalancesListAndTheService)
{
    using Key = std::pair<long long, long long>;   // product, unit
    using Figures = std::map<Key, StoreAmount>;
    const long long milk = w.value(QStringLiteral("select id from products where pname='Молоко'")).toLongLong();
    const long long eggs = w.value(QStringLiteral("select id from products where pname='Яйцо'")).toLongLong();
    // Leaves out the flour on purpose: the sources that accept a list of products are given this
    // one, and the results of the others are cut down to it by `only`.
    const QList<long long> chosen = {milk, eggs};
    // 20 January, before the first movement, so the reports over a period open on nothing and
    // their closing has to come from the whole history.
    const QDate from = kStart.addDays(-40);
    // Brings the sources to one form: it keeps the chosen products and drops keys with neither
    // quantity nor sum, as some sources list used-up goods and others do not.
    const auto only = [&](Figures all) {
        Figures kept;
        for (const auto& [key, amount] : all)
            if (chosen.contains(key.first) && (amount.quantity != 0 || amount.sum != 0))
                kept[key] = amount;
        return kept;
    };
    // One report reduced to its closing figures by product and unit. withSums is false where a
    // source has no sums and puts 0 in their place.
    struct Source {
        const char* name;
        bool withSums;
        std::function<Figures(long long store, const QDate& date)> closing;
    };
    // The lambdas capture the locals of this test by reference, so the list must not outlive the
    // test body. The service has to stay first, because the comparison below takes sources.front()
    // as the expected figures.
    const std::vector<Source> sources = {
        {"balance service", true,
         [&](long long store, const QDate& date) {
             BalanceScope scope;
             scope.date = date;
             scope.productIds = chosen;
             Figures f;
             // The service's sums are not rounded, while the reports may round theirs for each
             // batch, which is one reason for the tolerance on sums.
             for (const BatchStock& s : BatchBalance::compute(w.db(), scope))
                 if (s.storeId == store)
                     f[{s.productId, unitOf(s.batchId)}] += StoreAmount{s.remainder(), s.remainder() * priceOf(s.batchId)};
             return only(f);
         }},
        {"turnover statement", true,
         [&](long long store, const QDate& date) {
             Figures f;
             for (const StoreTurnoverLine& l : StoreTurnover(w.db(), store, from, date))
                 f[{l.productId, l.unitId}] += l.closing;
             return only(f);
         }},
        {"stock-balance statement", true,
         [&](long long store, const QDate& date) {
             Figures f;
             for (const StoreStockLine& l : StoreStockStatement(w.db(), store, date))
                 f[{l.productId, l.unitId}] += StoreAmount{l.quantity, l.sum};
             return only(f);
         }},
        {"balances at a date", true,
         [&](long long store, const QDate& date) {
             Figures f;
             for (const StoreBalanceLine& l : StoreBalancesAt(w.db(), store, date, chosen))
                 f[{l.productId, l.unitId}] += StoreAmount{l.quantity, l.sum};
             return only(f);
         }},
        {"book of material values", true,
         [&](long long store, const QDate& date) {
             Figures f;
             // Adds up the pages at different prices, since the comparison is by product and unit
             // only.
             for (const StoreProductJournal& page : StoreMaterialBook(w.db(), store, from, date))
                 f[{page.productId, page.unitId}] += page.closing;
             return only(f);
         }},
        {"movement journal", true,
         [&](long long store, const QDate& date) {
             Figures f;
             for (const StoreProductJournal& j : StoreMovementJournal(w.db(), store, chosen, from, date))
                 f[{j.productId, j.unitId}] += j.closing;
             return only(f);
         }},
        {"store-balances list", false,
         [&](long long store, const QDate& date) {
             const ListCodeSetup setup = ListColumnSetup(KindStoreBalances, {});
             const ColumnSet& columns = setup.master;
             const auto column = [&](const char* field) {
                 // Starts at index 1, so the column at 0 cannot be found by name. The field is
                 // compared as it is written in the setup, with its prefix if it has one, and -1
                 // means there is no such column.
                 for (size_t k = 1; k < columns.size(); ++k)
                     if (columns[k].field == QLatin1String(field))
                         return static_cast<int>(k);
                 return -1;
             };
             Figures f;
             // The list gives text, not numbers, in the Russian format: "12,5" has to be read as
             // 12.5. A text that cannot be read gives 0 and shows as a difference from the
             // service.
             for (const ListRow& row : StoreBalanceRows(columns, store, date).rows)
                 f[{row.text(column("id_product")).toLongLong(), row.text(column("s.id_ed_izmer")).toLongLong()}] +=
                     StoreAmount{QLocale(QLocale::Russian).toDouble(row.text(column("ost"))), 0};
             return only(f);
         }},
        // The documents counted again without the service: each counted batch's quantity less its
        // approved expense and write-off lines up to the date.
        {"documents", false,
         [&](long long store, const QDate& date) {
             // Jet reads a date literal as month, day, year whatever the regional settings, so 10
             // March 2026 has to be written as #03/10/2026#.
             const QString d = date.toString(QStringLiteral("#MM/dd/yyyy#"));
             Figures f;
             // The two inner queries add up the approved expense and write-off lines of each batch
             // up to the date. A batch without lines gets null from the left join, and
             // iif(x.r>0,x.r,0) makes it 0, as subtracting null would make the whole remainder
             // null. An entered balance counts by its own status and date, or by 1 January 1990 if
             // it has none; other batches go by their receipt.
             auto rs = w.db().openRecordset(
                 QStringLiteral("select s.id_product, s.id_ed_izmer, s.quantity-iif(x.r>0,x.r,0)-iif(y.q>0,y.q,0) as ost from "
                                "((storage as s left join receipt as r on r.id=s.id_receipt) left join (select l.id_storage, "
                                "sum(l.quantity) as r from expense as l inner join expence_docum as h on h.id=l.id_expence_docum "
                                "where h.status=-1 and h.ddate<=%1 group by l.id_storage) as x on x.id_storage=s.id) left join "
                                "(select l.id_storage, sum(l.quantity) as q from spisanie_point as l inner join spisanie as h on "
                                "h.id=l.id_spisanie where h.status=-1 and h.wdate<=%1 group by l.id_storage) as y on "
                                "y.id_storage=s.id where s.IDSS=%2 and iif(s.status=-1,s.status,r.status)=-1 and "
                                "iif(s.status=-1,iif(not s.rddate is null,s.rddate,#01/01/1990#),r.rdate)<=%1")
                     .arg(d)
                     .arg(store),
                 db::RecordsetType::Snapshot);
             for (; !rs->eof(); rs->moveNext())
                 f[{rs->value(0).toLongLong(), rs->value(1).toLongLong()}] += StoreAmount{rs->value(2).toDouble(), 0};
             // The quantities are entered in thousandths, so rounding to three decimals removes
             // the noise of adding and subtracting. A used-up product then becomes exactly 0, and
             // `only` drops it.
             for (auto& [key, amount] : f)
                 amount.quantity = std::round(amount.quantity * 1000) / 1000;
             return only(f);
         }},
    };
    for (long long store : {1LL, second})
        for (const QDate& date : {kStart.addDays(9), kStart.addDays(kDays)}) {
            SCOPED_TRACE(QStringLiteral("store %1 at %2").arg(store).arg(date.toString(Qt::ISODate)).toStdString());
            const Figures service = sources.front().closing(store, date);
            // If the service held nothing, the other sources could agree with it by being empty.
            ASSERT_FALSE(service.empty());
            for (const Source& source : sources) {
                SCOPED_TRACE(source.name);
                const Figures figures = source.closing(store, date);
                // The keys of both sides together, so a product that only one of them shows is
                // compared with zero and not skipped.
                std::set<Key> keys;
                for (const Figures* f : {&service, &figures})
                    for (const auto& [key, amount] : *f)
                        keys.insert(key);
                for (const Key& key : keys) {
                    const StoreAmount expected = service.count(key) ? service.at(key) : StoreAmount{};
                    const StoreAmount shown = figures.count(key) ? figures.at(key) : StoreAmount{};
                    EXPECT_NEAR(shown.quantity, expected.quantity, 1e-6) << "product " << key.first << " unit " << key.second;
                    if (source.withSums)
                        EXPECT_NEAR(shown.sum, expected.sum, 0.05) << "product " << key.first << " unit " << key.second;
                }
            }
        }
}

}  // namespace
