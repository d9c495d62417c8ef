/*
 * Keeps eater types attached to the right seasonal variant of a plan-menu. Menu types with the
 * same name form a group (PartMenuTypes), and an eater type belongs to one of them through
 * type_eating.id_type_menu, which MoveEaterTypes rewrites. AttachEaterTypesToSeason does this for
 * all groups by date, using SeasonMenuTypeFor to choose the variant; OfferEaterTypesForMenuType
 * does it for one menu type after asking the user. The remaining functions prepare the texts of
 * such questions, including which day menus already count the eater types.
 */
#include "logic/planning/EaterTypeSeasons.h"

#include "data/common/ActionLog.h"
#include "data/common/AppState.h"
#include "data/common/DbAccess.h"
#include "data/common/FailedAction.h"
#include "data/common/MenuTypeSeasons.h"
#include "data/common/Transactions.h"
#include "platform/core/Messages.h"
#include "platform/db/Database.h"
#include "platform/db/JetParameters.h"
#include "platform/db/JetValue.h"
#include "platform/db/Recordset.h"
#include "platform/db/StoredValue.h"

#include <QStringList>
#include <exception>

namespace {

using db::stored::whole;

// The first and last month of each season code (a season running over the new year ends before it
// starts).
struct SeasonMonths {
    int first, last;
};
// A code outside 1 to 7 falls to June to November, 0 and below included, so callers must deal with
// a season of 0 or less first.
SeasonMonths monthsOf(int season)
{
    switch (season) {
    case 1: return {9, 2};
    case 2: return {3, 8};
    case 3: return {3, 5};
    case 4: return {6, 8};
    case 5: return {12, 2};
    case 6: return {9, 11};
    case 7: return {12, 5};
    default: return {6, 11};
    }
}

int monthCount(int season)
{
    // No season means the whole year.
    if (season <= 0)
        return 12;
    const SeasonMonths m = monthsOf(season);
    // Adding 12 before the remainder carries a season over the new year: September to February is
    // (2 - 9 + 12) % 12 + 1 = 6, March to May is 14 % 12 + 1 = 3.
    return (m.last - m.first + 12) % 12 + 1;
}

// Reads the first column to the end before returning, so callers can change the same tables while
// they walk the list.
QList<long long> ids(db::Database& database, const QString& sql, const db::SqlParams& values = {})
{
    QList<long long> out;
    auto rs = database.openRecordset(sql, db::RecordsetType::Snapshot, values);
    for (; !rs->eof(); rs->moveNext())
        out << whole(rs->value(0));
    return out;
}

QStringList eaterTypeNames(db::Database& database, long long menuTypeId)
{
    QStringList names;
    auto rs = database.openRecordset(QStringLiteral("select shname from type_eating where id_type_menu=? order by id"),
                                     db::RecordsetType::Snapshot, {menuTypeId});
    for (; !rs->eof(); rs->moveNext())
        names << rs->value(0).toString().trimmed();
    return names;
}

long long eaterTypeCount(db::Database& database, long long menuTypeId)
{
    return DbRecordCount(&database, QStringLiteral("select id from type_eating where id_type_menu=?"), {menuTypeId});
}

}  // namespace

bool SeasonHoldsMonth(int season, int month)
{
    if (season <= 0)
        return true;
    const SeasonMonths m = monthsOf(season);
    // A season within one year needs both limits to hold, one over the new year either of them:
    // for September to February, January passes by month <= 2, while May fails both.
    return m.first <= m.last ? month >= m.first && month <= m.last : month >= m.first || month <= m.last;
}

// The name as the user's messages show it; an id without a row gives an empty text.
QString MenuTypeSeasonedName(db::Database& database, long long menuTypeId)
{
    auto rs = database.openRecordset(QStringLiteral("select tname, sezon from type_menu where id=?"), db::RecordsetType::Snapshot,
                                     {menuTypeId});
    if (rs->eof())
        return QString();
    return MenuTypeNameWithSeason(rs->value(0).toString().remove(QLatin1Char('*')).trimmed(), rs->value(1));
}

