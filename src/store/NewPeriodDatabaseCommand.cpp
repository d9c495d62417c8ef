#include "store/NewPeriodDatabaseCommand.h"

#include "data/common/ActionLog.h"
#include "data/common/AppState.h"
#include "data/common/ManualChapters.h"
#include "data/maintenance/DatabaseCopies.h"
#include "dialogs/FileChoosers.h"
#include "dialogs/InputCodes.h"
#include "dialogs/ReportParameterDialog.h"

#include <QPushButton>
#include "logic/stock/CarriedPeriod.h"
#include "logic/stock/NewPeriodDatabase.h"
#include "logic/stock/StoreReports.h"
#include "platform/core/ManualHelp.h"
#include "platform/core/Messages.h"
#include "platform/core/PartialFile.h"
#include "platform/core/Settings.h"
#include "platform/core/StatusReporter.h"
#include "platform/core/StopPoint.h"
#include "platform/db/UnfinishedAction.h"
#include "platform/db/Database.h"

#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <algorithm>
#include <optional>
#include <sys/file.h>
#include <tuple>

namespace {

QString dayText(const QDate& date)
{
    return date.toString(QStringLiteral("dd.MM.yyyy"));
}

QString native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

// What a balance is, whatever the batch's row: its store, product, unit, quantity, price and use-by date.
using BalanceKey = std::tuple<long long, long long, long long, double, double, qint64>;

std::vector<BalanceKey> balanceKeys(db::Database& database, const QDate& date)
{
    std::vector<BalanceKey> keys;
    for (const StoreBalanceLine& b : StoreBalancesAt(database, 0, date))
        keys.emplace_back(b.storeId, b.productId, b.unitId, b.quantity, b.price, b.useBy.isValid() ? b.useBy.toJulianDay() : 0);
    std::sort(keys.begin(), keys.end());
    return keys;
}

}  // namespace

std::function<QString(const QString&)>& newPeriodFileChooser()
{
    static std::function<QString(const QString&)> chooser = [](const QString& suggested) {
        return ChooseFileToSave(QStringLiteral("Новая база данных"), suggested, QStringLiteral("База данных (*.db)"));
    };
    return chooser;
}

