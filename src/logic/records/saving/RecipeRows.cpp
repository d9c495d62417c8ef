/*
 * Searches the nested-dish rows of tech cards for a given dish, depth first. DishContainsDish
 * starts the walk with an empty visited set, which the recursive calls share, so the rows of a
 * card are queried at most once.
 */
#include "logic/records/saving/RecipeRows.h"

#include "data/common/AppState.h"
#include "data/common/DbAccess.h"
#include "platform/db/Database.h"
#include "platform/db/JetValue.h"
#include "platform/db/Recordset.h"

#include <QSet>

namespace {

// If card 10 holds 20 and 20 holds 30, the search for 30 finds no direct row in 10, goes into 20
// and returns true there. Equal ids alone do not count: a row must exist.
bool containsDish(long long cardId, long long dishId, QSet<long long>& visited)
{
    if (visited.contains(cardId))
        return false;
    visited.insert(cardId);
    const std::optional<double> direct = db::JetValue::toNumber(
        DbLookupValue(QStringLiteral("select count(id) as c from recipes where id_card_recipes=? and id_product=? and iscard=-1;"),
                      QStringLiteral("c"), {cardId, dishId}));
    if (direct && *direct > 0)
        return true;
    db::Database* database = currentDatabase();
    if (!database)
        return false;
    QList<long long> nested;
    try {
        // The ids are collected first, so the recursion starts only after this recordset's reading
        // loop has ended.
        auto rs = database->openRecordset(
            QStringLiteral("select * from recipes where id_card_recipes=? and iscard=-1;"),
            db::RecordsetType::Snapshot, {cardId});
        while (!rs->eof()) {
            nested << rs->value(QStringLiteral("id_product")).toLongLong();
            rs->moveNext();
        }
    } catch (const std::exception&) {
        return false;
    }
    for (const long long inner : nested)
        if (containsDish(inner, dishId, visited))
            return true;
    return false;
}

}  // namespace

bool DishContainsDish(long long cardId, long long dishId)
{
    QSet<long long> visited;
    return containsDish(cardId, dishId, visited);
}
