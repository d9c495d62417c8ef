#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

// A database file and its write-ahead log as they lie on the disk, for tests that hold a cancelled
// or refused action to leave the file byte for byte as it was.
inline QByteArray DatabaseBytesOnDisk(const QString& path)
{
    QByteArray all;
    for (const QString& part : {path, path + QStringLiteral("-wal")}) {
        QFile f(part);
        if (f.open(QIODevice::ReadOnly))
            all += f.readAll();
        all += '|';
    }
    return all;
}
