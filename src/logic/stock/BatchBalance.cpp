#include "logic/stock/BatchBalance.h"

#include "platform/db/Database.h"
#include "platform/db/JetParameters.h"
#include "platform/db/JetValue.h"
#include "platform/db/Recordset.h"
#include "platform/db/StoredValue.h"

#include <QHash>
#include <QSet>
#include <QLocale>
#include <QStringList>
#include <algorithm>
#include <functional>
#include <limits>
#include <tuple>

namespace {

using db::stored::number;
using db::stored::whole;
using db::stored::dayOf;

// The day of a date field; invalid for none.
// The sums of the counted lines of one issuing kind, per batch.
struct IssueTable {
    const char* lines;        // the line table
    const char* header;       // the document table
    const char* documentKey;  // the line's key of its document
    const char* dateField;    // the document's date
    int kind;                 // 22 expense, 25 write-off
};

// A batch counts only while its store exists. Asked of each batch rather than as a list of stores, so
// that a product or batch filter picks the batches through its index: a store's list would match the
// whole history and be chosen instead.
const QString kStoreExists = QStringLiteral("exists (select st.IDSS from STORAGES as st where st.IDSS=s.IDSS)");

// The day a batch counts from: the receipt's date, or the date of a batch entered as a balance.
const QString kReceivedOn = QStringLiteral("iif(s.status=-1,iif(not s.rddate is null,s.rddate,#01/01/1990#),r.rdate)");

constexpr int kExpenseKind = 22;
const IssueTable kExpenses = {"expense", "expence_docum", "id_expence_docum", "ddate", 22};
const IssueTable kWriteOffs = {"spisanie_point", "spisanie", "id_spisanie", "wdate", 25};

// What the counted lines of one kind issued from each batch, and the latest date among them.
struct Issued {
    double quantity = 0;
    double atMost = 0;   // the sum of the lines that take something (a correcting line gives back)
    QDate latest;
};

QHash<long long, Issued> issuedPerBatch(db::Database& database, const IssueTable& t, const BalanceScope& scope,
                                        const QDate& day)
{
    const QString lines = QString::fromLatin1(t.lines);
    db::SqlParams params;
    if (scope.documentKind == t.kind && scope.documentId > 0)
        params.push_back(scope.documentId);
    QString approved = QStringLiteral("d.status=-1");
    if (!scope.issuesOfAnyDate) {
        approved += QStringLiteral(" and d.%1<=?").arg(QString::fromLatin1(t.dateField));
        params.push_back(day);
    }
    QString counted = QStringLiteral("(%1)").arg(approved);
    if (scope.documentKind == t.kind && scope.documentId > 0)
        counted = QStringLiteral("(d.id=? or %1)").arg(counted);
    QString sql = QStringLiteral("select l.id_storage, sum(l.quantity) as q, max(iif(d.%5 is null,#12/31/9999#,d.%5)) as dl, "
                                 "sum(iif(l.quantity>0,l.quantity,0)) as qp from %1 as l inner join %2 as d on l.%3=d.id where %4")
                      .arg(lines, QString::fromLatin1(t.header), QString::fromLatin1(t.documentKey), counted,
                           QString::fromLatin1(t.dateField));
    if (t.kind == kExpenseKind) {
        QList<long long> leftOut = scope.leftOutExpenseIds;
        if (scope.leftOutExpenseId > 0)
            leftOut << scope.leftOutExpenseId;
        if (!leftOut.isEmpty())
            sql += QStringLiteral(" and d.id not in ") + db::IdParameterList(leftOut, params);
    }
    if (scope.leftOutLineKind == t.kind && scope.leftOutLineId > 0) {
        sql += QStringLiteral(" and l.id<>?");
        params.push_back(scope.leftOutLineId);
    }
    // Named batches are read through their lines alone: a product's or a store's batches would match
    // their whole history, and the engine might choose them instead. The sums of batches outside the
    // scope are never asked for.
    if (!scope.batchIds.isEmpty())
        sql += QStringLiteral(" and l.id_storage in ") + db::IdParameterList(scope.batchIds, params);
    else if (!scope.productIds.isEmpty())
        sql += QStringLiteral(" and l.id_storage in (select id from storage where id_product in %1)")
                   .arg(db::IdParameterList(scope.productIds, params));
    else if (scope.storeId > 0) {
        sql += QStringLiteral(" and l.id_storage in (select id from storage where IDSS=?)");
        params.push_back(scope.storeId);
    }
    sql += QStringLiteral(" group by l.id_storage");

    QHash<long long, Issued> sums;
    auto rs = database.openRecordset(sql, db::RecordsetType::Snapshot, params);
    for (; !rs->eof(); rs->moveNext())
        sums.insert(whole(rs->value(0)), {number(rs->value(1)), number(rs->value(3)), dayOf(rs->value(2))});
    return sums;
}

// What a batch's counted expense lines and write-off lines issued.
using IssuedOfKinds = std::pair<Issued, Issued>;

// The received batches of the scope with what they issued (see BatchBalance::compute), and when
// `issued` is given what their counted lines of each kind issued; throws when a query fails.
std::vector<BatchStock> counted(db::Database& database, const BalanceScope& scope, QHash<long long, IssuedOfKinds>* issued = nullptr)
{
    std::vector<BatchStock> result;
    const QDate day = scope.date.isValid() ? scope.date : QDate::currentDate();
    db::SqlParams params{day};
    QString sql = QStringLiteral(
                      "select s.id, s.id_product, s.IDSS, s.quantity, s.id_ed_izmer, e.koef, %2 from (storage as s left join "
                      "receipt as r on s.id_receipt=r.id) left join ed_izmer as e on e.id=s.id_ed_izmer where "
                      "iif(s.status=-1,s.status,r.status)=-1 and %2<=? and %1")
                      .arg(kStoreExists, kReceivedOn);
    // Named batches are found by their keys, the product and store asked of each here: the engine
    // might otherwise go through every batch of the products instead.
    const bool named = !scope.batchIds.isEmpty();
    const QSet<long long> products(scope.productIds.cbegin(), scope.productIds.cend());
    if (named) {
        sql += QStringLiteral(" and s.id in ") + db::IdParameterList(scope.batchIds, params);
    } else {
        if (scope.storeId > 0) {
            sql += QStringLiteral(" and s.IDSS=?");
            params.push_back(scope.storeId);
        }
        if (!scope.productIds.isEmpty())
            sql += QStringLiteral(" and s.id_product in ") + db::IdParameterList(scope.productIds, params);
    }
    sql += QStringLiteral(" order by s.id");
    auto rs = database.openRecordset(sql, db::RecordsetType::Snapshot, params);
    for (; !rs->eof(); rs->moveNext()) {
        if (named && ((scope.storeId > 0 && whole(rs->value(2)) != scope.storeId)
                      || (!products.isEmpty() && !products.contains(whole(rs->value(1))))))
            continue;
        BatchStock stock;
        stock.batchId = whole(rs->value(0));
        stock.productId = whole(rs->value(1));
        stock.storeId = whole(rs->value(2));
        stock.received = number(rs->value(3));
        stock.unitId = whole(rs->value(4));
        stock.unitFactor = number(rs->value(5));
        stock.receivedOn = dayOf(rs->value(6));
        result.push_back(stock);
    }
    rs.reset();
    if (result.empty())
        return result;
    const QHash<long long, Issued> expensed = issuedPerBatch(database, kExpenses, scope, day);
    const QHash<long long, Issued> writtenOff = issuedPerBatch(database, kWriteOffs, scope, day);
    for (BatchStock& stock : result) {
        // A negative sum (a correcting line) never adds stock, as the stock lists count it.
        const Issued e = expensed.value(stock.batchId);
        const Issued w = writtenOff.value(stock.batchId);
        stock.expensed = std::max(0.0, e.quantity);
        stock.writtenOff = std::max(0.0, w.quantity);
        stock.lastIssuedOn = std::max(e.latest, w.latest);
        if (issued)
            issued->insert(stock.batchId, {e, w});
    }
    return result;
}

// The ids of a query's first column.
QSet<long long> idsOf(db::Database& database, const QString& sql, const db::SqlParams& params)
{
    QSet<long long> ids;
    auto rs = database.openRecordset(sql, db::RecordsetType::Snapshot, params);
    for (; !rs->eof(); rs->moveNext())
        ids.insert(whole(rs->value(0)));
    return ids;
}

// Hands `ids` to `each` a thousand at a time, as lists short enough for one statement.
template <typename Ids, typename Each> void inThousands(const Ids& ids, Each&& each)
{
    QList<long long> part;
    for (long long id : ids) {
        part << id;
        if (part.size() == 1000) {
            each(part);
            part.clear();
        }
    }
    if (!part.isEmpty())
        each(part);
}

// Runs `sql` (with %1 for the marks of a list of ids) over `ids` a thousand at a time.
QSet<long long> idsOfEach(db::Database& database, const QString& sql, const QSet<long long>& ids)
{
    QSet<long long> found;
    inThousands(ids, [&](const QList<long long>& part) {
        db::SqlParams params;
        const QString marks = db::IdParameterList(part, params);
        found.unite(idsOf(database, sql.arg(marks), params));
    });
    return found;
}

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
        std::vector<Line> lines;
    };
    QSet<long long> products;    // empty: every product
    QDate from;
    bool whole = true;           // to be read anew as a whole
    QSet<long long> touched;     // batches to be read anew
    QSet<long long> leftOut;     // expenses left out whose batches the pass holds
    QHash<long long, Batch> batches;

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
    bool bringUpToDate(db::Database& database)
    {
        const bool brought = update(database);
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

private:
    bool update(db::Database& database)
    {
        try {
            const long long version = database.dataVersion();
            if (version != m_version) {
                m_version = version;
                lost();
            }
            if (m_whole) {
                if (m_pass)
                    m_pass->whole = true;
                m_batches.clear();
                m_ofProduct.clear();
                BalanceScope all;
                all.date = kEveryDate;
                all.issuesOfAnyDate = true;
                QHash<long long, IssuedOfKinds> issued;
                for (const BatchStock& stock : counted(database, all, &issued))
                    keep(stock, issued.value(stock.batchId));
                m_whole = false;
                return true;
            }
            if (m_changes == 0)
                return true;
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
                if (m_pass)
                    m_pass->touched.unite(expensed).unite(writtenOff);
                recountIssues(database, kExpenses, expensed);
                recountIssues(database, kWriteOffs, writtenOff);
                m_changes = 0;
                for (QSet<long long>& ids : m_changed)
                    ids.clear();
                return true;
            }
            QSet<long long> batches = expensed;
            batches.unite(writtenOff).unite(m_changed[Batches]);
            batches.unite(idsOfEach(database, QStringLiteral("select id from storage where id_receipt in %1"), m_changed[Receipts]));
            batches.unite(idsOfEach(database, QStringLiteral("select id from storage where IDSS in %1"), m_changed[Stores]));
            batches.remove(0);
            if (m_pass)
                m_pass->touched.unite(batches);
            inThousands(batches, [&](const QList<long long>& part) {
                BalanceScope scope;
                scope.date = kEveryDate;
                scope.issuesOfAnyDate = true;
                scope.batchIds = part;
                for (long long id : part)
                    forget(id);
                QHash<long long, IssuedOfKinds> issued;
                for (const BatchStock& stock : counted(database, scope, &issued))
                    keep(stock, issued.value(stock.batchId));
            });
            m_changes = 0;
            for (QSet<long long>& ids : m_changed)
                ids.clear();
            return true;
        } catch (const std::exception&) {
            lost();
            return false;
        }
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
            const Kept& k = m_batches[id];
            if ((storeId <= 0 || k.storeId == storeId) && k.receivedOn <= date)
                ids.insert(id);
        };
        // The batches holding something, and those that held something after the day: the ones
        // issued (or written off) last after it. A batch emptied by the day is never looked at.
        const auto addOf = [&](const OfProduct& of) {
            for (long long id : of.holding)
                add(id);
            if (!anyDate)
                for (auto it = of.emptiedOn.upper_bound({date, std::numeric_limits<long long>::max()}); it != of.emptiedOn.end(); ++it)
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
        for (auto it = of->receivedOn.upper_bound({date, std::numeric_limits<long long>::max()}); it != of->receivedOn.begin();) {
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

    // The batches of the products `productIds` (empty: of every product) that may hold something on a day
    // from `from` on: holding something, issued from on or after `from`, or received then.
    QSet<long long> activeFrom(const QSet<long long>& productIds, const QDate& from) const
    {
        QSet<long long> ids;
        const auto addOf = [&](const OfProduct& of) {
            ids.unite(of.holding);
            for (auto it = of.emptiedOn.lower_bound({from, std::numeric_limits<long long>::min()}); it != of.emptiedOn.end(); ++it)
                ids.insert(it->second);
            for (auto it = of.receivedOn.lower_bound({from, std::numeric_limits<long long>::min()}); it != of.receivedOn.end(); ++it)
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
            for (auto it = of.receivedOn.lower_bound({from.isValid() ? from : QDate(1, 1, 1), std::numeric_limits<long long>::min()});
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

    std::set<std::pair<long long, long long>> productUnits(long long storeId, const QDate& date) const
    {
        std::set<std::pair<long long, long long>> result;
        for (auto it = m_batches.cbegin(); it != m_batches.cend(); ++it)
            if ((storeId <= 0 || it->storeId == storeId) && it->receivedOn <= date)
                result.insert({it->productId, it->unitId});
        return result;
    }

    // The batches of the scope that hold something with the approved issues of any date counted, as
    // `counted` gives them, ordered by batch id: those of `mayHold` with every issue counted, named by
    // `batchIds` when it names any.
    std::vector<BatchStock> holding(const BalanceScope& scope, const QDate& date, const QHash<long long, double>& unitFactors) const
    {
        QSet<long long> ids = mayHold(scope.productIds, scope.storeId, date, true);
        if (!scope.batchIds.isEmpty())
            ids.intersect(QSet<long long>(scope.batchIds.cbegin(), scope.batchIds.cend()));
        std::vector<BatchStock> result;
        result.reserve(ids.size());
        for (long long id : ids) {
            result.push_back(stockOf(id, m_batches[id]));
            result.back().unitFactor = unitFactors.value(result.back().unitId);
        }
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
    };
    static constexpr int kWholeAfter = 200000;
    static inline const QDate kEveryDate{9999, 12, 31};

    // The batches of one product: by the day received; those holding something; the others by the day
    // of their last issue.
    struct OfProduct {
        std::set<std::pair<QDate, long long>> receivedOn;
        QSet<long long> holding;
        std::set<std::pair<QDate, long long>> emptiedOn;
    };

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
        inThousands(batchIds, [&](const QList<long long>& part) {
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
                forget(id);
                keep(stock, kinds);
            }
        });
    }

    void keep(const BatchStock& stock, const IssuedOfKinds& issued)
    {
        const Kept k{stock.productId, stock.storeId, stock.unitId, stock.receivedOn, stock.lastIssuedOn, stock.remainder(),
                     stock.received, stock.expensed, stock.writtenOff, issued};
        m_batches.insert(stock.batchId, k);
        OfProduct& of = m_ofProduct[stock.productId];
        of.receivedOn.insert({k.receivedOn, stock.batchId});
        if (k.remainder != 0)
            of.holding.insert(stock.batchId);
        else
            of.emptiedOn.insert({k.lastIssuedOn, stock.batchId});
    }
    void forget(long long batchId)
    {
        const auto it = m_batches.constFind(batchId);
        if (it == m_batches.constEnd())
            return;
        const auto ofProduct = m_ofProduct.find(it->productId);
        if (ofProduct != m_ofProduct.end()) {
            ofProduct->receivedOn.erase({it->receivedOn, batchId});
            ofProduct->holding.remove(batchId);
            ofProduct->emptiedOn.erase({it->lastIssuedOn, batchId});
            if (ofProduct->receivedOn.empty())
                m_ofProduct.erase(ofProduct);
        }
        m_batches.erase(it);
    }

    bool m_whole = true;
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
    QHash<long long, Kept> m_batches;
    QHash<long long, OfProduct> m_ofProduct;   // every batch, by product
};

// The connection's kept remainders, set up on the first question.
std::shared_ptr<KeptRemainders> keptRemaindersOf(db::Database& database)
{
    std::shared_ptr<KeptRemainders> kept = std::dynamic_pointer_cast<KeptRemainders>(database.rowWatch());
    if (!kept) {
        kept = std::make_shared<KeptRemainders>();
        database.setRowWatch(kept);
    }
    return kept;
}

// The batches that may hold something at the scope's date: those the kept remainders name (see
// KeptRemainders::mayHold), and those the scope counts otherwise than the kept remainders do (the
// lines of the document it counts as approved, of the expenses and the line it leaves out), received by
// that date. Every other batch holds nothing at the date. Nothing when the kept remainders cannot be had.
std::optional<QList<long long>> holdingCandidates(db::Database& database, const BalanceScope& scope)
{
    const std::shared_ptr<KeptRemainders> kept = keptRemaindersOf(database);
    if (!kept->bringUpToDate(database))
        return std::nullopt;
    const QDate date = scope.date.isValid() ? scope.date : QDate::currentDate();
    QSet<long long> ids = kept->mayHold(scope.productIds, scope.storeId, date, scope.issuesOfAnyDate);
    QSet<long long> others;
    for (const IssueTable* t : {&kExpenses, &kWriteOffs}) {
        const QString from = QStringLiteral("select distinct l.id_storage from %1 as l inner join %2 as d on l.%3=d.id where ")
                                 .arg(QString::fromLatin1(t->lines), QString::fromLatin1(t->header), QString::fromLatin1(t->documentKey));
        if (scope.documentKind == t->kind && scope.documentId > 0)
            others.unite(idsOf(database, from + QStringLiteral("d.id=?"), {scope.documentId}));
        if (scope.leftOutLineKind == t->kind && scope.leftOutLineId > 0)
            others.unite(idsOf(database, from + QStringLiteral("l.id=?"), {scope.leftOutLineId}));
        if (t->kind == kExpenseKind) {
            QList<long long> leftOut = scope.leftOutExpenseIds;
            if (scope.leftOutExpenseId > 0)
                leftOut << scope.leftOutExpenseId;
            // An expense dated after the day is counted by the kept remainders' dates already.
            if (!leftOut.isEmpty()) {
                db::SqlParams params;
                QString sql = from + QStringLiteral("d.id in ") + db::IdParameterList(leftOut, params);
                if (!scope.issuesOfAnyDate) {
                    sql += QStringLiteral(" and not d.ddate>?");
                    params.push_back(date);
                }
                others.unite(idsOf(database, sql, params));
            }
        }
    }
    for (long long id : others)
        if (kept->receivedBy(id, date))
            ids.insert(id);
    if (!scope.batchIds.isEmpty())
        ids.intersect(QSet<long long>(scope.batchIds.cbegin(), scope.batchIds.cend()));
    QList<long long> sorted(ids.cbegin(), ids.cend());
    std::sort(sorted.begin(), sorted.end());
    return sorted;
}

// Reads the batches `ids` into the pass: what each received, where and when, its use-by date and every
// approved issue line of it. A batch no longer counted is left out.
void readIntoPass(db::Database& database, PeriodPass& pass, const QSet<long long>& ids)
{
    for (long long id : ids)
        pass.batches.remove(id);
    inThousands(ids, [&](const QList<long long>& part) {
        db::SqlParams params;
        const QString list = db::IdParameterList(part, params);
        auto rs = database.openRecordset(
            QStringLiteral("select s.id, s.id_product, s.IDSS, s.quantity, s.id_ed_izmer, e.koef, %1, s.date_realization from "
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
            pass.batches.insert(b.stock.batchId, b);
        }
        rs.reset();
        for (const IssueTable* t : {&kExpenses, &kWriteOffs}) {
            auto lines = database.openRecordset(
                QStringLiteral("select l.id_storage, d.id, d.%1, l.quantity from %2 as l inner join %3 as d on l.%4=d.id where "
                               "d.status=-1 and l.id_storage in %5")
                    .arg(QString::fromLatin1(t->dateField), QString::fromLatin1(t->lines), QString::fromLatin1(t->header),
                         QString::fromLatin1(t->documentKey), list),
                db::RecordsetType::Snapshot, params);
            for (; !lines->eof(); lines->moveNext()) {
                const auto b = pass.batches.find(whole(lines->value(0)));
                const std::optional<double> date = db::JetValue::toDateNumber(lines->value(2));
                if (b == pass.batches.end() || !date)
                    continue;   // a line without a date counts at no date
                b->lines.push_back({t->kind, whole(lines->value(1)), *date, dayOf(lines->value(2)), number(lines->value(3))});
            }
        }
    });
}

// Brings the pass up to date with the file: the batches the writes since the last question touched (or
// all of them) are read anew. False when the kept remainders cannot be had.
bool bringPassUpToDate(db::Database& database, KeptRemainders& kept, PeriodPass& pass)
{
    if (!kept.bringUpToDate(database))
        return false;
    if (pass.whole) {
        pass.batches.clear();
        pass.touched.clear();
        pass.leftOut.clear();
        readIntoPass(database, pass, kept.activeFrom(pass.products, pass.from));
        pass.whole = false;
    } else if (!pass.touched.isEmpty()) {
        QSet<long long> again;
        for (long long id : std::as_const(pass.touched)) {
            const long long product = kept.productOf(id);
            if (product != 0 && (pass.products.isEmpty() || pass.products.contains(product)))
                again.insert(id);
            else
                pass.batches.remove(id);
        }
        pass.touched.clear();
        readIntoPass(database, pass, again);
    }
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
std::vector<IssuableBatch> issuableFromPass(const PeriodPass& pass, const IssueScope& scope, const QDate& day)
{
    std::vector<IssuableBatch> result;
    const double end = db::JetValue::toJetDate(day);
    const QSet<long long> products(scope.productIds.cbegin(), scope.productIds.cend());
    const QSet<long long> leftOut(scope.leftOutExpenseIds.cbegin(), scope.leftOutExpenseIds.cend());
    for (const PeriodPass::Batch& b : pass.batches) {
        if ((!products.isEmpty() && !products.contains(b.stock.productId)) || (scope.storeId > 0 && b.stock.storeId != scope.storeId)
            || b.receivedAt > end || (b.useBy && *b.useBy < end))
            continue;
        Issued expensed, writtenOff;
        for (const PeriodPass::Line& line : b.lines) {
            if (line.date > end || (line.kind == kExpenseKind && leftOut.contains(line.documentId)))
                continue;
            Issued& sum = line.kind == kExpenseKind ? expensed : writtenOff;
            sum.quantity += line.quantity;
            sum.latest = std::max(sum.latest, line.day);
        }
        BatchStock stock = b.stock;
        stock.expensed = std::max(0.0, expensed.quantity);
        stock.writtenOff = std::max(0.0, writtenOff.quantity);
        stock.lastIssuedOn = std::max(expensed.latest, writtenOff.latest);
        if (stock.remainder() <= 0)
            continue;
        const double factor = stock.unitFactor;
        result.push_back({stock, stock.remainder(), factor == 0 ? 1.0 : factor, b.useByDay, stock.receivedOn});
    }
    return result;
}

}  // namespace

double BatchStock::remainder() const
{
    return db::JetValue::roundHalfEven(received - expensed - writtenOff, 3);
}

std::vector<BatchStock> BatchBalance::compute(db::Database& database, const BalanceScope& scope)
{
    std::vector<BatchStock> result;
    try {
        if (!scope.holdingOnly)
            return counted(database, scope);
        // A few batches named are counted as they are; else only those that may hold something.
        BalanceScope narrowed = scope;
        const bool broad = scope.batchIds.isEmpty() || scope.batchIds.size() > 200;
        // With issues of any date counted and nothing counted otherwise, the kept remainders are the
        // answer themselves, whatever the date: only what a batch received by then depends on it.
        if (broad && scope.issuesOfAnyDate && scope.documentId <= 0 && scope.leftOutLineId <= 0 && scope.leftOutExpenseId <= 0
            && scope.leftOutExpenseIds.isEmpty()) {
            const std::shared_ptr<KeptRemainders> kept = keptRemaindersOf(database);
            if (kept->bringUpToDate(database)) {
                QHash<long long, double> factors;
                auto rs = database.openRecordset(QStringLiteral("select id, koef from ed_izmer"), db::RecordsetType::Snapshot);
                for (; !rs->eof(); rs->moveNext())
                    factors.insert(whole(rs->value(0)), number(rs->value(1)));
                return kept->holding(scope, scope.date.isValid() ? scope.date : QDate::currentDate(), factors);
            }
        }
        if (broad) {
            if (const std::optional<QList<long long>> candidates = holdingCandidates(database, scope)) {
                if (candidates->isEmpty())
                    return result;
                narrowed.batchIds = *candidates;
            }
        }
        const auto keepHolding = [&](const BalanceScope& part) {
            for (const BatchStock& stock : counted(database, part))
                if (stock.remainder() != 0)
                    result.push_back(stock);
        };
        if (narrowed.batchIds.isEmpty()) {
            keepHolding(narrowed);
        } else {
            // A long list of batches is counted a thousand at a time.
            const QList<long long> ids = narrowed.batchIds;
            inThousands(ids, [&](const QList<long long>& part) {
                narrowed.batchIds = part;
                keepHolding(narrowed);
            });
        }
    } catch (const std::exception&) {
        result.clear();
    }
    return result;
}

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

std::map<long long, double> BatchBalance::keptRemainders(db::Database& database)
{
    const std::shared_ptr<KeptRemainders> kept = keptRemaindersOf(database);
    if (!kept->bringUpToDate(database))
        return {};
    return kept->remainders();
}

std::optional<QList<long long>> BatchBalance::latestReceivedBatches(db::Database& database, const QList<long long>& productIds,
                                                                   long long storeId, const QDate& date)
{
    const std::shared_ptr<KeptRemainders> kept = keptRemaindersOf(database);
    if (!kept->bringUpToDate(database))
        return std::nullopt;
    QList<long long> ids;
    for (long long product : productIds)
        ids << kept->latestReceived(product, storeId, date.isValid() ? date : QDate::currentDate());
    return ids;
}

void BatchBalance::keepRemainders(db::Database& database)
{
    keptRemaindersOf(database)->bringUpToDate(database);
}

std::set<std::pair<long long, long long>> BatchBalance::receivedProductUnits(db::Database& database, long long storeId,
                                                                          const QDate& date)
{
    const QDate day = date.isValid() ? date : QDate::currentDate();
    const std::shared_ptr<KeptRemainders> kept = keptRemaindersOf(database);
    if (kept->bringUpToDate(database))
        return kept->productUnits(storeId, day);
    std::set<std::pair<long long, long long>> result;
    BalanceScope scope;
    scope.date = day;
    scope.storeId = storeId;
    for (const BatchStock& stock : compute(database, scope))
        result.insert({stock.productId, stock.unitId});
    return result;
}

std::optional<BatchStock> BatchBalance::ofBatch(db::Database& database, long long batchId, BalanceScope scope)
{
    scope.batchIds = {batchId};
    const std::vector<BatchStock> stocks = compute(database, scope);
    if (stocks.empty())
        return std::nullopt;
    return stocks.front();
}

std::vector<BatchMovement> BatchBalance::movements(db::Database& database, const MovementScope& scope)
{
    std::vector<BatchMovement> result;
    const QDate to = scope.to.isValid() ? scope.to : QDate::currentDate();
    // The batches `compute` counts: received by an approved receipt or entered as a balance, in a store
    // that exists. The store and the products are checked on the rows read, not in the statements: an
    // index on either would lead the search through every batch of the history, where the documents'
    // dates keep it to the period.
    const QString batches = QStringLiteral("iif(s.status=-1,s.status,r.status)=-1 and ") + kStoreExists;
    const QSet<long long> products(scope.productIds.cbegin(), scope.productIds.cend());
    const auto wanted = [&](const BatchMovement& m) {
        return (scope.storeId <= 0 || m.storeId == scope.storeId) && (products.isEmpty() || products.contains(m.productId));
    };
    // The condition of the period on `dateField`, its dates added to `params`.
    const auto period = [&](const QString& dateField, db::SqlParams& params) {
        QString where = QStringLiteral(" and %1<=?").arg(dateField);
        params.push_back(to);
        if (scope.from.isValid()) {
            where += QStringLiteral(" and %1>=?").arg(dateField);
            params.push_back(scope.from);
        }
        return where;
    };
    try {
        const auto read = [&](const QString& sql, const db::SqlParams& params,
                              const std::function<void(db::Recordset&, BatchMovement&)>& dateAndNumber) {
            auto rs = database.openRecordset(sql, db::RecordsetType::Snapshot, params);
            for (; !rs->eof(); rs->moveNext()) {
                BatchMovement m;
                m.batchId = whole(rs->value(0));
                m.productId = whole(rs->value(1));
                m.storeId = whole(rs->value(2));
                m.quantity = number(rs->value(3));
                dateAndNumber(*rs, m);
                if (wanted(m))
                    result.push_back(m);
            }
        };
        // The batches received in the period: those the kept remainders date in it, read by their keys
        // (else every batch, dated as it is read).
        const QString received = QStringLiteral("select s.id, s.id_product, s.IDSS, s.quantity, %1, s.status, r.[№docum] from "
                                                "storage as s left join receipt as r on s.id_receipt=r.id where %2")
                                     .arg(kReceivedOn, batches);
        const auto dateAndNumber = [&](db::Recordset& rs, BatchMovement& m) {
            m.date = dayOf(rs.value(4));
            if (number(rs.value(5)) == 0)
                m.documentNumber = db::JetValue::toText(rs.value(6));
        };
        const std::shared_ptr<KeptRemainders> kept = keptRemaindersOf(database);
        if (kept->bringUpToDate(database)) {
            QList<long long> ids = kept->receivedBetween(scope.from, scope.to.isValid() ? scope.to : QDate::currentDate());
            std::sort(ids.begin(), ids.end());
            for (qsizetype at = 0; at < ids.size(); at += 1000) {
                db::SqlParams params;
                const QString where = period(kReceivedOn, params);
                read(received + where + QStringLiteral(" and s.id in ") + db::IdParameterList(ids.mid(at, 1000), params), params,
                     dateAndNumber);
            }
        } else {
            db::SqlParams params;
            const QString where = period(kReceivedOn, params);
            read(received + where, params, dateAndNumber);
        }
        // The issue lines of the period: its approved documents found by their dates, then their lines by
        // the documents' keys.
        for (const IssueTable* t : {&kExpenses, &kWriteOffs}) {
            const QString dateField = QStringLiteral("d.") + QString::fromLatin1(t->dateField);
            QHash<long long, std::pair<QDate, QString>> documents;
            QList<long long> ids;
            db::SqlParams headParams;
            const QString headPeriod = period(dateField, headParams);
            auto heads = database.openRecordset(QStringLiteral("select d.id, %1, d.[№docum] from %2 as d where d.status=-1%3")
                                                    .arg(dateField, QString::fromLatin1(t->header), headPeriod),
                                                db::RecordsetType::Snapshot, headParams);
            for (; !heads->eof(); heads->moveNext()) {
                ids << whole(heads->value(0));
                documents.insert(ids.back(), {dayOf(heads->value(1)), db::JetValue::toText(heads->value(2))});
            }
            heads.reset();
            for (qsizetype at = 0; at < ids.size(); at += 1000) {
                db::SqlParams lineParams;
                const QString documentIds = db::IdParameterList(ids.mid(at, 1000), lineParams);
                auto lines = database.openRecordset(
                    QStringLiteral("select l.id, s.id, s.id_product, s.IDSS, l.quantity, l.%1 from (%2 as l inner join storage as s "
                                   "on s.id=l.id_storage) left join receipt as r on s.id_receipt=r.id where l.%1 in %3 and %4")
                        .arg(QString::fromLatin1(t->documentKey), QString::fromLatin1(t->lines), documentIds, batches),
                    db::RecordsetType::Snapshot, lineParams);
                for (; !lines->eof(); lines->moveNext()) {
                    BatchMovement m;
                    m.kind = t->kind == kExpenseKind ? BatchMovement::Expense : BatchMovement::WriteOff;
                    m.lineId = whole(lines->value(0));
                    m.batchId = whole(lines->value(1));
                    m.productId = whole(lines->value(2));
                    m.storeId = whole(lines->value(3));
                    m.quantity = number(lines->value(4));
                    const std::pair<QDate, QString>& document = documents[whole(lines->value(5))];
                    m.date = document.first;
                    m.documentNumber = document.second;
                    if (wanted(m))
                        result.push_back(m);
                }
            }
        }
    } catch (const std::exception&) {
        result.clear();
    }
    std::stable_sort(result.begin(), result.end(), [](const BatchMovement& a, const BatchMovement& b) {
        return std::tie(a.date, a.kind, a.batchId, a.lineId) < std::tie(b.date, b.kind, b.batchId, b.lineId);
    });
    return result;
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
        inThousands(batchIds, [&](const QList<long long>& part) {
            db::SqlParams params;
            const QString ids = db::IdParameterList(part, params);
            params.push_back(day);
            auto rs = database.openRecordset(QStringLiteral("select s.id, e.koef, s.date_realization, %1 from (storage as s left join "
                                                            "receipt as r on s.id_receipt=r.id) left join ed_izmer as e on "
                                                            "s.id_ed_izmer=e.id where s.id in %2 and (s.date_realization is null or "
                                                            "s.date_realization>=?)")
                                                 .arg(kReceivedOn, ids),
                                             db::RecordsetType::Snapshot, params);
            for (; !rs->eof(); rs->moveNext()) {
                const BatchStock& stock = holding[whole(rs->value(0))];
                const double factor = number(rs->value(1));
                result.push_back({stock, stock.remainder(), factor == 0 ? 1.0 : factor, dayOf(rs->value(2)), dayOf(rs->value(3))});
            }
        });
    } catch (const std::exception&) {
        result.clear();
    }
    std::sort(result.begin(), result.end(), [](const IssuableBatch& a, const IssuableBatch& b) { return a.stock.batchId < b.stock.batchId; });
    return result;
}

std::vector<BatchShortage> BatchBalance::shortagesOnApproval(db::Database& database, int documentKind,
                                                             long long documentId, const QDate& documentDate)
{
    std::vector<BatchShortage> shortages;
    const IssueTable& t = documentKind == 22 ? kExpenses : kWriteOffs;
    if ((documentKind != 22 && documentKind != 25) || documentId <= 0)
        return shortages;
    try {
        // What the document takes from each batch, with the names the question shows.
        const QString sql = QStringLiteral(
                                "select l.id_storage, sum(l.quantity) as q, first(p.pname) as pn, first(r.[№docum]) as rn, "
                                "first(iif(s.status=-1,s.rddate,r.rdate)) as rd, first(s.status) as st, "
                                "first(s.date_realization) as du, sum(iif(l.quantity>0,l.quantity,0)) as qp "
                                "from ((%1 as l left join storage as s on s.id=l.id_storage) left join products as p on "
                                "p.id=s.id_product) left join receipt as r on r.id=s.id_receipt where l.%2=? "
                                "group by l.id_storage order by l.id_storage")
                                .arg(QString::fromLatin1(t.lines), QString::fromLatin1(t.documentKey));
        struct Taken {
            BatchShortage shortage;
            double atMost = 0;        // what the lines that take something take
            QVariant receipt, receivedOn, balance;
        };
        std::vector<Taken> taken;
        auto rs = database.openRecordset(sql, db::RecordsetType::Snapshot, {documentId});
        for (; !rs->eof(); rs->moveNext()) {
            Taken line;
            BatchShortage& s = line.shortage;
            s.batchId = whole(rs->value(0));
            s.quantity = number(rs->value(1));
            s.productName = db::JetValue::toText(rs->value(2));
            line.receipt = rs->value(3);
            line.receivedOn = rs->value(4);
            line.balance = rs->value(5);
            const QDate useBy = dayOf(rs->value(6));
            if (documentKind == kExpenseKind && useBy.isValid() && documentDate.isValid() && useBy < documentDate)
                s.expiredOn = useBy;
            line.atMost = number(rs->value(7));
            taken.push_back(line);
        }
        rs.reset();

        // A batch received by the document's date that holds something with every approved issue of any
        // date counted and the document's lines besides holds enough at that date, whatever the issues
        // dated later: its balance is not counted. Only the others are.
        const QDate day = documentDate.isValid() ? documentDate : QDate::currentDate();
        const std::shared_ptr<KeptRemainders> kept = keptRemaindersOf(database);
        const bool keptKnown = kept->bringUpToDate(database);
        BalanceScope withDocument;
        withDocument.date = documentDate;
        withDocument.documentKind = documentKind;
        withDocument.documentId = documentId;
        for (const Taken& line : taken) {
            const BatchShortage& s = line.shortage;
            const std::optional<double> least = keptKnown ? kept->leastHeld(s.batchId, line.atMost) : std::nullopt;
            if (s.expiredOn.isValid() || !least || *least < 0 || !kept->receivedBy(s.batchId, day))
                withDocument.batchIds << s.batchId;
        }
        if (withDocument.batchIds.isEmpty())
            return shortages;

        QHash<long long, BatchStock> after;
        for (const BatchStock& b : compute(database, withDocument))
            after.insert(b.batchId, b);
        const QSet<long long> doubtful(withDocument.batchIds.cbegin(), withDocument.batchIds.cend());
        for (const Taken& line : taken) {
            BatchShortage s = line.shortage;
            if (!doubtful.contains(s.batchId))
                continue;
            const auto it = after.constFind(s.batchId);
            if (it == after.constEnd()) {
                s.received = false;
                s.available = 0;
            } else if (s.expiredOn.isValid() || it->remainder() < 0) {
                s.received = true;
                s.available = db::JetValue::roundHalfEven(it->remainder() + s.quantity, 3);
            } else {
                continue;
            }
            s.batchText = batchText(number(line.balance) != 0, db::JetValue::toText(line.receipt), dayOf(line.receivedOn));
            shortages.push_back(s);
        }
    } catch (const std::exception&) {
    }
    return shortages;
}

namespace {

// The documents whose lines draw on the batches that `batchesIn` (an IN list or a bracketed SELECT,
// its values in `params`) names: see BatchBalance::issuingDocuments.
QStringList documentsIssuing(db::Database& database, const QString& batchesIn, const db::SqlParams& batchValues, bool approvedOnly,
                             QDate* earliest, const BoundSql& documentCondition, int documentKind)
{
    struct Named {
        QDate date;
        QString name;
    };
    std::vector<Named> found;
    for (const IssueTable* t : {&kExpenses, &kWriteOffs}) {
        if (documentKind != 0 && t->kind != documentKind)
            continue;
        const QString caption = t->kind == 22 ? QStringLiteral("Расход") : QStringLiteral("Списание");
        db::SqlParams params = batchValues;
        params.insert(params.end(), documentCondition.values.begin(), documentCondition.values.end());
        auto rs = database.openRecordset(
            QStringLiteral("select distinct h.[№docum], h.%1 from %2 as l inner join %3 as h on l.%4=h.id where "
                           "l.id_storage in %5%6")
                .arg(QString::fromLatin1(t->dateField), QString::fromLatin1(t->lines), QString::fromLatin1(t->header),
                     QString::fromLatin1(t->documentKey), batchesIn,
                     (approvedOnly ? QStringLiteral(" and h.status=-1") : QString())
                         + (documentCondition.sql.isEmpty() ? QString() : QStringLiteral(" and (%1)").arg(documentCondition.sql))),
            db::RecordsetType::Snapshot, params);
        for (; !rs->eof(); rs->moveNext()) {
            const QDate date = dayOf(rs->value(1));
            found.push_back({date, QStringLiteral("%1 № %2 от %3")
                                       .arg(caption, rs->value(0).toString(), date.toString(QStringLiteral("dd.MM.yyyy")))});
        }
    }
    std::stable_sort(found.begin(), found.end(), [](const Named& a, const Named& b) { return a.date < b.date; });
    QStringList names;
    for (const Named& n : found)
        names << n.name;
    if (earliest)
        *earliest = found.empty() ? QDate() : found.front().date;
    return names;
}

}  // namespace

QStringList BatchBalance::issuingDocuments(db::Database& database, const QList<long long>& batchIds, bool approvedOnly,
                                          QDate* earliest, const BoundSql& documentCondition, int documentKind)
{
    db::SqlParams params;
    const QString batches = db::IdParameterList(batchIds, params);
    return documentsIssuing(database, batches, params, approvedOnly, earliest, documentCondition, documentKind);
}

QStringList BatchBalance::issuingDocuments(db::Database& database, const BoundSql& batchSelect, bool approvedOnly,
                                          QDate* earliest, const BoundSql& documentCondition, int documentKind)
{
    return documentsIssuing(database, QLatin1Char('(') + batchSelect.sql + QLatin1Char(')'), batchSelect.values, approvedOnly,
                            earliest, documentCondition, documentKind);
}

QString BatchBalance::batchText(bool enteredAsBalance, const QString& receiptNumber, const QDate& date)
{
    const QString on = date.isValid() ? QStringLiteral(" от ") + date.toString(QStringLiteral("dd.MM.yyyy")) : QString();
    if (enteredAsBalance || receiptNumber.isEmpty())
        return QStringLiteral("остаток") + on;
    return QStringLiteral("приход № ") + receiptNumber + on;
}

QString BatchBalance::shortageQuestion(const BatchShortage& shortage)
{
    const QLocale ru(QLocale::Russian, QLocale::Russia);
    const QString quantity = ru.toString(shortage.quantity, 'f', 3);
    if (shortage.expiredOn.isValid())
        return QStringLiteral("Срок реализации партии продукта \"%1\" (%2) истек %3, раньше даты документа, а документ "
                              "списывает с нее %4. Продолжить? Расход возьмет продукт из партий, срок реализации которых не истек.")
            .arg(shortage.productName, shortage.batchText, shortage.expiredOn.toString(QStringLiteral("dd.MM.yyyy")), quantity);
    if (!shortage.received)
        return QStringLiteral("Партия продукта \"%1\" (%2) не поступила на склад к дате документа, а документ "
                              "списывает с нее %3. Продолжить? Документ возьмет только то, что есть на складе.")
            .arg(shortage.productName, shortage.batchText, quantity);
    return QStringLiteral("На складе не хватает продукта \"%1\" (%2): остаток %3, а документ списывает %4. "
                          "Продолжить? Документ возьмет только то, что есть на складе.")
        .arg(shortage.productName, shortage.batchText, ru.toString(shortage.available, 'f', 3), quantity);
}
