#include "logic/lists/editing/ListEditing.h"

#include "data/common/AppState.h"
#include "data/common/DbAccess.h"
#include "data/common/FailedAction.h"
#include "data/common/Transactions.h"
#include "data/common/WindowCodes.h"
#include "data/common/WindowRouter.h"
#include "logic/lists/ListOperations.h"
#include "logic/lists/editing/InputChoosers.h"
#include "logic/lists/editing/ListRowCommands.h"
#include "logic/lists/editing/OwnerCopies.h"
#include "logic/lists/editing/RowDeletion.h"
#include "nutrition/CardRecalculation.h"
#include "platform/controls/ListViewControl.h"
#include "platform/core/Messages.h"
#include "platform/core/Settings.h"
#include "platform/core/StatusReporter.h"
#include "platform/db/JetValue.h"
#include "dialogs/RecordDialogEntry.h"
#include "logic/stock/DocumentTotal.h"
#include "logic/stock/SettledBooksCheck.h"
#include "logic/stock/StoreDocumentHooks.h"
#include "logic/stock/menureq/MenuRequirementRoutines.h"
#include "platform/db/Database.h"
#include "platform/db/JetParameters.h"

#include <QDateTime>
#include <optional>

namespace {

using Which = ListWindow::Which;

bool isDocumentCode(int code)
{
    return code == KindDayMenus || code == KindExpense || code == KindReceipts || code == KindWriteOffs || code == KindOrders;
}

long long lookupNumber(const QString& sql, const QString& field, const db::SqlParams& params)
{
    return (QStringLiteral("0") + DbLookupValue(sql, field, params).toString()).toLongLong();
}


// Puts the owner filter on `owner` unless it is there already (choosing it reloads the list).
void chooseOwner(ListWindow& window, long long owner)
{
    if (owner < 1 || window.filterKey(0).value_or(-1) == owner)
        return;
    window.chooseFilterKey(0, static_cast<int>(owner));
}

// The owner of a saved record, for the codes whose list is filtered by it.
long long recordOwner(int code)
{
    const AppState& s = appState();
    switch (code) {
    case KindRecipes:
    case KindOutputs:
        return lookupNumber(QStringLiteral("SELECT * FROM card_recipes WHERE ((card_recipes.id)=?);"),
                            QStringLiteral("id_type_meal"), {s.presetId3});
    case KindVitaminContents:
        return lookupNumber(QStringLiteral("SELECT * FROM products as p,vitamin_quantity as v WHERE v.id_product=p.id and v.id_product=?;"),
                            QStringLiteral("id_product_group"), {s.presetId3});
    case KindStoreBalances:
        return lookupNumber(QStringLiteral("SELECT * FROM storage WHERE ((storage.id)=?);"), QStringLiteral("idss"),
                            {s.currentRecordId});
    case KindPlanDays:
        return lookupNumber(QStringLiteral("SELECT * FROM type_menu WHERE ((type_menu.id)=?);"), QStringLiteral("id"),
                            {s.presetId1});
    case KindTotalDishVolumes:
        return lookupNumber(QStringLiteral("SELECT * FROM sobblud WHERE ((sobblud.idso)=?);"),
                            QStringLiteral("id_type_eating"), {s.currentRecordId});
    case KindSeasonalLosses:
        return lookupNumber(QStringLiteral("SELECT * FROM sezon WHERE ((sezon.idsez)=?);"), QStringLiteral("id_product"),
                            {s.currentRecordId});
    default:
        return 0;
    }
}

bool fillFromStock()
{
    return !listEditingHooks().fillMenuRequirementFromStock || listEditingHooks().fillMenuRequirementFromStock();
}

void showMenuRequirementWindow()
{
    AppState& s = appState();
    s.windowCode = KindMenuRequirement;
    s.openerWindowCode = KindMenuRequirement;
    if (listEditingHooks().openRouterWindow)
        listEditingHooks().openRouterWindow();
}

// A day menu has one menu-requirement window: open, it is brought forward, never a second one made.
bool bringOpenMenuRequirementForward(long long dayMenuId)
{
    return BringDocumentWindowForward(WindowClass::MenuRequirementWindow, dayMenuId);
}

void openMenuRequirement()
{
    AppState& s = appState();
    if (bringOpenMenuRequirementForward(s.currentDayMenuId))
        return;
    OfferExpiredStockWriteOff(KindMenuRequirements, MenuRequirementDay(s.currentDayMenuId, s.currentRecordId));
    if (s.currentRecordId != 0) {
        // A work copy that could not be made opens no window to save or issue from.
        if (fillFromStock())
            showMenuRequirementWindow();
    } else {
        OpenDayMenuRequirement();
    }
}

void openCard(ListWindow& window, int code)
{
    AppState& s = appState();
    if (code == KindTechCards && !s.copyRecord)
        s.cardDialogCardId = s.currentRecordId;
    s.cardDialogFilterId = window.filterKey(0).value_or(0);
    s.windowCode = KindTechCard;
    if (listEditingHooks().openRouterWindow)
        listEditingHooks().openRouterWindow();
    chooseOwner(window, s.cardDialogFilterId);
    window.ref();
    window.selectRowById(s.cardDialogCardId);
}

void openProduct(ListWindow& window)
{
    AppState& s = appState();
    s.productDialogProductId = s.currentRecordId;
    s.productDialogFilterId = window.filterKey(0).value_or(0);
    s.windowCode = KindProduct;
    if (listEditingHooks().openRouterWindow)
        listEditingHooks().openRouterWindow();
    chooseOwner(window, s.productDialogFilterId);
    window.ref();
    window.selectRowById(s.productDialogProductId);
}

void openDialog(ListWindow& window, int code, Which list)
{
    AppState& s = appState();
    ListEditingHooks& hooks = listEditingHooks();
    if (code == KindRecipes && s.copyRecord) {
        const long long row = window.selectedId(Which::Detail);
        if (row < 1)
            return;
        s.currentRecordId = row;
    }
    if (code == KindOutputs) {
        s.presetId1 = s.presetId2;
        s.parentRecordId = s.presetId2;
    }
    bool saved = false;
    if (isDocumentCode(code)) {
        s.currentDocumentId = s.currentRecordId;
        saved = hooks.showStoreDocument && hooks.showStoreDocument();
    } else if (hooks.showRecordDialog) {
        saved = hooks.showRecordDialog();
    }
    s.baseVitaminEdit = false;
    // A journal shows the entry just saved, its period widened when need be (documents are shown so by
    // their editor's opener for every journal of their kind).
    if (saved && !isDocumentCode(code))
        window.showSavedRecord(s.currentRecordId);
    if (saved) {
        if (code == KindFoodNorms)
            chooseOwner(window, s.presetId1);
        if (code == KindOutputs || code == KindVitaminContents || code == KindReplacements) {
            window.FillDetailList();
        } else {
            window.ref();
            if (code == KindFoodNorms)
                window.FillDetailList();
        }
        chooseOwner(window, recordOwner(code));
        if (code == KindRecipes || code == KindVitaminContents || code == KindStoreBalances) {
            window.ref();
            if (window.selectRowById(s.presetId3))
                window.FillDetailList();
            SelectListRowById(window.detailList(), s.currentRecordId);
            window.list(Which::Detail).setFocus();
        } else if (list == Which::Master) {
            window.selectRowById(s.currentRecordId);
        } else {
            SelectListRowById(window.detailList(), s.currentRecordId);
        }
    } else {
        window.list(list).setFocus();
    }
    if (code == KindFoodNorms)
        window.FillDetailList();
    if (code == KindStoreBalances && s.currentRecordId != 0
        && lookupNumber(QStringLiteral("select * from storage where id=?;"), QStringLiteral("status"),
                        {s.currentRecordId}) == 0) {
        s.currentDocumentId =
            lookupNumber(QStringLiteral("select * from storage where id=?;"), QStringLiteral("id_receipt"),
                         {s.currentRecordId});
        UpdateDocumentTotal(KindReceipts, s.currentDocumentId);
    }
}

long long dayMenuType(long long dayMenuId)
{
    return lookupNumber(QStringLiteral("select * from day_menu where id=?"), QStringLiteral("id_type_menu"),
                        {dayMenuId});
}

QString rowName(ListViewControl& list, int row)
{
    return list.text(row, 2);
}

void offerTechCards()
{
    if (Messages::show(QStringLiteral("Список блюд пуст. Сначала заполните справочник \"Технологические карты\", после чего можно будет "
                                      "вводить рецептуры. Открыть справочник технологических карт?"),
                       MsgIcon::Warning, MsgButtons::YesNo, MsgAnswer::No)
        != MsgAnswer::Yes)
        return;
    appState().windowCode = KindTechCards;
    OpenReferenceWindow(false);
}

}  // namespace

