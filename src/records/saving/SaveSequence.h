#pragma once
#include "logic/stock/SettledBooksCheck.h"
#include "platform/db/UnfinishedAction.h"
#include "logic/records/RecordSavingRules.h"
#include "logic/records/saving/SaveRefusal.h"

#include <QString>
#include <functional>
#include <optional>
#include <initializer_list>
#include <memory>
#include <vector>

class RecordDialog;

namespace db {
class Recordset;
}

// OK in the record dialog as one fixed sequence of phases. Every rule is a step of one phase, listed in
// the step table by the window codes it serves; the runner walks the phases in order and the steps of
// each phase in table order. One press is one transaction: a refusal, an answer that ends the press or
// a database error rolls back everything the press wrote, and the dialog stays open with what was
// typed. Windows a rule wants opened open only after the press has been stored.

enum class SavePhase {
    Prologue,
    Validation,
    MenuTypeDays,
    CategoryOutputs,
    FieldChecks,
    KindChecks,
    SeasonalLossCheck,
    RecordOpen,
    KindChecksAfterOpen,
    FieldWrite,
    OptionValues,
    EaterTypeCopy,
    OpenerPresets,
    Commit,
    DependentRows,
    AfterSaveMarks,
    MenuTypesAndCurrencies,
    Close,
};

// What a step decided.
enum class StepResult {
    Continue,      // the press goes on
    Refused,       // the press ends; nothing it wrote is kept; the dialog stays open
    SkipToMarks,   // the step wrote its own rows: the press goes on with the after-save marks
    CloseUnsaved,  // the press ends; nothing it wrote is kept; the dialog closes as Cancel would
};

// The state of one press of OK.
struct SaveContext {
    SaveContext(RecordDialog& dialog, int kind);

    RecordDialog& dialog;
    int kind;                     // the window code the press saves under (a tech card as a dish, 2)
    long long recordId = 0;       // the edited record; 0 for a new one; the source of a copy
    bool isCopy = false;
    bool modified = false;        // the dialog's content was changed
    bool addsRow() const { return recordId == 0 || isCopy; }
    // The key a duplicate test leaves out: the edited row itself; nothing for a new row or a copy.
    long long excludedId() const { return isCopy ? 0 : recordId; }

    db::Recordset* row = nullptr;           // the row being written: the dialog's own or `newRow`
    std::unique_ptr<db::Recordset> newRow;  // a row started by this press
    long long savedId = 0;                  // the key of the saved row

    bool newTechCardSaved = false;
    bool menuTypeStatusChanged = false;
    int oldMenuTypeStatus = 0;
    std::optional<double> oldBatchCost;   // an edited batch's price before the press
    std::optional<QString> oldBatchFacts;   // and what the store's allocation depends on (BatchStockFacts)
    std::vector<std::function<void()>> afterCommit;   // windows to open once the press is stored
    // The settled books (a new period's balances, settled inventories) before the press.
    std::optional<SettledBooksCheck> settled;
    // A correction of a batch under way, from the first write of the press to its commit.
    std::optional<UnfinishedAction> underWay;

    // The refusal convention: the warning, the focus on its field; the press ends.
    StepResult refuse(const SaveRefusal& refusal);
    StepResult refuse(const QString& message, int focusField = -1, bool selectAll = true);
    StepResult check(const SaveCheck& result) { return result ? refuse(*result) : StepResult::Continue; }

    // Item data of the selected row of list field i (0 when none is selected), and its shown text.
    long long key(int i) const;
    QString text(int i) const;
    QString trimmed(int i) const { return text(i).trimmed(); }
    bool ticked(int i) const;
};

using SaveStep = std::function<StepResult(SaveContext&)>;

struct SaveStepEntry {
    SavePhase phase;
    std::vector<int> kinds;   // empty: every window code
    SaveStep step;
};

// The steps of every phase, in the order they run.
const std::vector<SaveStepEntry>& saveSteps();

// One press of OK on `dialog`.
OkOutcome RunSaveSequence(RecordDialog& dialog);

// "Возникла ошибка при сохранении данных. ... Ошибка: " with the engine's code and text.
QString saveErrorMessage(int code, const QString& description);
