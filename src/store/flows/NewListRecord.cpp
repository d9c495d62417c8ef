/*
 * Decides what adding a record means in each list window. InstallDocumentFlows hooks the entry
 * points into listOperations(), and NewListRecord sends the document journals to flows of their
 * own and the rest to genericAdd. There the owner of the new row is taken from the window's filter
 * or selection, put into AppState and read back by nothing here: the presets must simply be in
 * place before OpenSelectedRecord is called. Where the owner is missing, the user is usually told
 * why or offered the reference book to fill first.
 */
#include "store/flows/NewListRecord.h"

#include "data/common/AppState.h"
#include "data/common/DbAccess.h"
#include "data/common/WindowCodes.h"
#include "data/common/WindowRouter.h"
#include "logic/lists/ListOperations.h"
#include "logic/lists/ListWindow.h"
#include "logic/lists/editing/ListEditing.h"
#include "platform/controls/ListViewControl.h"
#include "platform/core/Messages.h"
#include "platform/core/Settings.h"
#include "store/flows/DayMenuFromPlan.h"
#include "logic/flows/MenuRequirementFlow.h"
#include "logic/flows/ReceiptFromOrder.h"
#include "logic/flows/VitaminisationFill.h"

namespace {

using Which = ListWindow::Which;

// "No" is the preset answer, so a hasty Enter does not lead away from the current window.
bool askToOpen(const QString& question)
{
    return Messages::show(question, MsgIcon::Warning, MsgButtons::YesNo, MsgAnswer::No) == MsgAnswer::Yes;
}

// Opens reference window `code`, its first filter placed as this window's first filter is.
void openReference(ListWindow& window, int code, bool withSecondFilter = false)
{
    // The filter positions are stored under the target's code, "DG12" and "DG_TIP12" for a code of
    // 12, and must be saved before the window is opened.
    SaveSetting(QStringLiteral("User"), QStringLiteral("DG%1").arg(code), QString::number(window.filterIndex(0)));
    if (withSecondFilter)
        SaveSetting(QStringLiteral("User"), QStringLiteral("DG_TIP%1").arg(code), QString::number(window.filterIndex(1)));
    appState().windowCode = code;
    OpenReferenceWindow(false);
}

// The owner a new row of codes 12, 8 and 31 belongs to is missing from its reference book.
struct MissingOwner {
    // The window in which the row was to be added; `opens` at the end is the reference book
    // offered instead.
    int code;
    // These five pieces are set into one question by offerMissingOwner, so each must already stand
    // in the grammatical form its place needs. They are read as UTF-8.
    const char* sentence;
    const char* verb;
    const char* reference;
    const char* made;
    const char* genitive;
    int opens;
};

const MissingOwner missingOwners[] = {
    {KindProducts, "Справочник групп продуктов пуст.", "заполните", "Группы продуктов", "справочник продуктов", "групп продуктов",
     KindProductGroups},
    {KindFoodNorms, "Справочник типов довольствующихся пуст или все типы не стоят на довольствии.", "заполните и/или измените",
     "Типы довольствующихся", "нормы питания", "типов довольствующихся", KindEaterTypes},
    {KindPlanDays, "Справочник типов меню пуст.", "заполните", "Типы меню", "справочник плановых дней", "типов меню", KindMenuTypes},
};

// A code that is not in the table asks nothing and opens nothing.
void offerMissingOwner(ListWindow& window, int code)
{
    for (const MissingOwner& m : missingOwners) {
        if (m.code != code)
            continue;
        const QString question = QString::fromUtf8(m.sentence) + QStringLiteral(" Сначала ") + QString::fromUtf8(m.verb)
            + QStringLiteral(" справочник \"") + QString::fromUtf8(m.reference)
            + QStringLiteral("\", после чего можно будет создавать и/или редактировать ") + QString::fromUtf8(m.made)
            + QStringLiteral(". Открыть справочник ") + QString::fromUtf8(m.genitive) + QLatin1Char('?');
        if (askToOpen(question))
            openReference(window, m.opens);
    }
}

// The norm group of a new food norm: the second column of the selected row, or of the nearest row
// above it that has one.
void presetNormGroup(ListWindow& window)
{
    ListViewControl& list = window.masterList();
    // Rows count from 1, so with no current row the loop does not run and presetText1 keeps its
    // value.
    for (int row = list.currentRow(); row >= 1; --row) {
        const QString group = list.text(row, 2);
        if (!group.isEmpty()) {
            appState().presetText1 = group;
            return;
        }
    }
}

// Works down the chain of owners: without product groups it offers their book, with a selected
// product it opens the editor, with products but no selection it asks for one, and with an empty
// product list it offers the product book.
void addVitaminContent(ListWindow& window)
{
    AppState& s = appState();
    if (window.filterCount(0) == 0) {
        if (askToOpen(QStringLiteral("Списки групп продуктов и продуктов пусты. Сначала заполните справочник \"Группы продуктов\", затем "
                                     "справочник \"Продукты\", после чего возможно заполнение справочника \"Содержание витаминов\". "
                                     "Открыть справочник \"Группы продуктов\"?")))
            openReference(window, KindProductGroups);
        return;
    }
    s.presetId3 = window.selectedId(Which::Master);
    if (s.presetId3 != 0) {
        OpenSelectedRecord(window, Which::Detail);
    } else if (window.masterList().rowCount() > 0) {
        Messages::warning(QStringLiteral("Сначала выберите продукт, для которого необходимо ввести содержание витаминов."));
    } else if (askToOpen(QStringLiteral("Список продуктов для группы продуктов \"") + window.filterText(0)
                         + QStringLiteral("\" пуст. Сначала заполните справочник \"Продукты\", после чего возможно заполнение "
                                          "справочника \"Содержание витаминов\". Открыть справочник продуктов?"))) {
        openReference(window, KindProducts);
    }
}

// The owner is the key of the window's first filter, 0 when nothing is chosen. If the filter has
// entries but none is chosen, nothing opens and no question is asked.
void addOwnedRow(ListWindow& window, int code)
{
    AppState& s = appState();
    s.presetId2 = window.filterKey(0).value_or(0);
    if (s.presetId2 != 0) {
        // Only a food norm takes over a group, and only when a row is selected to take it from.
        if (code == KindFoodNorms && window.masterList().currentRow() > 0)
            presetNormGroup(window);
        OpenSelectedRecord(window, Which::Master);
    } else if (window.filterCount(0) == 0) {
        offerMissingOwner(window, code);
    }
}

// Recipe rows and outputs belong to the selected dish; without one nothing opens, so that no row
// without a dish can be made.
void addDishRow(ListWindow& window, int code)
{
    AppState& s = appState();
    // The dish goes into presetId3 for recipes and presetId2 for outputs, and is 0 when no row is
    // selected.
    const long long dish = window.selectedId(Which::Master);
    (code == KindRecipes ? s.presetId3 : s.presetId2) = dish;
    if (dish != 0) {
        OpenSelectedRecord(window, Which::Detail);
        return;
    }
    const QString what = code == KindRecipes ? QStringLiteral("рецептуру") : QStringLiteral("выход");
    if (window.masterList().rowCount() > 0) {
        Messages::warning(QStringLiteral("Сначала выберите блюдо, для которого необходимо ввести ") + what + QLatin1Char('.'));
    } else if (askToOpen(QStringLiteral("Список блюд пуст. Сначала заполните справочник \"Технологические карты\", после чего можно будет "
                                        "вводить ")
                         + (code == KindRecipes ? QStringLiteral("рецептуры") : QStringLiteral("выходы"))
                         + QStringLiteral(". Открыть справочник технологических карт?"))) {
        // The technological cards get this window's second filter as well as the first, unlike the
        // other books opened from here.
        openReference(window, KindTechCards, true);
    }
}

// AppState is shared by all windows, so the record id, the copy flag and both owner presets are
// cleared first; a leftover owner would otherwise attach the new row to the wrong parent. Cases
// that open the editor themselves return, the others break and reach the common call at the end.
void genericAdd(ListWindow& window, int code)
{
    AppState& s = appState();
    s.currentRecordId = 0;
    s.copyRecord = false;
    s.presetId2 = 0;
    s.presetId3 = 0;
    switch (code) {
    case KindVitaminContents: addVitaminContent(window); return;
    case KindProducts:
    case KindFoodNorms:
    case KindPlanDays: addOwnedRow(window, code); return;
    case KindRecipes:
    case KindOutputs: addDishRow(window, code); return;
    // Both ids are passed on even when 0; there is no check for a missing owner here.
    case KindStoreBalances:
        s.presetId2 = window.filterKey(0).value_or(0);
        s.presetId3 = window.selectedId(Which::Master);
        // The period end handed over is the start of the window's period, not its end.
        s.periodEnd = window.periodStart();
        OpenSelectedRecord(window, Which::Detail);
        return;
    case KindDishes:
    case KindTechCards: s.cardDialogCardId = 0; break;
    default: break;
    }
    OpenSelectedRecord(window, Which::Master);
}

// The days of a menu type that has none are created all at once; true when that happened.
bool createdPlanDays(ListWindow& window)
{
    const std::optional<int> type = window.filterKey(0);
    const auto& create = listOperations().CreatePlanDays;
    if (!type || !create)
        return false;
    const QString days = QStringLiteral("select * from days where id_type_menu=?;");
    // A menu type that already has days is left alone, and the caller goes on to add a single row.
    if (DbRecordCount(days, {*type}) > 0)
        return false;
    create(*type, 0);
    // The rows are counted again because the result of create is not used; only days really
    // present count as success.
    if (DbRecordCount(days, {*type}) == 0)

        return false;
    window.ref();
    return true;
}

}  // namespace

