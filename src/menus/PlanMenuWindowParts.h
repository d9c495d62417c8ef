#pragma once

// What the files of the plan-menu window share: the settings section of its remembered choices, the
// status line and the id every list of the window keeps in its last column.

#include "platform/controls/ListViewControl.h"
#include "platform/core/StatusReporter.h"

#include <QString>

namespace planmenuwindow {

inline const QString kUser = QStringLiteral("User");

inline void setStatus(const QString& text)
{
    StatusReporter::current().setStatusText(text);
}

// The id in the last column of a list's row; 0 outside the rows.
inline long long lastColumnId(const ListViewControl& lv, int row)
{
    if (row < 1 || row > lv.rowCount())
        return 0;
    return lv.text(row, lv.columnCount()).trimmed().toLongLong();
}

}  // namespace planmenuwindow
