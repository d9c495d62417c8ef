#include "data/maintenance/DatabaseRestore.h"

#include "data/maintenance/DatabaseSwap.h"
#include "data/maintenance/OpenAndVerifyDatabase.h"
#include "data/maintenance/ProgramVersion.h"
#include "platform/core/Messages.h"
#include "platform/core/PartialFile.h"
#include "platform/core/StopPoint.h"
#include "platform/db/Database.h"
#include "platform/db/DatabaseFile.h"
#include "platform/zip/ZipArchive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QStorageInfo>

#include <optional>

namespace DatabaseRestore {

namespace {

// Every database file of the engine begins so.
const QByteArray kDatabaseHeader("SQLite format 3\0", 16);

QString native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

QString megabytes(qint64 bytes)
{
    return QLocale().toString(double(bytes) / (1024.0 * 1024.0), 'f', 1) + QStringLiteral(" МБ");
}

// What the unpacking writes into the incoming file: the first bytes must be a database's.
struct Unpacking {
    PartialFile* file = nullptr;
    QByteArray head;
    bool notADatabase = false;
};

bool unpackPiece(void* context, const char* data, qint64 size)
{
    auto& u = *static_cast<Unpacking*>(context);
    if (u.head.size() < kDatabaseHeader.size()) {
        u.head.append(data, static_cast<qsizetype>(std::min<qint64>(size, kDatabaseHeader.size() - u.head.size())));
        if (!kDatabaseHeader.startsWith(u.head)) {
            u.notADatabase = true;
            return false;
        }
    }
    return u.file->write(QByteArray::fromRawData(data, static_cast<qsizetype>(size)));
}

// Unpacks the archive's chosen database into the incoming file; false after telling why.
bool unpack(const QString& zipPath, const QString& chosen, const QString& incoming, const QString& working)
{
    QString error;
    const ArchiveDatabases found = DatabasesIn(zipPath);
    if (!found.error.isEmpty()) {
        Messages::error(QStringLiteral("Архив %1 не принят: %2. Рабочая база данных не изменена.").arg(native(zipPath), found.error));
        return false;
    }
    const std::optional<QString> entry = found.names.contains(chosen) ? std::optional<QString>(chosen)
                                                                      : ChooseDatabase(zipPath, found.names);
    if (!entry)
        return false;
    const qint64 size = found.sizes.value(found.names.indexOf(*entry));
    const QStorageInfo disk(QFileInfo(working).absolutePath());
    if (disk.isValid() && disk.bytesAvailable() >= 0 && size > disk.bytesAvailable()) {
        Messages::error(QStringLiteral("Для копии из архива %1 нужно %2 на диске с базой данных (папка %3), свободно %4. Освободите "
                                       "место и повторите восстановление.")
                            .arg(native(zipPath), megabytes(size), native(QFileInfo(working).absolutePath()),
                                 megabytes(disk.bytesAvailable())));
        return false;
    }
    PartialFile file(incoming);
    if (!file.isOpen()) {
        Messages::error(QStringLiteral("Не удалось записать копию рядом с базой данных ") + native(working) + QStringLiteral(": ")
                        + file.error());
        return false;
    }
    Unpacking u{&file};
    const bool done = ZipArchive::extract(zipPath, *entry, &unpackPiece, &u, &error, kMaxDatabaseBytes);
    if (u.notADatabase) {
        Messages::error(QStringLiteral("Файл «%1» в архиве %2 не является базой данных. Рабочая база данных не изменена.")
                            .arg(*entry, native(zipPath)));
        return false;
    }
    if (!done) {
        Messages::error(QStringLiteral("Не удалось распаковать копию из архива %1: %2. Рабочая база данных не изменена.")
                            .arg(native(zipPath), error.isEmpty() ? file.error() : error));
        return false;
    }
    if (u.head != kDatabaseHeader) {
        Messages::error(QStringLiteral("Файл «%1» в архиве %2 не является базой данных. Рабочая база данных не изменена.")
                            .arg(*entry, native(zipPath)));
        return false;
    }
    if (!file.commit()) {
        Messages::error(QStringLiteral("Не удалось записать копию рядом с базой данных ") + native(working) + QStringLiteral(": ")
                        + file.error());
        return false;
    }
    return true;
}

// Copies a plain copy into the incoming file; false after telling why.
bool copyPlain(const QString& copyPath, const QString& incoming, const QString& working)
{
    QFile source(copyPath);
    if (!source.open(QIODevice::ReadOnly)) {
        Messages::error(QStringLiteral("Не удалось прочитать копию ") + native(copyPath) + QStringLiteral(": ") + source.errorString()
                        + QLatin1Char('.'));
        return false;
    }
    if (source.size() > kMaxDatabaseBytes) {
        Messages::error(QStringLiteral("Копия %1 больше %2, какой база данных программы не бывает. Рабочая база данных не изменена.")
                            .arg(native(copyPath), megabytes(kMaxDatabaseBytes)));
        return false;
    }
    PartialFile file(incoming);
    bool written = file.isOpen();
    while (written && !source.atEnd()) {
        const QByteArray piece = source.read(1 << 20);
        written = !piece.isEmpty() && file.write(piece);
    }
    if (!written || !file.commit()) {
        Messages::error(QStringLiteral("Не удалось записать копию рядом с базой данных ") + native(working) + QStringLiteral(": ")
                        + (file.error().isEmpty() ? source.errorString() : file.error()));
        return false;
    }
    return true;
}

// The question asked before a copy of a later version of the program is taken.
bool laterVersionAccepted(const QString& copyPath, const QString& version)
{
    const QString ours = QStringLiteral("%1.%2.%3")
                             .arg(ProgramVersion::majorNumber())
                             .arg(ProgramVersion::minorNumber())
                             .arg(ProgramVersion::revisionNumber());
    return Messages::askYesNo(
        QStringLiteral("Копия %1 сделана более поздней версией программы (%2), чем эта (%3). Эта версия может прочитать не все ее "
                       "данные: то, чего она не знает, не будет видно в работе и может быть изменено или потеряно. Рекомендуется "
                       "сначала обновить программу.\nВсё равно восстановить базу данных из этой копии?")
            .arg(native(copyPath), version, ours),
        MsgAnswer::No);
}

}  // namespace

std::optional<QString> ChooseDatabase(const QString& zipPath, const QStringList& names)
{
    if (names.size() == 1)
        return names.front();
    QString list;
    for (int i = 0; i < names.size(); ++i)
        list += QStringLiteral("\n%1 — %2").arg(i + 1).arg(names.at(i));
    const std::optional<QString> typed =
        Messages::inputOrCancel(QStringLiteral("В архиве %1 несколько баз данных:%2\nВведите номер той, из которой восстановить базу данных.")
                                    .arg(native(zipPath), list),
                                QStringLiteral("Восстановление базы данных"));
    if (!typed)
        return std::nullopt;
    const QString answer = typed->trimmed();
    if (answer.isEmpty()) {
        Messages::warning(QStringLiteral("Номер базы данных не введен: база данных из архива %1 не восстановлена. Чтобы восстановить "
                                         "ее, выберите архив снова и введите номер от 1 до %2.")
                              .arg(native(zipPath))
                              .arg(names.size()));
        return std::nullopt;
    }
    bool ok = false;
    const int number = answer.toInt(&ok);
    if (!ok || number < 1 || number > names.size()) {
        Messages::warning(QStringLiteral("В архиве нет базы данных с номером \"%2\": база данных из архива %1 не восстановлена.")
                              .arg(native(zipPath), answer));
        return std::nullopt;
    }
    return names.at(number - 1);
}

ArchiveDatabases DatabasesIn(const QString& zipPath)
{
    ArchiveDatabases result;
    const auto entries = ZipArchive::list(zipPath, &result.error, kMaxDatabaseBytes);
    if (!entries)
        return result;
    for (const ZipArchive::EntrySize& e : *entries)
        if (e.name.endsWith(QLatin1String(".db"), Qt::CaseInsensitive) || entries->size() == 1) {
            result.names << e.name;
            result.sizes << e.size;
        }
    if (result.names.isEmpty())
        result.error = QStringLiteral("в архиве нет файла базы данных");
    return result;
}

bool Stage(const QString& copyPath, bool zipped, const QString& working, const QString& entry)
{
    const QString incoming = DatabaseSwap::incomingPath(working);
    db::removeUnusedDatabaseFile(incoming);
    QString error;
    if (!DatabaseSwap::begin(working, native(copyPath), &error)) {
        Messages::error(QStringLiteral("Не удалось начать восстановление рядом с базой данных ") + native(working) + QStringLiteral(": ")
                        + error);
        return false;
    }
    StopPoint("restore-begun");
    const bool written = zipped ? unpack(copyPath, entry, incoming, working) : copyPlain(copyPath, incoming, working);
    if (!written) {
        Abandon(working);
        return false;
    }
    StopPoint("restore-staged");
    db::QuickCheckResult checked;
    try {
        checked = db::Database::quickCheckFile(incoming, 0);
    } catch (const std::exception&) {
        checked.problems << QStringLiteral("не открывается");
        checked.damaged << QStringLiteral("файл не является базой данных");
    }
    if (!checked.sound()) {
        Abandon(working);
        Messages::error(QStringLiteral("Копия ") + native(copyPath) + QStringLiteral(" повреждена (") + checked.damaged.join(QStringLiteral(", "))
                        + QStringLiteral("), восстанавливать из неё нельзя. Выберите другую копию."));
        return false;
    }
    const std::optional<QString> later = LaterVersionOf(incoming);
    if (later && !laterVersionAccepted(copyPath, *later)) {
        Abandon(working);
        return false;
    }
    bool verified = false;
    {
        const RestoredCopyScope copy(copyPath, later.has_value());
        verified = OpenAndVerifyDatabase(incoming, false);
    }
    if (!verified) {
        Abandon(working);
        return false;
    }
    QFile::setPermissions(incoming, QFile::ReadOwner | QFile::WriteOwner);
    return true;
}

void Abandon(const QString& working)
{
    db::removeUnusedDatabaseFile(DatabaseSwap::incomingPath(working));
    DatabaseSwap::end(working);
}

}  // namespace DatabaseRestore
