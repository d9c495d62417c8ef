#include "logic/stock/StoreReports.h"

#include "data/common/DbAccess.h"
#include "data/common/Transactions.h"
#include "data/schema/CatalogueRow.h"
#include "data/maintenance/DocumentDateIndexes.h"
#include "data/schema/SchemaEngine.h"
#include "platform/db/Database.h"
#include "platform/db/JetValue.h"
#include "logic/stock/BatchBalance.h"
#include "logic/stock/DocumentTotal.h"
#include "logic/stock/InventoryDifference.h"
#include "platform/db/StoredValue.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <tuple>
#include <unordered_map>

namespace {

double money(double value)
{
    return db::JetValue::roundMoney(value);
}

double thousandths(double value)
{
    return db::JetValue::roundHalfEven(value, 3);
}

using db::stored::dayOf;
using db::stored::whole;

// What a report shows of a batch besides its figures.
struct BatchFacts {
    long long storeId = 0;
    QString store;
    long long productId = 0;
    QString product;
    QString productCode;
    long long unitId = 0;
    QString unit;
    double price = 0;
    QDate useBy;
    QString batch;
    // The receipt that brought the batch and its supplier; 0 and empty for a batch entered as a balance.
    long long receiptId = 0;
    QString receiptNumber;
    QString invoice;
    long long supplierId = 0;
    QString supplier;
};

// What the reports show of the batches of store `storeId` (0: every store) and the products `productIds`
// (empty: every product); with `batchIds` only of those batches.
QHash<long long, BatchFacts> batchFacts(db::Database& database, long long storeId, const QList<long long>& productIds,
                                        const std::optional<QSet<long long>>& batchIds = std::nullopt)
{
    QHash<long long, BatchFacts> facts;
    if (batchIds && batchIds->isEmpty())
        return facts;
    QString sql = QStringLiteral(
        "select s.id, s.IDSS, st.name, s.id_product, p.pname, s.id_ed_izmer, e.ename, s.cost, s.date_realization, "
        "s.status, r.[№docum], iif(s.status=-1,s.rddate,r.rdate), p.schif, su.sname, r.id, r.id_supplier, r.nomerNaklText "
        "from ((((storage as s left join STORAGES as st on st.IDSS=s.IDSS) left join products as p on p.id=s.id_product) "
        "left join ed_izmer as e on e.id=s.id_ed_izmer) left join receipt as r on r.id=s.id_receipt) "
        "left join supplier as su on su.id=r.id_supplier where 1=1");
    // Named batches are found by their keys and their store and product checked as they are read: an
    // index on the store or the product would lead the search through every batch of the history.
    db::SqlParams values;
    if (storeId > 0 && !batchIds) {
        sql += QStringLiteral(" and s.IDSS=?");
        values.push_back(storeId);
    }
    if (!productIds.isEmpty() && !batchIds) {
        sql += QStringLiteral(" and s.id_product in ") + db::IdParameterList(productIds, values);
    }
    const QSet<long long> products(productIds.cbegin(), productIds.cend());
    // Named batches are read a thousand at a time, by their keys.
    struct Statement {
        QString sql;
        db::SqlParams values;
    };
    std::vector<Statement> statements;
    if (batchIds) {
        QList<long long> sorted(batchIds->cbegin(), batchIds->cend());
        std::sort(sorted.begin(), sorted.end());
        db::ForEachIdPart(sorted, [&](const QList<long long>& part) {
            db::SqlParams ids;
            const QString list = db::IdParameterList(part, ids);
            statements.push_back({sql + QStringLiteral(" and s.id in ") + list, ids});
        });
    } else {
        statements.push_back({sql, values});
    }
    const auto read = [&](const Statement& statement) {
        for (auto rs = database.openRecordset(statement.sql, db::RecordsetType::Snapshot, statement.values); !rs->eof();
             rs->moveNext()) {
            BatchFacts f;
            f.storeId = whole(rs->value(1));
            f.store = db::JetValue::toText(rs->value(2));
            f.productId = whole(rs->value(3));
            f.product = db::JetValue::toText(rs->value(4));
            f.productCode = db::JetValue::toText(rs->value(12));
            f.supplier = db::JetValue::toText(rs->value(13)).simplified();
            f.unitId = whole(rs->value(5));
            f.unit = db::JetValue::toText(rs->value(6));
            f.price = db::JetValue::toNumber(rs->value(7)).value_or(0);
            f.useBy = dayOf(rs->value(8));
            const QString number = db::JetValue::toText(rs->value(10));
            const QDate date = dayOf(rs->value(11));
            const QString dateText = date.isValid() ? QStringLiteral(" от ") + date.toString(QStringLiteral("dd.MM.yyyy")) : QString();
            if (db::JetValue::toNumber(rs->value(9)).value_or(0) != 0 || number.isEmpty()) {
                f.batch = QStringLiteral("остаток") + dateText;
                f.supplier.clear();
            } else {
                f.batch = QStringLiteral("приход № ") + number + dateText;
                f.receiptId = whole(rs->value(14));
                f.receiptNumber = number;
                f.supplierId = whole(rs->value(15));
                f.invoice = db::JetValue::toText(rs->value(16)).simplified();
                if (f.supplier.isEmpty())
                    f.supplierId = 0;
            }
            if ((storeId > 0 && f.storeId != storeId) || (!products.isEmpty() && !products.contains(f.productId)))
                continue;
            facts.insert(whole(rs->value(0)), f);
        }
    };
    try {
        for (const Statement& statement : statements)
            read(statement);
    } catch (const std::exception&) {
        facts.clear();
    }
    return facts;
}

// The remainders other than zero of the batches of store `storeId` (0: every store) and the products
// `productIds` (empty: every product) at the end of `date`, per batch. Only the batches the kept
// remainders name as holding something at that date are counted, so that a report costs what the store
// held then, not its whole history.
QHash<long long, double> holdingAt(db::Database& database, long long storeId, const QList<long long>& productIds, const QDate& date)
{
    QHash<long long, double> remainders;
    BalanceScope scope;
    scope.date = date;
    scope.storeId = storeId;
    scope.productIds = productIds;
    scope.holdingOnly = true;
    for (const BatchStock& stock : BatchBalance::compute(database, scope))
        if (stock.remainder() != 0)
            remainders.insert(stock.batchId, stock.remainder());
    return remainders;
}

QSet<long long> keysOf(const QHash<long long, double>& remainders)
{
    QSet<long long> ids;
    for (auto it = remainders.cbegin(); it != remainders.cend(); ++it)
        ids.insert(it.key());
    return ids;
}

// The movements of store `storeId` (0: every store) over the days `from` to `to`, with what the reports
// show of the batches they move (and of no other batch).
struct PeriodMovements {
    std::vector<BatchMovement> movements;
    QHash<long long, BatchFacts> facts;
};

PeriodMovements periodMovements(db::Database& database, long long storeId, const QDate& from, const QDate& to)
{
    PeriodMovements period;
    MovementScope scope;
    scope.from = from;
    scope.to = to;
    scope.storeId = storeId;
    period.movements = BatchBalance::movements(database, scope);
    QSet<long long> batches;
    for (const BatchMovement& m : period.movements)
        batches.insert(m.batchId);
    period.facts = batchFacts(database, storeId, {}, batches);
    return period;
}

// How a report splits a product's figures: per unit always, per price and per supplier where asked.
struct Split {
    bool byPrice = false;
    bool bySupplier = false;
};

// A product in one unit (and at one price, or 0; of one supplier, or none), ordered by supplier name,
// then product name.
using ProductKey = std::tuple<QString, long long, QString, long long, long long, double>;

ProductKey keyOf(const BatchFacts& f, Split split)
{
    return {split.bySupplier ? f.supplier : QString(), split.bySupplier ? f.supplierId : 0, f.product, f.productId, f.unitId,
            split.byPrice ? f.price : 0.0};
}

// What one product in one unit holds (or one page of it: at one price, of one supplier), kept per batch
// and valued as the balances at a date value it: each batch's remainder to the thousandth times its
// price, to the kopeck, and the batches' values added. So what is left has one value wherever it is
// shown (the balances, the turnover statements, the book, the journal), and a batch fully issued is
// worth nothing, whatever the kopecks its document lines were rounded to. The value is kept up to date
// as quantities change, so a running balance costs nothing more per entry however many batches it has.
class HeldBatches {
public:
    void add(long long batchId, double quantity, double price)
    {
        Held& held = m_batches[batchId];
        m_quantity -= held.thousandths;
        m_kopecks -= held.kopecks;
        held.quantity += quantity;
        held.thousandths = thousandths(held.quantity);
        held.kopecks = std::llround(StoreLineSum(held.thousandths, price) * 100);
        m_quantity += held.thousandths;
        m_kopecks += held.kopecks;
    }
    StoreAmount amount() const { return {thousandths(m_quantity), static_cast<double>(m_kopecks) / 100}; }

private:
    struct Held {
        double quantity = 0;
        double thousandths = 0;
        long long kopecks = 0;
    };
    std::unordered_map<long long, Held> m_batches;
    double m_quantity = 0;
    long long m_kopecks = 0;
};

// A movement's amount where a report shows what documents moved (the accumulation statements, the
// entries of the journal and the book, the transfer notes): its sum to the kopeck as its document adds it
// (the lines a document took from one batch adding up to that batch's money), so that the report's figure
// for a document, a day or a period is the sum of its documents' sums.
StoreAmount lineAmount(const BatchMovement& m)
{
    return {m.quantity, m.sum};
}

void roundAmount(StoreAmount& a)
{
    a.quantity = thousandths(a.quantity);
    a.sum = money(a.sum);
}

QString documentText(const BatchMovement& m)
{
    switch (m.kind) {
    case BatchMovement::Receipt:
        return m.documentNumber.isEmpty() ? QStringLiteral("Остаток") : QStringLiteral("Приход № ") + m.documentNumber;
    case BatchMovement::Expense:
        return QStringLiteral("Расход № ") + m.documentNumber;
    case BatchMovement::WriteOff:
        return QStringLiteral("Списание № ") + m.documentNumber;
    }
    return {};
}

// The reasons written on the write-off lines among `movements`, by line.
QHash<long long, QString> writeOffReasons(db::Database& database, const std::vector<BatchMovement>& movements)
{
    QHash<long long, QString> reasons;
    QList<long long> lines;
    for (const BatchMovement& m : movements)
        if (m.kind == BatchMovement::WriteOff)
            lines << m.lineId;
    if (lines.isEmpty())
        return reasons;
    try {
        db::ForEachIdPart(lines, [&](const QList<long long>& part) {
            db::SqlParams ids;
            auto rs = database.openRecordset(QStringLiteral("select id, why from spisanie_point where id in ") + db::IdParameterList(part, ids),
                                             db::RecordsetType::Snapshot, ids);
            for (; !rs->eof(); rs->moveNext())
                reasons.insert(whole(rs->value(0)), db::JetValue::toText(rs->value(1)).simplified());
        });
    } catch (const std::exception&) {
        reasons.clear();
    }
    return reasons;
}

}  // namespace

