#pragma once
#include "records/saving/SaveSequence.h"

class RecordDialog;

// Food norms by norm group: the rows of one group and eater type carry one norm, kept equal on all of
// them; a group is renamed, extended or re-normed for one eater type at a time.

// The norm field shows the norm the chosen group already has for the chosen eater type.
void ShowGroupNormOf(RecordDialog& dialog);

// The food-norm step of OK: a group is required; a typed name becomes a new group or renames the
// former one; a changed norm is offered for the whole group; another group picked from the list is
// offered for every product of the former group.
StepResult foodNormGroup(SaveContext& ctx);
