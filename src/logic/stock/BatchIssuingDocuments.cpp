// The expense and write-off documents that draw on given batches, named as the refusals name them.
#include "logic/stock/BatchBalance.h"

#include "logic/stock/BatchCounting.h"

#include "platform/db/Database.h"
#include "platform/db/JetParameters.h"
#include "platform/db/JetValue.h"
#include "platform/db/Recordset.h"
#include "platform/db/StoredValue.h"

#include <QStringList>
#include <algorithm>

using namespace batchbalance;

namespace {

// The documents whose lines draw on the batches that `batchesIn` (an IN list or a bracketed SELECT,
// its values in `params`) names: see BatchBalance::issuingDocuments.
QStringList documentsIssuing(db::Database& database, const QString& batchesIn, const db::SqlParams& batchValues, bool approvedOnly,
                             QDate* earliest, const BoundSql& documentCondition, int documentKind)
{
    struct Named {
        QDate date;
        QString name;
    };
    std::vector<Named> found;
    for (const IssueTable* t : {&kExpenses, &kWriteOffs}) {
        if (documentKind != 0 && t->kind != documentKind)
            continue;
        const QString caption = t->kind == 22 ? QStringLiteral("Расход") : QStringLiteral("Списание");
        db::SqlParams params = batchValues;
        params.insert(params.end(), documentCondition.values.begin(), documentCondition.values.end());
        auto rs = database.openRecordset(
            QStringLiteral("select distinct h.[№docum], h.%1 from %2 as l inner join %3 as h on l.%4=h.id where "
                           "l.id_storage in %5%6")
                .arg(QString::fromLatin1(t->dateField), QString::fromLatin1(t->lines), QString::fromLatin1(t->header),
                     QString::fromLatin1(t->documentKey), batchesIn,
                     (approvedOnly ? QStringLiteral(" and h.status=-1") : QString())
                         + (documentCondition.sql.isEmpty() ? QString() : QStringLiteral(" and (%1)").arg(documentCondition.sql))),
            db::RecordsetType::Snapshot, params);
        for (; !rs->eof(); rs->moveNext()) {
            const QDate date = dayOf(rs->value(1));
            found.push_back({date, QStringLiteral("%1 № %2 от %3")
                                       .arg(caption, rs->value(0).toString(), date.toString(QStringLiteral("dd.MM.yyyy")))});
        }
    }
    std::stable_sort(found.begin(), found.end(), [](const Named& a, const Named& b) { return a.date < b.date; });
    QStringList names;
    for (const Named& n : found)
        names << n.name;
    if (earliest)
        *earliest = found.empty() ? QDate() : found.front().date;
    return names;
}

}  // namespace

QStringList BatchBalance::issuingDocuments(db::Database& database, const QList<long long>& batchIds, bool approvedOnly,
                                          QDate* earliest, const BoundSql& documentCondition, int documentKind)
{
    db::SqlParams params;
    const QString batches = db::IdParameterList(batchIds, params);
    return documentsIssuing(database, batches, params, approvedOnly, earliest, documentCondition, documentKind);
}

QStringList BatchBalance::issuingDocuments(db::Database& database, const BoundSql& batchSelect, bool approvedOnly,
                                          QDate* earliest, const BoundSql& documentCondition, int documentKind)
{
    return documentsIssuing(database, QLatin1Char('(') + batchSelect.sql + QLatin1Char(')'), batchSelect.values, approvedOnly,
                            earliest, documentCondition, documentKind);
}
