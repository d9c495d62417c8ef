#include "logic/stock/SettledBooksCheck.h"

#include "logic/stock/BatchBalance.h"
#include "logic/stock/InventoryDifference.h"
#include "logic/stock/StoreDocumentKinds.h"
#include "logic/stock/StoreReports.h"
#include "platform/core/Messages.h"
#include "platform/db/Database.h"
#include "platform/db/JetParameters.h"
#include "platform/db/JetValue.h"
#include "platform/db/Recordset.h"
#include "platform/db/StoredValue.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <set>

namespace {

using Key = std::pair<long long, long long>;

double thousandths(double value)
{
    return db::JetValue::roundHalfEven(value, 3);
}

QString quantityText(double value)
{
    return QLocale(QLocale::Russian, QLocale::Russia).toString(value, 'f', 3);
}

using Counts = std::map<std::pair<long long, QDate>, SettledInventory>;

// The books of store `storeId` at the end of each of the days `days` for the products `productIds`, per
// product and unit, in one pass whatever the number of days: the batches holding something at the end of
// the first day (as the kept remainders answer), then the movements of the days after it up to the last,
// each day's books taken as the movements reach it. Each batch's remainder is rounded as a balance
// rounds it before they are added up.
std::map<QDate, std::map<Key, double>> booksOnDays(db::Database& database, long long storeId, const std::set<QDate>& days,
                                                   const QList<long long>& productIds)
{
    std::map<QDate, std::map<Key, double>> result;
    if (days.empty())
        return result;
    const QDate first = *days.begin(), last = *days.rbegin();
    // Each batch as it stands at the end of the day reached; its unit with it.
    std::map<long long, BatchStock> batches;
    BalanceScope scope;
    scope.date = first;
    scope.storeId = storeId;
    scope.productIds = productIds;
    scope.holdingOnly = true;
    for (const BatchStock& stock : BatchBalance::compute(database, scope))
        batches[stock.batchId] = stock;
    std::vector<BatchMovement> moved;
    if (last > first) {
        MovementScope period;
        period.from = first.addDays(1);
        period.to = last;
        period.storeId = storeId;
        period.productIds = productIds;
        moved = BatchBalance::movements(database, period);
    }
    // The units of the batches that first move in the period.
    QSet<long long> firstMoved;
    for (const BatchMovement& m : moved)
        if (!batches.count(m.batchId))
            firstMoved.insert(m.batchId);
    QList<long long> unknown(firstMoved.cbegin(), firstMoved.cend());
    std::sort(unknown.begin(), unknown.end());
    db::ForEachIdPart(unknown, [&](const QList<long long>& part) {
        db::SqlParams params;
        const QString ids = db::IdParameterList(part, params);
        auto rs = database.openRecordset(QStringLiteral("select id, id_product, id_ed_izmer from storage where id in %1").arg(ids),
                                         db::RecordsetType::Snapshot, params);
        for (; !rs->eof(); rs->moveNext()) {
            BatchStock& stock = batches[db::stored::whole(rs->value(0))];
            stock.batchId = db::stored::whole(rs->value(0));
            stock.productId = db::stored::whole(rs->value(1));
            stock.unitId = db::stored::whole(rs->value(2));
        }
    });
    auto next = moved.cbegin();
    for (const QDate& day : days) {
        for (; next != moved.cend() && next->date <= day; ++next) {
            BatchStock& stock = batches[next->batchId];
            switch (next->kind) {
            case BatchMovement::Receipt: stock.received += next->quantity; break;
            case BatchMovement::Expense: stock.expensed += next->quantity; break;
            case BatchMovement::WriteOff: stock.writtenOff += next->quantity; break;
            }
        }
        std::map<Key, double>& books = result[day];
        for (const auto& [id, stock] : batches)
            if (const double held = stock.remainder(); held != 0)
                books[{stock.productId, stock.unitId}] += held;
        for (auto& [key, quantity] : books)
            quantity = thousandths(quantity);
    }
    return result;
}

// The books at the counts `counts` of their counted products, read per store in one pass
// (booksOnDays): `each` gets every count with the books at its day.
template <typename Each>
void eachWithBooks(db::Database& database, const std::vector<const SettledInventory*>& counts, Each&& each)
{
    std::map<long long, std::pair<std::set<QDate>, QList<long long>>> byStore;
    for (const SettledInventory* count : counts) {
        auto& [days, products] = byStore[count->storeId];
        days.insert(count->date);
        for (const auto& [key, figures] : count->lines)
            if (!products.contains(key.first))
                products << key.first;
    }
    std::map<long long, std::map<QDate, std::map<Key, double>>> books;
    for (auto& [store, wanted] : byStore) {
        std::sort(wanted.second.begin(), wanted.second.end());
        books[store] = booksOnDays(database, store, wanted.first, wanted.second);
    }
    for (const SettledInventory* count : counts)
        each(*count, books[count->storeId][count->date]);
}

// The names of products in their units ("Манка, кг"), each read once.
class Names {
public:
    explicit Names(db::Database& database) : m_database(database) {}
    QString of(const Key& key)
    {
        const auto known = m_names.find(key);
        if (known != m_names.end())
            return known->second;
        auto rs = m_database.openRecordset(
            QStringLiteral("select p.pname, e.ename from products as p, ed_izmer as e where p.id=? and e.id=?"),
            db::RecordsetType::Snapshot, {key.first, key.second});
        const QString name = rs->eof() ? QString()
                                       : QStringLiteral("%1, %2").arg(db::JetValue::toText(rs->value(0)),
                                                                      db::JetValue::toText(rs->value(1)));
        return m_names.emplace(key, name).first->second;
    }

private:
    db::Database& m_database;
    std::map<Key, QString> m_names;
};

// Reads the books and the executed documents of the counts `found`, whose counted lines are read, and
// keeps those settled: their documents executed, or their count agreeing with the books.
void keepSettled(db::Database& database, Counts& found)
{
    std::vector<const SettledInventory*> all;
    for (const auto& [key, count] : found)
        all.push_back(&count);
    std::map<long long, QString> stores;
    std::vector<std::pair<long long, QDate>> unsettled;
    eachWithBooks(database, all, [&](const SettledInventory& read, const std::map<Key, double>& books) {
        SettledInventory& count = found[{read.storeId, read.date}];
        bool agrees = true;
        for (auto& [product, figures] : count.lines) {
            const auto held = books.find(product);
            figures.second = held == books.end() ? 0 : held->second;
            agrees = agrees && figures.first == figures.second;
        }
        count.documents = InventoryDocumentsMade(database, count.storeId, count.date, true);
        if (!agrees && count.documents.isEmpty()) {
            unsettled.push_back({count.storeId, count.date});
            return;
        }
        if (!stores.count(count.storeId)) {
            auto rs = database.openRecordset(QStringLiteral("select name from STORAGES where IDSS=?"), db::RecordsetType::Snapshot,
                                             {count.storeId});
            stores[count.storeId] = rs->eof() ? QString() : db::JetValue::toText(rs->value(0));
        }
        count.store = stores[count.storeId];
    });
    for (const auto& key : unsettled)
        found.erase(key);
}

// The counts of the file, each with its counted lines: of the stores of `change` (none named: any) on
// and after its first day (invalid: any day), or on that day alone when `thatDay`.
Counts counts(db::Database& database, const BooksChange& change, bool thatDay = false)
{
    Counts found;
    if (!database.hasTable(QStringLiteral("INVENT")))
        return found;
    QString sql = QStringLiteral("select IDSS, idate, id_product, id_ed_izmer, kolf from INVENT where 1=1");
    db::SqlParams values;
    if (change.from.isValid()) {
        sql += thatDay ? QStringLiteral(" and idate=?") : QStringLiteral(" and idate>=?");
        values.push_back(change.from);
    }
    if (!change.stores.isEmpty()) {
        QList<long long> stores(change.stores.cbegin(), change.stores.cend());
        std::sort(stores.begin(), stores.end());
        sql += QStringLiteral(" and IDSS in ") + db::IdParameterList(stores, values);
    }
    auto rs = database.openRecordset(sql, db::RecordsetType::Snapshot, values);
    for (; !rs->eof(); rs->moveNext()) {
        const long long store = db::stored::whole(rs->value(0));
        const QDate day = db::stored::dayOf(rs->value(1));
        SettledInventory& count = found[{store, day}];
        count.storeId = store;
        count.date = day;
        count.lines[{db::stored::whole(rs->value(2)), db::stored::whole(rs->value(3))}].first =
            thousandths(db::JetValue::toNumber(rs->value(4)).value_or(0));
    }
    return found;
}

QString settledText(const SettledInventory& count)
{
    const QString settled = count.documents.isEmpty()
                                ? QStringLiteral("пересчитанное совпало с учетом")
                                : QStringLiteral("расхождения оформлены документами: %1").arg(count.documents.join(QStringLiteral(", ")));
    return QStringLiteral("Инвентаризация склада «%1» на %2 (%3)").arg(count.store, count.date.toString(QStringLiteral("dd.MM.yyyy")), settled);
}

}  // namespace

