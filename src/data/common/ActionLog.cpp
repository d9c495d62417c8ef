/*
 * Appends UTF-8 lines to two text files in the data folder. WriteLog stamps its line, then checks
 * the file size and moves a log that is too large to a backup; WriteNewSanpinLog writes plain
 * lines and can start its file afresh.
 */
#include "data/common/ActionLog.h"

#include "platform/core/Folders.h"
#include "platform/db/JetValue.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

namespace {
// A partly written line counts as a failure, and WriteLog then skips the size check.
bool appendLine(const QString& path, const QString& line)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    const QByteArray bytes = line.toUtf8() + '\n';
    const bool ok = file.write(bytes) == bytes.size();
    file.close();
    return ok;
}
}

QString ActionLogEntry(const QString& message, const QDateTime& moment)
{
    return moment.toString(QStringLiteral("dd.MM.yyyy")) + QStringLiteral(" (")
        + moment.toString(QStringLiteral("H:mm:ss")) + QStringLiteral("): ") + message;
}

bool ActionLogNeedsRotation(qint64 sizeInBytes)
{
    return db::JetValue::roundHalfEven(static_cast<double>(sizeInBytes) / 1048576.0, 2) > 15.0;
}

void WriteLog(const QString& message)
{
    const QString path = Folders::dataFile(QStringLiteral("logger"));
    if (!appendLine(path, ActionLogEntry(message, QDateTime::currentDateTime())))
        return;
    const qint64 size = QFileInfo(path).size();
    if (!ActionLogNeedsRotation(size))
        return;
    // QFile::copy does not overwrite an existing file, so the old backup has to go first.
    const QString backup = Folders::dataFile(QStringLiteral("logger_backup"));
    if (QFile::exists(backup) && !QFile::remove(backup))
        return;   // the old generation cannot go: keep the log rather than lose it
    // The log is removed only after a successful copy, so a failed one leaves it growing in place.
    if (QFile::copy(path, backup))
        QFile::remove(path);
}

void WriteNewSanpinLog(const QString& text, bool startNew)
{
    const QString path = Folders::dataFile(QStringLiteral("logNewSanpin.txt"));
    if (startNew && QFile::exists(path))
        QFile::remove(path);
    appendLine(path, text);
}
