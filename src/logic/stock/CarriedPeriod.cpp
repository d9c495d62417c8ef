/*
 * Keeps a record in the user's settings of which database file had its store balances carried into
 * a new file, and words the question asked when a later change would move those balances. The
 * record is made in two steps: it is written as pending before the new file takes its name, then
 * confirmed; a pending one left by an interrupted run is settled at the next start. For the
 * question, balances are read before and after the change, compared, and the differing lines are
 * put into the text.
 */
#include "logic/stock/CarriedPeriod.h"

#include "logic/stock/StoreReports.h"
#include "platform/core/Settings.h"
#include "platform/db/JetValue.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <cmath>

namespace {

const QString kSection = QStringLiteral("User");
const QString kKey = QStringLiteral("CarriedPeriods");

// A file as the record names it, whichever way its path was written.
QString fileKey(const QString& path)
{
    const QFileInfo info(path);
    // The canonical path is empty for a file that does not exist, so the absolute path stands in.
    // While the file exists, relative paths and links to it lead to one key.
    const QString canonical = info.canonicalFilePath();
    return QDir::cleanPath(canonical.isEmpty() ? info.absoluteFilePath() : canonical);
}

// The record: one line a file, "file\tyyyy-MM-dd\tnew file". One made before its new file took its name
// goes on with "\tpending\t" and the line it replaced (its date and new file, or two empty fields):
// kept once the file is there, put back to the earlier one when it never came.
const QString kPending = QStringLiteral("pending");

QStringList records()
{
    // Skipping empty parts makes a setting that was never saved an empty list, not a list with one
    // blank line.
    return GetSetting(kSection, kKey).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Writes the records with the line of `key` replaced by `line` (removed when empty).
void replaceRecord(const QString& key, const QString& line)
{
    QStringList kept;
    // The tab belongs to the prefix: without it the key of "base.md" would also drop the record of
    // "base.mdb". Records of other files are written back as they were.
    for (const QString& old : records())
        if (!old.startsWith(key + QLatin1Char('\t')))
            kept << old;
    if (!line.isEmpty())
        kept << line;
    SaveSetting(kSection, kKey, kept.join(QLatin1Char('\n')));
}

// The line of `key`, split; empty when none.
QStringList recordOf(const QString& key)
{
    QStringList found;
    for (const QString& line : records()) {
        const QStringList parts = line.split(QLatin1Char('\t'));
        // A confirmed record has three fields and a pending one six; lines of another length are
        // ignored. Should a key occur twice, the later line wins.
        if ((parts.size() == 3 || parts.size() == 6) && parts[0] == key)
            found = parts;
    }
    return found;
}

QString figures(double quantity, double sum)
{
    const QLocale ru(QLocale::Russian, QLocale::Russia);
    return QStringLiteral("%1 на %2").arg(ru.toString(quantity, 'f', 3), ru.toString(sum, 'f', 2));
}

}  // namespace

// A pending record answers here just as a confirmed one does, since the date and the new file
// stand in the same fields of both. With no record the result has an invalid date.
CarriedPeriod CarriedPeriodOf(const QString& databasePath)
{
    const QStringList parts = recordOf(fileKey(databasePath));
    if (parts.isEmpty())
        return {};
    return {QDate::fromString(parts[1], Qt::ISODate), parts[2]};
}

void RememberCarriedPeriod(const QString& databasePath, const QDate& date, const QString& newFile)
{
    const QString key = fileKey(databasePath);
    // The line it replaces, for the case the new file never takes its name.
    QStringList earlier = recordOf(key).mid(1, 2);
    // With no earlier record two empty fields are put in, so that a pending line has six fields in
    // either case; that count is how the other functions know it.
    if (earlier.size() != 2)
        earlier = QStringList{QString(), QString()};
    replaceRecord(key, (QStringList{key, date.toString(Qt::ISODate), QDir::toNativeSeparators(newFile), kPending} + earlier)
                           .join(QLatin1Char('\t')));
}

void ConfirmCarriedPeriod(const QString& databasePath)
{
    const QString key = fileKey(databasePath);
    const QStringList parts = recordOf(key);
    // Cuts the pending mark and the earlier record off. A record already confirmed, or none at
    // all, is left alone, so a second call changes nothing.
    if (parts.size() == 6)
        replaceRecord(key, parts.mid(0, 3).join(QLatin1Char('\t')));
}

QString MendCarriedPeriod(const QString& databasePath)
{
    const QString key = fileKey(databasePath);
    const QStringList parts = recordOf(key);
    if (parts.size() != 6 || parts[3] != kPending)
        return QString();
    // The path was stored with native separators and is turned back before the check. If the file
    // is there, only the confirmation was missed.
    if (QFileInfo::exists(QDir::fromNativeSeparators(parts[2]))) {
        ConfirmCarriedPeriod(databasePath);
        return QString();
    }
    // An empty earlier date means there was nothing before, and the line is removed; otherwise the
    // earlier date and file become a confirmed record of three fields again.
    replaceRecord(key, parts[4].isEmpty() ? QString() : QStringList{key, parts[4], parts[5]}.join(QLatin1Char('\t')));
    return QStringLiteral("Запись о переносе остатков склада на конец дня %1 в новую базу данных %2 снята: прошлая работа "
                          "программы прервалась до того, как этот файл был создан, и его нет.")
        .arg(QDate::fromString(parts[1], Qt::ISODate).toString(QStringLiteral("dd.MM.yyyy")), parts[2]);
}

CarriedBalances CarriedBalancesAt(db::Database& database, const QDate& date)
{
    CarriedBalances balances;
    for (const StoreBalanceLine& line : StoreBalancesAt(database, 0, date)) {
        // The first line of a key creates an entry with zero figures and later ones add to it:
        // lines of 2 and 3 of one product in the same store and unit give 5.
        CarriedBalance& b = balances[{line.storeId, line.productId, line.unitId}];
        b.store = line.store;
        b.product = line.product;
        b.unit = line.unit;
        b.quantity += line.quantity;
        b.sum += line.sum;
    }
    return balances;
}

QStringList CarriedBalanceChanges(const CarriedBalances& before, const CarriedBalances& after)
{
    QStringList changes;
    // Compares at the precision shown, three places for quantities and two for sums, so the noise
    // of adding doubles (0.1 + 0.2 against 0.3) is not reported as a change.
    const auto same = [](double a, double b, int digits) {
        return db::JetValue::roundHalfEven(a, digits) == db::JetValue::roundHalfEven(b, digits);
    };
    auto describe = [&](const CarriedBalance* was, const CarriedBalance* now) {
        // At least one of the two pointers must be set. The names come from the later state when
        // it has the key, and the side without it is shown as zeros.
        const CarriedBalance& named = now ? *now : *was;
        changes << QStringLiteral("%1 · %2, %3: %4 -> %5")
                       .arg(named.store, named.product, named.unit, figures(was ? was->quantity : 0, was ? was->sum : 0),
                            figures(now ? now->quantity : 0, now ? now->sum : 0));
    };
    for (const auto& [key, was] : before) {
        const auto now = after.find(key);
        if (now == after.end())
            describe(&was, nullptr);
        else if (!same(was.quantity, now->second.quantity, 3) || !same(was.sum, now->second.sum, 2))
            describe(&was, &now->second);
    }
    // The first loop cannot see keys that exist only after the change. They are added here, behind
    // the changed and vanished ones.
    for (const auto& [key, now] : after)
        if (!before.count(key))
            describe(nullptr, &now);
    return changes;
}

QString CarriedPeriodQuestion(const CarriedPeriod& period, const QStringList& changes)
{
    return QStringLiteral("Остатки склада на конец дня %1 перенесены в новую базу данных %2. Это изменение меняет их, а в новой "
                          "базе данных они останутся прежними:\n%3\n\nСохранить изменение?")
        .arg(period.date.toString(QStringLiteral("dd.MM.yyyy")), period.newFile, changes.join(QLatin1Char('\n')));
}
