#include "platform/zip/ZipArchive.h"

#include "platform/core/PartialFile.h"
#include "platform/core/StopPoint.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <zip.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <algorithm>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <sys/file.h>
#include <unistd.h>

namespace {

struct ZipCloser {
    void operator()(zip_t* z) const { zip_discard(z); }
};
using ZipHandle = std::unique_ptr<zip_t, ZipCloser>;

struct ZipFileCloser {
    void operator()(zip_file_t* f) const { zip_fclose(f); }
};
using ZipFileHandle = std::unique_ptr<zip_file_t, ZipFileCloser>;

// The upper half of code page 866, from 0x80.
const char16_t kCp866High[128] = {
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417, 0x0418, 0x0419, 0x041A, 0x041B, 0x041C,
    0x041D, 0x041E, 0x041F, 0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427, 0x0428, 0x0429,
    0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F, 0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436,
    0x0437, 0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514,
    0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550,
    0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C,
    0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F, 0x0401, 0x0451, 0x0404, 0x0454, 0x0407,
    0x0457, 0x040E, 0x045E, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x2116, 0x00A4, 0x25A0, 0x00A0,
};

// A system error number in Russian words: the ones a user can meet while unpacking or saving.
QString systemErrorText(int number)
{
    switch (number) {
    case ENOENT: return QStringLiteral("нет такого файла или папки");
    case EACCES:
    case EPERM: return QStringLiteral("нет прав доступа");
    case ENOSPC: return QStringLiteral("на диске нет места");
    case EDQUOT: return QStringLiteral("исчерпана дисковая квота");
    case EROFS: return QStringLiteral("диск доступен только для чтения");
    case EIO: return QStringLiteral("ошибка ввода-вывода");
    case ENAMETOOLONG: return QStringLiteral("слишком длинное имя файла");
    case EISDIR: return QStringLiteral("на этом месте папка");
    default: return QStringLiteral("системная ошибка %1").arg(number);
    }
}

QString sizeText(qint64 bytes)
{
    if (bytes >= 1024LL * 1024 * 1024 && bytes % (1024LL * 1024 * 1024) == 0)
        return QStringLiteral("%1 ГБ").arg(bytes / (1024LL * 1024 * 1024));
    if (bytes >= 1024 * 1024)
        return QStringLiteral("%1 МБ").arg(bytes / (1024 * 1024));
    return QStringLiteral("%1 байт").arg(bytes);
}

// libzip's error in Russian words.
QString zipErrorText(int zipCode, int systemCode)
{
    const QString system = systemCode != 0 ? QStringLiteral(": ") + systemErrorText(systemCode) : QString();
    switch (zipCode) {
    case ZIP_ER_NOZIP: return QStringLiteral("это не ZIP-архив, или архив обрезан");
    case ZIP_ER_INCONS: return QStringLiteral("оглавление архива повреждено");
    case ZIP_ER_CRC: return QStringLiteral("контрольная сумма не сходится, данные повреждены");
    case ZIP_ER_EOF: return QStringLiteral("архив обрезан, данные кончаются раньше времени");
    case ZIP_ER_ZLIB:
    case ZIP_ER_COMPRESSED_DATA: return QStringLiteral("сжатые данные повреждены");
    case ZIP_ER_COMPNOTSUPP: return QStringLiteral("способ сжатия не поддерживается");
    case ZIP_ER_ENCRNOTSUPP:
    case ZIP_ER_NOPASSWD:
    case ZIP_ER_WRONGPASSWD: return QStringLiteral("архив защищён паролем");
    case ZIP_ER_MULTIDISK: return QStringLiteral("многотомные архивы не поддерживаются");
    case ZIP_ER_MEMORY: return QStringLiteral("недостаточно памяти");
    case ZIP_ER_OPEN:
    case ZIP_ER_READ:
    case ZIP_ER_SEEK:
    case ZIP_ER_TELL: return QStringLiteral("файл не читается") + system;
    case ZIP_ER_WRITE:
    case ZIP_ER_TMPOPEN:
    case ZIP_ER_RENAME:
    case ZIP_ER_CLOSE: return QStringLiteral("файл не записывается") + system;
    default: return QStringLiteral("архив повреждён (ошибка libzip %1)").arg(zipCode);
    }
}

QString zipErrorText(zip_error_t* e)
{
    return zipErrorText(zip_error_code_zip(e), zip_error_code_system(e));
}

QString libzipError(zip_t* z)
{
    return zipErrorText(zip_get_error(z));
}

QString openError(int code)
{
    zip_error_t e;
    zip_error_init_with_code(&e, code);
    const QString text = zipErrorText(&e);
    zip_error_fini(&e);
    return text;
}

ZipHandle openForReading(const QString& path, QString* error)
{
    int code = 0;
    zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code);
    if (!z && error)
        *error = openError(code);
    return ZipHandle(z);
}

