#include "data/maintenance/DatabaseCheck.h"

#include "data/common/DbAccess.h"
#include "platform/core/PartialFile.h"
#include "platform/db/ClosedFileState.h"
#include "platform/db/Database.h"
#include "platform/db/DbError.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <cstring>
#include <optional>

namespace {

struct ReferenceRule {
    const char16_t* description;
    const char16_t* childTable;
    const char16_t* childField;
    const char16_t* parentTable;
};

// A reference of 0 or none means "not set" and is not a fault.
const ReferenceRule kRules[] = {
    {u"Строки плана-меню ссылаются на отсутствующие технологические карты", u"plan_menu", u"id_card_recipes", u"card_recipes"},
    {u"Строки состава ссылаются на отсутствующие технологические карты", u"recipes", u"id_card_recipes", u"card_recipes"},
    {u"Нормы питания ссылаются на отсутствующие продукты", u"norms", u"id_product", u"products"},
    {u"Строки меню на день ссылаются на отсутствующие меню на день", u"day_menu_point", u"id_day_menu", u"day_menu"},
    {u"Партии склада ссылаются на отсутствующие приходные документы", u"storage", u"id_receipt", u"receipt"},
    {u"Строки расходных документов ссылаются на отсутствующие документы", u"expense", u"id_expence_docum", u"expence_docum"},
    {u"Строки расходных документов ссылаются на отсутствующие партии", u"expense", u"id_storage", u"storage"},
    {u"Строки актов списания ссылаются на отсутствующие акты", u"spisanie_point", u"id_spisanie", u"spisanie"},
    {u"Строки актов списания ссылаются на отсутствующие партии", u"spisanie_point", u"id_storage", u"storage"},
    {u"Строки заказов ссылаются на отсутствующие заказы", u"order_point", u"id_orders", u"orders"},
};

// A digest of the whole content of the file at `path`, read in large blocks: four lanes of 64-bit
// multiply-and-rotate rounds over 32-byte stripes, the length and the lanes mixed at the end. Any change
// of the content changes it but by a chance of one in 2^64; std::nullopt when the file cannot be read.
std::optional<quint64> contentDigest(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    constexpr quint64 p1 = 0x9E3779B185EBCA87ULL, p2 = 0xC2B2AE3D27D4EB4FULL, p3 = 0x165667B19E3779F9ULL;
    const auto rotl = [](quint64 x, int r) { return (x << r) | (x >> (64 - r)); };
    quint64 lanes[4] = {p1 + p2, p2, 0, 0 - p1};
    constexpr qint64 block = 1 << 20;
    QByteArray buffer(block, Qt::Uninitialized);
    quint64 length = 0;
    for (;;) {
        qint64 read = file.read(buffer.data(), block);
        if (read < 0)
            return std::nullopt;
        if (read == 0)
            break;
        length += quint64(read);
        if (read % 32 != 0) {
            std::memset(buffer.data() + read, 0, size_t(32 - read % 32));
            read += 32 - read % 32;
        }
        const char* data = buffer.constData();
        for (qint64 at = 0; at < read; at += 32)
            for (int lane = 0; lane < 4; ++lane) {
                quint64 word;
                std::memcpy(&word, data + at + 8 * lane, 8);
                lanes[lane] = rotl(lanes[lane] + word * p2, 31) * p1;
            }
    }
    quint64 h = rotl(lanes[0], 1) + rotl(lanes[1], 7) + rotl(lanes[2], 12) + rotl(lanes[3], 18);
    for (const quint64 lane : lanes)
        h = (h ^ (rotl(lane * p2, 31) * p1)) * p1 + p3;
    h ^= length;
    h ^= h >> 33;
    h *= p2;
    h ^= h >> 29;
    h *= p3;
    h ^= h >> 32;
    return h;
}

constexpr quint32 kCheckedMagic = 0x4b434331;   // "KCC1"

// The record of the check at the last close, taken: its file is removed whatever it holds, so that it
// serves one start at most. True when it is of the file at `path` as it stands, byte for byte.
bool takeCheckedAtClose(const QString& path)
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
    const QString recordPath = DatabaseFileCheckedAtClosePath(absolute);
    QFile record(recordPath);
    if (!record.exists())
        return false;
    QByteArray bytes;
    if (record.open(QIODevice::ReadOnly))
        bytes = record.readAll();
    record.close();
    QFile::remove(recordPath);
    QDataStream in(bytes);
    in.setVersion(QDataStream::Qt_6_0);
    quint32 magic = 0;
    QString named;
    quint64 device = 0, inode = 0, digest = 0;
    qint64 size = 0, seconds = 0, nanoseconds = 0;
    in >> magic >> named >> device >> inode >> size >> seconds >> nanoseconds >> digest;
    if (in.status() != QDataStream::Ok || magic != kCheckedMagic || named != absolute)
        return false;
    const db::ClosedFileState state = db::closedFileState(absolute);
    if (state.size < 0 || state.logSize != 0 || QFileInfo::exists(absolute + QStringLiteral("-wal")) || quint64(state.device) != device
        || quint64(state.inode) != inode || qint64(state.size) != size || state.changedSeconds != seconds
        || state.changedNanoseconds != nanoseconds)
        return false;
    return contentDigest(absolute) == std::optional<quint64>(digest) && db::closedFileState(absolute) == state;
}

}  // namespace

QString DatabaseFileCheckedAtClosePath(const QString& path)
{
    return db::keptAtClosePath(path, QStringLiteral(".db.проверка"));
}