StoreAmount& StoreAmount::operator+=(const StoreAmount& other)
{
    quantity += other.quantity;
    sum += other.sum;
    return *this;
}

StoreAmount& StoreAmount::operator-=(const StoreAmount& other)
{
    quantity -= other.quantity;
    sum -= other.sum;
    return *this;
}

std::vector<StoreBalanceLine> StoreBalancesAt(db::Database& database, long long storeId, const QDate& date,
                                              const QList<long long>& productIds)
{
    std::vector<StoreBalanceLine> lines;
    const QHash<long long, double> remainders = holdingAt(database, storeId, productIds, date);
    const QHash<long long, BatchFacts> facts = batchFacts(database, storeId, productIds, keysOf(remainders));
    for (auto it = remainders.cbegin(); it != remainders.cend(); ++it) {
        if (!facts.contains(it.key()))
            continue;
        const BatchFacts& f = facts[it.key()];
        StoreBalanceLine line;
        line.storeId = f.storeId;
        line.store = f.store;
        line.productId = f.productId;
        line.product = f.product;
        line.unitId = f.unitId;
        line.unit = f.unit;
        line.batchId = it.key();
        line.batch = f.batch;
        line.quantity = it.value();
        line.price = f.price;
        line.sum = StoreLineSum(line.quantity, line.price);
        line.useBy = f.useBy;
        lines.push_back(line);
    }
    std::sort(lines.begin(), lines.end(), [](const StoreBalanceLine& a, const StoreBalanceLine& b) {
        return std::tie(a.store, a.storeId, a.product, a.productId, a.unitId, a.batchId)
            < std::tie(b.store, b.storeId, b.product, b.productId, b.unitId, b.batchId);
    });
    return lines;
}

