/*
 * Reads, exchanges and deletes the days and dish lines of a plan-menu with SQL on the working
 * database, and builds the texts from which the list with outputs fills itself. ReadPlanDays and
 * ReadDayDishes swallow a database error and return what they have, while the deletions and the
 * exchange take the database from database(), roll back and let the error through. The number
 * `status` decides between dish categories (1) and meals (anything else); a query and the code
 * that reads its columns must be given the same value, because the group column has a different
 * name in each variant.
 */
#include "logic/planning/PlanMenuLists.h"

#include "data/common/AppState.h"
#include "data/common/DbAccess.h"
#include "data/common/FailedAction.h"
#include "logic/planning/PlanMenuDays.h"
#include "platform/core/Messages.h"
#include "platform/core/Settings.h"
#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "platform/db/JetParameters.h"
#include "platform/db/Recordset.h"

namespace {

// Null becomes an empty string. Just the pair CR LF is replaced, by one blank: "a\r\nb" gives "a
// b", while a lone "\n" stays in the text.
QString cellText(const QVariant& value)
{
    if (value.isNull())
        return QString();
    QString text = value.toString();
    text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    return text;
}

// Turns a missing database into the same exception type a failed statement raises, so callers have
// one kind of error to handle. Callers fetch it before beginTrans, so at that point there is
// nothing to roll back.
db::Database& database()
{
    db::Database* d = currentDatabase();
    if (!d)
        throw db::DbError(QStringLiteral("База данных не открыта"));
    return *d;
}

}  // namespace

QString PlanDaysSql()
{
    // The days in the order their list keeps: moving a day there exchanges it with its neighbour.
    return QStringLiteral("SELECT * From days where id_type_menu=? order by id;");
}

QString DayDishesSql(int status)
{
    // The same choice is made four times below (column, table, join, order) and the four must
    // agree. The tables are joined by plain equality, so a line whose card or group row is absent
    // does not appear. Sorting by the group's id first keeps each group in one run. `nom` joins
    // two numbers: number 12 with numrec 5 reads "12 (5)", with a null numrec just "12".
    const bool byCategory = status == 1;
    return QStringLiteral("select p.id,c.id,cname,number & iif(numrec is null,\"\",\" (\" & numrec & \")\") as nom,")
        + (byCategory ? QStringLiteral("tname") : QStringLiteral("ename"))
        + QStringLiteral("  from card_recipes as c, plan_menu as p,")
        + (byCategory ? QStringLiteral("type_meal as t") : QStringLiteral("eating as e"))
        + QStringLiteral(" where  p.id_card_recipes=c.id and p.id_day=?")
        + (byCategory ? QStringLiteral(" and c.id_type_meal=t.id order by t.id,p.id;")
                      : QStringLiteral(" and p.id_eating=e.id order by e.id,p.id;"));
}

int MenuTypeStatus(long long menuTypeId, int fallback)
{
    const QVariant v = DbLookupValue(QStringLiteral("select * from type_menu where id=?;"), QStringLiteral("status"), {menuTypeId});
    bool ok = false;
    const int status = v.toInt(&ok);
    // A null of a numeric type can convert to 0 with `ok` set, so null is tested separately;
    // otherwise an empty status would come back as 0 and not as the fallback.
    return ok && !v.isNull() ? status : fallback;
}