void CheckDatabaseFileAtClose(const QString& path, int milliseconds)
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
    const QString recordPath = DatabaseFileCheckedAtClosePath(absolute);
    QFile::remove(recordPath);
    const db::ClosedFileState state = db::closedFileState(absolute);
    if (state.size < 0 || state.logSize != 0 || QFileInfo::exists(absolute + QStringLiteral("-wal")))
        return;
    const DatabaseFileCheck checked = CheckDatabaseFile(absolute, milliseconds);
    if (checked.state != DatabaseFileCheck::Sound || !checked.finished)
        return;
    const std::optional<quint64> digest = contentDigest(absolute);
    if (!digest || !db::clockPast(state) || db::closedFileState(absolute) != state)
        return;
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_0);
    out << kCheckedMagic << absolute << quint64(state.device) << quint64(state.inode) << qint64(state.size)
        << qint64(state.changedSeconds) << qint64(state.changedNanoseconds) << *digest;
    PartialFile file(recordPath);
    if (file.isOpen() && file.write(bytes))
        file.commit();
}

bool DatabaseCheckReport::sound() const
{
    if (!failure.isEmpty() || !pageProblems.isEmpty())
        return false;
    for (const Reference& r : references)
        if (r.dangling > 0)
            return false;
    return true;
}

QString DatabaseCheckReport::text() const
{
    QStringList lines;
    lines << QStringLiteral("Проверка базы данных %1").arg(QDir::toNativeSeparators(databasePath));
    lines << QStringLiteral("Выполнена %1").arg(checkedAt.toString(QStringLiteral("dd.MM.yyyy HH:mm")));
    lines << QString();
    if (pageProblems.isEmpty()) {
        lines << QStringLiteral("Страницы и индексы файла: повреждений не найдено.");
    } else {
        lines << QStringLiteral("Файл базы данных поврежден. Найдено нарушений: %1").arg(pageProblems.size());
        for (const QString& p : pageProblems)
            lines << QStringLiteral("  ") + p;
        lines << QStringLiteral("Восстановите базу данных из архивной копии или из копии на съемном диске.");
    }
    lines << QString();
    long long dangling = 0;
    for (const Reference& r : references) {
        if (r.dangling <= 0)
            continue;
        dangling += r.dangling;
        lines << QStringLiteral("%1 (%2.%3): %4").arg(r.description, r.childTable, r.childField).arg(r.dangling);
    }
    if (dangling == 0 && failure.isEmpty())
        lines << QStringLiteral("Связи между таблицами: нарушений не найдено.");
    if (!failure.isEmpty())
        lines << QStringLiteral("Проверка не завершена: ") + failure;
    lines << QString();
    lines << (sound() ? QStringLiteral("Итог: ошибок не найдено.") : QStringLiteral("Итог: найдены ошибки."));
    return lines.join(QLatin1Char('\n'));
}

DatabaseCheckReport CheckDatabase(db::Database& database)
{
    DatabaseCheckReport report;
    report.databasePath = database.path();
    report.checkedAt = QDateTime::currentDateTime();
    try {
        report.pageProblems = database.integrityProblems();
    } catch (const std::exception& e) {
        report.pageProblems << QString::fromUtf8(e.what());
    }
    for (const ReferenceRule& rule : kRules) {
        DatabaseCheckReport::Reference r{QString::fromUtf16(rule.description), QString::fromUtf16(rule.childTable),
                                         QString::fromUtf16(rule.childField), QString::fromUtf16(rule.parentTable), 0};
        if (!database.hasTable(r.childTable) || !database.hasTable(r.parentTable))
            continue;
        const QString sql = QStringLiteral("SELECT count(*) AS d FROM %1 WHERE %2 IS NOT NULL AND %2<>0 AND %2 NOT IN "
                                           "(SELECT id FROM %3)")
                                .arg(r.childTable, r.childField, r.parentTable);
        try {
            auto rs = database.openRecordset(sql, db::RecordsetType::Snapshot);
            r.dangling = rs->eof() ? 0 : rs->value(QStringLiteral("d")).toLongLong();
        } catch (const std::exception& e) {
            report.failure = QString::fromUtf8(e.what());
        }
        report.references << r;
    }
    return report;
}

DatabaseFileCheck CheckDatabaseFile(const QString& path, int milliseconds)
{
    DatabaseFileCheck result;
    try {
        const db::QuickCheckResult checked = db::Database::quickCheckFile(path, milliseconds);
        result.finished = checked.finished;
        result.damaged = checked.damaged;
        if (!checked.sound())
            result.state = DatabaseFileCheck::Damaged;
    } catch (const db::DatabaseDamagedError&) {
        result.state = DatabaseFileCheck::NotADatabase;
    } catch (const std::exception&) {
        result.state = DatabaseFileCheck::CannotTell;
    }
    return result;
}

DatabaseFileCheck CheckDatabaseFileAside(const QString& path, int milliseconds, std::function<void()> thenAside)
{
    DatabaseFileCheck result;
    std::unique_ptr<QThread> worker(QThread::create([&] {
        if (takeCheckedAtClose(path))
            result.checkedAtClose = true;
        else
            result = CheckDatabaseFile(path, milliseconds);
        if (result.state == DatabaseFileCheck::Sound && thenAside) {
            try {
                thenAside();
            } catch (...) {
                // (what it readies is only a head start: the work does without it)
            }
        }
    }));
    worker->start();
    // Waited for without turning the event loop, as the check was before: no timer or key of the start
    // (the splash's own) is served before the file is open, so the splash stays up until the work behind
    // it is done.
    worker->wait();
    return result;
}
