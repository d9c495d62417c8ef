#include "logic/cards/CardSnapshot.h"

#include "data/common/AppState.h"
#include "data/common/Transactions.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"

#include <QDateTime>
#include <algorithm>

namespace {

struct CardTable {
    const char* name;
    const char* key;
    const char* order;
};

// The card's own row first, then what belongs to it.
const CardTable kTables[] = {
    {"card_recipes", "id", "id"},
    {"recipes", "id_card_recipes", "id"},
    {"output", "id_card_recipe", "id"},
    {"card_vitamin", "id_card_recipes", "idcv"},
};

// A stored value written into the text of the restoring insert. The database layer's marks write a
// Double at 15 digits, as a Double field is shown; a restored card must get its rows back bit for bit,
// so its values are written here with all 17.
QString literal(const QVariant& v)
{
    if (v.isNull() || !v.isValid())
        return QStringLiteral("Null");
    switch (v.typeId()) {
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("-1") : QStringLiteral("0");
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return QString::number(v.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        // Enough digits that the stored double comes back exactly.
        return QString::number(v.toDouble(), 'g', 17);
    case QMetaType::QDate:
        return v.toDate().toString(QStringLiteral("'#'MM/dd/yyyy'#'"));
    case QMetaType::QDateTime:
        return v.toDateTime().toString(QStringLiteral("'#'MM/dd/yyyy HH:mm:ss'#'"));
    default: {
        QString text = v.toString();
        text.replace(QLatin1Char('"'), QStringLiteral("\"\""));
        return QLatin1Char('"') + text + QLatin1Char('"');
    }
    }
}

bool isCardTable(const QString& name)
{
    for (const CardTable& t : kTables)
        if (name.compare(QLatin1String(t.name), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

}  // namespace

namespace {

void takeCounters(db::Database& database, CardSnapshot& snapshot)
{
    try {
        auto rs = database.openRecordset(QStringLiteral("select name, seq from sqlite_sequence"), db::RecordsetType::Snapshot);
        for (; !rs->eof(); rs->moveNext())
            if (isCardTable(rs->value(0).toString()))
                snapshot.counters.emplace_back(rs->value(0).toString(), rs->value(1));
        snapshot.countersRead = true;
    } catch (const std::exception&) {
        // A file without counters has none to put back.
    }
}

}  // namespace

CardSnapshot TakeCardSnapshot(long long cardId)
{
    CardSnapshot snapshot;
    db::Database* database = currentDatabase();
    if (cardId < 1 || !database)
        return snapshot;
    snapshot.cardId = cardId;
    for (const CardTable& t : kTables) {
        CardSnapshot::Table table;
        table.name = QLatin1String(t.name);
        table.keyColumn = QLatin1String(t.key);
        auto rs = database->openRecordset(
            QStringLiteral("select * from %1 where %2=? order by %3").arg(table.name, table.keyColumn, QLatin1String(t.order)),
            db::RecordsetType::Snapshot, {cardId});
        table.columns = rs->fieldNames();
        for (; !rs->eof(); rs->moveNext()) {
            std::vector<QVariant> row;
            row.reserve(static_cast<size_t>(rs->fieldCount()));
            for (int i = 0; i < rs->fieldCount(); ++i)
                row.push_back(rs->value(i));
            table.rows.push_back(std::move(row));
        }
        snapshot.tables.push_back(std::move(table));
    }
    takeCounters(*database, snapshot);
    return snapshot;
}

bool RestoreCardSnapshot(const CardSnapshot& snapshot, std::exception_ptr* failure)
{
    db::Database* database = currentDatabase();
    if (snapshot.empty() || !database)
        return false;
    try {
        RunInTransaction(*database, [&] {
            // What belongs to the card goes first, its own row last; then everything comes back in order.
            for (auto t = snapshot.tables.rbegin(); t != snapshot.tables.rend(); ++t)
                database->execute(QStringLiteral("delete from %1 where %2=?").arg(t->name, t->keyColumn), {snapshot.cardId});
            for (const CardSnapshot::Table& t : snapshot.tables) {
                QStringList names;
                for (const QString& c : t.columns)
                    names << QLatin1Char('[') + c + QLatin1Char(']');
                const QString head = QStringLiteral("insert into %1 (%2) values (").arg(t.name, names.join(QLatin1Char(',')));
                for (const std::vector<QVariant>& row : t.rows) {
                    QStringList values;
                    for (const QVariant& v : row)
                        values << literal(v);
                    database->execute(head + values.join(QLatin1Char(',')) + QLatin1Char(')'));
                }
            }
            for (const CardSnapshot::Table& t : snapshot.tables) {
                const auto counter = std::find_if(snapshot.counters.begin(), snapshot.counters.end(),
                                                  [&t](const auto& c) { return c.first.compare(t.name, Qt::CaseInsensitive) == 0; });
                // A table that had no counter yet gets none back: its first row's id comes again.
                if (counter == snapshot.counters.end()) {
                    if (snapshot.countersRead)   // else the file keeps no counters at all
                        database->execute(QStringLiteral("delete from sqlite_sequence where name=?"), {t.name});
                } else {
                    database->execute(QStringLiteral("update sqlite_sequence set seq=? where name=?"), {counter->second, counter->first});
                }
            }
        });
    } catch (const std::exception&) {
        if (failure)
            *failure = std::current_exception();
        return false;
    }
    return true;
}

std::function<void(long long)>& techCardPrintHook()
{
    static std::function<void(long long)> hook;
    return hook;
}
