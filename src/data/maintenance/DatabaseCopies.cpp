#include "data/maintenance/DatabaseCopies.h"

#include "data/common/DbAccess.h"
#include "platform/core/Folders.h"
#include "platform/core/PartialFile.h"
#include "platform/core/StrayLog.h"
#include "platform/core/Settings.h"
#include "platform/core/StopPoint.h"
#include "platform/db/Database.h"
#include "platform/zip/ZipArchive.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

namespace DatabaseCopies {

namespace {

const QString kUser = QStringLiteral("User");
constexpr int kDefaultKept = 10;
const QString kStamp = QStringLiteral("yyyyMMdd_HHmmss");
const QString kCheckPassed = QStringLiteral("check=ok");
const QString kCopyFolders = QStringLiteral("CopyFolders");
// Every database file of the engine begins so.
const QByteArray kDatabaseHeader("SQLite format 3\0", 16);

// What the system keeps in memory of a file just written is let go, so that reading it back reads the
// disk (a removable disk pulled out after the write is noticed).
void forgetCachedPages(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    ::close(fd);
}

QString baseName(const QString& databasePath)
{
    const QString base = QFileInfo(databasePath).completeBaseName();
    return base.isEmpty() ? QStringLiteral("revoded") : base;
}

QString organisationOf(db::Database& database)
{
    try {
        return DbLookupValue(&database, QStringLiteral("select * from INF"), QStringLiteral("Naim")).toString().simplified();
    } catch (const std::exception&) {
        return QString();
    }
}

QString comment(const QString& organisation, bool passed)
{
    return QStringLiteral("Korvel\norganisation=%1\n%2").arg(organisation, passed ? kCheckPassed : QStringLiteral("check=failed"));
}

QString commentValue(const QString& text, const QString& key)
{
    for (const QString& line : text.split(QLatin1Char('\n')))
        if (line.startsWith(key + QLatin1Char('=')))
            return line.mid(key.size() + 1);
    return QString();
}

// How far the daily archive under way is told (see dailyArchivePermille), and whether it is to hurry.
struct DailyState {
    std::atomic<int> permille{0};
    std::atomic<bool> hurried{false};
};
// The shares of the daily archive's work: the copy, its check, the zipping.
constexpr int kCopiedAt = 450, kCheckedAt = 550;

// The plain copy `plain` zipped into `zipPath` as one entry named `entryName`; with `check`, refused when
// the copy fails the engine's quick check. Reads only the copy: runs on any thread. With `daily`, its
// progress is told there, and once it is to hurry the checked copy is kept as it is, under the plain
// file's own final name, in place of the zip.
Result zipPlainCopy(PartialFile& plain, const QString& zipPath, const QString& entryName, bool check, const QString& note,
                    DailyState* daily = nullptr)
{
    Result result;
    result.path = zipPath;
    if (check) {
        // The check takes the file's lock of its own.
        plain.unlock();
        db::QuickCheckResult checked;
        try {
            checked = db::Database::quickCheckFile(plain.path(), 0);
        } catch (const std::exception& e) {
            checked.problems << QString::fromUtf8(e.what());
            checked.damaged << QStringLiteral("служебные страницы файла");
        }
        if (!checked.sound()) {
            result.error = QStringLiteral("База данных повреждена (%1), архивная копия поврежденного файла не сохраняется. "
                                          "Проверьте базу данных командой \"Проверить базу данных\" или восстановите её из копии.")
                               .arg(checked.damaged.join(QStringLiteral(", ")));
            return result;
        }
    }
    StopPoint("archive-copied");
    if (daily) {
        daily->permille = kCheckedAt;
        if (daily->hurried) {
            if (!plain.commit()) {
                result.error = QStringLiteral("Не удалось записать архив \"%1\": %2").arg(plain.finalPath(), plain.error());
                return result;
            }
            QFile::setPermissions(plain.finalPath(), QFile::ReadOwner | QFile::WriteOwner);
            result.path = plain.finalPath();
            return result;
        }
    }
    QFile file(plain.path());
    if (!file.open(QIODevice::ReadOnly)) {
        result.error = QStringLiteral("Не удалось прочитать копию базы данных для архива \"%1\": %2").arg(zipPath, file.errorString());
        return result;
    }
    QString zipError;
    ZipArchive::Progress progress;
    bool hurriedWhileZipping = false;
    if (daily)
        progress = [daily, &hurriedWhileZipping](double done) {
            daily->permille = kCheckedAt + int((1000 - kCheckedAt) * std::clamp(done, 0.0, 1.0));
            hurriedWhileZipping = daily->hurried;
            return !hurriedWhileZipping;
        };
    const bool written = ZipArchive::write(zipPath, {ZipEntry{entryName, file.readAll()}}, &zipError, note, progress);
    file.close();
    // (the program ending while the copy was zipped: the checked copy is the day's archive)
    if (!written && hurriedWhileZipping)
        return zipPlainCopy(plain, zipPath, entryName, false, note, daily);
    if (!written)
        result.error = QStringLiteral("Не удалось записать архив \"%1\": %2").arg(zipPath, zipError);
    else
        QFile::setPermissions(zipPath, QFile::ReadOwner | QFile::WriteOwner);
    return result;
}

// The plain copy of `database` taken into `plain` through the engine's backup; the error in the user's
// words, empty when taken.
QString takePlainCopy(db::Database& database, PartialFile& plain, const QString& zipPath)
{
    // The plain copy is written and read under the partial files' rule, so a kill leaves nothing that
    // the next start does not remove.
    if (!plain.isOpen())
        return QStringLiteral("Не удалось записать копию базы данных \"%1\": %2").arg(zipPath, plain.error());
    try {
        database.backupInto(plain.path(), false, zipPath);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
    return QString();
}

// The copy of `database` zipped into `zipPath`; with `check`, refused when the copy fails the quick check.
Result zipped(db::Database& database, const QString& zipPath, const QString& entryName, bool check, const QString& note)
{
    PartialFile plain(zipPath + QStringLiteral(".db"));
    if (const QString error = takePlainCopy(database, plain, zipPath); !error.isEmpty()) {
        Result result;
        result.path = zipPath;
        result.error = error;
        return result;
    }
    return zipPlainCopy(plain, zipPath, entryName, check, note);
}

bool passedCheck(const QString& archivePath)
{
    const std::optional<ArchiveName> name = parseArchiveName(QFileInfo(archivePath).fileName());
    return name && name->kind != QLatin1String(kDamaged);
}

// Only the newest `archivesKept()` archives of the base stay, and with them always the newest one
// that passed the check.
void rotate(const QString& databasePath)
{
    const QStringList all = archives(databasePath);
    const int kept = archivesKept();
    bool goodKept = false;
    for (int i = 0; i < all.size(); ++i) {
        const bool good = passedCheck(all.at(i));
        if (i < kept || (good && !goodKept)) {
            goodKept = goodKept || good;
            continue;
        }
        StopPoint("archive-rotation");
        QFile::remove(all.at(i));
    }
}

Result finishArchive(Result result, const QString& databasePath)
{
    if (result.ok())
        rotate(databasePath);
    return result;
}

}  // namespace

bool sameFile(const QString& a, const QString& b)
{
    const QFileInfo left(a), right(b);
    if (left.exists() && right.exists())
        return left.canonicalFilePath() == right.canonicalFilePath();
    return QDir::cleanPath(left.absoluteFilePath()) == QDir::cleanPath(right.absoluteFilePath());
}

Result copyTo(db::Database& database, const QString& target)
{
    Result result;
    result.path = target;
    if (sameFile(target, database.path())) {
        result.error = QStringLiteral("Копию нельзя записать поверх самой рабочей базы данных. Выберите другое имя файла.");
        return result;
    }
    // What a copy cut short left in this folder goes first; the folder is listed until the copy is
    // over, so that what a kill leaves there is removed at the next start.
    const QString folder = QFileInfo(target).absolutePath();
    PartialFile::removeLeftovers(folder);
    rememberCopyFolder(folder);
    // A log of a file once under the target's name is that file's, never the copy's.
    result.strayLogs = StrayLog::setAsideAndNote(target);
    try {
        database.backupTo(target);
        QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
        result.size = QFileInfo(target).size();
        StopPoint("copy-committed");
        result.error = copyProblem(target);
    } catch (const std::exception& e) {
        result.error = QString::fromUtf8(e.what());
    }
    if (removePartialCopies(folder))
        forgetCopyFolder(folder);
    return result;
}

QString copyProblem(const QString& path)
{
    const QString shown = QDir::toNativeSeparators(path);
    if (!QFileInfo(path).isFile())
        return QStringLiteral("Файла копии \"%1\" нет на месте: диск или папка стали недоступны во время записи.").arg(shown);
    forgetCachedPages(path);
    try {
        const db::QuickCheckResult checked = db::Database::quickCheckFile(path, 0);
        if (!checked.sound())
            return QStringLiteral("Копия \"%1\" записана с повреждениями (%2): на нее нельзя положиться.")
                .arg(shown, (checked.damaged.isEmpty() ? checked.problems : checked.damaged).join(QStringLiteral(", ")));
    } catch (const std::exception& e) {
        return QStringLiteral("Копия \"%1\" не открывается как база данных: %2.").arg(shown, QString::fromUtf8(e.what()));
    }
    return QString();
}

bool writtenAsCopy(const QByteArray& head)
{
    // Bytes 18 and 19 of the header are the versions a writer and a reader need: 1 for a file with a
    // rollback journal or none, 2 for a file kept with a write-ahead log.
    return head.size() >= 20 && head.startsWith(kDatabaseHeader) && head.at(18) == 1 && head.at(19) == 1;
}

bool fileWrittenAsCopy(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && writtenAsCopy(file.read(20));
}

QString copyGoneSince(const Result& copy)
{
    const QString shown = QDir::toNativeSeparators(copy.path);
    const QFileInfo file(copy.path);
    if (!file.isFile())
        return QStringLiteral("Файла копии \"%1\" нет на месте: диск или папка стали недоступны после записи.").arg(shown);
    if (file.size() != copy.size)
        return QStringLiteral("Файл копии \"%1\" изменился после записи: на него нельзя положиться.").arg(shown);
    // The beginning of the file is read from the disk itself, so a disk pulled out is noticed.
    forgetCachedPages(copy.path);
    QFile read(copy.path);
    if (!read.open(QIODevice::ReadOnly) || read.read(kDatabaseHeader.size()) != kDatabaseHeader)
        return QStringLiteral("Файл копии \"%1\" не читается с диска после записи: диск или папка стали недоступны.").arg(shown);
    return QString();
}

bool removePartialCopies(const QString& folder)
{
    if (!QFileInfo(folder).isDir())
        return false;
    PartialFile::removeLeftovers(folder);
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System))
        if (PartialFile::isPartialName(name))
            return false;
    return true;
}