ListEditingHooks& listEditingHooks()
{
    static ListEditingHooks hooks;
    return hooks;
}

QDate MenuRequirementDay(long long dayMenuId, long long menuRequirementId)
{
    const auto dayOf = [](const QVariant& value) {
        const std::optional<double> day = db::JetValue::toDateNumber(value);
        return day ? db::JetValue::fromJetDate(*day).date() : QDate();
    };
    QDate day;
    if (menuRequirementId != 0)
        day = dayOf(DbLookupValue(QStringLiteral("select d.ddate as dd from day_menu as d, MENUTM as m where m.ID_day_menu=d.id and "
                                                 "m.IDM=? order by m.IDTM"),
                                  QStringLiteral("dd"), {menuRequirementId}));
    if (!day.isValid())
        day = dayOf(DbLookupValue(QStringLiteral("select ddate from day_menu where id=?"), QStringLiteral("ddate"),
                                  {dayMenuId}));
    return day.isValid() ? day : QDate::currentDate();
}

void OfferExpiredStockWriteOff(int entryCode, const QDate& day)
{
    AppState& s = appState();
    ListEditingHooks& hooks = listEditingHooks();
    // The expired stock is written off first, unless the automatic write-off is switched off.
    const QVariant off = DbLookupValue(QStringLiteral("select * from inf"), QStringLiteral("AvtSpis"));
    if (off.isNull() || off.toLongLong() != 0 || !hooks.writeOffExpiredStock)
        return;
    // Whatever the write-off's editor does, the menu-requirement about to open stays that of its own
    // day menu: the record, the day menu and the document being worked on come back as they were.
    const long long kept = s.currentRecordId;
    const long long keptDayMenu = s.currentDayMenuId;
    const long long keptDocument = s.currentDocumentId;
    db::Database* database = currentDatabase();
    if (!database)
        return;
    // The write-off is held for its editor: left there without saving, it goes as if never written.
    HeldForEditor held(*database);
    if (hooks.writeOffExpiredStock(day)) {
        s.currentRecordId = s.expiredWriteOffId;
        s.windowCode = KindWriteOffs;
        s.currentDocumentId = s.currentRecordId;
        // The write-off was written to be shown: left with "Отмена" (and "Нет" to keeping it), it goes again.
        s.documentJustMade = true;
        if (hooks.showStoreDocument)
            hooks.showStoreDocument();
        s.documentJustMade = false;
        s.windowCode = entryCode;
    } else {
        held.discard();
    }
    s.currentRecordId = kept;
    s.currentDayMenuId = keptDayMenu;
    s.currentDocumentId = keptDocument;
}

