#pragma once
// The remainders the batch-balance service keeps for a connection, brought up to date with every
// change of the file's batches, issues and stores, and the period pass of a run of issues.

#include "logic/stock/BatchCounting.h"

#include "platform/db/Database.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QSet>
#include <algorithm>
#include <iterator>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <tuple>
#include <utility>
#include <vector>

namespace batchbalance {

// The batches a run of issues over a period may take from (see BalancePass), with every counted issue
// line of theirs, read once for the period; the batches the run's own writes touch are read again.
struct PeriodPass {
    struct Line {
        int kind = 0;            // 22 expense, 25 write-off
        long long documentId = 0;
        double date = 0;         // the document's date as the file stores it
        QDate day;
        double quantity = 0;
    };
    struct Batch {
        BatchStock stock;        // what the batch received, and where
        double receivedAt = 0;   // the date it counts from, as stored
        std::optional<double> useBy;
        QDate useByDay;
        double price = 0;
        std::vector<Line> lines;   // in date order
        // What the lines counted up to a day, kept from one issue of a run for the next, which is of
        // that day or later: the sums of lines[0, next), all dated by `end`. Made under the pass's
        // `countedGeneration`; cleared whenever the lines change.
        struct Counted {
            long long generation = -1;
            double end = 0;
            size_t next = 0;
            double expensed = 0, writtenOff = 0;
            QDate expensedLatest, writtenOffLatest;
        };
        mutable Counted counted;
    };
    QSet<long long> products;    // empty: every product
    QDate from;
    bool whole = true;           // to be read anew as a whole
    QSet<long long> touched;     // batches to be read anew
    // Batches whose expense lines, or write-off lines, alone are to be read anew (what they received
    // stands).
    QSet<long long> touchedLines[2];
    QSet<long long> leftOut;     // expenses left out whose batches the pass holds
    // The expenses whose lines the run deleted to write them anew, with the date their lines count at
    // (std::nullopt: they count at no date).
    QHash<long long, std::optional<std::pair<double, QDate>>> rewritten;
    QHash<long long, Batch> batches;
    QHash<long long, QSet<long long>> ofProduct;   // the batches, by product
    // The expenses the last issue left out, in order, and the generation of the batches' kept counts:
    // a count made when more expenses were left out still holds, as long as it passed none of their
    // lines, since every line it counted is counted still; an issue leaving out another one starts a
    // new generation.
    std::vector<long long> countedLeftOut;
    long long countedGeneration = 0;

    void put(const Batch& b)
    {
        drop(b.stock.batchId);
        batches.insert(b.stock.batchId, b);
        ofProduct[b.stock.productId].insert(b.stock.batchId);
        m_inOrder.clear();
    }
    void drop(long long batchId)
    {
        const auto it = batches.constFind(batchId);
        if (it == batches.constEnd())
            return;
        ofProduct[it->stock.productId].remove(batchId);
        batches.erase(it);
        m_inOrder.clear();
    }
    void clearBatches()
    {
        batches.clear();
        ofProduct.clear();
        m_inOrder.clear();
    }

    // The batches of product `productId` in the order they count from (their receipt), so that an issue
    // of a day walks only those received by then; sorted once for the run's issues, anew after the
    // pass's batches change. The pointers hold until the next put, drop or clearBatches.
    const std::vector<const Batch*>& inOrderOf(long long productId) const
    {
        const auto known = m_inOrder.constFind(productId);
        if (known != m_inOrder.constEnd())
            return *known;
        std::vector<const Batch*> list;
        const auto of = ofProduct.constFind(productId);
        if (of != ofProduct.constEnd())
            for (long long id : *of) {
                const auto it = batches.constFind(id);
                if (it != batches.constEnd())
                    list.push_back(&*it);
            }
        std::sort(list.begin(), list.end(), [](const Batch* a, const Batch* b) {
            return std::tie(a->receivedAt, a->stock.batchId) < std::tie(b->receivedAt, b->stock.batchId);
        });
        return *m_inOrder.insert(productId, std::move(list));
    }

    bool covers(const IssueScope& scope, const QDate& day) const
    {
        if (day < from)
            return false;
        if (products.isEmpty())
            return true;
        if (scope.productIds.isEmpty())
            return false;
        for (long long product : scope.productIds)
            if (!products.contains(product))
                return false;
        return true;
    }

private:
    mutable QHash<long long, std::vector<const Batch*>> m_inOrder;
};

// The remainder of every received batch with the approved issues of any date counted, kept for one
// connection. The connection tells it of every row written in the tables a remainder depends on,
// whoever writes it; before each question the batches those rows touch are counted anew from the
// documents (by `counted`, as every balance is), so the kept figures are those of the file as it is,
// inside a transaction as after it. After a rollback, a change of the tables' make-up or a change by
// another connection everything is counted anew.
class KeptRemainders : public db::RowWatch {
public:
    enum Watched { ExpenseLines, WriteOffLines, Expenses, WriteOffs, Batches, Receipts, Stores, WatchedCount };