// The entry's name as text: UTF-8 when the archive marks it so, else CP866. An archive that marks
// a name UTF-8 gives the same bytes raw and strictly decoded; an unmarked name with high bytes is
// converted from CP437 by the strict reading and so differs.
QString entryName(zip_t* z, zip_uint64_t index)
{
    const char* raw = zip_get_name(z, index, ZIP_FL_ENC_RAW);
    if (!raw)
        return {};
    const QByteArray rawBytes(raw);
    const char* strict = zip_get_name(z, index, ZIP_FL_ENC_STRICT);
    bool ascii = true;
    for (char ch : rawBytes)
        ascii = ascii && static_cast<unsigned char>(ch) < 0x80;
    if (ascii || (strict && rawBytes == QByteArray(strict)))
        return QString::fromUtf8(rawBytes);
    return ZipArchive::decodeCp866(rawBytes);
}

// What an entry is read in: pieces of at most a megabyte.
constexpr zip_uint64_t kPieceBytes = 1 << 20;

// Reads entry `index`, of `size` declared bytes, into `take` a piece at a time, never past the declared
// size; reading past the end is where libzip checks the CRC. False with `error` on failure, and with
// `error` cleared when `take` stops the reading.
bool readPieces(zip_t* z, zip_uint64_t index, zip_uint64_t size, const std::function<bool(const char*, qint64)>& take,
                QString* error)
{
    ZipFileHandle f(zip_fopen_index(z, index, 0));
    if (!f) {
        if (error)
            *error = libzipError(z);
        return false;
    }
    QByteArray buffer(static_cast<qsizetype>(std::clamp<zip_uint64_t>(size, 1, kPieceBytes)), Qt::Uninitialized);
    zip_uint64_t done = 0;
    while (done < size) {
        const zip_uint64_t wanted = std::min<zip_uint64_t>(static_cast<zip_uint64_t>(buffer.size()), size - done);
        const zip_int64_t n = zip_fread(f.get(), buffer.data(), wanted);
        if (n <= 0) {
            if (error)
                *error = n < 0 ? zipErrorText(zip_file_get_error(f.get())) : zipErrorText(ZIP_ER_EOF, 0);
            return false;
        }
        if (!take(buffer.constData(), n)) {
            if (error)
                error->clear();
            return false;
        }
        done += static_cast<zip_uint64_t>(n);
    }
    char extra;
    if (const zip_int64_t n = zip_fread(f.get(), &extra, 1); n != 0) {
        if (error)
            *error = n < 0 ? zipErrorText(zip_file_get_error(f.get())) : QStringLiteral("данные длиннее, чем сказано в оглавлении архива");
        return false;
    }
    return true;
}

// Reads one entry whole; the declared size bounds what is read, and libzip checks the CRC.
std::optional<QByteArray> readEntry(zip_t* z, zip_uint64_t index, zip_uint64_t size, QString* error)
{
    QByteArray data;
    data.reserve(static_cast<qsizetype>(size));
    const auto append = [&data](const char* piece, qint64 n) {
        data.append(piece, static_cast<qsizetype>(n));
        return true;
    };
    if (!readPieces(z, index, size, append, error))
        return std::nullopt;
    return data;
}

struct EntryInfo {
    zip_uint64_t index = 0;
    QString name;
    zip_uint64_t size = 0;
};

