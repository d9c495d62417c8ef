#include "logic/records/RecordSavingRules.h"

#include "logic/records/RecordDialog.h"

namespace {

std::unique_ptr<RecordSavingRules>& registered()
{
    static std::unique_ptr<RecordSavingRules> rules;
    return rules;
}

}  // namespace

OkOutcome RecordSavingRules::saveRecord(RecordDialog&) { return OkOutcome::Refused; }
bool RecordSavingRules::canSave(int) const { return false; }

// Without rules a click only marks the record changed when the box left its loaded value.
void RecordSavingRules::reactToCheck(RecordDialog& dialog, int index)
{
    if (dialog.isLoading())
        return;
    if (QString::number(dialog.checkValue(index)) != dialog.tag(index))
        dialog.MarkRecordModified();
}

void RecordSavingRules::reactToOption(RecordDialog& dialog, int index)
{
    if (dialog.isLoading())
        return;
    if ((dialog.optionValue(index) ? QStringLiteral("1") : QStringLiteral("0")) != dialog.tag(index))
        dialog.MarkRecordModified();
}

void RecordSavingRules::reactToTextEntry(RecordDialog&, int) {}
void RecordSavingRules::reactToDateLeft(RecordDialog&, int) {}
void RecordSavingRules::SelectDefaultLineUnit(RecordDialog&) {}
void RecordSavingRules::ShowBatchStoreName(RecordDialog&) {}
void RecordSavingRules::ShowBatchUnitName(RecordDialog&) {}
void RecordSavingRules::RecalcUseByDate(RecordDialog&) {}
bool RecordSavingRules::RecalcAmounts(RecordDialog&, int) { return true; }
bool RecordSavingRules::RecalcFromAmount(RecordDialog&, int) { return true; }
void RecordSavingRules::ОснПродукт(RecordDialog&) {}
void RecordSavingRules::Коммент(RecordDialog&) {}
void RecordSavingRules::LoadEaterCount(RecordDialog&) {}
void RecordSavingRules::RefillDishesByCategory(RecordDialog&) {}
void RecordSavingRules::ApplyPlanMenuType(RecordDialog&) {}
void RecordSavingRules::RecalcLineQuantity(RecordDialog&, int, int, long, int, double) {}
void RecordSavingRules::DistributeLineQuantity(RecordDialog&, int, int, const QString&, const QStringList&) {}
void RecordSavingRules::ShowGroupNorm(RecordDialog&) {}

void RegisterRecordSavingRules(std::unique_ptr<RecordSavingRules> rules) { registered() = std::move(rules); }

RecordSavingRules& recordSavingRules()
{
    static RecordSavingRules defaults;
    return registered() ? *registered() : defaults;
}

bool HasRecordSavingRules() { return registered() != nullptr; }
