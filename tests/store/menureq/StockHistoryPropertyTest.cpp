// Generated store histories. The first: receipts (some back-dated, some with batches already out of
// date), hand-made expenses and write-offs approved despite shortages, expenses from menu-requirements,
// each followed by the recalculation from its date. After every step: no batch below zero, no approved
// expense line on a batch past its use-by date or not yet received, no approved document of an earlier
// day changed, every approved document's total the sum of its lines, and the remainders the batch-balance
// service keeps equal to those recounted from the documents.
// The third: the same histories with corrections between their steps, each saved as the editor and the
// line dialog save it: an approved day's eater counts changed and the day issued anew, an approved
// receipt's quantity corrected up, down and below what its batch issued and its price corrected, "Отмена"
// at each question of a save, documents made drafts, deleted and entered again, write-offs dated in the
// past. After every step: at most one approved expense per menu-requirement, every total its lines', a
// cancelled step changed nothing, and the balances at a date, the turnover statement 0504035 and the book
// of material values agree with the batches.
// The second: receipts, expenses from menu-requirements and price corrections entered out of date
// order, each approved as "OK" approves it. After every step the stored allocation is the one entering
// everything in date order gives (each expense dated D issued what the store held on D before any
// later issue), and only the documents the user was told of changed.
#include "store/StoreDatabase.h"

#include "platform/core/Messages.h"
#include "platform/db/Database.h"
#include "platform/db/JetValue.h"
#include "platform/db/Recordset.h"
#include "store/FakeHeaderForm.h"

#include "logic/stock/BatchBalance.h"
#include "logic/stock/BatchCorrection.h"
#include "logic/stock/OkCommand.h"
#include "logic/stock/StoreDocumentHooks.h"
#include "logic/stock/StoreDocumentState.h"
#include "logic/stock/StoreReports.h"
#include "logic/stock/menureq/MenuRequirementRoutines.h"
#include "data/common/Transactions.h"
#include "logic/stock/DocumentTotal.h"
#include "logic/stock/ShortageReport.h"
#include "logic/stock/menureq/BatchRecalculation.h"
#include "logic/stock/menureq/IssueSettlement.h"
#include "logic/stock/menureq/MenuRequirementWork.h"
#include "logic/stock/menureq/ExpenseIssue.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>
#include <algorithm>
#include <map>
#include <set>
#include <tuple>

namespace {

const QDate kStart(2026, 3, 2);

class StockHistory : public ::testing::Test {
protected:
    StoreDatabase w;

    // The lines `sql` selects for document `id` (quantity, price, batch, line), each to the kopeck with
    // the lines of one batch adding up to its money, added up: a document's sum as it is kept.
    double linesInKopecks(const QString& sql, long long id)
    {
        std::vector<StoreLineFigures> lines;
        auto rs = w.db().openRecordset(sql, db::RecordsetType::Snapshot, {id});
        for (; !rs->eof(); rs->moveNext())
            lines.push_back({rs->value(0).toDouble(), rs->value(1).toDouble(), rs->value(2).toLongLong(), rs->value(3).toLongLong(), id});
        double sum = 0;
        for (const double line : StoreLineSums(lines))
            sum += line;
        return db::JetValue::roundMoney(sum);
    }
    std::vector<long long> products;
    long long eaterType = 0, dish = 0, menuType = 0;
    QRandomGenerator random{20261212};
    int number = 0;

    void SetUp() override
    {
        // Every question is answered "Да": the user always goes on.
        Messages::setResponder([](const MessageRequest& request) {
            MessageReply reply;
            reply.answer = request.buttons == MsgButtons::YesNo || request.buttons == MsgButtons::YesNoCancel ? MsgAnswer::Yes
                                                                                                               : MsgAnswer::Ok;
            return reply;
        });
        const long long kg = w.unit(1000);
        const long long piece = w.unit(1);
        products = {w.product(QStringLiteral("Крупа"), 4), w.product(QStringLiteral("Соль"), 3), w.product(QStringLiteral("Яйцо"), 1)};
        w.exec(QStringLiteral("update products set id_ed_izmer=%1 where id in (%2, %3)").arg(kg).arg(products[0]).arg(products[1]));
        w.exec(QStringLiteral("update products set id_ed_izmer=%1 where id=%2").arg(piece).arg(products[2]));
        w.exec(QStringLiteral("insert into type_menu (status) values (1)"));
        menuType = w.value(QStringLiteral("select max(id) from type_menu")).toLongLong();
        w.exec(QStringLiteral("insert into type_eating (ename, shname, status) values (\"Дети\", \"Дети\", -1)"));
        eaterType = w.value(QStringLiteral("select max(id) from type_eating")).toLongLong();
        w.exec(QStringLiteral("insert into card_recipes (cname) values (\"Каша\")"));
        dish = w.value(QStringLiteral("select max(id) from card_recipes")).toLongLong();
        const double grams[] = {20, 1.3, 0.5};
        for (int i = 0; i < 3; ++i)
            w.exec(QStringLiteral("insert into recipes (id_card_recipes, id_product, brutto, netto, isCard, isComment, isVariant, "
                                  "id_MainCard) values (%1, %2, %3, %3, 0, 0, 0, 0)")
                       .arg(dish).arg(products[i]).arg(grams[i]));
        w.exec(QStringLiteral("insert into output (id_card_recipe, id_type_eating, output1) values (%1, %2, 100)").arg(dish).arg(eaterType));
    }
    void TearDown() override { Messages::setResponder({}); }

    QDate anyDay() { return kStart.addDays(random.bounded(10)); }
    double amount(int thousandths) { return (1 + random.bounded(thousandths)) / 1000.0; }

    // The unit a batch of a product is counted in: kilograms, or packs of 10 eggs.
    long long batchUnit(long long product)
    {
        if (product != products[2])
            return w.value(QStringLiteral("select id_ed_izmer from products where id=%1").arg(product)).toLongLong();
        if (w.count(QStringLiteral("select * from ed_izmer where koef=10")) == 0)
            w.unit(10);
        return w.value(QStringLiteral("select id from ed_izmer where koef=10")).toLongLong();
    }

    int settled = 0, reissued = 0, shortIssues = 0;

    void receipt(const QDate& changed)
    {
        const long long r = w.receipt(QString::number(++number), changed, true);
        for (int i = random.bounded(1, 3); i > 0; --i) {
            const long long product = products[random.bounded(3)];
            const long long b = w.batch(r, product, amount(4000), 10 + random.bounded(90), changed.addDays(random.bounded(-2, 8)));
            w.exec(QStringLiteral("update storage set id_ed_izmer=%1 where id=%2").arg(batchUnit(product)).arg(b));
        }
        WriteDocumentTotal(w.db(), 24, r);
    }

