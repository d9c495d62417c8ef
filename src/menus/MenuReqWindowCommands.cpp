// The menu-requirement window's commands: the line dialogs opened from the grid and the product
// replacement, saving, the expense, recomputing, printing and the toolbar's buttons and menus.
#include "menus/MenuReqWindow.h"
#include "platform/core/WindowWork.h"

#include "data/common/ActionLog.h"
#include "data/common/AppState.h"
#include "data/common/DbAccess.h"
#include "data/common/ListCatalogue.h"
#include "data/common/Transactions.h"
#include "data/common/WindowCodes.h"
#include "data/common/WindowRouter.h"
#include "dialogs/RecordDialogEntry.h"
#include "logic/planning/MenuReqCost.h"
#include "data/common/FailedAction.h"
#include "platform/core/LongWork.h"
#include "logic/planning/MenuReqPrint.h"
#include "logic/planning/MenuReqProductList.h"
#include "logic/stock/DocumentTotal.h"
#include "logic/stock/OkCommand.h"
#include "logic/stock/SettledBooksCheck.h"
#include "logic/stock/StoreDocumentKinds.h"
#include "logic/stock/ShortageReport.h"
#include "logic/stock/StoreDocumentHooks.h"
#include "logic/stock/menureq/MenuRequirementRoutines.h"
#include "logic/stock/menureq/MenuRequirementWork.h"
#include "menus/MenuReqWindowParts.h"
#include "menus/ProductReplacementDialog.h"
#include "platform/controls/ComboBoxControl.h"
#include "platform/controls/ListViewControl.h"
#include "platform/core/Settings.h"
#include "platform/core/StopPoint.h"
#include "platform/db/UnfinishedAction.h"
#include "platform/db/StoredValue.h"
#include "platform/core/Twips.h"
#include "platform/db/Database.h"
#include "platform/db/JetFunctions.h"
#include "platform/db/JetValue.h"
#include "platform/db/PlainNumberText.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QTimer>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <optional>

using namespace menureqwindow;

// ---- line dialogs ----------------------------------------------------------------------------------

void MenuReqWindow::openLineDialog()
{
    AppState& app = appState();
    MenuReqProgramState& shared = menuReqProgramState();
    const GridPlace place = gridPlace();
    const int row = m_gridTable->currentRow(), col = m_gridTable->currentColumn();
    const int n = m_grid.rows, m = m_grid.columns;
    bool opened = false;
    app.lineProductId = 0;
    auto mealOf = [&](int column) {
        return lookupId(QStringLiteral("select * from eating where ename=?;"), QStringLiteral("id"), {m_grid.text(1, column)});
    };
    auto open = [&](int code) {
        app.lineMenuReqId = m_workId;
        app.windowCode = code;
        if (menuReqDialogHooks().lineDialog)
            menuReqDialogHooks().lineDialog();
        else
            ShowRecordDialog(this);
        opened = true;
    };
    const long long choiceKey = m_eaterChoice->selectedKey(-1);
    // A dish header opens the dish line of one chosen eater type; under all eaters or by eater types
    // there is no single eater type to open.
    if (row == 2 && col != 0 && col != m - 1 && choiceKey > 0) {
        app.lineTypeEatingId = choiceKey;
        app.lineCardId = m_grid.cardAt(col);
        app.lineEatingId = mealOf(col);
        const std::optional<double> eaters = db::JetValue::textToNumber(m_panel.eaters);
        if (eaters)
            app.lineEaterCount = static_cast<long long>(*eaters);
        open(KindMenuRequirementDishes);
    } else if (row > 2 && row < n - 2 && col != 0 && col != m - 1 && !m_grid.text(row, col).isEmpty()) {
        app.lineTypeEatingId = 0;
        if (m_eaterChoice->currentText() != kAllEatersText && m_eaterChoice->currentText() != kByEaterTypesText)
            app.lineTypeEatingId = choiceKey;
        else if (m_eaterChoice->currentText() == kByEaterTypesText)
            app.lineTypeEatingId = m_grid.rowTypeEatingIds[row];
        app.lineCardId = m_grid.cardAt(col);
        app.lineEatingId = mealOf(col);
        app.lineProductId = m_panel.eaterType == kAllEatersText ? m_grid.rowProductIds[row] : m_followedProductId;
        open(KindMenuRequirementProducts);
    }
    m_change.takeLineChange(app.menuReqModified);
    updateCaption();
    shared.pendingProductId = app.lineProductId;
    if (opened) {
        refillShortageList();
        ref();
        restoreGridPlace(place);
    }
}

