#pragma once
#include <QFile>
#include <QProcess>
#include <QString>

// Overwrites the start of the root page of `table` in a closed database file: the engine's check
// then finds that table damaged. False when the page cannot be found or written.
inline bool DamageTheTable(const QString& path, const QString& table)
{
    QProcess sqlite;
    sqlite.start(QStringLiteral("sqlite3"), {path, QStringLiteral("SELECT rootpage FROM sqlite_master WHERE lower(name)=lower('%1') AND type='table'").arg(table)});
    if (!sqlite.waitForFinished(20000) || sqlite.exitCode() != 0)
        return false;
    bool ok = false;
    const qint64 root = sqlite.readAllStandardOutput().trimmed().toLongLong(&ok);
    QFile file(path);
    if (!ok || root < 2 || !file.open(QIODevice::ReadWrite))
        return false;
    const QByteArray header = file.read(100);
    const qint64 raw = header.size() == 100 ? (qint64(uchar(header[16])) << 8 | uchar(header[17])) : 0;
    const qint64 pageSize = raw == 1 ? 65536 : raw;
    if (pageSize < 512 || !file.seek((root - 1) * pageSize))
        return false;
    return file.write(QByteArray(64, '\x5a')) == 64;
}