    using Shortages = std::set<std::tuple<long long, bool, double, bool>>;   // batch, received, available, past its use-by date

    static Shortages namedShortages(const std::vector<BatchShortage>& shortages)
    {
        Shortages named;
        for (const BatchShortage& s : shortages)
            named.insert({s.batchId, s.received, s.available, s.expiredOn.isValid()});
        return named;
    }

    // The shortages of approving document `id` as the balance of its day counted from the documents,
    // with its own lines, gives them.
    Shortages recountedShortages(int kind, long long id, const QDate& day)
    {
        BalanceScope withDocument;
        withDocument.date = day;
        withDocument.documentKind = kind;
        withDocument.documentId = id;
        std::map<long long, std::pair<double, QDate>> taken;
        auto rs = w.db().openRecordset(QStringLiteral("select l.id_storage, sum(l.quantity), first(s.date_realization) from %1 as l left join "
                                                      "storage as s on s.id=l.id_storage where l.%2=%3 group by l.id_storage")
                                           .arg(kind == 22 ? QStringLiteral("expense") : QStringLiteral("spisanie_point"),
                                                kind == 22 ? QStringLiteral("id_expence_docum") : QStringLiteral("id_spisanie"))
                                           .arg(id),
                                       db::RecordsetType::Snapshot);
        for (; !rs->eof(); rs->moveNext()) {
            const std::optional<double> useBy = db::JetValue::toDateNumber(rs->value(2));
            taken[rs->value(0).toLongLong()] = {rs->value(1).toDouble(), useBy ? db::JetValue::fromJetDate(*useBy).date() : QDate()};
            withDocument.batchIds << rs->value(0).toLongLong();
        }
        rs.reset();
        std::map<long long, double> after;
        for (const BatchStock& stock : BatchBalance::compute(w.db(), withDocument))
            after[stock.batchId] = stock.remainder();
        Shortages recounted;
        for (const auto& [batch, line] : taken) {
            const bool expired = kind == 22 && line.second.isValid() && line.second < day;
            if (!after.count(batch))
                recounted.insert({batch, false, 0.0, expired});
            else if (expired || after[batch] < 0)
                recounted.insert({batch, true, db::JetValue::roundHalfEven(after[batch] + line.first, 3), expired});
        }
        return recounted;
    }

    // A hand-made issue document approved as the editor approves it: going on despite shortages
    // settles its lines within the stock.
    void handMade(int kind, const QDate& changed)
    {
        const long long id = kind == 22 ? w.expenseDocument(QString::number(++number), changed, false)
                                        : w.writeOff(QString::number(++number), changed, false);
        const long long batches = w.value(QStringLiteral("select count(*) from storage")).toLongLong();
        if (batches == 0)
            return;
        for (int i = random.bounded(1, 3); i > 0; --i) {
            const long long batch =
                w.value(QStringLiteral("select min(id) from storage where id>=%1")
                            .arg(w.value(QStringLiteral("select min(id) from storage")).toLongLong() + random.bounded(batches)))
                    .toLongLong();
            if (kind == 22)
                w.expenseLine(id, batch, amount(2000), eaterType);
            else
                w.writeOffLine(id, batch, amount(2000));
        }
        const std::vector<BatchShortage> shortages = BatchBalance::shortagesOnApproval(w.db(), kind, id, changed);
        EXPECT_EQ(namedShortages(shortages), recountedShortages(kind, id, changed));
        w.db().beginTrans();
        if (!shortages.empty()) {
            SettleIssueLines(w.db(), kind, id, changed);
            ++settled;
        } else
            WriteDocumentTotal(w.db(), kind, id);
        w.exec(QStringLiteral("update %1 set status=-1 where id=%2").arg(kind == 22 ? QStringLiteral("expence_docum") : QStringLiteral("spisanie")).arg(id));
        w.db().commitTrans();
    }

    void menuRequirement(const QDate& changed)
    {
        w.exec(QStringLiteral("insert into day_menu (ddate, nom, status, id_type_menu) values (%1, \"%2\", 0, %3)")
                   .arg(StoreDatabase::d(changed)).arg(++number).arg(menuType));
        const long long menu = w.value(QStringLiteral("select max(id) from day_menu")).toLongLong();
        w.exec(QStringLiteral("insert into day_menu_point (id_day_menu, id_card_recipe) values (%1, %2)").arg(menu).arg(dish));
        const long long point = w.value(QStringLiteral("select max(id) from day_menu_point")).toLongLong();
        w.exec(QStringLiteral("insert into quantity_eating (id_day_menu_point, id_type_eating, quantity) values (%1, %2, %3)")
                   .arg(point).arg(eaterType).arg(random.bounded(1, 60)));
        MenuRequirementWork work(w.db());
        const long long workId = work.compute(menu, true);
        MenuRequirementWork::IssueOptions silent;
        silent.silent = true;
        const MenuRequirementWork::IssueResult issued = work.issue(workId, menu, 0, silent);
        if (issued.overdrawn)
            ++shortIssues;
        w.exec(QStringLiteral("update expence_docum set status=-1 where id=%1").arg(issued.expenseId));
        w.exec(QStringLiteral("update menutr set status=-1 where idm=%1").arg(issued.savedId));
        work.clear(workId);
    }

    // The approved documents dated before `day`, as text.
    QString earlierDocuments(const QDate& day)
    {
        QString text;
        for (const auto& [header, lines, key, date] :
             {std::tuple{"expence_docum", "expense", "id_expence_docum", "ddate"}, std::tuple{"spisanie", "spisanie_point", "id_spisanie", "wdate"}}) {
            auto rs = w.db().openRecordset(QStringLiteral("select d.id, d.[SUM], l.id_storage, l.quantity from %1 as d left join %2 as l on "
                                                          "l.%3=d.id where d.status=-1 and d.%4<%5 order by d.id, l.id")
                                               .arg(header, lines, key, date, StoreDatabase::d(day)),
                                           db::RecordsetType::Snapshot);
            for (; !rs->eof(); rs->moveNext())
                text += QStringLiteral("%1|%2|%3|%4\n").arg(rs->value(0).toString(), rs->value(1).toString(), rs->value(2).toString(),
                                                          rs->value(3).toString());
        }
        return text;
    }