QStringList copyFolders()
{
    QStringList folders;
    for (const QString& line : GetSetting(kUser, kCopyFolders, QString()).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        if (!folders.contains(line))
            folders << line;
    return folders;
}

void rememberCopyFolder(const QString& folder)
{
    QStringList folders = copyFolders();
    if (folders.contains(folder))
        return;
    folders << folder;
    SaveSetting(kUser, kCopyFolders, folders.join(QLatin1Char('\n')));
}

void forgetCopyFolder(const QString& folder)
{
    QStringList folders = copyFolders();
    if (folders.removeAll(folder) > 0)
        SaveSetting(kUser, kCopyFolders, folders.join(QLatin1Char('\n')));
}

Result zippedCopy(db::Database& database, const QString& zipPath, const QString& entryName)
{
    return zipped(database, zipPath, entryName, false, QString());
}

QString archiveFolder()
{
    return Folders::dataSubfolder(QStringLiteral("Архив"));
}

int archivesKept()
{
    bool ok = false;
    const int kept = GetSetting(kUser, QStringLiteral("ArchiveKeep"), QString::number(kDefaultKept)).trimmed().toInt(&ok);
    return ok && kept >= 1 ? kept : kDefaultKept;
}

QString archiveFileName(const QString& base, const QString& kind, const QDateTime& at)
{
    return QStringLiteral("%1_%2_%3.zip").arg(base, kind, at.toString(kStamp));
}

std::optional<ArchiveName> parseArchiveName(const QString& fileName)
{
    static const QRegularExpression re(QStringLiteral("^(.+)_([a-z]+)_(\\d{8}_\\d{6})\\.(zip|db)$"));
    const QRegularExpressionMatch m = re.match(fileName);
    if (!m.hasMatch())
        return std::nullopt;
    ArchiveName name;
    name.base = m.captured(1);
    name.kind = m.captured(2);
    name.madeAt = QDateTime::fromString(m.captured(3), kStamp);
    name.zipped = m.captured(4) == QLatin1String("zip");
    if (!name.madeAt.isValid())
        return std::nullopt;
    return name;
}

QStringList archives(const QString& databasePath)
{
    const QDir folder(archiveFolder());
    const QString base = baseName(databasePath);
    struct Found {
        QDateTime named;     // the time in the name, to the second
        QDateTime written;   // the file's own time, for archives of one second
        QString path;
    };
    QList<Found> found;
    for (const QString& file : folder.entryList({base + QStringLiteral("_*.zip"), base + QStringLiteral("_*.db")}, QDir::Files)) {
        const std::optional<ArchiveName> name = parseArchiveName(file);
        if (name && name->base == base)
            found.append({name->madeAt, QFileInfo(folder.filePath(file)).lastModified(), folder.filePath(file)});
    }
    std::stable_sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
        return a.named != b.named ? a.named > b.named : a.written > b.written;
    });
    QStringList paths;
    for (const Found& f : found)
        paths << f.path;
    return paths;
}

