#include "logic/planning/InstitutionKind.h"

#include "data/common/AppState.h"
#include "data/common/DbAccess.h"
#include "logic/planning/EaterTypeSeasons.h"

#include <QStringList>
#include <algorithm>

bool EaterTypesFeedKind(const QString& eaterTypes, int kind)
{
    return DbRecordCount(QStringLiteral("select id from type_eating where (%1) and %2")
                             .arg(eaterTypes, kind == 1 ? QStringLiteral("tip=1") : QStringLiteral("(tip=0 or tip is null)"))) > 0;
}

int EaterTypesInstitutionKind(const QString& eaterTypes)
{
    const bool kindergarten = EaterTypesFeedKind(eaterTypes, 0);
    if (kindergarten)
        return 0;
    return EaterTypesFeedKind(eaterTypes, 1) ? 1 : -1;
}

int DatabaseInstitutionKind()
{
    return std::max(0, EaterTypesInstitutionKind(QStringLiteral("status=true")));
}

int MenuTypeInstitutionKind(long long menuTypeId)
{
    db::Database* database = currentDatabase();
    if (!database || menuTypeId <= 0)
        return DatabaseInstitutionKind();
    QStringList part;
    for (const long long id : PartMenuTypes(*database, menuTypeId))
        part << QString::number(id);
    if (part.isEmpty())
        return DatabaseInstitutionKind();
    const int kind = EaterTypesInstitutionKind(QStringLiteral("id_type_menu in (%1)").arg(part.join(QLatin1Char(','))));
    return kind >= 0 ? kind : DatabaseInstitutionKind();
}
