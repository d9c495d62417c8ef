#pragma once
#include <QString>

class QDateTime;

// The action log "logger" in the data folder: one time-stamped line per notable action, for technical
// support. After every entry the file moves to "logger_backup" (replacing the previous one) once it has
// grown past 15 MB. Failures are ignored: logging never disturbs the caller.
void WriteLog(const QString& message);

// The protocol of the legal-act transition "logNewSanpin.txt" in the data folder: lines without a time
// stamp. `startNew` deletes the old protocol first.
void WriteNewSanpinLog(const QString& text, bool startNew);

// True when a log of `sizeInBytes` has outgrown the limit: the size in megabytes (1,048,576 bytes)
// rounded to two decimals exceeds 15, i.e. from 15,733,883 bytes on.
bool ActionLogNeedsRotation(qint64 sizeInBytes);

// The entry line written for `message` at the given moment: "dd.MM.yyyy (H:mm:ss): message".
QString ActionLogEntry(const QString& message, const QDateTime& moment);
