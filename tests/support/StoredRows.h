#pragma once
#include "data/common/AppState.h"
#include "data/common/WindowRouter.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"

#include <QLatin1Char>
#include <QList>
#include <QStringList>
#include <QWidget>

// The rows `sql` gives (with `params`), each as its columns' texts joined by "|": what a test compares
// before and after.
inline QStringList StoredRows(db::Database& database, const QString& sql, const db::SqlParams& params = {})
{
    QStringList out;
    auto rs = database.openRecordset(sql, db::RecordsetType::Snapshot, params);
    for (; !rs->eof(); rs->moveNext()) {
        QStringList cells;
        for (int i = 0; i < rs->fieldCount(); ++i)
            cells << rs->value(i).toString();
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

// The same of the working database.
inline QStringList RowsOf(const QString& sql, const db::SqlParams& params = {})
{
    return StoredRows(*currentDatabase(), sql, params);
}

// The first field of the first row `sql` gives in the working database, as a whole number (0 when there
// is none).
inline long long NumberOf(const QString& sql, const db::SqlParams& params = {})
{
    auto rs = currentDatabase()->openRecordset(sql, db::RecordsetType::Snapshot, params);
    return rs->eof() ? 0 : rs->value(0).toLongLong();
}

// The shown windows of kind T that the router has loaded.
template <class T>
QList<T*> ShownLoadedWindows()
{
    QList<T*> windows;
    for (QWidget* w : WindowRouter::loadedWindows())
        if (auto* t = qobject_cast<T*>(w); t && t->isVisible())
            windows << t;
    return windows;
}
