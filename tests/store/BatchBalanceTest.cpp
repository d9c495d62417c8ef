#include "StoreDatabase.h"

#include "platform/db/Database.h"
#include "logic/stock/BatchBalance.h"
#include "logic/stock/DocumentTotal.h"
#include "logic/stock/KeptRemainders.h"

#include "data/common/AppState.h"
#include "platform/core/LongWork.h"
#include "platform/core/StopPoint.h"

#include <QFile>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>
#include <atomic>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <fcntl.h>
#include <sys/stat.h>
#include <ctime>

namespace {

const QDate kDay(2026, 3, 10);

BalanceScope scopeAt(const QDate& date)
{
    BalanceScope scope;
    scope.date = date;
    return scope;
}

class BatchBalanceTest : public ::testing::Test {
protected:
    StoreDatabase w;
    long long milk = w.product(QStringLiteral("Молоко"));

    double remainder(long long batchId, BalanceScope scope = {})
    {
        if (!scope.date.isValid())
            scope.date = kDay;
        const std::optional<BatchStock> stock = BatchBalance::ofBatch(w.db(), batchId, scope);
        return stock ? stock->remainder() : -999;
    }

    // Every batch's remainder as a fresh count of the whole file gives it.
    std::map<long long, double> countedRemainders()
    {
        BalanceScope all;
        all.date = QDate(2100, 1, 1);
        all.issuesOfAnyDate = true;
        std::map<long long, double> figures;
        for (const BatchStock& stock : BatchBalance::compute(w.db(), all))
            figures[stock.batchId] = stock.remainder();
        return figures;
    }
};

TEST_F(BatchBalanceTest, BatchCountsWhenReceivedByTheDay)
{
    struct Case {
        const char* name;
        bool directBalance;
        bool approved;
        QDate date;          // receipt date or delivery date
        long long store;
        bool counted;
    };
    const long long otherStore = w.store(QStringLiteral("Второй склад"));
    const Case cases[] = {
        {"approved receipt before the day", false, true, kDay.addDays(-1), 1, true},
        {"approved receipt on the day", false, true, kDay, 1, true},
        {"approved receipt after the day", false, true, kDay.addDays(1), 1, false},
        {"draft receipt", false, false, kDay.addDays(-1), 1, false},
        {"balance without a delivery date", true, true, QDate(), 1, true},
        {"balance delivered after the day", true, true, kDay.addDays(2), 1, false},
        {"approved receipt in a second store", false, true, kDay, otherStore, true},
        {"approved receipt in a store that is gone", false, true, kDay, 999, false},
    };
    for (const Case& c : cases) {
        long long batchId = 0;
        if (c.directBalance) {
            batchId = w.balanceBatch(milk, 5, 80, kDay.addDays(30), c.date, c.store);
        } else {
            const long long r = w.receipt(QStringLiteral("1"), c.date, c.approved);
            batchId = w.batch(r, milk, 5, 80, kDay.addDays(30), c.store);
        }
        EXPECT_EQ(BatchBalance::ofBatch(w.db(), batchId, scopeAt(kDay)).has_value(), c.counted) << c.name;
    }
}

TEST_F(BatchBalanceTest, ApprovedIssuesReduceTheRemainderToTheThousandth)
{
    const long long r = w.receipt(QStringLiteral("1"), kDay.addDays(-5), true);
    const long long b = w.batch(r, milk, 10, 80, kDay.addDays(30));
    const long long e1 = w.expenseDocument(QStringLiteral("1"), kDay.addDays(-1), true);
    w.expenseLine(e1, b, 2.1235);
    const long long draft = w.expenseDocument(QStringLiteral("2"), kDay, false);
    const long long draftLine = w.expenseLine(draft, b, 4);
    const long long later = w.expenseDocument(QStringLiteral("3"), kDay.addDays(3), true);
    w.expenseLine(later, b, 1);
    const long long s1 = w.writeOff(QStringLiteral("1"), kDay, true);
    const long long woLine = w.writeOffLine(s1, b, 0.5);

    EXPECT_DOUBLE_EQ(remainder(b), 7.376);            // 10 - 2.1235 - 0.5, halves to even
    BalanceScope anyDate;
    anyDate.issuesOfAnyDate = true;
    EXPECT_DOUBLE_EQ(remainder(b, anyDate), 6.376);
    BalanceScope withDraft;
    withDraft.documentKind = 22;
    withDraft.documentId = draft;
    EXPECT_DOUBLE_EQ(remainder(b, withDraft), 3.376);
    BalanceScope withDraftLessLine = withDraft;
    withDraftLessLine.leftOutLineKind = 22;
    withDraftLessLine.leftOutLineId = draftLine;
    EXPECT_DOUBLE_EQ(remainder(b, withDraftLessLine), 7.376);
    BalanceScope lessWriteOff;
    lessWriteOff.leftOutLineKind = 25;
    lessWriteOff.leftOutLineId = woLine;
    EXPECT_DOUBLE_EQ(remainder(b, lessWriteOff), 7.876);
    // A day before the write-off and the first expense counts neither.
    EXPECT_DOUBLE_EQ(remainder(b, scopeAt(kDay.addDays(-2))), 10);
}

TEST_F(BatchBalanceTest, ApprovalShortagesNameProductBatchRemainderAndQuantity)
{
    const long long r = w.receipt(QStringLiteral("П-7"), kDay.addDays(-5), true);
    const long long enough = w.batch(r, milk, 10, 80, kDay.addDays(30));
    const long long scarce = w.batch(r, milk, 3, 85, kDay.addDays(30));
    const long long draftReceipt = w.receipt(QStringLiteral("П-8"), kDay.addDays(-5), false);
    const long long notReceived = w.batch(draftReceipt, milk, 3, 85, kDay.addDays(30));
    const long long earlier = w.expenseDocument(QStringLiteral("1"), kDay.addDays(-2), true);
    w.expenseLine(earlier, scarce, 2);
    // An approved expense dated later does not count: it is issued anew after this one.
    const long long later = w.expenseDocument(QStringLiteral("3"), kDay.addDays(2), true);
    w.expenseLine(later, enough, 5);

    const long long doc = w.expenseDocument(QStringLiteral("2"), kDay, false);
    w.expenseLine(doc, enough, 6);
    w.expenseLine(doc, enough, 4);        // a second eater type on the same batch: 10 in all
    w.expenseLine(doc, scarce, 1.5);
    w.expenseLine(doc, notReceived, 1);

    const std::vector<BatchShortage> s = BatchBalance::shortagesOnApproval(w.db(), 22, doc, kDay);
    ASSERT_EQ(s.size(), 2u);
    EXPECT_EQ(s[0].batchId, scarce);
    EXPECT_TRUE(s[0].received);
    EXPECT_DOUBLE_EQ(s[0].available, 1);      // the earlier approved expense counts
    EXPECT_DOUBLE_EQ(s[0].quantity, 1.5);
    EXPECT_EQ(s[1].batchId, notReceived);
    EXPECT_FALSE(s[1].received);
    const QString q = BatchBalance::shortageQuestion(s[0]);
    EXPECT_TRUE(q.contains(QStringLiteral("Молоко"))) << q.toStdString();
    EXPECT_TRUE(q.contains(QStringLiteral("приход № П-7"))) << q.toStdString();
    EXPECT_TRUE(q.contains(QStringLiteral("1,000"))) << q.toStdString();
    EXPECT_TRUE(q.contains(QStringLiteral("1,500"))) << q.toStdString();

    // Once approved, the document is not counted twice.
    w.exec(QStringLiteral("update expence_docum set status=-1 where id=%1").arg(doc));
    EXPECT_EQ(BatchBalance::shortagesOnApproval(w.db(), 22, doc, kDay).size(), 2u);
}

TEST_F(BatchBalanceTest, ApprovalShortagesCountTheDocumentsDayWhateverTheIssuesOfOtherDays)
{
    // One batch per case: an approved expense the day before, an approved line two days after (a
    // negative one corrects what was issued), and the document dated the day taking from it.
    struct Case {
        const char* name;
        int kind;             // the document: 22 expense, 25 write-off
        bool approved;        // the document already approved
        double received, earlier, later, taken;
        int receivedDay, useByDay;   // days from the document's
        bool shortage;
        bool receivedByDay;   // the batch counted as received by the day
        double available;
        bool expired;
    };
    const Case cases[] = {
        {"holds with every issue counted", 22, false, 10, 3, 2, 4, -5, 30, false, false, 0, false},
        {"a later issue takes the rest: it is issued anew after", 22, false, 10, 3, 5, 4, -5, 30, false, false, 0, false},
        {"a later correcting line does not make up the day's lack", 22, false, 10, 8, -5, 4, -5, 30, true, true, 2, false},
        {"the document approved counts once", 22, true, 10, 3, 0, 6, -5, 30, false, false, 0, false},
        {"the document approved and short", 22, true, 10, 5, 0, 6, -5, 30, true, true, 5, false},
        {"to the last thousandth", 22, false, 10, 3.3335, 1, 6.6665, -5, 30, false, false, 0, false},
        {"received the day after", 22, false, 10, 0, 0, 1, 1, 30, true, false, 0, false},
        {"an expense past the use-by date", 22, false, 10, 3, 0, 1, -5, -1, true, true, 7, true},
        {"a write-off of an expired batch", 25, false, 10, 3, 0, 1, -5, -1, false, false, 0, false},
        {"a write-off short by the expense before it", 25, false, 10, 9.5, 0, 1, -5, 30, true, true, 0.5, false},
    };
    const auto counted = [&] { return countedRemainders(); };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const long long r = w.receipt(QStringLiteral("П"), kDay.addDays(c.receivedDay), true);
        const long long b = w.batch(r, milk, c.received, 80, kDay.addDays(c.useByDay));
        for (const auto& [day, quantity] : {std::pair{-1, c.earlier}, std::pair{2, c.later}})
            if (quantity != 0)
                w.expenseLine(w.expenseDocument(QStringLiteral("Р"), kDay.addDays(day), true), b, quantity);
        const long long doc = c.kind == 22 ? w.expenseDocument(QStringLiteral("Д"), kDay, c.approved)
                                           : w.writeOff(QStringLiteral("Д"), kDay, c.approved);
        if (c.kind == 22)
            w.expenseLine(doc, b, c.taken);
        else
            w.writeOffLine(doc, b, c.taken);
        const std::vector<BatchShortage> s = BatchBalance::shortagesOnApproval(w.db(), c.kind, doc, kDay);
        ASSERT_EQ(s.size(), c.shortage ? 1u : 0u);
        if (!c.shortage)
            continue;
        EXPECT_EQ(s[0].batchId, b);
        EXPECT_EQ(s[0].received, c.receivedByDay);
        EXPECT_DOUBLE_EQ(s[0].available, c.available);
        EXPECT_DOUBLE_EQ(s[0].quantity, c.taken);
        EXPECT_EQ(s[0].expiredOn.isValid(), c.expired);
    }
}