BooksChange StoreDocumentChange(db::Database& database, int code, long long documentId, const QDate& date)
{
    BooksChange change;
    const StoreKind* kind = storeKind(code);
    // A kind without a date may move the books at any day.
    if (!kind || kind->dateField.isEmpty())
        return change;
    QDate from = date;
    const auto earliest = [&](const QString& sql) {
        auto rs = database.openRecordset(sql, db::RecordsetType::Snapshot, {documentId});
        for (; !rs->eof(); rs->moveNext()) {
            const QDate day = db::stored::dayOf(rs->value(0));
            if (day.isValid() && (!from.isValid() || day < from))
                from = day;
        }
    };
    if (documentId > 0) {
        // As the document is stored: a document whose day cannot be told may move the books at any day.
        auto rs = database.openRecordset(QStringLiteral("select %1 from %2 where id=?").arg(kind->dateField, kind->headerTable),
                                         db::RecordsetType::Snapshot, {documentId});
        const QDate stored = rs->eof() ? QDate() : db::stored::dayOf(rs->value(0));
        if (!stored.isValid())
            return change;
        if (!from.isValid() || stored < from)
            from = stored;
        // A day menu's press, and an expense's of a day menu, take back or issue the expenses of the day
        // menu's menu-requirements, whatever day each is dated.
        if (code == StoreKindDayMenu)
            earliest(QStringLiteral("select e.ddate from expence_docum as e, menutr as r, menutm as m where r.id_ex=e.id and "
                                    "m.idm=r.idm and m.id_day_menu=?"));
        else if (code == StoreKindExpense)
            earliest(QStringLiteral("select e.ddate from expence_docum as e, menutr as r, menutm as m where r.id_ex=e.id and "
                                    "m.idm=r.idm and m.id_day_menu in (select m2.id_day_menu from menutm as m2, menutr as r2 "
                                    "where m2.idm=r2.idm and r2.id_ex=?)"));
    }
    change.from = from;
    return change;
}

