#include "logic/stock/KeptRemainders.h"

#include "data/maintenance/DatabaseCheck.h"
#include "platform/db/Database.h"
#include "platform/db/DatabaseFile.h"

#include "platform/core/LongWork.h"
#include "platform/core/StopPoint.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QFileInfo>
#include <QIODevice>
#include <QMutex>
#include <QThread>

namespace batchbalance {

std::shared_ptr<KeptRemainders> keptRemaindersOf(db::Database& database)
{
    std::shared_ptr<KeptRemainders> kept = std::dynamic_pointer_cast<KeptRemainders>(database.rowWatch());
    // A question asked while the count beside the work is under way waits for it (the user sees that it
    // does) rather than count the whole history again on its own thread.
    if (!kept && BatchBalance::awaitCountBeside(database))
        kept = std::dynamic_pointer_cast<KeptRemainders>(database.rowWatch());
    if (!kept) {
        kept = std::make_shared<KeptRemainders>();
        database.setRowWatch(kept);
    }
    return kept;
}

namespace {

// The remainders as the file keeps them: a mark of their layout, the number of batches and every
// batch. (What guards them against a write since, a damage or another program is the database layer's.)
constexpr quint32 kKeptMagic = 0x4b524d32;   // "KRM2"
constexpr int kKeptStreamVersion = QDataStream::Qt_6_0;

QDataStream& operator<<(QDataStream& out, const Issued& issued)
{
    return out << issued.quantity << issued.atMost << issued.latest;
}

QDataStream& operator>>(QDataStream& in, Issued& issued)
{
    return in >> issued.quantity >> issued.atMost >> issued.latest;
}

// The most batches whose figures the end keeps in the file. Kept figures spare the start a count of the
// whole history, but they are read whole before the window and written whole at the end: for a history of
// several ten-year stores (millions of batches, hundreds of MB of figures) that takes longer than the
// count the start then makes beside the work, so nothing is kept for it.
constexpr qsizetype kKeptBatchesAtMost = 250000;
// The most bytes of kept figures a start reads (those of kKeptBatchesAtMost batches, with room): larger
// ones, which this program does not keep, are not read but counted anew.
constexpr qint64 kKeptBytesAtMost = 64LL * 1024 * 1024;

QByteArray keptBytes(const KeptRemainders& kept)
{
    QByteArray body;
    QDataStream out(&body, QIODevice::WriteOnly);
    out.setVersion(kKeptStreamVersion);
    qint64 count = 0;
    kept.eachKept([&](const BatchStock&, const IssuedOfKinds&) { ++count; });
    out << kKeptMagic << count;
    kept.eachKept([&](const BatchStock& b, const IssuedOfKinds& issued) {
        out << qint64(b.batchId) << qint64(b.productId) << qint64(b.storeId) << qint64(b.unitId) << b.received << b.expensed
            << b.writtenOff << b.receivedOn << b.lastIssuedOn << issued.first << issued.second;
    });
    return body;
}

// The batches `bytes` holds; std::nullopt for anything not whole and of this layout.
std::optional<std::vector<std::pair<BatchStock, IssuedOfKinds>>> keptFromBytes(const QByteArray& bytes)
{
    QDataStream in(bytes);
    in.setVersion(kKeptStreamVersion);
    quint32 magic = 0;
    qint64 count = 0;
    in >> magic >> count;
    if (in.status() != QDataStream::Ok || magic != kKeptMagic || count < 0 || count > bytes.size())
        return std::nullopt;
    std::vector<std::pair<BatchStock, IssuedOfKinds>> batches;
    batches.reserve(size_t(count));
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
        batches.emplace_back(b, issued);
    }
    if (in.status() != QDataStream::Ok || !in.atEnd())
        return std::nullopt;
    return batches;
}

// The files found damaged, whose close keeps nothing.
QMutex g_damagedMutex;
QSet<QString> g_damaged;

// The remainders had aside, for the connection that opens their file next: the file, the stamp of its
// counted tables they hold for (std::nullopt: the file has no guard of them yet) and the figures.
struct CountedAside {
    QString path;
    std::optional<long long> stamp;
    std::shared_ptr<KeptRemainders> kept;
    // Counted beside the work: the program's writes up to the count's start, which must be all it has
    // made when the figures are taken over.
    std::optional<unsigned> writes;
};

// The connection of a count beside the work under way, for a stop to interrupt; the file counted and
// the program's writes it counts after while it is under way (from its start to its figures had aside).
QMutex g_besideMutex;
db::Database* g_beside = nullptr;
bool g_besideStopped = false;
QString g_besidePath;
std::optional<unsigned> g_besideWrites;

QMutex g_asideMutex;
CountedAside g_aside;

}  // namespace

}  // namespace batchbalance

