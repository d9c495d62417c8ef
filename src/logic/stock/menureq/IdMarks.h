#pragma once
#include "platform/db/JetParameters.h"

#include <QString>

namespace menureq {

// The bracketed `?` marks of an IN list, "(?,?,?)", one for each id of `ids`, the ids added to
// `params` in their order; an empty list stands as the one id 0, which no row has.
template <class Ids>
QString IdMarks(const Ids& ids, db::SqlParams& params)
{
    if (ids.empty()) {
        params.push_back(0);
        return QStringLiteral("(?)");
    }
    for (long long id : ids)
        params.push_back(id);
    return QLatin1Char('(') + QStringLiteral("?,").repeated(qsizetype(ids.size())).chopped(1) + QLatin1Char(')');
}

}  // namespace menureq
