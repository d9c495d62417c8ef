/*
 * Keeps the day range a menu type is analysed over and turns it into SQL conditions, a list of
 * days and a status sentence. The range lives in the type_menu record: a flag for all days, a
 * starting day id and a count of days. Reading and saving take the menu type id from the caller,
 * while the filter, the day list and the status text work on the current menu type of the
 * application state. An empty filter text means no restriction, and the day list relies on that
 * both for its query and for its closing entry.
 */
#include "logic/planning/AnalysisDayRange.h"

#include "data/common/AppState.h"
#include "data/common/DbAccess.h"
#include "logic/planning/AnalysisRows.h"
#include "platform/db/Database.h"
#include "platform/db/JetParameters.h"
#include "platform/db/JetValue.h"
#include "platform/db/Recordset.h"

#include <cmath>
#include <exception>

namespace {

// Gives 0 for an empty, non-numeric or non-finite cell; otherwise rounds to the nearest whole
// number, halves away from zero, so 2.5 becomes 3.
long long numberOf(const QVariant& value)
{
    const std::optional<double> number = db::JetValue::toNumber(value);
    return number && std::isfinite(*number) ? static_cast<long long>(std::llround(*number)) : 0;
}

// An empty Boolean counts as True for allDays only where it is compared with False.
bool isFalse(const QVariant& value)
{
    const std::optional<double> number = db::JetValue::toNumber(value);
    return !value.isNull() && number && *number == 0;
}

}  // namespace

// False covers no open database, no such record and a failed read alike. Use the setting only
// after true, since a read that fails midway may already have filled some fields.
bool ReadAnalysisRange(long long typeMenuId, AnalysisRangeSetting& setting)
{
    db::Database* database = currentDatabase();
    if (!database)
        return false;
    try {
        auto rs = database->openRecordset(QStringLiteral("select * from type_menu where id=?"),
                                          db::RecordsetType::Snapshot, {typeMenuId});
        if (rs->eof())
            return false;
        setting.allDays = !isFalse(rs->value(QStringLiteral("allDays")));
        setting.startDayId = numberOf(rs->value(QStringLiteral("sDay")));
        setting.dayCount = numberOf(rs->value(QStringLiteral("countDays")));
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool SaveAnalysisRange(long long typeMenuId, const AnalysisRangeSetting& setting)
{
    db::Database* database = currentDatabase();
    if (!database)
        return false;
    try {
        auto rs = database->openRecordset(QStringLiteral("select * from type_menu where id=?"),
                                          db::RecordsetType::Dynaset, {typeMenuId});
        if (rs->eof())
            return false;
        rs->edit();
        // Jet stores True as -1, not 1.
        rs->setValue(QStringLiteral("allDays"), setting.allDays ? -1 : 0);
        // With all days chosen, the stored start and count stay untouched, so the earlier range is
        // still there when the flag is cleared.
        if (!setting.allDays) {
            rs->setValue(QStringLiteral("sDay"), setting.startDayId);
            rs->setValue(QStringLiteral("countDays"), setting.dayCount);
        }
        rs->update();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// The kind picks the column to suit the query that receives the condition: 0 for id_day, 1 for a
// plain id, any other value for id under the alias d.
QString BuildAnalysisDayFilter(int filterKind)
{
    const long long typeMenuId = appState().currentTypeMenuId;
    AnalysisRangeSetting range;
    if (!ReadAnalysisRange(typeMenuId, range) || range.allDays)
        return {};
    // A range of no day restricts nothing: the analyses then cover all days.
    if (range.dayCount <= 0)
        return {};
    const QString dayIs = filterKind == 0   ? QStringLiteral("id_day =?")
                          : filterKind == 1 ? QStringLiteral("id=?")
                                            : QStringLiteral("d.id=?");
    QString result;
    db::SqlParams dayIds;
    try {
        // The count is of records in id order, not of id values: with days 10, 12, 15, 16 and 20,
        // start 12 and count 3 give 12, 15 and 16.
        auto days = currentDatabase()->openRecordset(QStringLiteral("SELECT top ? * from days where id_type_menu=? and id>=? order by id"),
                                                     db::RecordsetType::Snapshot, {range.dayCount, typeMenuId, range.startDayId});
        for (; !days->eof(); days->moveNext()) {
            // Each pass adds one placeholder and one id, keeping both in the same order for the
            // filling below. The bracket opened here keeps the "or" chain together when a caller
            // joins it with "and".
            result += (result.isEmpty() ? QStringLiteral("(") : QStringLiteral(" or ")) + dayIs;
            dayIds.push_back(numberOf(days->value(QStringLiteral("id"))));
        }
        CloseRecordset(days);
    } catch (const std::exception&) {
        return {};
    }
    if (result.isEmpty())
        return result;
    // The condition goes into the analyses' stored queries, which hold their values in their text:
    // the database layer writes the day ids in.
    return db::FillJetParameters(result + QStringLiteral(")"), dayIds);
}

std::vector<AnalysisDayItem> AnalysisDayItems()
{
    std::vector<AnalysisDayItem> items;
    const QString filter = BuildAnalysisDayFilter(1);
    try {
        // Kind 1 fits here because this query reads days without an alias.
        auto days = currentDatabase()->openRecordset(
            QStringLiteral("select * from days where id_type_menu=? ") + (filter.isEmpty() ? QString() : QStringLiteral(" and ") + filter) +
                QStringLiteral(" order by id;"),
            db::RecordsetType::Snapshot, {appState().currentTypeMenuId});
        for (; !days->eof(); days->moveNext())
            items.push_back({AnalysisCellText(days->value(QStringLiteral("dname"))), numberOf(days->value(QStringLiteral("id")))});
        CloseRecordset(days);
    } catch (const std::exception&) {
    }
    // The closing entry for all listed days carries -1 in place of a day id, and is added even
    // when the query fails.
    items.push_back({filter.isEmpty() ? QStringLiteral("Все дни ПМ") : QStringLiteral("Все дни по настройкам"), -1});
    return items;
}

QString AnalysisRangeStatusText()
{
    AnalysisRangeSetting range;
    if (!ReadAnalysisRange(appState().currentTypeMenuId, range))
        return {};
    if (range.allDays)
        return QStringLiteral("План-меню проанализирован по всем дням");
    const QString day = db::JetValue::toText(
        DbLookupValue(QStringLiteral("select * from days where id=?"), QStringLiteral("dname"), {range.startDayId}));
    // An empty name means the starting day can't be shown, for instance because its record is
    // gone, so the user is sent to the settings instead.
    if (day.isEmpty())
        return QStringLiteral("Необходимо произвести изменения в настройках для анализа. Нажмите кнопку \"Параметры\".");
    return QStringLiteral("План-меню проанализирован с \"") + day + QStringLiteral("\" на количество дней равное ") +
           QString::number(range.dayCount) + QStringLiteral(".");
}
