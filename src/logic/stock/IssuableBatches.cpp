// The batches an issue may take from: counted at the issue's day, or from the period pass of a run of
// issues that reads every batch of the period once.
#include "logic/stock/BatchBalance.h"

#include "logic/stock/BatchCounting.h"
#include "logic/stock/KeptRemainders.h"

#include "platform/db/Database.h"
#include "platform/db/JetParameters.h"
#include "platform/db/JetValue.h"
#include "platform/db/Recordset.h"
#include "platform/db/StoredValue.h"

#include <QHash>
#include <QSet>
#include <algorithm>

namespace batchbalance {
namespace {

// Puts `line` among the lines of `batch`, which are kept in date order (lines of one date in the order
// they came), so that an issue of a day reads them only up to its day.
void putLine(PeriodPass::Batch& batch, const PeriodPass::Line& line)
{
    batch.counted = {};
    auto& lines = batch.lines;
    if (lines.empty() || lines.back().date <= line.date) {
        lines.push_back(line);
        return;
    }
    lines.insert(std::upper_bound(lines.begin(), lines.end(), line.date,
                                  [](double date, const PeriodPass::Line& l) { return date < l.date; }),
                 line);
}

// Reads into the pass every approved issue line of table `t` of the batches of `list` (their ids as `?`
// marks, valued by `params`) that the pass holds.
void readLinesIntoPass(db::Database& database, PeriodPass& pass, const IssueTable& t, const QString& list, const db::SqlParams& params)
{
    // Read row by row as they come: a period's lines are many.
    database.eachRow(QStringLiteral("select l.id_storage, d.id, d.%1, l.quantity from %2 as l inner join %3 as d on "
                                    "l.%4=d.id where d.status=-1 and l.id_storage in %5")
                         .arg(QString::fromLatin1(t.dateField), QString::fromLatin1(t.lines), QString::fromLatin1(t.header),
                              QString::fromLatin1(t.documentKey), list),
                     params, [&](const db::RowValues& line) {
                         const auto b = pass.batches.find(line.whole(0));
                         if (b == pass.batches.end())
                             return;
                         const std::optional<double> date = line.dateNumber(2);
                         if (!date)
                             return;   // a line without a date counts at no date
                         putLine(*b, {t.kind, line.whole(1), *date, line.day(2), line.number(3)});
                     });
}

// Reads the batches `ids` into the pass: what each received, where and when, its use-by date and every
// approved issue line of it. A batch no longer counted is left out.
void readIntoPass(db::Database& database, PeriodPass& pass, const QSet<long long>& ids)
{
    for (long long id : ids)
        pass.drop(id);
    // Parts of one length, the last filled up: a period's thousands of batches make one statement of
    // each kind, translated once, rather than a long one and another of the rest's length.
    constexpr qsizetype kPart = 256;
    inParts(ids, [&](const QList<long long>& part) {
        db::SqlParams params;
        const QString list = db::IdParameterList(part, params, kPart);
        auto rs = database.openRecordset(
            QStringLiteral("select s.id, s.id_product, s.IDSS, s.quantity, s.id_ed_izmer, e.koef, %1, s.date_realization, s.cost from "
                           "(storage as s left join receipt as r on s.id_receipt=r.id) left join ed_izmer as e on e.id=s.id_ed_izmer "
                           "where iif(s.status=-1,s.status,r.status)=-1 and %2 and s.id in %3")
                .arg(kReceivedOn, kStoreExists, list),
            db::RecordsetType::Snapshot, params);
        for (; !rs->eof(); rs->moveNext()) {
            PeriodPass::Batch b;
            b.stock.batchId = whole(rs->value(0));
            b.stock.productId = whole(rs->value(1));
            b.stock.storeId = whole(rs->value(2));
            b.stock.received = number(rs->value(3));
            b.stock.unitId = whole(rs->value(4));
            b.stock.unitFactor = number(rs->value(5));
            const std::optional<double> received = db::JetValue::toDateNumber(rs->value(6));
            if (!received)
                continue;   // never counted at any date
            b.receivedAt = *received;
            b.stock.receivedOn = dayOf(rs->value(6));
            b.useBy = db::JetValue::toDateNumber(rs->value(7));
            b.useByDay = dayOf(rs->value(7));
            b.price = number(rs->value(8));
            pass.put(b);
        }
        rs.reset();
        for (const IssueTable* t : {&kExpenses, &kWriteOffs})
            readLinesIntoPass(database, pass, *t, list, params);
    }, kPart);
}

// Reads anew the issue lines of table `t` of the batches `ids` the pass holds: what they received stands.
void readLinesAgain(db::Database& database, PeriodPass& pass, const IssueTable& t, const QSet<long long>& ids)
{
    QList<long long> held;
    for (long long id : ids) {
        const auto b = pass.batches.find(id);
        if (b == pass.batches.end())
            continue;
        auto& lines = b->lines;
        lines.erase(std::remove_if(lines.begin(), lines.end(), [&](const PeriodPass::Line& l) { return l.kind == t.kind; }), lines.end());
        b->counted = {};
        held << id;
    }
    inParts(held, [&](const QList<long long>& part) {
        db::SqlParams params;
        const QString list = db::IdParameterList(part, params);
        readLinesIntoPass(database, pass, t, list, params);
    });
}

// Brings the pass up to date with the file: the batches the writes since the last question touched (or
// all of them) are read anew, those whose issue lines alone changed only for those lines. False when
// the kept remainders cannot be had.
bool bringPassUpToDate(db::Database& database, KeptRemainders& kept, PeriodPass& pass)
{
    // A pass read as a whole starts from the kept figures as they are, nothing deferred.
    if (!(pass.whole ? kept.bringUpToDate(database) : kept.bringPassUpToDate(database)))
        return false;
    if (pass.whole) {
        pass.clearBatches();
        pass.touched.clear();
        for (QSet<long long>& ids : pass.touchedLines)
            ids.clear();
        pass.leftOut.clear();
        readIntoPass(database, pass, kept.activeFrom(pass.products, pass.from));
        pass.whole = false;
        return true;
    }
    if (!pass.touched.isEmpty()) {
        QSet<long long> again;
        for (long long id : std::as_const(pass.touched)) {
            const long long product = kept.productOf(id);
            if (product != 0 && (pass.products.isEmpty() || pass.products.contains(product)))
                again.insert(id);
            else
                pass.drop(id);
        }
        pass.touched.clear();
        for (QSet<long long>& ids : pass.touchedLines)
            ids.subtract(again);
        readIntoPass(database, pass, again);
    }
    // A batch the pass does not hold yet whose lines changed is read as a whole.
    QSet<long long> unheld;
    for (const QSet<long long>& ids : pass.touchedLines)
        for (long long id : ids)
            if (!pass.batches.contains(id)) {
                const long long product = kept.productOf(id);
                if (product != 0 && (pass.products.isEmpty() || pass.products.contains(product)))
                    unheld.insert(id);
            }
    readIntoPass(database, pass, unheld);
    readLinesAgain(database, pass, kExpenses, pass.touchedLines[0].subtract(unheld));
    readLinesAgain(database, pass, kWriteOffs, pass.touchedLines[1].subtract(unheld));
    for (QSet<long long>& ids : pass.touchedLines)
        ids.clear();
    return true;
}

// Reads into the pass the batches of the expenses `leftOut` that it does not hold yet: what such an
// expense took holds again when it is left out, whatever its date.
void passLeftOut(db::Database& database, PeriodPass& pass, const QList<long long>& leftOut)
{
    QSet<long long> expenses;
    for (long long id : leftOut)
        if (!pass.leftOut.contains(id))
            expenses.insert(id);
    if (expenses.isEmpty())
        return;
    pass.leftOut.unite(expenses);
    QSet<long long> batches = idsOfEach(database, QStringLiteral("select distinct id_storage from expense where id_expence_docum in %1"),
                                        expenses);
    for (auto it = batches.begin(); it != batches.end();)
        it = pass.batches.contains(*it) ? batches.erase(it) : std::next(it);
    if (!pass.products.isEmpty()) {
        QSet<long long> ofProducts;
        const std::shared_ptr<KeptRemainders> kept = keptRemaindersOf(database);
        for (long long id : std::as_const(batches))
            if (pass.products.contains(kept->productOf(id)))
                ofProducts.insert(id);
        batches = ofProducts;
    }
    readIntoPass(database, pass, batches);
}

// What an issue dated `day` may take, from the pass: as BatchBalance::issuable counts it.
std::vector<IssuableBatch> issuableFromPass(PeriodPass& pass, const IssueScope& scope, const QDate& day)
{
    std::vector<IssuableBatch> result;
    const double end = db::JetValue::toJetDate(day);
    const QSet<long long> products(scope.productIds.cbegin(), scope.productIds.cend());
    // A run leaves out the expenses issued after this one, many of them: looked up in order.
    std::vector<long long> leftOut(scope.leftOutExpenseIds.cbegin(), scope.leftOutExpenseIds.cend());
    std::sort(leftOut.begin(), leftOut.end());
    leftOut.erase(std::unique(leftOut.begin(), leftOut.end()), leftOut.end());
    const auto isLeftOut = [&leftOut](long long expenseId) { return std::binary_search(leftOut.begin(), leftOut.end(), expenseId); };
    // The batches' kept counts hold while each issue leaves out no expense the one before counted (a
    // run's issues leave out fewer and fewer).
    if (!std::includes(pass.countedLeftOut.begin(), pass.countedLeftOut.end(), leftOut.begin(), leftOut.end()))
        ++pass.countedGeneration;
    pass.countedLeftOut = leftOut;
    const long long generation = pass.countedGeneration;
    // The batches of the scope's products received by the day (each product's in the order they were
    // received, kept for the run), or every batch.
    std::vector<const PeriodPass::Batch*> ofScope;
    if (products.isEmpty()) {
        for (const PeriodPass::Batch& b : pass.batches)
            ofScope.push_back(&b);
    } else {
        for (long long product : products)
            for (const PeriodPass::Batch* b : pass.inOrderOf(product)) {
                if (b->receivedAt > end)
                    break;
                ofScope.push_back(b);
            }
    }
    for (const PeriodPass::Batch* batch : ofScope) {
        const PeriodPass::Batch& b = *batch;
        if ((scope.storeId > 0 && b.stock.storeId != scope.storeId) || b.receivedAt > end || (b.useBy && *b.useBy < end))
            continue;
        // Counted on from what an earlier issue of the run counted up to its day, where that holds.
        PeriodPass::Batch::Counted& counted = b.counted;
        if (counted.generation != generation || counted.end > end) {
            counted = {};
            counted.generation = generation;
        }
        bool passedOver = false;
        size_t next = counted.next;
        for (; next < b.lines.size(); ++next) {
            const PeriodPass::Line& line = b.lines[next];
            if (line.date > end)
                break;   // the lines are in date order
            if (line.kind == kExpenseKind && isLeftOut(line.documentId)) {
                passedOver = true;
                continue;
            }
            if (line.kind == kExpenseKind) {
                counted.expensed += line.quantity;
                counted.expensedLatest = std::max(counted.expensedLatest, line.day);
            } else {
                counted.writtenOff += line.quantity;
                counted.writtenOffLatest = std::max(counted.writtenOffLatest, line.day);
            }
        }
        counted.next = next;
        counted.end = end;
        const double expensedQuantity = std::max(0.0, counted.expensed), writtenOffQuantity = std::max(0.0, counted.writtenOff);
        const QDate lastIssuedOn = std::max(counted.expensedLatest, counted.writtenOffLatest);
        // A line passed over may count for a later issue that no longer leaves its expense out.
        if (passedOver)
            counted = {};
        // Most batches a long period holds are emptied by the day: what rounds to nothing or less at
        // the thousandth is passed over unrounded.
        if (b.stock.received - expensedQuantity - writtenOffQuantity < 0.0004)
            continue;
        BatchStock stock = b.stock;
        stock.expensed = expensedQuantity;
        stock.writtenOff = writtenOffQuantity;
        stock.lastIssuedOn = lastIssuedOn;
        const double remainder = stock.remainder();
        if (remainder <= 0)
            continue;
        const double factor = stock.unitFactor;
        result.push_back({stock, remainder, factor == 0 ? 1.0 : factor, b.useByDay, stock.receivedOn, b.price});
    }
    return result;
}

}  // namespace
}  // namespace batchbalance

