#pragma once
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// ZIP archives through libzip: reading every entry into memory (office files), writing an archive
// from entries in memory (office files, reference-data packages), and unpacking an archive flat
// into one folder (reference-data packages), refusing hostile archives before anything is written.

// One file of an archive: its name inside the archive ("xl/worksheets/sheet1.xml") and its bytes.
struct ZipEntry {
    QString name;
    QByteArray data;
};

// The outcome of unpacking an archive. Only `Unpacked` means every file was written.
struct UnzipResult {
    enum Code {
        Unpacked,
        ArchiveMissing,  // no file at the archive's path
        ArchiveDamaged,  // not a ZIP archive, or an entry failed its checks while being read
        UnsafeEntry,     // an entry's name is empty, ".", "..", absolute or climbs out of the folder
        TooLarge,        // the archive would unpack past the size or file-count limit
        WriteFailed,     // the folder or a file in it could not be written
        DuplicateName,   // two entries would unpack to the same base name, one over the other
    };
    Code code = ArchiveDamaged;
    QString detail;      // why, in Russian words for the user, naming the offending entry
    QStringList files;   // full paths of the files written, in archive order

    bool ok() const { return code == Unpacked; }
};

class ZipArchive {
public:
    // Limits that keep a hostile or broken archive from filling the disk or memory.
    static constexpr qint64 kMaxUnpackedBytes = 1024LL * 1024 * 1024;
    static constexpr int kMaxEntries = 100000;

    // Every file entry of the archive at `path`, in archive order (folders left out). Gives nothing
    // and sets `error` when the file is missing, not an archive, larger than `maxUnpackedBytes`
    // unpacked, or an entry fails its checks.
    static std::optional<QList<ZipEntry>> readAll(const QString& path, QString* error = nullptr,
                                                  qint64 maxUnpackedBytes = kMaxUnpackedBytes);

    // Told of the share of the compression done (0 to 1) while `write` compresses; false stops it.
    using Progress = std::function<bool(double done)>;
    // Writes the entries as a new archive at `path`, compressed, names in UTF-8, with `comment` as the
    // archive's comment. The archive is made in memory and written under the partial files' rule
    // (platform/core/PartialFile.h), moved over `path` only when complete, so a failure leaves an
    // existing file as it was. Returns false and sets `error` on failure (a stop by `progress` too).
    static bool write(const QString& path, const QList<ZipEntry>& entries, QString* error = nullptr,
                      const QString& comment = QString(), const Progress& progress = {});
    // The archive's comment ("" when it has none or is no archive).
    static QString comment(const QString& path);
    // The deflate level of what `write` compresses.
    static constexpr int kCompressionLevel = 6;

    // Removes the partial files in `folder` that a writer cut short (a kill, a power cut) left
    // behind; one that is being written now is locked and stays. Returns how many were removed.
    static int removePartialFiles(const QString& folder);

    // Unpacks every file of the archive into `folder` under its base name, without the folder
    // paths inside the archive, overwriting files of the same name. Entry names are UTF-8 when the
    // archive marks them so, else CP866 (how DOS and Windows archivers store Cyrillic names).
    // Every name and the total size are checked before anything is written: an unsafe name or an
    // archive past the limits writes nothing. With `clearFolder` the files directly in `folder` are
    // deleted once the checks have passed. Two entries of one base name (in different folders of the
    // archive) are refused, since one would silently replace the other. A failure while writing
    // removes the files written so far.
    static UnzipResult unpackFlat(const QString& archivePath, const QString& folder, bool clearFolder = false,
                                  qint64 maxUnpackedBytes = kMaxUnpackedBytes);

    // The file entries of the archive at `path` with their declared unpacked sizes, judged before
    // anything is unpacked: an unsafe name (absolute, climbing out of the folder), a declared size past
    // `maxUnpackedBytes` (alone or all together) or a damaged directory gives nothing and sets `error`
    // naming the entry.
    struct EntrySize {
        QString name;
        qint64 size = 0;
    };
    static std::optional<QList<EntrySize>> list(const QString& path, QString* error = nullptr,
                                                qint64 maxUnpackedBytes = kMaxUnpackedBytes);
    // Unpacks the entry named `entryName` in pieces into `sink` (false from the sink stops and fails),
    // never more than its declared size, which must not pass `maxUnpackedBytes`; libzip checks the CRC.
    // False with `error` on failure.
    using Sink = bool (*)(void* context, const char* data, qint64 size);
    static bool extract(const QString& path, const QString& entryName, Sink sink, void* context, QString* error = nullptr,
                        qint64 maxUnpackedBytes = kMaxUnpackedBytes);

    // The text of a name stored without the UTF-8 mark, read as CP866.
    static QString decodeCp866(const QByteArray& raw);
};
