#include "menus/PlanMenuLists.h"

#include "data/common/AppState.h"
#include "data/common/DbAccess.h"
#include "menus/PlanMenuDays.h"
#include "platform/core/Messages.h"
#include "platform/core/Settings.h"
#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "platform/db/Recordset.h"

namespace {

QString cellText(const QVariant& value)
{
    if (value.isNull())
        return QString();
    QString text = value.toString();
    text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    return text;
}

db::Database& database()
{
    db::Database* d = currentDatabase();
    if (!d)
        throw db::DbError(QStringLiteral("База данных не открыта"));
    return *d;
}

}  // namespace

QString PlanDaysSql(long long menuTypeId)
{
    return QStringLiteral("SELECT * From days where id_type_menu=") + QString::number(menuTypeId) + QStringLiteral(";");
}

QString DayDishesSql(long long dayId, int status)
{
    const bool byCategory = status == 1;
    return QStringLiteral("select p.id,c.id,cname,number & iif(numrec is null,\"\",\" (\" & numrec & \")\") as nom,")
        + (byCategory ? QStringLiteral("tname") : QStringLiteral("ename"))
        + QStringLiteral("  from card_recipes as c, plan_menu as p,")
        + (byCategory ? QStringLiteral("type_meal as t") : QStringLiteral("eating as e"))
        + QStringLiteral(" where  p.id_card_recipes=c.id and p.id_day=") + QString::number(dayId)
        + (byCategory ? QStringLiteral(" and c.id_type_meal=t.id order by t.id,p.id;")
                      : QStringLiteral(" and p.id_eating=e.id order by e.id,p.id;"));
}

int MenuTypeStatus(long long menuTypeId, int fallback)
{
    const QVariant v = DbLookupValue(QStringLiteral("select * from type_menu where id=") + QString::number(menuTypeId)
                                         + QStringLiteral(";"),
                                     QStringLiteral("status"));
    bool ok = false;
    const int status = v.toInt(&ok);
    return ok && !v.isNull() ? status : fallback;
}

std::vector<PlanDayRow> ReadPlanDays(long long menuTypeId)
{
    std::vector<PlanDayRow> rows;
    db::Database* d = currentDatabase();
    if (!d)
        return rows;
    try {
        auto rs = d->openRecordset(PlanDaysSql(menuTypeId), db::RecordsetType::Snapshot);
        for (; !rs->eof(); rs->moveNext())
            rows.push_back({rs->value(QStringLiteral("id")).toLongLong(), cellText(rs->value(QStringLiteral("dname")))});
    } catch (const db::DbError&) {
    }
    return rows;
}

std::vector<PlanDishRow> ReadDayDishes(long long dayId, int status)
{
    std::vector<PlanDishRow> rows;
    db::Database* d = currentDatabase();
    if (!d || dayId == 0)
        return rows;
    try {
        auto rs = d->openRecordset(DayDishesSql(dayId, status), db::RecordsetType::Snapshot);
        const QString group = status == 1 ? QStringLiteral("tname") : QStringLiteral("ename");
        for (; !rs->eof(); rs->moveNext()) {
            PlanDishRow row;
            row.group = cellText(rs->value(group));
            row.dish = cellText(rs->value(QStringLiteral("cname")));
            row.number = cellText(rs->value(QStringLiteral("nom")));
            row.cardId = rs->value(QStringLiteral("c.id")).toLongLong();
            row.lineId = rs->value(QStringLiteral("p.id")).toLongLong();
            rows.push_back(row);
        }
    } catch (const db::DbError&) {
    }
    return rows;
}

bool CreateMissingPlanDays(long long menuTypeId, int dayCount)
{
    db::Database* d = currentDatabase();
    if (!d || menuTypeId <= 0)
        return false;
    const QString countSql = QStringLiteral("select count(id) as n from days where id_type_menu=") + QString::number(menuTypeId)
        + QStringLiteral(";");
    try {
        const long long before = DbLookupValue(countSql, QStringLiteral("n")).toLongLong();
        d->beginTrans();
        CreatePlanDays(menuTypeId, dayCount);
        d->commitTrans();
        return DbLookupValue(countSql, QStringLiteral("n")).toLongLong() > before;
    } catch (const db::DbError& error) {
        if (d->transactionLevel() > 0)
            d->rollback();
        Messages::warning(QStringLiteral("Не удалось создать плановые дни: ") + error.message());
        return false;
    }
}

bool PlanMenuEditLocked()
{
    return GetSetting(QStringLiteral("User"), QStringLiteral("zapretPlM"), QStringLiteral("0")).trimmed().toDouble() == 1;
}

void ShowEditLockMessage()
{
    Messages::show(QStringLiteral("Извините, но план-меню запрещено редактировать. Для того чтобы разрешить "
                                  "редактирование план-меню, выполните команду \"Сервис - Параметры\" и снимите "
                                  "галочку \"Запретить изменения в план-меню\"."),
                   MsgIcon::Information);
}

int DeletePlanMenuLines(const std::vector<long long>& lineIds)
{
    if (lineIds.empty())
        return 0;
    db::Database& d = database();
    d.beginTrans();
    int count = 0;
    try {
        for (long long id : lineIds) {
            d.execute(QStringLiteral("DELETE plan_menu.* From plan_menu WHERE (((plan_menu.id)=") + QString::number(id)
                      + QStringLiteral("));"));
            ++count;
        }
        d.commitTrans();
    } catch (...) {
        d.rollback();
        throw;
    }
    return count;
}

QString ListStatusText(int currentRow, int rowCount, bool multiSelect, int selectedCount)
{
    if (rowCount <= 0)
        return QString();
    QString text = QStringLiteral("Строка: ") + QString::number(currentRow) + QStringLiteral(". Всего строк: ")
        + QString::number(rowCount) + QStringLiteral(". ");
    if (multiSelect)
        text += QStringLiteral("Выделено строк: ") + QString::number(selectedCount) + QStringLiteral(".");
    return text;
}