    void expectSoundStock(int history, int step)
    {
        SCOPED_TRACE(testing::Message() << "history " << history << " step " << step);
        BalanceScope all;
        all.date = QDate(2100, 1, 1);
        all.issuesOfAnyDate = true;
        std::map<long long, double> remainders;
        for (const BatchStock& stock : BatchBalance::compute(w.db(), all)) {
            ASSERT_GE(stock.remainder(), 0) << "batch " << stock.batchId;
            remainders[stock.batchId] = stock.remainder();
        }
        // The remainders the service keeps, brought up to date with whatever was written, are those the
        // documents give.
        EXPECT_EQ(BatchBalance::keptRemainders(w.db()), remainders);
        // What an issue may take on each day is the same from a balance pass over the period (as a
        // re-issue reads it) as without one: every batch with its remainder, use-by and batch date and
        // the price its lines are valued at, the latest approved expense left out or not.
        const long long latestExpense = w.value(QStringLiteral("select max(id) from expence_docum where status=-1")).toLongLong();
        const long long latestButOne =
            w.value(QStringLiteral("select max(id) from expence_docum where status=-1 and id<%1").arg(latestExpense)).toLongLong();
        // Left out: none, the latest expense, or the latest two.
        const auto issuable = [&](const QDate& day, int leftOut) {
            IssueScope scope;
            scope.date = day;
            if (leftOut > 0 && latestExpense > 0)
                scope.leftOutExpenseIds << latestExpense;
            if (leftOut > 1 && latestButOne > 0)
                scope.leftOutExpenseIds << latestButOne;
            std::vector<std::tuple<long long, double, QDate, QDate, double>> batches;
            for (const IssuableBatch& b : BatchBalance::issuable(w.db(), scope))
                batches.emplace_back(b.stock.batchId, b.available, b.useBy, b.batchDate, b.price);
            return batches;
        };
        const std::vector<int> days{-1, 0, 3, 4, 5, 6, 9, 11};   // about each pass's first day, and the period's ends
        std::map<std::pair<int, int>, std::vector<std::tuple<long long, double, QDate, QDate, double>>> plain;
        for (int day : days)
            for (int leftOut : {0, 1, 2})
                plain[{day, leftOut}] = issuable(kStart.addDays(day), leftOut);
        for (const QDate& from : {kStart.addDays(-1), kStart.addDays(5)}) {
            for (int day : days)
                for (int leftOut : {0, 1}) {
                    const BalancePass pass(w.db(), {}, from);
                    EXPECT_EQ(issuable(kStart.addDays(day), leftOut), (plain[{day, leftOut}])) << "day " << day << " from " << from.day();
                }
            // One pass asked one question after another, as a run asks them, the days and the expenses
            // left out in any order: what it keeps from one question to the next never answers another.
            std::vector<std::pair<int, int>> questions;
            for (const auto& [question, answer] : plain)
                if (kStart.addDays(question.first) >= from)
                    questions.push_back(question);
            for (size_t i = questions.size(); i > 1; --i)
                std::swap(questions[i - 1], questions[size_t(random.bounded(int(i)))]);
            const BalancePass pass(w.db(), {}, from);
            for (const auto& [day, leftOut] : questions)
                EXPECT_EQ(issuable(kStart.addDays(day), leftOut), (plain[{day, leftOut}]))
                    << "day " << day << " left out " << leftOut << " from " << from.day() << " in one pass";
            // The latest expense rewritten under the pass, as a run rewrites it, after the pass has
            // counted past its date: its lines deleted (it then counts as left out), then written back
            // (it counts again), each day asked from the last back.
            if (latestExpense > 0) {
                std::vector<menureq::FifoLine> lines;
                std::vector<std::pair<long long, double>> written;
                auto rs = w.db().openRecordset(QStringLiteral("select id_storage, id_type_eating, quantity from expense where "
                                                              "id_expence_docum=%1 order by id")
                                                   .arg(latestExpense),
                                               db::RecordsetType::Snapshot);
                for (; !rs->eof(); rs->moveNext()) {
                    lines.push_back({rs->value(0).toLongLong(), 0, rs->value(1).toLongLong(), rs->value(2).toDouble()});
                    written.emplace_back(lines.back().batchId, lines.back().quantity);
                }
                rs.reset();
                const auto askFromTheLastDay = [&](int answeredAs, const char* step) {
                    for (auto day = days.rbegin(); day != days.rend(); ++day)
                        if (kStart.addDays(*day) >= from)
                            EXPECT_EQ(issuable(kStart.addDays(*day), 0), (plain[{*day, answeredAs}]))
                                << "day " << *day << " from " << from.day() << " " << step;
                };
                askFromTheLastDay(0, "before the rewrite");
                BatchBalance::deleteExpenseLines(w.db(), latestExpense);
                askFromTheLastDay(1, "with the expense's lines deleted");
                menureq::AddExpenseLines(w.db(), latestExpense, lines);
                BatchBalance::expenseLinesWritten(w.db(), latestExpense, written);
                askFromTheLastDay(0, "with the expense's lines written back");
            }
        }
        // Never a batch past its use-by date or not yet received at the expense's date.
        EXPECT_EQ(w.count(QStringLiteral("select * from (expense as e inner join expence_docum as d on d.id=e.id_expence_docum) inner join "
                                         "storage as s on s.id=e.id_storage where d.status=-1 and s.date_realization<d.ddate")),
                  0);
        EXPECT_EQ(w.count(QStringLiteral("select * from ((expense as e inner join expence_docum as d on d.id=e.id_expence_docum) inner "
                                         "join storage as s on s.id=e.id_storage) inner join receipt as r on r.id=s.id_receipt where "
                                         "d.status=-1 and r.rdate>d.ddate")),
                  0);
        // Totals are the sums of the lines, each to the kopeck.
        for (const auto& [header, lines, key] : {std::tuple{"expence_docum", "expense", "id_expence_docum"},
                                                 std::tuple{"spisanie", "spisanie_point", "id_spisanie"}}) {
            auto rs = w.db().openRecordset(QStringLiteral("select d.id, d.[SUM] from %1 as d where d.status=-1").arg(QLatin1String(header)),
                                           db::RecordsetType::Snapshot);
            for (; !rs->eof(); rs->moveNext())
                EXPECT_NEAR(rs->value(1).toDouble(),
                            linesInKopecks(QStringLiteral("select l.quantity, s.cost, l.id_storage, l.id from %1 as l, storage as s where s.id=l.id_storage and l.%2=?")
                                               .arg(QLatin1String(lines), QLatin1String(key)),
                                           rs->value(0).toLongLong()),
                            1e-9)
                    << header << " " << rs->value(0).toLongLong();
        }
    }
};

} // namespace

