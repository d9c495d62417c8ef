#include "logic/stock/KeptRemainders.h"

#include "platform/core/PartialFile.h"
#include "platform/db/ClosedFileState.h"
#include "platform/db/Database.h"
#include "platform/db/DatabaseFile.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QMutex>
#include <QRandomGenerator>
#include <QThread>

namespace batchbalance {

std::shared_ptr<KeptRemainders> keptRemaindersOf(db::Database& database)
{
    std::shared_ptr<KeptRemainders> kept = std::dynamic_pointer_cast<KeptRemainders>(database.rowWatch());
    if (!kept) {
        kept = std::make_shared<KeptRemainders>();
        database.setRowWatch(kept);
    }
    return kept;
}

namespace {

// The remainders kept at a file's close, as written beside the program's data: what names the file and
// its state then, the mark the close gave it, every batch, and a digest of all that.
constexpr quint32 kKeptMagic = 0x4b524d31;   // "KRM1"
constexpr int kKeptStreamVersion = QDataStream::Qt_6_0;

QDataStream& operator<<(QDataStream& out, const Issued& issued)
{
    return out << issued.quantity << issued.atMost << issued.latest;
}

QDataStream& operator>>(QDataStream& in, Issued& issued)
{
    return in >> issued.quantity >> issued.atMost >> issued.latest;
}

QByteArray keptBytes(const QString& path, const db::ClosedFileState& state, long long mark, const KeptRemainders& kept)
{
    QByteArray body;
    QDataStream out(&body, QIODevice::WriteOnly);
    out.setVersion(kKeptStreamVersion);
    out << kKeptMagic << path << quint64(state.device) << quint64(state.inode) << qint64(state.size) << qint64(state.changedSeconds)
        << qint64(state.changedNanoseconds) << qint64(mark);
    qint64 count = 0;
    kept.eachKept([&](const BatchStock&, const IssuedOfKinds&) { ++count; });
    out << count;
    kept.eachKept([&](const BatchStock& b, const IssuedOfKinds& issued) {
        out << qint64(b.batchId) << qint64(b.productId) << qint64(b.storeId) << qint64(b.unitId) << b.received << b.expensed
            << b.writtenOff << b.receivedOn << b.lastIssuedOn << issued.first << issued.second;
    });
    return body + QCryptographicHash::hash(body, QCryptographicHash::Sha256);
}

struct KeptAtClose {
    QString path;
    db::ClosedFileState state;
    long long mark = 0;
    std::vector<std::pair<BatchStock, IssuedOfKinds>> batches;
};

// The remainders kept at the close of the file at `absolute`, read from what `bytes` holds; std::nullopt
// for anything not whole and of that file.
std::optional<KeptAtClose> keptFromBytes(const QByteArray& bytes, const QString& absolute)
{
    constexpr int digestSize = 32;
    if (bytes.size() <= digestSize)
        return std::nullopt;
    const QByteArray body = bytes.left(bytes.size() - digestSize);
    if (QCryptographicHash::hash(body, QCryptographicHash::Sha256) != bytes.right(digestSize))
        return std::nullopt;
    QDataStream in(body);
    in.setVersion(kKeptStreamVersion);
    KeptAtClose kept;
    quint32 magic = 0;
    quint64 device = 0, inode = 0;
    qint64 size = 0, seconds = 0, nanoseconds = 0, mark = 0, count = 0;
    in >> magic >> kept.path >> device >> inode >> size >> seconds >> nanoseconds >> mark >> count;
    if (in.status() != QDataStream::Ok || magic != kKeptMagic || kept.path != absolute || count < 0 || count > body.size())
        return std::nullopt;
    kept.state.device = dev_t(device);
    kept.state.inode = ino_t(inode);
    kept.state.size = off_t(size);
    kept.state.changedSeconds = seconds;
    kept.state.changedNanoseconds = nanoseconds;
    kept.mark = mark;
    kept.batches.reserve(size_t(count));
    for (qint64 i = 0; i < count; ++i) {
        BatchStock b;
        IssuedOfKinds issued;
        qint64 batchId = 0, productId = 0, storeId = 0, unitId = 0;
        in >> batchId >> productId >> storeId >> unitId >> b.received >> b.expensed >> b.writtenOff >> b.receivedOn >> b.lastIssuedOn
            >> issued.first >> issued.second;
        b.batchId = batchId;
        b.productId = productId;
        b.storeId = storeId;
        b.unitId = unitId;
        kept.batches.emplace_back(b, issued);
    }
    if (in.status() != QDataStream::Ok || !in.atEnd())
        return std::nullopt;
    return kept;
}

// The remainders kept at the last close of the file at `absolute`, taken: the file that held them is
// removed whatever it holds, so that they serve one start at most.
std::optional<KeptAtClose> takeKeptAtClose(const QString& absolute)
{
    const QString keptPath = BatchBalance::remaindersKeptAtClosePath(absolute);
    QFile file(keptPath);
    if (!file.exists())
        return std::nullopt;
    QByteArray bytes;
    if (file.open(QIODevice::ReadOnly))
        bytes = file.readAll();
    file.close();
    QFile::remove(keptPath);
    return keptFromBytes(bytes, absolute);
}

// The file the start found sound, whose remainders its close may keep.
QMutex g_soundMutex;
QString g_foundSound;

// The remainders last counted aside, for the connection that opens their file next.
struct CountedAside {
    QString path;
    db::ClosedFileState state;
    std::shared_ptr<KeptRemainders> kept;
};

QMutex g_asideMutex;
CountedAside g_aside;

}  // namespace

}  // namespace batchbalance