    std::vector<std::pair<QString, QString>> watchedColumns() const override
    {
        return {{QStringLiteral("expense"), QStringLiteral("id_storage")},
                {QStringLiteral("spisanie_point"), QStringLiteral("id_storage")},
                {QStringLiteral("expence_docum"), QStringLiteral("id")},
                {QStringLiteral("spisanie"), QStringLiteral("id")},
                {QStringLiteral("storage"), QStringLiteral("id")},
                {QStringLiteral("receipt"), QStringLiteral("id")},
                {QStringLiteral("STORAGES"), QStringLiteral("IDSS")}};
    }
    void rowChanged(int table, long long before, long long after) override
    {
        if (table < 0 || table >= WatchedCount)
            return;
        // Every row written since the file was last settled (no transaction open at a question) is
        // noted, so that a rollback costs the batches it undid, not a count of the whole history.
        if (!m_unsettledOverflow) {
            QSet<long long>& unsettled = m_unsettled[table];
            if (before != 0)
                unsettled.insert(before);
            if (after != 0)
                unsettled.insert(after);
            if (++m_unsettledCount > kWholeAfter)
                m_unsettledOverflow = true;
        }
        if (m_whole)
            return;
        QSet<long long>& ids = m_changed[table];
        if (before != 0)
            ids.insert(before);
        if (after != 0)
            ids.insert(after);
        // A long run of changes (an import) is counted anew as a whole, sooner than batch by batch.
        if (++m_changes > kWholeAfter)
            lost();
    }
    void lost() override
    {
        m_whole = true;
        m_changes = 0;
        for (QSet<long long>& ids : m_changed)
            ids.clear();
    }
    // A rollback: the rows written since the file was settled are counted anew (more than the rollback
    // undid, never less).
    void undone() override
    {
        // (rows written before the watch was set up, inside the transaction, were never noted)
        if (m_unsettledOverflow || !m_unsettledComplete) {
            lost();
            return;
        }
        if (m_whole)
            return;
        for (int table = 0; table < WatchedCount; ++table) {
            m_changed[table].unite(m_unsettled[table]);
            m_changes += m_unsettled[table].size();
        }
        if (m_changes > kWholeAfter)
            lost();
    }

    // Brings the figures up to date with the file; false when it could not (a query failed).
    bool bringUpToDate(db::Database& database) { return settle(database, update(database, false)); }
    // The same where that costs no count of the whole history (the end of the work with a file): false,
    // the figures left to be counted, when it would.
    bool bringUpToDateInPart(db::Database& database)
    {
        m_inPartOnly = true;
        const bool brought = !needsWholeCount(database) && bringUpToDate(database) && !m_whole;
        m_inPartOnly = false;
        return brought;
    }
    // Whether bringing them up to date would count the whole history again (nothing counted yet, a long
    // run of changes, or another connection's write), not just the batches written since.
    bool needsWholeCount(db::Database& database) const { return m_whole || database.dataVersion() != m_version; }

    // The figures were counted on another connection to the same file, which has not changed since:
    // they are taken as those of `database` as it is now.
    void takeOverFor(db::Database& database) { m_version = database.dataVersion(); }

    // Brings the period pass up to date with the file, for a question the pass answers: the batches the
    // writes touched go to the pass, and while only issue lines changed the kept figures of those
    // batches are counted anew later, together, at the next question that asks for them (a run of
    // issues then counts them once, not once per document).
    bool bringPassUpToDate(db::Database& database) { return settle(database, update(database, true)); }

    // Every line expense `expenseId` now has was written since the last question, so the batches the
    // writes of its header touch are noted already with those lines: its header needs no reading of
    // its lines to find them.
    void expenseLinesAllNoted(long long expenseId) { m_changed[Expenses].remove(expenseId); }

    // Brings the figures of the batches `batchIds` up to date with the file, for a question that asks
    // of them alone (a document's check on approval): the writes are taken as for the pass, and of the
    // batches whose issue lines alone changed only these are counted anew now, the rest later. A run of
    // issues that checks a document now and then so counts each batch once, not at every check.
    bool bringBatchesUpToDate(db::Database& database, const QSet<long long>& batchIds)
    {
        if (!update(database, true))
            return false;
        try {
            for (int kind = 0; kind < 2; ++kind) {
                QSet<long long> now;
                for (long long id : batchIds)
                    if (m_deferred[kind].contains(id))
                        now.insert(id);
                if (now.isEmpty())
                    continue;
                recountIssues(database, kind == 0 ? kExpenses : kWriteOffs, now);
                m_deferred[kind].subtract(now);
            }
        } catch (const std::exception&) {
            lost();
            return false;
        }
        return settle(database, true);
    }

