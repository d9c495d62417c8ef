/*
 * Counts the eaters of each type on each day from the day menus whose expense is issued, and sets
 * apart the menus where it is not. ChildDaysOf gathers the rows in maps ordered by date and type
 * and then lays them out as a table in which the counts of a day and the totals share the order of
 * the eater types. The other functions put the menus set apart into words, as a list of lines or
 * as one sentence.
 */
#include "logic/stock/ChildDays.h"

#include "platform/db/Database.h"
#include "platform/db/Recordset.h"

#include "platform/db/JetValue.h"

#include <map>
#include <tuple>

QString LeftOutDayMenuText(const ChildDaysLeftOut& day)
{
    return QStringLiteral("Меню на день № %1 от %2 (питающихся %3)")
        .arg(day.number.trimmed(), day.date.toString(QStringLiteral("dd.MM.yyyy")))
        .arg(day.eaters);
}

QStringList LeftOutNote(const std::vector<ChildDaysLeftOut>& days)
{
    // With nothing left out the heading is dropped too, so an empty list means there is no note to
    // show.
    if (days.empty())
        return {};
    QStringList lines{QStringLiteral("Не учтены (расход по меню-требованию не выполнен):")};
    for (const ChildDaysLeftOut& day : days)
        lines << LeftOutDayMenuText(day);
    return lines;
}

QString LeftOutSentence(const std::vector<ChildDaysLeftOut>& days)
{
    QStringList texts;
    for (const ChildDaysLeftOut& day : days)
        texts << LeftOutDayMenuText(day);
    return texts.isEmpty() ? QString() : QStringLiteral("Не выдано: %1.").arg(texts.join(QStringLiteral("; ")));
}

ChildDaysTable ChildDaysOf(db::Database& database, const QDate& from, const QDate& to)
{
    ChildDaysTable table;
    // Gives one row per day menu and eater type. The largest quantity among the menu's points is
    // taken, not their sum, because the same eaters come to several meals: 20 at breakfast and 22
    // at lunch count as 22.
    const QString sql = QStringLiteral(
        "select m.ddate as d, t.id as tid, t.shname as tname, max(q.quantity) as n, m.id as mid, m.nom as nom, "
        "iif(m.status is null, 0, m.status) as st from day_menu as m, day_menu_point as p, quantity_eating as q, type_eating as t "
        "where p.id_day_menu=m.id and q.id_day_menu_point=p.id and q.id_type_eating=t.id "
        "and m.ddate>=? and m.ddate<=? group by m.id, m.ddate, m.nom, m.status, t.id, t.shname having max(q.quantity)>0;");
    std::map<long long, QString> types;
    std::map<QDate, std::map<long long, long long>> counts;
    std::map<std::tuple<QDate, QString, long long>, long long> leftOut;   // date, number, day menu → eaters
    auto rs = database.openRecordset(sql, db::RecordsetType::Snapshot, {from, to});
    for (; !rs->eof(); rs->moveNext()) {
        const QDate date = rs->value(0).toDate();
        const long long type = rs->value(1).toLongLong();
        // A null status counts as 0, not issued. Such a menu goes to the left-out list and adds
        // nothing to the child-days.
        if (db::JetValue::toNumber(rs->value(6)).value_or(0) == 0) {
            // The menu's id is part of the key, so two menus with the same date and number stay
            // separate. The eaters of all types in one menu are added together.
            leftOut[{date, rs->value(5).toString(), rs->value(4).toLongLong()}] += rs->value(3).toLongLong();
            continue;
        }
        types[type] = rs->value(2).toString();
        // Several issued menus on one day add up for a type.
        counts[date][type] += rs->value(3).toLongLong();
    }
    for (const auto& [key, eaters] : leftOut)
        table.leftOut.push_back({std::get<0>(key), std::get<1>(key), eaters});
    for (const auto& [id, name] : types)
        table.eaterTypes.push_back({id, name});
    table.totals.assign(table.eaterTypes.size(), 0);
    for (const auto& [date, byType] : counts) {
        ChildDaysDay day;
        day.date = date;
        // A type absent on this day gets a 0, so that position i means the same type in the day's
        // eaters, the totals and the type list. ChildDayCostOf indexes them side by side and
        // depends on it.
        for (size_t i = 0; i < table.eaterTypes.size(); ++i) {
            const auto it = byType.find(table.eaterTypes[i].id);
            const long long n = it == byType.end() ? 0 : it->second;
            day.eaters.push_back(n);
            day.total += n;
            table.totals[i] += n;
        }
        table.total += day.total;
        table.days.push_back(std::move(day));
    }
    return table;
}