void MenuReqWindow::replaceProduct()
{
    AppState& app = appState();
    MenuReqProgramState& shared = menuReqProgramState();
    if (app.openerWindowCode != KindMenuRequirement || m_panel.dish == QStringLiteral("-"))
        return;
    const GridPlace place = gridPlace();
    ProductReplacementLine line;
    line.productId = m_followedProductId;
    if (m_typeMenuStatus == 1)
        line.mealId = lookupId(QStringLiteral("select * from type_meal where tname=?;"), QStringLiteral("id"), {m_panel.group});
    else
        line.mealId = lookupId(QStringLiteral("select * from eating where ename=?;"), QStringLiteral("id"), {m_panel.group});
    line.cardId = m_grid.cardAt(m_gridTable->currentColumn());
    line.eaterTypeId = m_eaterChoice->currentIndex() == 1 ? m_grid.rowTypeEatingIds[std::max(0, m_gridTable->currentRow())]
                                                  : lookupId(QStringLiteral("select * from type_eating where shname=?;"),
                                                             QStringLiteral("id"), {m_panel.eaterType});
    line.eaterCount = static_cast<long long>(db::JetFunctions::leadingNumber(m_panel.eaters));
    line.stockText = m_panel.balance;
    line.grossAllText = m_panel.need;
    line.menuReqId = m_workId;
    line.dayMenuId = m_dayMenuId;
    line.dayMenuDate = DbLookupValue(QStringLiteral("select * from day_menu where id=?;"), QStringLiteral("ddate"), {m_dayMenuId}).toDateTime().date();
    line.typeMenuStatus = m_typeMenuStatus;
    line.storeId = app.currentStoreId;
    line.expenseDocId = ownExpenseId();
    line.storeAccounting = storeAccounting();
    shared.form1Line = line;
    app.lineProductIdForm1 = line.productId;
    app.lineMenuReqId = m_workId;
    syncProgramIds();
    // The dialog names its substitute only when it replaced: a dialog left by Esc, its close box or
    // «Отмена» leaves the window as it was, its product, cells, total and mark.
    const long long pendingBefore = shared.pendingProductId;
    shared.pendingProductId = 0;
    if (menuReqDialogHooks().replacementDialog) {
        menuReqDialogHooks().replacementDialog(line);
    } else {
        ProductReplacementDialog dialog(line, this);
        dialog.exec();
    }
    if (shared.pendingProductId == 0) {
        shared.pendingProductId = pendingBefore;
        restoreGridPlace(place);
        return;
    }
    m_change.mark();
    updateCaption();
    shared.selectedProductName = DbLookupValue(QStringLiteral("select * from products where id=?;"),
                                               QStringLiteral("pname"), {shared.pendingProductId}).toString();
    m_listSelectedProductName = shared.selectedProductName;
    m_listSelectedProductId = shared.pendingProductId;
    refillShortageList();
    restoreGridPlace(place);
}

// ---- commands ----------------------------------------------------------------------------------------

bool MenuReqWindow::secondOfDayRefused()
{
    db::Database* database = currentDatabase();
    if (!database || m_savedId > 0)
        return false;
    long long stored = 0;
    try {
        stored = MenuRequirementWork(*database).savedOfDay(m_dayMenuId);
    } catch (const std::exception&) {
    }
    if (stored <= 0)
        return false;
    // A day menu has one menu-requirement: a copy made beside a stored one is not stored as a second.
    m_saveRefused = true;
    Messages::warning(QStringLiteral("Меню-требование не сохранено: по этому меню на день уже есть меню-требование, а по меню на "
                                     "день составляется одно. Откройте его из журнала меню-требований и измените его."));
    return true;
}

