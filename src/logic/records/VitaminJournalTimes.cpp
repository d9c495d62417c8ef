/*
 * Each request groups vitamin_report by one time column, takes the value held most often and falls
 * back to a fixed time when the database is closed, fails or gives nothing readable.
 */
#include "logic/records/VitaminJournalTimes.h"

#include "data/common/AppState.h"
#include "platform/db/Database.h"
#include "platform/db/JetValue.h"
#include "platform/db/Recordset.h"

namespace {

QTime mostFrequent(const QString& column, QTime none)
{
    db::Database* database = currentDatabase();
    if (!database)
        return none;
    try {
        // The second sort key settles ties: with 8:00 and 8:30 equally frequent, 8:00 wins.
        auto rs = database->openRecordset(
            QStringLiteral("select count(id) as cc,%1 from vitamin_report group by %1 order by count(id) desc, %1;").arg(column),
            db::RecordsetType::Snapshot);
        if (!rs->eof())
            if (const std::optional<double> n = db::JetValue::toDateNumber(rs->value(column)))
                return db::JetValue::fromJetDate(*n).time();
    } catch (const std::exception&) {
    }
    return none;
}

}  // namespace

QTime UsualVitaminAddingTime()
{
    return mostFrequent(QStringLiteral("time1"), QTime(8, 0));
}

QTime UsualVitaminMealTime()
{
    return mostFrequent(QStringLiteral("time2"), QTime(8, 5));
}
