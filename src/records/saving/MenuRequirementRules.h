#pragma once
#include "records/saving/SaveSequence.h"

#include <QStringList>

class RecordDialog;

// The lines of a work menu-requirement edited in the record dialog: a dish's output per eater (window
// code 45) and a product's quantities for a dish (46), per eater and in total, gross and net.

// One eater type: the partner of a changed quantity field, after the user agrees: a per-eater value
// times the eater count over the unit factor, or a total back per eater; rounded by the product's rule.
void RecalcLineQuantityOf(RecordDialog& dialog, int target, int source, long digits, int eaters, double factor);
// All eater types: the changed value spread over the rows by their shares, each row's partner value
// computed with its own eater count and unit, the sum shown in the partner field.
void DistributeLineQuantityOf(RecordDialog& dialog, int target, int source, const QString& rowsSql, const QStringList& shares);

// The save of a dish output: every product row of the dish rescaled to the new output.
StepResult saveDishOutput(SaveContext& ctx);
// The save of a product line, for one eater type or spread over all of them by their shares.
StepResult saveProductLine(SaveContext& ctx);