bool MenuReqWindow::save(const MenuReqSave& how, bool askTakeBack)
{
    m_takeBackRefused = false;
    m_saveRefused = false;
    db::Database* database = currentDatabase();
    if (!database || secondOfDayRefused())
        return false;
    syncProgramIds();
    MenuRequirementWork::SaveOptions options;
    options.approved = how.status == -1;
    options.updateDayMenuStatus = how.dayMenuFlag == -1;
    options.storeId = appState().currentStoreId;
    // Without the question the expense is issued anew by the same action: the save leaves it to that.
    options.expenseIssued = !askTakeBack;
    // A draft save of a menu-requirement whose expense is executed takes the day's issue back: the day
    // menu, the menu-requirement and the expense become drafts and the products return to the store. It
    // is asked as the day menu asks it, and the day menu follows, as the question says.
    if (!options.approved && askTakeBack) {
        long long takenBack = 0;
        try {
            takenBack = MenuRequirementWork(*database).executedExpenseOfDraftSave(m_workId, m_dayMenuId, m_savedId);
        } catch (const std::exception&) {
        }
        if (takenBack > 0) {
            if (!DayMenuDraftAgreed(*database, m_dayMenuId)) {
                m_takeBackRefused = true;
                return false;
            }
            options.updateDayMenuStatus = true;
        }
    }
    // A save that takes back an approved expense dated on or before a settled inventory (or in a
    // carried period) moves the store's books there: it is put to the user before it is kept.
    long long savedId = 0;
    database->beginTrans();
    try {
        SettledBooksCheck settled(*database, StoreDocumentChange(*database, StoreKindDayMenu, m_dayMenuId));
        savedId = MenuRequirementWork(*database).save(m_workId, m_dayMenuId, m_savedId, options);
        if (!settled.keep()) {
            database->rollback();
            return false;
        }
        database->commitTrans();
    } catch (const std::exception& error) {
        try {
            database->rollback();
        } catch (const std::exception&) {
        }
        if (const auto* refused = dynamic_cast<const MenuRequirementRefused*>(&error)) {
            m_saveRefused = true;
            Messages::warning(refused->message());
        }
        else if (!FailedAction::tellFileFailure(error))
            Messages::error(QStringLiteral("Не удалось сохранить меню-требование. Изменения не записаны."));
        return false;
    }
    m_savedId = savedId;
    appState().currentRecordId = m_savedId;
    // The total shown is the one stored.
    showTotal();
    return true;
}

bool MenuReqWindow::expense()
{
    AppState& app = appState();
    db::Database* database = currentDatabase();
    app.expenseFromMenuReq = false;
    m_editorWrote = false;
    if (!database || secondOfDayRefused())
        return false;
    syncProgramIds();
    // The issue itself asks whether to go on when a product is short in its store; what it changed and
    // could not issue is shown once the whole action is kept.
    MenuRequirementWork work(*database);
    MenuRequirementWork::IssueOptions options;
    options.storeId = app.currentStoreId;
    options.storeAccounting = true;
    options.reportsLater = true;
    MenuRequirementWork::IssueResult result;
    try {
        result = work.issue(m_workId, m_dayMenuId, m_savedId, options);
    } catch (const MenuRequirementRefused& refused) {
        Messages::warning(refused.message());
        return false;
    } catch (const std::exception& error) {
        if (!FailedAction::tellFileFailure(error))
            Messages::error(QStringLiteral("Не удалось выполнить расход. ") + WriteFailureCause(error, database->path()));
        return false;
    }
    if (result.declined)
        return false;
    m_issueReports = [result] { MenuRequirementWork::showReports(result); };
    m_savedId = result.savedId;
    app.currentRecordId = m_savedId;
    app.expenseFromMenuReq = true;
    // The editor's OK (the expense executed or kept a draft by the user's word) sets the flag; "Отмена"
    // or closing the editor leaves it.
    app.dialogResult = false;
    if (storeDocumentHooks().showDocument)
        storeDocumentHooks().showDocument(KindExpense, result.expenseId);
    m_editorWrote = bool(app.dialogResult);
    return true;
}

