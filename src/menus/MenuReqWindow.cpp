// The menu-requirement window itself: its opening and loading, its caption, the choices it remembers,
// its activation with the store's balances, and its closing with the question it asks.
#include "menus/MenuReqWindow.h"
#include "menus/MenuReqWindowParts.h"

#include "logic/stock/ShortageReport.h"

#include "data/common/AppState.h"
#include "data/common/DbAccess.h"
#include "data/common/FailedAction.h"
#include "data/common/ListCatalogue.h"
#include "data/common/WindowCodes.h"
#include "data/common/WindowRouter.h"
#include "menus/ProductReplacementDialog.h"
#include "logic/planning/MenuReqCost.h"
#include "logic/planning/MenuReqPrint.h"
#include "logic/planning/MenuReqProductList.h"
#include "platform/controls/ArrangedLayout.h"
#include "platform/controls/ComboBoxControl.h"
#include "platform/controls/ListViewControl.h"
#include "platform/core/Settings.h"
#include "platform/core/Twips.h"
#include "platform/db/Database.h"
#include "platform/db/JetFunctions.h"
#include "platform/db/JetValue.h"
#include "platform/db/PlainNumberText.h"
#include "logic/stock/DocumentTotal.h"
#include "logic/stock/OkCommand.h"
#include "logic/stock/StoreDocumentHooks.h"
#include "logic/stock/menureq/MenuRequirementRoutines.h"
#include "logic/stock/menureq/MenuRequirementWork.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

using namespace menureqwindow;

namespace {

const QString kMark = QStringLiteral("*");

} // namespace

MenuReqProgramState& menuReqProgramState()
{
    static MenuReqProgramState state;
    return state;
}

MenuReqDialogHooks& menuReqDialogHooks()
{
    static MenuReqDialogHooks hooks;
    return hooks;
}

MenuReqWindow::MenuReqWindow(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    buildControls();
    load();
}

MenuReqWindow::~MenuReqWindow() = default;

// ---- loading and state ------------------------------------------------------------------------------

bool MenuReqWindow::storeAccounting() const
{
    return StoreAccountingOn();
}

void MenuReqWindow::updateCaption()
{
    setWindowTitle(m_change.caption(m_baseCaption));
}

void MenuReqWindow::syncProgramIds()
{
    AppState& app = appState();
    app.currentDayMenuId = m_dayMenuId;
    currentMenuReqId() = m_workId;
}

void MenuReqWindow::load()
{
    AppState& app = appState();
    m_dayMenuId = app.currentDayMenuId;
    m_workId = currentMenuReqId();
    m_savedId = app.currentRecordId;
    // One window for a day menu: opening its menu-requirement again brings this one forward.
    WindowRouter::setDocumentOf(this, m_dayMenuId);
    menuReqProgramState().pendingProductId = 0;
    m_listFilling = true;

    const QString allDishes = GetSetting(kUser, QStringLiteral("bludo_prod"), QString());
    m_allDishesCheck->setChecked(allDishes == QStringLiteral("1") || allDishes.isEmpty());

    const QString title = kindWindowTitle(app.openerWindowCode);
    const QString numberDate = DbLookupValue(QStringLiteral("select (\" № \" & nom & \" от \" & ddate) as d from day_menu where id=?;"),
                                             QStringLiteral("d"), {m_dayMenuId}).toString();
    const QString copyNumber = DbLookupValue(QStringLiteral("select * from menutr1 where idm1=?;"), QStringLiteral("nk"), {m_workId}).toString();
    m_baseCaption = title + numberDate + QStringLiteral(" (") + copyNumber + QLatin1Char(')');
    m_baseCaption.remove(kMark);
    // A copy computed now and not yet saved opens marked, also one that stands for the day's saved one.
    m_change.setUnsaved(m_savedId == 0 || (m_workId != 0 && m_workId == computedMenuReqId()));
    computedMenuReqId() = 0;
    if (m_change.unsaved())
        m_change.mark();
    updateCaption();

    FillList(*m_eaterChoice, ListMenuRequirementEaterTypes, false, 0, true, static_cast<int>(m_workId));
    chooseEaterChoice(0);
    FillList(*m_cmPar, ListWeightBasis);
    // Each choice is read whole however narrow the row gets: never narrower than its longest item.
    for (ComboBoxControl* choice : {m_eaterChoice, m_cmPar})
        choice->setMinimumWidth(std::max(Twips::toPixelsX(2535), choice->sizeHint().width()));
    chooseDisplayMode(GetSetting(kUser, QStringLiteral("ParamMT_BN"), QStringLiteral("0")).toInt());
    FillList(*m_shortageCombo, ListShortageFilter);
    chooseShortageFilter(0);
    app.fillListAllStores = true;
    FillList(*m_storeChoice, ListStores);
    app.fillListAllStores = false;
    m_storeChoice->setCurrentIndex(-1);
    if (!storeAccounting()) {
        m_storeChoice->hide();
        m_shortageCombo->hide();
    } else {
        m_storeChoice->show();
        m_shortageCombo->show();
        const long long store = lookupId(QStringLiteral("select * from menutm1 where idm1=?;"), QStringLiteral("IDSkl"), {m_workId});
        chooseStore(store == 0 ? 0 : m_storeChoice->findKey(static_cast<int>(store)));
    }
    if (m_storeChoice->currentIndex() < 0)
        chooseStore(0);
    app.currentStoreId = m_storeChoice->selectedKey(0);
    m_shortageFilter = m_shortageCombo->selectedKey(0);
    m_listFilling = false;
    ref();
    // A saved menu-requirement opened after its day menu changed says so once the window is shown.
    m_staleAtOpening = m_savedId > 0 && !answersDayMenu();
}