bool OpenDayMenuRequirement()
{
    AppState& s = appState();
    ListEditingHooks& hooks = listEditingHooks();
    if (bringOpenMenuRequirementForward(s.currentDayMenuId))
        return true;
    const QString sql = QStringLiteral("select * from menutm where id_day_menu=?;");
    const db::SqlParams dayMenu{s.currentDayMenuId};
    const long long existing = DbRecordCount(sql, dayMenu);
    if (existing == 0 || RecountOfDayMenuRequirementChosen(s.currentDayMenuId)) {
        if (hooks.computeMenuRequirement && !hooks.computeMenuRequirement())
            return false;
    } else {
        if (existing > 1 && hooks.chooseMenuRequirement) {
            long long chosen = -1;
            if (!hooks.chooseMenuRequirement(chosen))
                return false;
            if (chosen == -1) {
                Messages::warning(QStringLiteral("Не был выбран документ меню-требования."));
                return false;
            }
            s.currentRecordId = chosen;
        } else {
            s.currentRecordId = lookupNumber(sql, QStringLiteral("idm"), dayMenu);

        }
        if (!fillFromStock())
            return false;
    }
    showMenuRequirementWindow();
    return true;
}

void SelectListRow(ListViewControl& list, int row)
{
    if (row > 0)
        list.setCurrentRow(row);
    else
        list.clearSelection();
}