TEST_F(StockHistory, NoBatchBelowZeroNoExpiredIssueNoEarlierDayChangedTotalsAddUp)
{
    // Each history starts from the same file: it runs in a transaction rolled back at its end.
    const int histories = 80;
    for (int history = 0; history < histories && !HasFatalFailure(); ++history) {
        w.db().beginTrans();
        const int steps = random.bounded(4, 9);
        for (int step = 0; step < steps && !HasFatalFailure(); ++step) {
            const QDate changed = anyDay();
            const QString earlier = earlierDocuments(changed);
            const int what = random.bounded(10);
            if (what < 3)
                receipt(changed);
            else if (what < 5)
                handMade(22, changed);
            else if (what < 6)
                handMade(25, changed);
            else
                menuRequirement(changed);
            reissued += RecalcBatchesAfterChange(w.db(), changed).reissued;
            EXPECT_EQ(earlierDocuments(changed), earlier) << "history " << history << " step " << step;
            expectSoundStock(history, step);
        }
        w.db().rollback();
    }
    // The histories met what they are about.
    EXPECT_GT(settled, 10);
    EXPECT_GT(reissued, 10);
    EXPECT_GT(shortIssues, 10);
}

namespace {

// One document of a history as the user enters it.
struct Entry {
    enum Kind { Receipt, Menu, Price };
    Kind kind = Receipt;
    QDate date;
    int number = 0;          // the receipt's or the day menu's number
    struct Batch {
        long long product = 0;
        double quantity = 0;
        double cost = 0;
        QDate useBy;
    };
    std::vector<Batch> batches;   // a receipt's
    int eaters = 0;               // a day menu's
    int receipt = 0;              // a price correction: the receipt's number, its batch and the new price
    int batch = 0;
    double cost = 0;
};

class DateOrderHistory : public StockHistory {
protected:
    int changedSteps = 0, priceSteps = 0, backDated = 0;

    // Approves as "OK" does: the status and, in the same transaction, the later documents issued anew.
    ReissueReport approve(int kind, long long id, const QDate& date, const std::function<void()>& status)
    {
        ReissueReport report;
        RunInTransaction(w.db(), [&] {
            status();
            report = ReissueLaterDocuments(w.db(), ReissueAfterApproval(w.db(), kind, id, date));
        });
        return report;
    }

    ReissueReport enter(const Entry& e)
    {
        switch (e.kind) {
        case Entry::Receipt: {
            const long long r = w.receipt(QStringLiteral("R%1").arg(e.number), e.date, false);
            for (const Entry::Batch& b : e.batches) {
                const long long id = w.batch(r, b.product, b.quantity, b.cost, b.useBy);
                w.exec(QStringLiteral("update storage set id_ed_izmer=%1 where id=%2").arg(batchUnit(b.product)).arg(id));
            }
            return approve(24, r, e.date, [&] {
                w.exec(QStringLiteral("update receipt set status=-1 where id=%1").arg(r));
                WriteDocumentTotal(w.db(), 24, r);
            });
        }
        case Entry::Menu: {
            w.exec(QStringLiteral("insert into day_menu (ddate, nom, status, id_type_menu) values (%1, \"M%2\", 0, %3)")
                       .arg(StoreDatabase::d(e.date)).arg(e.number).arg(menuType));
            const long long menu = w.value(QStringLiteral("select max(id) from day_menu")).toLongLong();
            w.exec(QStringLiteral("insert into day_menu_point (id_day_menu, id_card_recipe) values (%1, %2)").arg(menu).arg(dish));
            const long long point = w.value(QStringLiteral("select max(id) from day_menu_point")).toLongLong();
            w.exec(QStringLiteral("insert into quantity_eating (id_day_menu_point, id_type_eating, quantity) values (%1, %2, %3)")
                       .arg(point).arg(eaterType).arg(e.eaters));
            // The menu-requirement window issues the expense as a draft; "OK" of the expense approves it.
            MenuRequirementWork work(w.db());
            const long long workId = work.compute(menu, true);
            const MenuRequirementWork::IssueResult issued = work.issue(workId, menu, 0, {});
            work.clear(workId);
            return approve(22, issued.expenseId, e.date, [&] {
                w.exec(QStringLiteral("update expence_docum set status=-1 where id=%1").arg(issued.expenseId));
                w.exec(QStringLiteral("update menutr set status=-1 where idm=%1").arg(issued.savedId));
                w.exec(QStringLiteral("update day_menu set status=-1 where id=%1").arg(menu));
            });
        }
        case Entry::Price: {
            const long long receipt = w.value(QStringLiteral("select id from receipt where [№docum]=\"R%1\"").arg(e.receipt)).toLongLong();
            const long long batch = w.value(QStringLiteral("select min(id) from storage where id_receipt=%1").arg(receipt)).toLongLong() + e.batch;
            RunInTransaction(w.db(), [&] {
                w.exec(QStringLiteral("update storage set cost=%1 where id=%2").arg(e.cost).arg(batch));
                WriteTotalsOfIssuesFrom(w.db(), batch);
                WriteDocumentTotal(w.db(), 24, receipt);
            });
            return {};
        }
        }
        return {};
    }

    // What each approved expense issued, by its day menu: the batch (receipt and product), the quantity and
    // the expense's total.
    std::map<QString, QString> allocation()
    {
        std::map<long long, QString> menuOf;
        {
            auto rs = w.db().openRecordset(QStringLiteral("select m.id_ex, dm.nom from (menutr as m inner join menutm as t on t.idm=m.idm) "
                                                          "inner join day_menu as dm on dm.id=t.id_day_menu where m.status=-1"),
                                           db::RecordsetType::Snapshot);
            for (; !rs->eof(); rs->moveNext())
                menuOf[rs->value(0).toLongLong()] = rs->value(1).toString();
        }
        std::map<long long, QString> batchOf;
        {
            // A product's batches differ by their use-by dates.
            auto rs = w.db().openRecordset(QStringLiteral("select s.id, r.[№docum], s.id_product, s.date_realization from storage as s "
                                                          "inner join receipt as r on r.id=s.id_receipt"),
                                           db::RecordsetType::Snapshot);
            for (; !rs->eof(); rs->moveNext())
                batchOf[rs->value(0).toLongLong()] = QStringLiteral("%1/%2/%3")
                                                         .arg(rs->value(1).toString())
                                                         .arg(rs->value(2).toLongLong())
                                                         .arg(rs->value(3).toDateTime().date().toString(Qt::ISODate));
        }
        std::map<QString, QStringList> lines;
        std::map<QString, QString> totals;
        {
            auto rs = w.db().openRecordset(QStringLiteral("select d.id, d.[SUM], e.id_storage, e.quantity from expence_docum as d left join "
                                                          "expense as e on e.id_expence_docum=d.id where d.status=-1"),
                                           db::RecordsetType::Snapshot);
            for (; !rs->eof(); rs->moveNext()) {
                const QString menu = menuOf.count(rs->value(0).toLongLong()) ? menuOf[rs->value(0).toLongLong()] : QStringLiteral("?");
                totals[menu] = QString::number(rs->value(1).toDouble(), 'f', 2);
                if (!rs->value(2).isNull())
                    lines[menu] << QStringLiteral("%1=%2").arg(batchOf[rs->value(2).toLongLong()]).arg(rs->value(3).toDouble(), 0, 'f', 3);
            }
        }
        std::map<QString, QString> result;
        for (auto& [menu, total] : totals) {
            QStringList l = lines[menu];
            l.sort();
            result[menu] = total + QStringLiteral(": ") + l.join(QLatin1Char(' '));
        }
        return result;
    }