bool MenuReqWindow::runPlan(MenuReqCommand command, bool storeOn, MsgAnswer answer, bool markBefore)
{
    AppState& app = appState();
    const MenuReqPlan plan = PlanMenuReqCommand(command, storeOn, answer);
    // A copy its day menu has changed under is neither saved nor issued.
    if ((plan.save || plan.expense) && refusedAsStale())
        return false;
    // A day menu keeps one approved menu-requirement and one expense made from it: the issue of a second
    // one would take back the first one's without asking, so it is refused before anything is written.
    if (plan.expense) {
        if (db::Database* database = currentDatabase()) {
            const QStringList approved = ApprovedOfDayMenu(*database, m_dayMenuId, m_savedId);
            if (!approved.isEmpty()) {
                Messages::error(QStringLiteral("Расход не выполнен: на этот день уже выполнены документы: %1. По меню на день "
                                               "выполняется одно меню-требование. Чтобы выдать продукты по этому меню-требованию, "
                                               "откройте выполненное, отмените его выполнение (сохраните как черновик) и выполните "
                                               "это; чтобы изменить выданное, исправьте выполненное меню-требование. Это "
                                               "меню-требование можно сохранить как черновик.")
                                    .arg(approved.join(QStringLiteral(", "))));
                return false;
            }
        }
    }
    if (plan.holdsWorkCopy)
        m_change.startApproval(app.batchRecalcNeeded);
    // The day's expense is one action up to the editor's OK: "Отмена" or closing the editor, "Нет" to a
    // question on the way, or any failure, leaves the file as it was before the press (an approved
    // expense issued anew with its lines included); nothing of it is shown as done before it is kept.
    db::Database* database = currentDatabase();
    const bool held = plan.expense && database;
    const long long approvedBefore = held ? approvedExpenseId() : -1;
    const long long savedBefore = m_savedId;
    const bool reissue = approvedBefore > 0;
    m_issueReports = nullptr;
    // The expense of the day is marked from its first write to the editor's OK: a kill on the way is told
    // at the next start of the file.
    std::optional<UnfinishedAction> underWay;
    if (held) {
        const QDate day = db::stored::dayOf(DbLookupValue(database, QStringLiteral("select * from day_menu where id=?"),
                                                          QStringLiteral("ddate"), {m_dayMenuId}));
        underWay.emplace(QStringLiteral("выполнение расхода по меню-требованию на %1").arg(day.toString(QStringLiteral("dd.MM.yyyy"))),
                         reissue ? QStringLiteral("меню-требование и его расход остались такими, какими были до сохранения: расход "
                                                  "выполнен со своими прежними строками, остатки на складе — прежними")
                                 : QStringLiteral("меню-требование и расход за этот день остались такими, какими были до сохранения, "
                                                  "остатки на складе — прежними"),
                         database->path());
    }
    // The question about settled books is asked once, of the whole action, against the books before it:
    // the editor's OK inside it leaves the question to this check.
    std::optional<SettledBooksCheck> settled;
    std::optional<NoticesAfterAction> notices;
    const int levelBefore = held ? database->transactionLevel() : 0;
    if (held) {
        notices.emplace();
        database->beginTrans();
        settled.emplace(*database, StoreDocumentChange(*database, StoreKindDayMenu, m_dayMenuId));
    }
    bool saved = false;
    bool went = false;
    // A statement or the commit the disk refuses (full, read-only, the file gone) undoes the whole
    // action as a "Нет" would, and the user is told the file and the cause.
    QString failure;
    try {
        if (plan.save)
            saved = save(*plan.save, !held);
        // A copy refused as no menu-requirement of its day issues nothing either.
        if (plan.expense && !(plan.save && m_saveRefused))
            went = expense();
    } catch (const WorkStopped&) {
        if (held)
            database->rollback();
        throw;
    } catch (const std::exception& error) {
        if (!held)
            throw;
        failure = FailedAction::message(error);
        went = false;
    }
    if (held) {
        // Issued anew, the approved expense stays only once the editor executed it again; a first issue
        // stays once the editor's OK kept it, executed or a draft.
        const bool confirmed = failure.isEmpty() && went && (reissue ? approvedExpenseId() == approvedBefore : m_editorWrote);
        const bool declined = confirmed && !settled->keep();
        settled.reset();
        bool executed = reissue;
        if (confirmed && !declined) {
            // What the commit stores, read while it is still to come: nothing after it may fail before the
            // action is marked done.
            try {
                executed = executed || approvedExpenseId() > 0;
            } catch (const std::exception&) {
            }
            // The commit stores the action: the reports and notices shown after it cannot make it look undone.
            if (database->transactionLevel() == 1)
                underWay->storedByNextCommit(
                    reissue    ? QStringLiteral("расход выдан заново по меню-требованию, остатки на складе — с его новыми строками")
                    : executed ? QStringLiteral("меню-требование сохранено, расход за этот день выполнен, остатки на складе — с ним")
                               : QStringLiteral("меню-требование и черновик расхода за этот день сохранены"));
            try {
                database->commitTrans();
            } catch (const std::exception& error) {
                failure = FailedAction::message(error);
            }
        }
        if (confirmed && !declined && failure.isEmpty()) {
            StopPoint("menu-expense-stored");
        } else {
            // Also what a failed statement left begun inside the action.
            FailedAction::rollBackTo(levelBefore);
            m_savedId = savedBefore;
                    app.currentRecordId = m_savedId;
            app.expenseFromMenuReq = false;
            saved = false;
            m_issueReports = nullptr;
            // The journals opened or refreshed on the way read the file as it is again.
            for (QWidget* open : WindowRouter::loadedWindows()) {
                const QString title = open->windowTitle();
                if (title == kindWindowTitle(KindMenuRequirements) || title == kindWindowTitle(KindExpense))
                    if (auto* commands = dynamic_cast<ChildWindowCommands*>(open))
                        commands->ref();
            }
            if (!failure.isEmpty()) {
                Messages::error(failure + (reissue ? QStringLiteral(" Меню-требование и его расход остались такими, какими были до сохранения.")
                                                         : QStringLiteral(" Меню-требование и расход за этот день остались такими, какими были до сохранения.")));
            } else if (went && reissue) {
                QString told = QStringLiteral("Расход не выполнен заново: меню-требование и его расход остались такими, какими были "
                                              "до сохранения.");
                bool answers = true;
                try {
                    answers = MenuRequirementWork(*database).savedAnswersDayMenu(m_savedId, m_dayMenuId);
                } catch (const std::exception&) {
                }
                if (!answers)
                    told += QStringLiteral(" Меню на день изменено после их расчета, и они ему не соответствуют: чтобы выдать "
                                           "продукты по меню на день, сохраните меню-требование еще раз и выполните расход; чтобы "
                                           "оставить выданное, верните в меню на день прежнее количество.");
                Messages::info(told);
            } else if (went) {
                Messages::info(QStringLiteral("Расход не выполнен: меню-требование и расход за этот день остались такими, какими "
                                              "были до сохранения, черновик расхода не сохранен."));
            }
            // "Отмена" in the expense editor: the window shows what the file holds once the command is
            // over. A copy never stored goes with its window; a stored menu-requirement is read again, so
            // that nothing unsaved is left to be saved beside the day's own documents.
            if (failure.isEmpty() && went && !confirmed)
                QTimer::singleShot(0, this, [this] { showStored(); });
            went = false;
        }
    }
    // Kept, the action shows what it did: the issue's changes and shortages, then the editor's.
    if (m_issueReports) {
        const std::function<void()> reports = std::move(m_issueReports);
        m_issueReports = nullptr;
        reports();
    }
    if (notices && went)
        notices->show();
    notices.reset();
    if (!plan.expense)
        return true;
    if (!went && plan.holdsWorkCopy) {
        m_change.approvalRefused(app.batchRecalcNeeded, markBefore, saved);
        updateCaption();
    }
    return went;
}

