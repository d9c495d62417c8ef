#pragma once
#include <QDirIterator>
#include <QFile>
#include <QString>

// Calls `each(file, text)` for every C++ source and header below `root`, `file` named from `root` on;
// returns how many were read (a check reading none has checked nothing). A file that cannot be read is
// passed with an empty text and `readable` false, so the caller can fail on it.
template <typename Each>
int ForEachSourceFile(const QString& root, Each each)
{
    int files = 0;
    QDirIterator it(root, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        const bool readable = f.open(QIODevice::ReadOnly);
        ++files;
        each(path.mid(root.size() + 1), readable ? QString::fromUtf8(f.readAll()) : QString(), readable);
    }
    return files;
}