namespace {

// A journal with what it holds valued per batch (HeldBatches) and what it moves at the documents' line
// sums. Its entries show each document's lines at their own sums (StoreLineSum), as the document adds
// them; its balances, the running one after each entry too, are what it holds valued as the balances
// value it, so a page ends where the turnover statement and the balances end. The period's movements
// added up the same way, each line to the kopeck, are the turnover statement's, so its receipts and
// issues are the sums of the documents of the period, as the accumulation statements give them.
struct ValuedJournal {
    StoreProductJournal journal;
    HeldBatches opening;
    HeldBatches running;
    HeldBatches closing;
    StoreAmount receipts;
    StoreAmount expenses;
    StoreAmount writeOffs;
};

std::vector<ValuedJournal> journals(db::Database& database, long long storeId, const QList<long long>& productIds,
                                    const QDate& from, const QDate& to, Split split)
{
    // The balances at both ends and the period's movements; then what the report shows of the batches
    // they name.
    const QHash<long long, double> opening = holdingAt(database, storeId, productIds, from.addDays(-1));
    const QHash<long long, double> closing = holdingAt(database, storeId, productIds, to);
    MovementScope scope;
    scope.from = from;
    scope.to = to;
    scope.storeId = storeId;
    scope.productIds = productIds;
    const std::vector<BatchMovement> movements = BatchBalance::movements(database, scope);
    QSet<long long> named = keysOf(opening);
    named.unite(keysOf(closing));
    for (const BatchMovement& m : movements)
        named.insert(m.batchId);
    const QHash<long long, BatchFacts> facts = batchFacts(database, storeId, productIds, named);
    std::map<ProductKey, ValuedJournal> journals;
    const auto journalOf = [&](const BatchFacts& f) -> ValuedJournal& {
        ValuedJournal& v = journals[keyOf(f, split)];
        StoreProductJournal& j = v.journal;
        if (split.bySupplier) {
            j.supplierId = f.supplierId;
            j.supplier = f.supplier;
        }
        j.productId = f.productId;
        j.product = f.product;
        j.productCode = f.productCode;
        j.unitId = f.unitId;
        j.unit = f.unit;
        j.price = split.byPrice ? f.price : 0;
        return v;
    };
    for (auto it = opening.cbegin(); it != opening.cend(); ++it)
        if (const auto f = facts.constFind(it.key()); f != facts.cend()) {
            ValuedJournal& v = journalOf(*f);
            v.opening.add(it.key(), it.value(), f->price);
            v.running.add(it.key(), it.value(), f->price);
        }
    for (auto it = closing.cbegin(); it != closing.cend(); ++it)
        if (const auto f = facts.constFind(it.key()); f != facts.cend())
            journalOf(*f).closing.add(it.key(), it.value(), f->price);

    const QHash<long long, QString> reasons = writeOffReasons(database, movements);
    for (const BatchMovement& m : movements) {
        const auto f = facts.constFind(m.batchId);
        if (f == facts.cend())
            continue;
        ValuedJournal& v = journalOf(*f);
        StoreProductJournal& j = v.journal;
        const QString document = documentText(m);
        // One line per document and day: the batches of one document are one movement of the product.
        if (j.entries.empty() || j.entries.back().date != m.date || j.entries.back().document != document) {
            QString counterpart;
            switch (m.kind) {
            case BatchMovement::Receipt:
                counterpart = m.documentNumber.isEmpty() ? QStringLiteral("Ввод остатков") : f->supplier;
                break;
            case BatchMovement::Expense:
                counterpart = QStringLiteral("Пищеблок");
                break;
            case BatchMovement::WriteOff:
                counterpart = reasons.value(m.lineId);
                break;
            }
            j.entries.push_back({m.date, document, counterpart, {}, {}, {}, {}});
        }
        StoreJournalEntry& e = j.entries.back();
        const bool in = m.kind == BatchMovement::Receipt;
        const StoreAmount moved = lineAmount(m);
        (in ? e.receipt : m.kind == BatchMovement::Expense ? e.expense : e.writeOff) += moved;
        (in ? v.receipts : m.kind == BatchMovement::Expense ? v.expenses : v.writeOffs) += moved;
        v.running.add(m.batchId, in ? m.quantity : -m.quantity, f->price);
        e.after = v.running.amount();
    }
    std::vector<ValuedJournal> result;
    for (auto& [key, v] : journals) {
        StoreProductJournal& j = v.journal;
        j.opening = v.opening.amount();
        j.closing = v.closing.amount();
        for (StoreJournalEntry& e : j.entries) {
            roundAmount(e.receipt);
            roundAmount(e.expense);
            roundAmount(e.writeOff);
        }
        roundAmount(v.receipts);
        roundAmount(v.expenses);
        roundAmount(v.writeOffs);
        if (j.entries.empty() && j.opening.quantity == 0 && j.closing.quantity == 0)
            continue;
        result.push_back(std::move(v));
    }
    return result;
}

std::vector<StoreProductJournal> journalsOnly(std::vector<ValuedJournal> valued)
{
    std::vector<StoreProductJournal> result;
    result.reserve(valued.size());
    for (ValuedJournal& v : valued)
        result.push_back(std::move(v.journal));
    return result;
}

std::vector<StoreTurnoverLine> turnover(db::Database& database, long long storeId, const QDate& from, const QDate& to, Split split)
{
    std::vector<StoreTurnoverLine> result;
    for (const ValuedJournal& v : journals(database, storeId, {}, from, to, split)) {
        const StoreProductJournal& j = v.journal;
        StoreTurnoverLine line;
        line.supplierId = j.supplierId;
        line.supplier = j.supplier;
        line.productId = j.productId;
        line.product = j.product;
        line.productCode = j.productCode;
        line.unitId = j.unitId;
        line.unit = j.unit;
        line.price = j.price;
        // The balances are the batches' values, the movements the documents' line sums: the opening plus
        // the receipts less the issues may differ from the closing by the kopecks the lines were rounded to.
        line.opening = j.opening;
        line.receipts = v.receipts;
        line.expenses = v.expenses;
        line.writeOffs = v.writeOffs;
        line.closing = j.closing;
        result.push_back(line);
    }
    return result;
}

}  // namespace