long long ListRowId(ListViewControl& list, int row)
{
    return (QStringLiteral("0") + list.text(row, list.columnCount()).trimmed()).toLongLong();
}

bool SelectListRowById(ListViewControl& list, long long id)
{
    for (int row = 1; row <= list.rowCount(); ++row) {
        if (ListRowId(list, row) == id) {
            SelectListRow(list, row);
            return true;
        }
    }
    return false;
}

void OpenSelectedRecord(ListWindow& window, Which list)
{
    AppState& s = appState();
    const int code = window.ownWindowCode();
    if (!EnsureReferencesFilled(code))
        return;
    UnloadRecordDialog();
    if (code == KindStoreBalances) {
        if (s.currentRecordId == 0)
            s.currentDocumentId = 0;
        s.stockRowFromList = true;
    }
    if (code == KindRecipes || code == KindReplacements) {
        s.presetId2 = window.selectedId(Which::Master);
        s.presetId3 = s.presetId2;
    }
    const std::optional<int> owner = window.filterKey(0);
    if (owner)
        s.presetId1 = *owner;
    if (code == KindFoodNorms)
        s.presetText3 = DbLookupValue(QStringLiteral("select * from norms where id=?;"), QStringLiteral("gname"),
                                      {s.currentRecordId}).toString();
    s.windowCode = code;
    if (owner)
        s.parentRecordId = *owner;
    switch (code) {
    case KindTechCard:
    case KindProduct:
        if (listEditingHooks().openRouterWindow)
            listEditingHooks().openRouterWindow();
        return;
    case KindDishes:
    case KindTechCards: openCard(window, code); return;
    case KindProducts: openProduct(window); return;
    case KindMenuRequirements: openMenuRequirement(); return;
    default: openDialog(window, code, list); return;
    }
}

void EditSelectedRow(ListWindow& window, Which which)
{
    AppState& s = appState();
    const int code = window.ownWindowCode();
    ListViewControl& list = window.list(which);
    s.presetId1 = s.presetId2 = s.presetId3 = 0;
    s.currentRecordId = 0;
    const int row = list.currentRow();
    const bool chosen = row > 0 && row <= list.rowCount();
    if (code == KindDishes) {
        if (!chosen)
            return;
        s.cardDialogCardId = ListRowId(list, row);
        s.cardDialogFilterId = window.filterKey(0).value_or(0);
        s.windowCode = KindTechCard;
        s.copyRecord = false;
        OpenSelectedRecord(window, which);
        return;
    }
    if (code == KindOutputs && (!chosen || list.text(row, list.columnCount()).trimmed().isEmpty())) {
        Messages::info(QStringLiteral("Выбранную строку невозможно отредактировать, она является вспомогательной."));
        return;
    }
    if (!chosen) {
        s.baseVitaminEdit = false;
        return;
    }
    s.currentRecordId = ListRowId(list, row);
    if (code == KindUnits && (s.currentRecordId == 1 || s.currentRecordId == 2)) {
        Messages::warning(QStringLiteral("Невозможно редактировать базовую единицу измерения \"") + rowName(list, row) + QStringLiteral("\"!"));
        return;
    }
    if (code == KindVitamins && s.currentRecordId >= 1 && s.currentRecordId <= 6) {
        Messages::warning(QStringLiteral("У базового витамина/минерала \"") + rowName(list, row)
                          + QStringLiteral("\" возможно отредактировать только поле \"Участвует в расчетах\"!"));
        s.baseVitaminEdit = true;
    }
    if (code == KindMenuRequirements)
        s.currentDayMenuId =
            lookupNumber(QStringLiteral("select * from menutm where idm=?;"), QStringLiteral("id_day_menu"),
                         {s.currentRecordId});
    if (code == KindVitaminContents)
        s.presetId3 = s.currentRecordId;
    if (s.currentRecordId > 0) {
        if (code == KindDayMenus)
            s.documentTypeMenuId = dayMenuType(s.currentRecordId);
        s.copyRecord = false;
        OpenSelectedRecord(window, which);
    }
    s.baseVitaminEdit = false;
}