using namespace batchbalance;

QString BatchBalance::remaindersKeptAtClosePath(const QString& path)
{
    return db::keptAtClosePath(path, QStringLiteral(".db.остатки"));
}

void BatchBalance::closeKeepingRemainders(db::Database& database)
{
    if (!database.isOpen())
        return;
    const QString absolute = QFileInfo(database.path()).absoluteFilePath();
    const QString keptPath = remaindersKeptAtClosePath(absolute);
    QFile::remove(keptPath);
    bool foundSound = false;
    {
        QMutexLocker lock(&g_soundMutex);
        foundSound = g_foundSound == absolute;
    }
    const std::shared_ptr<KeptRemainders> kept = std::dynamic_pointer_cast<KeptRemainders>(database.rowWatch());
    long long mark = 0;
    try {
        if (foundSound && kept && database.transactionLevel() == 0 && kept->bringUpToDate(database)) {
            // Any number but the one the file bears, so that a copy of the file taken before this close
            // never passes for it.
            const long long before = database.closingMark();
            do
                mark = qint32(QRandomGenerator::system()->generate());
            while (mark == 0 || mark == before);
            database.setClosingMark(mark);
        }
    } catch (const std::exception&) {
        mark = 0;
    }
    database.close();
    if (mark == 0)
        return;
    const db::ClosedFileState state = db::closedFileState(absolute);
    if (state.size < 0 || state.logSize != 0 || QFileInfo::exists(absolute + QStringLiteral("-wal"))
        || db::Database::closingMarkOfFile(absolute) != std::optional<long long>(mark) || !db::clockPast(state)
        || db::closedFileState(absolute) != state)
        return;
    PartialFile file(keptPath);
    if (file.isOpen() && file.write(keptBytes(absolute, state, mark, *kept)))
        file.commit();
}