std::vector<StoreProductJournal> StoreMovementJournal(db::Database& database, long long storeId,
                                                      const QList<long long>& productIds, const QDate& from,
                                                      const QDate& to)
{
    return journalsOnly(journals(database, storeId, productIds, from, to, {}));
}

std::vector<StoreProductJournal> StoreMaterialBook(db::Database& database, long long storeId, const QDate& from,
                                                   const QDate& to)
{
    return journalsOnly(journals(database, storeId, {}, from, to, {true, false}));
}

std::vector<StoreTurnoverLine> StoreTurnover(db::Database& database, long long storeId, const QDate& from, const QDate& to)
{
    return turnover(database, storeId, from, to, {});
}

std::vector<StoreTurnoverLine> StoreTurnoverAtPrices(db::Database& database, long long storeId, const QDate& from,
                                                     const QDate& to)
{
    return turnover(database, storeId, from, to, {true, false});
}

std::vector<StoreTurnoverLine> StoreSupplierTurnover(db::Database& database, long long storeId, const QDate& from,
                                                     const QDate& to)
{
    return turnover(database, storeId, from, to, {false, true});
}

std::vector<StoreStockLine> StoreStockStatement(db::Database& database, long long storeId, const QDate& date)
{
    std::vector<StoreStockLine> result;
    for (const StoreBalanceLine& b : StoreBalancesAt(database, storeId, date)) {
        if (result.empty() || result.back().storeId != b.storeId || result.back().productId != b.productId
            || result.back().unitId != b.unitId)
            result.push_back({b.storeId, b.store, b.productId, b.product, b.unitId, b.unit, 0, 0});
        result.back().quantity += b.quantity;
        result.back().sum += b.sum;
    }
    for (StoreStockLine& line : result) {
        line.quantity = thousandths(line.quantity);
        line.sum = money(line.sum);
    }
    return result;
}

