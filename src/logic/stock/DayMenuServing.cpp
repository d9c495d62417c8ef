#include "logic/stock/DayMenuServing.h"

#include "data/common/DbAccess.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "platform/db/StoredValue.h"

#include <QDate>
#include <QString>

bool DayMenusServeDish(db::Database& database, long long cardId, long long eaterTypeId)
{
    const std::vector<QVariant> ids{cardId, eaterTypeId};
    return DbRecordCount(&database, QStringLiteral("select q.id from day_menu_point as d, quantity_eating as q where d.id_card_recipe=? and "
                                                   "q.id_day_menu_point=d.id and q.id_type_eating=?;"),
                                        ids) > 0 ||
           DbRecordCount(&database, QStringLiteral("select day_menu.id from day_menu, day_menu_point, type_eating where "
                                                   "day_menu.id=day_menu_point.id_day_menu and day_menu_point.id_card_recipe=? and "
                                                   "day_menu.id_type_menu=type_eating.id_type_menu and type_eating.id=?;"),
                                        ids) > 0 ||
           DbRecordCount(&database, QStringLiteral("select idmp from menutr_point where id_card=? and id_type_eating=?;"), ids) > 0;
}

QDate ApprovedDayServingDish(db::Database& database, long long cardId, long long eaterTypeId)
{
    auto days = database.openRecordset(QStringLiteral("select top 1 d.ddate as served_day from day_menu as d, day_menu_point as p, quantity_eating as q "
                                                      "where d.status<>0 and p.id_day_menu=d.id and p.id_card_recipe=? and "
                                                      "q.id_day_menu_point=p.id and q.id_type_eating=? and q.quantity>0 order by d.ddate desc, d.id desc;"),
                                       db::RecordsetType::Snapshot, {cardId, eaterTypeId});
    return days->eof() ? QDate() : db::stored::dayOf(days->value(0));
}

QString ZeroOutputRefusal(db::Database& database, long long cardId, long long eaterTypeId, double output)
{
    if (output != 0 || cardId == 0 || eaterTypeId == 0)
        return {};
    if (DbRecordCount(&database, QStringLiteral("select id from output where id_card_recipe=? and id_type_eating=? and output1>0;"),
                      {cardId, eaterTypeId}) == 0)
        return {};
    const QDate served = ApprovedDayServingDish(database, cardId, eaterTypeId);
    if (!served.isValid())
        return {};
    const QString dish = DbLookupValue(&database, QStringLiteral("select cname from card_recipes where id=?;"), QStringLiteral("cname"), {cardId})
                             .toString()
                             .trimmed();
    const QString eaterType = DbLookupValue(&database, QStringLiteral("select shname from type_eating where id=?;"), QStringLiteral("shname"),
                                            {eaterTypeId})
                                  .toString()
                                  .trimmed();
    return QStringLiteral("Невозможно установить выход 0 г блюда \"%1\" для типа \"%2\", так как блюдо используется в меню на день %3 "
                          "(выполнен расход), где его получал этот тип.")
        .arg(dish, eaterType, served.toString(QStringLiteral("dd.MM.yyyy")));
}

namespace {

// The largest output the approved menu-requirement of day menu `dayMenu` recorded for dish `card` and
// eater type `eaterType`: a query of one value, NULL when the day was not issued or issued no line of them.
// It reads the day's menu-requirement and then its own lines: the dish and the eater type are compared as
// values (+0), so that the search never starts from every line of the dish or of the eater type in the
// whole history of menu-requirements.
QString recordedOutputQuery(const QString& dayMenu, const QString& card, const QString& eaterType)
{
    return QStringLiteral("select max(served_mp.output) as served_output from menutm as served_mt, menutr as served_m, menutr_point as served_mp where "
                          "served_mt.id_day_menu=%1 and served_m.idm=served_mt.idm and served_m.status=-1 and served_mp.idm=served_mt.idm "
                          "and served_mp.id_card+0=%2 and served_mp.id_type_eating+0=%3")
        .arg(dayMenu, card, eaterType);
}

}  // namespace

QString ServedOutputSql(const QString& dayMenu, const QString& card, const QString& eaterType, const QString& current)
{
    return QStringLiteral("Nz((%1),%2)").arg(recordedOutputQuery(dayMenu, card, eaterType), current);
}

double ServedOutput(db::Database& database, long long dayMenuId, long long cardId, long long eaterTypeId, double current)
{
    const QVariant recorded = DbLookupValue(&database, recordedOutputQuery(QStringLiteral("?"), QStringLiteral("?"), QStringLiteral("?")) + QLatin1Char(';'),
                                            QStringLiteral("served_output"), {dayMenuId, cardId, eaterTypeId});
    return !recorded.isValid() || recorded.isNull() || recorded.toString().isEmpty() ? current : db::stored::number(recorded);
}

ServedOutputOfDay ServedOutputOfDayLines(db::Database& database, long long dayMenuId, const QString& card, const QString& eaterType,
                                         const QString& current)
{
    const bool differs =
        DbRecordCount(&database, QStringLiteral("select served_mp.idmp from menutm as served_mt, menutr as served_m, menutr_point as served_mp, "
                                                "output as o where served_mt.id_day_menu=? and served_m.idm=served_mt.idm and "
                                                "served_m.status=-1 and served_mp.idm=served_mt.idm and o.id_card_recipe=served_mp.id_card and "
                                                "o.id_type_eating=served_mp.id_type_eating and (o.output1 is null or served_mp.output<>o.output1);"),
                      {dayMenuId}) > 0;
    if (!differs)
        return {QString(), current};
    // The largest output recorded for each dish and eater type, as recordedOutputQuery gives it for one.
    const QString join =
        QStringLiteral(" left join (select served_mp.id_card as served_card, served_mp.id_type_eating as served_type, max(served_mp.output) as "
                       "served_output from menutm as served_mt, menutr as served_m, menutr_point as served_mp where served_mt.id_day_menu=%1 and "
                       "served_m.idm=served_mt.idm and served_m.status=-1 and served_mp.idm=served_mt.idm group by served_mp.id_card, "
                       "served_mp.id_type_eating) as served_day on served_day.served_card=%2 and served_day.served_type=%3")
            .arg(QString::number(dayMenuId), card, eaterType);
    return {join, QStringLiteral("Nz(served_day.served_output,%1)").arg(current)};
}