Result archive(db::Database& database, const QString& kind, const QDateTime& now)
{
    // Archives are made one after another, so that their order and rotation hold.
    finishDailyArchive();
    const QString base = baseName(database.path());
    const QString zipPath = QDir(archiveFolder()).filePath(archiveFileName(base, kind, now));
    return finishArchive(zipped(database, zipPath, base + QStringLiteral(".db"), true, comment(organisationOf(database), true)),
                         database.path());
}

Result archiveFileAsItIs(const QString& databasePath, const QDateTime& now)
{
    finishDailyArchive();
    const QString base = baseName(databasePath);
    Result result;
    result.path = QDir(archiveFolder()).filePath(archiveFileName(base, QString::fromLatin1(kDamaged), now));
    QFile file(databasePath);
    if (!file.open(QIODevice::ReadOnly)) {
        result.error = QStringLiteral("Не удалось прочитать файл \"%1\": %2").arg(databasePath, file.errorString());
        return result;
    }
    QString zipError;
    if (!ZipArchive::write(result.path, {ZipEntry{base + QStringLiteral(".db"), file.readAll()}}, &zipError, comment(QString(), false)))
        result.error = QStringLiteral("Не удалось записать архив \"%1\": %2").arg(result.path, zipError);
    else
        QFile::setPermissions(result.path, QFile::ReadOwner | QFile::WriteOwner);
    return finishArchive(result, databasePath);
}

