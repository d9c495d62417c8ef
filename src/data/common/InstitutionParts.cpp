/*
 * Tells from the rows of type_eating whether a database serves a kindergarten (kind 0), a school
 * (kind 1) or both. The tests count the rows that meet both the caller's condition and that of the
 * kind, and the parts, the kind and the first menu type are worked out from those counts. Nothing
 * is kept here between calls, so a change of eater types shows in the next answer.
 */
#include "data/common/InstitutionParts.h"

#include "data/common/DbAccess.h"

QString EaterTypesOfKindCondition(int kind)
{
    return kind == 1 ? QStringLiteral("tip=1") : QStringLiteral("(tip=0 or tip is null)");
}

bool EaterTypesFeedKind(const QString& eaterTypes, int kind, db::Database* database)
{
    return EaterTypesFeedKind(eaterTypes, {}, kind, database);
}

bool EaterTypesFeedKind(const QString& eaterTypes, const std::vector<QVariant>& values, int kind, db::Database* database)
{
    // The caller's condition is bracketed so that an "or" inside it cannot escape the test of the
    // kind: status=true with kind 0 gives "where (status=true) and (tip=0 or tip is null)".
    const QString sql = QStringLiteral("select id from type_eating where (%1) and %2").arg(eaterTypes, EaterTypesOfKindCondition(kind));
    return (database ? DbRecordCount(database, sql, values) : DbRecordCount(sql, values)) > 0;
}

int EaterTypesInstitutionKind(const QString& eaterTypes, db::Database* database)
{
    return EaterTypesInstitutionKind(eaterTypes, {}, database);
}

int EaterTypesInstitutionKind(const QString& eaterTypes, const std::vector<QVariant>& values, db::Database* database)
{
    // Kind 0 is asked first, so a condition that selects eater types of both kinds answers 0.
    if (EaterTypesFeedKind(eaterTypes, values, 0, database))
        return 0;
    return EaterTypesFeedKind(eaterTypes, values, 1, database) ? 1 : -1;
}

InstitutionParts DatabaseInstitutionParts(db::Database* database)
{
    // Eater types taken off allowance do not make a part: a school that keeps the kindergarten's types of
    // an older file unused is a school. Only when nobody is on allowance do the types held decide.
    for (const QString& eaterTypes : {QStringLiteral("status=true"), QStringLiteral("id is not null")}) {
        const bool kindergarten = EaterTypesFeedKind(eaterTypes, 0, database);
        const bool school = EaterTypesFeedKind(eaterTypes, 1, database);
        if (kindergarten || school)
            return {kindergarten, school};
    }
    return {};
}

int DatabaseInstitutionKind(db::Database* database)
{
    return DatabaseInstitutionParts(database).kindergarten ? 0 : 1;
}

QString InstitutionKindName(int kind)
{
    return kind == 1 ? QStringLiteral("Школа") : QStringLiteral("Детский сад");
}

long long DatabaseFirstMenuType(db::Database* database)
{
    const QString kind = EaterTypesOfKindCondition(DatabaseInstitutionKind(database));
    const QString queries[] = {
        QStringLiteral("select id from type_menu where id in (select id_type_menu from type_eating where status=true and %1) order by id").arg(kind),
        QStringLiteral("select id from type_menu where id in (select id_type_menu from type_eating where %1) order by id").arg(kind),
        QStringLiteral("select id from type_menu order by id"),
    };
    for (const QString& sql : queries) {
        const QVariant id = database ? DbLookupValue(database, sql, QStringLiteral("id")) : DbLookupValue(sql, QStringLiteral("id"));
        // An empty result converts to 0 and passes on to the next, wider query.
        if (const long long value = id.toLongLong(); value > 0)
            return value;
    }
    return 0;
}
