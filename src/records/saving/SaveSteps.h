#pragma once
#include "records/saving/SaveSequence.h"

#include <vector>

// The steps of the window codes that have rules of their own, added to the step table by phase.
void appendKindSteps(std::vector<SaveStepEntry>& table);