    qsizetype batchCount() const { return m_batches.size(); }
    // Every kept batch as a whole count gives it (its unit's factor left 0), in no particular order.
    void eachKept(const std::function<void(const BatchStock&, const IssuedOfKinds&)>& each) const
    {
        for (auto it = m_batches.cbegin(); it != m_batches.cend(); ++it)
            each(stockOf(it.key(), *it), it->issued);
    }
    // Keeps the batches a whole count of the file gave elsewhere (the figures kept when it was last
    // closed), filed as that count files them; `takeOverFor` then makes them a connection's.
    void keepCounted(const std::vector<std::pair<BatchStock, IssuedOfKinds>>& batches)
    {
        keepWhole([&](const std::function<void(const BatchStock&, const IssuedOfKinds&)>& each) {
            for (const auto& [stock, issued] : batches)
                each(stock, issued);
        });
        m_unsettledComplete = true;
    }
    // Whether `other` keeps the same figures of every batch, filed alike.
    bool sameFiguresAs(const KeptRemainders& other) const
    {
        if (m_batches.size() != other.m_batches.size() || m_ofProduct.size() != other.m_ofProduct.size()
            || m_receivedOfUnit != other.m_receivedOfUnit)
            return false;
        for (auto it = m_batches.cbegin(); it != m_batches.cend(); ++it) {
            const auto there = other.m_batches.constFind(it.key());
            if (there == other.m_batches.cend() || !(*it == *there))
                return false;
        }
        for (auto it = m_ofProduct.cbegin(); it != m_ofProduct.cend(); ++it) {
            const auto there = other.m_ofProduct.constFind(it.key());
            if (there == other.m_ofProduct.cend() || it->receivedOn != there->receivedOn || it->holding != there->holding
                || it->emptiedOn != there->emptiedOn)
                return false;
        }
        return true;
    }

private:
    // Files every batch `fill` hands over as the whole of what is kept.
    void keepWhole(const std::function<void(const std::function<void(const BatchStock&, const IssuedOfKinds&)>&)>& fill)
    {
        if (m_pass)
            m_pass->whole = true;
        m_batches.clear();
        m_ofProduct.clear();
        m_receivedOfUnit.clear();
        for (QSet<long long>& ids : m_deferred)
            ids.clear();
        m_batches.reserve(int(m_expectedBatches));
        // Filed as read, each list of days in read order, and every list sorted once at the end.
        fill([&](const BatchStock& stock, const IssuedOfKinds& issued) { keep(stock, issued, false); });
        sortDays();
        m_expectedBatches = m_batches.size();
        m_whole = false;
    }

    bool settle(db::Database& database, bool brought)
    {
        // Outside a transaction every row written so far stands for good.
        if (brought && database.transactionLevel() == 0) {
            for (QSet<long long>& ids : m_unsettled)
                ids.clear();
            m_unsettledCount = 0;
            m_unsettledOverflow = false;
            m_unsettledComplete = true;
        }
        return brought;
    }

    bool update(db::Database& database, bool deferIssues)
    {
        try {
            const long long version = database.dataVersion();
            if (version != m_version) {
                m_version = version;
                lost();
            }
            if (m_whole) {
                if (m_inPartOnly)
                    return false;
                keepWhole([&](const std::function<void(const BatchStock&, const IssuedOfKinds&)>& each) { countedWhole(database, each); });
                return true;
            }
            if (m_changes != 0 && !takeChanges(database))
                return false;
            if (!deferIssues) {
                recountIssues(database, kExpenses, m_deferred[0]);
                recountIssues(database, kWriteOffs, m_deferred[1]);
                for (QSet<long long>& ids : m_deferred)
                    ids.clear();
            }
            return true;
        } catch (const std::exception&) {
            lost();
            return false;
        }
    }

