#include "logic/cards/CardSnapshot.h"

#include "data/common/AppState.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"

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
    return snapshot;
}

std::function<void(long long)>& techCardPrintHook()
{
    static std::function<void(long long)> hook;
    return hook;
}