void NewPeriodDatabaseCommand(const std::function<bool(const QString& path)>& switchTo)
{
    db::Database* source = currentDatabase();
    if (!source)
        return;
    const QDate today = QDate::currentDate();
    QDate date = QDate(today.year(), today.month(), 1).addDays(-1);
    if (!AskReportParameters(
            InputMenuRequirementDay, QStringLiteral("Переход на новую базу данных"),
            [&date](ReportParameterDialog& dialog) {
                dialog.dayFrame->setTitle(QStringLiteral("Остатки склада на конец дня:"));
                ManualHelp::setChapter(&dialog, ManualChapters::StorekeeperMonth);
                // The dialog prints nothing: its button makes the new database.
                dialog.printButton->setText(QStringLiteral("Создать"));
                dialog.dayDate->setDate(date);
            },
            [&date](ReportParameterDialog& dialog) { date = dialog.dayDate->date(); }))
        return;

    const QFileInfo current(source->path());
    QString path = newPeriodFileChooser()(
        current.dir().filePath(QStringLiteral("%1 с %2.db").arg(current.completeBaseName(), dayText(date.addDays(1)))));
    if (path.isEmpty())
        return;
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".db");
    if (DatabaseCopies::sameFile(path, source->path())) {
        Messages::warning(QStringLiteral("Новая база данных не может заменить открытую: выберите другое имя файла."));
        return;
    }
    if (!Messages::askYesNo(
            QStringLiteral("Будет создана новая база данных %1 для нового учетного периода. В нее перейдут организация, "
                           "справочники, технологические карты, нормы питания и план-меню, а склад начнется с остатков на "
                           "конец дня %2: по приходу \"Ввод остатков\" на каждый склад и поставщика, каждая партия со своей "
                           "ценой, сроком годности и поставщиком. Документы (приходы, расходы, списания, заказы, меню на день, "
                           "меню-требования, журналы) в нее не переносятся. Открытая база данных не изменится.\n\nПродолжить?")
                .arg(native(path), dayText(date))))
        return;

    // The new file is made aside, under a partial file's name of this program beside its place, and
    // takes its name last, whole and with the record of the carried period made: a kill on the way
    // leaves nothing under the name (what is aside goes at the next start), and the next start of this
    // database says the transition was not made.
    std::optional<UnfinishedAction> transition;
    transition.emplace(QStringLiteral("переход на новую базу данных %1").arg(native(path)),
                       QStringLiteral("новая база данных не создана, открытая база данных не изменилась"), source->path());
    const QString folder = QFileInfo(path).absolutePath();
    // The folder is listed while the file is made there, so that what a kill leaves goes at the next start.
    DatabaseCopies::rememberCopyFolder(folder);
    PartialFile made(path);
    const QString aside = made.path();
    StatusReporter& status = StatusReporter::current();
    status.setStatusText(QStringLiteral("Создание новой базы данных..."));
    QString copyFailure = made.isOpen() ? QString() : made.error();
    if (copyFailure.isEmpty()) {
        try {
            const db::QuickCheckResult checked = source->backupInto(aside, true, path);
            if (!checked.sound())
                copyFailure = QStringLiteral("копия открытой базы данных записана с повреждениями.");
        } catch (const std::exception& e) {
            copyFailure = QString::fromUtf8(e.what());
        }
    }
    if (!copyFailure.isEmpty()) {
        made.discard();
        DatabaseCopies::forgetCopyFolder(folder);
        status.setStatusText(QString());
        Messages::error(QStringLiteral("Новая база данных не создана. ") + copyFailure);
        return;
    }
    StopPoint("new-period-copied");
    // The engine takes the file with a lock of its own while it fills it.
    made.unlock();
    NewPeriodCounts counts;
    QString failure;
    try {
        auto target = db::Database::open(aside, true);
        status.setStatusText(QStringLiteral("Перенос остатков склада на конец дня %1...").arg(dayText(date)));
        counts = FillNewPeriodDatabase(*source, *target, date, [&status](int done, int total) {
            if (done == 1)
                status.setProgressRange(total);
            status.setProgressValue(done);
        });
        // The new store must hold what the old one held, batch by batch.
        if (balanceKeys(*target, date) != balanceKeys(*source, date))
            failure = QStringLiteral("остатки новой базы данных не совпали с остатками на конец дня %1.").arg(dayText(date));
        target->close();
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    // Locked again as a partial file being written, till it takes its name.
    ::flock(made.handle(), LOCK_EX | LOCK_NB);
    StopPoint("new-period-filled");
    status.setProgressRange(0);
    // A later change to the old period's balances is put to the user before it is kept: the record is
    // made before the file takes its name, and taken back when it cannot.
    const QString recordBefore = GetSetting(QStringLiteral("User"), QStringLiteral("CarriedPeriods"));
    if (failure.isEmpty()) {
        // The record is kept only with its file: a kill before the rename leaves it to the next start,
        // which puts the earlier one back.
        RememberCarriedPeriod(source->path(), date, path);
        StopPoint("new-period-recorded");
        // The rename is the transition's commit: a kill after it is told as a transition made.
        transition->setDoneWhenRenamed(aside, path, QStringLiteral("новая база данных %1 создана").arg(native(path)));
        if (!made.commit()) {
            failure = made.error() + QLatin1Char('.');
            SaveSetting(QStringLiteral("User"), QStringLiteral("CarriedPeriods"), recordBefore);
        } else {
            ConfirmCarriedPeriod(source->path());
            StopPoint("new-period-made");
        }
    }
    DatabaseCopies::forgetCopyFolder(folder);
    if (!failure.isEmpty()) {
        made.discard();
        status.setStatusText(QString());
        Messages::error(QStringLiteral("Новая база данных %1 не создана: %2 Открытая база данных не изменилась.").arg(native(path), failure));
        return;
    }
    transition.reset();
    WriteLog(QStringLiteral("Переход на новую базу данных ") + native(path));
    status.setStatusText(QStringLiteral("Новая база данных создана"));
    if (Messages::askYesNo(QStringLiteral("Новая база данных %1 создана. Перенесено партий: %2 в приходах \"Ввод остатков\": %3 "
                                          "(остатки на конец дня %4).")
                               .arg(native(path))
                               .arg(counts.batches)
                               .arg(counts.receipts)
                               .arg(dayText(date))
                           + (made.strayLogNote().isEmpty() ? QString() : QStringLiteral("\n\n") + made.strayLogNote())
                           + QStringLiteral("\n\nОткрыть новую базу данных сейчас?"))
        && switchTo)
        switchTo(path);
}