    // Takes the rows written since the last question: the batches they touch are handed to the pass, if
    // one is on, and counted anew (those whose issue lines alone changed later, with the deferred). When
    // they are a good part of every batch (a store's row written, over all its batches), the whole is
    // counted anew instead, which costs less than refiling so many one by one; false when that count is
    // not to be made now (bringUpToDateInPart).
    bool takeChanges(db::Database& database)
    {
        {
            QSet<long long> expensed = m_changed[ExpenseLines];
            expensed.unite(idsOfEach(database, QStringLiteral("select distinct id_storage from expense where id_expence_docum in %1"),
                                     m_changed[Expenses]));
            QSet<long long> writtenOff = m_changed[WriteOffLines];
            writtenOff.unite(idsOfEach(database, QStringLiteral("select distinct id_storage from spisanie_point where id_spisanie in %1"),
                                       m_changed[WriteOffs]));
            expensed.remove(0);
            writtenOff.remove(0);
            if (m_changed[Batches].isEmpty() && m_changed[Receipts].isEmpty() && m_changed[Stores].isEmpty()) {
                // Only issues changed: what the batches received stands, and only the sums of the
                // lines of the kind changed are counted anew.
                if (m_pass) {
                    m_pass->touchedLines[0].unite(expensed);
                    m_pass->touchedLines[1].unite(writtenOff);
                }
                m_deferred[0].unite(expensed);
                m_deferred[1].unite(writtenOff);
                m_changes = 0;
                for (QSet<long long>& ids : m_changed)
                    ids.clear();
                return true;
            }
            QSet<long long> batches = expensed;
            batches.unite(writtenOff).unite(m_changed[Batches]);
            // (the batches of a store written are all kept, each with its store: a batch moved to
            // another store is among the batches written)
            if (!m_changed[Stores].isEmpty())
                for (auto it = m_batches.cbegin(); it != m_batches.cend(); ++it)
                    if (m_changed[Stores].contains(it->storeId))
                        batches.insert(it.key());
            const qsizetype wholeFrom = std::max<qsizetype>(kRefiledAtMost, m_batches.size() / 4);
            if (batches.size() <= wholeFrom)
                batches.unite(idsOfEach(database, QStringLiteral("select id from storage where id_receipt in %1"), m_changed[Receipts]));
            batches.remove(0);
            if (batches.size() > wholeFrom) {
                lost();
                if (m_inPartOnly)
                    return false;
                keepWhole([&](const std::function<void(const BatchStock&, const IssuedOfKinds&)>& each) { countedWhole(database, each); });
                return true;
            }
            if (m_pass)
                m_pass->touched.unite(batches);
            // Counted here as a whole, issues and all.
            for (QSet<long long>& ids : m_deferred)
                ids.subtract(batches);
            std::vector<std::pair<BatchStock, IssuedOfKinds>> refiled;
            inParts(batches, [&](const QList<long long>& part) {
                BalanceScope scope;
                scope.date = kEveryDate;
                scope.issuesOfAnyDate = true;
                scope.batchIds = part;
                QHash<long long, IssuedOfKinds> issued;
                for (const BatchStock& stock : counted(database, scope, &issued))
                    refiled.emplace_back(stock, issued.value(stock.batchId));
            });
            refile(batches, refiled);
            m_changes = 0;
            for (QSet<long long>& ids : m_changed)
                ids.clear();
        }
        return true;
    }

public:
    // The batches of the products `productIds` (empty: of every product) and the store `storeId` (0:
    // every store) that may hold something at the end of `date`: received by then, and holding
    // something with every issue counted or issued from after that day (with `anyDate` only the
    // first). Every other batch holds nothing at that date, or is not received by it.
    QSet<long long> mayHold(const QList<long long>& productIds, long long storeId, const QDate& date, bool anyDate) const
    {
        QSet<long long> ids;
        const auto add = [&](long long id) {
            const Kept& k = keptOf(id);
            if ((storeId <= 0 || k.storeId == storeId) && k.receivedOn <= date)
                ids.insert(id);
        };
        // The batches holding something, and those that held something after the day: the ones
        // issued (or written off) last after it. A batch emptied by the day is never looked at.
        const auto addOf = [&](const OfProduct& of) {
            for (long long id : of.holding)
                add(id);
            if (!anyDate)
                for (auto it = after(of.emptiedOn, date); it != of.emptiedOn.end(); ++it)
                    add(it->second);
        };
        eachOfProducts(productIds, addOf);
        return ids;
    }

    // Hands the batches of each of the products `productIds` (empty: of every product) to `each`.
    template <typename Ids, typename Each> void eachOfProducts(const Ids& productIds, Each&& each) const
    {
        if (productIds.isEmpty()) {
            for (auto it = m_ofProduct.cbegin(); it != m_ofProduct.cend(); ++it)
                each(it.value());
            return;
        }
        for (long long product : productIds) {
            const auto of = m_ofProduct.constFind(product);
            if (of != m_ofProduct.constEnd())
                each(*of);
        }
    }