    // The same documents entered in date order (on one day receipts first, else in the order entered),
    // each receipt with its final prices, in a file with none of the history: tried and rolled back.
    std::map<QString, QString> inDateOrder(const std::vector<Entry>& entries)
    {
        std::vector<Entry> sorted;
        for (const Entry& e : entries)
            if (e.kind != Entry::Price)
                sorted.push_back(e);
        for (const Entry& e : entries)
            if (e.kind == Entry::Price)
                for (Entry& r : sorted)
                    if (r.kind == Entry::Receipt && r.number == e.receipt)
                        r.batches[e.batch].cost = e.cost;
        std::stable_sort(sorted.begin(), sorted.end(),
                         [](const Entry& a, const Entry& b) { return std::tie(a.date, a.kind) < std::tie(b.date, b.kind); });
        w.db().beginTrans();
        for (const char* table : {"expense", "expence_docum", "spisanie_point", "spisanie", "storage", "receipt", "menutr_point",
                                  "menutr", "menutm", "quantity_eating", "day_menu_point", "day_menu"})
            w.exec(QStringLiteral("delete * from %1").arg(QString::fromLatin1(table)));
        for (const Entry& e : sorted)
            enter(e);
        std::map<QString, QString> result = allocation();
        w.db().rollback();
        return result;
    }

    // The approved expenses' lines by document name, with their dates.
    std::map<QString, std::pair<QDate, QString>> expenseLines()
    {
        std::map<QString, std::pair<QDate, QString>> result;
        auto rs = w.db().openRecordset(QStringLiteral("select d.id, e.id_storage, e.quantity from expence_docum as d left join expense as e "
                                                      "on e.id_expence_docum=d.id where d.status=-1 order by d.id, e.id_storage, e.quantity"),
                                       db::RecordsetType::Snapshot);
        std::map<long long, QString> text;
        for (; !rs->eof(); rs->moveNext()) {
            QString& lines = text[rs->value(0).toLongLong()];
            if (!rs->value(1).isNull())
                lines += QStringLiteral("%1=%2 ").arg(rs->value(1).toLongLong()).arg(rs->value(2).toDouble(), 0, 'f', 3);
        }
        rs.reset();
        for (const auto& [id, lines] : text)
            result[StoreDocumentName(w.db(), 22, id)] = {w.value(QStringLiteral("select ddate from expence_docum where id=%1").arg(id)).toDateTime().date(), lines};
        return result;
    }
};

} // namespace

TEST_F(DateOrderHistory, DocumentsEnteredOutOfDateOrderIssueAsInDateOrderAndChangeOnlyWhatTheUserIsTold)
{
    const int histories = 25;
    for (int history = 0; history < histories && !HasFatalFailure(); ++history) {
        w.db().beginTrans();
        std::vector<Entry> entries;
        std::set<std::pair<long long, QDate>> useBys;   // one use-by date per product: the issue order is the same either way
        const int steps = random.bounded(4, 9);
        QDate latest;
        for (int step = 0; step < steps && !HasFatalFailure(); ++step) {
            SCOPED_TRACE(testing::Message() << "history " << history << " step " << step);
            Entry e;
            e.date = anyDay();
            e.number = ++number;
            const int what = random.bounded(10);
            std::vector<const Entry*> receipts;
            for (const Entry& x : entries)
                if (x.kind == Entry::Receipt)
                    receipts.push_back(&x);
            if (what < 4 || entries.empty()) {
                e.kind = Entry::Receipt;
                for (int i = random.bounded(1, 4); i > 0; --i) {
                    Entry::Batch b{products[random.bounded(3)], amount(3000), double(10 + random.bounded(90)), e.date.addDays(random.bounded(-1, 9))};
                    while (useBys.count({b.product, b.useBy}))
                        b.useBy = b.useBy.addDays(1);
                    useBys.insert({b.product, b.useBy});
                    e.batches.push_back(b);
                }
            } else if (what < 8 || receipts.empty()) {
                e.kind = Entry::Menu;
                e.eaters = random.bounded(1, 60);
            } else {
                e.kind = Entry::Price;
                const Entry& r = *receipts[random.bounded(static_cast<int>(receipts.size()))];
                e.receipt = r.number;
                e.batch = random.bounded(static_cast<int>(r.batches.size()));
                e.cost = 10 + random.bounded(90) + 0.5;
                ++priceSteps;
            }
            if (latest.isValid() && e.date < latest && e.kind != Entry::Price)
                ++backDated;
            if (!latest.isValid() || e.date > latest)
                latest = e.date;

            const auto before = expenseLines();
            const ReissueReport told = enter(e);
            entries.push_back(e);
            const auto after = expenseLines();
            // Only the documents the user was told of changed, none dated before the document, and a price
            // changed no quantity at all.
            for (const auto& [name, dated] : before) {
                const auto now = after.find(name);
                if (now != after.end() && now->second.second == dated.second)
                    continue;
                ++changedSteps;
                EXPECT_NE(e.kind, Entry::Price) << name.toStdString();
                EXPECT_TRUE(told.documents.contains(name)) << name.toStdString();
                EXPECT_TRUE(e.kind == Entry::Receipt ? dated.first >= e.date : dated.first > e.date) << name.toStdString();
            }
            for (const QString& name : told.documents)
                EXPECT_TRUE(before.count(name)) << name.toStdString();
            expectSoundStock(history, step);
            // Each expense dated D issued what the store held on D before any later issue: the allocation
            // entering everything in date order gives.
            const auto stored = allocation();
            const auto expected = inDateOrder(entries);
            EXPECT_EQ(stored, expected);
        }
        w.db().rollback();
    }
    // The histories met what they are about.
    EXPECT_GT(backDated, 20);
    EXPECT_GT(changedSteps, 10);
    EXPECT_GT(priceSteps, 5);
}

