#pragma once

// What the files of the menu-requirement window share: the settings section of its remembered choices
// and the id read from the first row of a statement.

#include "data/common/DbAccess.h"
#include "platform/db/JetFunctions.h"

#include <QString>
#include <QVariant>

#include <vector>

namespace menureqwindow {

inline const QString kUser = QStringLiteral("user");

// The whole number at the start of `field` in the first row of `sql` with its `?` marks given in
// `params`; 0 for Null, an empty text, no row or a failing statement.
inline long long lookupId(const QString& sql, const QString& field, const std::vector<QVariant>& params)
{
    const QVariant v = DbLookupValue(sql, field, params);
    if (v.isNull() || v.toString().isEmpty())
        return 0;
    return static_cast<long long>(db::JetFunctions::leadingNumber(v.toString()));
}

// Shows the menu-requirement `menuReqId` in every open journal of menu-requirements, widening the
// journal's period to its day where needed.
void ShowInMenuReqJournals(long long menuReqId);

}  // namespace menureqwindow