// Every file entry with its declared size, checked against the limits. Folder entries are skipped.
std::optional<QList<EntryInfo>> listEntries(zip_t* z, qint64 maxUnpackedBytes, UnzipResult::Code* failure,
                                            QString* error)
{
    const zip_int64_t count = zip_get_num_entries(z, 0);
    if (count < 0) {
        *failure = UnzipResult::ArchiveDamaged;
        *error = libzipError(z);
        return std::nullopt;
    }
    if (count > ZipArchive::kMaxEntries) {
        *failure = UnzipResult::TooLarge;
        *error = QStringLiteral("в архиве %1 файлов, больше допустимых %2").arg(count).arg(ZipArchive::kMaxEntries);
        return std::nullopt;
    }
    QList<EntryInfo> entries;
    qint64 total = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        if (zip_stat_index(z, static_cast<zip_uint64_t>(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE)) {
            *failure = UnzipResult::ArchiveDamaged;
            *error = libzipError(z);
            return std::nullopt;
        }
        EntryInfo e{static_cast<zip_uint64_t>(i), entryName(z, static_cast<zip_uint64_t>(i)), st.size};
        if (e.name.endsWith(QLatin1Char('/')) || e.name.endsWith(QLatin1Char('\\')))
            continue;
        total += static_cast<qint64>(st.size);
        if (st.size > static_cast<zip_uint64_t>(maxUnpackedBytes) || total > maxUnpackedBytes) {
            *failure = UnzipResult::TooLarge;
            *error = QStringLiteral("при распаковке архив занял бы больше %1 (на файле «%2»)").arg(sizeText(maxUnpackedBytes), e.name);
            return std::nullopt;
        }
        entries.append(e);
    }
    return entries;
}

// An archive open for reading with its file entries judged against the limits.
struct ListedArchive {
    ZipHandle z;
    QList<EntryInfo> entries;
};

// Opens the archive at `path` and lists its file entries; nothing, with `error` set and the kind of
// failure in `failure`, when the file is missing, is no readable archive or fails the limits.
std::optional<ListedArchive> openListed(const QString& path, qint64 maxUnpackedBytes, QString* error,
                                        UnzipResult::Code* failure = nullptr)
{
    UnzipResult::Code code = UnzipResult::Unpacked;
    if (!failure)
        failure = &code;
    if (!QFileInfo(path).isFile()) {
        *failure = UnzipResult::ArchiveMissing;
        if (error)
            *error = QStringLiteral("файл не найден");
        return std::nullopt;
    }
    ZipHandle z = openForReading(path, error);
    if (!z) {
        *failure = UnzipResult::ArchiveDamaged;
        return std::nullopt;
    }
    QString why;
    auto infos = listEntries(z.get(), maxUnpackedBytes, failure, &why);
    if (!infos) {
        if (error)
            *error = why;
        return std::nullopt;
    }
    return ListedArchive{std::move(z), std::move(*infos)};
}

// The base name an entry unpacks to, or nothing when the name is unsafe: empty, ".", "..",
// absolute, or with a ".." step that would climb out of the folder.
std::optional<QString> safeBaseName(const QString& name)
{
    QString path = name;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (path.startsWith(QLatin1Char('/')) || (path.size() > 1 && path.at(1) == QLatin1Char(':')))
        return std::nullopt;
    const QStringList steps = path.split(QLatin1Char('/'));
    for (const QString& step : steps) {
        if (step == QLatin1String(".."))
            return std::nullopt;
    }
    const QString base = steps.last();
    if (base.isEmpty() || base == QLatin1String(".") || base.contains(QChar(0)))
        return std::nullopt;
    return base;
}

QString unsafeNameText(const QString& name)
{
    return QStringLiteral("в архиве есть файл с недопустимым именем «%1»: он лёг бы вне папки распаковки").arg(name);
}

void clearFiles(const QString& folder)
{
    QDir dir(folder);
    for (const QString& f : dir.entryList(QDir::Files | QDir::Hidden | QDir::System))
        dir.remove(f);
}

} // namespace

QString ZipArchive::decodeCp866(const QByteArray& raw)
{
    QString out;
    out.reserve(raw.size());
    for (char ch : raw) {
        const unsigned char b = static_cast<unsigned char>(ch);
        out.append(b < 0x80 ? QChar(b) : QChar(kCp866High[b - 0x80]));
    }
    return out;
}

std::optional<QList<ZipEntry>> ZipArchive::readAll(const QString& path, QString* error, qint64 maxUnpackedBytes)
{
    auto archive = openListed(path, maxUnpackedBytes, error);
    if (!archive)
        return std::nullopt;
    QList<ZipEntry> entries;
    entries.reserve(archive->entries.size());
    QString why;
    for (const EntryInfo& info : archive->entries) {
        auto data = readEntry(archive->z.get(), info.index, info.size, &why);
        if (!data) {
            if (error)
                *error = QStringLiteral("файл «%1» в архиве не читается: %2").arg(info.name, why);
            return std::nullopt;
        }
        entries.append({info.name, std::move(*data)});
    }
    return entries;
}