namespace {

class CorrectionHistory : public StockHistory {
protected:
    // The day menus issued so far, each with its menu-requirement, and every expense a menu issue made.
    struct Day {
        long long menu = 0;
        long long saved = 0;
        long long point = 0;
        QDate date;
    };
    std::vector<Day> days;
    std::map<long long, long long> menuExpenses;   // expense -> day menu
    std::vector<std::pair<int, long long>> handMadeDocuments;   // kind, id
    std::map<QString, int> met;                     // what the histories did, by step

    // The answer to each question of a save: "Да", except at the question `cancelAt` (counted from 0),
    // where a question with "Отмена" gets it and one that issues documents anew or corrects a batch "Нет".
    int questions = 0;
    int cancelAt = -1;
    bool cancelled = false;
    bool draftAtStatus = false;
    QStringList asked;

    StoreDocumentHooks hooksBefore;

    void SetUp() override
    {
        StockHistory::SetUp();
        hooksBefore = storeDocumentHooks();
        RegisterMenuRequirementRoutines();
        Messages::setResponder([this](const MessageRequest& request) {
            MessageReply reply;
            reply.answer = MsgAnswer::Ok;
            if (request.buttons != MsgButtons::YesNo && request.buttons != MsgButtons::YesNoCancel)
                return reply;
            asked << request.text;
            reply.answer = MsgAnswer::Yes;
            if (draftAtStatus && request.buttons == MsgButtons::YesNoCancel) {
                reply.answer = MsgAnswer::No;
                return reply;
            }
            if (questions++ == cancelAt) {
                if (request.buttons == MsgButtons::YesNoCancel) {
                    reply.answer = MsgAnswer::Cancel;
                    cancelled = true;
                } else if (request.text.contains(QStringLiteral("заново"))) {
                    reply.answer = MsgAnswer::No;
                    cancelled = true;
                }
            }
            return reply;
        });
    }
    void TearDown() override
    {
        storeDocumentHooks() = hooksBefore;
        StockHistory::TearDown();
    }

    void answering(int cancelQuestion)
    {
        questions = 0;
        cancelAt = cancelQuestion;
        cancelled = false;
        asked.clear();
    }

    // "OK" in the editor of a document that is open with its header unchanged: the status question and
    // everything that follows it.
    OkResult ok(int code, long long id)
    {
        StoreDocumentState state;
        state.code = code;
        state.documentId = id;
        FakeHeaderForm form(12);
        return pressed([&] { return OkCommand::run(w.db(), state, form).kind != OkResult::StayOpen; }) ? OkResult{OkResult::Close}
                                                                                                     : OkResult{};
    }

    // One save: when a question of it was cancelled, the file is as it was before it.
    bool pressed(const std::function<bool()>& save)
    {
        const bool mayCancel = cancelAt >= questions;
        const QString before = mayCancel ? w.dump() : QString();
        const bool wasCancelled = cancelled;
        const bool done = save();
        if (cancelled && !wasCancelled) {
            ++met["cancelled"];
            EXPECT_FALSE(done);
            EXPECT_EQ(w.dump(), before) << asked.join(QLatin1Char('\n')).toStdString();
        }
        return done;
    }

    // A hand-made expense or write-off of random lines, approved by "OK".
    void handMadeByOk(int kind, const QDate& date)
    {
        const long long batches = w.value(QStringLiteral("select count(*) from storage")).toLongLong();
        if (batches == 0)
            return;
        const long long id = kind == 22 ? w.expenseDocument(QString::number(++number), date, false)
                                        : w.writeOff(QString::number(++number), date, false);
        for (int i = random.bounded(1, 3); i > 0; --i) {
            const long long batch = w.value(QStringLiteral("select min(id) from storage where id>=%1")
                                                .arg(w.value(QStringLiteral("select min(id) from storage")).toLongLong() + random.bounded(batches)))
                                        .toLongLong();
            if (kind == 22)
                w.expenseLine(id, batch, amount(2000), eaterType);
            else
                w.writeOffLine(id, batch, amount(2000));
        }
        WriteDocumentTotal(w.db(), kind, id);
        if (ok(kind, id).kind == OkResult::Close)
            handMadeDocuments.push_back({kind, id});
    }

    void receiptByOk(const QDate& date)
    {
        const long long r = w.receipt(QString::number(++number), date, false, 1);
        for (int i = random.bounded(1, 3); i > 0; --i) {
            const long long product = products[random.bounded(3)];
            const long long b = w.batch(r, product, amount(4000), 10 + random.bounded(90), date.addDays(random.bounded(-1, 9)));
            w.exec(QStringLiteral("update storage set id_ed_izmer=%1 where id=%2").arg(batchUnit(product)).arg(b));
        }
        WriteDocumentTotal(w.db(), 24, r);
        ok(24, r);
    }

    void setEaters(long long point, int eaters)
    {
        w.exec(QStringLiteral("update quantity_eating set quantity=%1 where id_day_menu_point=%2").arg(eaters).arg(point));
    }

    // The menu-requirement window's issue of the day (a work copy computed anew from the day menu), then
    // "OK" of the expense it shows.
    void issueDay(Day& day)
    {
        MenuRequirementWork work(w.db());
        const long long workId = work.compute(day.menu, true);
        const MenuRequirementWork::IssueResult issued = work.issue(workId, day.menu, day.saved, {});
        work.clear(workId);
        if (issued.declined || issued.expenseId == 0)
            return;
        day.saved = issued.savedId;
        menuExpenses[issued.expenseId] = day.menu;
        ok(22, issued.expenseId);
    }

    void newDay(const QDate& date)
    {
        Day day;
        day.date = date;
        w.exec(QStringLiteral("insert into day_menu (ddate, nom, status, id_type_menu) values (%1, \"%2\", 0, %3)")
                   .arg(StoreDatabase::d(date)).arg(++number).arg(menuType));
        day.menu = w.value(QStringLiteral("select max(id) from day_menu")).toLongLong();
        w.exec(QStringLiteral("insert into day_menu_point (id_day_menu, id_card_recipe) values (%1, %2)").arg(day.menu).arg(dish));
        day.point = w.value(QStringLiteral("select max(id) from day_menu_point")).toLongLong();
        w.exec(QStringLiteral("insert into quantity_eating (id_day_menu_point, id_type_eating, quantity) values (%1, %2, %3)")
                   .arg(day.point).arg(eaterType).arg(random.bounded(1, 60)));
        issueDay(day);
        days.push_back(day);
    }