TEST_F(BatchBalanceTest, DocumentTotalsPerKind)
{
    const long long r = w.receipt(QStringLiteral("1"), kDay, true);
    const long long b1 = w.batch(r, milk, 2.5, 80.4);
    const long long b2 = w.batch(r, milk, 1, 19.95);
    const long long e = w.expenseDocument(QStringLiteral("1"), kDay, false);
    w.expenseLine(e, b1, 1.5);
    w.expenseLine(e, b2, 0.333);
    const long long s = w.writeOff(QStringLiteral("1"), kDay, false);
    w.writeOffLine(s, b2, 0.5);
    const long long o = w.order(QStringLiteral("1"), kDay);
    w.orderLine(o, milk, 3, 10.1);

    struct Case {
        int code;
        long long id;
        const char* header;
        double total;
    };
    const Case cases[] = {
        {24, r, "receipt", 220.95},
        {22, e, "expence_docum", 127.24},      // each line to the kopeck: 120,60 + 6,64 (6,64335)
        {25, s, "spisanie", 9.98},             // 9,975: half a kopeck away from zero
        {28, o, "orders", 30.3},
    };
    for (const Case& c : cases) {
        UpdateDocumentTotal(c.code, c.id);
        w.reopen();
        EXPECT_NEAR(w.value(QStringLiteral("select [sum] from %1 where id=%2").arg(QLatin1String(c.header)).arg(c.id))
                        .toDouble(),
                    c.total, 1e-9)
            << c.header;
    }
    EXPECT_FALSE(WriteDocumentTotal(w.db(), 11, 1).has_value());
}