    // The batches of product `productId` in store `storeId` (0: every store) received on the latest day
    // up to the end of `date` that the product was received in it; empty when there is none.
    QList<long long> latestReceived(long long productId, long long storeId, const QDate& date) const
    {
        QList<long long> ids;
        const auto of = m_ofProduct.constFind(productId);
        if (of == m_ofProduct.constEnd())
            return ids;
        QDate latest;
        for (auto it = after(of->receivedOn, date); it != of->receivedOn.begin();) {
            --it;
            if (latest.isValid() && it->first < latest)
                break;
            if (storeId > 0 && m_batches[it->second].storeId != storeId)
                continue;
            latest = it->first;
            ids << it->second;
        }
        return ids;
    }

    // How many batches of product `productId` in unit `unitId` store `storeId` received by the end of `date`.
    int receivedCount(long long productId, long long storeId, long long unitId, const QDate& date) const
    {
        const auto of = m_ofProduct.constFind(productId);
        if (of == m_ofProduct.constEnd())
            return 0;
        int count = 0;
        for (auto it = of->receivedOn.cbegin(); it != of->receivedOn.cend() && it->first <= date; ++it) {
            const Kept& k = m_batches[it->second];
            if (k.storeId == storeId && k.unitId == unitId)
                ++count;
        }
        return count;
    }

    // The batches of the products `productIds` (empty: of every product) that may hold something on a day
    // from `from` on: holding something, issued from on or after `from`, or received then.
    QSet<long long> activeFrom(const QSet<long long>& productIds, const QDate& from) const
    {
        QSet<long long> ids;
        const auto addOf = [&](const OfProduct& of) {
            for (long long id : of.holding)
                ids.insert(id);
            for (auto it = onOrAfter(of.emptiedOn, from); it != of.emptiedOn.end(); ++it)
                ids.insert(it->second);
            for (auto it = onOrAfter(of.receivedOn, from); it != of.receivedOn.end(); ++it)
                ids.insert(it->second);
        };
        eachOfProducts(productIds, addOf);
        return ids;
    }

    // The counted batches received on the days `from` (invalid: from the start) to `to`, by day.
    QList<long long> receivedBetween(const QDate& from, const QDate& to) const
    {
        QList<long long> ids;
        for (const OfProduct& of : m_ofProduct)
            for (auto it = onOrAfter(of.receivedOn, from.isValid() ? from : QDate(1, 1, 1));
                 it != of.receivedOn.end() && it->first <= to; ++it)
                ids << it->second;
        return ids;
    }

    // The product of a counted batch; 0 for a batch not counted.
    long long productOf(long long batchId) const
    {
        const auto it = m_batches.constFind(batchId);
        return it == m_batches.constEnd() ? 0 : it->productId;
    }

    // The period pass of the connection's run of issues, if one is on.
    std::shared_ptr<PeriodPass> pass() const { return m_pass; }
    void setPass(std::shared_ptr<PeriodPass> pass) { m_pass = std::move(pass); }

    // Whether batch `batchId` is received by the end of `date` (and counted at all).
    bool receivedBy(long long batchId, const QDate& date) const
    {
        const auto it = m_batches.constFind(batchId);
        return it != m_batches.constEnd() && it->receivedOn <= date;
    }

    // What batch `batchId` holds at the least at the end of any day it is received by, whichever of its
    // approved issues count there, with `more` taken besides: what it received less every line of any
    // date that takes from it. std::nullopt for a batch not counted.
    std::optional<double> leastHeld(long long batchId, double more) const
    {
        const auto it = m_batches.constFind(batchId);
        if (it == m_batches.constEnd())
            return std::nullopt;
        return it->received - it->issued.first.atMost - it->issued.second.atMost - more;
    }

    // The stock of batch `batchId` at the end of `date` (with `anyDate`: with the approved issues of any
    // date counted), when the kept figures are that count themselves: the batch is received before that
    // day and none of its counted issue lines is dated that day or later, so every line it has counts by
    // the end of `date`. A batch received or issued from on the day itself is left to the documents,
    // which compare the time of a date too. std::nullopt then, and for a batch not counted. Its unit's
    // factor is left 0.
    std::optional<BatchStock> settledBy(long long batchId, const QDate& date, bool anyDate) const
    {
        const auto it = m_batches.constFind(batchId);
        if (it == m_batches.constEnd() || !it->receivedOn.isValid() || it->receivedOn >= date)
            return std::nullopt;
        if (!anyDate && it->lastIssuedOn.isValid() && it->lastIssuedOn >= date)
            return std::nullopt;
        return stockOf(batchId, *it);
    }