// An empty result means that no day menu counts these eater types. EaterTypeMoveQuestion takes it
// as a sign that nothing needs asking, and OfferEaterTypesForMenuType asks without the note.
QString CountedDayMenusNote(db::Database& database, const QList<long long>& eaterTypeIds)
{
    // Without ids there would be nothing to put in the "in" list of the query.
    if (eaterTypeIds.isEmpty())
        return QString();
    db::SqlParams values;
    for (const long long id : eaterTypeIds)
        values.push_back(id);
    // The points and quantities are searched in a subquery, so a day menu with many dishes for
    // these eater types still counts once.
    auto rs = database.openRecordset(
        QStringLiteral("select count(id) as n, min(ddate) as d1, max(ddate) as d2 from day_menu where id in (select d.id_day_menu from "
                       "day_menu_point as d, quantity_eating as q where q.id_day_menu_point=d.id and q.id_type_eating in ") +
            db::ParameterList(eaterTypeIds.size()) + QStringLiteral(")"),
        db::RecordsetType::Snapshot, values);
    const long long count = rs->eof() ? 0 : whole(rs->value(0));
    if (count <= 0)
        return QString();
    const QString format = QStringLiteral("dd.MM.yyyy");
    // When both dates are equal the note gives the single date instead of a range.
    const QString from = rs->value(1).toDate().toString(format), to = rs->value(2).toDate().toString(format);
    return QStringLiteral("Меню на день, составленные с %1 (%2, %3), останутся как есть: их блюда, выходы, количества "
                          "питающихся, меню-требования, расходы и печатные формы не изменятся.")
        .arg(eaterTypeIds.size() == 1 ? QStringLiteral("учетом этого типа довольствующихся") : QStringLiteral("учетом этих типов довольствующихся"),
             QStringLiteral("%1 шт.").arg(count), from == to ? from : QStringLiteral("с %1 по %2").arg(from, to));
}

// Builds the question for moving one eater type; the move itself is left to the caller. An empty
// result says that no day menu is concerned and no question is needed.
QString EaterTypeMoveQuestion(db::Database& database, long long eaterTypeId, const QString& eaterTypeName, long long fromMenuTypeId,
                              long long toMenuTypeId)
{
    const QString note = CountedDayMenusNote(database, {eaterTypeId});
    if (note.isEmpty())
        return QString();
    const QString to = MenuTypeSeasonedName(database, toMenuTypeId);
    // All four texts go in through one arg call, so a name that itself contains "%1" isn't taken
    // for a placeholder.
    return QStringLiteral("Тип довольствующихся \"%1\" переносится из план-меню \"%2\" в план-меню \"%3\": выходы блюд, нормы и "
                          "анализы по нему будут браться по план-меню \"%3\", новые меню на день - составляться по нему. %4\r\n"
                          "Перенести тип довольствующихся?")
        .arg(eaterTypeName, MenuTypeSeasonedName(database, fromMenuTypeId), to, note);
}

// Moves all eater types of one menu type to another and returns how many there were, counted
// before the update.
int MoveEaterTypes(db::Database& database, long long fromMenuTypeId, long long toMenuTypeId)
{
    // Lets AttachEaterTypesToSeason pass every member of a group, the target included, without
    // counting types that stay where they are.
    if (fromMenuTypeId == toMenuTypeId)
        return 0;
    const long long moving = eaterTypeCount(database, fromMenuTypeId);
    if (moving == 0)
        return 0;
    // Only the eater types' own menu type changes: every day menu names its menu type itself and
    // counts its eaters by eater type, so nothing stored for a past day refers to this field.
    RunInTransaction(database, [&] {
        database.execute(QStringLiteral("update type_eating set id_type_menu=? where id_type_menu=?"), {toMenuTypeId, fromMenuTypeId});
    });
    return static_cast<int>(moving);
}

// Picks the variant with the shortest season that holds the month. In January a December to
// February variant (3 months) wins over a September to February one (6). If none fits, the given
// menu type is returned.
long long SeasonMenuTypeFor(db::Database& database, long long menuTypeId, const QDate& date)
{
    long long best = menuTypeId;
    // One more than a full year, so the first fitting season is taken whatever its length.
    int bestMonths = 13;
    for (const long long id : PartMenuTypes(database, menuTypeId)) {
        const int season = static_cast<int>(whole(DbLookupValue(&database, QStringLiteral("select * from type_menu where id=?"),
                                                                QStringLiteral("sezon"), {id})));
        // Variants without a season are passed over here, so one can only be the result as the
        // given menu type. The strict comparison leaves a tie with the lower id, as PartMenuTypes
        // orders by id.
        if (season > 0 && SeasonHoldsMonth(season, date.month()) && monthCount(season) < bestMonths) {
            best = id;
            bestMonths = monthCount(season);
        }
    }
    return best;
}

