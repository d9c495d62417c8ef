/*
 * Checks a database for damage, either through an open connection or as a file on disk.
 * CheckDatabase takes the engine's findings first and then counts broken references with one query
 * per row of the rule table; the verdict and the text are worked out from the report's fields when
 * asked for. The file checks go through one helper that turns an engine result or an exception
 * into a state. The aside variant runs the file check on a worker thread and waits for it, so both
 * threads can use one result without a lock.
 */
#include "data/maintenance/DatabaseCheck.h"

#include "data/common/DbAccess.h"
#include "platform/db/Database.h"
#include "platform/db/DbError.h"

#include <QDir>
#include <QFileInfo>
#include <QThread>

namespace {

// The names go into the SQL text unquoted, so they must be plain identifiers. The parent's key
// column is not part of a rule: the query takes it to be `id`.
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

}  // namespace

bool DatabaseCheckReport::sound() const
{
    // A query that failed leaves its count at 0, so the failure text has to be tested as well as
    // the counts.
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
    // The sum decides whether the "no faults" line appears. After a failure that line is held
    // back, since a zero may then mean a query that did not run.
    long long dangling = 0;
    for (const Reference& r : references) {
        if (r.dangling <= 0)
            continue;
        dangling += r.dangling;
        // The first arg call fills %1 to %3 in a single pass and leaves %4 for the number.
        lines << QStringLiteral("%1 (%2.%3): %4").arg(r.description, r.childTable, r.childField).arg(r.dangling);
    }
    if (dangling == 0 && failure.isEmpty())
        lines << QStringLiteral("Связи между таблицами: нарушений не найдено.");
    if (!failure.isEmpty())
        lines << QStringLiteral("Проверка не завершена: ") + failure;
    lines << QString();
    // Taken from sound(), so the last line of the report agrees with what a caller of sound()
    // gets.
    lines << (sound() ? QStringLiteral("Итог: ошибок не найдено.") : QStringLiteral("Итог: найдены ошибки."));
    return lines.join(QLatin1Char('\n'));
}

DatabaseCheckReport CheckDatabase(db::Database& database)
{
    DatabaseCheckReport report;
    report.databasePath = database.path();
    report.checkedAt = QDateTime::currentDateTime();
    try {
        // An exception here is listed as a page problem, so the report calls the file damaged and
        // advises restoring a copy. The reference queries are still tried afterwards.
        report.pageProblems = database.integrityProblems();
    } catch (const std::exception& e) {
        report.pageProblems << QString::fromUtf8(e.what());
    }
    for (const ReferenceRule& rule : kRules) {
        DatabaseCheckReport::Reference r{QString::fromUtf16(rule.description), QString::fromUtf16(rule.childTable),
                                         QString::fromUtf16(rule.childField), QString::fromUtf16(rule.parentTable), 0};
        // A rule with either table absent is left out of the report and counts neither as a fault
        // nor as a failure.
        if (!database.hasTable(r.childTable) || !database.hasTable(r.parentTable))
            continue;
        // With child values NULL, 0, 5 and 9 and a single parent id 5, the count is 1, for the 9.
        // NOT IN matches nothing once its list holds a NULL, so the count relies on parent ids
        // being set.
        const QString sql = QStringLiteral("SELECT count(*) AS d FROM %1 WHERE %2 IS NOT NULL AND %2<>0 AND %2 NOT IN "
                                           "(SELECT id FROM %3)")
                                .arg(r.childTable, r.childField, r.parentTable);
        try {
            auto rs = database.openRecordset(sql, db::RecordsetType::Snapshot);
            r.dangling = rs->eof() ? 0 : rs->value(QStringLiteral("d")).toLongLong();
        } catch (const std::exception& e) {
            // The loop goes on, so the other rules are still counted; when several queries fail,
            // the last reason is the one kept.
            report.failure = QString::fromUtf8(e.what());
        }
        report.references << r;
    }
    return report;
}

namespace {

// The check's finding, or what kept it from running, as the start tells it.
template <typename Check> DatabaseFileCheck fileCheckOf(Check&& check)
{
    // The result starts as Sound and finished. A check that throws leaves `finished` true, so a
    // caller has to look at the state first.
    DatabaseFileCheck result;
    try {
        const db::QuickCheckResult checked = check();
        result.finished = checked.finished;
        result.damaged = checked.damaged;
        if (!checked.sound())
            result.state = DatabaseFileCheck::Damaged;
    } catch (const db::DatabaseDamagedError&) {
        // This handler must stay ahead of the general one, which would otherwise report CannotTell
        // if the damage error derives from std::exception.
        result.state = DatabaseFileCheck::NotADatabase;
    } catch (const std::exception&) {
        result.state = DatabaseFileCheck::CannotTell;
    }
    return result;
}

}  // namespace

DatabaseFileCheck CheckDatabaseFile(const QString& path, int milliseconds)
{
    return fileCheckOf([&] { return db::Database::quickCheckFile(path, milliseconds); });
}

DatabaseFileCheck CheckDatabaseFileInUse(const QString& path, const std::atomic<bool>& stop)
{
    // `stop` is held by reference and must outlive the call, which blocks the calling thread.
    return fileCheckOf([&] { return db::Database::quickCheckFileInUse(path, stop); });
}

DatabaseFileCheck CheckDatabaseFileAside(const QString& path, int milliseconds, std::function<void()> thenAside)
{
    DatabaseFileCheck result;
    // The lambda captures locals by reference, which holds because this function does not return
    // before the worker has ended. The wait must also come before the unique_ptr deletes the
    // thread object, as a running QThread must not be destroyed.
    std::unique_ptr<QThread> worker(QThread::create([&] {
        const QFileInfo file(path);
        // A file of exactly 67108864 bytes is still checked here; one byte more leaves it for
        // later. A path that is not a file takes the other branch, so the check itself reports it.
        if (file.isFile() && file.size() > CheckedWholeAtStartBytes) {
            result.finished = false;
            result.leftForLater = true;
        } else {
            result = CheckDatabaseFile(path, milliseconds);
        }
        // The state is still Sound for a file left for later and for a check that ran out of time
        // without findings, so the follow-up runs for those too.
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
