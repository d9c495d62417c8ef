/*
 * Puts the record dialog's rule interface in front of the free functions that do the work: nearly
 * every override only forwards its dialog and arguments. The decisions made here are which window
 * codes a reaction applies to and which field, found by caption, has to match. Option buttons are
 * the exception, since their enabling and switching is worked out in this class. The class keeps
 * no state, so each call reads what it needs from the dialog or the database, and it takes effect
 * once RegisterSavingRules has handed an instance over.
 */
#include "records/saving/SavingRules.h"

#include "data/common/DbAccess.h"
#include "data/common/WindowCodes.h"
#include "platform/db/JetValue.h"
#include "logic/records/RecordDialog.h"
#include "records/saving/FoodNormRules.h"
#include "records/saving/MenuLineRules.h"
#include "records/saving/MenuRequirementRules.h"
#include "logic/records/saving/RecipeRowFields.h"
#include "records/saving/SaveSequence.h"
#include "logic/records/saving/StoreLineFields.h"

OkOutcome SavingRules::saveRecord(RecordDialog& dialog)
{
    return RunSaveSequence(dialog);
}

bool SavingRules::canSave(int dialogKind) const
{
    // Every window code the dialog edits has its rules.
    return dialogKind >= 0;
}

void SavingRules::reactToCheck(RecordDialog& dialog, int index)
{
    CheckBoxClicked(dialog, index);
}

void SavingRules::ОснПродукт(RecordDialog& dialog)
{
    ShowMainRowField(dialog);
}

void SavingRules::Коммент(RecordDialog& dialog)
{
    ShowRecipeRowField(dialog);
}

void SavingRules::reactToOption(RecordDialog& dialog, int index)
{
    const int kind = dialog.dialogKind();
    // While the dialog is loading, or in a window without the exact-or-interval pair, the base
    // class handles the click, so filling the fields from a stored record doesn't reach
    // MarkRecordModified below.
    if (dialog.isLoading() || (kind != KindTotalDishVolumes && kind != KindNutrientDistribution)) {
        RecordSavingRules::reactToOption(dialog, index);
        return;
    }
    const bool volumes = kind == KindTotalDishVolumes;
    const int exact = dialog.FieldIndexByCaption(QStringLiteral("Точно"));
    const int interval = dialog.FieldIndexByCaption(QStringLiteral("Интервал"));
    const int exactValue = dialog.FieldIndexByCaption(volumes ? QStringLiteral("Объем блюд, г") : QString());
    const int low = dialog.FieldIndexByCaption(volumes ? QStringLiteral("Объем блюд (min), г") : QStringLiteral("От"));
    const int high = dialog.FieldIndexByCaption(volumes ? QStringLiteral("Объем блюд (max), г") : QStringLiteral("До"));
    dialog.MarkRecordModified();
    // Any button other than "Точно" counts as the interval. Choosing "Интервал" gives false here,
    // so the exact field is disabled and both bounds are enabled.
    const bool exactChosen = index == exact;
    dialog.setFieldEnabled(exactValue, exactChosen);
    dialog.setFieldEnabled(low, !exactChosen);
    dialog.setFieldEnabled(high, !exactChosen);
    // The buttons are cleared from here: the one not chosen is set to false, so exactly one of the
    // two stays on.
    dialog.setOptionValue(exactChosen ? interval : exact, false);
}

void SavingRules::ShowGroupNorm(RecordDialog& dialog)
{
    ShowGroupNormOf(dialog);
}

void SavingRules::LoadEaterCount(RecordDialog& dialog) { LoadEaterCountOf(dialog); }
void SavingRules::RefillDishesByCategory(RecordDialog& dialog) { RefillDishesByCategoryOf(dialog); }
void SavingRules::ApplyPlanMenuType(RecordDialog& dialog) { ApplyPlanMenuTypeOf(dialog); }

void SavingRules::RecalcLineQuantity(RecordDialog& dialog, int target, int source, long digits, int eaters, double factor)
{
    RecalcLineQuantityOf(dialog, target, source, digits, eaters, factor);
}

void SavingRules::DistributeLineQuantity(RecordDialog& dialog, int target, int source, const QString& rowsSql,
                                         const QStringList& shares)
{
    DistributeLineQuantityOf(dialog, target, source, rowsSql, shares);
}

void SavingRules::SelectDefaultLineUnit(RecordDialog& dialog) { SelectDefaultLineUnitOf(dialog); }
void SavingRules::ShowBatchStoreName(RecordDialog& dialog) { ShowBatchStoreNameOf(dialog); }
void SavingRules::ShowBatchUnitName(RecordDialog& dialog) { ShowBatchUnitNameOf(dialog); }
void SavingRules::RecalcUseByDate(RecordDialog& dialog) { RecalcUseByDateOf(dialog); }

bool SavingRules::RecalcAmounts(RecordDialog& dialog, int)
{
    // The index is ignored, and the true returned afterwards doesn't tell whether an amount
    // changed.
    RecalcAmountsOf(dialog);
    return true;
}

bool SavingRules::RecalcFromAmount(RecordDialog& dialog, int)
{
    RecalcFromAmountOf(dialog);
    return true;
}

void SavingRules::reactToDateLeft(RecordDialog& dialog, int index)
{
    const int kind = dialog.dialogKind();
    // Only a production date left in these two windows leads to a new use-by date; leaving another
    // field goes straight to the note below.
    if ((kind == KindStoreBalances || kind == KindReceipts) &&
        index == dialog.FieldIndexByCaption(QStringLiteral("Дата выработки")))
        RecalcUseByDateOf(dialog);
    // Runs for every window and field, and after the recalculation, so it sees the use-by date as
    // that left it.
    NoteTypedUseByDateOf(dialog, index);
}

void SavingRules::reactToTextEntry(RecordDialog& dialog, int index)
{
    const int kind = dialog.dialogKind();
    // Leaves before the currency query, so typing in other windows costs no database read.
    if (kind != KindStoreBalances && kind != KindReceipts)
        return;
    const QString currency = db::JetValue::toText(
        DbLookupValue(QStringLiteral("select * from valuta where status=-1"), QStringLiteral("shnamev")));
    // The caption ends in the short name of the currency whose status is -1: with "руб." the field
    // looked for is "Сумма с НДС, руб.". The text must match the dialog's caption for the amounts
    // to follow the typing.
    if (index == dialog.FieldIndexByCaption(QStringLiteral("Сумма с НДС, ") + currency))
        RecalcAmountsOf(dialog);
}

void RegisterSavingRules()
{
    RegisterRecordSavingRules(std::make_unique<SavingRules>());
}
