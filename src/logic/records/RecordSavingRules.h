#pragma once
#include <QString>
#include <QStringList>
#include <memory>

class RecordDialog;

// What OK in the record dialog ended in.
enum class OkOutcome {
    Saved,          // the record was written: the dialog closes, dialogResult True
    Refused,        // a check refused the record: the dialog stays open with its input
    ClosedUnsaved,  // the press ended without writing and the dialog closes (as Cancel)
    Hidden,         // the search dialog: hidden, kept loaded for the next search
};

// The saving rules of the record dialog: OK with its checks and writing, and the field procedures the
// dialog's events call. The rules are registered once, at start; they touch the dialog only through
// RecordDialog. Every procedure has a default that does nothing (OK: refuses, so nothing is lost while
// no rules are registered), so the dialog works, without saving, before the rules exist.
class RecordSavingRules {
public:
    virtual ~RecordSavingRules() = default;

    // OK (also Ctrl+Enter, and "Да" to "Сохранить изменения?").
    virtual OkOutcome saveRecord(RecordDialog& dialog);
    // True when OK can do its work for this window code (the dialog disables OK otherwise).
    virtual bool canSave(int dialogKind) const;

    // Events of the dialog's fields.
    virtual void reactToCheck(RecordDialog& dialog, int index);      // check box clicked (not while loading)
    virtual void reactToOption(RecordDialog& dialog, int index);  // option button clicked (not while loading)
    virtual void reactToTextEntry(RecordDialog& dialog, int index); // text box entered
    virtual void reactToDateLeft(RecordDialog& dialog, int index);  // date or time field left

    // Procedures of the store lines (codes 19, 22, 24, 25, 28).
    virtual void SelectDefaultLineUnit(RecordDialog& dialog);
    virtual void ShowBatchStoreName(RecordDialog& dialog);
    virtual void ShowBatchUnitName(RecordDialog& dialog);
    virtual void RecalcUseByDate(RecordDialog& dialog);
    // The two return false when a number could not be read (the dialog then reports the field).
    virtual bool RecalcAmounts(RecordDialog& dialog, int index);
    virtual bool RecalcFromAmount(RecordDialog& dialog, int index);

    // Recipe rows (code 4).
    virtual void ОснПродукт(RecordDialog& dialog);
    virtual void Коммент(RecordDialog& dialog);

    // Day-menu lines (11) and plan-menu rows (6).
    virtual void LoadEaterCount(RecordDialog& dialog);
    virtual void RefillDishesByCategory(RecordDialog& dialog);
    virtual void ApplyPlanMenuType(RecordDialog& dialog);

    // Menu-requirement product lines (46): the partner field from the changed one.
    virtual void RecalcLineQuantity(RecordDialog& dialog, int target, int source, long digits, int eaters,
                                    double factor);
    virtual void DistributeLineQuantity(RecordDialog& dialog, int target, int source, const QString& rowsSql,
                                        const QStringList& shares);

    // Food norms (8).
    virtual void ShowGroupNorm(RecordDialog& dialog);
};

// Registers the program's saving rules (replacing any registered before); nullptr removes them.
void RegisterRecordSavingRules(std::unique_ptr<RecordSavingRules> rules);
// The registered rules, or the defaults that save nothing.
RecordSavingRules& recordSavingRules();
// True once real rules were registered.
bool HasRecordSavingRules();