// The first question asked inside a transaction counts what the transaction wrote before it; a rollback
// then leaves none of it kept, whether the rows were written before or after that question.
TEST_F(BatchBalanceTest, KeptRemaindersFirstCountedInsideATransactionForgetWhatItsRollbackUndid)
{
    const long long kept = w.batch(w.receipt(QStringLiteral("1"), kDay.addDays(-3), true), milk, 4, 80);
    w.db().beginTrans();
    const long long before = w.batch(w.receipt(QStringLiteral("2"), kDay.addDays(-2), true), milk, 1.5, 80);
    w.expenseLine(w.expenseDocument(QStringLiteral("1"), kDay.addDays(-1), true), kept, 1);
    EXPECT_EQ(BatchBalance::keptRemainders(w.db()), (std::map<long long, double>{{kept, 3}, {before, 1.5}}));
    w.batch(w.receipt(QStringLiteral("3"), kDay, true), milk, 2, 80);
    w.db().rollback();
    EXPECT_EQ(BatchBalance::keptRemainders(w.db()), (std::map<long long, double>{{kept, 4}}));
}

// In a run of issues the kept figures of the batches whose lines changed are counted anew later; a
// write-off checked on approval in the middle of the run sees its own batch as the run left it, and the
// batches it does not take from are still counted right when next asked.
TEST_F(BatchBalanceTest, AnApprovalCheckInARunCountsItsOwnBatchesAsTheRunLeftThem)
{
    const long long bread = w.product(QStringLiteral("Хлеб"));
    const long long r = w.receipt(QStringLiteral("1"), kDay.addDays(-5), true);
    const long long b1 = w.batch(r, milk, 10, 80, kDay.addDays(30));
    const long long b2 = w.batch(r, bread, 4, 30, kDay.addDays(30));
    BatchBalance::keepRemainders(w.db());
    w.db().beginTrans();
    {
        const BalancePass pass(w.db(), {}, kDay.addDays(-3));
        IssueScope scope;
        scope.date = kDay;
        const auto issuable = [&] {
            std::map<long long, double> available;
            for (const IssuableBatch& b : BatchBalance::issuable(w.db(), scope))
                available[b.stock.batchId] = b.available;
            return available;
        };
        EXPECT_EQ(issuable(), (std::map<long long, double>{{b1, 10}, {b2, 4}}));
        const long long e = w.expenseDocument(QStringLiteral("1"), kDay.addDays(-1), true);
        w.expenseLine(e, b1, 9);
        w.expenseLine(e, b2, 1);
        // The next question of the run takes the lines written since.
        EXPECT_EQ(issuable(), (std::map<long long, double>{{b1, 1}, {b2, 3}}));
        const long long writeOff = w.writeOff(QStringLiteral("1"), kDay, false);
        w.writeOffLine(writeOff, b1, 2);
        const std::vector<BatchShortage> s = BatchBalance::shortagesOnApproval(w.db(), 25, writeOff, kDay);
        ASSERT_EQ(s.size(), 1u);
        EXPECT_EQ(s[0].batchId, b1);
        EXPECT_DOUBLE_EQ(s[0].available, 1);
    }
    EXPECT_EQ(BatchBalance::keptRemainders(w.db()), (std::map<long long, double>{{b1, 1}, {b2, 3}}));
    w.db().commitTrans();
    EXPECT_EQ(BatchBalance::keptRemainders(w.db()), (std::map<long long, double>{{b1, 1}, {b2, 3}}));
}

