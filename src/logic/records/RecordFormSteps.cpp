#include "logic/records/RecordFormSteps.h"

#include <QHash>
#include <QList>

namespace {

QHash<int, QList<std::pair<CompletionStep, CompletionStepRun>>>& steps()
{
    static QHash<int, QList<std::pair<CompletionStep, CompletionStepRun>>> registry;
    return registry;
}

}  // namespace

void RegisterCompletionStep(int code, CompletionStep step, CompletionStepRun run)
{
    steps()[code].append({step, std::move(run)});
}

void RunCompletionSteps(int code, CompletionStep step, RecordDialogWidget& dialog)
{
    const auto it = steps().constFind(code);
    if (it == steps().constEnd())
        return;
    for (const auto& entry : *it) {
        if (entry.first != step)
            continue;
        try {
            entry.second(dialog);
        } catch (const std::exception&) {
        }
    }
}