std::optional<QList<ZipArchive::EntrySize>> ZipArchive::list(const QString& path, QString* error, qint64 maxUnpackedBytes)
{
    auto archive = openListed(path, maxUnpackedBytes, error);
    if (!archive)
        return std::nullopt;
    QList<EntrySize> entries;
    for (const EntryInfo& info : archive->entries) {
        if (!safeBaseName(info.name)) {
            if (error)
                *error = unsafeNameText(info.name);
            return std::nullopt;
        }
        entries.append({info.name, static_cast<qint64>(info.size)});
    }
    return entries;
}

bool ZipArchive::extract(const QString& path, const QString& entryName, Sink sink, void* context, QString* error,
                         qint64 maxUnpackedBytes)
{
    // Judged whole again: the archive may have changed since it was listed.
    const auto archive = openListed(path, maxUnpackedBytes, error);
    if (!archive)
        return false;
    const QList<EntryInfo>& infos = archive->entries;
    const auto found = std::find_if(infos.cbegin(), infos.cend(), [&](const EntryInfo& e) { return e.name == entryName; });
    if (found == infos.cend() || !safeBaseName(entryName)) {
        if (error)
            *error = QStringLiteral("в архиве нет файла «%1»").arg(entryName);
        return false;
    }
    const auto piece = [sink, context](const char* data, qint64 n) {
        if (!sink(context, data, n))
            return false;
        StopPoint("unzip-piece");
        return true;
    };
    return readPieces(archive->z.get(), found->index, found->size, piece, error);
}

namespace {

// The archive of `entries`, made in memory.
std::optional<QByteArray> archiveBytes(const QList<ZipEntry>& entries, const QString& comment, QString* error,
                                       const ZipArchive::Progress& progress)
{
    zip_error_t e;
    zip_error_init(&e);
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &e);
    zip_t* raw = buffer ? zip_open_from_source(buffer, ZIP_TRUNCATE, &e) : nullptr;
    if (!raw) {
        if (error)
            *error = zipErrorText(&e);
        if (buffer)
            zip_source_free(buffer);
        zip_error_fini(&e);
        return std::nullopt;
    }
    zip_error_fini(&e);
    // The buffer outlives the archive, whose closing writes into it.
    zip_source_keep(buffer);
    std::unique_ptr<zip_source_t, void (*)(zip_source_t*)> keep(buffer, zip_source_free);
    ZipHandle z(raw);
    for (const ZipEntry& entry : entries) {
        zip_source_t* src = zip_source_buffer(z.get(), entry.data.constData(), static_cast<zip_uint64_t>(entry.data.size()), 0);
        const zip_int64_t index = src ? zip_file_add(z.get(), entry.name.toUtf8().constData(), src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) : -1;
        if (index < 0) {
            if (src)
                zip_source_free(src);
            if (error)
                *error = libzipError(z.get());
            return std::nullopt;
        }
        // zlib's usual level: libzip's own default is the highest, which costs several times the time
        // for a file a few per cent smaller.
        zip_set_file_compression(z.get(), static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, ZipArchive::kCompressionLevel);
    }
    // Told of how far the compression is (a hundredth at a time), and stopped when the teller says so.
    struct Told {
        const ZipArchive::Progress* progress;
        bool go = true;
    } told{&progress};
    if (progress) {
        zip_register_progress_callback_with_state(
            z.get(), 0.01, [](zip_t*, double done, void* state) {
                auto* t = static_cast<Told*>(state);
                t->go = (*t->progress)(done) && t->go;
            },
            nullptr, &told);
        zip_register_cancel_callback_with_state(
            z.get(), [](zip_t*, void* state) { return static_cast<Told*>(state)->go ? 0 : 1; }, nullptr, &told);
    }
    if (!comment.isEmpty()) {
        const QByteArray text = comment.toUtf8();
        if (zip_set_archive_comment(z.get(), text.constData(), static_cast<zip_uint16_t>(std::min<qsizetype>(text.size(), 65535))) != 0) {
            if (error)
                *error = libzipError(z.get());
            return std::nullopt;
        }
    }
    if (zip_close(z.get()) != 0) {
        if (error)
            *error = libzipError(z.get());
        return std::nullopt;
    }
    z.release();
    zip_stat_t st;
    QByteArray bytes;
    if (zip_source_stat(buffer, &st) != 0 || zip_source_open(buffer) != 0) {
        if (error)
            *error = zipErrorText(zip_source_error(buffer));
        return std::nullopt;
    }
    bytes.resize(static_cast<qsizetype>(st.size));
    const zip_int64_t n = zip_source_read(buffer, bytes.data(), st.size);
    zip_source_close(buffer);
    if (n != static_cast<zip_int64_t>(st.size)) {
        if (error)
            *error = zipErrorText(ZIP_ER_READ, 0);
        return std::nullopt;
    }
    return bytes;
}

} // namespace

