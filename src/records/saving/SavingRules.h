#pragma once
#include "logic/records/RecordSavingRules.h"

// The program's saving rules of the record dialog: OK runs the save sequence; the option buttons of
// exact-or-interval values switch their fields; a food norm shows the norm of its group.
class SavingRules : public RecordSavingRules {
public:
    OkOutcome saveRecord(RecordDialog& dialog) override;
    bool canSave(int dialogKind) const override;
    void reactToCheck(RecordDialog& dialog, int index) override;
    void reactToOption(RecordDialog& dialog, int index) override;
    void ОснПродукт(RecordDialog& dialog) override;
    void Коммент(RecordDialog& dialog) override;
    void ShowGroupNorm(RecordDialog& dialog) override;

    // Day-menu lines and plan-menu rows.
    void LoadEaterCount(RecordDialog& dialog) override;
    void RefillDishesByCategory(RecordDialog& dialog) override;
    void ApplyPlanMenuType(RecordDialog& dialog) override;

    // Menu-requirement product lines.
    void RecalcLineQuantity(RecordDialog& dialog, int target, int source, long digits, int eaters, double factor) override;
    void DistributeLineQuantity(RecordDialog& dialog, int target, int source, const QString& rowsSql,
                                const QStringList& shares) override;

    // Store lines.
    void SelectDefaultLineUnit(RecordDialog& dialog) override;
    void ShowBatchStoreName(RecordDialog& dialog) override;
    void ShowBatchUnitName(RecordDialog& dialog) override;
    void RecalcUseByDate(RecordDialog& dialog) override;
    bool RecalcAmounts(RecordDialog& dialog, int index) override;
    bool RecalcFromAmount(RecordDialog& dialog, int index) override;
    void reactToDateLeft(RecordDialog& dialog, int index) override;
    void reactToTextEntry(RecordDialog& dialog, int index) override;
};

// Registers the saving rules with the record dialog (at start).
void RegisterSavingRules();