using namespace batchbalance;

BalancePass::BalancePass(db::Database& database, const QList<long long>& productIds, const QDate& from) : m_database(database)
{
    const std::shared_ptr<KeptRemainders> kept = keptRemaindersOf(database);
    if (kept->pass())
        return;   // the run inside another one takes from the outer pass
    auto pass = std::make_shared<PeriodPass>();
    pass->products = QSet<long long>(productIds.cbegin(), productIds.cend());
    pass->from = from;
    kept->setPass(pass);
    m_on = true;
}

BalancePass::~BalancePass()
{
    if (m_on)
        keptRemaindersOf(m_database)->setPass(nullptr);
}

std::vector<IssuableBatch> BatchBalance::issuable(db::Database& database, const IssueScope& issue)
{
    std::vector<IssuableBatch> result;
    const QDate day = issue.date.isValid() ? issue.date : QDate::currentDate();
    // A run of issues over a period takes from the batches its pass read once.
    if (const std::shared_ptr<PeriodPass> pass = keptRemaindersOf(database)->pass(); pass && pass->covers(issue, day)) {
        try {
            if (bringPassUpToDate(database, *keptRemaindersOf(database), *pass)) {
                passLeftOut(database, *pass, issue.leftOutExpenseIds);
                result = issuableFromPass(*pass, issue, day);
                std::sort(result.begin(), result.end(),
                          [](const IssuableBatch& a, const IssuableBatch& b) { return a.stock.batchId < b.stock.batchId; });
                return result;
            }
        } catch (const std::exception&) {
            pass->whole = true;
        }
        result.clear();
    }
    try {
        // The batches of the products that hold something at the issue's day; then what the issue
        // order needs to know of them, those past their use-by date at that day passed over.
        BalanceScope scope;
        scope.date = day;
        scope.leftOutExpenseIds = issue.leftOutExpenseIds;
        scope.productIds = issue.productIds;
        scope.storeId = issue.storeId;
        scope.holdingOnly = true;
        QHash<long long, BatchStock> holding;
        QList<long long> batchIds;
        for (const BatchStock& stock : compute(database, scope))
            if (stock.remainder() > 0) {
                holding.insert(stock.batchId, stock);
                batchIds << stock.batchId;
            }
        inParts(batchIds, [&](const QList<long long>& part) {
            db::SqlParams params;
            const QString ids = db::IdParameterList(part, params);
            params.push_back(day);
            auto rs = database.openRecordset(QStringLiteral("select s.id, e.koef, s.date_realization, %1, s.cost from (storage as s left join "
                                                            "receipt as r on s.id_receipt=r.id) left join ed_izmer as e on "
                                                            "s.id_ed_izmer=e.id where s.id in %2 and (s.date_realization is null or "
                                                            "s.date_realization>=?)")
                                                 .arg(kReceivedOn, ids),
                                             db::RecordsetType::Snapshot, params);
            for (; !rs->eof(); rs->moveNext()) {
                const BatchStock& stock = holding[whole(rs->value(0))];
                const double factor = number(rs->value(1));
                result.push_back({stock, stock.remainder(), factor == 0 ? 1.0 : factor, dayOf(rs->value(2)), dayOf(rs->value(3)),
                                  number(rs->value(4))});
            }
        });
    } catch (const std::exception&) {
        result.clear();
    }
    std::sort(result.begin(), result.end(), [](const IssuableBatch& a, const IssuableBatch& b) { return a.stock.batchId < b.stock.batchId; });
    return result;
}

