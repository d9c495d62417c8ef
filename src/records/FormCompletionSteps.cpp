// What the record dialog's load does after the fields of some forms are made: the exact/interval pair,
// zero amounts of new store lines, the search dialog's layout, the plan-menu preset, the print options,
// the presets of new records and the states the saving rules read.
#include "data/common/AppState.h"
#include "data/common/DbAccess.h"
#include "data/common/WindowCodes.h"
#include "data/views/SearchState.h"
#include "platform/controls/ComboBoxControl.h"
#include "platform/core/Twips.h"
#include "platform/db/Database.h"
#include "platform/db/JetValue.h"
#include "platform/db/Recordset.h"
#include "logic/records/FormLookups.h"
#include "logic/records/RecordFormSteps.h"
#include "logic/records/RecordSavingRules.h"
#include "records/RecordDialogWidget.h"

#include <QLabel>
#include <QPushButton>

namespace {

bool isNew() { return appState().currentRecordId < 1; }
bool isNewOrCopy() { return isNew() || appState().copyRecord; }

// Selects the item whose key is `key` and remembers its position; `last` keeps the last of equal keys.
void selectKey(RecordDialogWidget& d, int field, long long key, bool last)
{
    int found = -1;
    for (int n = 0; n < d.comboCount(field); ++n) {
        if (d.comboItemKey(field, n) == key) {
            found = n;
            if (!last)
                break;
        }
    }
    if (found < 0)
        return;
    d.setComboIndex(field, found);
    d.setTag(field, QString::number(found));
}

// The exact value or the interval: the option pair and the fields it governs.
void optionPair(RecordDialogWidget& d)
{
    const bool volumes = d.dialogKind() == KindTotalDishVolumes;
    const int exact = d.FieldIndexByCaption(volumes ? QStringLiteral("Объем блюд, г") : QString());
    const int from = d.FieldIndexByCaption(volumes ? QStringLiteral("Объем блюд (min), г") : QStringLiteral("От"));
    const int to = d.FieldIndexByCaption(volumes ? QStringLiteral("Объем блюд (max), г") : QStringLiteral("До"));
    const int exactOption = d.FieldIndexByCaption(QStringLiteral("Точно"));
    const int intervalOption = d.FieldIndexByCaption(QStringLiteral("Интервал"));
    bool interval = false;
    if (!isNew() && d.editedRecord() && !d.editedRecord()->eof())
        interval = db::JetValue::toNumber(d.editedRecord()->value(QStringLiteral("status"))).value_or(0) != 0;
    d.setOptionValue(intervalOption, interval);
    d.setOptionValue(exactOption, !interval);
    d.setFieldEnabled(exact, !interval);
    d.setFieldEnabled(from, interval);
    d.setFieldEnabled(to, interval);
}

void zeroAmounts(RecordDialogWidget& d)
{
    if (!isNew())
        return;
    for (int i : {2, 3, 4})
        d.setFieldText(i, QStringLiteral("0"));
}

// The search dialog: an empty text to find in a wide list above the parameters, "Найти далее" on OK.
void searchLayout(RecordDialogWidget& d)
{
    d.setFieldText(0, QString());
    d.okButton()->setText(QStringLiteral("Найти далее"));
    if (QLabel* label = d.panel()->label(0))
        label->move(Twips::toPixelsX(-1650), label->y());
    if (QWidget* list = d.FieldControl(0))
        list->setGeometry(Twips::toPixelsX(700), Twips::toPixelsY(250), Twips::toPixelsX(6300), list->height());
}

void planMenuPreset(RecordDialogWidget& d)
{
    const AppState& s = appState();
    if (isNew()) {
        if (s.planMenuPresetId == -1)
            d.setComboIndex(2, d.comboCount(2) > 0 ? 0 : -1);
        else
            for (int n = 0; n < d.comboCount(2); ++n)
                if (d.comboItemKey(2, n) == s.planMenuPresetId) {
                    d.setComboIndex(2, n);
                    break;
                }
    }
}

// The dish category the dish list of a plan-menu row or day-menu line offers after loading.
void dialogCategory(RecordDialogWidget& d)
{
    AppState& s = appState();
    if (d.dialogKind() == KindPlanMenu && !isNew() && d.comboIndex(2) >= 0)
        s.dialogCategoryId = d.comboKey(2);
    else if (d.dialogKind() == KindDayMenus && s.typeMenuStatus == 1 && d.comboIndex(0) >= 0)
        s.dialogCategoryId = d.comboKey(0);
    else
        s.dialogCategoryId = -1;
}

// The stored print range and basis are ticked, unless an opener chose the range; the dialog counts as
// changed from the start, and a preset serves one opening.
void printOptions(RecordDialogWidget& d)
{
    AppState& s = appState();
    const QString sql = QStringLiteral("select * from inf WHERE idlu=1;");
    if (s.printOptionPreset == 0) {
        const int range = static_cast<int>(LookupNumber(sql, QStringLiteral("allPrint")));
        if (range >= 1 && range <= 3) {
            d.setCheckValue(range, 1);
            d.setTag(range, QStringLiteral("1"));
        }
    }
    if (d.dialogKind() == KindPrintOptions) {
        const int basis = static_cast<int>(LookupNumber(sql, QStringLiteral("out")));
        if (basis == 1 || basis == 2) {
            d.setCheckValue(basis + 4, 1);
            d.setTag(basis + 4, QStringLiteral("1"));
        }
        for (int i : {8, 9}) {
            const int on = LookupFlag(sql, d.descriptor(i).name) ? 1 : 0;
            d.setCheckValue(i, on);
            d.setTag(i, QString::number(on));
        }
    }
    d.setRecordModified(true);
    s.printOptionPreset = 0;
}

// A new product proposes what most products have: the shelf-life period, the unit and the rounding.
void productProposals(RecordDialogWidget& d)
{
    if (!isNew())
        return;
    auto propose = [&d](int field, const QString& sql, const QString& column) {
        try {
            d.auxRecordset() = currentDatabase()->openRecordset(sql, db::RecordsetType::Snapshot);
            if (!d.auxRecordset()->eof())
                selectKey(d, field, db::JetValue::toNumber(d.auxRecordset()->value(column)).value_or(0), true);
        } catch (const std::exception&) {
        }
    };
    propose(9, QStringLiteral("select count(id),time_period from products group by time_period order by count(id) desc;"),
            QStringLiteral("time_period"));
    propose(2, QStringLiteral("select count(id),id_ed_izmer from products group by id_ed_izmer order by count(id) desc;"),
            QStringLiteral("id_ed_izmer"));
    selectKey(d, 0, appState().presetId2, false);
    propose(10,
            QStringLiteral("select count(id),rule_okr from products  where not rule_okr is null group by rule_okr order by "
                           "count(id) desc;"),
            QStringLiteral("rule_okr"));
}

void foodNormPresets(RecordDialogWidget& d)
{
    const AppState& s = appState();
    if (isNew()) {
        selectKey(d, 0, s.presetId2, true);
        int found = -1;
        for (int n = 0; n < d.comboCount(1); ++n)
            if (d.comboItemText(1, n) == s.presetText1)
                found = n;
        if (found >= 0) {
            d.setComboIndex(1, found);
            d.setTag(1, QString::number(found));
        }
    } else {
        d.state().loadedNormGroupIndex = d.comboIndex(1);
    }
    recordSavingRules().ShowGroupNorm(d);
}

// A new batch or order line of an organisation with one store is that store's: the store list offers
// nothing else to choose, and OK would otherwise only ask for it on every line.
void theOnlyStore(RecordDialogWidget& d)
{
    if (!isNew())
        return;
    const int store = d.FieldIndexByCaption(QStringLiteral("Склад"));
    if (store < 0 || d.comboKey(store, 0) > 0)
        return;
    int only = -1;
    for (int n = 0; n < d.comboCount(store); ++n) {
        if (d.comboItemKey(store, n) <= 0)
            continue;
        if (only >= 0)
            return;
        only = n;
    }
    if (only < 0)
        return;
    d.setComboIndex(store, only);
    d.setTag(store, QString::number(only));
}

void recipeRowState(RecordDialogWidget& d)
{
    RecordDialogState& st = d.state();
    st.loadedIsVariant = d.checkValue(6) == 1;
    if (d.comboIndex(8) >= 0)
        st.loadedMainRecipeId = d.comboKey(8);
    d.setFieldEnabled(8, d.checkValue(7) == 1 || st.loadedIsVariant);
}

}  // namespace