// The remainders had aside, on a connection of their own before the file is opened for work, are taken
// over by the connection that opens it next only while nothing has written what they are counted from
// since; taken over, they are what that connection counts itself and follow its writes.
TEST_F(BatchBalanceTest, RemaindersCountedAsideAreTakenOverOnlyByAnUnchangedFile)
{
    const long long bread = w.product(QStringLiteral("Хлеб"));
    const long long r = w.receipt(QStringLiteral("1"), kDay.addDays(-5), true);
    const long long b1 = w.batch(r, milk, 10, 80, kDay.addDays(30));
    const long long b2 = w.batch(r, bread, 4, 30, kDay.addDays(30));
    w.expenseLine(w.expenseDocument(QStringLiteral("1"), kDay.addDays(-2), true), b1, 2.5);
    w.writeOffLine(w.writeOff(QStringLiteral("1"), kDay.addDays(-1), true), b2, 1);
    const std::map<long long, double> expected{{b1, 7.5}, {b2, 3}};
    const QString path = w.path();
    const auto counted = [&] { return countedRemainders(); };
    // A file no end of the program has kept anything in yet: taken over while its opening wrote nothing.
    for (const bool openingWrote : {false, true}) {
        SCOPED_TRACE(openingWrote ? "the opening wrote" : "nothing written");
        appState().currentDatabase.reset();
        EXPECT_FALSE(BatchBalance::countRemaindersAside(path));
        w.reopen();
        if (openingWrote)
            w.exec(QStringLiteral("UPDATE products SET pname = 'Хлеб ржаной' WHERE id = %1").arg(bread));
        EXPECT_EQ(BatchBalance::takeRemaindersCountedAside(w.db()), !openingWrote);
        EXPECT_EQ(BatchBalance::keptRemainders(w.db()), counted());
    }
    // A file whose end kept the remainders in it: the stamp of what they are counted from tells.
    w.exec(QStringLiteral("UPDATE expense SET quantity = 2.5 WHERE id_storage = %1").arg(b1));
    BatchBalance::keptRemainders(w.db());
    BatchBalance::closeKeepingRemainders(w.db());
    struct Case {
        const char* name;
        std::function<void()> between;   // what happens to the file between the count and the opening
        bool takenOver;
    };
    const Case cases[] = {
        {"nothing", [] {}, true},
        {"an issue written by another connection",
         [&] {
             auto other = db::Database::open(path, true);
             other->execute(QStringLiteral("UPDATE expense SET quantity = 3 WHERE id_storage = %1").arg(b1));
             other->close();
         },
         false},
        {"a change of nothing counted", [&] {
             auto other = db::Database::open(path, true);
             other->execute(QStringLiteral("UPDATE products SET pname = 'Молоко 3,2%' WHERE id = %1").arg(milk));
             other->close();
         },
         true},
        {"a copy of the file put in its place", [&] {
             ASSERT_TRUE(QFile::copy(path, path + QStringLiteral(".other")));
             ASSERT_TRUE(QFile::remove(path));
             ASSERT_TRUE(QFile::rename(path + QStringLiteral(".other"), path));
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        appState().currentDatabase.reset();
        BatchBalance::countRemaindersAside(path);
        c.between();
        w.reopen();
        EXPECT_EQ(BatchBalance::takeRemaindersCountedAside(w.db()), c.takenOver);
        // (once only)
        EXPECT_FALSE(BatchBalance::takeRemaindersCountedAside(w.db()));
        if (c.takenOver)
            EXPECT_EQ(BatchBalance::keptRemainders(w.db()), expected);
        EXPECT_EQ(BatchBalance::keptRemainders(w.db()), counted());
        // The figures taken over follow the connection's own writes.
        w.expenseLine(w.expenseDocument(QStringLiteral("2"), kDay, true), b2, 0.5);
        EXPECT_EQ(BatchBalance::keptRemainders(w.db()), counted());
        w.exec(QStringLiteral("DELETE FROM expense WHERE id_storage = %1 AND quantity = 0.5").arg(b2));
        w.exec(QStringLiteral("UPDATE expense SET quantity = 2.5 WHERE id_storage = %1").arg(b1));
        BatchBalance::keptRemainders(w.db());
        BatchBalance::closeKeepingRemainders(w.db());
    }
    // A file other than the one counted is given nothing.
    appState().currentDatabase.reset();
    BatchBalance::countRemaindersAside(path);
    StoreDatabase another;
    EXPECT_FALSE(BatchBalance::takeRemaindersCountedAside(another.db()));
}

// The remainders of a file too large for the start are counted beside the work, on a thread of their
// own while the working connection holds the file, and taken over only when the program wrote nothing
// since its log went into the file.
TEST_F(BatchBalanceTest, RemaindersCountedBesideTheWorkAreTakenOverOnlyWhenNothingWasWrittenSince)
{
    const long long r = w.receipt(QStringLiteral("1"), kDay.addDays(-5), true);
    const long long b1 = w.batch(r, milk, 10, 80, kDay.addDays(30));
    w.expenseLine(w.expenseDocument(QStringLiteral("1"), kDay.addDays(-2), true), b1, 2.5);
    const QString path = w.path();
    const auto counted = [&] { return countedRemainders(); };
    const auto countBeside = [&](unsigned writes) {
        bool done = false;
        std::unique_ptr<QThread> thread(QThread::create([&] { done = BatchBalance::countRemaindersBeside(path, writes); }));
        thread->start();
        thread->wait();
        return done;
    };
    struct Case {
        const char* name;
        std::function<void()> beforeCount, afterCount;
        bool counted, takenOver;
    };
    const Case cases[] = {
        {"nothing written", [] {}, [] {}, true, true},
        {"written after the count", [] {}, [&] { w.exec(QStringLiteral("UPDATE expense SET quantity = 3 WHERE id_storage = %1").arg(b1)); },
         true, false},
        {"written before the count, its log not folded",
         [&] { w.exec(QStringLiteral("UPDATE expense SET quantity = 2 WHERE id_storage = %1").arg(b1)); }, [] {}, false, false},
        {"stopped", [] { BatchBalance::stopCountingBeside(true); }, [] {}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        w.reopen();
        ASSERT_TRUE(w.db().foldLogIntoFile());
        const unsigned writes = db::Database::fileWritesSoFar();
        c.beforeCount();
        EXPECT_EQ(countBeside(writes), c.counted);
        BatchBalance::stopCountingBeside(false);
        c.afterCount();
        EXPECT_EQ(BatchBalance::takeRemaindersCountedAside(w.db()), c.takenOver);
        EXPECT_EQ(BatchBalance::keptRemainders(w.db()), counted());
    }
}

namespace {

// The count beside the work held under way until the test lets it go.
std::atomic<bool> g_countHeld{false}, g_countReleased{false};
void holdCountBeside(const char* step)
{
    if (std::strcmp(step, "remainders-count-beside") != 0)
        return;
    g_countHeld = true;
    while (!g_countReleased)
        QThread::msleep(2);
}

}  // namespace

// A question asked on the window's thread while the remainders are counted beside the work waits for
// that count with a busy bar the user sees (and takes its figures) rather than count the whole history
// again itself; once the program has written since the count began, it counts them itself at once.
TEST_F(BatchBalanceTest, AQuestionAskedWhileTheRemaindersAreCountedBesideWaitsForThatCountWithABusyBar)
{
    const long long r = w.receipt(QStringLiteral("1"), kDay.addDays(-5), true);
    const long long b1 = w.batch(r, milk, 10, 80, kDay.addDays(30));
    w.expenseLine(w.expenseDocument(QStringLiteral("1"), kDay.addDays(-2), true), b1, 2.5);
    struct Busy : LongWork::Window {
        bool* indefinite;
        explicit Busy(bool* i) : indefinite(i) {}
        void progress(int, int steps) override
        {
            *indefinite = steps == 0;
            g_countReleased = true;
        }
        bool stopRequested() override { return false; }
    };
    struct Case {
        const char* name;
        bool writtenMeanwhile;
    };
    for (const Case c : {Case{"nothing written since", false}, Case{"written since the count began", true}}) {
        SCOPED_TRACE(c.name);
        w.reopen();
        ASSERT_TRUE(w.db().foldLogIntoFile());
        const unsigned writes = db::Database::fileWritesSoFar();
        int shown = 0;
        bool indefinite = false;
        QString said;
        LongWork::installWindow([&](const QString& text) {
            ++shown;
            said = text;
            return std::make_unique<Busy>(&indefinite);
        });
        LongWork::setDelay(0);
        g_countHeld = false;
        g_countReleased = false;
        SetStopPointHook(&holdCountBeside);
        bool counted = false;
        std::unique_ptr<QThread> thread(QThread::create([&] { counted = BatchBalance::countRemaindersBeside(w.path(), writes); }));
        thread->start();
        while (!g_countHeld)
            QThread::msleep(2);
        if (c.writtenMeanwhile)
            w.exec(QStringLiteral("UPDATE expense SET quantity = 2 WHERE id_storage = %1").arg(b1));
        const std::map<long long, double> asked = BatchBalance::keptRemainders(w.db());
        g_countReleased = true;
        thread->wait();
        SetStopPointHook(nullptr);
        LongWork::installWindow(nullptr);
        LongWork::setDelay(1000);
        EXPECT_EQ(shown, c.writtenMeanwhile ? 0 : 1);
        if (!c.writtenMeanwhile) {
            EXPECT_TRUE(indefinite);
            EXPECT_EQ(said, QStringLiteral("Подсчитываются остатки на складе..."));
        }
        EXPECT_EQ(counted, !c.writtenMeanwhile);
        EXPECT_EQ(asked, countedRemainders());
        // (the figures counted beside were taken, or let go: nothing is left aside)
        EXPECT_FALSE(BatchBalance::takeRemaindersCountedAside(w.db()));
    }
}

namespace {

// Another program writing the file through the engine: the sqlite3 shell.
void writeAsAnotherProgram(const QString& path, const QString& sql)
{
    QProcess sqlite;
    sqlite.start(QStringLiteral("sqlite3"), {path, sql});
    ASSERT_TRUE(sqlite.waitForFinished(20000));
    ASSERT_EQ(sqlite.exitCode(), 0) << sqlite.readAllStandardError().toStdString();
}

QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

// The remainders the end keeps in the file serve a next start in place of a count only while they are
// those of the file as it stands: whatever happens to the file in between (another program's write in
// the same second as the end, an older copy put back with its times, a copy taken to another place),
// each start's figures are just what a count of the file as it stands gives.
TEST_F(BatchBalanceTest, RemaindersKeptInTheFileAreAlwaysThoseOfTheFileAsItStands)
{
    const long long bread = w.product(QStringLiteral("Хлеб"));
    const long long r = w.receipt(QStringLiteral("1"), kDay.addDays(-5), true);
    const long long b1 = w.batch(r, milk, 10, 80, kDay.addDays(30));
    const long long b2 = w.batch(r, bread, 4, 30, kDay.addDays(30));
    w.writeOffLine(w.writeOff(QStringLiteral("1"), kDay.addDays(-1), true), b2, 1);
    const QString path = w.path();
    const auto counted = [&] { return countedRemainders(); };
    // A session as the program runs one: the start (its figures taken from the file or counted aside),
    // the connection's own writes, and the end. Gives whether the start took the kept ones.
    int session = 0;
    const auto runSession = [&](bool ended) {
        appState().currentDatabase.reset();
        const bool fromFile = BatchBalance::countRemaindersAside(path);
        w.reopen();
        EXPECT_TRUE(BatchBalance::takeRemaindersCountedAside(w.db()));
        // What the start took is what a count of the file as it stands gives, filed alike.
        batchbalance::KeptRemainders fresh;
        EXPECT_TRUE(fresh.bringUpToDate(w.db()));
        EXPECT_TRUE(batchbalance::keptRemaindersOf(w.db())->sameFiguresAs(fresh));
        EXPECT_EQ(BatchBalance::keptRemainders(w.db()), counted());
        w.expenseLine(w.expenseDocument(QString::number(++session), kDay, true), b1, 0.5);
        EXPECT_EQ(BatchBalance::keptRemainders(w.db()), counted());
        if (ended)
            BatchBalance::closeKeepingRemainders(w.db());
        else
            appState().currentDatabase.reset();   // (killed: nothing of the end runs)
        return fromFile;
    };
    const QString copy = path + QStringLiteral(".before");
    const QString elsewhere = path + QStringLiteral(".elsewhere");
    struct Case {
        const char* name;
        std::function<void()> between;   // what happens to the file between the end and the next start
        bool taken;
    };
    const Case cases[] = {
        {"nothing", [] {}, true},
        {"an issue written by another program in the same second, the file's time set back",
         [&] {
             struct stat ended {};
             ::stat(QFile::encodeName(path).constData(), &ended);
             writeAsAnotherProgram(path, QStringLiteral("UPDATE expense SET quantity = quantity + 5 WHERE id_storage = %1").arg(b1));
             const timespec times[2] = {ended.st_atim, ended.st_mtim};
             ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
         },
         false},
        {"a batch received by another program", [&] {
             writeAsAnotherProgram(path, QStringLiteral("UPDATE storage SET quantity = quantity + 1 WHERE id = %1").arg(b2));
         },
         false},
        {"an older copy put back in place, with its times",
         [&] {
             QProcess cp;
             cp.start(QStringLiteral("cp"), {QStringLiteral("-p"), copy, path});
             ASSERT_TRUE(cp.waitForFinished(20000));
             ASSERT_EQ(cp.exitCode(), 0);
         },
         true},
        {"the kept record written over by another program",
         [&] { writeAsAnotherProgram(path, QStringLiteral("UPDATE korvel_kept SET figures = substr(figures, 1, 40) WHERE name <> ''")); }, false},
    };
    runSession(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(copy);
        ASSERT_TRUE(QFile::copy(path, copy));
        runSession(true);
        c.between();
        EXPECT_EQ(runSession(true), c.taken);
    }
    // A copy taken to another place (another machine) carries its own figures.
    {
        SCOPED_TRACE("a copy in another place");
        runSession(true);
        QFile::remove(elsewhere);
        ASSERT_TRUE(QFile::copy(path, elsewhere));
        appState().currentDatabase.reset();
        EXPECT_TRUE(BatchBalance::countRemaindersAside(elsewhere));
        std::unique_ptr<db::Database> there = db::Database::open(elsewhere, true);
        EXPECT_TRUE(BatchBalance::takeRemaindersCountedAside(*there));
        batchbalance::KeptRemainders fresh;
        EXPECT_TRUE(fresh.bringUpToDate(*there));
        EXPECT_TRUE(batchbalance::keptRemaindersOf(*there)->sameFiguresAs(fresh));
    }
    // A kill before the end keeps nothing new, and what the file kept before is stale by then.
    EXPECT_TRUE(runSession(false));
    EXPECT_FALSE(runSession(true));
    // A file found damaged keeps nothing at its end.
    EXPECT_TRUE(runSession(true));
    appState().currentDatabase.reset();
    BatchBalance::countRemaindersAside(path);
    w.reopen();
    BatchBalance::takeRemaindersCountedAside(w.db());
    BatchBalance::fileFoundDamaged(path);
    w.expenseLine(w.expenseDocument(QStringLiteral("повреждение"), kDay, true), b1, 0.5);
    BatchBalance::closeKeepingRemainders(w.db());
    EXPECT_FALSE(BatchBalance::countRemaindersAside(path));
}

// A run that changed nothing leaves the file byte for byte as it found it, its time of change with it;
// the first end after a change keeps the remainders in it.
TEST_F(BatchBalanceTest, AnEndAfterNoChangeLeavesTheFileByteForByte)
{
    const long long r = w.receipt(QStringLiteral("1"), kDay.addDays(-5), true);
    const long long b1 = w.batch(r, milk, 10, 80, kDay.addDays(30));
    const QString path = w.path();
    const auto session = [&](const std::function<void()>& work) {
        appState().currentDatabase.reset();
        const bool fromFile = BatchBalance::countRemaindersAside(path);
        w.reopen();
        BatchBalance::takeRemaindersCountedAside(w.db());
        BatchBalance::keptRemainders(w.db());
        work();
        BatchBalance::closeKeepingRemainders(w.db());
        return fromFile;
    };
    const auto statOf = [&] {
        struct stat st {};
        ::stat(QFile::encodeName(path).constData(), &st);
        return st;
    };
    for (const bool keptBefore : {false, true}) {
        SCOPED_TRACE(keptBefore ? "the remainders kept in the file" : "nothing kept in the file yet");
        if (keptBefore)
            EXPECT_FALSE(session([&] { w.expenseLine(w.expenseDocument(QStringLiteral("1"), kDay, true), b1, 1); }));
        appState().currentDatabase.reset();   // (what the fixture wrote goes into the file)
        const QByteArray before = bytesOf(path);
        const struct stat statBefore = statOf();
        EXPECT_EQ(session([] {}), keptBefore);
        EXPECT_EQ(bytesOf(path), before);
        EXPECT_EQ(statOf().st_mtim.tv_sec, statBefore.st_mtim.tv_sec);
        EXPECT_EQ(statOf().st_mtim.tv_nsec, statBefore.st_mtim.tv_nsec);
        EXPECT_FALSE(QFile::exists(path + QStringLiteral("-wal")));
    }
}

// The end keeps only figures it can bring up to date from the batches written in the run: figures the
// run never counted (a large file ended before its count beside the work was done) or gave up to count
// anew whole (a long run of changes) would cost a count of the whole history after the window has gone,
// so the end keeps nothing then and the next start counts, its figures those of the file as it stands.
TEST_F(BatchBalanceTest, TheEndCountsNoWholeHistory)
{
    const long long r = w.receipt(QStringLiteral("1"), kDay.addDays(-5), true);
    const long long b1 = w.batch(r, milk, 10, 80, kDay.addDays(30));
    const QString path = w.path();
    const auto counted = [&] { return countedRemainders(); };
    struct Case {
        const char* name;
        std::function<void()> start;   // how the run comes by its figures
        bool kept;
    };
    const auto takenFromTheStart = [&] {
        BatchBalance::countRemaindersAside(path);
        w.reopen();
        ASSERT_TRUE(BatchBalance::takeRemaindersCountedAside(w.db()));
    };
    const Case cases[] = {
        {"taken from the start", takenFromTheStart, true},
        {"never counted", [&] {
             w.reopen();
             batchbalance::keptRemaindersOf(w.db());
         },
         false},
        {"given up to a count anew", [&] {
             takenFromTheStart();
             batchbalance::keptRemaindersOf(w.db())->lost();
         },
         false},
    };
    int document = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        appState().currentDatabase.reset();
        c.start();
        w.expenseLine(w.expenseDocument(QString::number(++document), kDay, true), b1, 0.5);
        BatchBalance::closeKeepingRemainders(w.db());
        appState().currentDatabase.reset();
        EXPECT_EQ(BatchBalance::countRemaindersAside(path), c.kept);
        w.reopen();
        EXPECT_TRUE(BatchBalance::takeRemaindersCountedAside(w.db()));
        EXPECT_EQ(BatchBalance::keptRemainders(w.db()), counted());
    }
}

// A store's row written (its name saved as it was) touches every batch of the store. So many batches
// are counted anew as a whole, not refiled one by one (which cost minutes on a large file), and the end
// of the work leaves them to the next start's count instead of counting the whole history after the
// window has gone; every start's figures are those of the file as it stands.
TEST_F(BatchBalanceTest, AStoreWrittenOverAllItsBatchesIsCountedAnewWholeAndNotAtTheEnd)
{
    const QString path = w.path();
    w.db().beginTrans();
    const long long r = w.receipt(QStringLiteral("1"), kDay.addDays(-5), true);
    for (int i = 0; i < 1200; ++i)
        w.batch(r, milk, 1 + i % 7, 80, kDay.addDays(30));
    const long long b = w.batch(r, milk, 10, 80, kDay.addDays(30));
    w.db().commitTrans();
    const auto takenFromTheStart = [&] {
        appState().currentDatabase.reset();
        BatchBalance::countRemaindersAside(path);
        w.reopen();
        ASSERT_TRUE(BatchBalance::takeRemaindersCountedAside(w.db()));
    };
    takenFromTheStart();
    w.exec(QStringLiteral("update STORAGES set name=name"));
    w.expenseLine(w.expenseDocument(QStringLiteral("1"), kDay, true), b, 0.5);
    EXPECT_EQ(BatchBalance::keptRemainders(w.db()), countedRemainders());
    // The run that ends so keeps nothing: the next start counts.
    takenFromTheStart();
    w.expenseLine(w.expenseDocument(QStringLiteral("2"), kDay, true), b, 0.5);
    BatchBalance::keptRemainders(w.db());
    w.exec(QStringLiteral("update STORAGES set name=name"));
    BatchBalance::closeKeepingRemainders(w.db());
    appState().currentDatabase.reset();
    EXPECT_FALSE(BatchBalance::countRemaindersAside(path));
    w.reopen();
    EXPECT_TRUE(BatchBalance::takeRemaindersCountedAside(w.db()));
    const std::map<long long, double> kept = BatchBalance::keptRemainders(w.db());
    EXPECT_EQ(kept, countedRemainders());
    EXPECT_DOUBLE_EQ(kept.at(b), 9);
}

TEST_F(BatchBalanceTest, KeptRemaindersFollowEveryWriterAndTheBalancesOfHoldingBatchesAgree)
{
    // The kept remainders and the balances asked for the batches that hold something, after each way a
    // batch, an issue or a store is written, against the balances counted from the documents.
    const long long bread = w.product(QStringLiteral("Хлеб"));
    const long long second = w.store(QStringLiteral("Второй склад"));
    const long long r1 = w.receipt(QStringLiteral("1"), kDay.addDays(-5), true);
    const long long b1 = w.batch(r1, milk, 10, 80, kDay.addDays(30));
    const long long b2 = w.batch(r1, bread, 4, 30, kDay.addDays(30), second);
    const long long r2 = w.receipt(QStringLiteral("2"), kDay.addDays(-1), false);
    const long long b3 = w.batch(r2, milk, 3, 82, kDay.addDays(30));
    const long long e1 = w.expenseDocument(QStringLiteral("1"), kDay.addDays(-2), true);
    const long long l1 = w.expenseLine(e1, b1, 10);
    const long long e2 = w.expenseDocument(QStringLiteral("2"), kDay.addDays(2), true);
    w.expenseLine(e2, b2, 1);
    const long long s1 = w.writeOff(QStringLiteral("1"), kDay, true);
    const long long sl = w.writeOffLine(s1, b2, 0.5);
    const long long draftWriteOff = w.writeOff(QStringLiteral("2"), kDay, false);
    w.writeOffLine(draftWriteOff, b1, 1);

    const auto expectAgree = [&](const char* step) {
        SCOPED_TRACE(step);
        EXPECT_EQ(BatchBalance::keptRemainders(w.db()), countedRemainders());
        // Every date, store and document counted or left out.
        for (int day = -6; day <= 3; ++day)
            for (const long long store : {0LL, 1LL, second})
                for (const long long leftOut : {0LL, e1}) {
                    BalanceScope at = scopeAt(kDay.addDays(day));
                    at.storeId = store;
                    at.leftOutExpenseId = leftOut;
                    if (leftOut == 0) {
                        at.documentKind = 25;
                        at.documentId = draftWriteOff;
                    }
                    std::map<long long, double> expected, holding;
                    for (const BatchStock& stock : BatchBalance::compute(w.db(), at))
                        if (stock.remainder() != 0)
                            expected[stock.batchId] = stock.remainder();
                    at.holdingOnly = true;
                    for (const BatchStock& stock : BatchBalance::compute(w.db(), at))
                        holding[stock.batchId] = stock.remainder();
                    EXPECT_EQ(holding, expected) << "day " << day << " store " << store << " left out " << leftOut;
                }
    };
    struct Step {
        const char* name;
        std::function<void()> write;
    };
    const Step steps[] = {
        {"as entered", [] {}},
        {"a draft receipt approved", [&] { w.exec(QStringLiteral("update receipt set status=-1 where id=%1").arg(r2)); }},
        {"an expense line changed", [&] { w.exec(QStringLiteral("update expense set quantity=7 where id=%1").arg(l1)); }},
        {"a write-off line moved to another batch", [&] { w.exec(QStringLiteral("update spisanie_point set id_storage=%1 where id=%2").arg(b3).arg(sl)); }},
        {"an expense taken back to a draft", [&] { w.exec(QStringLiteral("update expence_docum set status=0 where id=%1").arg(e1)); }},
        {"an expense approved again", [&] { w.exec(QStringLiteral("update expence_docum set status=-1 where id=%1").arg(e1)); }},
        {"a batch's product changed through a recordset", [&] {
             auto rs = w.db().openRecordset(QStringLiteral("select * from storage where id=%1").arg(b3));
             rs->edit();
             rs->setValue(QStringLiteral("id_product"), bread);
             rs->update();
         }},
        {"a batch entered as a balance", [&] { w.balanceBatch(milk, 2, 70, kDay.addDays(30), kDay.addDays(-3)); }},
        // (more batches at once than are refiled one by one: taken out and put back together)
        {"a dozen batches received in two stores and all of them changed", [&] {
             w.db().beginTrans();
             for (int i = 0; i < 12; ++i)
                 w.batch(r1, i % 2 ? milk : bread, 1 + i, 50, kDay.addDays(30 + i), i % 3 ? second : 1);
             w.db().commitTrans();
             BatchBalance::keptRemainders(w.db());
             w.exec(QStringLiteral("update storage set quantity=quantity+1 where id_receipt=%1 and id>%2").arg(r1).arg(b3));
         }},
        {"a store deleted", [&] { w.exec(QStringLiteral("delete from STORAGES where IDSS=%1").arg(second)); }},
        {"changes rolled back", [&] {
             w.db().beginTrans();
             w.exec(QStringLiteral("delete from expense where id=%1").arg(l1));
             EXPECT_EQ(BatchBalance::keptRemainders(w.db())[b1], 10);
             w.db().rollback();
         }},
        // A rollback counts anew the batches of the rows written since the file was settled: those asked
        // about inside the transaction, those never asked about, and those of an inner level.
        {"a trial approval rolled back after a question", [&] {
             w.db().beginTrans();
             w.exec(QStringLiteral("update expence_docum set status=0 where id=%1").arg(e2));
             w.exec(QStringLiteral("update spisanie_point set quantity=2 where id=%1").arg(sl));
             BatchBalance::keptRemainders(w.db());
             w.db().rollback();
         }},
        {"a receipt with its batch written, asked about and rolled back", [&] {
             w.db().beginTrans();
             const long long r = w.receipt(QStringLiteral("9"), kDay.addDays(-1), true);
             w.batch(r, milk, 1.5, 80, kDay.addDays(30));
             BatchBalance::keptRemainders(w.db());
             w.db().rollback();
         }},
        {"a line written and rolled back before any question", [&] {
             w.db().beginTrans();
             w.expenseLine(e1, b3, 1);
             w.db().rollback();
         }},
        {"an inner level rolled back and the outer committed", [&] {
             w.db().beginTrans();
             w.exec(QStringLiteral("update storage set quantity=11 where id=%1").arg(b1));
             BatchBalance::keptRemainders(w.db());
             w.db().beginTrans();
             w.expenseLine(e1, b1, 2);
             w.exec(QStringLiteral("update receipt set status=0 where id=%1").arg(r2));
             BatchBalance::keptRemainders(w.db());
             w.db().rollback();
             w.db().commitTrans();
         }},
        {"changes committed", [&] {
             w.db().beginTrans();
             w.exec(QStringLiteral("update storage set quantity=12 where id=%1").arg(b1));
             EXPECT_EQ(BatchBalance::keptRemainders(w.db())[b1], 5);
             w.db().commitTrans();
         }},
        {"an expense document deleted without its lines", [&] { w.exec(QStringLiteral("delete from expence_docum where id=%1").arg(e1)); }},
        {"every expense line deleted", [&] { w.exec(QStringLiteral("delete * from expense")); }},
        {"a receipt deleted", [&] { w.exec(QStringLiteral("delete from receipt where id=%1").arg(r1)); }},
    };
    for (const Step& step : steps) {
        step.write();
        expectAgree(step.name);
    }
}

}  // namespace

// The documents a batch issues to, asked of a list of batches or of a SELECT of them, with a condition
// on the document whose values are bound: a quote in a compared text is the text's own, not the end of
// the statement's.
TEST_F(BatchBalanceTest, IssuingDocumentsOfListedOrSelectedBatchesWithABoundCondition)
{
    const long long r = w.receipt(QStringLiteral("5"), kDay.addDays(-5), true);
    const long long b1 = w.batch(r, milk, 10, 80, kDay.addDays(30));
    const long long b2 = w.batch(r, milk, 10, 80, kDay.addDays(30));
    const long long other = w.batch(w.receipt(QStringLiteral("6"), kDay.addDays(-5), true), milk, 10, 80, kDay.addDays(30));
    const long long e1 = w.expenseDocument(QStringLiteral("1"), kDay.addDays(-2), true);
    w.expenseLine(e1, b1, 1);
    const long long e2 = w.expenseDocument(QStringLiteral("2"), kDay, false);
    w.expenseLine(e2, b2, 1);
    w.writeOffLine(w.writeOff(QStringLiteral("1"), kDay.addDays(-1), true), b1, 1);
    w.expenseLine(w.expenseDocument(QStringLiteral("3"), kDay.addDays(-3), true), other, 1);
    const QString marked = QStringLiteral("Пример \"старый\" 'учет'");
    w.db().execute(QStringLiteral("update expence_docum set comment=? where id=?"), {marked, e1});

    const QString expense1 = QStringLiteral("Расход № 1 от 08.03.2026");
    const QString expense2 = QStringLiteral("Расход № 2 от 10.03.2026");
    const QString writeOff1 = QStringLiteral("Списание № 1 от 09.03.2026");
    const BoundSql ofReceipt{QStringLiteral("select id from storage where id_receipt=?"), {r}};
    const BoundSql unmarked{QStringLiteral("h.comment is null or h.comment<>?"), {marked}};
    struct Case {
        const char* name;
        std::optional<QList<long long>> ids;   // else the receipt's batches by a SELECT
        bool approvedOnly;
        BoundSql condition;
        int kind;
        QStringList names;
        QDate earliest;
    };
    const Case cases[] = {
        {"one batch", QList<long long>{b1}, false, {}, 0, {expense1, writeOff1}, kDay.addDays(-2)},
        {"two batches, approved only", QList<long long>{b1, b2}, true, {}, 0, {expense1, writeOff1}, kDay.addDays(-2)},
        {"two batches", QList<long long>{b1, b2}, false, {}, 0, {expense1, writeOff1, expense2}, kDay.addDays(-2)},
        {"no batch", QList<long long>{}, false, {}, 0, {}, QDate()},
        {"the receipt's batches", std::nullopt, false, {}, 0, {expense1, writeOff1, expense2}, kDay.addDays(-2)},
        {"the receipt's expenses without the marked one", std::nullopt, false, unmarked, 22, {expense2}, kDay},
        {"expenses dated from a day on", QList<long long>{b1, b2}, false, {QStringLiteral("h.ddate>=?"), {kDay.addDays(-1)}}, 22,
         {expense2}, kDay},
        {"write-offs only", QList<long long>{b1, b2}, true, {}, 25, {writeOff1}, kDay.addDays(-1)},
    };
    for (const Case& c : cases) {
        QDate earliest(2000, 1, 1);
        const QStringList names = c.ids ? BatchBalance::issuingDocuments(w.db(), *c.ids, c.approvedOnly, &earliest, c.condition, c.kind)
                                        : BatchBalance::issuingDocuments(w.db(), ofReceipt, c.approvedOnly, &earliest, c.condition, c.kind);
        EXPECT_EQ(names, c.names) << c.name;
        EXPECT_EQ(earliest, c.earliest) << c.name;
    }
}
