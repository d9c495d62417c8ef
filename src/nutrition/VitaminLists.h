#pragma once
#include <QString>
#include <QStringList>

// The vitamin and mineral part of the list columns and record fields, built at run time from the
// reference book `vitamin`, and the choice of the vitamins that take part in the calculations.
// Vitamins are always taken in the order of their keys, so every list, field and computation of one
// database shows them in the same order.

// Rebuilds one set of the "/"-joined description lists of nutritionState(), one entry per vitamin:
// the field set (captions, layout codes, control types, keys, lengths, required marks, read-only flags,
// number formats) when `fieldSet` is true, else the column set (captions with ", мг", width divisors,
// minimum widths 500 when `wideColumns` else 150, alignments, keys, sort kinds). `allVitamins` takes
// every vitamin, otherwise only the calculation vitamins. The lists of the other set that are not
// shared keep their values. Without a readable vitamin table the lists of the set are empty texts.
void BuildVitaminColumnLists(bool fieldSet, bool wideColumns, bool allVitamins);

// The calculation vitamins' short names in key order; empty when none or no database.
QStringList CalculationVitaminShortNames();

// The full name the program writes for a vitamin or mineral short name ("B1" gives "Витамин B1
// (тиамин)"); the short name itself when the program names none.
QString VitaminFullName(const QString& shortName);

// The calculation-vitamin short names a kindergarten legal act requires (the code of INF.NewSanpin),
// in their order; empty for a code that names none.
QStringList CardVitaminShortNames(int legalActCode);

// Makes exactly the listed vitamins the calculation vitamins: every other vitamin loses the flag, a
// listed one gets its full name rewritten and the flag set, and a missing one is added. All in one
// transaction: on a failure nothing changes and false is returned.
bool MarkCalculationVitamins(const QStringList& shortNames);

// The vitamins a legal act requires become the calculation vitamins (a code naming none leaves none).
void SelectCardVitamins(int legalActCode);