using namespace batchbalance;

QString BatchBalance::keptRemaindersName()
{
    return QStringLiteral("остатки партий");
}

QStringList BatchBalance::remaindersCountedFrom()
{
    QStringList tables;
    for (const auto& [table, column] : KeptRemainders().watchedColumns())
        tables << table;
    return tables;
}

void BatchBalance::fileFoundDamaged(const QString& path)
{
    QMutexLocker lock(&g_damagedMutex);
    g_damaged.insert(QFileInfo(path).absoluteFilePath());
}

void BatchBalance::closeKeepingRemainders(db::Database& database)
{
    if (!database.isOpen())
        return;
    bool damaged = false;
    {
        QMutexLocker lock(&g_damagedMutex);
        damaged = g_damaged.contains(QFileInfo(database.path()).absoluteFilePath());
    }
    const std::shared_ptr<KeptRemainders> kept = std::dynamic_pointer_cast<KeptRemainders>(database.rowWatch());
    try {
        // A file this run did not change keeps what it has, byte for byte; one whose kept figures
        // still hold needs nothing more. The end counts no whole history (on a large file that is
        // seconds of a program whose window has gone): figures never counted in this run, or lost to
        // another connection's write, are left to the next start's count.
        if (!damaged && kept && database.transactionLevel() == 0 && database.rowsChangedSinceOpen() > 0
            && kept->batchCount() <= kKeptBatchesAtMost && !kept->needsWholeCount(database)
            && !database.keptFigures(keptRemaindersName(), remaindersCountedFrom(), kKeptBytesAtMost)
            && kept->bringUpToDateInPart(database))
            database.keepFigures(keptRemaindersName(), remaindersCountedFrom(), keptBytes(*kept));
    } catch (const std::exception&) {
        // (the next start counts them)
    }
    database.close();
}

bool BatchBalance::countRemaindersAside(const QString& path)
{
    {
        QMutexLocker lock(&g_asideMutex);
        g_aside = CountedAside();
    }
    const QString absolute = QFileInfo(path).absoluteFilePath();
    auto kept = std::make_shared<KeptRemainders>();
    std::optional<long long> stamp;
    bool fromFile = false;
    try {
        // Read as a file being checked: a file with objects the program does not make is not this
        // count's to accept, and its journal is left as it is. The connection holds the file alone
        // while it reads, so the stamp and the figures are of one state of it.
        db::CheckedOpening readOnly([](const QString&, const QStringList&) { return false; });
        std::unique_ptr<db::Database> database = db::Database::open(absolute, true);
        stamp = database->countedStamp(remaindersCountedFrom());
        if (const std::optional<QByteArray> bytes = database->keptFigures(keptRemaindersName(), remaindersCountedFrom(), kKeptBytesAtMost))
            if (const auto batches = keptFromBytes(*bytes)) {
                kept->keepCounted(*batches);
                fromFile = true;
            }
        // A file too large to be read whole at the start is counted beside the work once the window
        // shows (countRemaindersBeside), not here.
        if (!fromFile && QFileInfo(absolute).size() > CheckedWholeAtStartBytes)
            return false;
        if (!fromFile && !kept->bringUpToDate(*database))
            return false;
        database->close();
    } catch (const std::exception&) {
        return false;
    }
    QMutexLocker lock(&g_asideMutex);
    g_aside = CountedAside{absolute, stamp, std::move(kept), std::nullopt};
    return fromFile;
}

