#pragma once
#include "data/common/WindowRouter.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"

#include <QLatin1Char>
#include <QList>
#include <QStringList>
#include <QWidget>

// The rows `sql` gives, each as its columns' texts joined by "|": what a test compares before and after.
inline QStringList StoredRows(db::Database& database, const QString& sql)
{
    QStringList out;
    auto rs = database.openRecordset(sql, db::RecordsetType::Snapshot);
    for (; !rs->eof(); rs->moveNext()) {
        QStringList cells;
        for (int i = 0; i < rs->fieldCount(); ++i)
            cells << rs->value(i).toString();
        out << cells.join(QLatin1Char('|'));
    }
    return out;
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