bool BatchBalance::countRemaindersAside(const QString& path)
{
    {
        QMutexLocker lock(&g_asideMutex);
        g_aside = CountedAside();
    }
    const QString absolute = QFileInfo(path).absoluteFilePath();
    {
        QMutexLocker lock(&g_soundMutex);
        g_foundSound = absolute;
    }
    // The figures of the last close, for a file just as that close left it.
    if (const std::optional<KeptAtClose> atClose = takeKeptAtClose(absolute)) {
        const db::ClosedFileState state = db::closedFileState(absolute);
        if (state == atClose->state && !QFileInfo::exists(absolute + QStringLiteral("-wal"))
            && db::Database::closingMarkOfFile(absolute) == std::optional<long long>(atClose->mark)) {
            auto kept = std::make_shared<KeptRemainders>();
            kept->keepCounted(atClose->batches);
            QMutexLocker lock(&g_asideMutex);
            g_aside = CountedAside{absolute, state, std::move(kept)};
            return true;
        }
    }
    auto kept = std::make_shared<KeptRemainders>();
    try {
        // Read as a file being checked: a file with objects the program does not make is not this
        // count's to accept, and its journal is left as it is.
        db::CheckedOpening readOnly([](const QString&, const QStringList&) { return false; });
        std::unique_ptr<db::Database> database = db::Database::open(absolute, true);
        if (!kept->bringUpToDate(*database))
            return false;
        database->close();
    } catch (const std::exception&) {
        return false;
    }
    // (taken after the close: what the connection folded into the file on closing is in the state)
    const db::ClosedFileState state = db::closedFileState(absolute);
    if (state.size < 0 || state.logSize != 0)
        return false;
    // The system stamps a change with a clock that moves in steps of a few milliseconds: a file written
    // within the step its last change was stamped in would keep its time. The state is kept once that
    // clock has moved past the file's time, so that any later write changes it.
    if (!db::clockPast(state) || db::closedFileState(absolute) != state)
        return false;
    QMutexLocker lock(&g_asideMutex);
    g_aside = CountedAside{absolute, state, std::move(kept)};
    return false;
}

bool BatchBalance::takeRemaindersCountedAside(db::Database& database)
{
    CountedAside aside;
    {
        QMutexLocker lock(&g_asideMutex);
        std::swap(aside, g_aside);
    }
    const QString path = QFileInfo(database.path()).absoluteFilePath();
    if (!aside.kept || aside.path != path || db::closedFileState(path) != aside.state)
        return false;
    // A connection that already keeps remainders of its own has counted them itself.
    if (std::dynamic_pointer_cast<KeptRemainders>(database.rowWatch()))
        return false;
    aside.kept->takeOverFor(database);
    database.setRowWatch(aside.kept);
    return true;
}

std::map<long long, double> BatchBalance::keptRemainders(db::Database& database)
{
    const std::shared_ptr<KeptRemainders> kept = keptRemaindersOf(database);
    if (!kept->bringUpToDate(database))
        return {};
    return kept->remainders();
}

std::optional<QList<long long>> BatchBalance::latestReceivedBatches(db::Database& database, const QList<long long>& productIds,
                                                                   long long storeId, const QDate& date)
{
    const std::shared_ptr<KeptRemainders> kept = keptRemaindersOf(database);
    if (!kept->bringUpToDate(database))
        return std::nullopt;
    QList<long long> ids;
    for (long long product : productIds)
        ids << kept->latestReceived(product, storeId, date.isValid() ? date : QDate::currentDate());
    return ids;
}

std::optional<int> BatchBalance::receivedBatchCount(db::Database& database, long long productId, long long storeId, long long unitId,
                                                   const QDate& date)
{
    const std::shared_ptr<KeptRemainders> kept = keptRemaindersOf(database);
    if (!kept->bringUpToDate(database))
        return std::nullopt;
    return kept->receivedCount(productId, storeId, unitId, date.isValid() ? date : QDate::currentDate());
}

void BatchBalance::keepRemainders(db::Database& database)
{
    keptRemaindersOf(database)->bringUpToDate(database);
}

std::set<std::pair<long long, long long>> BatchBalance::receivedProductUnits(db::Database& database, long long storeId,
                                                                          const QDate& date)
{
    const QDate day = date.isValid() ? date : QDate::currentDate();
    const std::shared_ptr<KeptRemainders> kept = keptRemaindersOf(database);
    if (kept->bringUpToDate(database))
        return kept->productUnits(storeId, day);
    std::set<std::pair<long long, long long>> result;
    BalanceScope scope;
    scope.date = day;
    scope.storeId = storeId;
    for (const BatchStock& stock : compute(database, scope))
        result.insert({stock.productId, stock.unitId});
    return result;
}