bool BatchBalance::takeRemaindersCountedAside(db::Database& database)
{
    CountedAside aside;
    {
        QMutexLocker lock(&g_asideMutex);
        std::swap(aside, g_aside);
    }
    const QString path = QFileInfo(database.path()).absoluteFilePath();
    if (!aside.kept || aside.path != path)
        return false;
    // A connection that already keeps remainders of its own has counted them itself.
    if (std::dynamic_pointer_cast<KeptRemainders>(database.rowWatch()))
        return false;
    try {
        if (aside.writes) {
            // Counted beside the work: nothing of the program was written since the count began.
            if (db::Database::fileWritesSoFar() != *aside.writes || database.transactionLevel() != 0)
                return false;
        } else if (aside.stamp) {
            // Any write to the counted tables since, by whichever program, raised the stamp.
            if (database.countedStamp(remaindersCountedFrom()) != aside.stamp)
                return false;
        } else if (database.rowsChangedSinceOpen() != 0 || database.countedStamp(remaindersCountedFrom())) {
            // A file without the guard yet (kept by no end of this program): taken only while its
            // opening wrote nothing, the count and the opening following each other at once.
            return false;
        }
    } catch (const std::exception&) {
        return false;
    }
    aside.kept->takeOverFor(database);
    database.setRowWatch(aside.kept);
    return true;
}

bool BatchBalance::countRemaindersBeside(const QString& path, unsigned writes)
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
    if (db::Database::fileWritesSoFar() != writes)
        return false;
    {
        QMutexLocker lock(&g_besideMutex);
        g_besidePath = absolute;
        g_besideWrites = writes;
    }
    struct UnderWay {
        ~UnderWay()
        {
            QMutexLocker lock(&g_besideMutex);
            g_besideWrites.reset();
        }
    } underWay;
    auto kept = std::make_shared<KeptRemainders>();
    try {
        std::unique_ptr<db::Database> database = db::Database::openBeside(absolute);
        {
            QMutexLocker lock(&g_besideMutex);
            if (g_besideStopped)
                return false;
            g_beside = database.get();
        }
        StopPoint("remainders-count-beside");
        const bool counted = kept->bringUpToDate(*database);
        {
            QMutexLocker lock(&g_besideMutex);
            g_beside = nullptr;
        }
        database->close();
        // (a write meanwhile may have moved the pages read: the figures are not of one state of the file)
        if (!counted || db::Database::fileWritesSoFar() != writes)
            return false;
    } catch (const std::exception&) {
        QMutexLocker lock(&g_besideMutex);
        g_beside = nullptr;
        return false;
    }
    QMutexLocker lock(&g_asideMutex);
    g_aside = CountedAside{absolute, std::nullopt, std::move(kept), writes};
    return true;
}

bool BatchBalance::awaitCountBeside(db::Database& database)
{
    const QString path = QFileInfo(database.path()).absoluteFilePath();
    const auto underWay = [&] {
        QMutexLocker lock(&g_besideMutex);
        return g_besideWrites && *g_besideWrites == db::Database::fileWritesSoFar() && g_besidePath == path;
    };
    // (only the window's thread waits, and only for figures it may take: nothing written since)
    if (!QCoreApplication::instance() || QThread::currentThread() != QCoreApplication::instance()->thread()
        || database.transactionLevel() != 0 || !underWay())
        return false;
    LongWork work(QStringLiteral("Подсчитываются остатки на складе..."), 0);
    while (underWay()) {
        work.step(0);
        QThread::msleep(20);
    }
    return takeRemaindersCountedAside(database);
}

void BatchBalance::stopCountingBeside(bool stopped)
{
    QMutexLocker lock(&g_besideMutex);
    g_besideStopped = stopped;
    if (stopped && g_beside)
        g_beside->interrupt();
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
