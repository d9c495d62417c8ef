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

} // namespace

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
