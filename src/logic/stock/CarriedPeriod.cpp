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
    const QString canonical = info.canonicalFilePath();
    return QDir::cleanPath(canonical.isEmpty() ? info.absoluteFilePath() : canonical);
}

// The record: one line a file, "file\tyyyy-MM-dd\tnew file".
QStringList records()
{
    return GetSetting(kSection, kKey).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QString figures(double quantity, double sum)
{
    const QLocale ru(QLocale::Russian, QLocale::Russia);
    return QStringLiteral("%1 на %2").arg(ru.toString(quantity, 'f', 3), ru.toString(sum, 'f', 2));
}

}  // namespace

CarriedPeriod CarriedPeriodOf(const QString& databasePath)
{
    const QString key = fileKey(databasePath);
    CarriedPeriod found;
    for (const QString& line : records()) {
        const QStringList parts = line.split(QLatin1Char('\t'));
        if (parts.size() == 3 && parts[0] == key)
            found = {QDate::fromString(parts[1], Qt::ISODate), parts[2]};
    }
    return found;
}

void RememberCarriedPeriod(const QString& databasePath, const QDate& date, const QString& newFile)
{
    const QString key = fileKey(databasePath);
    QStringList kept;
    for (const QString& line : records())
        if (!line.startsWith(key + QLatin1Char('\t')))
            kept << line;
    kept << QStringList{key, date.toString(Qt::ISODate), QDir::toNativeSeparators(newFile)}.join(QLatin1Char('\t'));
    SaveSetting(kSection, kKey, kept.join(QLatin1Char('\n')));
}

CarriedBalances CarriedBalancesAt(db::Database& database, const QDate& date)
{
    CarriedBalances balances;
    for (const StoreBalanceLine& line : StoreBalancesAt(database, 0, date)) {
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
    const auto same = [](double a, double b, int digits) {
        return db::JetValue::roundHalfEven(a, digits) == db::JetValue::roundHalfEven(b, digits);
    };
    auto describe = [&](const CarriedBalance* was, const CarriedBalance* now) {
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