    // The products, each with the unit of its batches, that store `storeId` (0: every store) received by
    // the end of `date`: asked of each product, unit and store by its first day, not of every batch.
    std::set<std::pair<long long, long long>> productUnits(long long storeId, const QDate& date) const
    {
        std::set<std::pair<long long, long long>> result;
        for (const auto& [key, days] : m_receivedOfUnit)
            if ((storeId <= 0 || std::get<2>(key) == storeId) && *days.begin() <= date)
                result.insert({std::get<0>(key), std::get<1>(key)});
        return result;
    }

    // The batches of the scope that hold something with the approved issues of any date counted, as
    // `counted` gives them, ordered by batch id: those of `mayHold` with every issue counted, named by
    // `batchIds` when it names any.
    std::vector<BatchStock> holding(const BalanceScope& scope, const QDate& date, const QHash<long long, double>& unitFactors) const
    {
        // The batches of `mayHold` with every issue counted, taken straight from the products' lists.
        const QSet<long long> named(scope.batchIds.cbegin(), scope.batchIds.cend());
        std::vector<BatchStock> result;
        eachOfProducts(scope.productIds, [&](const OfProduct& of) {
            for (long long id : of.holding) {
                if (!named.isEmpty() && !named.contains(id))
                    continue;
                const Kept& k = keptOf(id);
                if ((scope.storeId <= 0 || k.storeId == scope.storeId) && k.receivedOn <= date) {
                    result.push_back(stockOf(id, k));
                    result.back().unitFactor = unitFactors.value(result.back().unitId);
                }
            }
        });
        std::sort(result.begin(), result.end(), [](const BatchStock& a, const BatchStock& b) { return a.batchId < b.batchId; });
        return result;
    }

    std::map<long long, double> remainders() const
    {
        std::map<long long, double> result;
        for (auto it = m_batches.cbegin(); it != m_batches.cend(); ++it)
            result[it.key()] = it->remainder;
        return result;
    }

private:
    struct Kept {
        long long productId = 0;
        long long storeId = 0;
        long long unitId = 0;
        QDate receivedOn;
        QDate lastIssuedOn;
        double remainder = 0;
        double received = 0;
        double expensed = 0;
        double writtenOff = 0;
        IssuedOfKinds issued;    // what the expense lines and the write-off lines issued
        bool operator==(const Kept& o) const
        {
            const auto same = [](const Issued& a, const Issued& b) {
                return a.quantity == b.quantity && a.atMost == b.atMost && a.latest == b.latest;
            };
            return productId == o.productId && storeId == o.storeId && unitId == o.unitId && receivedOn == o.receivedOn
                   && lastIssuedOn == o.lastIssuedOn && remainder == o.remainder && received == o.received && expensed == o.expensed
                   && writtenOff == o.writtenOff && same(issued.first, o.issued.first) && same(issued.second, o.issued.second);
        }
    };
    static constexpr int kWholeAfter = 200000;
    static inline const QDate kEveryDate{9999, 12, 31};

    // Batches by a day of theirs, sorted by day and batch, in one block: a whole count files every
    // batch by appending and sorts once, and a block is let go at once.
    using DayBatches = std::vector<std::pair<QDate, long long>>;
    static DayBatches::const_iterator after(const DayBatches& days, const QDate& date)
    {
        return std::upper_bound(days.cbegin(), days.cend(), std::pair{date, std::numeric_limits<long long>::max()});
    }
    static DayBatches::const_iterator onOrAfter(const DayBatches& days, const QDate& date)
    {
        return std::lower_bound(days.cbegin(), days.cend(), std::pair{date, std::numeric_limits<long long>::min()});
    }
    template <typename T> static void put(std::vector<T>& sorted, const T& value, bool inOrder)
    {
        if (inOrder)
            sorted.insert(std::upper_bound(sorted.begin(), sorted.end(), value), value);
        else
            sorted.push_back(value);
    }
    template <typename T> static void take(std::vector<T>& sorted, const T& value)
    {
        const auto it = std::lower_bound(sorted.begin(), sorted.end(), value);
        if (it != sorted.end() && *it == value)
            sorted.erase(it);
    }

    // The batches of one product: by the day received; those holding something; the others by the day
    // of their last issue.
    struct OfProduct {
        DayBatches receivedOn;
        std::vector<long long> holding;   // the batches holding something, by id
        DayBatches emptiedOn;
    };

    // Sorts every list of days filed out of order by a whole count.
    void sortDays()
    {
        for (OfProduct& of : m_ofProduct) {
            std::sort(of.receivedOn.begin(), of.receivedOn.end());
            std::sort(of.emptiedOn.begin(), of.emptiedOn.end());
        }
        for (auto& [key, days] : m_receivedOfUnit)
            std::sort(days.begin(), days.end());
    }