QDate BatchCountsFrom(db::Database& database, long long batchId)
{
    auto rs = database.openRecordset(QStringLiteral("SELECT iif(storage.status=0,receipt.rdate,storage.rddate) AS d FROM storage "
                                                    "LEFT JOIN receipt ON storage.id_receipt=receipt.id WHERE storage.id=?"),
                                     db::RecordsetType::Snapshot, {batchId});
    return rs->eof() ? QDate() : db::stored::dayOf(rs->value(0));
}

std::vector<SettledInventory> SettledInventories(db::Database& database, const BooksChange& change)
{
    std::vector<SettledInventory> found;
    Counts all = counts(database, change);
    keepSettled(database, all);
    for (auto& [key, count] : all)
        found.push_back(std::move(count));
    return found;
}

QString SettledCountQuestion(db::Database& database, long long storeId, const QDate& date, const std::vector<StoreInventoryLine>& lines)
{
    BooksChange day;
    day.stores = {storeId};
    day.from = date;
    Counts all = counts(database, day, true);
    keepSettled(database, all);
    if (all.empty())
        return QString();
    SettledInventory& count = all.begin()->second;
    QStringList changes;
    for (const StoreInventoryLine& line : lines) {
        const auto was = count.lines.find({line.productId, line.unitId});
        const bool counted = was != count.lines.end();
        if (!counted && !line.counted)
            continue;
        const double book = counted ? was->second.second : line.book.quantity + line.settled.quantity;
        const double now = thousandths(line.countedQuantity);
        if (counted && line.counted && was->second.first == now)
            continue;
        if (line.counted && now == thousandths(book))
            continue;
        changes << QStringLiteral("%1, %2: по учету %3, фактически %4 -> %5")
                       .arg(line.product, line.unit, quantityText(book),
                            counted ? quantityText(was->second.first) : QStringLiteral("не пересчитан"),
                            line.counted ? quantityText(now) : QStringLiteral("не пересчитан"));
    }
    if (changes.isEmpty())
        return QString();
    return QStringLiteral("%1. Изменение пересчитанного разведет его с учетом:\n%2\n\nСохранить изменение? Разницу можно будет "
                          "оформить кнопкой «Списать недостачу, оприходовать излишки».")
        .arg(settledText(count), changes.join(QLatin1Char('\n')));
}