namespace {

// The accumulation statement with a column per day or per supplier (`bySupplier`); `byPrice` gives a
// line per price. Its money adds the document lines' sums (lineAmount), never a group's quantity
// multiplied again.
StoreAccumulation accumulation(db::Database& database, long long storeId, const QDate& from, const QDate& to, bool receipts,
                               bool runningTotal, bool byPrice, bool bySupplier)
{
    StoreAccumulation result;
    const PeriodMovements period = periodMovements(database, storeId, from, to);
    const QHash<long long, BatchFacts>& facts = period.facts;
    const BatchMovement::Kind wanted = receipts ? BatchMovement::Receipt : BatchMovement::Expense;
    std::vector<BatchMovement> moved;
    std::map<std::pair<QString, long long>, int> suppliers;
    for (const BatchMovement& m : period.movements)
        if (m.kind == wanted && facts.contains(m.batchId)) {
            moved.push_back(m);
            if (bySupplier) {
                const BatchFacts& f = facts[m.batchId];
                suppliers[{f.supplier, f.supplierId}] = 0;
            } else if (result.days.empty() || result.days.back() != m.date) {
                result.days.push_back(m.date);
            }
        }
    std::sort(result.days.begin(), result.days.end());
    result.days.erase(std::unique(result.days.begin(), result.days.end()), result.days.end());
    for (auto& [supplier, column] : suppliers) {
        column = static_cast<int>(result.suppliers.size());
        result.suppliers.push_back({supplier.second, supplier.first});
    }
    const size_t columns = bySupplier ? result.suppliers.size() : result.days.size();
    std::map<ProductKey, StoreAccumulationLine> lines;
    for (const BatchMovement& m : moved) {
        const BatchFacts& f = facts[m.batchId];
        StoreAccumulationLine& line = lines[keyOf(f, {byPrice, false})];
        if (line.quantities.empty()) {
            line.productId = f.productId;
            line.product = f.product;
            line.productCode = f.productCode;
            line.unitId = f.unitId;
            line.unit = f.unit;
            line.price = byPrice ? f.price : 0;
            line.quantities.assign(columns, 0);
        }
        const auto column = bySupplier ? suppliers[{f.supplier, f.supplierId}]
                                       : std::lower_bound(result.days.begin(), result.days.end(), m.date) - result.days.begin();
        line.quantities[static_cast<size_t>(column)] += m.quantity;
        line.total += lineAmount(m);
    }
    for (auto& [key, line] : lines) {
        double running = 0;
        for (double& q : line.quantities) {
            q = thousandths(q);
            running = thousandths(running + q);
            if (runningTotal)
                q = running;
        }
        roundAmount(line.total);
        result.lines.push_back(std::move(line));
    }
    return result;
}

}  // namespace

StoreAccumulation StoreAccumulationStatement(db::Database& database, long long storeId, const QDate& from, const QDate& to,
                                             bool receipts, bool runningTotal, bool byPrice)
{
    return accumulation(database, storeId, from, to, receipts, runningTotal, byPrice, false);
}

StoreAccumulation StoreAccumulationBySupplier(db::Database& database, long long storeId, const QDate& from, const QDate& to,
                                              bool receipts)
{
    return accumulation(database, storeId, from, to, receipts, false, false, true);
}

StoreReceiptRegister StoreReceiptsBySupplier(db::Database& database, long long storeId, const QDate& from, const QDate& to)
{
    StoreReceiptRegister result;
    const PeriodMovements period = periodMovements(database, storeId, from, to);
    const QHash<long long, BatchFacts>& facts = period.facts;
    // A document is its receipt, or the batch itself when it was entered as a balance.
    using RowKey = std::tuple<QString, long long, QDate, long long, long long>;
    std::map<ProductKey, int> columns;
    std::map<RowKey, std::vector<const BatchMovement*>> rows;
    const std::vector<BatchMovement>& moved = period.movements;
    for (const BatchMovement& m : moved) {
        const auto f = facts.constFind(m.batchId);
        if (m.kind != BatchMovement::Receipt || f == facts.cend())
            continue;
        columns[keyOf(*f, {})] = 0;
        rows[{f->supplier, f->supplierId, m.date, f->receiptId, f->receiptId > 0 ? 0 : m.batchId}].push_back(&m);
    }
    for (auto& [key, column] : columns) {
        column = static_cast<int>(result.products.size());
        StoreReceiptColumn c;
        c.productId = std::get<3>(key);
        c.product = std::get<2>(key);
        c.unitId = std::get<4>(key);
        result.products.push_back(c);
    }
    for (const auto& [key, movements] : rows) {
        StoreReceiptRow row;
        row.date = std::get<2>(key);
        row.supplierId = std::get<1>(key);
        row.supplier = std::get<0>(key);
        row.quantities.assign(result.products.size(), 0);
        for (const BatchMovement* m : movements) {
            const BatchFacts& f = facts[m->batchId];
            row.document = documentText(*m);
            const int column = columns[keyOf(f, {})];
            StoreReceiptColumn& c = result.products[static_cast<size_t>(column)];
            c.productCode = f.productCode;
            c.unit = f.unit;
            row.quantities[static_cast<size_t>(column)] += m->quantity;
            const StoreAmount amount = lineAmount(*m);
            row.sum += amount.sum;
            c.total += amount;
        }
        for (double& q : row.quantities)
            q = thousandths(q);
        row.sum = money(row.sum);
        result.rows.push_back(std::move(row));
    }
    for (StoreReceiptColumn& c : result.products)
        roundAmount(c.total);
    return result;
}