bool ZipArchive::write(const QString& path, const QList<ZipEntry>& entries, QString* error, const QString& comment,
                       const Progress& progress)
{
    const auto bytes = archiveBytes(entries, comment, error, progress);
    if (!bytes)
        return false;
    // Written under the partial files' rule, so the start-up clean-up removes what a kill leaves.
    PartialFile partial(path);
    if (!partial.isOpen() || !partial.write(*bytes)) {
        if (error)
            *error = partial.error();
        return false;
    }
    StopPoint("zip-written");
    if (!partial.commit()) {
        if (error)
            *error = partial.error();
        return false;
    }
    return true;
}

QString ZipArchive::comment(const QString& path)
{
    ZipHandle z = openForReading(path, nullptr);
    if (!z)
        return QString();
    int length = 0;
    const char* text = zip_get_archive_comment(z.get(), &length, ZIP_FL_ENC_RAW);
    return text && length > 0 ? QString::fromUtf8(text, length) : QString();
}

int ZipArchive::removePartialFiles(const QString& folder)
{
    return PartialFile::removeLeftovers(folder);
}

UnzipResult ZipArchive::unpackFlat(const QString& archivePath, const QString& folder, bool clearFolder,
                                   qint64 maxUnpackedBytes)
{
    UnzipResult result;
    const auto archive = openListed(archivePath, maxUnpackedBytes, &result.detail, &result.code);
    if (!archive)
        return result;
    const QList<EntryInfo>& infos = archive->entries;
    QStringList bases;
    QHash<QString, QString> entryOfBase;
    for (const EntryInfo& info : infos) {
        const auto base = safeBaseName(info.name);
        if (!base) {
            result.code = UnzipResult::UnsafeEntry;
            result.detail = unsafeNameText(info.name);
            return result;
        }
        if (const auto seen = entryOfBase.constFind(*base); seen != entryOfBase.constEnd()) {
            result.code = UnzipResult::DuplicateName;
            result.detail = QStringLiteral("в архиве два файла с именем «%1» («%2» и «%3»), один заменил бы другой")
                                .arg(*base, *seen, info.name);
            return result;
        }
        entryOfBase.insert(*base, info.name);
        bases.append(*base);
    }
    if (!QDir().mkpath(folder)) {
        result.code = UnzipResult::WriteFailed;
        result.detail = QStringLiteral("не удалось создать папку «%1»").arg(QDir::toNativeSeparators(folder));
        return result;
    }
    if (clearFolder)
        clearFiles(folder);
    const QDir dir(folder);
    for (qsizetype i = 0; i < infos.size(); ++i) {
        const EntryInfo& info = infos.at(i);
        QString why;
        auto data = readEntry(archive->z.get(), info.index, info.size, &why);
        const QString target = dir.filePath(bases.at(i));
        bool written = false;
        if (data) {
            QFile out(target);
            written = out.open(QIODevice::WriteOnly | QIODevice::Truncate) && out.write(*data) == data->size();
            if (!written)
                why = out.errorString();
        }
        if (!written) {
            for (const QString& f : std::as_const(result.files))
                QFile::remove(f);
            result.files.clear();
            result.code = data ? UnzipResult::WriteFailed : UnzipResult::ArchiveDamaged;
            result.detail = (data ? QStringLiteral("файл «%1» не записан: %2") : QStringLiteral("файл «%1» в архиве не читается: %2"))
                                .arg(info.name, why);
            return result;
        }
        result.files.append(target);
    }
    result.code = UnzipResult::Unpacked;
    return result;
}