namespace {

// Whether the base of `databasePath` has no daily archive of `today` yet.
bool dailyArchiveDue(const QString& databasePath, const QDate& today)
{
    for (const QString& made : archives(databasePath)) {
        const std::optional<ArchiveName> name = parseArchiveName(QFileInfo(made).fileName());
        if (name && name->kind == QLatin1String(kDaily) && name->madeAt.date() == today)
            return false;
    }
    return true;
}

QDateTime madeAt(const QDate& today)
{
    return today == QDate::currentDate() ? QDateTime::currentDateTime() : QDateTime(today, QTime::currentTime());
}

// The worker thread of the daily archive under way (nullptr when none is), and the file it archives.
QThread*& dailyWorker()
{
    static QThread* worker = nullptr;
    return worker;
}

// How far it is, and its copy.
std::shared_ptr<DailyState>& dailyState()
{
    static std::shared_ptr<DailyState> state;
    return state;
}

std::shared_ptr<db::CopyAlongside>& dailyCopy()
{
    static std::shared_ptr<db::CopyAlongside> copy;
    return copy;
}

QString& dailyArchivedFile()
{
    static QString path;
    return path;
}

}  // namespace

bool archiveOncePerDay(db::Database& database, const QDate& today, QString* error)
{
    if (!dailyArchiveDue(database.path(), today))
        return true;
    const Result result = archive(database, QString::fromLatin1(kDaily), madeAt(today));
    if (!result.ok()) {
        if (error)
            *error = result.error;
        return false;
    }
    return true;
}

