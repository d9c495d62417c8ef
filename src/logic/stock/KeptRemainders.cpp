#include "logic/stock/KeptRemainders.h"

#include "platform/db/Database.h"
#include "platform/db/DatabaseFile.h"

#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QThread>

#include <ctime>
#include <sys/stat.h>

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

// What tells one state of a closed database file from another: the file itself and when its content
// last changed. Every write of the engine into the file changes its time of change, and a file put in
// its place is another file; a log beside it holds changes not yet in the file.
struct FileState {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = -1;
    long long changedSeconds = 0;
    long long changedNanoseconds = 0;
    off_t logSize = 0;
    bool operator==(const FileState&) const = default;
};

FileState fileStateOf(const QString& path)
{
    FileState state;
    const QByteArray native = QFile::encodeName(QFileInfo(path).absoluteFilePath());
    struct stat st {};
    if (::stat(native.constData(), &st) != 0)
        return state;
    state.device = st.st_dev;
    state.inode = st.st_ino;
    state.size = st.st_size;
    state.changedSeconds = st.st_mtim.tv_sec;
    state.changedNanoseconds = st.st_mtim.tv_nsec;
    struct stat log {};
    if (::stat((native + "-wal").constData(), &log) == 0)
        state.logSize = log.st_size;
    return state;
}

// The remainders last counted aside, for the connection that opens their file next.
struct CountedAside {
    QString path;
    FileState state;
    std::shared_ptr<KeptRemainders> kept;
};

QMutex g_asideMutex;
CountedAside g_aside;

}  // namespace

}  // namespace batchbalance

using namespace batchbalance;

void BatchBalance::countRemaindersAside(const QString& path)
{
    {
        QMutexLocker lock(&g_asideMutex);
        g_aside = CountedAside();
    }
    const QString absolute = QFileInfo(path).absoluteFilePath();
    auto kept = std::make_shared<KeptRemainders>();
    try {
        // Read as a file being checked: a file with objects the program does not make is not this
        // count's to accept, and its journal is left as it is.
        db::CheckedOpening readOnly([](const QString&, const QStringList&) { return false; });
        std::unique_ptr<db::Database> database = db::Database::open(absolute, true);
        if (!kept->bringUpToDate(*database))
            return;
        database->close();
    } catch (const std::exception&) {
        return;
    }
    // (taken after the close: what the connection folded into the file on closing is in the state)
    const FileState state = fileStateOf(absolute);
    if (state.size < 0 || state.logSize != 0)
        return;
    // The system stamps a change with a clock that moves in steps of a few milliseconds: a file written
    // within the step its last change was stamped in would keep its time. The state is kept once that
    // clock has moved past the file's time, so that any later write changes it.
    const auto coarseNow = [] {
        timespec now{};
        clock_gettime(CLOCK_REALTIME_COARSE, &now);
        return std::pair<long long, long long>(now.tv_sec, now.tv_nsec);
    };
    const std::pair<long long, long long> changed(state.changedSeconds, state.changedNanoseconds);
    for (int waited = 0; coarseNow() <= changed; ++waited) {
        if (waited >= 100)
            return;
        QThread::msleep(1);
    }
    if (fileStateOf(absolute) != state)
        return;
    QMutexLocker lock(&g_asideMutex);
    g_aside = CountedAside{absolute, state, std::move(kept)};
}

bool BatchBalance::takeRemaindersCountedAside(db::Database& database)
{
    CountedAside aside;
    {
        QMutexLocker lock(&g_asideMutex);
        std::swap(aside, g_aside);
    }
    const QString path = QFileInfo(database.path()).absoluteFilePath();
    if (!aside.kept || aside.path != path || fileStateOf(path) != aside.state)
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
