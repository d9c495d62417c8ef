#pragma once
#include "platform/core/Folders.h"

#include <QFile>
#include <QString>
#include <QStringList>

// The lines of the program's log file (none while it is missing), for tests that check what a command
// wrote to it.
inline QStringList LogLines()
{
    QFile log(Folders::dataFile(QStringLiteral("logger")));
    return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)
                                         : QStringList();
}

inline QString LastLogLine()
{
    const QStringList lines = LogLines();
    return lines.isEmpty() ? QString() : lines.last().trimmed();
}
