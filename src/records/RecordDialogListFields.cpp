// The record dialog's lists and dates as the user works in them: what a chosen item fills in or refills
// in the other fields.

#include "records/RecordDialogWidget.h"
#include "records/RecordDialogHelpers.h"

#include "platform/db/JetFunctions.h"
#include "data/common/AppState.h"
#include "data/common/DbAccess.h"
#include "data/common/ListCatalogue.h"
#include "data/common/WindowCodes.h"
#include "data/views/ComboAutoComplete.h"
#include "data/views/SearchState.h"
#include "platform/controls/ComboBoxControl.h"
#include "platform/db/JetValue.h"
#include "logic/records/RecordSavingRules.h"

using namespace recorddialog;

// ---- Lists and dates -------------------------------------------------------------------------------

void RecordDialogWidget::onComboClicked(int k)
{
    // For a FieldList2 field the tag holds the text to compare with, so choosing the item already
    // shown leaves the record unmodified. These fields trigger none of the dependent steps below.
    if (m_panel->descriptors()[k].controlType == FieldList2) {
        if (!m_loading && m_panel->text(k) != m_panel->tag(k))
            MarkRecordModified();
        return;
    }
    followListChoice(k);
}

void RecordDialogWidget::onComboTyped(int k)
{
    // Unlike a click, typing marks the record without comparing text and tag.
    if (m_panel->descriptors()[k].controlType == FieldList2) {
        if (!m_loading)
            MarkRecordModified();
        return;
    }
    followListTyping(k);
}

void RecordDialogWidget::onDateChanged(int k)
{
    // A date set while the dialog is being filled must not count as the user's change, and neither
    // must a date equal to the tag.
    if (!m_loading && m_panel->tag(k) != m_panel->text(k))
        MarkRecordModified();
}

// Restarts the search from the present position: the start moves to where the search stands, and
// the column, wrap mark and match count are cleared.
void RecordDialogWidget::stepSearchReset()
{
    SearchState& search = searchState();
    search.searchParamsChanged = true;
    search.searchColumn = -1;
    search.searchStartPosition = search.searchPosition;
    search.searchWrapped = false;
    search.searchMatchCount = 0;
}

// Choosing the category that is already current switches it off. With 7 stored, key 7 gives -1,
// and the next call with key 7 gives 7 again. Because each call flips the value, an extra call
// changes the outcome.
void RecordDialogWidget::stepCategoryToggle()
{
    AppState& s = appState();
    // The category list is field 2 in a plan-menu row but field 0 otherwise.
    const long long c = comboKey(m_kind == KindPlanMenu ? 2 : 0);
    s.dialogCategoryId = s.dialogCategoryId == c ? -1 : c;
}

// True when the menu type's way of forming changed (the dish category and meal lists then follow it).
bool RecordDialogWidget::stepMenuTypeStatus(bool refillDays, int k)
{
    AppState& s = appState();
    const long long menuType = comboKey(0);
    const QVariant status = DbLookupValue(QStringLiteral("select * from type_menu where id=?;"), QStringLiteral("status"), {menuType});
    // A missing menu type or a Null status counts as 0.
    const int value = static_cast<int>(db::JetValue::toNumber(status).value_or(0));
    // With the status unchanged, only the day list may need refilling, and only when the menu type
    // itself (field 0) was chosen from the list. The caller gets true just for a changed status,
    // which is stored first, so a repeated call with the same type returns false.
    if (value == s.typeMenuStatus) {
        if (refillDays && k == 0)
            refillCombo(1, ListMenuTypeDays, static_cast<int>(menuType));
        return false;
    }
    s.typeMenuStatus = value;
    return true;
}

void RecordDialogWidget::stepDishRefill(int k)
{
    const AppState& s = appState();
    // Reads the category and status that the toggle and the status step have just stored, so it
    // must run after them. In a plan menu a category toggled off (-1) fails the test and the dish
    // list stays as it is.
    if ((m_kind == KindPlanMenu && k == 2 && s.dialogCategoryId > 0 && s.typeMenuStatus == 1) ||
        (m_kind == KindDayMenus && k == 0 && s.typeMenuStatus == 1))
        recordSavingRules().RefillDishesByCategory(*this);
}