// An empty list can mean no open database, a failed query or a menu type without days; the caller
// cannot tell them apart. After a failure midway the rows read so far are returned.
std::vector<PlanDayRow> ReadPlanDays(long long menuTypeId)
{
    std::vector<PlanDayRow> rows;
    db::Database* d = currentDatabase();
    if (!d)
        return rows;
    try {
        auto rs = d->openRecordset(PlanDaysSql(), db::RecordsetType::Snapshot, {menuTypeId});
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
    // Day 0 means that no day is chosen, so no query is run for it.
    if (!d || dayId == 0)
        return rows;
    try {
        auto rs = d->openRecordset(DayDishesSql(status), db::RecordsetType::Snapshot, {dayId});
        // Has to follow the choice made in DayDishesSql: the query for status 1 has `tname` and no
        // `ename`, the other one the reverse.
        const QString group = status == 1 ? QStringLiteral("tname") : QStringLiteral("ename");
        for (; !rs->eof(); rs->moveNext()) {
            PlanDishRow row;
            row.group = cellText(rs->value(group));
            row.dish = cellText(rs->value(QStringLiteral("cname")));
            row.number = cellText(rs->value(QStringLiteral("nom")));
            // Both tables have a column `id` in this query, so the two are told apart by their
            // prefixed names.
            row.cardId = rs->value(QStringLiteral("c.id")).toLongLong();
            row.lineId = rs->value(QStringLiteral("p.id")).toLongLong();
            rows.push_back(row);
        }
    } catch (const db::DbError&) {
    }
    return rows;
}

// Success is judged by the number of days before and after, not by a result of CreatePlanDays: 0
// before and 10 after gives true, while a run that adds no day gives false without a message.
bool CreateMissingPlanDays(long long menuTypeId, int dayCount)
{
    db::Database* d = currentDatabase();
    if (!d || menuTypeId <= 0)
        return false;
    const QString countSql = QStringLiteral("select count(id) as n from days where id_type_menu=?;");
    try {
        const long long before = DbLookupValue(countSql, QStringLiteral("n"), {menuTypeId}).toLongLong();
        d->beginTrans();
        CreatePlanDays(menuTypeId, dayCount);
        d->commitTrans();
        return DbLookupValue(countSql, QStringLiteral("n"), {menuTypeId}).toLongLong() > before;
    } catch (const db::DbError& error) {
        // The error can also come from the first count, before the transaction begins, or from the
        // second, after it is committed. There is then no transaction of this method to undo,
        // hence the test of the level.
        if (d->transactionLevel() > 0)
            d->rollback();
        // The general warning is shown only when tellFileFailure returns false, so that one
        // failure does not bring two messages.
        if (!FailedAction::tellFileFailure(error))
            Messages::warning(QStringLiteral("Не удалось создать плановые дни: ") + error.message());
        return false;
    }
}

// `captions` and `sources` run in parallel, one entry per column, so each column added to one must
// be added to the other. Without an open database, or when the eater types cannot be read, the
// view still has its fixed columns.
OutputsView BuildOutputsView(long long menuTypeId, long long dayId, int status)
{
    const bool byCategory = status == 1;
    OutputsView view;
    view.captions = {QString(), status == 2 ? QStringLiteral("Прием пищи") : QStringLiteral("Категория блюда"),
                     QStringLiteral("Блюдо"), QStringLiteral("Номер рецептуры")};
    view.sources = {QString(), byCategory ? QStringLiteral("tname") : QStringLiteral("ename"), QStringLiteral("cname"),
                    QStringLiteral("nom")};
    // Each eater type's output is looked up on its own, named after its short name, so the row template
    // gives what a crosstab over the short names would.
    QStringList lookups;
    db::SqlParams eaterTypes;
    if (db::Database* d = currentDatabase()) {
        try {
            auto rs = d->openRecordset(QStringLiteral("select * from type_eating where id_type_menu=?  and status=-1;"),
                                       db::RecordsetType::Snapshot, {menuTypeId});
            for (; !rs->eof(); rs->moveNext()) {
                QString name = rs->value(QStringLiteral("shname")).toString();
                // Jet does not allow a period in a column name, even within brackets. The caption
                // takes the changed name too, so "a.b" appears as "a_b" in both the heading and
                // the alias.
                name.replace(u'.', u'_');
                view.captions << name;
                view.sources << QStringLiteral("out");
                lookups << QStringLiteral("(select top 1 output1 from output where id_card_recipe=@id@ and id_type_eating=? order by id) as [")
                        + name + QStringLiteral("]");
                // Pushed in step with `lookups`: the n-th lookup's mark is filled by the n-th id.
                eaterTypes.push_back(rs->value(QStringLiteral("id")).toLongLong());
            }
        } catch (const db::DbError&) {
        }
    }
    view.captions << QStringLiteral("cid") << QStringLiteral("p.id");
    view.sources << QStringLiteral("[cid]") << QStringLiteral("[p.id]");
    // The list fills both texts in by itself (the dish of each row in the place of "@id@"): the
    // database layer writes their values in.
    eaterTypes.push_back(menuTypeId);
    // Marks are filled by position. With eater types 4 and 7 and menu type 2 the values are 4, 7,
    // 2: one for each lookup, and the last for the where clause, which is why the menu type is
    // pushed after the loop. The row of type_menu merely carries the lookups. Without any lookup
    // the select list would be empty and the SQL invalid, so a plain valid query is used.
    view.rowTemplate = lookups.isEmpty()
        ? QStringLiteral("select id from type_menu where id=0;")
        : db::FillJetParameters(QStringLiteral("select top 1 ") + lookups.join(QStringLiteral(", ")) + QStringLiteral(" from type_menu where id=?;"),
                                eaterTypes);
    view.dishLinesSql = QStringLiteral("select c.id as cid, p.id,cname,number & iif(numrec is null,\"\",\" (\" & numrec & \")\") as nom,")
        + (byCategory ? QStringLiteral("tname") : QStringLiteral("ename"))
        + QStringLiteral(" ,c.id  from card_recipes as c, plan_menu as p,")
        + (byCategory ? QStringLiteral("type_meal as t") : QStringLiteral("eating as e"))
        + QStringLiteral(" where  p.id_card_recipes=c.id and p.id_day=?")
        + (byCategory ? QStringLiteral(" and c.id_type_meal=t.id order by t.id,p.id;")
                      : QStringLiteral(" and p.id_eating=e.id order by e.id,p.id,c.id;"));
    // The day is written into the text, unlike in DayDishesSql, so the view has to be built again
    // when another day is chosen.
    view.dishLinesSql = db::FillJetParameters(view.dishLinesSql, {dayId});
    return view;
}

bool ShowDishOutputs()
{
    const QVariant v = DbLookupValue(QStringLiteral("select * from inf"), QStringLiteral("galka"));
    // Jet stores a true Yes/No value as -1. Null counts as no.
    return !v.isNull() && v.toInt() == -1;
}

bool PlanMenuEditLocked()
{
    // The setting is kept as text and compared as a number: "1", " 1 " and "1.0" lock editing;
    // "-1", or text that is no number, which converts to 0, does not.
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
    // Returns before database() is called, so an empty choice does not fail when no database is
    // open.
    if (lineIds.empty())
        return 0;
    db::Database& d = database();
    d.beginTrans();
    int count = 0;
    try {
        for (long long id : lineIds) {
            d.execute(QStringLiteral("DELETE plan_menu.* From plan_menu WHERE (((plan_menu.id)=?));"), {id});
            ++count;
        }
        d.commitTrans();
    } catch (...) {
        // Catches every exception type, not just database errors, so that no transaction stays
        // open behind the caller.
        d.rollback();
        throw;
    }
    return count;
}

// The dish list sorts by line id within a group, so exchanging the contents under fixed ids is
// what moves the dishes.
void ExchangePlanMenuLines(long long firstLineId, long long secondLineId)
{
    db::Database& d = database();
    const QString fields[] = {QStringLiteral("id_eating"), QStringLiteral("id_type_meal"), QStringLiteral("id_card_recipes"),
                              QStringLiteral("id_day")};
    d.beginTrans();
    try {
        auto first = d.openRecordset(QStringLiteral("SELECT * FROM plan_menu WHERE id=?;"), db::RecordsetType::Dynaset, {firstLineId});
        auto second = d.openRecordset(QStringLiteral("SELECT * FROM plan_menu WHERE id=?;"), db::RecordsetType::Dynaset, {secondLineId});
        // Thrown inside the try block, so a missing line also passes through the rollback.
        if (first->eof() || second->eof())
            throw db::DbError(QStringLiteral("Строка план-меню не найдена"));
        // The first line is overwritten before the second is written, so its old values must be
        // saved. With cards 10 and 20, the first becomes 20 and the second then takes the kept 10.
        // The size 4 here and in the loops has to match `fields`.
        QVariant kept[4];
        for (int i = 0; i < 4; ++i)
            kept[i] = first->value(fields[i]);
        first->edit();
        for (int i = 0; i < 4; ++i)
            first->setValue(fields[i], second->value(fields[i]));
        first->update();
        second->edit();
        for (int i = 0; i < 4; ++i)
            second->setValue(fields[i], kept[i]);
        second->update();
        d.commitTrans();
    } catch (...) {
        d.rollback();
        throw;
    }
}

long long MenuTypeLineCount(long long menuTypeId)
{
    // The join to `days` leaves out lines whose day no longer exists.
    return DbLookupValue(QStringLiteral("select count(*) as n from plan_menu, days where plan_menu.id_day = days.id and id_type_menu=?;"),
                         QStringLiteral("n"), {menuTypeId})
        .toLongLong();
}

long long DeleteMenuTypeLines(long long menuTypeId)
{
    db::Database& d = database();
    // The day ids are collected first, so the recordset of ReadPlanDays is finished with before
    // the transaction begins. The result adds up what each statement reports, so a day without
    // lines adds 0.
    std::vector<long long> days;
    for (const PlanDayRow& day : ReadPlanDays(menuTypeId))
        days.push_back(day.id);
    d.beginTrans();
    long long count = 0;
    try {
        for (long long day : days)
            count += d.execute(QStringLiteral("DELETE plan_menu.* From plan_menu where plan_menu.id_day=?;"), {day});
        d.commitTrans();
    } catch (...) {
        d.rollback();
        throw;
    }
    return count;
}