void CopySelectedRow(ListWindow& window, Which which)
{
    AppState& s = appState();
    const int code = window.ownWindowCode();
    ListViewControl& list = window.list(which);
    const int row = list.currentRow();
    const bool chosen = row > 0 && row <= list.rowCount();
    if (code == KindDishes || code == KindTechCards) {
        if (!chosen)
            return;
        s.cardDialogCardId = ListRowId(list, row);
        s.cardDialogFilterId = window.filterKey(0).value_or(0);
        s.windowCode = KindTechCard;
        s.copyRecord = true;
        OpenSelectedRecord(window, which);
        return;
    }
    if (code == KindRecipes || code == KindOutputs) {
        ListViewControl& detail = window.detailList();
        const int detailRow = detail.currentRow();
        const bool detailChosen = detailRow > 0 && detailRow <= detail.rowCount();
        if (code == KindOutputs && (!detailChosen || detail.text(detailRow, detail.columnCount()).trimmed().isEmpty())) {
            Messages::info(QStringLiteral("Выбранную строку невозможно скопировать, она является вспомогательной."));
            return;
        }
        const long long dish = window.selectedId(Which::Master);
        if (dish == 0 || (code == KindOutputs && !detailChosen)) {
            if (window.masterList().rowCount() > 0)
                Messages::warning(code == KindRecipes ? QStringLiteral("Сначала выберите блюдо, для которого необходимо ввести рецептуру.")
                                                      : QStringLiteral("Сначала выберите блюдо, для которого необходимо ввести выход."));
            else
                offerTechCards();
            return;
        }
        if (!detailChosen)
            return;
        s.copyRecord = true;
        if (code == KindRecipes) {
            s.presetId3 = dish;
        } else {
            s.presetId2 = ListRowId(detail, detailRow);
            s.currentRecordId = s.presetId2;
        }
        OpenSelectedRecord(window, Which::Detail);
        return;
    }
    if (code == KindMenuTypes && chosen)
        s.copySourceTypeMenuId = ListRowId(list, row);
    if (code == KindEaterTypes && chosen)
        s.documentTypeMenuId = ListRowId(list, row);
    s.presetId1 = s.presetId2 = s.presetId3 = 0;
    s.currentRecordId = 0;
    s.normsId = 0;
    if (!chosen)
        return;
    s.currentRecordId = ListRowId(list, row);
    if (s.currentRecordId > 0) {
        s.copyRecord = true;
        s.normsId = s.currentRecordId;
        if (code == KindDayMenus)
            s.documentTypeMenuId = dayMenuType(s.currentRecordId);
        OpenSelectedRecord(window, which);
    }
}

void AddNewRecord(ListWindow& window)
{
    AppState& s = appState();
    const int code = window.ownWindowCode();
    s.currentRecordId = 0;
    s.copyRecord = false;
    if (code == KindOutputs)
        s.presetId2 = window.selectedId(Which::Master);
    if (code == KindDishes || code == KindTechCards)
        s.cardDialogCardId = 0;
    OpenSelectedRecord(window, window.commandList());
}

namespace {

// The rows of the store balances deleted and the batches recalculated after them, as one action: what
// the two change of settled books (a new period's balances, a settled inventory) is asked once, of
// both, and «Нет» leaves the file as it was. `tell` gets what the recalculation tells once kept. True
// unless the writes failed.
bool deleteBalances(db::Database& database, DeletionRun& run, const QList<DeletionRow>& rows, std::function<void()>& tell)
{
    database.beginTrans();
    try {
        std::optional<SettledBooksCheck> settled(std::in_place, database, DeletionChange(database, run, rows));
        if (!RunDeletionWalk(database, run, rows)) {
            settled.reset();
            database.rollback();
            return false;
        }
        if (run.anythingDeleted && !run.endedAtOnce && run.earliestChange.isValid() && listEditingHooks().recalcBatchesAfterChange)
            tell = listEditingHooks().recalcBatchesAfterChange(run.earliestChange);
        const bool kept = !run.anythingDeleted || settled->keep();
        settled.reset();
        if (!kept) {
            database.rollback();
            tell = nullptr;
            run.deleted = 0;
            run.anythingDeleted = false;
            run.endedAtOnce = true;
            return true;
        }
        database.commitTrans();
        return true;
    } catch (const std::exception&) {
        if (!run.failure)
            run.failure = std::current_exception();
        try {
            database.rollback();
        } catch (...) {
        }
        tell = nullptr;
        run.deleted = 0;
        run.anythingDeleted = false;
        return false;
    }
}

}  // namespace