StoreSupplierCard StoreSupplierCardOf(db::Database& database, long long supplierId, const QDate& from, const QDate& to)
{
    StoreSupplierCard card;
    card.supplierId = supplierId;
    try {
        auto rs = database.openRecordset(QStringLiteral("select sname, address, phone, contact, director from supplier where id=?"),
                                         db::RecordsetType::Snapshot, {supplierId});
        if (rs->eof())
            return card;
        card.name = db::JetValue::toText(rs->value(0)).simplified();
        card.address = db::JetValue::toText(rs->value(1)).simplified();
        card.phone = db::JetValue::toText(rs->value(2)).simplified();
        card.contact = db::JetValue::toText(rs->value(3)).simplified();
        card.director = db::JetValue::toText(rs->value(4)).simplified();
    } catch (const std::exception&) {
        return card;
    }
    const PeriodMovements period = periodMovements(database, 0, from, to);
    const QHash<long long, BatchFacts>& facts = period.facts;
    std::map<std::pair<QDate, long long>, StoreSupplierCardReceipt> receipts;
    for (const BatchMovement& m : period.movements) {
        const auto f = facts.constFind(m.batchId);
        if (m.kind != BatchMovement::Receipt || f == facts.cend() || f->receiptId <= 0 || f->supplierId != supplierId)
            continue;
        StoreSupplierCardReceipt& r = receipts[{m.date, f->receiptId}];
        r.date = m.date;
        r.document = f->receiptNumber;
        r.invoice = f->invoice;
        if (!r.store.split(QStringLiteral(", ")).contains(f->store))
            r.store = r.store.isEmpty() ? f->store : r.store + QStringLiteral(", ") + f->store;
        const double sum = m.sum;
        r.lines.push_back({f->productId, f->unitId, f->product, f->unit, thousandths(m.quantity), f->price, sum});
        r.sum += sum;
    }
    for (auto& [key, r] : receipts) {
        r.sum = money(r.sum);
        card.sum += r.sum;
        card.receipts.push_back(std::move(r));
    }
    card.sum = money(card.sum);
    return card;
}

std::vector<StoreTransferNote> StoreTransferNotes(db::Database& database, long long storeId, const QDate& from, const QDate& to)
{
    const PeriodMovements period = periodMovements(database, storeId, from, to);
    const QHash<long long, BatchFacts>& facts = period.facts;
    // A document is known by its date and number; its lines by product, unit and price, a line per batch.
    using NoteKey = std::tuple<QDate, QString, QString, long long>;
    std::map<NoteKey, std::map<std::pair<ProductKey, long long>, StoreTransferLine>> notes;
    for (const BatchMovement& m : period.movements) {
        const auto f = facts.constFind(m.batchId);
        if (m.kind != BatchMovement::Expense || f == facts.cend())
            continue;
        StoreTransferLine& line = notes[{m.date, m.documentNumber, f->store, f->storeId}][{keyOf(*f, {true, false}), m.batchId}];
        line.productId = f->productId;
        line.product = f->product;
        line.productCode = f->productCode;
        line.unitId = f->unitId;
        line.unit = f->unit;
        line.price = f->price;
        // The document's lines at their own sums: the note's total is the expense's sum.
        line.amount += lineAmount(m);
    }
    std::vector<StoreTransferNote> result;
    for (auto& [key, lines] : notes) {
        StoreTransferNote note;
        std::tie(note.date, note.number, note.store, note.storeId) = key;
        for (auto& [product, line] : lines) {
            roundAmount(line.amount);
            if (line.amount.quantity == 0)
                continue;
            note.sum += line.amount.sum;
            note.lines.push_back(std::move(line));
        }
        note.sum = money(note.sum);
        if (!note.lines.empty())
            result.push_back(std::move(note));
    }
    // Numbers of one day in their natural order: "2" before "10".
    std::stable_sort(result.begin(), result.end(), [](const StoreTransferNote& a, const StoreTransferNote& b) {
        if (a.date != b.date)
            return a.date < b.date;
        if (a.number.size() != b.number.size())
            return a.number.size() < b.number.size();
        return a.number < b.number;
    });
    return result;
}

