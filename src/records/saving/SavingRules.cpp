#include "records/saving/SavingRules.h"

#include "data/common/WindowCodes.h"
#include "records/RecordDialog.h"
#include "records/saving/FoodNormRules.h"
#include "records/saving/SaveSequence.h"

OkOutcome SavingRules::Ok_Click(RecordDialog& dialog)
{
    return RunSaveSequence(dialog);
}

bool SavingRules::canSave(int dialogKind) const
{
    // Window codes whose rules carry rows into other tables that this program does not write yet keep
    // OK disabled rather than store a half-done record.
    switch (dialogKind) {
    case KindPlanMenu:
    case KindDayMenus:
    case KindMenuRequirementDishes:
    case KindMenuRequirementProducts:
        return false;
    default:
        return true;
    }
}

void SavingRules::Option1_Click(RecordDialog& dialog, int index)
{
    const int kind = dialog.dialogKind();
    if (dialog.isLoading() || (kind != KindTotalDishVolumes && kind != KindNutrientDistribution)) {
        RecordSavingRules::Option1_Click(dialog, index);
        return;
    }
    const bool volumes = kind == KindTotalDishVolumes;
    const int exact = dialog.FieldIndexByCaption(QStringLiteral("Точно"));
    const int interval = dialog.FieldIndexByCaption(QStringLiteral("Интервал"));
    const int exactValue = dialog.FieldIndexByCaption(volumes ? QStringLiteral("Объем блюд, г") : QString());
    const int low = dialog.FieldIndexByCaption(volumes ? QStringLiteral("Объем блюд (min), г") : QStringLiteral("От"));
    const int high = dialog.FieldIndexByCaption(volumes ? QStringLiteral("Объем блюд (max), г") : QStringLiteral("До"));
    dialog.MarkRecordModified();
    const bool exactChosen = index == exact;
    dialog.setFieldEnabled(exactValue, exactChosen);
    dialog.setFieldEnabled(low, !exactChosen);
    dialog.setFieldEnabled(high, !exactChosen);
    dialog.setOptionValue(exactChosen ? interval : exact, false);
}

void SavingRules::ShowGroupNorm(RecordDialog& dialog)
{
    ShowGroupNormOf(dialog);
}

void RegisterSavingRules()
{
    RegisterRecordSavingRules(std::make_unique<SavingRules>());
}
