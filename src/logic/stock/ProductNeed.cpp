#include "logic/stock/ProductNeed.h"

#include "data/common/DbAccess.h"
#include "platform/db/Database.h"
#include "platform/db/JetValue.h"
#include "platform/db/StoredValue.h"
#include "platform/db/Recordset.h"

namespace needs {

double DayNeed(double quantity, int digits)
{
    return RoundQuantity(quantity, digits);
}

std::map<long long, ProductNeed> DayNeeds(const std::vector<NeedLine>& lines, const QHash<long long, int>& digits, int defaultDigits)
{
    std::map<long long, std::map<long long, double>> perType;
    for (const NeedLine& line : lines)
        perType[line.productId][line.eaterTypeId] += line.quantity;
    std::map<long long, ProductNeed> result;
    for (const auto& [productId, types] : perType) {
        ProductNeed& need = result[productId];
        need.digits = digits.value(productId, defaultDigits);
        double running = 0;
        double roundedBefore = 0;
        for (const auto& [eaterType, quantity] : types) {
            running += quantity;
            const double roundedNow = DayNeed(running, need.digits);
            // The difference of two rounded figures, without the binary noise of the subtraction.
            need.perEaterType[eaterType] = db::JetValue::roundHalfEven(roundedNow - roundedBefore, need.digits + 4);
            roundedBefore = roundedNow;
        }
        need.total = roundedBefore;
    }
    return result;
}

std::map<long long, ProductNeed> WorkCopyNeeds(db::Database& database, long long workId)
{
    std::vector<NeedLine> lines;
    QHash<long long, int> digits;
    auto rs = database.openRecordset(QStringLiteral("select m.id_product, m.id_type_eating, m.kolv, p.rule_okr from menutr_point1 as m "
                                                    "left join products as p on p.id=m.id_product where m.idm1=?"),
                                     db::RecordsetType::Snapshot, {workId});
    for (; !rs->eof(); rs->moveNext()) {
        const long long productId = db::stored::whole(rs->value(0));
        lines.push_back({productId, db::stored::whole(rs->value(1)), db::stored::number(rs->value(2))});
        digits.insert(productId, ProductQuantityDigits(rs->value(3)));
    }
    return DayNeeds(lines, digits, ReadRoundingDigits());
}

} // namespace needs