void RecordDialogWidget::stepEquipmentMake(int k)
{
    // This step also runs while the dialog is loading, when field 2 may not have been filled yet;
    // fieldMade guards that.
    if (m_kind != KindRoomEquipment || k != 1 || !fieldMade(2))
        return;
    setFieldText(2, valueText(DbLookupValue(QStringLiteral("select * from OBORUDOV where idObor=?"), QStringLiteral("marka"),
                                            {comboKey(1)})));
}

void RecordDialogWidget::stepBatchUnit(int k)
{
    if (m_kind != KindStoreBalances || k != 0)
        return;
    const long long product = comboKey(0);
    // The tag takes the product id even when the product is unchanged and the function returns
    // just below. followListChoice must therefore read the old tag before calling this step.
    setTag(0, QString::number(product));
    // The unit follows only a change of product, so a unit the user picked for the same product is
    // not overwritten by later events on the list.
    if (product == m_state.loadedProductId)
        return;
    m_state.loadedProductId = product;
    if (!fieldMade(1))
        return;
    // The leading 0 gives the parser a digit even for a Null unit: an empty text becomes "0", and
    // "12" becomes "012", which reads as 12.
    const long long unit = static_cast<long long>(db::JetFunctions::leadingNumber(
        QStringLiteral("0") + valueText(DbLookupValue(QStringLiteral("select * from products where id=?"),
                                                     QStringLiteral("id_ed_izmer"), {product})),
        true));
    ComboBoxControl* units = m_panel->combo(1);
    if (!units)
        return;
    // The unit is looked up by key, but the tag stores the list position, since followListChoice
    // compares positions for this field. A unit absent from the list leaves the current choice
    // alone.
    const int at = units->findKey(static_cast<int>(unit));
    if (at >= 0) {
        units->setCurrentIndex(at);
        setTag(1, QString::number(at));
    }
}

void RecordDialogWidget::stepRecipeDish(int k)
{
    if (m_kind != KindRecipes || k != 1)
        return;
    // The chosen key and both check boxes are stored before the two rules run, so the rules are
    // called with the state of this choice and not of the previous one.
    appState().presetId3 = comboKey(1);
    m_state.recipeLineIsCard = checkValue(2) == 1;
    m_state.recipeLineIsComment = checkValue(7) == 1;
    recordSavingRules().ОснПродукт(*this);
    recordSavingRules().Коммент(*this);
}

// The category toggle, the menu type's way of forming and the dish refill of plan-menu rows and day-menu
// lines.
void RecordDialogWidget::stepMenuChain(int k, bool refillDays)
{
    if (m_kind == KindPlanMenu || m_kind == KindDayMenus) {
        stepCategoryToggle();
        // The status is read and stored whichever field changed; the k test comes last and decides
        // only whether the new way of forming is applied.
        if (m_kind == KindPlanMenu && stepMenuTypeStatus(refillDays, k) && k == 0)
            recordSavingRules().ApplyPlanMenuType(*this);
    }
    stepDishRefill(k);
}

// What follows a list's choice: the unit of a line's product or batch, the norm of a group, the eater
// count of a day-menu line.
void RecordDialogWidget::stepDependentLookups(int k)
{
    RecordSavingRules& rules = recordSavingRules();
    if ((m_kind == KindReceipts || m_kind == KindOrders) && k == 0)
        rules.SelectDefaultLineUnit(*this);
    // The batch unit is shown again for any field of these lines, unlike the steps that depend on
    // k.
    if (m_kind == KindExpense || m_kind == KindWriteOffs)
        rules.ShowBatchUnitName(*this);
    if (m_kind == KindFoodNorms && (k == 0 || k == 1))
        rules.ShowGroupNorm(*this);
    if (m_kind == KindDayMenus && k == 2)
        rules.LoadEaterCount(*this);
}