void MenuReqWindow::showStored()
{
    if (m_unloaded)
        return;
    db::Database* database = currentDatabase();
    if (!database)
        return;
    // Another action under way (a dialog of it open) holds its writes: the window reads the file once
    // that action is over, never inside it.
    if (database->transactionLevel() > 0) {
        QTimer::singleShot(50, this, [this] { showStored(); });
        return;
    }
    if (m_savedId <= 0) {
        // Nothing of it was stored: the window goes with its copy, asking nothing.
        m_unloaded = true;
        m_change.setUnsaved(false);
        m_change.unmark();
        try {
            MenuRequirementWork(*database).clear(m_workId);
        } catch (const std::exception&) {
        }
        if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
            sub->close();
        else
            close();
        return;
    }
    long long loaded = 0;
    try {
        RunInTransaction(*database, [&] {
            MenuRequirementWork work(*database);
            work.clear(m_workId);
            loaded = work.load(m_dayMenuId, m_savedId);
        });
    } catch (const std::exception& error) {
        if (!FailedAction::tellFileFailure(error))
            Messages::error(QStringLiteral("Не удалось загрузить меню-требование. ") + WriteFailureCause(error, database->path()));
        return;
    }
    m_workId = loaded;
    currentMenuReqId() = m_workId;
    m_change.setUnsaved(false);
    m_change.unmark();
    updateCaption();
    ref();
    refillShortageList();
}

