#include "logic/stock/ChildDays.h"

#include "platform/db/Database.h"
#include "platform/db/Recordset.h"

#include <map>

ChildDaysTable ChildDaysOf(db::Database& database, const QDate& from, const QDate& to)
{
    ChildDaysTable table;
    const QString sql = QStringLiteral(
        "select m.ddate as d, t.id as tid, t.shname as tname, max(q.quantity) as n "
        "from day_menu as m, day_menu_point as p, quantity_eating as q, type_eating as t "
        "where p.id_day_menu=m.id and q.id_day_menu_point=p.id and q.id_type_eating=t.id "
        "and m.ddate>=? and m.ddate<=? group by m.id, m.ddate, t.id, t.shname having max(q.quantity)>0;");
    std::map<long long, QString> types;
    std::map<QDate, std::map<long long, long long>> counts;
    auto rs = database.openRecordset(sql, db::RecordsetType::Snapshot, {from, to});
    for (; !rs->eof(); rs->moveNext()) {
        const QDate date = rs->value(0).toDate();
        const long long type = rs->value(1).toLongLong();
        types[type] = rs->value(2).toString();
        counts[date][type] += rs->value(3).toLongLong();
    }
    for (const auto& [id, name] : types)
        table.eaterTypes.push_back({id, name});
    table.totals.assign(table.eaterTypes.size(), 0);
    for (const auto& [date, byType] : counts) {
        ChildDaysDay day;
        day.date = date;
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
