/*
 * Checks what happens to the lines of store documents when a document is copied, when expired
 * batches are written off, and when lines are deleted or moved. The tests build rows in a
 * StoreDatabase, describe the document in a StoreDocumentState, add a fake header form where a
 * header is saved, call the logic and read the tables back with SQL. A newly written document puts
 * its id into the state, which the later queries use. Questions are answered by ScriptedMessages,
 * which must be set up before the call. Equal dumps before and after show that a refused action
 * wrote nothing.
 */
#include "FakeHeaderForm.h"
#include "StoreDatabase.h"

#include "platform/db/Database.h"
#include "logic/stock/DocumentCopy.h"
#include "logic/stock/DocumentTotal.h"
#include "logic/stock/ExpiredWriteOff.h"
#include "logic/stock/LineOperations.h"
#include "logic/stock/StoreDocumentState.h"
#include "support/ScriptedMessages.h"

#include <gtest/gtest.h>

namespace {

// A fixed day lets the tests check date texts literally, such as 10.03.2026 in a message and
// #03/10/2026# in a query.
const QDate kToday(2026, 3, 10);

// GoogleTest makes a new fixture object for each test, so the two products are inserted anew every
// time.
class DocumentLinesTest : public ::testing::Test {
protected:
    // Must stay declared before the products: members are initialised in declaration order, and
    // their initialisers insert into this database.
    StoreDatabase w;
    long long milk = w.product(QStringLiteral("Молоко"));
    long long apples = w.product(QStringLiteral("Яблоки"));

