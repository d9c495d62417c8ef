#pragma once
#include <QByteArray>
#include <QString>

// The one rule for files still being written. A file that is to be "<folder>/<name>" is written as
// "<folder>/.<name>.<pid>.partial" (a dash and a number follow the process number when that name is
// taken), created for this writer alone and locked while it works, and takes its real name only when
// it is complete and on the disk. What a kill or a power cut leaves under such a name, with the
// database engine's "-journal", "-wal" and "-shm" files beside it, is removed by `removeLeftovers`
// unless a running writer still holds it.
class PartialFile {
public:
    explicit PartialFile(const QString& finalPath);
    ~PartialFile();   // removes the file unless it was committed
    PartialFile(const PartialFile&) = delete;
    PartialFile& operator=(const PartialFile&) = delete;

    bool isOpen() const { return m_fd >= 0; }
    QString path() const { return m_path; }
    QString finalPath() const { return m_finalPath; }
    int handle() const { return m_fd; }
    // Why the file could not be made or written, in the user's words.
    QString error() const { return m_error; }

    bool write(const QByteArray& bytes);
    // Puts the written file on the disk and moves it over its real name (replacing a file there). The
    // engine's logs standing under that name without its file are moved aside first (StrayLog).
    bool commit();
    // What the last commit moved aside of such logs: what the user is to be told (empty when none).
    QString strayLogNote() const { return m_strayLogNote; }
    // Removes the file now, with the engine's files beside it.
    void discard();
    // Lets the database engine open the file (a connection takes a lock of its own on it). The file
    // keeps its partial name and still goes with this object.
    void unlock();

    // True for a name the rule gives (with or without an engine's companion suffix).
    static bool isPartialName(const QString& fileName);
    // Removes the files of `folder` the rule names whose writer is gone and whose real name is of a kind
    // the program writes so (a database, an archive, a paper); never a link. Returns how many went.
    static int removeLeftovers(const QString& folder);
    // Makes the renames and removals in `folder` survive a power cut.
    static void syncFolder(const QString& folder);
    static QString systemError(int number);

private:
    QString m_finalPath;
    QString m_path;
    QString m_error;
    QString m_strayLogNote;
    int m_fd = -1;
    bool m_committed = false;
};
