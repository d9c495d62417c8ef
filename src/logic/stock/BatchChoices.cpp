#include "logic/stock/BatchChoices.h"

#include "data/common/DbAccess.h"
#include "platform/db/Database.h"
#include "platform/db/JetCollation.h"
#include "platform/db/JetFunctions.h"
#include "platform/db/JetValue.h"
#include "platform/db/PlainNumberText.h"
#include "platform/db/Recordset.h"
#include "logic/stock/BatchBalance.h"

#include <QHash>
#include <QStringList>
#include <algorithm>
#include <tuple>

std::vector<BatchChoice> StockBatchChoices(db::Database& database, const QDate& date, long long ownBatchId)
{
    BalanceScope scope;
    scope.date = date.isValid() ? date : QDate::currentDate();
    QHash<long long, double> held;
    db::SqlParams ids;
    for (const BatchStock& stock : BatchBalance::compute(database, scope))
        if (stock.remainder() > 0 || stock.batchId == ownBatchId) {
            held.insert(stock.batchId, stock.remainder());
            ids.push_back(stock.batchId);
        }
    if (ids.empty())
        return {};
    const QString currency = db::JetValue::toText(
        DbLookupValue(&database, QStringLiteral("select * from valuta where status=-1"), QStringLiteral("shnamev")));
    struct Named {
        QString product;
        QDate day;
        BatchChoice choice;
    };
    std::vector<Named> named;
    try {
        auto rs = database.openRecordset(
            QStringLiteral("select s.id, p.pname, e.ename, s.cost, s.status, s.rddate, r.rdate, r.[№docum] from ((storage as s "
                           "inner join products as p on p.id=s.id_product) left join ed_izmer as e on e.id=s.id_ed_izmer) left "
                           "join receipt as r on r.id=s.id_receipt where s.id in %1")
                .arg(db::ParameterList(qsizetype(ids.size()))),
            db::RecordsetType::Snapshot, ids);
        for (; !rs->eof(); rs->moveNext()) {
            Named n;
            n.choice.batchId = rs->value(0).toLongLong();
            n.product = db::JetValue::toText(rs->value(1)).trimmed();
            const bool asBalance = db::JetValue::toNumber(rs->value(4)).value_or(0) != 0;
            const std::optional<double> day = db::JetValue::toDateNumber(rs->value(asBalance ? 5 : 6));
            n.day = day ? db::JetValue::fromJetDate(*day).date() : asBalance ? QDate(1990, 1, 1) : QDate();
            const QString number = db::JetValue::toText(rs->value(7));
            const QString which = asBalance ? QStringLiteral("-")
                                            : number.isEmpty() ? QStringLiteral("  б/н (%1)").arg(n.choice.batchId)
                                                               : QStringLiteral("  №") + number;
            n.choice.text = QStringLiteral("%1 %2%3 количество = %4 %5 по цене %6 %7")
                                .arg(db::JetValue::toText(rs->value(1)), n.day.toString(QStringLiteral("dd.MM.yyyy")), which,
                                     db::JetFunctions::formatNumber(held.value(n.choice.batchId), QStringLiteral("0.000")),
                                     db::JetValue::toText(rs->value(2)), db::toPlainText(rs->value(3)), currency);
            named.push_back(std::move(n));
        }
    } catch (const std::exception&) {
    }
    // Product names as the database orders them (letter case ignored, Russian order).
    std::sort(named.begin(), named.end(), [](const Named& a, const Named& b) {
        if (const int byName = db::JetCollation::compare(a.product, b.product); byName != 0)
            return byName < 0;
        return std::tie(a.day, a.choice.batchId) < std::tie(b.day, b.choice.batchId);
    });
    std::vector<BatchChoice> result;
    result.reserve(named.size());
    for (Named& n : named)
        result.push_back(std::move(n.choice));
    return result;
}
