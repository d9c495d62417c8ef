#pragma once
#include <QString>
#include <functional>
#include <optional>

// The data a new eater type receives from an existing one when it is saved: dish outputs, food norms
// with their per-meal lines, total dish volumes, and physiological norms with their vitamin and
// mineral norms. The copies are written into the open transaction of the save, before the eater
// type's own row, whose key is already reserved.

// The rows of each book copied from eater type `sourceId` to `newId`. Rows of other eater types are
// never changed. The norm and physiological-norm copies return false when their table holds no row
// at all (nothing to copy from anywhere), true otherwise.
void copyEaterTypeOutputs(long long sourceId, long long newId);
bool copyEaterTypeFoodNorms(long long sourceId, long long newId);
void copyEaterTypeDishVolumes(long long sourceId, long long newId);
bool copyEaterTypePhysiologicalNorms(long long sourceId, long long newId);

// Lets the user pick the eater type to copy from in the chooser dialog; std::nullopt when the choice
// was cancelled. A confirmed choice without an item gives -1.
using EaterTypeChooser = std::function<std::optional<long long>()>;
std::optional<long long> chooseEaterTypeSource();

// The whole step of a new or copied eater type `newId` named `name` (the short name as typed): clears
// rows that already carry the new id, asks whether to copy the outputs and then the norms, takes the
// source from `documentTypeMenuId` for a copy or from `chooser` for a new eater type (at most once),
// copies what was accepted and reports the end. False ends the save: the choice was cancelled or made
// without an item (the user has been told).
bool copyNewEaterTypeData(long long newId, const QString& name, bool isCopy,
                          const EaterTypeChooser& chooser = chooseEaterTypeSource);
