#include "store/StoreReports.h"

#include "data/common/SqlLiterals.h"
#include "platform/db/Database.h"
#include "platform/db/JetValue.h"
#include "store/BatchBalance.h"

#include <QHash>
#include <algorithm>
#include <map>
#include <tuple>

namespace {

double money(double value)
{
    return db::JetValue::roundHalfEven(value, 2);
}

double thousandths(double value)
{
    return db::JetValue::roundHalfEven(value, 3);
}

QDate dayOf(const QVariant& value)
{
    const std::optional<double> date = db::JetValue::toDateNumber(value);
    return date ? db::JetValue::fromJetDate(*date).date() : QDate();
}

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
    QString supplier;
};

long long whole(const QVariant& value)
{
    return static_cast<long long>(db::JetValue::toNumber(value).value_or(0));
}

QString idList(const QList<long long>& ids)
{
    QStringList parts;
    for (long long id : ids)
        parts << QString::number(id);
    return parts.join(QLatin1Char(','));
}

QHash<long long, BatchFacts> batchFacts(db::Database& database, long long storeId, const QList<long long>& productIds)
{
    QHash<long long, BatchFacts> facts;
    QString sql = QStringLiteral(
        "select s.id, s.IDSS, st.name, s.id_product, p.pname, s.id_ed_izmer, e.ename, s.cost, s.date_realization, "
        "s.status, r.[№docum], iif(s.status=-1,s.rddate,r.rdate), p.schif, su.sname from ((((storage as s left join STORAGES as st "
        "on st.IDSS=s.IDSS) left join products as p on p.id=s.id_product) left join ed_izmer as e on e.id=s.id_ed_izmer) "
        "left join receipt as r on r.id=s.id_receipt) left join supplier as su on su.id=r.id_supplier where 1=1");
    if (storeId > 0)
        sql += QStringLiteral(" and s.IDSS=%1").arg(storeId);
    if (!productIds.isEmpty())
        sql += QStringLiteral(" and s.id_product in (%1)").arg(idList(productIds));
    try {
        auto rs = database.openRecordset(sql, db::RecordsetType::Snapshot);
        for (; !rs->eof(); rs->moveNext()) {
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
            if (db::JetValue::toNumber(rs->value(9)).value_or(0) != 0 || number.isEmpty())
                f.batch = QStringLiteral("остаток") + dateText;
            else
                f.batch = QStringLiteral("приход № ") + number + dateText;
            facts.insert(whole(rs->value(0)), f);
        }
    } catch (const std::exception&) {
        facts.clear();
    }
    return facts;
}

// The remainders of the scope's batches at the end of `date`, per batch.
// The batches are counted by product (every product when none is named) rather than by a list of every
// batch id, which grows with the store's history; batches not in `facts` are passed over.
QHash<long long, double> remaindersAt(db::Database& database, const QHash<long long, BatchFacts>& facts, const QDate& date,
                                      const QList<long long>& productIds)
{
    QHash<long long, double> remainders;
    if (facts.isEmpty())
        return remainders;
    BalanceScope scope;
    scope.date = date;
    scope.productIds = productIds;
    for (const BatchStock& stock : BatchBalance::compute(database, scope))
        if (facts.contains(stock.batchId))
            remainders.insert(stock.batchId, stock.remainder());
    return remainders;
}

// A product in one unit (and at one price, or 0), ordered by name.
using ProductKey = std::tuple<QString, long long, long long, double>;

ProductKey keyOf(const BatchFacts& f, bool byPrice)
{
    return {f.product, f.productId, f.unitId, byPrice ? f.price : 0.0};
}

