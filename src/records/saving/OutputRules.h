#pragma once
#include "records/saving/SaveSequence.h"

// The saving rules of dish outputs and tech cards.

// One output row per dish and eater type.
StepResult outputOncePerDishAndEaterType(SaveContext& ctx);
// An output of 0 in place of a stored one is refused while the day menus serve the dish to the eater type,
// as deleting the output is.
StepResult outputKeptWhileServed(SaveContext& ctx);
// The three outputs of every dish of a category for one eater type, after the user's consent; the press
// then goes on with the after-save marks.
StepResult categoryOutputs(SaveContext& ctx);
// A tech card number already used in the same recipe collection asks before the card is stored.
StepResult techCardNumber(SaveContext& ctx);
// A new tech card gets one output row per eater type, with the output the user types, and the outputs
// and recipes lists open once the card is stored.
StepResult newTechCardOutputs(SaveContext& ctx);