    StoreDocumentState state(int code, long long id)
    {
        StoreDocumentState s;
        s.code = code;
        // A day menu (code 11) keeps its id in a field of its own; the other kinds used here share
        // documentId.
        if (code == 11)
            s.dayMenuId = id;
        else
            s.documentId = id;
        return s;
    }
    // Fills the number, date and time fields; with a larger `count` the further fields stay as the
    // fake form made them.
    FakeHeaderForm numbered(const QString& number, int count = 3)
    {
        FakeHeaderForm f(count);
        f.fields[0].text = number;
        f.setDate(1, kToday);
        // A time without a date is held on 30.12.1899, the zero day of Access dates.
        f.fields[2].date = QDateTime(QDate(1899, 12, 30), QTime(9, 0), Qt::UTC);
        return f;
    }
    // Adds one dish line and its eater counts, given as pairs of eater type and quantity, and
    // returns the line's id.
    long long dayMenuLine(long long dayMenu, long long card, long long eating, QList<QPair<int, int>> counts)
    {
        w.exec(QStringLiteral("insert into day_menu_point (id_day_menu, id_card_recipe, id_eating) values (%1, %2, %3)")
                   .arg(dayMenu)
                   .arg(card)
                   .arg(eating));
        // The row just inserted has the highest id, so this must be read before another line is
        // added.
        const long long id = w.value(QStringLiteral("select max(id) from day_menu_point")).toLongLong();
        for (const auto& c : counts)
            w.exec(QStringLiteral("insert into quantity_eating (id_day_menu_point, id_type_eating, quantity) values (%1, "
                                  "%2, %3)")
                       .arg(id)
                       .arg(c.first)
                       .arg(c.second));
        return id;
    }
    // Gives a line's counts as text such as "1:20 2:25"; ordering by eater type keeps the text the
    // same whatever order the rows were stored in.
    QString countsOf(long long line)
    {
        auto rs = w.db().openRecordset(
            QStringLiteral("select id_type_eating, quantity from quantity_eating where id_day_menu_point=%1 order by "
                           "id_type_eating")
                .arg(line),
            db::RecordsetType::Snapshot);
        QStringList parts;
        for (; !rs->eof(); rs->moveNext())
            parts << rs->value(0).toString() + QLatin1Char(':') + rs->value(1).toString();
        return parts.join(QLatin1Char(' '));
    }
};

// Copies a receipt, an expense and an order through the same steps and compares the number of
// lines in the copy and the source. The receipt is checked further, since its lines are batches
// with a status and its header has a total.
TEST_F(DocumentLinesTest, CopyPerKindTakesTheLinesAndReceiptBatchesStartAsDrafts)
{
    const long long r = w.receipt(QStringLiteral("1"), kToday, true);
    w.batch(r, milk, 4, 80);
    w.balanceBatch(apples, 2, 50, kToday.addDays(9), kToday);
    // Moves the balance batch into the receipt as an approved line, so the source has two lines
    // worth 4 × 80 + 2 × 50 = 420.
    w.exec(QStringLiteral("update storage set id_receipt=%1, status=-1 where id_product=%2").arg(r).arg(apples));
    w.exec(QStringLiteral("update receipt set [sum]=420 where id=%1").arg(r));
    const long long e = w.expenseDocument(QStringLiteral("1"), kToday, false);
    w.expenseLine(e, 1, 1.5, 3);
    const long long o = w.order(QStringLiteral("1"), kToday);
    w.orderLine(o, milk, 6, 70);

    // For each kind: its code, the id to copy, the table of its lines, the column linking them to
    // the document, and the number of header fields.
    struct Case {
        int code;
        long long source;
        const char* lines;
        const char* link;
        int fieldCount;
    };
    const Case cases[] = {
        {24, r, "storage", "id_receipt", 5},
        {22, e, "expense", "id_expence_docum", 3},
        {28, o, "order_point", "id_orders", 4},
    };
    for (const Case& c : cases) {
        StoreDocumentState s = state(c.code, 0);
        s.copyRecord = true;
        // The source's id travels in normsId, while documentId stays 0 until the write sets it to
        // the copy's id.
        s.normsId = c.source;
        ASSERT_TRUE(DocumentCopy::sourceHasLines(w.db(), s));
        // Number 1 already belongs to the source, so the receipt's copy is expected to be saved as
        // number 2.
        FakeHeaderForm f = numbered(QStringLiteral("1"), c.fieldCount);
        ASSERT_TRUE(DocumentCopy::write(w.db(), s, f, true)) << c.lines;
        EXPECT_GT(s.documentId, c.source);
        // The flag is cleared by the write, so the state now stands for an ordinary saved
        // document.
        EXPECT_FALSE(s.copyRecord);
        // The two-argument arg fills %1 and %2 and leaves %3, so the same text serves for both the
        // copy's id and the source's.
        const QString count = QStringLiteral("select * from %1 where %2=%3").arg(QLatin1String(c.lines), QLatin1String(c.link));
        EXPECT_EQ(w.count(count.arg(s.documentId)), w.count(count.arg(c.source))) << c.lines;
        // The source's batches are approved, but both copies must have status 0, while the total
        // of 420 is taken over.
        if (c.code == 24) {
            EXPECT_EQ(w.count(QStringLiteral("select * from storage where id_receipt=%1 and status=0").arg(s.documentId)), 2);
            EXPECT_DOUBLE_EQ(w.value(QStringLiteral("select [sum] from receipt where id=%1").arg(s.documentId)).toDouble(), 420);
            EXPECT_EQ(w.value(QStringLiteral("select [№docum] from receipt where id=%1").arg(s.documentId)).toString(),
                      QStringLiteral("2"));
        }
    }
}

// A day menu has two levels, dish lines and eater counts per line, and the copy must bring both. A
// header that fails its check must stop the copy before anything is written.
TEST_F(DocumentLinesTest, DayMenuCopyTakesEaterCountsAndARefusedHeaderCopiesNothing)
{
    w.exec(QStringLiteral("insert into day_menu (ddate, status, nom, id_type_menu) values (%1, 0, \"5\", 1)")
               .arg(StoreDatabase::d(kToday)));
    const long long dm = w.value(QStringLiteral("select max(id) from day_menu")).toLongLong();
    dayMenuLine(dm, 11, 1, {{1, 20}, {2, 25}});
    dayMenuLine(dm, 12, 2, {{1, 20}});

    StoreDocumentState s = state(11, 0);
    s.copyRecord = true;
    s.normsId = dm;
    s.typeMenuId = 1;
    FakeHeaderForm f(4);
    f.fields[0].text = QStringLiteral("6");
    f.setDate(1, kToday);
    f.fields[2].text = QStringLiteral("Основное");
    // The keys behind the displayed menu type are stored as they stand in idd_tm, which the last
    // check reads back.
    f.fields[2].memoKeys = QStringLiteral("1*3");
    {
        const QString before = w.dump();
        // Only the menu type is emptied, so the refusal can come from that field alone. The state
        // is used again below, so the refused attempt must leave it fit for a copy.
        FakeHeaderForm refused = f;
        refused.fields[2].text.clear();
        refused.fields[2].memoKeys.clear();
        ScriptedMessages msgs;
        msgs.expect(QStringLiteral("Необходимо обязательно заполнить поле \"Тип меню\"."));
        EXPECT_FALSE(DocumentCopy::write(w.db(), s, refused, true));
        EXPECT_EQ(w.dump(), before);
    }
    ASSERT_TRUE(DocumentCopy::write(w.db(), s, f, true));
    w.reopen();
    // Two lines are expected, with 20 + 25 + 20 = 65 eaters in all, counted under the new day
    // menu's id only.
    EXPECT_EQ(w.count(QStringLiteral("select * from day_menu_point where id_day_menu=%1").arg(s.dayMenuId)), 2);
    EXPECT_EQ(w.value(QStringLiteral("select sum(quantity) from quantity_eating as q, day_menu_point as d where "
                                     "q.id_day_menu_point=d.id and d.id_day_menu=%1")
                          .arg(s.dayMenuId))
                  .toInt(),
              65);
    EXPECT_EQ(w.value(QStringLiteral("select idd_tm from day_menu where id=%1").arg(s.dayMenuId)).toString(),
              QStringLiteral("1*3"));
}

// Each batch stands for one case: partly issued, fully issued, in another store, due today, still
// fresh, a balance batch, and one on a draft receipt. Only what is left of expired batches on
// approved receipts may be written off.
TEST_F(DocumentLinesTest, ExpiredWriteOffTakesExactRemaindersOfEveryStore)
{
    const long long second = w.store(QStringLiteral("Второй"));
    const long long r = w.receipt(QStringLiteral("1"), kToday.addDays(-20), true);
    // Of the 10 received, the approved expense below issues 2.25, so 7.75 remains to be written
    // off.
    const long long partly = w.batch(r, milk, 10, 80, kToday.addDays(-1));
    // Issued in full below, 3 of 3, so it must give no line at all rather than a line of zero.
    const long long fully = w.batch(r, milk, 3, 80, kToday.addDays(-2));
    const long long otherStore = w.batch(r, apples, 3.5, 40, kToday.addDays(-5), second);
    const long long today = w.batch(r, apples, 2, 40, kToday);
    const long long fresh = w.batch(r, apples, 2, 40, kToday.addDays(3));
    const long long marked = w.balanceBatch(milk, 0.4, 70, kToday.addDays(-1), QDate());
    const long long draftReceipt = w.receipt(QStringLiteral("2"), kToday.addDays(-20), false);
    // Expired too, but its receipt is a draft, so it is not stock and is missing from the expected
    // lines.
    w.batch(draftReceipt, milk, 9, 80, kToday.addDays(-1));
    const long long e = w.expenseDocument(QStringLiteral("1"), kToday.addDays(-3), true);
    w.expenseLine(e, partly, 2.25);
    w.expenseLine(e, fully, 3);
    const long long draft = w.writeOff(QStringLiteral("5"), kToday.addDays(-1), false);
    w.writeOffLine(draft, otherStore, 3.5);   // a draft reduces nothing: the batch is offered again

    StoreDocumentState s = state(25, 0);
    // Number 5 is already used by the draft write-off, so the new document must be saved under
    // another number.
    FakeHeaderForm f = numbered(QStringLiteral("5"));
    ScriptedMessages msgs;
    msgs.expect(QStringLiteral("Выполнить автоматическое списание?"), MsgAnswer::Yes);
    ASSERT_EQ(ExpiredWriteOff::offer(w.db(), s, f), ExpiredWriteOff::Written);
    w.reopen();
    auto rs = w.db().openRecordset(
        QStringLiteral("select id_storage, quantity, why from spisanie_point where id_spisanie=%1 order by id").arg(s.documentId),
        db::RecordsetType::Snapshot);
    QStringList got;
    // arg prints a double with six significant digits, so 0.4 reads as 0.4 even if the field holds
    // it inexactly.
    for (; !rs->eof(); rs->moveNext())
        got << QStringLiteral("%1=%2").arg(rs->value(0).toLongLong()).arg(rs->value(1).toDouble());
    // The batch whose use-by date is today may still be issued today: it is not written off.
    const QStringList expected = {
        QStringLiteral("%1=7.75").arg(partly), QStringLiteral("%1=0.4").arg(marked), QStringLiteral("%1=3.5").arg(otherStore)};
    EXPECT_EQ(got, expected);
    EXPECT_NE(w.value(QStringLiteral("select [№docum] from spisanie where id=%1").arg(s.documentId)).toString(),
              QStringLiteral("5"));
    // 620 + 28 + 140 = 788, with a small tolerance for floating-point sums.
    EXPECT_NEAR(w.value(QStringLiteral("select [sum] from spisanie where id=%1").arg(s.documentId)).toDouble(),
                7.75 * 80 + 0.4 * 70 + 3.5 * 40, 1e-6);
    EXPECT_TRUE(w.db().hasQueryDef(QStringLiteral("ostatokStorDok")));
    Q_UNUSED(fresh);
    Q_UNUSED(today);
}

// The write-off and the stock-balance queries of its day are one action: one commit holds the document,
// its lines and the queries. A file with a table of a query's name still gets its write-off.
TEST_F(DocumentLinesTest, ExpiredWriteOffStoresItsDaysBalanceQueriesInItsOneCommit)
{
    const long long r = w.receipt(QStringLiteral("1"), kToday.addDays(-20), true);
    w.batch(r, milk, 3, 80, kToday.addDays(-2));
    w.batch(r, apples, 2, 40, kToday.addDays(-1));
    // Both passes share one database, so the second starts with the first pass's document and
    // stored queries in place.
    for (const bool tableInTheWay : {false, true}) {
        SCOPED_TRACE(tableInTheWay ? "a table named prihodDok" : "no query stored yet");
        if (tableInTheWay) {
            // Access keeps tables and queries under one set of names, so the queries of the first
            // pass must go before a table can be called prihodDok.
            for (const QString& name : w.db().queryDefNames())
                w.db().deleteQueryDef(name);
            w.db().execute(QStringLiteral("create table prihodDok (id long)"));
            // Without its lines the first write-off takes nothing from stock, so both batches are
            // expired remainders again and the second pass also gets two lines.
            w.db().execute(QStringLiteral("delete from spisanie_point"));
        }
        // The first pass's header stays in the table, so the check is for one more document, not
        // for exactly one.
        const int documentsBefore = w.value(QStringLiteral("select count(*) from spisanie")).toInt();
        int commits = 0;
        // Set only after the preparation, so that the commits counted are those of the offer.
        w.db().setCommitNotice([&commits] { ++commits; });
        StoreDocumentState s = state(25, 0);
        FakeHeaderForm f = numbered(tableInTheWay ? QStringLiteral("9") : QStringLiteral("8"));
        ScriptedMessages msgs;
        msgs.expect(QStringLiteral("Выполнить автоматическое списание?"), MsgAnswer::Yes);
        ASSERT_EQ(ExpiredWriteOff::offer(w.db(), s, f), ExpiredWriteOff::Written);
        // The notice holds a reference to `commits`, which ends with this pass, so it is removed
        // before that.
        w.db().setCommitNotice({});
        EXPECT_EQ(commits, 1);
        EXPECT_EQ(w.value(QStringLiteral("select count(*) from spisanie")).toInt(), documentsBefore + 1);
        EXPECT_EQ(w.value(QStringLiteral("select count(*) from spisanie_point where id_spisanie=%1").arg(s.documentId)).toInt(), 2);
        if (tableInTheWay) {
            // One taken name keeps all four queries from being stored, not only prihodDok.
            EXPECT_TRUE(w.db().queryDefNames().isEmpty());
        } else {
            EXPECT_EQ(w.db().queryDefNames(),
                      QStringList({QStringLiteral("ostatokStorDok"), QStringLiteral("prihodDok"), QStringLiteral("rashodDok"),
                                   QStringLiteral("spisanoDok")}));
            // Made for the write-off's day.
            EXPECT_TRUE(w.db().queryDefSql(QStringLiteral("prihodDok")).contains(QStringLiteral("#03/10/2026#")));
        }
    }
}

// The write-off's total is figured from the lines it writes: it is the very sum a recount of the stored
// lines writes, for quantities a Single field does not hold exactly and prices that round at the kopeck.
TEST_F(DocumentLinesTest, ExpiredWriteOffTotalIsTheRecountOfItsStoredLines)
{
    const long long r = w.receipt(QStringLiteral("1"), kToday.addDays(-20), true);
    const long long e = w.expenseDocument(QStringLiteral("1"), kToday.addDays(-3), true);
    // The remainders are 7.222, 0.1, 2.67, 999.999, 2.2 and 0.37. The last one costs 0.37 × 78.5 =
    // 29.045, exactly half a kopeck, where a different way of rounding would show.
    const struct {
        double received, issued, price;
    } batches[] = {{7.333, 0.111, 19.99}, {0.1, 0, 33.37}, {2.675, 0.005, 0.07}, {1000, 0.001, 12.5}, {3.3, 1.1, 78.5}, {0.37, 0, 78.5}};
    for (const auto& b : batches) {
        const long long id = w.batch(r, milk, b.received, b.price, kToday.addDays(-1));
        // A batch with nothing issued gets no expense line, so untouched batches are covered as
        // well.
        if (b.issued > 0)
            w.expenseLine(e, id, b.issued);
    }
    StoreDocumentState s = state(25, 0);
    FakeHeaderForm f = numbered(QStringLiteral("7"));
    ScriptedMessages msgs;
    msgs.expect(QStringLiteral("Выполнить автоматическое списание?"), MsgAnswer::Yes);
    ASSERT_EQ(ExpiredWriteOff::offer(w.db(), s, f), ExpiredWriteOff::Written);
    const QString sum = QStringLiteral("select [sum] from spisanie where id=%1").arg(s.documentId);
    // All six batches must be present, otherwise the two totals could agree over fewer lines.
    EXPECT_EQ(w.value(QStringLiteral("select count(*) from spisanie_point where id_spisanie=%1").arg(s.documentId)).toInt(), 6);
    // Read before the recount, which overwrites the same field.
    const double written = w.value(sum).toDouble();
    EXPECT_GT(written, 0);
    ASSERT_TRUE(WriteDocumentTotal(w.db(), 25, s.documentId).has_value());
    // Compared exactly, without a tolerance: a recount must not change the stored total at all.
    EXPECT_EQ(w.value(sum).toDouble(), written);
}

// Covers the two ways an offer ends without a document: agreed to with nothing to write off, and
// declined. Neither may change the file or give the state an id.
TEST_F(DocumentLinesTest, ExpiredWriteOffFindsNothingWhenFullyIssuedOrOnlyDueToday)
{
    const long long r = w.receipt(QStringLiteral("1"), kToday.addDays(-20), true);
    const long long b = w.batch(r, milk, 3, 80, kToday.addDays(-2));
    w.batch(r, milk, 3, 80, kToday);
    const long long s1 = w.writeOff(QStringLiteral("1"), kToday.addDays(-1), true);
    // The approved write-off takes all 3 of the expired batch, leaving 0; the other batch is due
    // only today.
    w.writeOffLine(s1, b, 3);
    const QString before = w.dump();
    StoreDocumentState s = state(25, 0);
    FakeHeaderForm f = numbered(QStringLiteral("2"));
    ScriptedMessages msgs;
    // The first two messages belong to the first offer, the third to the second offer, so the
    // order matters.
    msgs.expect(QStringLiteral("Выполнить автоматическое списание?"), MsgAnswer::Yes);
    msgs.expect(QStringLiteral("Не найдено продуктов на списание."));
    msgs.expect(QStringLiteral("Выполнить автоматическое списание?"), MsgAnswer::No);
    EXPECT_EQ(ExpiredWriteOff::offer(w.db(), s, f), ExpiredWriteOff::NothingFound);
    EXPECT_EQ(ExpiredWriteOff::offer(w.db(), s, f), ExpiredWriteOff::Declined);
    EXPECT_EQ(s.documentId, 0);
    EXPECT_EQ(w.dump(), before);
}

// Deletes lines from a receipt and from an expense, checking the header's total after each step,
// and tries to delete a batch that an expense line already uses.
TEST_F(DocumentLinesTest, DeletingLinesRewritesTheTotalAndSparesIssuedBatches)
{
    const long long r = w.receipt(QStringLiteral("1"), kToday, true);
    const long long issued = w.batch(r, milk, 4, 80);
    const long long free = w.batch(r, apples, 2, 50);
    // The expense is only a draft, yet its lines are enough to keep the batch from being deleted.
    const long long e = w.expenseDocument(QStringLiteral("1"), kToday, false);
    const long long l1 = w.expenseLine(e, issued, 1);
    w.expenseLine(e, issued, 2);
    {
        ScriptedMessages msgs;
        msgs.expect(QStringLiteral("Строку нельзя удалить: продукт этой поставки уже выдан документами: Расход № 1 от "
                                   "10.03.2026."));
        // One blocked row refuses the whole request: the free batch passed with it stays too, and
        // the result is -1.
        EXPECT_EQ(LineOperations::deleteRows(w.db(), state(24, r), {{issued, 0}, {free, 0}}), -1);
        EXPECT_EQ(w.count(QStringLiteral("select * from storage where id_receipt=%1").arg(r)), 2);
    }
    EXPECT_EQ(LineOperations::deleteRows(w.db(), state(24, r), {{free, 0}}), 1);
    // With the apples gone, 4 × 80 = 320 remains.
    EXPECT_DOUBLE_EQ(w.value(QStringLiteral("select [sum] from receipt where id=%1").arg(r)).toDouble(), 320);
    EXPECT_EQ(LineOperations::deleteRows(w.db(), state(22, e), {{l1, 0}}), 1);
    // The line of 1 is gone and the line of 2 stays: 2 × 80 = 160.
    EXPECT_DOUBLE_EQ(w.value(QStringLiteral("select [sum] from expence_docum where id=%1").arg(e)).toDouble(), 160);
    EXPECT_TRUE(LineOperations::deleteAll(w.db(), state(22, e)));
    w.reopen();
    EXPECT_EQ(w.count(QStringLiteral("select * from expense")), 0);
    // The header outlives its lines, and its total must fall to 0 rather than keep the last sum.
    EXPECT_DOUBLE_EQ(w.value(QStringLiteral("select [sum] from expence_docum where id=%1").arg(e)).toDouble(), 0);
}

TEST_F(DocumentLinesTest, DayMenuRowsDeleteTheirEaterCountAndMovingKeepsCountsWithTheDish)
{
    // Lines a and b share meal 1 and c is in meal 2, which the moves below depend on. Only the
    // menu id 1 is used; no header row is added for it.
    const long long a = dayMenuLine(1, 11, 1, {{1, 20}, {2, 25}});
    const long long b = dayMenuLine(1, 12, 1, {{1, 30}});
    const long long c = dayMenuLine(1, 13, 2, {{1, 40}});

    // Moving swaps the contents of two rows, not their ids: row a now holds dish 12 with its 30
    // eaters, row b holds dish 11 with 20 and 25. The result is the id of the row where the moved
    // line now stands.
    EXPECT_EQ(LineOperations::moveDayMenuLine(w.db(), {a, b, c}, b, -1, false), a);
    EXPECT_EQ(w.value(QStringLiteral("select id_card_recipe from day_menu_point where id=%1").arg(a)).toInt(), 12);
    EXPECT_EQ(countsOf(a), QStringLiteral("1:30"));
    EXPECT_EQ(countsOf(b), QStringLiteral("1:20 2:25"));
    // Listed by meals, a line does not leave its meal.
    EXPECT_EQ(LineOperations::moveDayMenuLine(w.db(), {a, b, c}, c, -1, true), 0);
    // The first line has nothing above it, so the move is refused with 0.
    EXPECT_EQ(LineOperations::moveDayMenuLine(w.db(), {a, b, c}, a, -1, false), 0);

    StoreDocumentState s = state(11, 1);
    // For a day menu the second number is an eater type, so this removes only type 2 from row b.
    // Its count for type 1 remains, and so does the line.
    EXPECT_EQ(LineOperations::deleteRows(w.db(), s, {{b, 2}}), 1);
    EXPECT_EQ(w.count(QStringLiteral("select * from day_menu_point where id=%1").arg(b)), 1);
    // These are the last counts of both rows, so the dish lines go with them and only c is left.
    EXPECT_EQ(LineOperations::deleteRows(w.db(), s, {{b, 1}, {a, 1}}), 2);
    EXPECT_EQ(w.count(QStringLiteral("select * from day_menu_point")), 1);
    EXPECT_TRUE(LineOperations::deleteAll(w.db(), s));
    // Counts are linked to lines only by id, so deleting all lines must remove their counts too.
    EXPECT_EQ(w.count(QStringLiteral("select * from quantity_eating")), 0);
    EXPECT_EQ(w.count(QStringLiteral("select * from day_menu_point")), 0);
}

}  // namespace