void DeleteSelectedRows(ListWindow& window, Which which)
{
    const int code = window.ownWindowCode();
    if (code == KindVitaminContents || code == KindReplacements || code == KindStoreBalances)
        which = Which::Detail;
    ListViewControl& list = window.list(which);
    db::Database* database = currentDatabase();
    if (list.rowCount() == 0 || !database)
        return;
    QList<int> rows = list.selectedRows();
    std::sort(rows.begin(), rows.end());
    // Nothing chosen, nothing deleted.
    if (rows.isEmpty())
        return;
    DeletionRun run;
    run.code = code;
    run.onMaster = which == Which::Master;
    run.remaining = static_cast<int>(rows.size());
    if (code == KindRecipes || code == KindOutputs) {
        const bool withId = std::any_of(rows.begin(), rows.end(), [&list](int r) { return ListRowId(list, r) != 0; });
        if (!withId) {
            Messages::info(QStringLiteral("Нет строк для удаления."));
            return;
        }
    }
    const bool one = run.remaining < 2;
    const bool menus = code == KindDayMenus && run.onMaster;
    const bool menuLines = code == KindDayMenus && !run.onMaster;
    if (code != KindFoodNorms) {
        QString ending = one ? QStringLiteral("ую строку?") : QStringLiteral("ые строки?");
        if (code == KindDishes)
            ending = one ? QStringLiteral("ое блюдо?") : QStringLiteral("ые блюда?");
        else if (menus)
            ending = one ? QStringLiteral("ое меню?") : QStringLiteral("ые меню?");
        else if (menuLines)
            ending = one ? QStringLiteral("ую строку меню?") : QStringLiteral("ые строки меню?");
        // One row is named, so that the user sees which row goes.
        QStringList texts;
        for (int c = 1; one && c <= list.columnCount(); ++c)
            texts << list.text(rows.first(), c);
        const QString name = one ? DeletionRowName(code, texts) : QString();
        if (!name.isEmpty())
            ending.insert(ending.size() - 1, QStringLiteral(" «") + name + QStringLiteral("»"));
        if (Messages::show(QStringLiteral("Удалить выделенн") + ending, MsgIcon::Warning, MsgButtons::YesNo, MsgAnswer::No) != MsgAnswer::Yes) {
            list.setFocus();
            return;
        }
    }
    StatusReporter& status = StatusReporter::current();
    status.setStatusText(menus ? QStringLiteral("Идет удаление меню...")
                               : menuLines         ? QStringLiteral("Идет удаление строк меню...")
                               : code == KindDishes ? QStringLiteral("Идет удаление блюд...")
                                                    : QStringLiteral("Идет удаление строк..."));
    if (code == KindFoodNorms)
        run.normEaterTypeId = window.filterKey(0).value_or(0);
    if (code == KindUsers)
        run.currentLogin = GetSetting(QStringLiteral("User"), QStringLiteral("Login"));
    const QString normTotal = QStringLiteral("Норма по группе продуктов, г");
    QList<DeletionRow> walked;
    for (int r : rows) {
        DeletionRow row;
        row.position = r;
        row.id = ListRowId(list, r);
        for (int c = 1; c <= list.columnCount(); ++c)
            row.texts << list.text(r, c);
        if (code == KindFoodNorms) {
            row.normGroupRow = row.column(2) == normTotal;
            if (!row.normGroupRow && !row.column(2).isEmpty()) {
                row.normGroup = row.column(2);
            } else {
                for (int above = r - 1; above >= 1; --above) {
                    const QString text = list.text(above, 2);
                    if (!text.isEmpty() && text != normTotal) {
                        row.normGroup = text;
                        break;
                    }
                }
            }
        }
        walked << row;
    }
    std::function<void()> tell;
    const bool committed = code == KindStoreBalances ? deleteBalances(*database, run, walked, tell) : RunDeletionWalk(*database, run, walked);
    // Every run ends by saying what it deleted, a run the user stopped at a question too (nothing then).
    const auto result = [&] {
        status.setStatusText((menus ? QStringLiteral("Удалено меню: ") : menuLines ? QStringLiteral("Удалено строк меню: ") : QStringLiteral("Удалено строк: "))
                             + QString::number(run.deleted));
    };
    if (run.endedAtOnce) {
        if (run.anythingDeleted)
            window.ref();
        result();
        return;
    }
    list.setFocus();
    if (!committed && !FailedAction::tellFileFailure(run.failure))
        Messages::warning(QStringLiteral("Не удалось сохранить удаление строк. Ничего не удалено."));
    if (committed && !run.failedRows.isEmpty())
        Messages::warning(QStringLiteral("Не удалось удалить: ") + run.failedRows.join(QStringLiteral(", ")) + QStringLiteral("."));
    if (run.anythingDeleted) {
        if (code == KindRecipes && run.cardId > 0)
            OfferCardRecalculation(run.cardName, run.cardId, true);
        for (const auto& [name, card] : run.affectedCards)
            OfferCardRecalculation(name, card, true);
        if (tell)
            tell();
        const int first = walked.isEmpty() ? 0 : walked.first().position;
        if (code == KindRecipes || code == KindOutputs || code == KindVitaminContents || code == KindReplacements) {
            window.FillDetailList();
            ListViewControl& detail = window.detailList();
            if (code != KindOutputs)
                SelectListRow(detail, std::min(first, detail.rowCount()));
        } else {
            window.ref();
            ListViewControl& after = window.list(which);
            SelectListRow(after, std::min(first, after.rowCount()));
            if (which == Which::Master && code != KindDayMenus)
                window.FillDetailList();
        }
    }
    result();
}