// Each move runs in a transaction of its own rather than one for the whole run. Returns the total
// moved; a second run for the same date finds the types in place and gives 0 if nothing else
// changed.
int AttachEaterTypesToSeason(db::Database& database, const QDate& date)
{
    int moved = 0;
    QList<long long> done;
    for (const long long menuType : ids(database, QStringLiteral("select id from type_menu order by id"))) {
        if (done.contains(menuType))
            continue;
        const QList<long long> group = PartMenuTypes(database, menuType);
        // The whole group is settled in one go, so its other members are skipped when the outer
        // loop reaches them.
        done << group;
        // A name used by a single menu type has no other season to move to.
        if (group.size() < 2)
            continue;
        // The outer loop goes by id, so the lowest id of the group is what SeasonMenuTypeFor falls
        // back on when no season fits the date.
        const long long running = SeasonMenuTypeFor(database, menuType, date);
        for (const long long other : group)
            moved += MoveEaterTypes(database, other, running);
    }
    if (moved > 0)
        WriteLog(QStringLiteral("Типы довольствующихся отнесены к план-меню сезона на %1: %2").arg(date.toString(QStringLiteral("dd.MM.yyyy"))).arg(moved));
    return moved;
}

// The result includes the given menu type itself. The order by id matters: it settles ties in
// SeasonMenuTypeFor and the source chosen in OfferEaterTypesForMenuType.
QList<long long> PartMenuTypes(db::Database& database, long long menuTypeId)
{
    const QString name = DbLookupValue(&database, QStringLiteral("select * from type_menu where id=?"), QStringLiteral("tname"),
                                       {menuTypeId})
                             .toString();
    return ids(database, QStringLiteral("select id from type_menu where tname=? order by id"), {name});
}

QList<long long> SeasonSiblingsWithEaterTypes(db::Database& database, long long menuTypeId)
{
    QList<long long> out;
    for (const long long id : PartMenuTypes(database, menuTypeId))
        if (id != menuTypeId && eaterTypeCount(database, id) > 0)
            out << id;
    return out;
}

// True tells the caller to go on: the menu type has eater types, has just received them, or no
// sibling could give any. False follows a missing database, an id of 0 or less, a declined
// question or a failed move.
bool OfferEaterTypesForMenuType(long long menuTypeId)
{
    db::Database* database = currentDatabase();
    if (!database || menuTypeId <= 0)
        return false;
    try {
        if (eaterTypeCount(*database, menuTypeId) > 0)
            return true;
        const QList<long long> siblings = SeasonSiblingsWithEaterTypes(*database, menuTypeId);
        // No other season serves them: nothing to offer, the caller's own checks say what is missing.
        if (siblings.isEmpty())
            return true;
        const QString here = MenuTypeSeasonedName(*database, menuTypeId);
        // Only the sibling with the lowest id gives its eater types; those of further siblings
        // stay where they are.
        const long long source = siblings.first();
        const QString there = MenuTypeSeasonedName(*database, source);
        const QList<long long> moving = ids(*database, QStringLiteral("select id from type_eating where id_type_menu=? order by id"), {source});
        QString note = CountedDayMenusNote(*database, moving);
        // The note follows the question's last sentence directly, so the space is added only when
        // there is a note.
        if (!note.isEmpty())
            note.prepend(QLatin1Char(' '));
        const QString question =
            QStringLiteral("План-меню \"%1\" не обслуживает ни одного типа довольствующихся: выходы блюд, нормы и анализы "
                           "берутся по типам довольствующихся, отнесенным к план-меню. Типы довольствующихся этой части (%2) "
                           "относятся к план-меню \"%3\".\r\nПеренести их в план-меню \"%1\"? Так меняется сезон: план-меню "
                           "\"%3\" останется без типов довольствующихся до обратного переноса.%4")
                .arg(here, eaterTypeNames(*database, source).join(QStringLiteral(", ")), there, note);
        if (Messages::show(question, MsgIcon::Question, MsgButtons::YesNo, MsgAnswer::No) != MsgAnswer::Yes)
            return false;
        const int moved = MoveEaterTypes(*database, source, menuTypeId);
        // MoveEaterTypes counts again, so this catches eater types that went elsewhere while the
        // question was open.
        if (moved == 0) {
            Messages::warning(QStringLiteral("Типы довольствующихся не перенесены."));
            return false;
        }
        // The count goes in before the names, so a "%" in a name can't be mistaken for a
        // placeholder still to be filled.
        WriteLog(QStringLiteral("Типы довольствующихся (%1) перенесены из план-меню \"%2\" в \"%3\"").arg(moved).arg(there, here));
        return true;
    } catch (const std::exception& e) {
        // The general warning appears only when tellFileFailure returns false, which keeps the
        // user from getting two messages for one error.
        if (!FailedAction::tellFileFailure(e))
            Messages::warning(QStringLiteral("Типы довольствующихся не перенесены: %1").arg(QString::fromUtf8(e.what())));
        return false;
    }
}
