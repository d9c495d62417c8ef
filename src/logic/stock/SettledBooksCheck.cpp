#include "logic/stock/SettledBooksCheck.h"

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

// The executed documents linked to the inventory of store `storeId` on `date`, as the user knows them.
QStringList executedDocuments(db::Database& database, long long storeId, const QDate& date)
{
    QStringList names;
    if (!database.hasTable(QStringLiteral("INVENT_DOCS")))
        return names;
    for (const auto& [table, caption] : {std::pair{QStringLiteral("spisanie"), QStringLiteral("Списание")},
                                         std::pair{QStringLiteral("receipt"), QStringLiteral("Приход")}}) {
        auto rs = database.openRecordset(QStringLiteral("select d.[№docum] from %1 as d inner join INVENT_DOCS as l on l.id_%1=d.id "
                                                        "where d.status=-1 and l.IDSS=? and l.idate=? order by d.id")
                                             .arg(table),
                                         db::RecordsetType::Snapshot, {storeId, date});
        for (; !rs->eof(); rs->moveNext())
            names << QStringLiteral("%1 № %2").arg(caption, db::JetValue::toText(rs->value(0)));
    }
    return names;
}

QString nameOf(db::Database& database, const Key& key)
{
    auto rs = database.openRecordset(QStringLiteral("select p.pname, e.ename from products as p, ed_izmer as e where p.id=? and e.id=?"),
                                     db::RecordsetType::Snapshot, {key.first, key.second});
    if (rs->eof())
        return QString();
    return QStringLiteral("%1, %2").arg(db::JetValue::toText(rs->value(0)), db::JetValue::toText(rs->value(1)));
}

}  // namespace

std::vector<SettledInventory> SettledInventories(db::Database& database)
{
    std::vector<SettledInventory> found;
    if (!database.hasTable(QStringLiteral("INVENT")))
        return found;
    std::map<std::pair<long long, QDate>, SettledInventory> counts;
    {
        auto rs = database.openRecordset(QStringLiteral("select IDSS, idate, id_product, id_ed_izmer, kolf from INVENT"),
                                         db::RecordsetType::Snapshot);
        for (; !rs->eof(); rs->moveNext()) {
            const long long storeId = db::stored::whole(rs->value(0));
            const QDate date = db::stored::dayOf(rs->value(1));
            SettledInventory& count = counts[{storeId, date}];
            count.storeId = storeId;
            count.date = date;
            count.lines[{db::stored::whole(rs->value(2)), db::stored::whole(rs->value(3))}].first =
                thousandths(db::JetValue::toNumber(rs->value(4)).value_or(0));
        }
    }
    for (auto& [key, count] : counts) {
        const std::map<Key, double> books = booksAt(database, count.storeId, count.date, count.lines);
        bool agrees = true;
        for (auto& [product, figures] : count.lines) {
            const auto held = books.find(product);
            figures.second = held == books.end() ? 0 : held->second;
            agrees = agrees && figures.first == figures.second;
        }
        count.documents = executedDocuments(database, count.storeId, count.date);
        if (!agrees && count.documents.isEmpty())
            continue;
        auto rs = database.openRecordset(QStringLiteral("select name from STORAGES where IDSS=?"), db::RecordsetType::Snapshot, {count.storeId});
        if (!rs->eof())
            count.store = db::JetValue::toText(rs->value(0));
        found.push_back(std::move(count));
    }
    return found;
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
        const QString settled = count.documents.isEmpty()
                                    ? QStringLiteral("пересчитанное совпало с учетом")
                                    : QStringLiteral("расхождения оформлены документами: %1").arg(count.documents.join(QStringLiteral(", ")));
        changes << QStringLiteral("Инвентаризация склада «%1» на %2 (%3):\n%4")
                       .arg(count.store, count.date.toString(QStringLiteral("dd.MM.yyyy")), settled, lines.join(QLatin1Char('\n')));
    }
    return changes;
}

QString SettledInventoryQuestion(const QStringList& changes)
{
    return QStringLiteral("Это изменение меняет учет на дату утвержденной инвентаризации, и он разойдется с пересчитанным:\n\n%1\n\n"
                          "Сохранить изменение? Оставшуюся разницу можно будет оформить в окне инвентаризации.")
        .arg(changes.join(QStringLiteral("\n\n")));
}

SettledBooksCheck::SettledBooksCheck(db::Database& database)
    : m_database(&database), m_period(CarriedPeriodOf(database.path()))
{
    if (m_period.date.isValid())
        m_before = CarriedBalancesAt(database, m_period.date);
    m_inventories = SettledInventories(database);
}

bool SettledBooksCheck::keep()
{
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