void BatchBalance::deleteExpenseLines(db::Database& database, long long expenseId)
{
    const std::shared_ptr<KeptRemainders> kept = keptRemaindersOf(database);
    const std::shared_ptr<PeriodPass> pass = kept->pass();
    const auto remove = [&] { database.execute(QStringLiteral("delete * from expense where id_expence_docum=?"), {expenseId}); };
    // Up to date before the delete, the pass takes what the delete touches as its own.
    if (!pass || pass->whole || !bringPassUpToDate(database, *kept, *pass)) {
        remove();
        return;
    }
    std::optional<std::pair<double, QDate>> counts;
    {
        // Its lines count as the pass reads them: those of an approved expense, at its date.
        auto rs = database.openRecordset(QStringLiteral("select ddate from expence_docum where id=? and status=-1"),
                                         db::RecordsetType::Snapshot, {expenseId});
        if (!rs->eof())
            if (const std::optional<double> date = db::JetValue::toDateNumber(rs->value(0)))
                counts = std::pair{*date, dayOf(rs->value(0))};
    }
    remove();
    if (!kept->bringPassUpToDate(database) || !pass->touched.isEmpty() || !pass->touchedLines[1].isEmpty()) {
        pass->whole = true;
        return;
    }
    for (long long id : std::as_const(pass->touchedLines[0])) {
        const auto b = pass->batches.find(id);
        if (b == pass->batches.end())
            continue;
        auto& lines = b->lines;
        lines.erase(std::remove_if(lines.begin(), lines.end(),
                                   [&](const PeriodPass::Line& l) { return l.kind == kExpenseKind && l.documentId == expenseId; }),
                    lines.end());
        b->counted = {};
    }
    pass->touchedLines[0].clear();
    pass->rewritten.insert(expenseId, counts);
}

void BatchBalance::expenseLinesWritten(db::Database& database, long long expenseId, const std::vector<std::pair<long long, double>>& lines)
{
    const std::shared_ptr<KeptRemainders> kept = keptRemaindersOf(database);
    const std::shared_ptr<PeriodPass> pass = kept->pass();
    if (!pass || pass->whole || !pass->rewritten.contains(expenseId))
        return;
    const std::optional<std::pair<double, QDate>> counts = pass->rewritten.take(expenseId);
    // Its old lines were taken when they were deleted and its new ones are noted as they were written.
    kept->expenseLinesAllNoted(expenseId);
    // Anything but the expense's own writes is read anew as usual.
    if (!kept->bringPassUpToDate(database) || !pass->touched.isEmpty() || !pass->touchedLines[1].isEmpty())
        return;
    QSet<long long> written;
    for (const auto& [batchId, quantity] : lines) {
        if (!pass->batches.contains(batchId))
            return;
        written.insert(batchId);
    }
    if (written != pass->touchedLines[0])
        return;
    if (counts)
        for (const auto& [batchId, quantity] : lines)
            putLine(*pass->batches.find(batchId), {kExpenseKind, expenseId, counts->first, counts->second, quantity});
    pass->touchedLines[0].clear();
}