void MenuReqWindow::chooseEaterChoice(int index)
{
    m_eaterChoice->setCurrentIndex(index);
    showChosenEaters();
}

void MenuReqWindow::chooseDisplayMode(int index)
{
    m_cmPar->setCurrentIndex(index < m_cmPar->count() ? index : -1);
    ref();
}

void MenuReqWindow::chooseShortageFilter(int index)
{
    m_shortageCombo->setCurrentIndex(index);
    refillShortageList();
}

void MenuReqWindow::chooseStore(int index)
{
    m_storeChoice->setCurrentIndex(index);
    if (index >= 0)
        switchStore();
}

void MenuReqWindow::setShowAllDishes(bool on)
{
    m_allDishesCheck->setChecked(on);
    rememberAllDishes();
}

// ---- activation and balances ------------------------------------------------------------------------

void MenuReqWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    offerActionsMenu();
    if (m_staleAtOpening) {
        m_staleAtOpening = false;
        QTimer::singleShot(0, this, [this] { offerRecomputeIfStale(); });
    }
    auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget());
    static const char* kConnected = "menuReqActivationConnected";
    if (!sub || sub->property(kConnected).toBool())
        return;
    sub->setProperty(kConnected, true);
    if (QMdiArea* area = sub->mdiArea()) {
        connect(area, &QMdiArea::subWindowActivated, this, [this, sub](QMdiSubWindow* now) {
            if (now == sub && !m_unloaded)
                QTimer::singleShot(0, this, [this] {
                    if (!m_unloaded)
                        refreshOnActivation();
                });
        });
    }
}

bool MenuReqWindow::refreshOnActivation()
{
    if (m_activating)
        return true;
    m_activating = true;
    // Coming back from a dialog or another window, the user finds the cell they left.
    const GridPlace place = gridPlace();
    m_change.takeLineChange(appState().menuReqModified);
    updateCaption();
    offerActionsMenu();
    refreshBalances();
    refillShortageList();
    restoreGridPlace(place);
    m_activating = false;
    return true;
}

long long MenuReqWindow::approvedExpenseId() const
{
    const long long id = ownExpenseId();
    if (id <= 0)
        return -1;
    return lookupId(QStringLiteral("select id from expence_docum where id=? and status=-1;"), QStringLiteral("id"), {id}) == id ? id : -1;
}

long long MenuReqWindow::ownExpenseId() const
{
    // The expense already made from an approved menu-requirement of this day menu.
    const long long id = lookupId(QStringLiteral("select menutr.id_ex from menutr, menutm where menutr.idm=menutm.idm and "
                                                 "menutm.id_day_menu=? and menutr.status=-1 order by menutr.idm;"),
                                  QStringLiteral("id_ex"), {m_dayMenuId});
    return id > 0 ? id : -1;
}