std::vector<SettledInventoryChange> SettledInventoryChanges(db::Database& database, const std::vector<SettledInventory>& before)
{
    std::vector<SettledInventoryChange> changes;
    std::vector<const SettledInventory*> all;
    for (const SettledInventory& count : before)
        all.push_back(&count);
    Names names(database);
    eachWithBooks(database, all, [&](const SettledInventory& count, const std::map<Key, double>& books) {
        // Each product apart from its count, the furthest first (the order of the count among equals).
        std::vector<std::pair<double, QString>> apart;
        for (const auto& [product, figures] : count.lines) {
            const auto [counted, was] = figures;
            const auto held = books.find(product);
            const double now = held == books.end() ? 0 : held->second;
            if (now != was && now != counted)
                apart.push_back({std::fabs(now - counted), QStringLiteral("%1: фактически %2, по учету %3 -> %4")
                                                               .arg(names.of(product), quantityText(counted), quantityText(was),
                                                                    quantityText(now))});
        }
        if (apart.empty())
            return;
        std::stable_sort(apart.begin(), apart.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
        SettledInventoryChange change;
        change.inventory = settledText(count);
        for (const auto& [distance, line] : apart)
            change.lines << line;
        changes.push_back(std::move(change));
    });
    return changes;
}

QString SettledInventoryQuestion(const std::vector<SettledInventoryChange>& changes)
{
    constexpr int kShown = 3;   // the lines shown of each inventory; the rest are in the details
    QStringList blocks;
    bool more = false;
    for (const SettledInventoryChange& change : changes) {
        QString block = QStringLiteral("%1: продуктов с расхождением %2").arg(change.inventory).arg(change.lines.size());
        block += change.lines.size() > kShown ? QStringLiteral(", наибольшие:\n") : QStringLiteral(":\n");
        block += change.lines.mid(0, kShown).join(QLatin1Char('\n'));
        more = more || change.lines.size() > kShown;
        blocks << block;
    }
    return QStringLiteral("Это изменение меняет учет на дату утвержденной инвентаризации, и он разойдется с пересчитанным:\n\n%1\n\n"
                          "%2Сохранить изменение? Оставшуюся разницу можно будет оформить в окне инвентаризации.")
        .arg(blocks.join(QStringLiteral("\n\n")),
             more ? QStringLiteral("Все расхождения — по кнопке «Подробнее...».\n\n") : QString());
}

QString SettledInventoryDetails(const std::vector<SettledInventoryChange>& changes)
{
    QStringList blocks;
    for (const SettledInventoryChange& change : changes)
        blocks << QStringLiteral("%1:\n%2").arg(change.inventory, change.lines.join(QLatin1Char('\n')));
    return blocks.join(QStringLiteral("\n\n"));
}

namespace {
// The checks now live; the first of them asks for the whole action.
int liveChecks = 0;
SettledBooksCheck* outermostCheck = nullptr;

// Whether change `change` may move the books of store `storeId` at the end of `date`.
bool reaches(const BooksChange& change, long long storeId, const QDate& date)
{
    return (!change.from.isValid() || date >= change.from) && (change.stores.isEmpty() || change.stores.contains(storeId));
}

bool anyStore(const BooksChange& change)
{
    return change.stores.isEmpty();
}
}  // namespace

SettledBooksCheck::SettledBooksCheck(db::Database& database, const BooksChange& change)
    : m_database(&database), m_outermost(liveChecks++ == 0)
{
    if (!m_outermost) {
        // Inside the outer action this one may reach further than the outer one said: what lies beyond
        // the outer one's reach stands as before the outer action, and is read now for it to ask about.
        if (outermostCheck)
            outermostCheck->reach(change);
        return;
    }
    outermostCheck = this;
    m_change = change;
    m_period = CarriedPeriodOf(database.path());
    // The carried balances are of every store: a change from a day after theirs leaves them as they were.
    m_periodRead = m_period.date.isValid() && (!change.from.isValid() || change.from <= m_period.date);
    if (m_periodRead)
        m_before = CarriedBalancesAt(database, m_period.date);
    m_inventories = SettledInventories(database, change);
}

void SettledBooksCheck::reach(const BooksChange& change)
{
    if (m_period.date.isValid() && !m_periodRead && (!change.from.isValid() || change.from <= m_period.date)) {
        m_periodRead = true;
        m_before = CarriedBalancesAt(*m_database, m_period.date);
    }
    const bool wider = (m_change.from.isValid() && (!change.from.isValid() || change.from < m_change.from))
                       || (!anyStore(m_change) && (anyStore(change) || !m_change.stores.contains(change.stores)));
    if (!wider)
        return;
    for (SettledInventory& count : SettledInventories(*m_database, change))
        if (!reaches(m_change, count.storeId, count.date))
            m_inventories.push_back(std::move(count));
    // What the action may now move: the union, as far as one day and a list of stores tell it.
    if (change.from.isValid() && m_change.from.isValid())
        m_change.from = std::min(m_change.from, change.from);
    else
        m_change.from = QDate();
    if (anyStore(change))
        m_change.stores.clear();
    else if (!anyStore(m_change))
        m_change.stores.unite(change.stores);
}

SettledBooksCheck::~SettledBooksCheck()
{
    --liveChecks;
    if (outermostCheck == this)
        outermostCheck = nullptr;
}

bool SettledBooksCheck::keep()
{
    if (!m_outermost)
        return true;
    const auto asked = [](const QString& question) {
        return Messages::show(question, MsgIcon::Warning, MsgButtons::YesNo, MsgAnswer::No) == MsgAnswer::Yes;
    };
    if (m_periodRead) {
        const QStringList changes = CarriedBalanceChanges(m_before, CarriedBalancesAt(*m_database, m_period.date));
        if (!changes.isEmpty() && !asked(CarriedPeriodQuestion(m_period, changes)))
            return false;
    }
    if (m_inventories.empty())
        return true;
    const std::vector<SettledInventoryChange> changes = SettledInventoryChanges(*m_database, m_inventories);
    if (changes.empty())
        return true;
    // The details hold every line; a question that shows them all needs none.
    const bool whole = std::all_of(changes.begin(), changes.end(), [](const SettledInventoryChange& c) { return c.lines.size() <= 3; });
    return Messages::showWithDetails(SettledInventoryQuestion(changes), whole ? QString() : SettledInventoryDetails(changes),
                                     MsgIcon::Warning, MsgButtons::YesNo, MsgAnswer::No)
           == MsgAnswer::Yes;
}
