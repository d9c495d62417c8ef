/*
 * Replaces a database file with a prepared copy by renames within one folder, keeping its state in
 * small text files that outlive a kill. The swap writes the marker, moves the old file aside and
 * moves the copy in; afterwards the caller ends it with finish, or with undo to go back. At the
 * next start recover works out from which files exist how far that got, so it relies on the order
 * in which the other functions create and remove them. The begun note covers the time before the
 * marker is written.
 */
#include "data/maintenance/DatabaseSwap.h"

#include "platform/core/PartialFile.h"
#include "platform/core/StopPoint.h"
#include "platform/db/DatabaseFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>

namespace DatabaseSwap {

namespace {

// Suffixes SQLite adds to a database's name for its rollback journal, write-ahead log and shared
// memory. They have to move with their database, since a log left beside another file of that name
// could be taken for its own.
const char* const kCompanions[] = {"-journal", "-wal", "-shm"};

// Builds a hidden name in the working file's own folder, where a rename stays within one file
// system: "/d/shop.db" with ".restore-marker" gives "/d/.shop.db.restore-marker".
QString beside(const QString& working, const char* tag)
{
    const QFileInfo file(working);
    return file.absolutePath() + QStringLiteral("/.") + file.fileName() + QLatin1String(tag);
}

bool exists(const QString& path)
{
    return QFileInfo::exists(path);
}

// A database file renamed with its engine's files; false with errno's words in `error`.
bool move(const QString& from, const QString& to, QString* error = nullptr)
{
    // The side files go first, so that they already wait beside the new name when the database
    // takes it.
    for (const char* suffix : kCompanions) {
        const QString source = from + QLatin1String(suffix);
        if (exists(source))
            std::rename(QFile::encodeName(source).constData(), QFile::encodeName(to + QLatin1String(suffix)).constData());
    }
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0) {
        if (error)
            *error = PartialFile::systemError(errno);
        return false;
    }
    // The new name is an entry of the folder, not content of the file, so it is the folder that is
    // synced.
    PartialFile::syncFolder(QFileInfo(to).absolutePath());
    return true;
}

// Reads the first "key=value" line of the marker, or of `file` when given (the begun note has the
// same form). The value is all that follows the first "=", so "origin=a=b.db" gives "a=b.db". An
// unreadable file or an absent key gives an empty string.
QString markerValue(const QString& working, const QString& key, const QString& file = QString())
{
    QFile marker(file.isEmpty() ? markerPath(working) : file);
    if (!marker.open(QIODevice::ReadOnly))
        return QString();
    for (const QString& line : QString::fromUtf8(marker.readAll()).split(QLatin1Char('\n')))
        if (line.startsWith(key + QLatin1Char('=')))
            return line.mid(key.size() + 1);
    return QString();
}

void removeMarker(const QString& working)
{
    QFile::remove(markerPath(working));
    PartialFile::syncFolder(QFileInfo(working).absolutePath());
}

}  // namespace

QString incomingPath(const QString& working)
{
    return beside(working, ".restore-incoming");
}

QString begunPath(const QString& working)
{
    return beside(working, ".restore-begun");
}

bool begin(const QString& working, const QString& origin, QString* error)
{
    PartialFile note(begunPath(working));
    if (!note.isOpen() || !note.write(QStringLiteral("origin=%1\n").arg(origin).toUtf8()) || !note.commit()) {
        if (error)
            *error = note.error();
        return false;
    }
    return true;
}

// May be called when there is no note; the folder is then not synced.
void end(const QString& working)
{
    if (QFile::remove(begunPath(working)))
        PartialFile::syncFolder(QFileInfo(working).absolutePath());
}

QString previousPath(const QString& working)
{
    return beside(working, ".restore-previous");
}

QString markerPath(const QString& working)
{
    return beside(working, ".restore-marker");
}

// Expects the finished copy at incomingPath, and leaves the previous file and the marker in place
// on success, for finish or undo to deal with.
bool swap(const QString& working, const QString& origin, const QString& safetyArchive, QString* error)
{
    {
        // The marker is committed before the first rename, because without it recover discards the
        // copy instead of completing the swap.
        PartialFile marker(markerPath(working));
        const QString text = QStringLiteral("origin=%1\nsafety=%2\n").arg(origin, safetyArchive);
        if (!marker.isOpen() || !marker.write(text.toUtf8()) || !marker.commit()) {
            if (error)
                *error = marker.error();
            return false;
        }
    }
    StopPoint("restore-marked");
    db::removeUnusedDatabaseFile(previousPath(working));
    if (!move(working, previousPath(working), error)) {
        removeMarker(working);
        return false;
    }
    StopPoint("restore-old-moved");
    // Here the working name is vacant. The old file goes back before the marker is removed: in the
    // opposite order a kill in between would leave recover without a marker and with no working
    // file, a state in which it does not bring the previous one back.
    if (!move(incomingPath(working), working, error)) {
        move(previousPath(working), working);
        removeMarker(working);
        return false;
    }
    StopPoint("restore-swapped");
    return true;
}

