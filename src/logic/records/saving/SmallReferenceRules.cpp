/*
 * Checks replacements, units and vitamin contents before saving, and keeps the base mark among
 * currencies. The check functions only compare or query and return a refusal or nullopt. The two
 * currency functions write to valuta around the save: clearOtherBaseCurrencies belongs before the
 * currency is written, ensureBaseCurrency after it, when the table shows whether a base is left.
 */
#include "logic/records/saving/SmallReferenceRules.h"

#include "data/common/AppState.h"
#include "data/common/DbAccess.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "platform/db/JetFunctions.h"
#include "platform/db/JetValue.h"

SaveCheck checkReplacement(long long productId, long long substituteId)
{
    if (productId != substituteId)
        return std::nullopt;
    return SaveRefusal{QStringLiteral("Продукт и продукт-заменитель совпадают. Измените выбранные значения."),
                       ReplacementSubstituteField};
}

SaveCheck checkUnitFactor(const QString& factorText)
{
    // The whole text is the factor, with a decimal comma or point: "0,5" is a half, not 0.
    const std::optional<double> factor = db::JetValue::textToNumber(factorText.trimmed());
    // Text that gives no number is refused like 0, and so is a negative factor such as -1.
    if (factor && *factor > 0)
        return std::nullopt;
    return SaveRefusal{QStringLiteral("Внимание! Введите ненулевой коэффициент пересчета!"), UnitFactorField};
}

SaveCheck checkVitaminContent(long long productId, long long vitaminId, long long excludedId,
                              const QString& productText, const QString& vitaminText)
{
    // Leaving out the row's own id lets it be saved again unchanged: row 7 with product 3 and
    // vitamin 2 would otherwise count itself as the duplicate.
    if (DbRecordCount(QStringLiteral("select * from vitamin_quantity where id_product=? and id_vitamin=? and id<>?;"),
                      {productId, vitaminId, excludedId}) == 0)
        return std::nullopt;
    return SaveRefusal{QStringLiteral("На продукт ") + quoted(productText) + QStringLiteral(" уже добавлен витамин ") +
                           quoted(vitaminText) + QLatin1Char('.'),
                       -1};
}

void clearOtherBaseCurrencies(long long excludedId)
{
    db::Database* database = currentDatabase();
    if (!database)
        return;
    try {
        // The status condition limits the update to rows that carry a mark, so the others are not
        // rewritten.
        database->execute(QStringLiteral("UPDATE valuta SET status=0 WHERE IDVAL<>? AND status<>0;"), {excludedId});
    } catch (const std::exception&) {
    }
}

void ensureBaseCurrency()
{
    db::Database* database = currentDatabase();
    if (!database)
        return;
    // An existing base currency, whatever its id, ends the work here, so the user's choice is not
    // overridden.
    if (DbRecordCount(QStringLiteral("select * from valuta where status=-1")) > 0)
        return;
    // The currency with id 1 is the base one by tradition; without it the oldest currency takes over,
    // so prices never lose their currency name.
    const QString id1 = QStringLiteral("select * from valuta where IDVAL=1");
    // With only the ids 4 and 9 in the table, the target is 4.
    const QVariant target = DbRecordCount(id1) > 0
        ? QVariant(1)
        : DbLookupValue(QStringLiteral("select min(IDVAL) as m from valuta"), QStringLiteral("m"));
    // The minimum over an empty table is null, which reads as empty text, so no update is
    // attempted.
    if (target.toString().isEmpty())
        return;
    try {
        database->execute(QStringLiteral("UPDATE valuta SET status=-1 WHERE IDVAL=?;"), {target});
    } catch (const std::exception&) {
    }
}
