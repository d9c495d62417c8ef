#include "logic/stock/DocumentsAbsentFromCopy.h"

#include "logic/stock/StoreDocumentKinds.h"

#include "data/common/WindowCodes.h"
#include "platform/db/Database.h"
#include "platform/db/JetValue.h"
#include "platform/db/Recordset.h"
#include "platform/db/StoredValue.h"

#include <QDate>
#include <QSet>
#include <algorithm>
#include <vector>

namespace {

QSet<long long> idsOf(db::Database& database, const QString& table)
{
    QSet<long long> ids;
    if (!database.hasTable(table))
        return ids;
    auto rs = database.openRecordset(QStringLiteral("select id from %1").arg(table), db::RecordsetType::Snapshot);
    for (; !rs->eof(); rs->moveNext())
        ids.insert(rs->value(0).toLongLong());
    return ids;
}

}  // namespace

QStringList DocumentsAbsentFromCopy(db::Database& working, db::Database& copy)
{
    struct Named {
        QDate date;
        QString name;
    };
    std::vector<Named> found;
    for (const int code : {StoreKindDayMenu, StoreKindExpense, StoreKindReceipt, StoreKindWriteOff, StoreKindOrder}) {
        const StoreKind* kind = storeKind(code);
        if (!kind || kind->dateField.isEmpty() || kind->numberField < 0 || !working.hasTable(kind->headerTable))
            continue;
        const QSet<long long> kept = idsOf(copy, kind->headerTable);
        const QString number = kind->fields.at(size_t(kind->numberField)).dbName;
        auto rs = working.openRecordset(QStringLiteral("select id, [%1], %2 from %3").arg(number, kind->dateField, kind->headerTable),
                                        db::RecordsetType::Snapshot);
        const QString caption = code == StoreKindDayMenu ? QStringLiteral("Меню на день") : kindSingularCaption(code);
        for (; !rs->eof(); rs->moveNext()) {
            if (kept.contains(rs->value(0).toLongLong()))
                continue;
            const QDate date = db::stored::dayOf(rs->value(2));
            found.push_back({date, QStringLiteral("%1 № %2 от %3")
                                       .arg(caption, db::JetValue::toText(rs->value(1)).trimmed(),
                                            date.toString(QStringLiteral("dd.MM.yyyy")))});
        }
    }
    std::stable_sort(found.begin(), found.end(), [](const Named& a, const Named& b) { return a.date < b.date; });
    QStringList names;
    for (const Named& n : found)
        names << n.name;
    return names;
}

