#include "logic/stock/menureq/MenuRequirementRoutines.h"

#include "data/common/AppState.h"
#include "data/common/DbAccess.h"
#include "platform/core/Messages.h"
#include "platform/db/Database.h"
#include "logic/stock/StoreDocumentHooks.h"
#include "logic/stock/menureq/BatchRecalculation.h"
#include "logic/stock/menureq/ExpiredStock.h"
#include "logic/stock/menureq/IssueSettlement.h"
#include "logic/stock/menureq/MenuReqDishCost.h"
#include "logic/stock/menureq/MenuRequirementWork.h"

#include <QDate>
#include <exception>

namespace {

// Runs one routine on the working database; a failure (rolled back by the routine) is named to the user.
template <class F>
bool run(const QString& failure, F&& routine)
{
    db::Database* database = currentDatabase();
    if (!database)
        return false;
    try {
        routine(*database);
        return true;
    } catch (const std::exception& error) {
        Messages::error(failure + QLatin1Char(' ') + WriteFailureCause(error, database->path()));
        return false;
    }
}

// "№ 5 от 03.11.2026" of saved menu-requirement `savedId` (what of it is known).
QString savedName(db::Database& database, long long savedId)
{
    QString name;
    const QString number = DbLookupValue(&database, QStringLiteral("select nom_m from menutr where idm=?"), QStringLiteral("nom_m"), {savedId})
                               .toString()
                               .trimmed();
    if (!number.isEmpty())
        name += QStringLiteral("№ ") + number;
    const QVariant date = DbLookupValue(&database, QStringLiteral("select date_m from menutr where idm=?"), QStringLiteral("date_m"), {savedId});
    if (date.toDate().isValid())
        name += (name.isEmpty() ? QString() : QStringLiteral(" ")) + QStringLiteral("от ") + date.toDate().toString(QStringLiteral("dd.MM.yyyy"));
    return name;
}

// After a recount of a day that has a saved menu-requirement: products replaced by hand in the saved one,
// which the recount gives back as their recipes have them, are lost only when the user says so; «Нет»
// opens the saved one as it is, in place of the recount.
void keepReplacementsAsked(db::Database& database, long long dayMenuId)
{
    AppState& app = appState();
    MenuRequirementWork work(database);
    const long long saved = work.savedOfDay(dayMenuId);
    const int replaced = saved > 0 ? work.replacedLines(currentMenuReqId(), saved) : 0;
    if (replaced == 0 || app.silentCalculation)
        return;
    const QString question =
        QStringLiteral("В меню-требовании %1 есть замены продуктов, сделанные вручную (строк: %2). Пересчет по меню на день вернет "
                       "продукты технологических карт, замены будут потеряны. \"Да\" – пересчитать без замен, \"Нет\" – открыть "
                       "меню-требование как оно сохранено, с заменами.")
            .arg(savedName(database, saved))
            .arg(replaced);
    if (Messages::show(question, MsgIcon::Question, MsgButtons::YesNo, MsgAnswer::No) == MsgAnswer::Yes)
        return;
    work.clear(currentMenuReqId());
    currentMenuReqId() = work.load(dayMenuId, saved);
    computedMenuReqId() = 0;
    app.currentRecordId = saved;
}

} // namespace

bool RecountOfDayMenuRequirementChosen(long long dayMenuId)
{
    db::Database* database = currentDatabase();
    if (!database)
        return false;
    long long saved = 0;
    try {
        saved = MenuRequirementWork(*database).savedOfDay(dayMenuId);
    } catch (const std::exception&) {
    }
    const QString name = saved > 0 ? savedName(*database, saved) : QString();
    const QString question =
        QStringLiteral("По этому меню на день уже составлено меню-требование%1 (по меню на день составляется одно). Пересчитать "
                       "его по меню на день? \"Да\" – пересчитать продукты по блюдам и количеству питающихся меню на день "
                       "(записываются при сохранении меню-требования), \"Нет\" – открыть меню-требование как оно сохранено.")
            .arg(name.isEmpty() ? QString() : QStringLiteral(" ") + name);
    return Messages::show(question, MsgIcon::Question, MsgButtons::YesNo, MsgAnswer::No) == MsgAnswer::Yes;
}

long long& currentMenuReqId()
{
    static long long id = 0;
    return id;
}

long long& computedMenuReqId()
{
    static long long id = 0;
    return id;
}

void RegisterMenuRequirementRoutines()
{
    StoreDocumentHooks& hooks = storeDocumentHooks();
    hooks.computeMenuRequirement = [] {
        return run(QStringLiteral("Не удалось рассчитать меню-требование."), [](db::Database& database) {
            AppState& app = appState();
            MenuRequirementWork work(database);
            currentMenuReqId() = work.compute(app.currentDayMenuId, app.silentCalculation);
            computedMenuReqId() = currentMenuReqId();
            // A day keeps one menu-requirement: computed anew where it has one, the copy stands for that
            // document, and saving it writes that document again.
            app.currentRecordId = work.savedOfDay(app.currentDayMenuId);
            keepReplacementsAsked(database, app.currentDayMenuId);
        });
    };
    hooks.fillMenuRequirementFromStock = [] {
        return run(QStringLiteral("Не удалось загрузить меню-требование."), [](db::Database& database) {
            AppState& app = appState();
            currentMenuReqId() = MenuRequirementWork(database).load(app.currentDayMenuId, app.currentRecordId);
            computedMenuReqId() = 0;
        });
    };
    hooks.writeOffExpiredStock = [](const QDate& day) {
        long long id = 0;
        run(QStringLiteral("Не удалось списать продукты с истекшим сроком реализации."),
            [&](db::Database& database) { id = WriteOffExpiredStock(database, day); });
        if (id > 0)
            appState().expiredWriteOffId = id;
        return id > 0;
    };
    hooks.settleIssueLines = [](int code, long long documentId, const QDate& date) {
        db::Database* database = currentDatabase();
        return database ? ReissueDocumentAt(*database, code, documentId, date) : std::vector<ProductShortage>{};
    };
    hooks.reissueLaterDocuments = [](int code, long long documentId, const QDate& date) {
        db::Database* database = currentDatabase();
        return database ? ReissueLaterDocuments(*database, ReissueAfterApproval(*database, code, documentId, date)) : ReissueReport{};
    };
    hooks.recalcBatchesAfterChange = [](const QDate& changeDate) {
        AppState& app = appState();
        std::function<void()> tell;
        if (db::Database* database = currentDatabase())
            RecalcBatchesAfterChange(*database, changeDate, app.batchRecalcNeeded ? app.currentDayMenuId : 0, &tell);
        app.batchRecalcNeeded = false;
        return tell;
    };
    // The day menu's cost column prices its portions of dishes from their recipes.
    hooks.dishCostsByLastReceipt = [](const std::vector<DishPortion>& portions, const QDate& date) {
        const std::vector<float> costs = DishCostsByLastReceipt(0, portions, date);
        return std::vector<double>(costs.begin(), costs.end());
    };
    hooks.dishCostByPlannedPrice = [](long long cardId, double output, const QDate& date) {
        return double(DishCostByPlannedPrice(cardId, output, true, date, false, 0, 0, false));
    };
    hooks.savedAnswersDayMenu = [](db::Database& database, long long savedId, long long dayMenuId) {
        return MenuRequirementWork(database).savedAnswersDayMenu(savedId, dayMenuId);
    };
}