void RecordDialogWidget::followListChoice(int k)
{
    // This and the steps down to the loading check also run while the dialog fills its lists;
    // marking the record and the later steps wait until loading is over.
    stepEquipmentMake(k);
    if ((m_kind == KindOrders || m_kind == KindReceipts) && k == 0 && fieldMade(3)) {
        setFieldText(3, QStringLiteral("0"));
        setFieldText(3, valueText(DbLookupValue(QStringLiteral("select * from products where id=?;"), QStringLiteral("plpris"),
                                                {comboKey(0)})));
    }
    // A stock batch's product list keeps the product id as its tag: compare ids, not positions.
    const bool batchProduct = m_kind == KindStoreBalances && k == 0;
    // stepBatchUnit overwrites the tag, so the old one is kept here. With tag "5" and new product
    // 8, the step sets "8"; comparing afterwards with the tag itself would find no difference and
    // miss the change.
    const QString batchTag = batchProduct ? tag(0) : QString();
    stepBatchUnit(k);
    if (m_kind == KindSearch) {
        stepSearchReset();
        return;
    }
    if (m_loading)
        return;
    // For other lists the tag is the position, so choosing the same item again does not mark the
    // record.
    if (batchProduct ? batchTag != QString::number(comboKey(0)) : tag(k).toInt() != comboIndex(k))
        MarkRecordModified();
    if (m_kind == KindExpense || m_kind == KindWriteOffs)
        recordSavingRules().ShowBatchStoreName(*this);
    stepRecipeDish(k);
    stepMenuChain(k, true);
    stepDependentLookups(k);
}

void RecordDialogWidget::followListTyping(int k)
{
    if (m_kind == KindSearch) {
        stepSearchReset();
        return;
    }
    if (m_loading)
        return;
    MarkRecordModified();
    // Completion comes before the steps below because they read the list's key, which completion
    // may settle.
    if (ComboBoxControl* combo = m_panel->combo(k))
        ComboAutoComplete(*combo);
    stepRecipeDish(k);
    stepMenuChain(k, false);
    stepDependentLookups(k);
    stepBatchUnit(k);
}

void RecordDialogWidget::followListKey(int k, int key, Qt::KeyboardModifiers modifiers)
{
    if (m_kind == KindSearch) {
        stepSearchReset();
        return;
    }
    // Only Backspace without Shift gets this completion; other keys go straight to the dependent
    // steps. Marking the record is left to the click and typing handlers.
    if (key == Qt::Key_Backspace && !(modifiers & Qt::ShiftModifier)) {
        if (ComboBoxControl* combo = m_panel->combo(k))
            ComboAutoCompleteBackspace(*combo);
    }
    stepMenuChain(k, false);
    stepDependentLookups(k);
}

// Settles what was typed in a list, then brings the dependent fields in line with the resulting
// item. The category toggle is not called here, since a second call with the same key would switch
// the category off.
void RecordDialogWidget::settleListField(int k)
{
    RecordSavingRules& rules = recordSavingRules();
    const AppState& s = appState();
    if (m_kind == KindSearch)
        return;
    stepEquipmentMake(k);
    ComboBoxControl* combo = m_panel->combo(k);
    // A recipe line that is a comment holds free text, so it is not matched against the list.
    if (combo && !m_state.recipeLineIsComment) {
        // A new product group typed into a food norm stays as typed.
        const bool newGroup = m_kind == KindFoodNorms && k == 1 && combo->currentIndex() < 0 && !combo->currentText().isEmpty();
        if (!newGroup)
            ComboSelectTypedItem(*combo, 0);
    }
    if (m_kind == KindPlanMenu && stepMenuTypeStatus(false, k) && k == 0)
        rules.ApplyPlanMenuType(*this);
    if (m_kind == KindPlanMenu && k == 2 && s.dialogCategoryId > 0 && s.typeMenuStatus == 1)
        rules.RefillDishesByCategory(*this);
    // Runs after the typed text has been matched, so the lookups see the settled item.
    stepDependentLookups(k);
    if ((m_kind == KindReceipts || m_kind == KindStoreBalances) && k == 0)
        rules.RecalcUseByDate(*this);
}
