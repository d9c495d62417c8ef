#include "logic/planning/InstitutionKind.h"

#include "data/common/AppState.h"
#include "logic/planning/EaterTypeSeasons.h"

#include "platform/db/JetParameters.h"

#include <vector>

int MenuTypeInstitutionKind(long long menuTypeId)
{
    db::Database* database = currentDatabase();
    if (!database || menuTypeId <= 0)
        return DatabaseInstitutionKind();
    std::vector<QVariant> part;
    for (const long long id : PartMenuTypes(*database, menuTypeId))
        part.push_back(id);
    if (part.empty())
        return DatabaseInstitutionKind();
    const int kind = EaterTypesInstitutionKind(QStringLiteral("id_type_menu in ") + db::ParameterList(qsizetype(part.size())), part);
    return kind >= 0 ? kind : DatabaseInstitutionKind();
}