    // The stock of a kept batch; its unit's factor is not kept (units are not watched).
    static BatchStock stockOf(long long batchId, const Kept& k)
    {
        BatchStock stock;
        stock.batchId = batchId;
        stock.productId = k.productId;
        stock.storeId = k.storeId;
        stock.unitId = k.unitId;
        stock.received = k.received;
        stock.expensed = k.expensed;
        stock.writtenOff = k.writtenOff;
        stock.receivedOn = k.receivedOn;
        stock.lastIssuedOn = k.lastIssuedOn;
        return stock;
    }

    // Counts anew what the lines of table `t` issued from the kept batches `batchIds`, all else of
    // theirs standing; a batch not kept is not received, which issues do not change.
    void recountIssues(db::Database& database, const IssueTable& t, const QSet<long long>& batchIds)
    {
        QSet<long long> changed;
        std::vector<std::pair<BatchStock, IssuedOfKinds>> refiled;
        inParts(batchIds, [&](const QList<long long>& part) {
            BalanceScope scope;
            scope.date = kEveryDate;
            scope.issuesOfAnyDate = true;
            scope.batchIds = part;
            const QHash<long long, Issued> sums = issuedPerBatch(database, t, scope, kEveryDate);
            for (long long id : part) {
                const auto it = m_batches.constFind(id);
                if (it == m_batches.constEnd())
                    continue;
                BatchStock stock = stockOf(id, *it);
                IssuedOfKinds kinds = it->issued;
                const Issued issued = sums.value(id);
                Issued& kept = t.kind == kExpenseKind ? kinds.first : kinds.second;
                if (kept.quantity == issued.quantity && kept.atMost == issued.atMost && kept.latest == issued.latest)
                    continue;   // the lines changed count as they did (a document not approved)
                kept = issued;
                (t.kind == kExpenseKind ? stock.expensed : stock.writtenOff) = std::max(0.0, issued.quantity);
                stock.lastIssuedOn = std::max(kinds.first.latest, kinds.second.latest);
                changed.insert(id);
                refiled.emplace_back(stock, kinds);
            }
        });
        refile(changed, refiled);
    }

    // Files the batches `ids` anew as `counted` gives them (a batch of `ids` not among them is no longer
    // received). A few are taken out and put back one by one; many at once, each list of days they are
    // in read through once and sorted once, so that a store's thousands of batches cost no more than
    // the lists they are in.
    void refile(const QSet<long long>& ids, const std::vector<std::pair<BatchStock, IssuedOfKinds>>& counted)
    {
        if (ids.size() <= kOneByOne) {
            for (long long id : ids)
                forget(id);
            for (const auto& [stock, issued] : counted)
                keep(stock, issued);
            return;
        }
        QSet<long long> products;
        std::map<std::tuple<long long, long long, long long>, std::vector<QDate>> goneOfUnit;
        for (long long id : ids) {
            const auto it = m_batches.constFind(id);
            if (it == m_batches.constEnd())
                continue;
            products.insert(it->productId);
            goneOfUnit[{it->productId, it->unitId, it->storeId}].push_back(it->receivedOn);
        }
        const auto gone = [&](const std::pair<QDate, long long>& day) { return ids.contains(day.second); };
        for (long long product : products) {
            const auto of = m_ofProduct.find(product);
            if (of == m_ofProduct.end())
                continue;
            std::erase_if(of->receivedOn, gone);
            std::erase_if(of->holding, [&](long long id) { return ids.contains(id); });
            std::erase_if(of->emptiedOn, gone);
            if (of->receivedOn.empty())
                m_ofProduct.erase(of);
        }
        // (the days of a unit are a sorted list with repeats: each batch gone takes one of its day)
        for (auto& [key, days] : goneOfUnit) {
            const auto ofUnit = m_receivedOfUnit.find(key);
            if (ofUnit == m_receivedOfUnit.end())
                continue;
            std::sort(days.begin(), days.end());
            std::vector<QDate> left;
            left.reserve(ofUnit->second.size());
            std::set_difference(ofUnit->second.begin(), ofUnit->second.end(), days.begin(), days.end(), std::back_inserter(left));
            if (left.empty())
                m_receivedOfUnit.erase(ofUnit);
            else
                ofUnit->second = std::move(left);
        }
        for (long long id : ids)
            m_batches.remove(id);
        std::set<std::tuple<long long, long long, long long>> units;
        for (const auto& [stock, issued] : counted) {
            keep(stock, issued, false);
            products.insert(stock.productId);
            units.insert({stock.productId, stock.unitId, stock.storeId});
        }
        for (long long product : products) {
            const auto of = m_ofProduct.find(product);
            if (of == m_ofProduct.end())
                continue;
            std::sort(of->receivedOn.begin(), of->receivedOn.end());
            std::sort(of->holding.begin(), of->holding.end());
            std::sort(of->emptiedOn.begin(), of->emptiedOn.end());
        }
        for (const auto& key : units)
            if (const auto ofUnit = m_receivedOfUnit.find(key); ofUnit != m_receivedOfUnit.end())
                std::sort(ofUnit->second.begin(), ofUnit->second.end());
    }