void RegisterFormCompletionSteps()
{
    using S = CompletionStep;
    RegisterCompletionStep(KindNutrientDistribution, S::OptionPair, optionPair);
    RegisterCompletionStep(KindTotalDishVolumes, S::OptionPair, optionPair);
    for (int code : {KindStoreBalances, KindReceipts, KindOrders})
        RegisterCompletionStep(code, S::ZeroAmounts, zeroAmounts);
    RegisterCompletionStep(KindSearch, S::Search, searchLayout);
    RegisterCompletionStep(KindPlanMenu, S::PlanMenuPreset, planMenuPreset);
    RegisterCompletionStep(KindPlanMenu, S::PlanMenuPreset, dialogCategory);
    RegisterCompletionStep(KindDayMenus, S::PlanMenuPreset, dialogCategory);
    RegisterCompletionStep(KindPrintOptions, S::PrintOptions, printOptions);
    RegisterCompletionStep(KindCardPrintOptions, S::PrintOptions, printOptions);

    RegisterCompletionStep(KindProducts, S::NewRecordPresets, productProposals);
    RegisterCompletionStep(KindFoodNorms, S::NewRecordPresets, foodNormPresets);
    // An owner preset chooses the card of a new output or the menu type of a new plan day (and of a
    // copy); an edited record keeps its own.
    for (int code : {KindOutputs, KindPlanDays})
        RegisterCompletionStep(code, S::NewRecordPresets, [](RecordDialogWidget& d) {
            if (isNewOrCopy())
                selectKey(d, 0, appState().presetId2, false);
        });
    RegisterCompletionStep(KindStoreBalances, S::NewRecordPresets, [](RecordDialogWidget& d) {
        if (isNew())
            selectKey(d, 0, appState().presetId3, false);
    });
    for (int code : {KindStoreBalances, KindReceipts, KindOrders})
        RegisterCompletionStep(code, S::NewRecordPresets, theOnlyStore);
    RegisterCompletionStep(KindVitaminContents, S::NewRecordPresets, [](RecordDialogWidget& d) {
        if (isNew())
            selectKey(d, 0, appState().presetId3, true);
    });
    RegisterCompletionStep(KindRecipes, S::NewRecordPresets, [](RecordDialogWidget& d) {
        if (isNew())
            selectKey(d, 1, appState().presetId3, true);
        recipeRowState(d);
    });
    for (int code : {KindDishes, KindPlanMenu, KindReplacements})
        RegisterCompletionStep(code, S::NewRecordPresets, [](RecordDialogWidget& d) {
            if (!isNew())
                return;
            selectKey(d, 0, appState().presetId2, true);
            selectKey(d, 1, appState().presetId3, true);
        });
}