namespace {

// The counted quantities of the inventories: a row per store, day, product and unit. The table is made
// the first time a count is saved, so a file that never took an inventory keeps its tables as they were.
const CatalogueRow::Field kInventoryFields[] = {
    {"IDINV", daocode::Long, 4, daoattr::Counter},      {"IDSS", daocode::Long, 4, daoattr::Fixed},
    {"idate", daocode::Date, 8, daoattr::Fixed},        {"id_product", daocode::Long, 4, daoattr::Fixed},
    {"id_ed_izmer", daocode::Long, 4, daoattr::Fixed},  {"kolf", daocode::Double, 8, daoattr::Fixed},
};
const CatalogueRow kInventoryTable{"INVENT", kInventoryFields, "PrimaryKey", "+IDINV"};

void makeInventoryTable(db::Database& database)
{
    // The links of the documents come with the counts, so that a file with counts and without links is
    // one whose links are still to be recovered from the documents' comments.
    PrepareInventoryDocumentLinks(database);
    if (kInventoryTable.createIfMissing(database))
        AddDocumentDateIndexes(database);
}

// The basis of the counts: a row per store and day.
const CatalogueRow::Field kBasisFields[] = {
    {"IDINVH", daocode::Long, 4, daoattr::Counter},    {"IDSS", daocode::Long, 4, daoattr::Fixed},
    {"idate", daocode::Date, 8, daoattr::Fixed},       {"order_number", daocode::Text, 50, daoattr::Variable},
    {"order_date", daocode::Date, 8, daoattr::Fixed},  {"begun", daocode::Date, 8, daoattr::Fixed},
    {"ended", daocode::Date, 8, daoattr::Fixed},
};
const CatalogueRow kBasisTable{"INVENT_HEAD", kBasisFields, "PrimaryKey", "+IDINVH"};

// The rows of one count: the store and the day stand for its two `?` marks.
const QString kInventoryWhere = QStringLiteral(" where IDSS=? and idate=?");

// What the approved documents made from the inventory of store `storeId` on `date` did to its batches:
// per batch, the quantity they added (a surplus received) less the quantity they took (a shortage
// written off).
std::map<long long, double> inventorySettlement(db::Database& database, long long storeId, const QDate& date)
{
    std::map<long long, double> moved;
    if (!database.hasTable(QStringLiteral("INVENT_DOCS")))
        return moved;
    try {
        const QString link = QStringLiteral(" inner join INVENT_DOCS as k on k.%1=h.id where h.status=-1 and k.IDSS=? and k.idate=?");
        auto taken = database.openRecordset(
            QStringLiteral("select l.id_storage, l.quantity from (spisanie_point as l inner join spisanie as h on h.id=l.id_spisanie)") +
                link.arg(QStringLiteral("id_spisanie")),
            db::RecordsetType::Snapshot, {storeId, date});
        for (; !taken->eof(); taken->moveNext())
            moved[whole(taken->value(0))] -= db::JetValue::toNumber(taken->value(1)).value_or(0);
        taken.reset();
        auto received = database.openRecordset(
            QStringLiteral("select s.id, s.quantity from (storage as s inner join receipt as h on h.id=s.id_receipt)") +
                link.arg(QStringLiteral("id_receipt")) + QStringLiteral(" and s.IDSS=?"),
            db::RecordsetType::Snapshot, {storeId, date, storeId});
        for (; !received->eof(); received->moveNext())
            moved[whole(received->value(0))] += db::JetValue::toNumber(received->value(1)).value_or(0);
    } catch (const std::exception&) {
        moved.clear();
    }
    return moved;
}

// The price and use-by date of the product's latest batch of an approved receipt up to `date` in the
// unit `unitId`, where a surplus still to be received comes in; std::nullopt when there is none.
std::optional<std::pair<double, QDate>> latestReceived(db::Database& database, long long productId, long long unitId, const QDate& date)
{
    try {
        auto rs = database.openRecordset(
            QStringLiteral("select s.cost, s.date_realization from storage as s inner join receipt as r on r.id=s.id_receipt where "
                           "r.status=-1 and s.id_product=? and s.id_ed_izmer=? and r.rdate<=? order by r.rdate desc, s.id desc"),
            db::RecordsetType::Snapshot, {productId, unitId, date});
        if (!rs->eof())
            return std::pair{db::JetValue::toNumber(rs->value(0)).value_or(0), dayOf(rs->value(1))};
    } catch (const std::exception&) {
    }
    return std::nullopt;
}

// Shares what is left to settle of a counted line among its parts: a shortage off the batches that
// still hold something, the oldest first; a surplus as a part of its own still to be received.
void shareLeft(db::Database& database, StoreInventoryLine& line, const QDate& date)
{
    double left = line.leftQuantity();
    if (left < 0) {
        for (StoreInventoryPart& part : line.parts) {
            const double holds = thousandths(part.book + part.settled);
            if (left >= 0)
                break;
            if (holds <= 0)
                continue;
            part.left = -std::min(-left, holds);
            left = thousandths(left - part.left);
        }
    } else if (left > 0) {
        StoreInventoryPart surplus;
        surplus.price = line.price;
        if (const auto latest = latestReceived(database, line.productId, line.unitId, date)) {
            surplus.price = latest->first;
            surplus.useBy = latest->second;
        }
        surplus.left = left;
        line.parts.push_back(surplus);
    }
    line.partsCounted = line.countedQuantity;
}

}  // namespace

double StoreInventoryPart::counted() const
{
    return thousandths(book + settled + left);
}

StoreAmount StoreInventoryLine::difference() const
{
    const double quantity = thousandths((counted ? countedQuantity : 0) - book.quantity);
    // A line counted whole has no difference in sum either, whatever the rounding of the book sum.
    if (quantity == 0)
        return {0, 0};
    if (counted && countedQuantity == partsCounted && !parts.empty()) {
        double sum = 0;
        for (const StoreInventoryPart& part : parts)
            sum += StoreLineSum(thousandths(part.settled + part.left), part.price);
        return {quantity, money(sum)};
    }
    return {quantity, StoreLineSum(quantity, price)};
}

double StoreInventoryLine::leftQuantity() const
{
    return counted ? thousandths(countedQuantity - book.quantity - settled.quantity) : 0;
}

double StoreInventoryLine::leftSum() const
{
    double sum = 0;
    for (const StoreInventoryPart& part : parts)
        sum += StoreLineSum(part.left, part.price);
    return money(sum);
}

