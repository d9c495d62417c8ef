#include "logic/planning/InstitutionKind.h"

#include "data/common/AppState.h"
#include "logic/planning/EaterTypeSeasons.h"

#include <QStringList>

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