bool startDailyArchive(db::Database& database, const std::function<void(const Result&)>& finished, const QDate& today)
{
    if (dailyWorker() && sameFile(dailyArchivedFile(), database.path()))
        return false;
    // (another file's archive, when the user opened this one meanwhile, is finished first)
    finishDailyArchive();
    if (!dailyArchiveDue(database.path(), today))
        return false;
    const QString databasePath = database.path();
    const QString base = baseName(databasePath);
    const QString name = archiveFileName(base, QString::fromLatin1(kDaily), madeAt(today));
    const QString zipPath = QDir(archiveFolder()).filePath(name);
    // (named as the day's archive kept unzipped, which it becomes where the program ends before the zip)
    auto plain = std::make_shared<PartialFile>(QDir(archiveFolder()).filePath(name.chopped(4) + QStringLiteral(".db")));
    if (!plain->isOpen()) {
        Result result;
        result.path = zipPath;
        result.error = QStringLiteral("Не удалось записать копию базы данных \"%1\": %2").arg(zipPath, plain->error());
        finished(result);
        return true;
    }
    const QString note = comment(organisationOf(database), true);
    auto result = std::make_shared<Result>();
    // Even the plain copy is taken on the worker, alongside the user's work on the connection: at the
    // first start of a day the window is not held up while a large file is copied.
    const std::shared_ptr<db::CopyAlongside> copy = database.copyAlongside(plain->path());
    auto daily = std::make_shared<DailyState>();
    dailyState() = daily;
    dailyCopy() = copy;
    QThread* worker = QThread::create([copy, plain, result, zipPath, entry = base + QStringLiteral(".db"), note, daily] {
        try {
            copy->run();
        } catch (const db::DbError& e) {
            result->path = zipPath;
            result->error = QString::fromUtf8(e.what());
            result->cutByClosing = db::CopyAlongside::cutByClosing(e);
        } catch (const std::exception& e) {
            result->path = zipPath;
            result->error = QString::fromUtf8(e.what());
        }
        if (result->error.isEmpty()) {
            daily->permille = kCopiedAt;
            *result = zipPlainCopy(*plain, zipPath, entry, true, note, daily.get());
        }
        // The copy is written under a hidden name of its own until it is whole: a failure names the
        // archive the user will look for.
        result->error.replace(QDir::toNativeSeparators(plain->path()), QDir::toNativeSeparators(zipPath)).replace(plain->path(), zipPath);
    });
    dailyWorker() = worker;
    dailyArchivedFile() = databasePath;
    // Told on this thread, through the worker's own object, which lives here.
    QObject::connect(worker, &QThread::finished, worker, [worker, plain, result, databasePath, finished]() mutable {
        dailyWorker() = nullptr;
        dailyState().reset();
        dailyCopy().reset();
        worker->deleteLater();
        plain.reset();
        finished(finishArchive(*result, databasePath));
    });
    worker->start(QThread::LowPriority);
    return true;
}

int dailyArchivePermille()
{
    const std::shared_ptr<DailyState>& state = dailyState();
    if (!dailyWorker() || !state)
        return -1;
    const int permille = state->permille.load();
    // (while the copy is taken, its share of the pages tells)
    if (permille < kCopiedAt && dailyCopy())
        return kCopiedAt * dailyCopy()->permille() / 1000;
    return permille;
}

void hurryDailyArchive()
{
    if (dailyState())
        dailyState()->hurried = true;
    if (dailyCopy())
        dailyCopy()->hurry();
}

bool dailyArchiveUnderWay()
{
    return dailyWorker() != nullptr;
}

void finishDailyArchive()
{
    QThread* worker = dailyWorker();
    if (!worker)
        return;
    worker->wait();
    QCoreApplication::sendPostedEvents(worker, QEvent::MetaCall);
}

bool finishDailyArchiveWithin(int milliseconds)
{
    QThread* worker = dailyWorker();
    if (!worker)
        return true;
    if (!worker->wait(QDeadlineTimer(milliseconds)))
        return false;
    QCoreApplication::sendPostedEvents(worker, QEvent::MetaCall);
    return true;
}

QString organisationOfArchive(const QString& archivePath)
{
    return commentValue(ZipArchive::comment(archivePath), QStringLiteral("organisation"));
}

}  // namespace DatabaseCopies