    // A batch of an approved receipt corrected in its line's dialog: the quantity (up, down within what
    // it issued, or below it) or the price, written and settled in one press.
    void correctBatch()
    {
        const long long batches = w.count(QStringLiteral("select s.id from storage as s inner join receipt as r on r.id=s.id_receipt where "
                                                         "r.status=-1"));
        if (batches == 0)
            return;
        auto rs = w.db().openRecordset(QStringLiteral("select s.id, s.id_receipt, s.quantity, s.cost from storage as s inner join receipt as r "
                                                      "on r.id=s.id_receipt where r.status=-1 order by s.id"),
                                       db::RecordsetType::Snapshot);
        const int how = random.bounded(4);
        if (how == 2) {
            // Below what was issued: a batch that issued something.
            rs = w.db().openRecordset(QStringLiteral("select s.id, s.id_receipt, s.quantity, s.cost from storage as s inner join receipt as r "
                                                     "on r.id=s.id_receipt where r.status=-1 and s.id in (select e.id_storage from expense "
                                                     "as e inner join expence_docum as d on d.id=e.id_expence_docum where d.status=-1) "
                                                     "order by s.id"),
                                      db::RecordsetType::Snapshot);
            int n = 0;
            for (; !rs->eof(); rs->moveNext())
                ++n;
            if (n == 0)
                return;
            rs->moveFirst();
            rs->move(random.bounded(n));
        } else {
            rs->move(random.bounded(static_cast<int>(batches)));
        }
        const long long batch = rs->value(0).toLongLong(), receipt = rs->value(1).toLongLong();
        const double quantity = rs->value(2).toDouble(), cost = rs->value(3).toDouble();
        rs.reset();
        BalanceScope all;
        all.date = QDate(2100, 1, 1);
        all.issuesOfAnyDate = true;
        const std::optional<BatchStock> stock = BatchBalance::ofBatch(w.db(), batch, all);
        const double issued = stock ? stock->expensed + stock->writtenOff : 0;
        double newQuantity = quantity;
        double newCost = cost;
        if (how == 0) {
            newQuantity = db::JetValue::roundHalfEven(quantity * 1.5 + 0.001, 3);
            ++met["quantity up"];
        } else if (how == 1) {
            newQuantity = db::JetValue::roundHalfEven(issued + (quantity - issued) / 2, 3);
            ++met["quantity down"];
        } else if (how == 2) {
            if (issued < 0.002)
                return;
            newQuantity = db::JetValue::roundHalfEven(issued / 2, 3);
            ++met["below issued"];
        } else {
            newCost = cost + 1 + random.bounded(20);
            ++met["price"];
        }
        const QString before = issuedQuantities();
        if (how == 2 && random.bounded(2) == 0)
            cancelAt = questions;   // "Нет" to the question that names the documents
        pressed([&] {
            w.db().beginTrans();
            const QString factsBefore = BatchStockFacts(w.db(), batch);
            w.exec(QStringLiteral("update storage set quantity=%1, cost=%2 where id=%3").arg(newQuantity).arg(newCost).arg(batch));
            WriteDocumentTotal(w.db(), 24, receipt);
            WriteTotalsOfIssuesFrom(w.db(), batch);
            const BatchCorrection correction = SettleCorrectedBatch(w.db(), batch, factsBefore);
            if (correction.refused) {
                w.db().rollback();
                ++met["correction refused"];
                return false;
            }
            w.db().commitTrans();
            return true;
        });
        if (how == 3) {
            // A price changes no quantity and asks nothing.
            EXPECT_TRUE(asked.isEmpty()) << asked.join(QLatin1Char('\n')).toStdString();
            EXPECT_EQ(issuedQuantities(), before);
        }
    }

    // Every issue line's batch and quantity.
    QString issuedQuantities()
    {
        QString text;
        for (const char* table : {"expense", "spisanie_point"}) {
            auto rs = w.db().openRecordset(QStringLiteral("select id, id_storage, quantity from %1 order by id").arg(QLatin1String(table)),
                                           db::RecordsetType::Snapshot);
            for (; !rs->eof(); rs->moveNext())
                text += QStringLiteral("%1:%2=%3 ").arg(rs->value(0).toLongLong()).arg(rs->value(1).toLongLong()).arg(rs->value(2).toDouble());
        }
        return text;
    }

    // An approved hand-made document made a draft by "OK" ("Нет"), deleted as the journal deletes a draft,
    // and entered again with the same lines and approved.
    void deleteAndEnterAgain()
    {
        if (handMadeDocuments.empty())
            return;
        const size_t pick = random.bounded(static_cast<int>(handMadeDocuments.size()));
        const auto [kind, id] = handMadeDocuments[pick];
        handMadeDocuments.erase(handMadeDocuments.begin() + static_cast<long>(pick));
        const bool expense = kind == 22;
        const QString header = expense ? QStringLiteral("expence_docum") : QStringLiteral("spisanie");
        const QString lines = expense ? QStringLiteral("expense") : QStringLiteral("spisanie_point");
        const QString key = expense ? QStringLiteral("id_expence_docum") : QStringLiteral("id_spisanie");
        const QDate date = w.value(QStringLiteral("select %1 from %2 where id=%3").arg(expense ? QStringLiteral("ddate") : QStringLiteral("wdate"), header).arg(id))
                               .toDateTime()
                               .date();
        std::vector<std::pair<long long, double>> taken;
        {
            auto rs = w.db().openRecordset(QStringLiteral("select id_storage, quantity from %1 where %2=%3 order by id").arg(lines, key).arg(id),
                                           db::RecordsetType::Snapshot);
            for (; !rs->eof(); rs->moveNext())
                taken.emplace_back(rs->value(0).toLongLong(), rs->value(1).toDouble());
        }
        // "Нет" to the status question: a draft.
        draftAtStatus = true;
        const OkResult drafted = ok(kind, id);
        draftAtStatus = false;
        if (drafted.kind != OkResult::Close)
            return;
        RunInTransaction(w.db(), [&] {
            w.exec(QStringLiteral("delete * from %1 where %2=%3").arg(lines, key).arg(id));
            w.exec(QStringLiteral("delete * from %1 where id=%2").arg(header).arg(id));
        });
        ++met["deleted"];
        const long long again = expense ? w.expenseDocument(QString::number(++number), date, false) : w.writeOff(QString::number(++number), date, false);
        for (const auto& [batch, quantity] : taken) {
            if (expense)
                w.expenseLine(again, batch, quantity, eaterType);
            else
                w.writeOffLine(again, batch, quantity);
        }
        WriteDocumentTotal(w.db(), kind, again);
        if (ok(kind, again).kind == OkResult::Close)
            handMadeDocuments.push_back({kind, again});
    }