StoreAmount amountOf(double quantity, double price)
{
    return {quantity, quantity * price};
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
        auto rs = database.openRecordset(QStringLiteral("select id, why from spisanie_point where id in (%1)").arg(idList(lines)),
                                         db::RecordsetType::Snapshot);
        for (; !rs->eof(); rs->moveNext())
            reasons.insert(whole(rs->value(0)), db::JetValue::toText(rs->value(1)).simplified());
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
    const QHash<long long, BatchFacts> facts = batchFacts(database, storeId, productIds);
    const QHash<long long, double> remainders = remaindersAt(database, facts, date, productIds);
    for (auto it = remainders.cbegin(); it != remainders.cend(); ++it) {
        if (it.value() == 0)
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
        line.sum = money(line.quantity * line.price);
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

std::vector<StoreProductJournal> journals(db::Database& database, long long storeId, const QList<long long>& productIds,
                                          const QDate& from, const QDate& to, bool byPrice)
{
    const QHash<long long, BatchFacts> facts = batchFacts(database, storeId, productIds);
    const QHash<long long, double> opening = remaindersAt(database, facts, from.addDays(-1), productIds);
    const QHash<long long, double> closing = remaindersAt(database, facts, to, productIds);
    std::map<ProductKey, StoreProductJournal> journals;
    const auto journalOf = [&](const BatchFacts& f) -> StoreProductJournal& {
        StoreProductJournal& j = journals[keyOf(f, byPrice)];
        j.productId = f.productId;
        j.product = f.product;
        j.productCode = f.productCode;
        j.unitId = f.unitId;
        j.unit = f.unit;
        j.price = byPrice ? f.price : 0;
        return j;
    };
    for (auto it = opening.cbegin(); it != opening.cend(); ++it)
        journalOf(facts[it.key()]).opening += amountOf(it.value(), facts[it.key()].price);
    for (auto it = closing.cbegin(); it != closing.cend(); ++it)
        journalOf(facts[it.key()]).closing += amountOf(it.value(), facts[it.key()].price);

    MovementScope scope;
    scope.from = from;
    scope.to = to;
    scope.storeId = storeId;
    scope.productIds = productIds;
    const std::vector<BatchMovement> movements = BatchBalance::movements(database, scope);
    const QHash<long long, QString> reasons = writeOffReasons(database, movements);
    for (const BatchMovement& m : movements) {
        const auto f = facts.constFind(m.batchId);
        if (f == facts.cend())
            continue;
        StoreProductJournal& j = journalOf(*f);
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
        const StoreAmount amount = amountOf(m.quantity, f->price);
        (m.kind == BatchMovement::Receipt ? e.receipt : m.kind == BatchMovement::Expense ? e.expense : e.writeOff) += amount;
    }
    std::vector<StoreProductJournal> result;
    for (auto& [key, j] : journals) {
        roundAmount(j.opening);
        roundAmount(j.closing);
        StoreAmount running = j.opening;
        for (StoreJournalEntry& e : j.entries) {
            roundAmount(e.receipt);
            roundAmount(e.expense);
            roundAmount(e.writeOff);
            running += e.receipt;
            running -= e.expense;
            running -= e.writeOff;
            roundAmount(running);
            e.after = running;
        }
        if (j.entries.empty() && j.opening.quantity == 0 && j.closing.quantity == 0)
            continue;
        result.push_back(std::move(j));
    }
    return result;
}

std::vector<StoreTurnoverLine> turnover(db::Database& database, long long storeId, const QDate& from, const QDate& to, bool byPrice)
{
    std::vector<StoreTurnoverLine> result;
    for (const StoreProductJournal& j : journals(database, storeId, {}, from, to, byPrice)) {
        StoreTurnoverLine line;
        line.productId = j.productId;
        line.product = j.product;
        line.productCode = j.productCode;
        line.unitId = j.unitId;
        line.unit = j.unit;
        line.price = j.price;
        line.opening = j.opening;
        line.closing = j.closing;
        for (const StoreJournalEntry& e : j.entries) {
            line.receipts += e.receipt;
            line.expenses += e.expense;
            line.writeOffs += e.writeOff;
        }
        roundAmount(line.receipts);
        roundAmount(line.expenses);
        roundAmount(line.writeOffs);
        result.push_back(line);
    }
    return result;
}

}  // namespace

std::vector<StoreProductJournal> StoreMovementJournal(db::Database& database, long long storeId,
                                                      const QList<long long>& productIds, const QDate& from,
                                                      const QDate& to)
{
    return journals(database, storeId, productIds, from, to, false);
}

std::vector<StoreProductJournal> StoreMaterialBook(db::Database& database, long long storeId, const QDate& from,
                                                   const QDate& to)
{
    return journals(database, storeId, {}, from, to, true);
}

std::vector<StoreTurnoverLine> StoreTurnover(db::Database& database, long long storeId, const QDate& from, const QDate& to)
{
    return turnover(database, storeId, from, to, false);
}

std::vector<StoreTurnoverLine> StoreTurnoverAtPrices(db::Database& database, long long storeId, const QDate& from,
                                                     const QDate& to)
{
    return turnover(database, storeId, from, to, true);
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

StoreAccumulation StoreAccumulationStatement(db::Database& database, long long storeId, const QDate& from, const QDate& to,
                                             bool receipts, bool runningTotal)
{
    StoreAccumulation result;
    const QHash<long long, BatchFacts> facts = batchFacts(database, storeId, {});
    MovementScope scope;
    scope.from = from;
    scope.to = to;
    scope.storeId = storeId;
    const BatchMovement::Kind wanted = receipts ? BatchMovement::Receipt : BatchMovement::Expense;
    std::vector<BatchMovement> moved;
    for (const BatchMovement& m : BatchBalance::movements(database, scope))
        if (m.kind == wanted && facts.contains(m.batchId)) {
            moved.push_back(m);
            if (result.days.empty() || result.days.back() != m.date)
                result.days.push_back(m.date);
        }
    std::sort(result.days.begin(), result.days.end());
    result.days.erase(std::unique(result.days.begin(), result.days.end()), result.days.end());
    std::map<ProductKey, StoreAccumulationLine> lines;
    for (const BatchMovement& m : moved) {
        const BatchFacts& f = facts[m.batchId];
        StoreAccumulationLine& line = lines[keyOf(f, false)];
        if (line.quantities.empty()) {
            line.productId = f.productId;
            line.product = f.product;
            line.unitId = f.unitId;
            line.unit = f.unit;
            line.quantities.assign(result.days.size(), 0);
        }
        const auto day = std::lower_bound(result.days.begin(), result.days.end(), m.date) - result.days.begin();
        line.quantities[static_cast<size_t>(day)] += m.quantity;
        line.total += amountOf(m.quantity, f.price);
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

