#pragma once
#include <functional>

class RecordDialogWidget;

// Steps a form adds to the record dialog's load, by window code, at fixed points of the load's
// completion (in this order, after every field is made and filled).
enum class CompletionStep {
    OptionPair,        // the final state of an exact/interval option pair
    ZeroAmounts,       // zero amounts of new store lines
    Search,            // the search dialog's set-up
    PlanMenuPreset,    // the plan-menu preset and dish category of a new plan-menu row
    PrintOptions,      // the ticks of the print options
    NewRecordPresets,  // presets of new records and the states that follow them
    Activate,          // each time the dialog becomes the active window (focus, shares)
};

using CompletionStepRun = std::function<void(RecordDialogWidget& dialog)>;

// Adds `run` at `step` for window code `code` (several steps of one code run in registration order).
void RegisterCompletionStep(int code, CompletionStep step, CompletionStepRun run);
// Registers the completion steps of the forms built into the program.
void RegisterFormCompletionSteps();
// Runs the steps registered for `code` at `step`; a step that throws is skipped.
void RunCompletionSteps(int code, CompletionStep step, RecordDialogWidget& dialog);