// A case that returns has handled the command completely; a case that breaks goes on to
// genericAdd. Plan days can do either, depending on whether the whole set was just created.
void NewListRecord(ListWindow& window)
{
    const int code = window.ownWindowCode();
    switch (code) {
    case KindMenuRequirements: NewMenuRequirementFromChosenDayMenu(window); return;
    case KindPlanDays:
        if (createdPlanDays(window))
            return;
        break;
    // Set before genericAdd, so the flag is already up when the editor opens.
    case KindMenuTypes: appState().typeMenuAddedFromList = true; break;
    case KindDayMenus: NewDayMenuFromPlanMenus(window); return;
    case KindReceipts: NewReceiptOfferingOrder(window); return;
    default: break;
    }
    genericAdd(window, code);
}

// Only the day-menu and order journals have a follow-up document; in other windows the command
// does nothing once the list has rows.
void EnterOnBasis(ListWindow& window)
{
    if (window.masterList().rowCount() == 0) {
        Messages::warning(QStringLiteral("Нет документов для выполнения данной функции. Сначала выберите документ."));
        return;
    }
    switch (window.ownWindowCode()) {
    case KindDayMenus: MenuRequirementFromSelectedDayMenu(window); return;
    case KindOrders: ReceiveSelectedOrder(window); return;
    default: return;
    }
}

void ReportEmptyMenuRequirementJournal(ListWindow& window)
{
    if (window.masterList().rowCount() == 0)
        Messages::show(QStringLiteral("Не найдены меню-требования"));
}

// Has to run before a list window uses these operations. CreatePlanDays is not set here, which is
// why createdPlanDays tests it before calling.
void InstallDocumentFlows()
{
    ListOperations& op = listOperations();
    op.AddRecord = NewListRecord;
    op.EnterOnBasis = EnterOnBasis;
    op.CheckMenuRequirementsFound = ReportEmptyMenuRequirementJournal;
    op.FillVitaminisationJournal = FillVitaminisationJournalOfList;
}