    // At most one approved expense per menu-requirement, and every approved expense a menu issue made is
    // the one its menu-requirement names.
    void expectOneExpensePerDay()
    {
        std::map<long long, int> approved;
        for (const auto& [expense, menu] : menuExpenses) {
            if (w.value(QStringLiteral("select status from expence_docum where id=%1").arg(expense)).toInt() == 0)
                continue;
            ++approved[menu];
            EXPECT_EQ(w.count(QStringLiteral("select * from menutr as m inner join menutm as t on t.idm=m.idm where m.id_ex=%1 and "
                                             "t.id_day_menu=%2")
                                  .arg(expense)
                                  .arg(menu)),
                      1)
                << "expense " << expense << " of day menu " << menu << " is named by no menu-requirement of its day";
        }
        for (const auto& [menu, count] : approved)
            EXPECT_LE(count, 1) << "day menu " << menu;
        // Receipts' totals are their lines' too.
        auto rs = w.db().openRecordset(QStringLiteral("select r.id, r.[SUM] from receipt as r"), db::RecordsetType::Snapshot);
        for (; !rs->eof(); rs->moveNext())
            EXPECT_NEAR(rs->value(1).toDouble(),
                        linesInKopecks(QStringLiteral("select s.quantity, s.cost, 0, s.id from storage as s where s.id_receipt=?"), rs->value(0).toLongLong()),
                        1e-9)
                << "receipt " << rs->value(0).toLongLong();
    }

    // The balances at a date, the turnover statement at prices (0504035) and the book of material
    // values agree with the batches, per product and unit: quantity and sum.
    void expectReportsAgree()
    {
        const QDate from = kStart.addDays(-5);
        for (const QDate& date : {kStart.addDays(2), kStart.addDays(6), kStart.addDays(12)}) {
            using Key = std::pair<long long, long long>;
            std::map<Key, std::pair<double, double>> batches, balances, turnover, book;
            BalanceScope scope;
            scope.date = date;
            std::map<long long, double> cost;
            {
                auto rs = w.db().openRecordset(QStringLiteral("select id, cost from storage"), db::RecordsetType::Snapshot);
                for (; !rs->eof(); rs->moveNext())
                    cost[rs->value(0).toLongLong()] = rs->value(1).toDouble();
            }
            for (const BatchStock& stock : BatchBalance::compute(w.db(), scope)) {
                auto& [q, sum] = batches[{stock.productId, stock.unitId}];
                q += stock.remainder();
                sum += stock.remainder() * cost[stock.batchId];
            }
            for (const StoreBalanceLine& line : StoreBalancesAt(w.db(), 0, date)) {
                auto& [q, sum] = balances[{line.productId, line.unitId}];
                q += line.quantity;
                sum += line.sum;
            }
            for (const StoreTurnoverLine& line : StoreTurnoverAtPrices(w.db(), 0, from, date)) {
                auto& [q, sum] = turnover[{line.productId, line.unitId}];
                q += line.closing.quantity;
                sum += line.closing.sum;
            }
            for (const StoreProductJournal& page : StoreMaterialBook(w.db(), 0, from, date)) {
                auto& [q, sum] = book[{page.productId, page.unitId}];
                q += page.closing.quantity;
                sum += page.closing.sum;
            }
            const auto same = [&](const char* report, std::map<Key, std::pair<double, double>> figures) {
                for (const auto& [key, value] : batches) {
                    const auto [q, sum] = figures[key];
                    EXPECT_NEAR(q, value.first, 0.0015) << report << " at " << date.day() << ", product " << key.first;
                    EXPECT_NEAR(sum, value.second, 0.02) << report << " at " << date.day() << ", product " << key.first;
                }
                for (const auto& [key, value] : figures)
                    if (!batches.count(key))
                        EXPECT_NEAR(value.first, 0, 0.0015) << report << " at " << date.day() << ", product " << key.first;
            };
            same("balances", balances);
            same("0504035", turnover);
            same("book", book);
        }
    }
};

} // namespace

TEST_F(CorrectionHistory, CorrectionsKeepOneExpensePerDayNothingBelowZeroAndTheReportsWithTheBatches)
{
    const int histories = 40;
    for (int history = 0; history < histories && !HasFatalFailure(); ++history) {
        w.db().beginTrans();
        days.clear();
        menuExpenses.clear();
        handMadeDocuments.clear();
        const int steps = random.bounded(8, 14);
        for (int step = 0; step < steps && !HasFatalFailure(); ++step) {
            SCOPED_TRACE(testing::Message() << "history " << history << " step " << step);
            const QDate date = anyDay();
            const int what = step < 2 ? step * 2 : random.bounded(12);
            // Now and then a save is cancelled at one of its questions: it must leave the file as it was.
            answering(random.bounded(4) == 0 ? random.bounded(3) : -1);
            if (what < 2) {
                receiptByOk(date);
                ++met["receipt"];
            } else if (what < 4) {
                newDay(date);
                ++met["day"];
            } else if (what < 5) {
                handMadeByOk(22, date);
                ++met["expense"];
            } else if (what < 6) {
                // A write-off dated in the past of what was entered.
                handMadeByOk(25, kStart.addDays(random.bounded(4)));
                ++met["past write-off"];
            } else if (what < 8) {
                if (days.empty())
                    continue;
                Day& day = days[random.bounded(static_cast<int>(days.size()))];
                setEaters(day.point, random.bounded(1, 60));
                issueDay(day);
                ++met["eaters changed"];
            } else if (what < 10) {
                correctBatch();
            } else {
                deleteAndEnterAgain();
            }
            answering(-1);
            expectSoundStock(history, step);
            expectOneExpensePerDay();
            expectReportsAgree();
        }
        w.db().rollback();
    }
    for (const char* what : {"receipt", "day", "expense", "past write-off", "eaters changed", "quantity up", "quantity down", "below issued",
                             "price", "deleted", "cancelled", "correction refused"})
        EXPECT_GT(met[what], 2) << what;
}
