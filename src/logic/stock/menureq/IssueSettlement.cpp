#include "logic/stock/menureq/IssueSettlement.h"
#include "platform/db/JetParameters.h"

#include "data/common/DbAccess.h"

#include "platform/db/Database.h"
#include "platform/db/JetValue.h"
#include "platform/db/Recordset.h"
#include "logic/stock/BatchBalance.h"
#include "logic/stock/DocumentTotal.h"
#include "logic/stock/menureq/ExpenseIssue.h"
#include "logic/stock/menureq/FifoIssue.h"
#include "platform/db/StoredValue.h"

#include <QHash>
#include <algorithm>
#include <map>

namespace {

using db::JetValue;

using db::stored::number;
using db::stored::whole;

struct Line {
    long long id = 0;
    long long batchId = 0;
    long long productId = 0;
    long long eaterTypeId = 0;
    double quantity = 0;
    double factor = 1;
    long long storeId = 0;
};

} // namespace

std::vector<ProductShortage> SettleIssueLines(db::Database& database, int kind, long long documentId, const QDate& date)
{
    const bool expense = kind == 22;
    if ((kind != 22 && kind != 25) || documentId <= 0)
        return {};
    const QString table = expense ? QStringLiteral("expense") : QStringLiteral("spisanie_point");
    const QString key = expense ? QStringLiteral("id_expence_docum") : QStringLiteral("id_spisanie");

    std::vector<Line> lines;
    QList<long long> productIds, batchIds;
    {
        auto rs = database.openRecordset(
            QStringLiteral("select l.id, l.id_storage, l.quantity, %1, s.id_product, e.koef, s.IDSS from (%2 as l left join storage "
                           "as s on s.id=l.id_storage) left join ed_izmer as e on e.id=s.id_ed_izmer where l.%3=? order by l.id")
                .arg(expense ? QStringLiteral("l.id_type_eating") : QStringLiteral("0"), table, key),
            db::RecordsetType::Snapshot, {documentId});
        for (; !rs->eof(); rs->moveNext()) {
            Line l{whole(rs->value(0)), whole(rs->value(1)), whole(rs->value(4)), whole(rs->value(3)), number(rs->value(2)),
                   number(rs->value(5)), whole(rs->value(6))};
            if (l.factor == 0)
                l.factor = 1;
            lines.push_back(l);
            if (!productIds.contains(l.productId))
                productIds << l.productId;
            batchIds << l.batchId;
        }
    }
    if (lines.empty())
        return {};

    // What each batch can give this document.
    QHash<long long, double> available;
    std::vector<menureq::FifoBatch> others;
    QHash<long long, long long> storeOf;   // batch → store
    if (expense) {
        IssueScope scope;
        scope.date = date;
        scope.productIds = productIds;
        scope.leftOutExpenseIds = {documentId};
        for (const IssuableBatch& b : BatchBalance::issuable(database, scope)) {
            available.insert(b.stock.batchId, b.available);
            others.push_back({b.stock.batchId, b.stock.productId, b.available, b.factor, b.useBy, b.batchDate});
            storeOf.insert(b.stock.batchId, b.stock.storeId);
        }
    } else {
        BalanceScope scope;
        scope.date = date;
        scope.documentKind = 25;
        scope.documentId = documentId;
        scope.batchIds = batchIds;
        QHash<long long, double> own;
        for (const Line& l : lines)
            own[l.batchId] += l.quantity;
        for (const BatchStock& b : BatchBalance::compute(database, scope))
            available.insert(b.batchId, std::max(0.0, JetValue::roundHalfEven(b.remainder() + own.value(b.batchId), 3)));
    }

    // Each line keeps what its batch can give; the rest is a need in grams, in the store of the line's
    // batch.
    std::map<long long, double> neededGrams, missingGrams;
    std::map<long long, std::vector<menureq::FifoNeed>> rest;   // per store
    std::vector<long long> eaterTypes;
    for (const Line& l : lines) {
        neededGrams[l.productId] += l.quantity * l.factor;
        double& left = available[l.batchId];
        const double keep = std::max(0.0, std::min(l.quantity, left));
        left = JetValue::roundHalfEven(left - keep, 3);
        if (keep >= l.quantity)
            continue;
        if (keep > 0)
            database.execute(QStringLiteral("update %1 set quantity=? where id=?").arg(table), {keep, l.id});
        else
            database.execute(QStringLiteral("delete * from %1 where id=?").arg(table), {l.id});
        const double grams = (l.quantity - keep) * l.factor;
        if (!expense) {
            missingGrams[l.productId] += grams;
            continue;
        }
        rest[l.storeId].push_back({l.productId, l.eaterTypeId, grams});
        if (std::find(eaterTypes.begin(), eaterTypes.end(), l.eaterTypeId) == eaterTypes.end())
            eaterTypes.push_back(l.eaterTypeId);
    }

    if (!rest.empty()) {
        for (menureq::FifoBatch& b : others)
            b.balance = available.value(b.batchId);
        menureq::ProductDigits digits;
        {
            db::SqlParams ids;
            auto rs = database.openRecordset(QStringLiteral("select id, rule_okr from products where id in %1").arg(db::IdParameterList(productIds, ids)),
                                             db::RecordsetType::Snapshot, ids);
            for (; !rs->eof(); rs->moveNext()) {
                digits.insert(whole(rs->value(0)), ProductQuantityDigits(rs->value(1)));
            }
        }
        std::sort(eaterTypes.begin(), eaterTypes.end());
        std::vector<menureq::FifoShortfall> shortfalls;
        std::vector<menureq::FifoLine> added;
        for (const auto& [storeId, needs] : rest) {
            std::vector<menureq::FifoBatch> inStore;
            for (const menureq::FifoBatch& b : others)
                if (storeOf.value(b.batchId) == storeId)
                    inStore.push_back(b);
            for (const menureq::FifoLine& line : menureq::IssueByFifo(inStore, eaterTypes, needs, digits, 3, nullptr, &shortfalls))
                added.push_back(line);
        }
        menureq::AddExpenseLines(database, documentId, added);
        for (const menureq::FifoShortfall& s : shortfalls)
            missingGrams[s.productId] += s.neededGrams - s.issuedGrams;
    }
    WriteDocumentTotal(database, kind, documentId);

    std::map<long long, std::pair<double, double>> grams;
    for (const auto& [productId, missing] : missingGrams)
        grams[productId] = {neededGrams[productId], neededGrams[productId] - missing};
    return ShortagesFromGrams(database, grams, StoreDocumentName(database, kind, documentId));
}
