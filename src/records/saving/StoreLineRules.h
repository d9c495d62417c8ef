#pragma once
#include "records/saving/SaveSequence.h"

// The saving rules of store lines: stock rows and the lines of receipts, expenses, write-offs and
// orders. Stock is counted by the one batch-balance service at the end of the document's day.

// A directly entered stock row without a delivery date is stored on OK even when nothing was changed,
// so that it gets the delivery date the dialog shows.
StepResult stockRowGuard(SaveContext& ctx);
// The question whether to reckon the use-by date anew, left waiting while the line was typed (a date the
// user typed under a product or production date changed since); never refuses.
StepResult useByDateQuestion(SaveContext& ctx);
// Production date not after the use-by date nor after the delivery date (stock rows, receipt lines).
StepResult productionDates(SaveContext& ctx);
// A quantity other than 0.
StepResult nonZeroQuantity(SaveContext& ctx);
// A write-off line takes no more of its batch than is left at the document's date, unless the user
// agrees to the shortage.
StepResult writeOffStock(SaveContext& ctx);
// The same for an expense line; the other lines of its own document count once, whatever their state.
StepResult expenseStock(SaveContext& ctx);
// An expense for an eater type that is not on allowance asks first.
StepResult expenseAllowance(SaveContext& ctx);
// A document holds one line per product, unit, price and store (receipts, orders), per batch
// (write-offs), or per batch and eater type (expenses).
StepResult storeLineOnce(SaveContext& ctx);
