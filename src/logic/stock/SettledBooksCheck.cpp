#include "logic/stock/SettledBooksCheck.h"

#include "logic/stock/InventoryDifference.h"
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

// The counts of the file, each with its counted lines; only store `storeId` on `date` when the store is given.
std::map<std::pair<long long, QDate>, SettledInventory> counts(db::Database& database, long long storeId = 0, const QDate& date = {})
{
    std::map<std::pair<long long, QDate>, SettledInventory> found;
    if (!database.hasTable(QStringLiteral("INVENT")))
        return found;
    QString sql = QStringLiteral("select IDSS, idate, id_product, id_ed_izmer, kolf from INVENT");
    db::SqlParams values;
    if (storeId > 0) {
        sql += QStringLiteral(" where IDSS=? and idate=?");
        values = {storeId, date};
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

std::vector<SettledInventory> SettledInventories(db::Database& database)
{
    std::vector<SettledInventory> found;
    for (auto& [key, count] : counts(database))
        if (readSettled(database, count))
            found.push_back(std::move(count));
    return found;
}

QString SettledCountQuestion(db::Database& database, long long storeId, const QDate& date, const std::vector<StoreInventoryLine>& lines)
{
    auto all = counts(database, storeId, date);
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
}  // namespace

SettledBooksCheck::SettledBooksCheck(db::Database& database)
    : m_database(&database), m_outermost(liveChecks++ == 0)
{
    if (!m_outermost)
        return;
    m_period = CarriedPeriodOf(database.path());
    if (m_period.date.isValid())
        m_before = CarriedBalancesAt(database, m_period.date);
    m_inventories = SettledInventories(database);
}

SettledBooksCheck::~SettledBooksCheck()
{
    --liveChecks;
}

bool SettledBooksCheck::keep()
{
    if (!m_outermost)
        return true;
    const auto asked = [](const QString& question) {
        return Messages::show(question, MsgIcon::Warning, MsgButtons::YesNo, MsgAnswer::No) == MsgAnswer::Yes;
    };
    if (m_period.date.isValid()) {
        const QStringList changes = CarriedBalanceChanges(m_before, CarriedBalancesAt(*m_database, m_period.date));
        if (!changes.isEmpty() && !asked(CarriedPeriodQuestion(m_period, changes)))
            return false;
    }
    if (m_inventories.empty())
        return true;
    const QStringList changes = SettledInventoryChanges(*m_database, m_inventories);
    return changes.isEmpty() || asked(SettledInventoryQuestion(changes));
}
