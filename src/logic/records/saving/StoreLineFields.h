#pragma once
#include <QDate>
#include <QString>

class RecordDialog;

// The fields of a store line that follow from the others while the user fills it: the unit of a
// chosen product, the store and unit of a chosen batch, the use-by date, the amounts and the price.
// They set controls only; the save stores them.

// The use-by date of a batch produced on `produced` with a shelf life of `amount` in `period` (1 hours,
// 2 days, 3 weeks, 4 months, 5 years); an invalid date for another period. Hours count as whole days,
// halves to the even day.
QDate useByDate(const QDate& produced, double amount, int period);

// The amount with VAT of `amount` at `rate` percent, to the kopeck as money is kept (halves away from
// zero): what the line stores and its document's list shows.
double amountWithVat(double amount, double rate);

void SelectDefaultLineUnitOf(RecordDialog& dialog);
void ShowBatchStoreNameOf(RecordDialog& dialog);
void ShowBatchUnitNameOf(RecordDialog& dialog);
// The use-by date after the product or the production date changed: reckoned anew at once while nobody
// typed it; a date the user typed (or a corrected batch's stored one) is left, and the question whether
// to reckon it anew waits for OK (SettleUseByDateOf).
void RecalcUseByDateOf(RecordDialog& dialog);
// Notes that the user left the use-by field `index` with a date of their own in it.
void NoteTypedUseByDateOf(RecordDialog& dialog, int index);
// At OK: asks the question RecalcUseByDateOf left waiting, and reckons the date anew on "Да".
void SettleUseByDateOf(RecordDialog& dialog);
// Amount and amount with VAT from quantity and price.
void RecalcAmountsOf(RecordDialog& dialog);
// Amount with VAT and price from the amount.
void RecalcFromAmountOf(RecordDialog& dialog);
