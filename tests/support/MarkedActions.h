#pragma once
#include "platform/core/Folders.h"

#include <QDir>
#include <QFile>
#include <QStringList>

// What the markers of the actions under way in the data folder say now, one text each: the action, what
// stays if it never ends, and its database (the lines after them are how the next start tells whether
// it was stored).
inline QStringList MarkedActions()
{
    QStringList texts;
    const QDir data(Folders::dataFolder());
    for (const QString& name : data.entryList({QStringLiteral(".action.*.unfinished")}, QDir::Files | QDir::Hidden)) {
        QFile file(data.filePath(name));
        if (file.open(QIODevice::ReadOnly))
            texts << QString::fromUtf8(file.readAll()).section(QLatin1Char('\n'), 0, 2);
    }
    return texts;
}
