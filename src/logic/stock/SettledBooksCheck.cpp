#include "logic/stock/SettledBooksCheck.h"

#include "logic/stock/InventoryDifference.h"
#include "logic/stock/StoreDocumentKinds.h"
#include "logic/stock/StoreReports.h"
#include "platform/core/Messages.h"
#include "platform/db/Database.h"
#include "platform/db/JetValue.h"
#include "platform/db/Recordset.h"
#include "platform/db/StoredValue.h"

#include <QLocale>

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

// The books of store `storeId` at the end of `date` for the products and units of `keys`.
std::map<Key, double> booksAt(db::Database& database, long long storeId, const QDate& date, const std::map<Key, std::pair<double, double>>& keys)
{
    QList<long long> products;
    for (const auto& [key, figures] : keys)
        if (!products.contains(key.first))
            products << key.first;
    std::map<Key, double> books;
    for (const StoreBalanceLine& b : StoreBalancesAt(database, storeId, date, products))
        books[{b.productId, b.unitId}] += b.quantity;
    for (auto& [key, quantity] : books)
        quantity = thousandths(quantity);
    return books;
}

QString nameOf(db::Database& database, const Key& key)
{
    auto rs = database.openRecordset(QStringLiteral("select p.pname, e.ename from products as p, ed_izmer as e where p.id=? and e.id=?"),
                                     db::RecordsetType::Snapshot, {key.first, key.second});
    if (rs->eof())
        return QString();
    return QStringLiteral("%1, %2").arg(db::JetValue::toText(rs->value(0)), db::JetValue::toText(rs->value(1)));
}

// Reads the books and the executed documents of count `count`, whose counted lines are read; true when
// it is settled: its documents executed, or its count agreeing with the books.
bool readSettled(db::Database& database, SettledInventory& count)
{
    const std::map<Key, double> books = booksAt(database, count.storeId, count.date, count.lines);
    bool agrees = true;
    for (auto& [product, figures] : count.lines) {
        const auto held = books.find(product);
        figures.second = held == books.end() ? 0 : held->second;
        agrees = agrees && figures.first == figures.second;
    }
    count.documents = InventoryDocumentsMade(database, count.storeId, count.date, true);
    if (!agrees && count.documents.isEmpty())
        return false;
    auto rs = database.openRecordset(QStringLiteral("select name from STORAGES where IDSS=?"), db::RecordsetType::Snapshot, {count.storeId});
    if (!rs->eof())
        count.store = db::JetValue::toText(rs->value(0));
    return true;
}

// The counts of the file, each with its counted lines: of the stores of `change` (none named: any) on
// and after its first day (invalid: any day), or on that day alone when `thatDay`.
std::map<std::pair<long long, QDate>, SettledInventory> counts(db::Database& database, const BooksChange& change, bool thatDay = false)
{
    std::map<std::pair<long long, QDate>, SettledInventory> found;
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
    for (auto& [key, count] : counts(database, change))
        if (readSettled(database, count))
            found.push_back(std::move(count));
    return found;
}

QString SettledCountQuestion(db::Database& database, long long storeId, const QDate& date, const std::vector<StoreInventoryLine>& lines)
{
    BooksChange day;
    day.stores = {storeId};
    day.from = date;
    auto all = counts(database, day, true);
    if (all.empty())
        return QString();
    SettledInventory& count = all.begin()->second;
    if (!readSettled(database, count))
        return QString();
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

QStringList SettledInventoryChanges(db::Database& database, const std::vector<SettledInventory>& before)
{
    QStringList changes;
    for (const SettledInventory& count : before) {
        const std::map<Key, double> books = booksAt(database, count.storeId, count.date, count.lines);
        QStringList lines;
        for (const auto& [product, figures] : count.lines) {
            const auto [counted, was] = figures;
            const auto held = books.find(product);
            const double now = held == books.end() ? 0 : held->second;
            if (now != was && now != counted)
                lines << QStringLiteral("%1: фактически %2, по учету %3 -> %4")
                             .arg(nameOf(database, product), quantityText(counted), quantityText(was), quantityText(now));
        }
        if (lines.isEmpty())
            continue;
        changes << QStringLiteral("%1:\n%2").arg(settledText(count), lines.join(QLatin1Char('\n')));
    }
    return changes;
}

QString SettledInventoryQuestion(const QStringList& changes)
{
    return QStringLiteral("Это изменение меняет учет на дату утвержденной инвентаризации, и он разойдется с пересчитанным:\n\n%1\n\n"
                          "Сохранить изменение? Оставшуюся разницу можно будет оформить в окне инвентаризации.")
        .arg(changes.join(QStringLiteral("\n\n")));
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
    const QStringList changes = SettledInventoryChanges(*m_database, m_inventories);
    return changes.isEmpty() || asked(SettledInventoryQuestion(changes));
}