// The marker goes after the move, so a kill between the two removals finds the previous file
// without a working one, and recover calls this again.
void undo(const QString& working)
{
    db::removeUnusedDatabaseFile(working);
    move(previousPath(working), working);
    removeMarker(working);
    end(working);
}

// The previous file goes while the marker still stands; a kill in between makes recover run this
// once more, which does no harm.
void finish(const QString& working)
{
    db::removeUnusedDatabaseFile(previousPath(working));
    StopPoint("restore-finishing");
    removeMarker(working);
    end(working);
}

// With a marker, a waiting copy means the renames were not completed and they are carried on; a
// previous file alone is put back; a working file with no copy waiting needs just the tidying.
// Without a marker the copy is dropped and the working file kept.
QString recover(const QString& working)
{
    const QString where = QDir::toNativeSeparators(working);
    // The earlier versions' swap: the old file as "<name>.replaced", the copy as "<name>.restore".
    const QString oldReplaced = working + QStringLiteral(".replaced");
    const QString oldIncoming = working + QStringLiteral(".restore");
    QString told;
    if (!exists(working) && exists(oldReplaced) && move(oldReplaced, working)) {
        told = QStringLiteral("Восстановление базы данных %1 из копии было прервано. Прежняя база данных возвращена на место.")
                   .arg(where);
    }
    // Leftovers are removed when a working file stands, as otherwise ".replaced" may be the last
    // whole database.
    if (exists(working)) {
        db::removeUnusedDatabaseFile(oldIncoming);
        db::removeUnusedDatabaseFile(oldReplaced);
    }

    if (!exists(markerPath(working))) {
        // A copy that was being read, unpacked or written for a swap that never began.
        const bool begun = exists(begunPath(working));
        // Read before the note is removed by end below.
        const QString begunOrigin = begun ? markerValue(working, QStringLiteral("origin"), begunPath(working)) : QString();
        const bool staged = exists(incomingPath(working)) && db::removeUnusedDatabaseFile(incomingPath(working));
        if ((staged || begun) && exists(working))
            told = (begunOrigin.isEmpty()
                        ? QStringLiteral("Восстановление базы данных %1 из копии было прервано до замены файла.").arg(where)
                        : QStringLiteral("Восстановление базы данных %1 из копии \"%2\" было прервано до замены файла.")
                              .arg(where, begunOrigin))
                   + QStringLiteral(" Работа продолжается с прежней базой данных, она не изменена.");
        if (exists(working))
            db::removeUnusedDatabaseFile(previousPath(working));
        end(working);
        return told;
    }
    // From here the marker carries the origin, so the begun note is no longer needed.
    end(working);
    const QString origin = markerValue(working, QStringLiteral("origin"));
    const QString safety = QDir::toNativeSeparators(markerValue(working, QStringLiteral("safety")));
    // The copy was whole and checked before the marker was written: the swap is finished with it.
    if (exists(incomingPath(working))) {
        // Both files present means the stop came before the first rename, so the old file is moved
        // aside now. After that rename this is skipped and the previous file stays untouched.
        if (exists(working)) {
            db::removeUnusedDatabaseFile(previousPath(working));
            move(working, previousPath(working));
        }
        if (!exists(working) && move(incomingPath(working), working)) {
            finish(working);
            return QStringLiteral("Восстановление базы данных %1 из копии \"%2\" было прервано и завершено при этом запуске. "
                                  "Прежняя база данных сохранена в архиве %3.")
                .arg(where, origin, safety);
        }
    }
    if (!exists(working) && exists(previousPath(working))) {
        undo(working);
        return QStringLiteral("Восстановление базы данных %1 из копии \"%2\" было прервано, копия не найдена. Прежняя база "
                              "данных возвращена на место.")
            .arg(where, origin);
    }
    if (exists(working)) {
        db::removeUnusedDatabaseFile(incomingPath(working));
        finish(working);
        return QStringLiteral("База данных %1 восстановлена из копии \"%2\". Прежняя база данных сохранена в архиве %3.")
            .arg(where, origin, safety);
    }
    return told;
}

}  // namespace DatabaseSwap
