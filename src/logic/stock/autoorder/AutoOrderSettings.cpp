/*
 * Keeps the automatic-order settings in two forms and moves them between these. The stored form is
 * AVTZAK, a row per setting, with its eaters in AVTZAK_POINT; the form being edited is AVTZAK1,
 * flat, with store, menu type and days repeated on each eater row. Stored rows are first brought
 * in line with the eater types, then copied to AVTZAK1, where tabs are loaded and changed one menu
 * type at a time. Saving rebuilds both stored tables from the work rows marked -1, so edits that
 * were not saved are lost at the next copy.
 */
#include "logic/stock/autoorder/AutoOrderSettings.h"

#include "data/common/DbAccess.h"
#include "nutrition/SqlNumber.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "platform/db/StoredValue.h"

#include <QSet>

namespace autoorder {

namespace {

using db::stored::number;

using db::stored::whole;

// Counts any non-zero number as yes, so the -1 written for status reads as true.
bool isTrue(const QVariant& value)
{
    return number(value) != 0;
}

QString shownName(QString name)
{
    // The pair has to go first: "a\r\nb" becomes "a b", while replacing the single characters
    // first would leave two spaces.
    name.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    name.replace(QLatin1Char('\n'), QLatin1Char(' '));
    name.replace(QLatin1Char('\r'), QLatin1Char(' '));
    return name;
}

// Runs `work` in one transaction; a failure rolls back and goes on to the caller.
template <class F>
void inTransaction(db::Database& database, F&& work)
{
    // Begun outside the try, so a transaction that failed to start is not rolled back. The commit
    // is inside it, so a failed commit is. A `work` that returns early still commits what it did.
    database.beginTrans();
    try {
        work();
        database.commitTrans();
    } catch (...) {
        database.rollback();
        throw;
    }
}

}  // namespace

std::vector<AutoOrderMenuType> MenuTypesWithActiveEaters(db::Database& database)
{
    std::vector<AutoOrderMenuType> types;
    // The join gives a row per active eater type; distinct reduces a menu type with three of them
    // to one entry.
    auto rs = database.openRecordset(QStringLiteral("select distinct tm.id,tname from type_menu as tm, type_eating as te where "
                                                    "te.status=-1 and te.id_type_menu=tm.id order by tm.id;"),
                                     db::RecordsetType::Snapshot);
    for (; !rs->eof(); rs->moveNext())
        types.push_back({whole(rs->value(0)), rs->value(1).toString()});
    return types;
}

// Brings the stored settings in line with the eater types: adds missing points with 0 eaters and
// drops settings whose menu type has no eater type left. Status is not looked at, so inactive
// types get points too.
void TidySavedSettings(db::Database& database)
{
    inTransaction(database, [&] {
        QList<long long> removed;
        // Holds the eater types of all settings together, not per setting. If two settings share a
        // menu type, a missing eater type is added to the one with the lower IDAvt and then counts
        // as listed for the other.
        QSet<long long> listed;
        {
            auto points = database.openRecordset(QStringLiteral("select id_type_eating from AvtZak_Point"), db::RecordsetType::Snapshot);
            for (; !points->eof(); points->moveNext())
                listed.insert(whole(points->value(0)));
        }
        auto settings = database.openRecordset(QStringLiteral("select * from AvtZak order by IDAvt;"), db::RecordsetType::Snapshot);
        for (; !settings->eof(); settings->moveNext()) {
            const long long settingId = whole(settings->value(QStringLiteral("IDAvt")));
            auto eaterTypes = database.openRecordset(
                QStringLiteral("select id from type_eating where id_type_menu=? order by id;"), db::RecordsetType::Snapshot,
                {whole(settings->value(QStringLiteral("id_type_menu")))});
            if (eaterTypes->eof()) {
                removed << settingId;
                continue;
            }
            for (; !eaterTypes->eof(); eaterTypes->moveNext()) {
                const long long eaterType = whole(eaterTypes->value(0));
                if (listed.contains(eaterType))
                    continue;
                database.execute(QStringLiteral("insert into AvtZak_Point (IDAvt, id_type_eating, kol) values (?, ?, 0)"),
                                 {settingId, eaterType});
                listed.insert(eaterType);
            }
        }
        // The points go before the setting they refer to by IDAvt.
        for (long long id : removed) {
            database.execute(QStringLiteral("DELETE avtzak_point.* From avtzak_point WHERE avtzak_point.idavt=?;"), {id});
            database.execute(QStringLiteral("DELETE avtzak.* From avtzak WHERE avtzak.idavt=?;"), {id});
        }
    });
}

void ClearWork(db::Database& database)
{
    database.execute(QStringLiteral("DELETE AVTZAK1.* From AVTZAK1;"));
}

// Fills AVTZAK1 anew from the stored settings and returns the days of the setting with the lowest
// IDAvt, 0 when nothing is stored. The clearing belongs to the same transaction, so a failed copy
// leaves the earlier work rows in place.
long long CopySettingsToWork(db::Database& database)
{
    long long days = 0;
    inTransaction(database, [&] {
        ClearWork(database);
        // The join leaves out a setting without points.
        auto rs = database.openRecordset(QStringLiteral("select AvtZak.id_storge, AvtZak.id_type_menu, AvtZak.day, "
                                                        "AvtZak_Point.id_type_eating, AvtZak_Point.kol from AvtZak,AvtZak_Point "
                                                        "where AvtZak.IDAvt=AvtZak_Point.IDAvt order by AvtZak.IDAvt, AvtZak_Point.IDAP;"),
                                         db::RecordsetType::Snapshot);
        auto work = database.openRecordset(QStringLiteral("select * from AVTZAK1"), db::RecordsetType::Dynaset);
        for (bool first = true; !rs->eof(); rs->moveNext(), first = false) {
            if (first)
                days = whole(rs->value(2));
            work->addNew();
            work->setValue(QStringLiteral("id_storge"), rs->value(0));
            work->setValue(QStringLiteral("id_type_menu"), rs->value(1));
            work->setValue(QStringLiteral("day"), rs->value(2));
            work->setValue(QStringLiteral("id_type_eating"), rs->value(3));
            work->setValue(QStringLiteral("kol"), rs->value(4));
            // Being stored is what marks a setting as included, so each copied row starts at -1.
            work->setValue(QStringLiteral("status"), -1);
            work->update();
        }
    });
    return days;
}

// Returns the work rows of a menu type's active eater types, creating them when there are none.
// Rows of inactive types stay in AVTZAK1 unseen and are saved along with the others while their
// status is -1.
AutoOrderTab LoadTab(db::Database& database, long long menuTypeId, long long days)
{
    AutoOrderTab tab;
    {
        auto rs = database.openRecordset(QStringLiteral("select AVTZAK1.IDAv, AVTZAK1.id_storge, AVTZAK1.status, AVTZAK1.kol, "
                                                        "type_eating.id, type_eating.shname from AVTZAK1, type_eating where "
                                                        "type_eating.status=-1 and AVTZAK1.id_type_eating=type_eating.id and "
                                                        "AVTZAK1.id_type_menu=? order by AVTZAK1.IDAv;"),
                                         db::RecordsetType::Snapshot, {menuTypeId});
        for (; !rs->eof(); rs->moveNext()) {
            // Store and inclusion are repeated on each row of the menu type, and the setters
            // change them on all rows at once, so the first row speaks for the tab.
            if (tab.rows.empty()) {
                tab.storeId = whole(rs->value(1));
                tab.included = isTrue(rs->value(2));
            }
            tab.rows.push_back({whole(rs->value(0)), whole(rs->value(4)), shownName(rs->value(5).toString()), whole(rs->value(3))});
        }
    }
    if (!tab.rows.empty())
        return tab;
    // Set even when the menu type has no active eater type and `rows` therefore stays empty.
    tab.firstShown = true;
    inTransaction(database, [&] {
        auto types = database.openRecordset(
            QStringLiteral("select id, shname from type_eating where status=-1 and type_eating.id_type_menu=? order by id;"),
            db::RecordsetType::Snapshot, {menuTypeId});
        auto work = database.openRecordset(QStringLiteral("select * from AVTZAK1"), db::RecordsetType::Dynaset);
        for (; !types->eof(); types->moveNext()) {
            work->addNew();
            // The new row's key is read before update, while the added row is still the one being
            // filled.
            const long long workId = whole(work->value(QStringLiteral("IDAv")));
            work->setValue(QStringLiteral("id_storge"), 0);
            work->setValue(QStringLiteral("id_type_menu"), menuTypeId);
            work->setValue(QStringLiteral("day"), days);
            work->setValue(QStringLiteral("id_type_eating"), types->value(0));
            work->setValue(QStringLiteral("kol"), 0);
            // Not included yet: a tab that was merely opened leaves rows that saving passes over.
            work->setValue(QStringLiteral("status"), 0);
            work->update();
            tab.rows.push_back({workId, whole(types->value(0)), shownName(types->value(1).toString()), 0});
        }
    });
    return tab;
}

void SetTabIncluded(db::Database& database, long long menuTypeId, bool included)
{
    // Has to write exactly -1, because saving selects on status=-1 and not on non-zero.
    database.execute(QStringLiteral("update AVTZAK1 set status=? where id_type_menu=?"), {included ? -1 : 0, menuTypeId});
}

void SetTabStore(db::Database& database, long long menuTypeId, long long storeId)
{
    database.execute(QStringLiteral("update AVTZAK1 set id_storge=? where id_type_menu=?"), {storeId, menuTypeId});
}

// Sets the number of eaters and returns the key of the work row. For an existing row `storeId`,
// `days` and `included` are ignored; they serve to fill a row that has to be added. A count of 0
// keeps the row.
long long SetEaters(db::Database& database, long long menuTypeId, long long eaterTypeId, long long eaters, long long storeId,
                    long long days, bool included)
{
    auto work = database.openRecordset(QStringLiteral("select * from AVTZAK1 where id_type_menu=? and id_type_eating=? order by IDAv"),
                                       db::RecordsetType::Dynaset, {menuTypeId, eaterTypeId});
    if (!work->eof()) {
        work->edit();
        work->setValue(QStringLiteral("kol"), eaters);
        work->update();
        return whole(work->value(QStringLiteral("IDAv")));
    }
    work->addNew();
    const long long workId = whole(work->value(QStringLiteral("IDAv")));
    work->setValue(QStringLiteral("id_storge"), storeId);
    work->setValue(QStringLiteral("id_type_menu"), menuTypeId);
    work->setValue(QStringLiteral("day"), days);
    work->setValue(QStringLiteral("id_type_eating"), eaterTypeId);
    work->setValue(QStringLiteral("kol"), eaters);
    work->setValue(QStringLiteral("status"), included ? -1 : 0);
    work->update();
    return workId;
}

// Replaces all stored settings in one transaction, so a failure brings the old ones back. `days`
// goes to every setting in place of the day kept in the work rows.
void SaveSettings(db::Database& database, bool use, long long days)
{
    inTransaction(database, [&] {
        database.execute(QStringLiteral("DELETE AVTZAK.* From AVTZAK;"));
        database.execute(QStringLiteral("DELETE AvtZak_Point.* From AvtZak_Point;"));
        // Leaving here still commits, so switching the automatic order off empties both stored
        // tables; AVTZAK1 keeps its rows.
        if (!use)
            return;
        // Sorting by menu type puts its rows side by side, which the grouping below needs. Rows of
        // menu types 3, 3, 5 give two settings and three points.
        auto work = database.openRecordset(QStringLiteral("select * from AVTZAK1 where status=-1 order by id_type_menu, IDAv"),
                                           db::RecordsetType::Snapshot);
        auto settings = database.openRecordset(QStringLiteral("select * from AVTZAK"), db::RecordsetType::Dynaset);
        auto points = database.openRecordset(QStringLiteral("select * from AVTZAK_POINT"), db::RecordsetType::Dynaset);
        long long menuType = 0;
        long long settingId = 0;
        for (; !work->eof(); work->moveNext()) {
            const long long rowMenuType = whole(work->value(QStringLiteral("id_type_menu")));
            // A new menu type starts a new setting, which takes its store from the first row of
            // the group. Two stored settings of one menu type thus come back as one.
            if (settingId == 0 || rowMenuType != menuType) {
                settings->addNew();
                // Kept beyond this row, since the points of the whole group are tied to the
                // setting by it.
                settingId = whole(settings->value(QStringLiteral("IDAvt")));
                settings->setValue(QStringLiteral("id_storge"), work->value(QStringLiteral("id_storge")));
                settings->setValue(QStringLiteral("id_type_menu"), rowMenuType);
                settings->setValue(QStringLiteral("day"), days);
                settings->update();
                menuType = rowMenuType;
            }
            points->addNew();
            points->setValue(QStringLiteral("IDAvt"), settingId);
            points->setValue(QStringLiteral("id_type_eating"), work->value(QStringLiteral("id_type_eating")));
            points->setValue(QStringLiteral("kol"), work->value(QStringLiteral("kol")));
            points->update();
        }
    });
}

}  // namespace autoorder
