/*
 * Decides from the output table whether an eater type gets a dish, comparing the type's own output
 * with the largest one.
 */
#include "nutrition/ServedDishes.h"

#include "platform/db/Database.h"
#include "platform/db/JetValue.h"
#include "platform/db/Recordset.h"

// Output 0 against a largest of 150 gives false; 0 against 0 gives true.
bool ServedToEaterType(double output, double largestOutput)
{
    return output != 0 || largestOutput <= 0;
}

bool DishServedToEaterType(db::Database& database, long long cardId, long long eaterTypeId)
{
    try {
        auto rs = database.openRecordset(QStringLiteral("select id_type_eating, output1 from output where id_card_recipe=?;"),
                                         db::RecordsetType::Snapshot, {cardId});
        bool listed = false;
        double own = 0, largest = 0;
        for (; !rs->eof(); rs->moveNext()) {
            const double output = db::JetValue::toNumber(rs->value(1)).value_or(0);
            largest = std::max(largest, output);
            if (rs->value(0).toLongLong() == eaterTypeId) {
                listed = true;
                own = output;
            }
        }
        // Without the listed test, a type lacking a row would pass as 0 whenever all outputs are
        // 0.
        return listed && ServedToEaterType(own, largest);
    } catch (const std::exception&) {
        return false;
    }
}