void MenuReqWindow::refreshBalances()
{
    AppState& app = appState();
    db::Database* database = currentDatabase();
    if (!database)
        return;
    app.currentStoreId = m_storeChoice->selectedKey(0);
    const QDate date = DbLookupValue(QStringLiteral("select * from day_menu where id=?;"), QStringLiteral("ddate"), {m_dayMenuId})
                           .toDateTime()
                           .date();
    try {
        RefreshMenuReqBalances(*database, m_workId, date, app.currentStoreId, ownExpenseId());
    } catch (const std::exception&) {
        // The balances stay as they were; the window goes on with them.
    }
}

void MenuReqWindow::switchStore()
{
    appState().currentStoreId = m_storeChoice->selectedKey(0);
    if (m_activating)
        return;
    m_activating = true;
    refreshBalances();
    refillShortageList();
    m_activating = false;
}

void MenuReqWindow::closeEvent(QCloseEvent* event)
{
    // "Отмена" to the question about the changes keeps the window open.
    if (!m_unloaded && !unload()) {
        event->ignore();
        return;
    }
    event->accept();
}

bool MenuReqWindow::unload()
{
    AppState& app = appState();
    syncProgramIds();
    if (m_change.closingDoesNothing(app.batchRecalcNeeded)) {
        m_unloaded = true;
        return true;
    }
    const bool storeOn = storeAccounting();
    // Closing with changes asks as every window does; once they are saved, or with none, a document not
    // approved is offered for approval.
    bool offerApproval = !m_savingAndClosing;
    if (m_change.marked()) {
        const MenuReqQuestion q = MenuReqQuestionFor(MenuReqCommand::CloseWithChanges, storeOn);
        const MsgAnswer answer = Messages::show(q.text, MsgIcon::Question, q.buttons);
        if (answer == MsgAnswer::Cancel)
            return false;
        // Changes to a copy its day menu has changed under are not saved: the window stays open.
        if (answer == MsgAnswer::Yes && refusedAsStale())
            return false;
        const bool unsavedBefore = m_change.unsaved();
        m_change.setUnsaved(false);
        m_change.unmark();
        updateCaption();
        m_takeBackRefused = false;
        m_saveRefused = false;
        offerApproval = runPlan(MenuReqCommand::CloseWithChanges, storeOn, answer, false) && answer == MsgAnswer::Yes;
        // "Нет" to taking the day's issue back, or a save refused, keeps the window open with its changes.
        if (m_takeBackRefused || m_saveRefused) {
            keepUnsaved(unsavedBefore, true);
            return false;
        }
    }
    m_unloaded = true;
    // A copy its day menu has changed under is not offered for approval: it would issue what the day
    // menu no longer holds.
    if (offerApproval && !answersDayMenu())
        offerApproval = false;
    if (offerApproval) {
        const QVariant status = DbLookupValue(QStringLiteral("select * from menutr where idm = ?;"), QStringLiteral("status"), {m_savedId});
        if (status.toInt() != -1) {
            const MenuReqCommand command = MenuReqCommand::CloseNotApproved;
            const MenuReqQuestion q = MenuReqQuestionFor(command, storeOn);
            const MsgAnswer answer = Messages::show(q.text, MsgIcon::Question, q.buttons);
            const bool went = runPlan(command, storeOn, answer, false);
            if (went && PlanMenuReqCommand(command, storeOn, answer).expense && app.expenseFromMenuReq) {
                app.windowCode = KindMenuRequirements;
                OpenReferenceWindow(false);
                ShowInMenuReqJournals(m_savedId);
            }
        }
    }
    syncProgramIds();
    if (db::Database* database = currentDatabase()) {
        try {
            MenuRequirementWork(*database).clear(m_workId);
        } catch (const std::exception& error) {
            // What was stored stays stored; the copy left behind goes at the next start.
            FailedAction::tellWorkTablesLeft(error);
        }
    }
    return true;
}

void RegisterMenuRequirementWindow()
{
    WindowRouter::registerFactory(WindowClass::MenuRequirementWindow, [](QWidget* parent) { return new MenuReqWindow(parent); });
}