std::vector<StoreInventoryLine> StoreInventory(db::Database& database, long long storeId, const QDate& date)
{
    using Key = std::pair<long long, long long>;
    std::map<Key, StoreInventoryLine> lines;
    const QHash<long long, BatchFacts> facts = batchFacts(database, storeId, {});
    // The books at the count: the batches' remainders at the end of the day without what the documents
    // made from this inventory wrote off or received, so that the count keeps its differences once they
    // are executed; what those documents did is kept beside them.
    std::map<long long, std::pair<double, double>> batches;   // batch: book at the count, settled
    for (const StoreBalanceLine& b : StoreBalancesAt(database, storeId, date))
        batches[b.batchId].first = b.quantity;
    if (storeId > 0)
        for (const auto& [batchId, quantity] : inventorySettlement(database, storeId, date))
            if (facts.contains(batchId)) {
                auto& [book, settled] = batches[batchId];
                book = thousandths(book - quantity);
                settled = thousandths(settled + quantity);
            }
    for (const auto& [batchId, amounts] : batches) {
        const auto [book, settled] = amounts;
        if (book == 0 && settled == 0)
            continue;
        const BatchFacts& f = facts[batchId];
        StoreInventoryLine& line = lines[{f.productId, f.unitId}];
        line.productId = f.productId;
        line.product = f.product;
        line.unitId = f.unitId;
        line.unit = f.unit;
        line.book += {book, StoreLineSum(book, f.price)};
        line.settled += {settled, StoreLineSum(settled, f.price)};
        StoreInventoryPart part;
        part.batchId = batchId;
        part.price = f.price;
        part.book = book;
        part.settled = settled;
        line.parts.push_back(part);
    }
    for (auto& [key, line] : lines) {
        roundAmount(line.book);
        roundAmount(line.settled);
        if (line.book.quantity != 0)
            line.price = line.book.sum / line.book.quantity;
    }
    if (database.hasTable(QString::fromLatin1(kInventoryTable.tableName))) {
        try {
            auto rs = database.openRecordset(QStringLiteral("select id_product, id_ed_izmer, kolf from INVENT") + kInventoryWhere,
                                             db::RecordsetType::Snapshot, {storeId, date});
            for (; !rs->eof(); rs->moveNext()) {
                StoreInventoryLine& line = lines[{whole(rs->value(0)), whole(rs->value(1))}];
                line.productId = whole(rs->value(0));
                line.unitId = whole(rs->value(1));
                line.counted = true;
                line.countedQuantity = thousandths(db::JetValue::toNumber(rs->value(2)).value_or(0));
            }
        } catch (const std::exception&) {
        }
    }
    // Names, and the price of the latest batch for the lines the books do not hold, from the store's
    // batches.
    std::map<Key, long long> latest;
    for (auto it = facts.cbegin(); it != facts.cend(); ++it) {
        const BatchFacts& f = it.value();
        const auto line = lines.find({f.productId, f.unitId});
        if (line == lines.end())
            continue;
        line->second.product = f.product;
        line->second.productCode = f.productCode;
        line->second.unit = f.unit;
        long long& newest = latest[line->first];
        if (line->second.book.quantity == 0 && it.key() > newest) {
            newest = it.key();
            line->second.price = f.price;
        }
    }
    std::vector<StoreInventoryLine> result;
    for (auto& [key, line] : lines) {
        if (line.counted)
            shareLeft(database, line, date);
        result.push_back(std::move(line));
    }
    std::sort(result.begin(), result.end(), [](const StoreInventoryLine& a, const StoreInventoryLine& b) {
        return std::tie(a.product, a.productId, a.unitId) < std::tie(b.product, b.productId, b.unitId);
    });
    return result;
}

bool StoreInventoryCounted(db::Database& database, long long storeId, const QDate& date)
{
    if (!database.hasTable(QString::fromLatin1(kInventoryTable.tableName)))
        return false;
    try {
        auto rs = database.openRecordset(QStringLiteral("select count(*) as n from INVENT") + kInventoryWhere,
                                         db::RecordsetType::Snapshot, {storeId, date});
        return db::JetValue::toNumber(rs->value(0)).value_or(0) > 0;
    } catch (const std::exception&) {
        return false;
    }
}

InventoryBasis StoreInventoryBasis(db::Database& database, long long storeId, const QDate& date)
{
    InventoryBasis basis;
    if (!database.hasTable(QString::fromLatin1(kBasisTable.tableName)))
        return basis;
    try {
        auto rs = database.openRecordset(QStringLiteral("select order_number, order_date, begun, ended from INVENT_HEAD") + kInventoryWhere,
                                         db::RecordsetType::Snapshot, {storeId, date});
        if (rs->eof())
            return basis;
        basis.orderNumber = db::JetValue::toText(rs->value(0)).trimmed();
        basis.orderDate = dayOf(rs->value(1));
        basis.begun = dayOf(rs->value(2));
        basis.ended = dayOf(rs->value(3));
    } catch (const std::exception&) {
    }
    return basis;
}

void SaveStoreInventoryBasis(db::Database& database, long long storeId, const QDate& date, const InventoryBasis& basis)
{
    // A file whose counts never had a basis keeps its tables as they were.
    if (basis == InventoryBasis{} && !database.hasTable(QString::fromLatin1(kBasisTable.tableName)))
        return;
    kBasisTable.createIfMissing(database);
    database.execute(QStringLiteral("delete from INVENT_HEAD") + kInventoryWhere, {storeId, date});
    if (basis == InventoryBasis{})
        return;
    const auto day = [](const QDate& d) { return d.isValid() ? QVariant(d) : QVariant(); };
    database.execute(QStringLiteral("insert into INVENT_HEAD (IDSS, idate, order_number, order_date, begun, ended) values (?, ?, ?, ?, ?, ?)"),
                     {storeId, date, basis.orderNumber.trimmed().left(50), day(basis.orderDate), day(basis.begun), day(basis.ended)});
}

void SaveStoreInventory(db::Database& database, long long storeId, const QDate& date, const std::vector<StoreInventoryLine>& lines,
                        const std::optional<InventoryBasis>& basis)
{
    // The table a first count makes goes with the counts: a save that fails leaves no empty table behind.
    RunInTransaction(database, [&] {
        makeInventoryTable(database);
        if (basis)
            SaveStoreInventoryBasis(database, storeId, date, *basis);
        database.execute(QStringLiteral("delete from INVENT") + kInventoryWhere, {storeId, date});
        for (const StoreInventoryLine& line : lines)
            if (line.counted)
                database.execute(QStringLiteral("insert into INVENT (IDSS, idate, id_product, id_ed_izmer, kolf) values (?, ?, ?, ?, ?)"),
                                 {storeId, date, line.productId, line.unitId, thousandths(line.countedQuantity)});
    });
}