    // Files a batch; its days in their order unless `inOrder` is false (a whole count, sorted after).
    // The kept figures of a batch (none kept: a batch of nothing).
    const Kept& keptOf(long long batchId) const
    {
        static const Kept none;
        const auto it = m_batches.constFind(batchId);
        return it == m_batches.constEnd() ? none : *it;
    }
    // A product's holding batches stay in the order of their ids, each once: read through whole on
    // every count, they are kept as a plain list rather than a set of mostly empty buckets.
    static void putHolding(std::vector<long long>& ids, long long id)
    {
        const auto at = std::lower_bound(ids.begin(), ids.end(), id);
        if (at == ids.end() || *at != id)
            ids.insert(at, id);
    }
    static void takeHolding(std::vector<long long>& ids, long long id)
    {
        const auto at = std::lower_bound(ids.begin(), ids.end(), id);
        if (at != ids.end() && *at == id)
            ids.erase(at);
    }
    void keep(const BatchStock& stock, const IssuedOfKinds& issued, bool inOrder = true)
    {
        const Kept k{stock.productId, stock.storeId, stock.unitId, stock.receivedOn, stock.lastIssuedOn, stock.remainder(),
                     stock.received, stock.expensed, stock.writtenOff, issued};
        m_batches.insert(stock.batchId, k);
        OfProduct& of = m_ofProduct[stock.productId];
        put(of.receivedOn, {k.receivedOn, stock.batchId}, inOrder);
        put(m_receivedOfUnit[{stock.productId, stock.unitId, stock.storeId}], k.receivedOn, inOrder);
        if (k.remainder != 0)
            putHolding(of.holding, stock.batchId);
        else
            put(of.emptiedOn, {k.lastIssuedOn, stock.batchId}, inOrder);
    }
    void forget(long long batchId)
    {
        const auto it = m_batches.constFind(batchId);
        if (it == m_batches.constEnd())
            return;
        const auto ofProduct = m_ofProduct.find(it->productId);
        if (ofProduct != m_ofProduct.end()) {
            take(ofProduct->receivedOn, {it->receivedOn, batchId});
            takeHolding(ofProduct->holding, batchId);
            take(ofProduct->emptiedOn, {it->lastIssuedOn, batchId});
            if (ofProduct->receivedOn.empty())
                m_ofProduct.erase(ofProduct);
        }
        const auto ofUnit = m_receivedOfUnit.find({it->productId, it->unitId, it->storeId});
        if (ofUnit != m_receivedOfUnit.end()) {
            take(ofUnit->second, it->receivedOn);
            if (ofUnit->second.empty())
                m_receivedOfUnit.erase(ofUnit);
        }
        m_batches.erase(it);
    }

    bool m_whole = true;
    bool m_inPartOnly = false;   // no whole count now (bringUpToDateInPart)
    // The most batches refiled one by one however few of all they are; more than a quarter of all are
    // counted anew as a whole.
    static constexpr qsizetype kRefiledAtMost = 1024;
    // The most batches taken out and put back one by one (see refile).
    static constexpr qsizetype kOneByOne = 8;
    // The rows written since the file was last settled, by watched table.
    QSet<long long> m_unsettled[WatchedCount];
    long long m_unsettledCount = 0;
    bool m_unsettledOverflow = false;
    // Whether the watch has seen every row written since the file was last settled: not before the
    // first question outside a transaction.
    bool m_unsettledComplete = false;
    std::shared_ptr<PeriodPass> m_pass;
    long long m_version = -1;
    long long m_changes = 0;
    QSet<long long> m_changed[WatchedCount];
    // Batches whose expense lines, or write-off lines, changed during a run of issues, to be counted
    // anew at the next question outside the run.
    QSet<long long> m_deferred[2];
    QHash<long long, Kept> m_batches;
    qsizetype m_expectedBatches = 0;   // how many the last whole count kept
    QHash<long long, OfProduct> m_ofProduct;   // every batch, by product
    // The days every batch was received, by product, unit and store.
    std::map<std::tuple<long long, long long, long long>, std::vector<QDate>> m_receivedOfUnit;
};

// The connection's kept remainders, set up on the first question.
std::shared_ptr<KeptRemainders> keptRemaindersOf(db::Database& database);

}  // namespace batchbalance