void InstallListEditing()
{
    ListEditingHooks& hooks = listEditingHooks();
    if (!hooks.showRecordDialog)
        hooks.showRecordDialog = [] { return ShowRecordDialog(); };
    if (!hooks.openRouterWindow)
        hooks.openRouterWindow = [] { OpenReferenceWindow(false); };
    if (!hooks.showStoreDocument)
        hooks.showStoreDocument = [] {
            appState().dialogResult = 0;
            return OpenDocumentEditor() && appState().dialogResult != 0;
        };
    // The store's own hooks, set by the subsystems that come after it.
    if (!hooks.writeOffExpiredStock)
        hooks.writeOffExpiredStock = [](const QDate& day) {
            const auto& store = storeDocumentHooks().writeOffExpiredStock;
            return store && store(day);
        };
    if (!hooks.fillMenuRequirementFromStock)
        hooks.fillMenuRequirementFromStock = [] {
            return !storeDocumentHooks().fillMenuRequirementFromStock || storeDocumentHooks().fillMenuRequirementFromStock();
        };
    if (!hooks.computeMenuRequirement)
        hooks.computeMenuRequirement = [] {
            return !storeDocumentHooks().computeMenuRequirement || storeDocumentHooks().computeMenuRequirement();
        };
    if (!hooks.recalcBatchesAfterChange)
        hooks.recalcBatchesAfterChange = [](const QDate& date) {
            return storeDocumentHooks().recalcBatchesAfterChange ? storeDocumentHooks().recalcBatchesAfterChange(date)
                                                                 : std::function<void()>();
        };
    ListOperations& op = listOperations();
    op.EditRecord = EditSelectedRow;
    op.CopySelectedRecord = CopySelectedRow;
    op.OpenRecordDialog = OpenSelectedRecord;
    op.DeleteSelectedRows = DeleteSelectedRows;
    if (!op.AddRecord)
        op.AddRecord = AddNewRecord;
    InstallInputChoosers();
    InstallOwnerCopies();
    InstallListRowCommands();
}