void menureqwindow::ShowInMenuReqJournals(long long menuReqId)
{
    // The journal shows the menu-requirement just issued, its period widened to the document's day
    // where that lies outside it.
    if (menuReqId <= 0)
        return;
    const QString title = kindWindowTitle(KindMenuRequirements);
    for (QWidget* open : WindowRouter::loadedWindows())
        if (open->windowTitle() == title)
            if (auto* commands = dynamic_cast<ChildWindowCommands*>(open))
                commands->showSavedRecord(menuReqId);
}

void MenuReqWindow::afterExpense(bool closeWindow)
{
    AppState& app = appState();
    if (!app.expenseFromMenuReq)
        return;
    const long long issued = m_savedId;
    if (closeWindow) {
        if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
            sub->close();
        else
            close();
    }
    app.windowCode = KindMenuRequirements;
    OpenReferenceWindow(false);
    ShowInMenuReqJournals(issued);
    if (closeWindow)
        app.windowCode = KindExpense;
}

void MenuReqWindow::recompute()
{
    if (!Messages::askYesNo(QStringLiteral("Создать заново меню-требование по меню на день?")))
        return;
    recomputeNow();
}

bool MenuReqWindow::recomputeNow()
{
    db::Database* database = currentDatabase();
    if (!database)
        return false;
    // The old work copy goes and the new one is made in one transaction: a computation that fails leaves
    // the window's copy as it was.
    long long computed = 0;
    try {
        RunInTransaction(*database, [&] {
            MenuRequirementWork work(*database);
            work.clear(m_workId);
            computed = work.compute(m_dayMenuId);
        });
    } catch (const std::exception& error) {
        if (!FailedAction::tellFileFailure(error))
            Messages::error(QStringLiteral("Не удалось рассчитать меню-требование. ") + WriteFailureCause(error, database->path()));
        return false;
    }
    m_workId = computed;
    currentMenuReqId() = m_workId;
    m_change.setUnsaved(true);
    refillShortageList();
    m_change.mark();
    updateCaption();
    return true;
}

namespace {

const QString kDayMenuChanged = QStringLiteral("Меню на день изменилось после того, как было рассчитано это меню-требование: его "
                                               "количества не соответствуют меню на день.");
const QString kRecomputeOffer = QStringLiteral("Обновить МТ (рассчитать меню-требование заново по меню на день)?");

} // namespace

bool MenuReqWindow::answersDayMenu() const
{
    db::Database* database = currentDatabase();
    if (!database)
        return true;
    try {
        return MenuRequirementWork(*database).answersDayMenu(m_workId, m_dayMenuId);
    } catch (const std::exception&) {
        return true;   // what cannot be read is not held against the copy
    }
}

bool MenuReqWindow::refusedAsStale()
{
    if (answersDayMenu())
        return false;
    if (Messages::show(kDayMenuChanged + QStringLiteral(" Прежние количества не сохраняются и не выдаются. ") + kRecomputeOffer,
                       MsgIcon::Warning, MsgButtons::YesNo) == MsgAnswer::Yes)
        recomputeNow();
    return true;
}

void MenuReqWindow::offerRecomputeIfStale()
{
    if (m_unloaded || answersDayMenu())
        return;
    if (Messages::show(kDayMenuChanged + QLatin1Char(' ') + kRecomputeOffer, MsgIcon::Question, MsgButtons::YesNo) == MsgAnswer::Yes)
        recomputeNow();
}

bool MenuReqWindow::runToolbarCommand(const QString& key)
{
    QString text = key;
    if (key == QStringLiteral("keySav"))
        text = QStringLiteral("Сохранить меню-требование");
    else if (key == QStringLiteral("keyOtm"))
        text = QStringLiteral("Обновить МТ");
    else if (key == QStringLiteral("Den"))
        text = QStringLiteral("Печать");
    else if (key == QStringLiteral("keyShort"))
        text = QStringLiteral("Нехватка продуктов");
    WriteLog(QStringLiteral("Кнопка тулбара ") + text + QStringLiteral(" (") + windowTitle() + QLatin1Char(')'));
    syncProgramIds();
    if (key == QStringLiteral("keyOtm")) {
        recompute();
    } else if (key == QStringLiteral("keySav")) {
        if (refusedAsStale())
            return true;
        const bool unsavedBefore = m_change.unsaved();
        m_change.setUnsaved(false);
        SaveSetting(kUser, QStringLiteral("ParamMT_BN"), QString::number(std::max(0, m_cmPar->currentIndex())));
        const bool markBefore = m_change.marked();
        m_change.unmark();
        updateCaption();
        const bool storeOn = storeAccounting();
        const MenuReqQuestion q = MenuReqQuestionFor(MenuReqCommand::Save, storeOn);
        const MsgAnswer answer = Messages::show(q.text, MsgIcon::Question, q.buttons);
        m_takeBackRefused = false;
        const bool went = runPlan(MenuReqCommand::Save, storeOn, answer, markBefore);
        if (storeOn && answer == MsgAnswer::Yes && went)
            afterExpense(true);
        else if (m_takeBackRefused)
            keepUnsaved(unsavedBefore, markBefore);
    } else if (key == QStringLiteral("Den")) {
        printWindow();
    } else if (key == QStringLiteral("keyShort")) {
        showShortages();
    } else {
        return false;
    }
    return true;
}

void MenuReqWindow::keepUnsaved(bool unsaved, bool marked)
{
    m_change.setUnsaved(unsaved);
    if (marked)
        m_change.mark();
    updateCaption();
}

void MenuReqWindow::SaveWithShownTotal()
{
    const bool storeOn = storeAccounting();
    save({0, storeOn ? 0 : -1});
    m_change.unmark();
    updateCaption();
}

bool MenuReqWindow::savedForPrint()
{
    if (m_savedId > 0 && !m_change.marked())
        return true;
    if (Messages::show(QStringLiteral("Печатается сохраненное меню-требование. Сохранить меню-требование (без утверждения) "
                                      "перед печатью?"),
                       MsgIcon::Question, MsgButtons::YesNo) != MsgAnswer::Yes)
        return false;
    if (refusedAsStale())
        return false;
    // A draft beside the day menu's other menu-requirements: the day menu's status stays as it is.
    if (!save(MenuReqSave{0, 0}))
        return false;
    m_change.setUnsaved(false);
    m_change.unmark();
    updateCaption();
    return m_savedId > 0;
}

bool MenuReqWindow::printWindow()
{
    if (!menuReqPrintEntries().bPrint)
        return false;
    const WindowWork work(this, QStringLiteral("печать"));
    if (!savedForPrint())
        return true;
    menuReqPrintEntries().bPrint({m_dayMenuId, m_workId, m_savedId, appState().currentStoreId}, 0, false, false);
    return true;
}

void MenuReqWindow::runToolbarMenuCommand(const QString& key)
{
    const WindowWork work(this, QStringLiteral("печать"));
    for (const MenuReqPrintItem& item : MenuReqPrintItems()) {
        if (item.key == key) {
            if (item.action == MenuReqPrintItem::Action::MenuReqForm && !savedForPrint())
                return;
            RunMenuReqPrintItem(key, item.text, windowTitle(), {m_dayMenuId, m_workId, m_savedId, appState().currentStoreId});
            return;
        }
    }
}

void MenuReqWindow::saveAndClose()
{
    if (refusedAsStale())
        return;
    const bool unsavedBefore = m_change.unsaved();
    m_change.setUnsaved(false);
    m_savingAndClosing = true;
    const bool markBefore = m_change.marked();
    m_change.unmark();
    updateCaption();
    syncProgramIds();
    const bool storeOn = storeAccounting();
    const MenuReqQuestion q = MenuReqQuestionFor(MenuReqCommand::SaveAndClose, storeOn);
    const MsgAnswer answer = Messages::show(q.text, MsgIcon::Question, q.buttons);
    QPointer<MenuReqWindow> self(this);
    if (storeOn && answer == MsgAnswer::Yes) {
        if (runPlan(MenuReqCommand::SaveAndClose, storeOn, answer, markBefore))
            afterExpense(true);
    } else {
        m_takeBackRefused = false;
        runPlan(MenuReqCommand::SaveAndClose, storeOn, answer, markBefore);
        // "Нет" to taking the day's issue back keeps the window open with its changes.
        if (m_takeBackRefused) {
            keepUnsaved(unsavedBefore, markBefore);
            if (self)
                m_savingAndClosing = false;
            return;
        }
        if (!storeOn)
            SaveSetting(kUser, QStringLiteral("ParamMT_BN"), QString::number(std::max(0, m_cmPar->currentIndex())));
        if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
            sub->close();
        else
            close();
    }
    if (self)
        m_savingAndClosing = false;
}
